// Effects: one update of 500 running effects, each a cycling timer with a range control whose
// callback fades its target, against the same 500 targets set directly through their setter.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/fx/Effect.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/KCIEffect.h"

namespace {

// Each timed iteration updates this many effects, so the items-processed rate counts single effect
// updates.
constexpr int kEffects = 500;
// This time step is the same in both benchmarks; with lengths from 0.5 to 0.999, effect 0 wraps
// every 50 steps and effect 499 after about 100.
constexpr float kStep = 0.01f;

// Target records alpha, scale and visibility in plain fields and ignores the rest, so the effect
// path ends in one cheap virtual store.
class Target : public KCIEffect {
public:
    virtual ~Target() = default;
    void SetAlpha(float alpha) override { mAlpha = alpha; }
    void SetScale(float scale) override { mScale = scale; }
    void SetVisible(bool visible) override { mVisible = visible; }
    void SetScalePointX(int) override {}
    void SetScalePointY(int) override {}
    void SetOffsetX(int) override {}
    void SetOffsetY(int) override {}
    std::string GetName() override { return "target"; }

    float mAlpha = 0.0f;
    float mScale = 1.0f;
    bool mVisible = true;
};

int FadeIn(KCTimerCallArgs* args) {
    args->mEffect->GetOwner()->SetAlpha(args->mT);
    return 1;
}

// Effect i holds a raw pointer to targets[i]; effects is declared after targets, so it is
// destroyed first and no effect outlives its target.
struct Scene {
    Scene() {
        for (int i = 0; i < kEffects; ++i) {
            targets.push_back(std::make_unique<Target>());
            auto effect = std::make_unique<KCEffect>("fade");
            effect->SetOwner(targets.back().get());
            effect->AddTimer(0);
            KCTimer* timer = effect->GetTimer(0);
            // Staggered lengths, so the effects wrap at different updates.
            timer->SetState({kTimerStateLength | kTimerStateDirection | kTimerStateType,
                             0.5f + 0.001f * static_cast<float>(i), kTimerForward, kTimerCycle,
                             true});
            KCTimerControl control;
            control.mKind = kControlRange | kControlCallbackValid;
            // The length is read after SetState, so the range ends at this effect's own staggered
            // length and covers the whole cycle.
            control.mEndTime = timer->GetLength();
            control.mCallback = FadeIn;
            control.mEffect = effect.get();
            control.mActive = true;
            timer->AddControl(control);
            // Moving the unique_ptr leaves the object in place, so the pointer stored in the
            // control stays valid.
            effects.push_back(std::move(effect));
        }
    }
    std::vector<std::unique_ptr<Target>> targets;
    std::vector<std::unique_ptr<KCEffect>> effects;
};

void BM_EffectsUpdate(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) {
        for (auto& effect : scene.effects) {
            effect->Update(kStep);
        }
        // This keeps the compiler from dropping the alpha stores as unobserved.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_EffectsUpdate);

// The reference: the fade value computed and set directly, as code without effects would.
void BM_DirectSetters(benchmark::State& state) {
    Scene scene;
    std::vector<float> positions(kEffects, 0.0f);
    std::vector<KCIEffect*> targets;
    for (auto& target : scene.targets) {
        targets.push_back(target.get());
    }
    for (auto _ : state) {
        for (int i = 0; i < kEffects; ++i) {
            // This is the same length formula as in Scene, so each target wraps at the same step
            // in both benchmarks.
            const float length = 0.5f + 0.001f * static_cast<float>(i);
            float& position = positions[static_cast<size_t>(i)];
            position += kStep;
            // Subtracting keeps the overshoot instead of restarting at zero: a position of 0.505
            // on a length of 0.5 becomes 0.005.
            if (position >= length) {
                position -= length;
            }
            // The call goes through the KCIEffect interface pointer, so the store is a virtual
            // call.
            targets[static_cast<size_t>(i)]->SetAlpha(position / length);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
BENCHMARK(BM_DirectSetters);

}  // namespace
