// The particle systems of every effect, kept per owner effect in the order they were made. The
// owner is an opaque key (the effect's address): the registry never calls it. An effect's
// destructor calls RemoveOwner, so that its systems go with it and an effect made later at the
// same address starts without any.
//
// Threads: the level-loading thread deletes the old level's effects (and so their systems) while
// the main thread updates the load screen's effects, so every call takes the registry's lock. A
// system itself belongs to its owner's thread: only the map is shared.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

#include "engine/fx/ParticleSystem.h"

class KCParticleRegistry {
public:
    // Systems look up their textures in the registry, which may be null.
    explicit KCParticleRegistry(const KCImageRegistry* textures) : mTextures(textures) {}
    KCParticleRegistry(const KCParticleRegistry&) = delete;
    KCParticleRegistry& operator=(const KCParticleRegistry&) = delete;

    // A new system with the parameters, owned by the registry on behalf of the owner.
    KCParticleSystem* Create(const void* owner, const KCParticleParams* params);
    KCParticleSystem* Add(const void* owner, std::unique_ptr<KCParticleSystem> system);
    // Update on every system of the owner, in the order they were added.
    void UpdateOwner(const void* owner, float dt);
    // Reset on every system (a level begins).
    void ResetAll();
    // Deletes the owner's systems.
    void RemoveOwner(const void* owner);
    // Deletes every system.
    void Clear();

    std::size_t GetCount() const;
    std::size_t GetCount(const void* owner) const;

private:
    const KCImageRegistry* mTextures;
    mutable std::mutex mLock;
    std::multimap<const void*, std::unique_ptr<KCParticleSystem>> mSystems;
};
