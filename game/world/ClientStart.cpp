#include "game/world/ClientStart.h"

// No client kinds are registered yet: no arrival can be placed.
bool StartStandingClient(const std::shared_ptr<KCClientEvent>&, int, float) { return false; }

bool StartSeatedClient(const std::shared_ptr<KCClientEvent>&, int, float) { return false; }
