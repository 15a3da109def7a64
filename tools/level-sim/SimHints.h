// Pressing the tutorial's hints in a simulated level: the button of each hint the running
// script shows is pressed once each time the hint comes up, as a player reads and answers it.
// Players that meet the tutorial (day 1's script, a first bonus's explanation) share it. A
// presser that waits before each press shows what a hint holds: the clocks it stops.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>

class KCCandyWidget;
class SimPace;

// Shown, or on its way in while its show effect plays, and not on its way out.
bool IsWidgetUp(const KCCandyWidget& widget);

class KCItem;

// What moves while the game runs and stands still while a hint holds it: the plan's clock, the
// present guests' patience and the work time the working workers have left.
struct SimHeldClocks {
    double planTime = 0.0;
    double patience = 0.0;
    double workLeft = 0.0;
};

// The clocks of a moment, with each guest's and worker's state and own clock (patience, work
// time left), so that two looks can tell a clock that ran from something the boss did.
struct SimHeldLook {
    struct Item {
        bool worker = false;
        int state = 0;
        double clock = 0.0;
    };
    SimHeldClocks totals;
    std::map<const KCItem*, Item> items;
};
SimHeldLook LookAtHeldClocks();

// How far the clocks ran over a hold, look after look. The boss may still walk to the targets
// clicked before the hint came up and act there: a worker she starts gets a full work time, a
// guest she serves pays and leaves or orders again. Those are steps of a guest's or worker's
// state, not clocks running, so a look that finds an item in a new state counts what the boss
// did, and only items in the same state add what their clock moved.
struct SimHeldMoves {
    SimHeldClocks ran;
    int workersActedOn = 0;
    int guestsActedOn = 0;
    // The game time of the first look that found the boss's doing; negative while none did.
    double firstAct = -1.0;
    // Adds what moved from one look to the next, the later taken at the game time given.
    void Add(const SimHeldLook& before, const SimHeldLook& after, double gameTime);
};

class SimHintPresser {
public:
    // With a wait, a shown hint is left up for that many seconds of game time before its
    // button is pressed, and the trace shows the clocks when it came up and how far they moved
    // until the press.
    // A pace holds each press until the player's last action is far enough behind.
    explicit SimHintPresser(std::FILE* trace, double waitSeconds = 0.0,
                            std::shared_ptr<SimPace> pace = nullptr);

    // Presses the shown hints of the running script on the rules board's display whose wait
    // is over, each printed to the trace; nothing without a script. True while a shown hint
    // still waits for its press.
    bool Press(double gameTime);

private:
    // Notes a hint that has just come up; true once its wait is over.
    bool WaitIsOver(const std::string& name, double gameTime);
    // After the press: how long the hint held and how far the clocks moved meanwhile.
    void TraceRelease(const std::string& name, double gameTime);

    std::FILE* mTrace;
    double mWait;
    std::shared_ptr<SimPace> mPace;
    // The hints pressed while they stay up.
    std::set<std::string> mPressed;
    // The hints up and waiting for their press: when each came up, the last look and how far
    // the clocks ran since it came up.
    struct Shown {
        double time = 0.0;
        SimHeldLook last;
        SimHeldMoves moves;
    };
    // Looks once more at the clocks while a hint is up.
    static void Follow(Shown& shown, double gameTime);
    std::map<std::string, Shown> mShown;
};
