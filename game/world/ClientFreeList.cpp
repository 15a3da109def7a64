/*
 * Keeps the pooled clients that are out of play, one list per kind. Each client stores its own
 * list iterator, so removal needs no search and a second Add is refused. Leaving the active set
 * appends the client and starts its reuse pause, joining the set removes it, and TakeFreeClient
 * hands out only the front client.
 */
#include "game/world/ClientFreeList.h"

#include "game/world/RulesHooks.h"

bool ClientFreeList::Add(KCPooledClient* client) {
    if (client->freeEntry) {
        return false;
    }
    // The iterator that std::list insert returns stays valid until that element is erased, so the
    // client can keep it.
    client->freeEntry = mClients.insert(mClients.end(), client);
    return true;
}

void ClientFreeList::Remove(KCPooledClient* client) {
    if (client->freeEntry) {
        mClients.erase(*client->freeEntry);
        client->freeEntry.reset();
    }
}

KCPooledClient* ClientFreeList::Front() const {
    return mClients.empty() ? nullptr : mClients.front();
}

void ClientFreeList::Clear() {
    // Each client's iterator is reset before the list drops its elements, so IsInFreeList and
    // Remove then see the client as unlisted.
    for (KCPooledClient* client : mClients) {
        client->freeEntry.reset();
    }
    mClients.clear();
}

KCPooledClient::~KCPooledClient() {
    mFreeList.Remove(this);
}

void KCPooledClient::Activate(bool on) {
    KCClient::Activate(on);
    if (on) {
        SetState(kAway);
        // KCClient::Activate left the active set, which appended the client and started its pause.
        // Zeroing the timer makes the client startable at once.
        reuseTimer.Set(0.0f);
    } else {
        mFreeList.Remove(this);
    }
}

void KCPooledClient::JoinActiveSet() {
    KCClient::JoinActiveSet();
    mFreeList.Remove(this);
}

void KCPooledClient::LeaveActiveSet() {
    KCClient::LeaveActiveSet();
    if (mFreeList.Add(this)) {
        // The pause restarts only when the client was actually appended, so a repeated leave does
        // not extend it.
        reuseTimer.Set(Rules().ClientPause());
    }
}

ClientFreeList& StandingFreeList() {
    static ClientFreeList list;
    return list;
}

ClientFreeList& SeatedFreeList() {
    static ClientFreeList list;
    return list;
}

void ClearFreeClientLists() {
    StandingFreeList().Clear();
    SeatedFreeList().Clear();
}

KCPooledClient* TakeFreeClient(ClientFreeList& list) {
    KCPooledClient* client = list.Front();
    if (client == nullptr || client->IsReusePending()) {
        return nullptr;
    }
    client->JoinActiveSet();
    return client;
}
