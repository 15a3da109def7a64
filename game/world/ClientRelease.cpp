/*
 * Hands each due arrival to the board's spawn callback and releases it from the plan only when the
 * callback reports it placed.
 */
#include "game/world/ClientRelease.h"

void SpawnFromQueue(KCClientPlan& plan, int queue, const KCSpawnClient& spawnClient) {
    if (plan.IsQueueExhausted(queue)) {
        return;
    }
    const std::shared_ptr<KCClientEvent> event = plan.GetDueEvent(queue);
    // With no due event the callback is not called; a refused event stays under the cursor for the
    // next update.
    if (event && spawnClient(event)) {
        plan.ReleaseEvent(queue);
    }
}

void SpawnDueClients(KCClientPlan& plan, const KCSpawnClient& spawnClient) {
    if (plan.GetMode() == KCClientPlan::kModeSurvival) {
        plan.DrawQueues(1, [&](int queue) { SpawnFromQueue(plan, queue, spawnClient); });
        return;
    }
    SpawnFromQueue(plan, KCClientPlan::kQueueClient, spawnClient);
    SpawnFromQueue(plan, KCClientPlan::kQueueFamily, spawnClient);
}
