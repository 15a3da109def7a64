/*
 * Keeps one process-wide clock state: a lock, the head of a doubly linked list of countdowns
 * (newest first) and the atomic game time. Countdowns link themselves in when constructed and
 * unlink when destroyed, both under the lock. Reset and Advance walk the same list under that lock
 * to zero or move the deadlines. Set, Add, Remaining and IsRunning take no lock: they read the
 * atomic time and touch only their own deadline.
 */
#include "engine/fx/GameClock.h"

#include <atomic>

#include "engine/core/EngineGlobals.h"
#include "framework/app/CriticalSection.h"

namespace {

struct ClockState {
    Zest::CriticalSection lock;  // guards the list and the deadlines the clock moves
    KCCountdown* newest = nullptr;
    std::atomic<double> time{0.0};
};

// Made on first use and never destroyed, so countdowns with static storage may outlive the
// other statics.
ClockState& State() {
    static ClockState* state = new ClockState();
    return *state;
}

}  // namespace

void KCGameClock::Reset() {
    ClockState& state = State();
    Zest::ScopedLock lock(state.lock);
    state.time = 0.0;
    for (KCCountdown* countdown = state.newest; countdown != nullptr;
         countdown = countdown->mNext) {
        countdown->mDeadline = 0.0;
    }
}

void KCGameClock::Advance() {
    ClockState& state = State();
    const double step = gGameStep;
    // The tutorial is asked before the lock is taken, so the lock covers only the list walk and
    // the time update.
    const bool held = !IsTutorialEventAllowed(KCTutorialHook::kEventAll);
    Zest::ScopedLock lock(state.lock);
    if (held) {
        for (KCCountdown* countdown = state.newest; countdown != nullptr;
             countdown = countdown->mNext) {
            if (countdown->mTutorialPausable) {
                // Deadline and time both move by the step, so the remaining time is kept: with a
                // step of 0.02 and 1.5 s remaining, 1.5 s still remain after Advance.
                countdown->mDeadline += step;
            }
        }
    }
    // This is an atomic read followed by an atomic write, not one operation; both writers, Reset
    // and Advance, hold the lock.
    state.time = state.time + step;
}

double KCGameClock::GetTime() {
    return State().time;
}

KCCountdown::KCCountdown(bool tutorialPausable) : mTutorialPausable(tutorialPausable) {
    ClockState& state = State();
    Zest::ScopedLock lock(state.lock);
    // The new countdown becomes the head, and the old head points back to it.
    mNext = state.newest;
    if (mNext != nullptr) {
        mNext->mPrev = this;
    }
    state.newest = this;
}

KCCountdown::~KCCountdown() {
    ClockState& state = State();
    Zest::ScopedLock lock(state.lock);
    // A null mPrev means this countdown is the head, so the head passes to the next one.
    if (mPrev != nullptr) {
        mPrev->mNext = mNext;
    } else {
        state.newest = mNext;
    }
    if (mNext != nullptr) {
        mNext->mPrev = mPrev;
    }
}

void KCCountdown::Set(float delay) {
    // A delay of 0 makes IsRunning false at once, because the test is strictly less than.
    mDeadline = KCGameClock::GetTime() + delay;
}

void KCCountdown::Add(float seconds) {
    mDeadline += seconds;
}

float KCCountdown::Remaining() const {
    // The subtraction is done in double and only the difference is narrowed to float.
    return static_cast<float>(mDeadline - KCGameClock::GetTime());
}

bool KCCountdown::IsRunning() const {
    return KCGameClock::GetTime() < mDeadline;
}
