/*
 * Drives one part's animation through a private effect whose single timer turns elapsed game time
 * into a frame index. StartSequence rewrites the timer's state and its frame and end controls for
 * the chosen sequence, then points the effect's frame-data parameter at that sequence. The
 * callbacks reach mCurrentFrame and mEvent only through effect parameters, which the constructor
 * binds to those fields. Update advances the effect by gGameStep, turns a reached jump point into
 * a held state, and hands out and clears the event flag. Play does nothing until SetSequences or
 * LoadAnm has supplied a table.
 */
#include "engine/fx/AnimController.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "framework/app/ZestAppBase.h"
#include "framework/files/PakFileHooks.h"

namespace {

// The controller's timer: length 0, forward, usual, not running; its three controls inactive
// and without callbacks until a sequence starts.
constexpr KCTimerControl kAnimControls[] = {
    {.mKind = kControlRange, .mId = KCAnimController::kFrameControl, .mEndTime = 1.0f},
    {.mKind = kControlPoint, .mId = KCAnimController::kEndControl},
    {.mKind = kControlPoint, .mId = KCAnimController::kJumpControl},
};
// The constructor builds this one timer through BuildEffectTimers. SetControl later replaces its
// controls by id, so the ids in kAnimControls must stay equal to kFrameControl, kEndControl and
// kJumpControl.
constexpr KCTimerDefinition kAnimTimers[] = {
    {KCAnimController::kTimerId,
     {kTimerStateLength | kTimerStateDirection | kTimerStateType, 0.0f, kTimerForward, kTimerUsual,
      false},
     kAnimControls},
};

// The application's shared images.
class AppImageHost : public KCAnimImageHost {
public:
    // With no application this returns an empty handle, and StartSequence still marks the sequence
    // fetched, so it never asks again for that sequence.
    Zest::SharedImageHandle GetSharedImage(const std::string& fileName,
                                           const std::string& variant) override {
        Zest::ZestAppBase* app = Zest::GetZestApp();
        if (app == nullptr) {
            return Zest::SharedImageHandle();
        }
        return app->GetSharedImage(fileName, variant);
    }
};

}  // namespace

// A host installed with Set wins over the fallback. The fallback is a function-local static, built
// on the first call and kept to program end.
KCAnimImageHost* KCAnimImageHost::Get() {
    static AppImageHost sAppHost;
    return sHost != nullptr ? sHost : &sAppHost;
}

// Controls are copied by value so that each copy can carry a pointer to this effect while the
// definitions stay constant. GetTimer is used straight after AddTimer with the same id, and its
// result is used without a null check.
void BuildEffectTimers(KCEffect& effect, std::span<const KCTimerDefinition> definitions) {
    for (const KCTimerDefinition& definition : definitions) {
        effect.AddTimer(definition.mId);
        KCTimer* timer = effect.GetTimer(definition.mId);
        timer->SetState(definition.mState);
        for (KCTimerControl control : definition.mControls) {
            control.mEffect = &effect;
            timer->AddControl(control);
        }
    }
}

// mT is taken as progress through the range, as ApplyStage does with its stage. With 8 frames, t =
// 0.5 gives 7 * 0.5 = 3.5, truncated to frame 3, and only t = 1 gives the last frame.
int AnimFrameCallback(KCTimerCallArgs* args) {
    const auto* data = args->mEffect->GetParamAs<KCAnmFrameData>(kParamAnimFrameData);
    auto* frame = args->mEffect->GetParamAs<int32_t>(kParamAnimFrame);
    if (data != nullptr && frame != nullptr && data->mFrameCount > 0) {
        *frame = static_cast<int32_t>(static_cast<float>(data->mFrameCount - 1) * args->mT);
    }
    return 1;
}

// This callback only raises the flag. Update reads and clears it, so several passes within one
// step are reported as one.
int AnimEndCallback(KCTimerCallArgs* args) {
    if (auto* event = args->mEffect->GetParamAs<bool>(kParamAnimEvent)) {
        *event = true;
    }
    return 1;
}

// The event it raises tells Update that the jump point was reached. Here mT is treated as seconds,
// hence the multiplication by the rate: at 10 fps, t = 0.35 gives frame 3.
int AnimJumpCallback(KCTimerCallArgs* args) {
    AnimEndCallback(args);
    const auto* data = args->mEffect->GetParamAs<KCAnmFrameData>(kParamAnimFrameData);
    auto* frame = args->mEffect->GetParamAs<int32_t>(kParamAnimFrame);
    if (data != nullptr && frame != nullptr && data->mFrameCount > 0) {
        // t is the sweep's end, which a long step carries past the jump point: the frame it
        // gives stays one of the sequence's frames.
        const float f = static_cast<float>(data->mFrameRate) * args->mT;
        const float last = static_cast<float>(data->mFrameCount - 1);
        *frame = static_cast<int32_t>(f < 0.0f ? 0.0f : (f > last ? last : f));
    }
    return 1;
}

