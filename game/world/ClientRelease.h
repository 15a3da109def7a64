// The game board's release of due guests, once per update of a running level. The board passes
// its own placing operation as the spawn callback: it answers whether the event's guests were
// placed (there may be no free place, or the tutorial may not allow arrivals yet).
//
// A career day offers the due event of the client queue, then that of the family queue, and
// releases what was placed; a refused event stays first in its queue. A survival run lets the
// plan choose one queue by the current stage's weights and offers only that queue's event.
#pragma once

#include <functional>
#include <memory>

#include "game/world/ClientEvent.h"
#include "game/world/ClientPlan.h"

using KCSpawnClient = std::function<bool(const std::shared_ptr<KCClientEvent>& event)>;

void SpawnDueClients(KCClientPlan& plan, const KCSpawnClient& spawnClient);
// Offers the queue's due event and releases it when it was placed.
void SpawnFromQueue(KCClientPlan& plan, int queue, const KCSpawnClient& spawnClient);
