#include "engine/fx/ParticleRegistry.h"

KCParticleSystem* KCParticleRegistry::Create(const void* owner, const KCParticleParams* params) {
    return Add(owner, std::make_unique<KCParticleSystem>(params, mTextures));
}

KCParticleSystem* KCParticleRegistry::Add(const void* owner,
                                          std::unique_ptr<KCParticleSystem> system) {
    // Systems of one owner stay in the order they were added.
    return mSystems.emplace(owner, std::move(system))->second.get();
}

void KCParticleRegistry::UpdateOwner(const void* owner, float dt) {
    const auto [first, last] = mSystems.equal_range(owner);
    for (auto it = first; it != last; ++it) {
        it->second->Update(dt);
    }
}

void KCParticleRegistry::ResetAll() {
    for (auto& [owner, system] : mSystems) {
        system->Reset();
    }
}

void KCParticleRegistry::RemoveOwner(const void* owner) {
    mSystems.erase(owner);
}
