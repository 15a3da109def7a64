// Effect timers: a time line from 0 to a length that a timer runs along forward or backward,
// once, cyclically or back and forth. Along it lie controls, points and ranges, each bound to a
// callback. Whenever the position moves the timer sweeps the stretch between the old and the new
// position, decides which controls were hit, entered, crossed or left, and then calls their
// callbacks with a call record carrying a progress value t: 0 to 1 along a range, the sweep's end
// position in seconds for a point. Callbacks see the state after the whole sweep was decided; what
// they change (a restart, a new length, controls switched on) acts from the next sweep.
//
// Timers belong to one effect and run on the main thread (they are loaded on loading threads).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/fx/CallBackParams.h"
#include "engine/fx/EffectCallbacks.h"

class KCEffect;

// Kinds of control. kControlCallbackValid added to the kind handed to KCTimer::AddControl says
// that the record's callback is to be kept.
inline constexpr int32_t kControlPoint = 1;
inline constexpr int32_t kControlRange = 2;
inline constexpr int32_t kControlCallbackValid = 4;

enum KCTimerDirection : int32_t { kTimerNoDirection = 0, kTimerForward = 1, kTimerBackward = 2 };
enum KCTimerType : int32_t {
    kTimerNoType = 0,
    kTimerUsual = 1,
    kTimerSelfDestructive = 2,  // behaves exactly like usual
    kTimerCycle = 3,
    kTimerPingPong = 4,
};

// The length of an endless timer.
inline constexpr float kTimerEndless = -1.0f;

// What a callback receives.
struct KCTimerCallArgs {
    int32_t mKind = 0;  // kControlPoint or kControlRange
    int32_t mId = 0;
    KCEffect* mEffect = nullptr;
    int32_t mUser = 0;
    float mT = 0.0f;
    KCCallBackParams* mParams = nullptr;  // may be null
};

struct KCTimerControl {
    int32_t mKind = 0;  // any kind other than a point or a range never fires
    int32_t mId = 0;
    float mStartTime = 0.0f;  // the point's time, or the range's start
    float mEndTime = 0.0f;    // the range's end
    KCTimerCallback mCallback = nullptr;
    KCCallBackParams* mParams = nullptr;  // owned by the timer
    KCEffect* mEffect = nullptr;
    int32_t mUser = 0;
    bool mActive = false;
    bool mInside = false;  // the sweep is inside the range
};

// Which fields of a KCTimerState are valid.
inline constexpr int32_t kTimerStateLength = 1;
inline constexpr int32_t kTimerStateDirection = 2;
inline constexpr int32_t kTimerStateType = 4;

struct KCTimerState {
    int32_t mFlags = 0;
    float mLength = 0.0f;
    int32_t mDirection = kTimerNoDirection;
    int32_t mType = kTimerNoType;
    bool mRunning = false;
};

class KCTimer {
public:
    // Whole-length steps one update makes before the rest of a long step is folded into one
    // period: a tiny length from data must not cost millions of sweeps per update.
    static constexpr int kMaxWholeSteps = 1000;

    explicit KCTimer(KCEffect* owner);
    virtual ~KCTimer();
    KCTimer(const KCTimer&) = delete;
    KCTimer& operator=(const KCTimer&) = delete;

    // Reads a `timer` element: type, length, direction and its controls with their declared
    // parameters. A null node changes nothing.
    void LoadFromXml(XmlNode node);

    // Advances a running timer by dt seconds.
    void Update(float dt);
    // Back to the start: the length for a backward timer, else 0; no longer finished.
    void Restart();
    void SetRunning(bool running) { mRunning = running; }
    // Lets a finished timer run on from where it stands (unlike Restart, the position is kept).
    void ClearFinished() { mFinished = false; }
    void SetState(const KCTimerState& state);
    // Fills the fields the record's flags ask for, and the running flag always.
    void GetState(KCTimerState& state) const;

    // Appends a copy; its callback is kept only when the kind carries kControlCallbackValid.
    void AddControl(const KCTimerControl& control);
    // Overwrites the first control with the same id (kind and callback taken as they are); false
    // when no control has that id.
    bool ReplaceControl(const KCTimerControl& control);
    bool SetControlActive(int32_t id, bool active);
    void ClearControls() { mControls.clear(); }
    void ClearParams() { mParamMaps.clear(); }

    bool IsRunning() const { return mRunning; }
    bool IsFinished() const { return mFinished; }
    double GetPosition() const { return mPosition; }
    void SetPosition(double position) { mPosition = position; }
    float GetLength() const { return mLength; }
    const std::vector<KCTimerControl>& GetControls() const { return mControls; }

private:
    struct QueuedCall {
        KCTimerCallback mCallback;
        KCTimerCallArgs mArgs;
    };

    void LoadControl(XmlNode node);
    void Step(float dt);
    void StepForward(float dt);
    void StepBackward(float dt);
    void Sweep(double from, double to);
    void SweepForward(KCTimerControl& control, double from, double to);
    void SweepBackward(KCTimerControl& control, double from, double to);
    void Queue(const KCTimerControl& control, float t);
    // Range progress at the current position, kept within 0..1: a position past either end
    // (a backward step overshooting 0, a forward one overshooting the length) gives the end.
    float RangeProgress(const KCTimerControl& control) const;
    // The period after which a cycling timer is where it was, in phase and direction.
    double Period() const;

    KCEffect* mOwner;
    bool mReset = false;
    double mPosition = 0.0;
    bool mBounceForward = false;
    bool mFinished = false;
    std::vector<QueuedCall> mQueue;
    std::vector<KCTimerControl> mControls;
    std::vector<std::unique_ptr<KCCallBackParams>> mParamMaps;
    float mLength = 0.0f;
    int32_t mDirection = kTimerNoDirection;
    int32_t mType = kTimerNoType;
    bool mRunning = false;
};
