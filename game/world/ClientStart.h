// Starting guests for an arrival: the rules board's spawning hands the plan's released arrival
// to the first free client of the right kind. A "client" arrival starts a standing client at
// the bar, a "family" arrival a seated family at a table.
#pragma once

#include <memory>

#include "game/world/ClientEvent.h"

// Starts the first free standing client for the arrival, with the position of its first order
// and its starting patience. False when no standing client is free.
bool StartStandingClient(const std::shared_ptr<KCClientEvent>& event, int firstOrder,
                         float patience);
// The same for families.
bool StartSeatedClient(const std::shared_ptr<KCClientEvent>& event, int firstOrder,
                       float patience);
