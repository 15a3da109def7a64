// The fairness table: every career day and survival run of the game folder played twice, by the
// greedy player and by nobody, one row per level. A level is fair when the greedy player wins it
// (a career day's goal reached with no VIP failed; a survival run reaching stage 3) and the idle
// player does not.
#pragma once

#include <cstdio>

#include "tools/level-sim/SimSession.h"

// The levels the career map offers.
inline constexpr int kCareerDays = 59;
inline constexpr int kSurvivalRuns = 3;
// The survival stage a greedy player must reach.
inline constexpr int kSurvivalStageToReach = 3;

// Plays the levels with the folder and seed of base and prints the table to out: level, goal,
// expert goal, arrivals (of the greedy run), the greedy player's and the idle player's money,
// and "ok" or what is unfair. Returns the number of levels that failed to load or are unfair.
int PrintLevelTable(const SimOptions& base, std::FILE* out);
