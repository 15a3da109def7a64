// A player's turn at the mini-game tray: while the items concerned rest, click the item whose
// removal brings three or more of one kind together, so that a run forms once the items after it
// have slid in. Runs rarely form from the draw alone (it never gives a third of a pair).
#pragma once

#include <cstdio>
#include <memory>

class KCMiniGame;
class SimPace;
class SimPlayer;

// Clicks at most one tray item; true when it clicked. The click is printed to trace when one is
// given.
bool ClickTrayRun(KCMiniGame& miniGame, double gameTime, std::FILE* trace = nullptr);

// The player with the tray step before each of its turns, while the rules board runs and the
// player's pace allows an action.
std::unique_ptr<SimPlayer> WithTrayStep(std::unique_ptr<SimPlayer> player, std::FILE* trace,
                                        std::shared_ptr<SimPace> pace);
