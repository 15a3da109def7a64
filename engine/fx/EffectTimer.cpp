/*
 * Implements the timer that drives an effect's controls. Update cuts the elapsed time into steps
 * no longer than the length. Step moves the position forward or backward according to the
 * direction or the ping-pong bounce. Sweep then tests each active control's point or range against
 * the interval just covered. Hits are queued as call records and called only after the whole walk
 * over mControls, so a callback that moves the timer cannot disturb that walk. The timer owns each
 * control's parameter map in mParamMaps, while the controls hold raw pointers into it.
 */
#include "engine/fx/EffectTimer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace {

struct NamedValue {
    std::string_view mName;
    int32_t mValue;
};

constexpr NamedValue kTimerTypes[] = {
    {"usual", kTimerUsual},
    {"self_destructive", kTimerSelfDestructive},
    {"cycle", kTimerCycle},
    {"ping_pong", kTimerPingPong},
};
constexpr NamedValue kControlKinds[] = {{"point", kControlPoint}, {"range", kControlRange}};

// An unknown name returns the fallback, which lets callers keep their current value.
int32_t LookUp(std::span<const NamedValue> table, std::string_view name, int32_t otherwise) {
    for (const NamedValue& entry : table) {
        if (entry.mName == name) {
            return entry.mValue;
        }
    }
    return otherwise;
}

// The longest function name the description may give.
constexpr size_t kFunctionNameSize = 128;

// Reads one declared parameter of a control from its element; false when it is absent.
bool ReadDeclaredParam(XmlNode node, const KCCallBackParamDecl& decl, KCCallBackParams& params) {
    // The attribute is looked up under the declared name, copied char by char into a wide string
    // because the XML getters take wide attribute names.
    const std::wstring name(decl.mName.begin(), decl.mName.end());
    switch (decl.mType) {
        case kParamInt: {
            int value = 0;
            if (!XmlGetAttrInt(node, name.c_str(), value)) {
                return false;
            }
            params.SetInt(decl.mName, value);
            return true;
        }
        case kParamBool: {
            bool value = false;
            if (!XmlGetAttrBool(node, name.c_str(), value)) {
                return false;
            }
            params.SetBool(decl.mName, value);
            return true;
        }
        // Any type other than int or bool, including an undeclared number, is read as float.
        default: {
            float value = 0.0f;
            if (!XmlGetAttrFloat(node, name.c_str(), value)) {
                return false;
            }
            params.SetFloat(decl.mName, value);
            return true;
        }
    }
}

}  // namespace

KCTimer::KCTimer(KCEffect* owner) : mOwner(owner) {}

KCTimer::~KCTimer() = default;

void KCTimer::LoadFromXml(XmlNode node) {
    if (!node) {
        return;
    }
    std::string text;
    if (XmlGetAttrStdString(node, "type", text)) {
        // An unknown type name keeps the previous mType.
        mType = LookUp(kTimerTypes, text, mType);
    }
    XmlGetAttrFloat(node, L"ftime", mLength);
    if (XmlGetAttrStdString(node, "direction", text)) {
        if (text == "forward") {
            mDirection = kTimerForward;
            // The direction also sets the start position. Backward uses the length, so ftime has
            // to be read before this.
            mPosition = 0.0;
        } else if (text == "backward") {
            mDirection = kTimerBackward;
            mPosition = mLength;
        }
    }
    // The ping-pong bounce starts in the declared direction.
    mBounceForward = mDirection == kTimerForward;
    for (XmlNode control : node.children("control")) {
        LoadControl(control);
    }
}