// The parameters point at this object's own fields, and copying is deleted, so no second
// controller shares them. Frame data stays null until a sequence starts, and every callback does
// nothing while it is null.
KCAnimController::KCAnimController(KCAnimOwner* owner)
    : mEffect(std::make_unique<KCEffect>("KCAnimController")), mOwner(owner) {
    BuildEffectTimers(*mEffect, kAnimTimers);
    mEffect->SetParam(kParamAnimFrame, &mCurrentFrame);
    mEffect->SetParam(kParamAnimFrameData, nullptr);
    mEffect->SetParam(kParamAnimEvent, &mEvent);
}

KCAnimController::~KCAnimController() = default;

// Reading is capped at kAnmMaxFileSize. ParseAnmFile fills a local vector, so a failed read or
// parse leaves the table, index and state as they were.
bool KCAnimController::LoadAnm(const std::string& name) {
    const std::string path = "anm\\" + name + ".anm";
    const std::optional<std::vector<uint8_t>> bytes =
        Zest::PakReadWholeFile(path.c_str(), kAnmMaxFileSize);
    if (!bytes) {
        return false;
    }
    std::vector<KCAnmSequence> sequences;
    if (!ParseAnmFile(bytes->data(), bytes->size(), sequences)) {
        return false;
    }
    SetSequences(std::move(sequences));
    return true;
}

void KCAnimController::SetSequences(std::vector<KCAnmSequence> sequences) {
    // The frame data of the old table goes with it.
    mEffect->SetParam(kParamAnimFrameData, nullptr);
    mSequences = std::move(sequences);
    // Counts are rebuilt from the frames actually held, so a table built in code need not fill
    // mFrameCount. The rate reset for one frame or none matches the reader's, and it gives such a
    // sequence length 0 in StartSequence and makes SetFrame refuse it.
    for (KCAnmSequence& sequence : mSequences) {
        KCAnmFrameData& data = sequence.mFrameData;
        data.mFrameCount = static_cast<int32_t>(data.mFrames.size());
        if (data.mFrameCount <= 1) {
            data.mFrameRate = 0;
        }
    }
    mLoaded = true;
    ClearPendingFrame();
    // An index past the new table becomes -1, and StartSequence then returns at once, leaving
    // frame data null. A valid index restarts from time 0 in the new table, and mState is left
    // unchanged.
    if (mCurrentIndex >= static_cast<int32_t>(mSequences.size())) {
        mCurrentIndex = -1;
    }
    StartSequence(mCurrentIndex, false);
}

bool KCAnimController::Play(const std::string& name, bool keepTime) {
    if (!mLoaded || name.empty()) {
        return false;
    }
    // An exact name wins over variants. Variant lists are searched once per name and cached,
    // including an empty list for a name with none, so later misses skip the search.
    int32_t index = FindSequence(name);
    if (index < 0) {
        if (!mVariants.contains(name)) {
            FindVariants(name);
        }
        index = PickVariant(name);
        if (index < 0) {
            return false;
        }
    }
    // Without keepTime the old run is stopped first, which may notify the owner. With keepTime the
    // timer position carries over into the new sequence.
    if (!keepTime) {
        Stop();
    }
    StartSequence(index, keepTime);
    mState = kAnimPlaying;
    return true;
}

void KCAnimController::FindVariants(const std::string& name) {
    std::vector<int32_t>& variants = mVariants[name];
    // Looks for name01 to name09 in order and stops at the first gap. With walk01, walk02 and
    // walk04 present, only the first two become variants of walk.
    for (int i = 1; i <= 9; ++i) {
        char suffix[12];
        std::snprintf(suffix, sizeof(suffix), "%02d", i);
        const int32_t index = FindSequence(name + suffix);
        if (index < 0) {
            break;
        }
        variants.push_back(index);
    }
}

// Unlike Play, this neither builds the variant list nor changes mState, so it finds only names
// that Play has already looked up.
void KCAnimController::PlayVariant(const std::string& name) {
    const int32_t index = PickVariant(name);
    if (index >= 0) {
        StartSequence(index, true);
    }
}

// The owner hears of the stop only while the timer still runs, so a paused sequence, or a
// once-only one that has ended, stops silently. The timer is halted and restarted but keeps its
// length.
bool KCAnimController::Stop() {
    if (mState != kAnimPlaying && mState != kAnimHeld) {
        return false;
    }
    ClearPendingFrame();
    KCTimer& timer = GetTimer();
    mState = kAnimStopped;
    if (timer.IsRunning() && mOwner != nullptr) {
        mOwner->OnAnimationEvent();
    }
    timer.SetControlActive(kFrameControl, false);
    timer.SetControlActive(kEndControl, false);
    timer.SetControlActive(kJumpControl, false);
    timer.SetRunning(false);
    timer.Restart();
    return true;
}

