/*
 * A multimap keyed by the owner's address holds the systems, and every call locks the one mutex.
 * Create builds a system with the registry's texture registry and hands it to Add. UpdateOwner and
 * RemoveOwner work on the owner's equal range. RemoveOwner moves the systems out before erasing
 * the range, so they are destroyed when the local vector goes out of scope after the lock is let
 * go.
 */
#include "engine/fx/ParticleRegistry.h"

#include <vector>

KCParticleSystem* KCParticleRegistry::Create(const void* owner, const KCParticleParams* params) {
    return Add(owner, std::make_unique<KCParticleSystem>(params, mTextures));
}

KCParticleSystem* KCParticleRegistry::Add(const void* owner,
                                          std::unique_ptr<KCParticleSystem> system) {
    std::lock_guard lock(mLock);
    // Systems of one owner stay in the order they were added.
    return mSystems.emplace(owner, std::move(system))->second.get();
}

void KCParticleRegistry::UpdateOwner(const void* owner, float dt) {
    std::lock_guard lock(mLock);
    const auto [first, last] = mSystems.equal_range(owner);
    for (auto it = first; it != last; ++it) {
        it->second->Update(dt);
    }
}

void KCParticleRegistry::ResetAll() {
    std::lock_guard lock(mLock);
    for (auto& [owner, system] : mSystems) {
        system->Reset();
    }
}

void KCParticleRegistry::RemoveOwner(const void* owner) {
    // The systems are deleted after the lock is let go: the other thread waits only for the
    // map's change.
    std::vector<std::unique_ptr<KCParticleSystem>> removed;
    {
        std::lock_guard lock(mLock);
        const auto [first, last] = mSystems.equal_range(owner);
        for (auto it = first; it != last; ++it) {
            removed.push_back(std::move(it->second));
        }
        // The erased entries hold only the null pointers left by the moves.
        mSystems.erase(first, last);
    }
}

void KCParticleRegistry::Clear() {
    std::lock_guard lock(mLock);
    // Unlike RemoveOwner, this destroys the systems while the lock is held.
    mSystems.clear();
}

std::size_t KCParticleRegistry::GetCount() const {
    std::lock_guard lock(mLock);
    return mSystems.size();
}

std::size_t KCParticleRegistry::GetCount(const void* owner) const {
    std::lock_guard lock(mLock);
    // 0 for an owner that never added a system.
    return mSystems.count(owner);
}