void KCTimer::LoadControl(XmlNode node) {
    KCTimerControl control;
    control.mEffect = mOwner;
    XmlGetAttrLong(node, L"id", control.mId);
    XmlGetAttrFloat(node, L"starttime", control.mStartTime);
    XmlGetAttrFloat(node, L"endtime", control.mEndTime);
    char function[kFunctionNameSize] = "";
    XmlGetAttrString(node, L"function", function, sizeof(function));
    // A name with no record-form callback leaves mCallback null. Queue then drops this control's
    // hits, but the sweeps still track its mInside.
    control.mCallback = FindTimerCallback(function);
    std::string kind;
    if (XmlGetAttrStdString(node, "type", kind)) {
        // An unknown kind gives 0, which is neither point nor range, and both sweeps then ignore
        // the control.
        control.mKind = LookUp(kControlKinds, kind, 0);
    }
    XmlGetAttrBool(node, L"active", control.mActive);

    // The declared parameters are read even when no callback of that name exists.
    std::vector<KCCallBackParamDecl> decls;
    FindCallbackParamDecls(function, decls);
    for (const KCCallBackParamDecl& decl : decls) {
        // The map is created only once a declared attribute is actually present, so a control
        // whose declared attributes are all absent keeps a null mParams.
        if (control.mParams == nullptr) {
            auto params = std::make_unique<KCCallBackParams>();
            if (!ReadDeclaredParam(node, decl, *params)) {
                continue;
            }
            // The control keeps the raw pointer while mParamMaps takes ownership. Growing the
            // vector moves only the unique_ptrs, not the maps, so the pointer stays valid.
            control.mParams = params.get();
            mParamMaps.push_back(std::move(params));
        } else {
            ReadDeclaredParam(node, decl, *control.mParams);
        }
    }
    mControls.push_back(control);
}

void KCTimer::Update(float dt) {
    if (!mRunning || mFinished) {
        return;
    }
    // mReset is cleared here so that a length change made by a callback during this update ends
    // the update after the current step.
    mReset = false;
    // A negative length means unbounded, and the time is then never split. Otherwise a dt longer
    // than the length is cut into whole-length steps, so each end bounce or wrap is swept on its
    // own. For example, a cycle timer of length 1 with dt 2.5 steps 1, then 1, then 0.5.
    if (mLength >= 0.0f && dt > mLength) {
        int wholeSteps = 0;
        for (;;) {
            Step(mLength);
            if (mReset || mFinished) {
                return;
            }
            // With length 0, subtracting never shrinks dt, so the loop breaks and the final Step
            // takes all of it.
            if (mLength == 0.0f) {
                break;
            }
            dt -= mLength;
            // After kMaxWholeSteps whole steps, the remainder is reduced modulo the period. For
            // ping-pong the period is out and back, twice the length, so up to one more whole step
            // may follow.
            if (++wholeSteps == kMaxWholeSteps) {
                // Whole periods more would end where the timer is now: drop them.
                dt = static_cast<float>(std::fmod(static_cast<double>(dt), Period()));
            }
            if (!(dt > mLength)) {
                break;
            }
        }
    }
    if (!mReset && !mFinished) {
        Step(dt);
    }
}

double KCTimer::Period() const {
    return mType == kTimerPingPong ? 2.0 * mLength : static_cast<double>(mLength);
}

void KCTimer::Restart() {
    // Restart does not sweep, so rewinding never fires a control by itself.
    mPosition = mDirection == kTimerBackward ? mLength : 0.0;
    mFinished = false;
}

void KCTimer::SetState(const KCTimerState& state) {
    if (state.mFlags & kTimerStateLength) {
        // A length change moves the position to 0 and sets mReset, which stops an Update already
        // in progress.
        mLength = state.mLength;
        mReset = true;
        mPosition = 0.0;
    }
    if (state.mFlags & kTimerStateType) {
        mType = state.mType;
    }
    if (state.mFlags & kTimerStateDirection) {
        mDirection = state.mDirection;
        mBounceForward = mDirection == kTimerForward;
    }
    // Only a positive length lets the state start the timer; with zero or a negative length the
    // timer stays stopped, whatever state.mRunning says.
    mRunning = state.mRunning && mLength > 0.0f;
    // This comes after any length change, so a backward timer starts at the new length.
    if (mDirection == kTimerBackward) {
        mPosition = mLength;
    }
}

void KCTimer::GetState(KCTimerState& state) const {
    // Only the fields the caller flagged are written; mRunning is written every time.
    if (state.mFlags & kTimerStateLength) {
        state.mLength = mLength;
    }
    if (state.mFlags & kTimerStateDirection) {
        state.mDirection = mDirection;
    }
    if (state.mFlags & kTimerStateType) {
        state.mType = mType;
    }
    state.mRunning = mRunning;
}

void KCTimer::AddControl(const KCTimerControl& control) {
    KCTimerControl stored = control;
    // The caller marks a callback as intended by setting kControlCallbackValid in mKind. The flag
    // is stripped before storing so that mKind compares equal to point or range in the sweeps.
    // Without the flag, the callback is dropped.
    if (stored.mKind & kControlCallbackValid) {
        stored.mKind &= ~kControlCallbackValid;
    } else {
        stored.mCallback = nullptr;
    }
    stored.mInside = false;
    mControls.push_back(stored);
}

