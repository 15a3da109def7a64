// Who plays a simulated level: a player is asked once before every game update and clicks pick
// items on the board as it sees fit. The simulator picks one with --player (the script of timed
// clicks for now); each player's behaviour lives in its own file.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class SimBoard;

class SimPlayer {
public:
    virtual ~SimPlayer() = default;
    // Called before each game update with the game time the board has played so far.
    virtual void BeforeUpdate(SimBoard& board, double gameTime) = 0;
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
