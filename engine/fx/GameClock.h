// The game clock and its countdowns. Everything in the scene that waits (a client's patience, a
// worker's production, a bonus item's time on the floor, the level's event plan) measures time
// on this clock instead of the wall clock, so pausing the board, a menu or a blocking tutorial
// hint stops the waiting as well. The clock moves only by the game step gGameStep, once per
// board update of a running level; tests drive it by setting gGameStep and calling Advance.
//
// Time and deadlines are kept in double: a float clock adds 0.01 wrongly once it has run for an
// hour or so.
//
// The clock advances on the main thread. Countdowns may be created on the level-loading thread
// while the main thread creates and destroys others: the list of countdowns is locked for that.
#pragma once

class KCCountdown;

class KCGameClock {
public:
    // Game time 0, and every countdown's deadline 0: all of them expire. Called when a level
    // begins.
    static void Reset();
    // One board update: while the tutorial blocks every event, countdowns marked
    // tutorial-pausable have their deadlines moved on by the step, so they keep their remaining
    // time; then the game time moves on by gGameStep.
    static void Advance();
    // Seconds of game time.
    static double GetTime();
};

// A deadline on the game clock. It enters the clock's list when constructed and leaves it when
// destroyed; it lives as long as the scene object or board that owns it.
class KCCountdown {
public:
    // Deadline 0 (expired). A tutorial-pausable countdown is held while the tutorial blocks
    // every event.
    explicit KCCountdown(bool tutorialPausable = false);
    ~KCCountdown();
    KCCountdown(const KCCountdown&) = delete;
    KCCountdown& operator=(const KCCountdown&) = delete;

    // The deadline becomes the game time plus the delay in seconds.
    void Set(float delay);
    // Moves the deadline by the seconds, which may be negative.
    void Add(float seconds);
    // Deadline minus game time; negative once past.
    float Remaining() const;
    // True while the game time is before the deadline.
    bool IsRunning() const;
    bool IsTutorialPausable() const { return mTutorialPausable; }

private:
    friend class KCGameClock;

    // The countdown's place in the clock's list, newest first.
    KCCountdown* mPrev = nullptr;
    KCCountdown* mNext = nullptr;
    bool mTutorialPausable;
    double mDeadline = 0.0;
};