bool KCTimer::ReplaceControl(const KCTimerControl& control) {
    // Finds the first control with the id. Ids are not checked for uniqueness anywhere, so later
    // controls with the same id cannot be reached here.
    auto it = std::find_if(mControls.begin(), mControls.end(),
                           [&](const KCTimerControl& c) { return c.mId == control.mId; });
    if (it == mControls.end()) {
        return false;
    }
    *it = control;
    // Unlike AddControl, the kind and callback are stored as given. Clearing mInside makes the
    // replacement start outside its range, so it sends its start value on entry.
    it->mInside = false;
    return true;
}

bool KCTimer::SetControlActive(int32_t id, bool active) {
    auto it = std::find_if(mControls.begin(), mControls.end(),
                           [&](const KCTimerControl& c) { return c.mId == id; });
    if (it == mControls.end()) {
        return false;
    }
    it->mActive = active;
    return true;
}

void KCTimer::Step(float dt) {
    const bool pingPong = mType == kTimerPingPong;
    // Ping-pong follows mBounceForward and ignores mDirection; the other types follow mDirection.
    // A direction that is neither value does not move at all.
    if ((mDirection == kTimerForward && !pingPong) || (pingPong && mBounceForward)) {
        StepForward(dt);
    } else if ((mDirection == kTimerBackward && !pingPong) || (pingPong && !mBounceForward)) {
        StepBackward(dt);
    }
}

void KCTimer::StepForward(float dt) {
    const double old = mPosition;
    mPosition = old + dt;
    // A negative length never reaches an end.
    if (mLength < 0.0f || mPosition < mLength) {
        Sweep(old, mPosition);
        return;
    }
    // The end is reached; a finished timer keeps its position beyond the length.
    mFinished = mType == kTimerUsual || mType == kTimerSelfDestructive;
    // The sweep stops at the end itself, so controls beyond the length are not hit, while
    // mPosition keeps the overshoot for the wrap below.
    Sweep(old, mLength);
    if (mFinished || mReset) {
        return;
    }
    switch (mType) {
        case kTimerPingPong:
            // Reflects the overshoot back from the end. With length 2, position 2.5 becomes 1.5,
            // and the return leg from 2 to 1.5 is swept backward. The sweep is skipped when the
            // position sits exactly at the end, so a point there is not hit twice.
            mPosition = mLength - (mPosition - mLength);
            if (mPosition != mLength) {
                Sweep(mLength, mPosition);
            }
            mBounceForward = false;
            break;
        case kTimerCycle:
            // Wraps the overshoot to the start. With length 2, position 2.5 becomes 0.5, which is
            // swept up from 0.
            mPosition -= mLength;
            if (mPosition != 0.0) {
                Sweep(0.0, mPosition);
            }
            break;
        default:
            // A timer without a type stops at its end.
            mPosition = mLength;
            mRunning = false;
            break;
    }
}

void KCTimer::StepBackward(float dt) {
    const double old = mPosition;
    mPosition = old - dt;
    if (mLength < 0.0f || mPosition > 0.0) {
        Sweep(old, mPosition);
        return;
    }
    mFinished = mType == kTimerUsual || mType == kTimerSelfDestructive;
    Sweep(old, 0.0);
    if (mFinished || mReset) {
        return;
    }
    switch (mType) {
        case kTimerPingPong:
            // Mirrors the undershoot above zero. Position -0.3 becomes 0.3, which is swept up from
            // 0.
            mPosition = -mPosition;
            if (mPosition != 0.0) {
                Sweep(0.0, mPosition);
            }
            mBounceForward = true;
            break;
        case kTimerCycle:
            // Wraps the undershoot to the end. With length 2, position -0.5 becomes 1.5, which is
            // swept down from 2.
            mPosition = mLength + mPosition;
            if (mPosition != mLength) {
                Sweep(mLength, mPosition);
            }
            break;
        default:
            mPosition = 0.0;
            mRunning = false;
            break;
    }
}

