// Who plays a simulated level: a player is asked once before every game update and clicks pick
// items on the board as it sees fit. The simulator picks one with --player: "idle" (no player),
// "script" (timed clicks), "greedy" or "tutorial"; each player's behaviour lives in its own file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class KCBoard_Game;

// The least game time between two of a player's actions (a click on the scene, on the tray or on a
// hint's button), as a slow player takes; 0: as fast as the game lets. Everything one player does
// shares one pace.
class SimPace {
public:
    explicit SimPace(double seconds = 0.0) : mSeconds(seconds) {}
    bool IsReady(double gameTime) const { return gameTime >= mLast + mSeconds - kHalfUpdate; }
    void Acted(double gameTime) { mLast = gameTime; }

private:
    // Game times are sums of 10 ms steps: half a step absorbs their rounding.
    static constexpr double kHalfUpdate = 0.005;
    double mSeconds;
    double mLast = -1.0e9;
};

class SimPlayer {
public:
    virtual ~SimPlayer() = default;
    // Called before each game update with the game time the board has played so far.
    virtual void BeforeUpdate(KCBoard_Game& board, double gameTime) = 0;
    // Lines for the report after the level; none by default.
    virtual void Report(std::FILE*) const {}
};

// How a player's click reaches the board: straight into the click queue, or as the mouse would
// bring it (a move onto the item, then a left press).
enum class SimClickMode { Queue, Mouse };

// One timed click of a script: at this game time, on the pick item of this name.
struct ScriptClick {
    double time = 0.0;
    std::string item;
};

// Reads a script: one click per line, "TIME ITEM" (seconds of game time, then the item name), in
// any order of times; '#' starts a comment and blank lines are skipped. False, with the line
// number and what is wrong in error, at the first line that is not of that form.
bool ParseScript(const std::string& text, std::vector<ScriptClick>& clicks, std::string& error);

// Plays the clicks in time order, each at the first update whose game time has reached it; each
// click (and each one skipped, with the reason) is printed to trace when one is given.
std::unique_ptr<SimPlayer> MakeScriptPlayer(std::vector<ScriptClick> clicks, SimClickMode mode,
                                            std::FILE* trace = nullptr);

// Whenever the boss has no target and no click waits, clicks the most useful pick item: serve a
// waiting guest from her hands, clean a broken worker, take an order, fetch or start a wished
// product (or a half of a wished combination), or empty a useless hand into the bin; with both
// hands full it waits for a worker that makes what joins a hand into a wish. In a survival run
// it opens the shop when an upgrade is pending, takes the first offer and closes it; each click
// is printed to trace when one is given. A tutorial hint that shows (a first bonus's
// explanation) is pressed after hintWait seconds of game time, during which the player clicks
// nothing; the trace then shows how far the held clocks moved.
// With a pace, no two of its actions come closer than the pace allows.
std::unique_ptr<SimPlayer> MakeGreedyPlayer(std::FILE* trace = nullptr, double hintWait = 0.0,
                                            std::shared_ptr<SimPace> pace = nullptr);

// Follows day 1's tutorial: clicks each object as the tutorial opens it, in that order, presses
// the button of each hint as it comes up, clicks out the tray item the script makes clickable,
// and plays greedily once the script has ended. Reports when the script ended and how many tray
// items were then clickable.
struct TutorialPlayerOptions {
    // When the script reaches this rule (first time only), the player clicks nothing for the
    // given seconds; below 0: never.
    int waitRule = -1;
    double waitSeconds = 0.0;
    // When the script reaches this rule, the player presses the display's "skip"; below 0: never.
    int skipRule = -1;
    // The least game seconds between two actions, the greedy play after the script included.
    double pace = 0.0;
};
std::unique_ptr<SimPlayer> MakeTutorialPlayer(const TutorialPlayerOptions& options,
                                              std::FILE* trace = nullptr);
