// The free lists of clients: each kind keeps, process-wide, the clients of the loaded level that
// are not in play, in the order they were put into it. A client is in its list exactly while it
// is not in the active set, and at most once; a client that has just left waits out the game
// constant "client_pause" before it can be started again. Main thread only.
#pragma once

#include <list>
#include <optional>

#include "game/world/Client.h"

class KCPooledClient;

class ClientFreeList {
public:
    // Appends the client unless it is in the list already; true when it was appended.
    bool Add(KCPooledClient* client);
    void Remove(KCPooledClient* client);
    // The first client, null when the list is empty.
    KCPooledClient* Front() const;
    std::size_t Size() const { return mClients.size(); }
    // Forgets every client.
    void Clear();

private:
    std::list<KCPooledClient*> mClients;
};

// A client of a kind with a free list: joining the active set takes it out of the list, leaving
// puts it back at the end and starts its reuse pause.
class KCPooledClient : public KCClient {
public:
    explicit KCPooledClient(ClientFreeList& freeList) : mFreeList(freeList) {}
    // Out of its free list.
    ~KCPooledClient() override;

    // On: in the free list and ready to start at once. Off: out of the free list.
    void Activate(bool on) override;
    void JoinActiveSet() override;
    void LeaveActiveSet() override;

    bool IsInFreeList() const { return freeEntry.has_value(); }
    bool IsReusePending() const { return reuseTimer.IsRunning(); }

private:
    friend class ClientFreeList;

    std::optional<std::list<KCPooledClient*>::iterator> freeEntry;
    KCCountdown reuseTimer{true};
    ClientFreeList& mFreeList;
};

ClientFreeList& StandingFreeList();
ClientFreeList& SeatedFreeList();
// Empties both lists (the level unloads).
void ClearFreeClientLists();
// The first client of the list, which joins the active set; null when the list is empty or its
// first client still waits out its pause (no other client is tried).
KCPooledClient* TakeFreeClient(ClientFreeList& list);