void KCAnimController::SetFrame(int32_t frame) {
    if (!mLoaded || mCurrentIndex < 0) {
        return;
    }
    const KCAnmFrameData& data = mSequences[static_cast<size_t>(mCurrentIndex)].mFrameData;
    if (frame < 0 || frame >= data.mFrameCount || data.mFrameRate <= 0) {
        return;
    }
    // The jump point lies at frame / rate seconds: frame 3 at 10 fps is 0.3 s. Update later
    // notices it through mEvent and holds there.
    SetControl(kJumpControl, kControlPoint,
               static_cast<float>(frame) / static_cast<float>(data.mFrameRate), 0.0f,
               AnimJumpCallback, true);
    mPendingFrame = frame;
}

void KCAnimController::ClearPendingFrame() {
    GetTimer().SetControlActive(kJumpControl, false);
    mPendingFrame = -1;
}

bool KCAnimController::Pause() {
    if (mState != kAnimPlaying) {
        return false;
    }
    // Only the timer is halted and the controls stay active, so Resume continues from the same
    // position.
    mState = kAnimHeld;
    GetTimer().SetRunning(false);
    return true;
}

bool KCAnimController::Resume() {
    if (mState != kAnimHeld) {
        return false;
    }
    mState = kAnimPlaying;
    GetTimer().SetRunning(true);
    return true;
}

bool KCAnimController::Update() {
    if (mState != kAnimPlaying) {
        return false;
    }
    // Manual staging sets the timer position directly and skips the effect update, so no callback
    // runs and no event can be reported.
    if (mManualStaging) {
        ApplyStage();
        return false;
    }
    mEffect->Update(gGameStep);
    // A pending frame with the flag raised means the jump point was passed this step. The timer is
    // moved to (frame + 1) / rate, so frame 3 at 10 fps puts it at 0.4 s, and it is then held
    // there.
    if (mPendingFrame >= 0 && mEvent && mCurrentIndex >= 0) {
        const int32_t rate = mSequences[static_cast<size_t>(mCurrentIndex)].mFrameData.mFrameRate;
        KCTimer& timer = GetTimer();
        if (rate > 0) {
            timer.SetPosition(static_cast<float>(mPendingFrame + 1) / static_cast<float>(rate));
        }
        ClearPendingFrame();
        if (mState == kAnimPlaying) {
            mState = kAnimHeld;
            timer.SetRunning(false);
        }
    }
    // Each raised flag is returned by exactly one Update.
    const bool event = mEvent;
    mEvent = false;
    return event;
}

void KCAnimController::ApplyStage() {
    if (mCurrentIndex < 0) {
        return;
    }
    const KCAnmFrameData& data = mSequences[static_cast<size_t>(mCurrentIndex)].mFrameData;
    // A stage of 1.5 is clamped to 1. For a 0.8 s sequence with 5 frames, that places the timer at
    // 0.8 s and sets frame 4.
    const float stage = mStage < 0.0f ? 0.0f : (mStage > 1.0f ? 1.0f : mStage);
    GetTimer().SetPosition(static_cast<double>(stage * GetTimer().GetLength()));
    // The frame the range control would give at that position.
    if (data.mFrameCount > 0) {
        mCurrentFrame = static_cast<int32_t>(static_cast<float>(data.mFrameCount - 1) * stage);
    }
}

const KCAnmSequence* KCAnimController::GetCurrentSequence() const {
    if ((mState != kAnimPlaying && mState != kAnimHeld) || mCurrentIndex < 0) {
        return nullptr;
    }
    return &mSequences[static_cast<size_t>(mCurrentIndex)];
}

const KCAnmFrame* KCAnimController::GetCurrentFrame() const {
    const KCAnmSequence* sequence = GetCurrentSequence();
    // The bound is the frames vector itself, so a frame index left over from another sequence
    // gives null rather than a record out of range.
    if (sequence == nullptr || mCurrentFrame < 0 ||
        static_cast<size_t>(mCurrentFrame) >= sequence->mFrameData.mFrames.size()) {
        return nullptr;
    }
    return &sequence->mFrameData.mFrames[static_cast<size_t>(mCurrentFrame)];
}

// Counts every frame's full slot, count / rate: 12 frames at 24 fps give 0.5 s. The state is not
// checked, so a stopped controller still reports its last sequence's duration.
float KCAnimController::GetDuration() const {
    if (mCurrentIndex < 0) {
        return 0.0f;
    }
    const KCAnmFrameData& data = mSequences[static_cast<size_t>(mCurrentIndex)].mFrameData;
    if (data.mFrameRate == 0) {
        return 0.0f;
    }
    return static_cast<float>(data.mFrameCount) / static_cast<float>(data.mFrameRate);
}