void KCTimer::Sweep(double from, double to) {
    for (KCTimerControl& control : mControls) {
        if (!control.mActive) {
            continue;
        }
        // The direction of the interval, not of the timer, picks the test, so the reflected leg of
        // a bounce uses the backward rules.
        if (from <= to) {
            SweepForward(control, from, to);
        } else {
            SweepBackward(control, from, to);
        }
    }
    if (mQueue.empty()) {
        return;
    }
    // A callback may move this timer and so sweep again: the calls of this sweep are taken out
    // of the queue before the first is made.
    std::vector<QueuedCall> calls;
    calls.swap(mQueue);
    for (QueuedCall& call : calls) {
        // Each call gets a pointer to its record in the local vector, which is valid only during
        // that call.
        call.mCallback(&call.mArgs);
    }
    calls.clear();
    // When callbacks queued new calls, those stay in mQueue for the next sweep and the local
    // buffer is dropped.
    if (mQueue.empty()) {
        mQueue.swap(calls);  // keeps the storage for the next sweep
    }
}

void KCTimer::SweepForward(KCTimerControl& control, double from, double to) {
    const double a = control.mStartTime;
    const double b = control.mEndTime;
    if (control.mKind == kControlPoint) {
        // A point fires when its time lies in the closed interval, including exactly at from or
        // to. The value sent is the position reached, not the point's time.
        if (from <= a && a <= to) {
            Queue(control, static_cast<float>(to));
        }
        return;
    }
    if (control.mKind != kControlRange) {
        return;
    }
    // A range crossed entirely within one sweep sends both its start (0) and its end (1), and
    // mInside is left unchanged.
    if (from <= a && b <= to) {
        Queue(control, 0.0f);
        Queue(control, 1.0f);
    } else if (from <= a && a <= to && to <= b) {
        if (!control.mInside) {
            Queue(control, 0.0f);
        }
        Queue(control, RangeProgress(control));
        control.mInside = true;
    } else if (a < from && from < b && b <= to) {
        if (control.mInside) {
            Queue(control, 1.0f);
        }
        control.mInside = false;
    } else if (a < from && to <= b) {
        Queue(control, RangeProgress(control));
        if (to == b) {
            Queue(control, 1.0f);
        }
    }
}

void KCTimer::SweepBackward(KCTimerControl& control, double from, double to) {
    const double a = control.mStartTime;
    const double b = control.mEndTime;
    if (control.mKind == kControlPoint) {
        if (to <= a && a <= from) {
            Queue(control, static_cast<float>(to));
        }
        return;
    }
    if (control.mKind != kControlRange) {
        return;
    }
    // This mirrors SweepForward with the ends swapped: a downward crossing sends 1 and then 0, and
    // an entry from above sends 1 first.
    if (to <= a && b <= from) {
        Queue(control, 1.0f);
        Queue(control, 0.0f);
    } else if (a <= to && to <= b && b <= from) {
        if (!control.mInside) {
            Queue(control, 1.0f);
        }
        Queue(control, RangeProgress(control));
        control.mInside = true;
    } else if (to <= a && a < from && from < b) {
        if (control.mInside) {
            Queue(control, 0.0f);
        }
        control.mInside = false;
    } else if (a <= to && from < b) {
        Queue(control, RangeProgress(control));
        if (to == a) {
            Queue(control, 0.0f);
        }
    }
}

float KCTimer::RangeProgress(const KCTimerControl& control) const {
    const double a = control.mStartTime;
    const double width = static_cast<double>(control.mEndTime) - a;
    if (!(width > 0.0)) {
        // A range of zero or negative width acts as a step: 1 at or after its start, otherwise 0.
        return mPosition >= a ? 1.0f : 0.0f;
    }
    // Progress comes from mPosition rather than from the sweep bound, and is clamped to 0..1.
    // Start 1, end 3 and position 2 give 0.5; during an end overshoot it reads 1.
    return static_cast<float>(std::clamp((mPosition - a) / width, 0.0, 1.0));
}

void KCTimer::Queue(const KCTimerControl& control, float t) {
    // A control without a callback queues nothing, although the sweep still updates its mInside.
    if (control.mCallback == nullptr) {
        return;
    }
    // The control's fields are copied into the record, so a later ReplaceControl does not change a
    // call that is already queued.
    mQueue.push_back(
        {control.mCallback,
         {control.mKind, control.mId, control.mEffect, control.mUser, t, control.mParams}});
}
