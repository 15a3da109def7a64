// The set of clients in play, as the product rules see it: a client that has arrived and not
// yet left joins the set, and the boss asks the set whether anyone waiting wants a product.
// Each member keeps the entry it was given, so that leaving needs no search. Main thread only.
#pragma once

#include <list>
#include <vector>

#include "game/world/Products.h"

// What the product rules ask of a client in play.
class KIActiveClient {
public:
    // True when the client wishes for first or second ("super" as first matches any wish).
    virtual bool WantsProduct(const ProductCode& first, const ProductCode& second) const = 0;
    // True while the client waits for its order to be served.
    virtual bool IsWaiting() const = 0;

protected:
    ~KIActiveClient() = default;
};

class ActiveClientSet {
public:
    using Entry = std::list<KIActiveClient*>::iterator;

    // Enters the client; the entry is what Leave takes back.
    Entry Join(KIActiveClient* client);
    void Leave(Entry entry);
    void Clear();

    bool Empty() const { return mClients.empty(); }
    // The members in joining order, as a copy, so that callers may change the set meanwhile.
    std::vector<KIActiveClient*> Snapshot() const;
    const std::list<KIActiveClient*>& Members() const { return mClients; }

private:
    std::list<KIActiveClient*> mClients;
};

// The process-wide set of active clients.
ActiveClientSet& ActiveClients();
