/*
 * Takes a free client of the arrival's kind, prepares it from the arrival and starts it waiting. A
 * null arrival or an empty free list gives false.
 */
#include "game/world/ClientStart.h"

#include "engine/core/EngineUtil.h"
#include "game/world/ClientSit.h"
#include "game/world/ClientStand.h"

namespace {

// Steps shared by both kinds: the arrival's VIP flag, the patience and the first person's skin.
void PrepareClient(KCClient& client, const KCClientEvent& event, float patience) {
    client.SetVip(event.isVip);
    client.SetPatience(patience);
    const std::string& skin = event.persons[0];
    if (skin.empty()) {
        LogWrite("WARNING: Client skin not defined!");
    }
    client.SetSkin(skin, true);
}

}  // namespace

bool StartStandingClient(const std::shared_ptr<KCClientEvent>& event, int firstOrder,
                         float patience) {
    // A null event takes no client off the free list.
    KCClientStand* client = event != nullptr ? TakeFreeStandingClient() : nullptr;
    if (client == nullptr) {
        return false;
    }
    PrepareClient(*client, *event, patience);
    // The visit and first order are set before the waiting state, whose arrival steps show the
    // guest.
    client->SetVisit(event, firstOrder);
    client->SetState(KCClient::kWaiting);
    return true;
}

bool StartSeatedClient(const std::shared_ptr<KCClientEvent>& event, int firstOrder,
                       float patience) {
    KCClientSit* client = event != nullptr ? TakeFreeSeatedClient() : nullptr;
    if (client == nullptr) {
        return false;
    }
    PrepareClient(*client, *event, patience);
    // Persons are set before the waiting state because arriving from away shows one shadow per
    // present person.
    client->SetPersons(event->persons);
    client->SetVisit(event, firstOrder);
    client->SetState(KCClient::kWaiting);
    return true;
}
