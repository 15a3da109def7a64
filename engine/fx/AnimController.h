// The animation controller of one scene part: loads the part's sequence file, plays a sequence by
// name or one of its numbered variants (name01, name02, ...), reports when a sequence ends, and can
// run to a given frame and hold there. The frame index is driven by an effect of the controller's
// own, built in code: one timer whose range control turns time into a frame index and whose two
// point controls mark the end and the jump target. Time advances with the game step gGameStep,
// so scene animations stop while the board is paused.
//
// Files are loaded on the level-loading thread; updates and drawing run on the main thread.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectTimer.h"

// What the controller needs of its owner part: to hear of a sequence stopped while it ran.
class KCAnimOwner {
public:
    // The owner passes it on to its scene object's animation-event operation.
    virtual void OnAnimationEvent() = 0;

protected:
    ~KCAnimOwner() = default;
};

// Where sequence images come from: the application's shared images. Tests install a double.
class KCAnimImageHost {
public:
    virtual ~KCAnimImageHost() = default;
    virtual Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                                   const std::string& variant) = 0;

    // The installed host; without one, the application's shared images (none without an
    // application).
    static KCAnimImageHost* Get();
    static void Set(KCAnimImageHost* host) { sHost = host; }

private:
    static inline KCAnimImageHost* sHost = nullptr;
};

// One timer of an effect built in code.
struct KCTimerDefinition {
    int32_t mId;
    KCTimerState mState;
    std::span<const KCTimerControl> mControls;
};
// Adds each timer, sets its state and adds its controls.
void BuildEffectTimers(KCEffect& effect, std::span<const KCTimerDefinition> definitions);

// The controller's callbacks, bound in code.
int AnimFrameCallback(KCTimerCallArgs* args);
int AnimEndCallback(KCTimerCallArgs* args);
int AnimJumpCallback(KCTimerCallArgs* args);

enum KCAnimState : int32_t {
    kAnimIdle = 0,
    kAnimPlaying = 1,
    kAnimHeld = 2,
    kAnimStopped = 3,
};

class KCAnimController {
public:
    // The timer of the controller's effect and its controls.
    static constexpr int32_t kTimerId = 1;
    static constexpr int32_t kFrameControl = 0;
    static constexpr int32_t kEndControl = 1;
    static constexpr int32_t kJumpControl = 2;

    explicit KCAnimController(KCAnimOwner* owner = nullptr);
    ~KCAnimController();
    KCAnimController(const KCAnimController&) = delete;
    KCAnimController& operator=(const KCAnimController&) = delete;

    // Reads "anm\<name>.anm" and restarts the current sequence; false (keeping the table it
    // had) when the file does not open or is no valid sequence file.
    bool LoadAnm(const std::string& name);
    // Takes sequences already parsed, as LoadAnm does after reading.
    void SetSequences(std::vector<KCAnmSequence> sequences);

    // Plays the sequence of the name, or one of its variants; false without a table, for an
    // empty name, or when neither exists (the current sequence then goes on).
    bool Play(const std::string& name, bool keepTime = false);
    // Plays a random variant of the name keeping the current time; nothing when there is none.
    void PlayVariant(const std::string& name);
    bool Stop();
    // Runs to the frame and holds there; nothing unless a sequence with a frame rate is current
    // and the frame is one of its frames.
    void SetFrame(int32_t frame);
    void ClearPendingFrame();
    // Playing becomes held with its timer halted, and back; each says whether the state changed.
    bool Pause();
    bool Resume();
    // Advances by gGameStep while playing; returns whether an end or jump point was passed.
    // Under manual staging it only places the sequence at its stage and reports nothing.
    bool Update();
    // Manual staging: while on, each update shows the current sequence at stage x its length
    // (stage kept within 0..1) instead of running it. Off, the sequence runs on from there.
    void SetManualStaging(bool on) { mManualStaging = on; }
    void SetStage(float stage) { mStage = stage; }
    bool IsManualStaging() const { return mManualStaging; }
    float GetStage() const { return mStage; }

    // The current sequence and frame while playing or held; null otherwise.
    const KCAnmSequence* GetCurrentSequence() const;
    const KCAnmFrame* GetCurrentFrame() const;
    // Seconds of the current sequence; 0 without a frame rate.
    float GetDuration() const;
    int32_t FindSequence(const std::string& name) const;
    int32_t PickVariant(const std::string& name) const;
    void StartSequence(int32_t index, bool keepTime);

    KCAnimState GetState() const { return mState; }
    int32_t GetCurrentIndex() const { return mCurrentIndex; }
    int32_t GetCurrentFrameIndex() const { return mCurrentFrame; }
    int32_t GetPendingFrame() const { return mPendingFrame; }
    const std::vector<KCAnmSequence>& GetSequences() const { return mSequences; }
    // The owner part fetches and gives up the sequences' images itself.
    std::vector<KCAnmSequence>& GetSequences() { return mSequences; }
    KCEffect& GetEffect() { return *mEffect; }
    KCTimer& GetTimer() { return *mEffect->GetTimer(kTimerId); }

private:
    void SetControl(int32_t id, int32_t kind, float time, float endTime, KCTimerCallback callback,
                    bool active);
    void FindVariants(const std::string& name);
    void ApplyStage();

    bool mLoaded = false;
    std::vector<KCAnmSequence> mSequences;
    int32_t mCurrentIndex = -1;
    std::map<std::string, std::vector<int32_t>> mVariants;
    KCAnimState mState = kAnimIdle;
    int32_t mCurrentFrame = 0;
    std::unique_ptr<KCEffect> mEffect;
    KCAnimOwner* mOwner;
    bool mEvent = false;
    int32_t mPendingFrame = -1;
    bool mManualStaging = false;
    float mStage = 0.0f;
};