// Linear, case-sensitive search by exact name; with duplicate names the first one wins.
int32_t KCAnimController::FindSequence(const std::string& name) const {
    for (size_t i = 0; i < mSequences.size(); ++i) {
        if (mSequences[i].mName == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An unknown name and a cached empty list both give -1. Several variants are drawn with
// RandomIntRange between 0 and size - 1.
int32_t KCAnimController::PickVariant(const std::string& name) const {
    auto it = mVariants.find(name);
    if (it == mVariants.end() || it->second.empty()) {
        return -1;
    }
    const std::vector<int32_t>& variants = it->second;
    if (variants.size() == 1) {
        return variants[0];
    }
    return variants[static_cast<size_t>(RandomIntRange(0, static_cast<int>(variants.size()) - 1))];
}

// Out-of-range indices, including -1, change nothing. The call must finish by binding frame data
// and setting mCurrentIndex, which GetDuration, SetFrame and Update read.
void KCAnimController::StartSequence(int32_t index, bool keepTime) {
    if (index < 0 || index >= static_cast<int32_t>(mSequences.size())) {
        return;
    }
    KCTimer& timer = GetTimer();
    double start = 0.0;
    if (keepTime) {
        start = timer.GetPosition();
    } else {
        mCurrentFrame = 0;
    }
    KCAnmSequence& sequence = mSequences[static_cast<size_t>(index)];
    // The image is fetched on the first start only, through the installed host, with an empty
    // variant.
    if (!sequence.mImageFetched) {
        sequence.mImage = KCAnimImageHost::Get()->GetSharedImage(sequence.mImageName, "");
        sequence.mImageFetched = true;
    }
    const KCAnmFrameData& data = sequence.mFrameData;
    // The length is count / rate seconds: 8 frames at 16 fps give 0.5 s. A single frame or a zero
    // rate gives 0, which leaves the timer stopped and the frame and end controls inactive.
    const float length =
        data.mFrameRate != 0 && data.mFrameCount > 1
            ? static_cast<float>(data.mFrameCount) / static_cast<float>(data.mFrameRate)
            : 0.0f;
    // A kept position beyond the new length restarts from 0; for example, 0.7 s kept for a 0.5 s
    // sequence starts at 0.
    if (keepTime && start > length) {
        start = 0.0;
    }
    // Only loop mode cycles; backward mode is once-only, run in reverse.
    const bool cycle = data.mPlayMode == kAnmLoop;
    KCTimerState state;
    state.mFlags = kTimerStateLength | kTimerStateDirection | kTimerStateType;
    state.mLength = length;
    state.mDirection = data.mPlayMode == kAnmBackward ? kTimerBackward : kTimerForward;
    state.mType = cycle ? kTimerCycle : kTimerUsual;
    state.mRunning = length > 0.0f;
    timer.SetState(state);
    // A once-only sequence that ran to its end left the timer finished, which would freeze the
    // new one; the kept position stays where it is.
    timer.ClearFinished();
    if (keepTime) {
        timer.SetPosition(start);
        // The kept frame may lie beyond a shorter sequence (or one of a single frame), where
        // nothing would be drawn until the next sweep, and a timer that does not run never sweeps.
        mCurrentFrame = std::clamp(mCurrentFrame, 0, std::max(data.mFrameCount - 1, 0));
    }
    SetControl(kFrameControl, kControlRange, 0.0f, length, AnimFrameCallback, length > 0.0f);
    // The end point is armed only for once-only sequences that actually run, so looping sequences
    // never raise an event from it.
    SetControl(kEndControl, kControlPoint, length, 0.0f, AnimEndCallback,
               !cycle && data.mFrameCount > 1 && length > 0.0f);
    // The pointer targets an element of mSequences, so any replacement of the table must clear it
    // first, as SetSequences does.
    mEffect->SetParam(kParamAnimFrameData, &sequence.mFrameData);
    mCurrentIndex = index;
}

// Each call builds a whole control and replaces the one with the same id. Point controls use time
// as their moment and pass 0 as endTime; the range control spans time to endTime.
void KCAnimController::SetControl(int32_t id, int32_t kind, float time, float endTime,
                                  KCTimerCallback callback, bool active) {
    KCTimerControl control;
    control.mKind = kind;
    control.mId = id;
    control.mStartTime = time;
    control.mEndTime = endTime;
    control.mCallback = callback;
    control.mEffect = mEffect.get();
    control.mActive = active;
    GetTimer().ReplaceControl(control);
}
