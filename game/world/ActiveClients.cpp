/*
 * Keeps the clients in a std::list, so the entry Join returns stays valid while others join or
 * leave, until Leave erases it.
 */
#include "game/world/ActiveClients.h"

ActiveClientSet::Entry ActiveClientSet::Join(KIActiveClient* client) {
    return mClients.insert(mClients.end(), client);
}

void ActiveClientSet::Leave(Entry entry) {
    mClients.erase(entry);
}

void ActiveClientSet::Clear() {
    mClients.clear();
}

std::vector<KIActiveClient*> ActiveClientSet::Snapshot() const {
    return {mClients.begin(), mClients.end()};
}

ActiveClientSet& ActiveClients() {
    static ActiveClientSet set;
    return set;
}
