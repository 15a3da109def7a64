// The fairness table: every career day and survival run of the game folder played twice, by the
// greedy player at a human pace and by nobody, one row per level. A level is fair when the paced
// greedy player wins it (a career day's goal reached with no VIP failed; a survival run reaching
// stage 3) and the idle player does not. The paced player's margin on a career day, money minus
// goal over goal, shows how hard the day is: it shrinks across each cafe.
#pragma once

#include <cstdio>

#include "tools/level-sim/SimSession.h"

// The levels the career map offers.
inline constexpr int kCareerDays = 59;
inline constexpr int kSurvivalRuns = 3;
// The survival stage a greedy player must reach.
inline constexpr int kSurvivalStageToReach = 3;
// The least seconds between two actions of the table's greedy player, unless asked otherwise: a
// quick but human player.
inline constexpr double kTablePace = 2.0;

// Plays the levels with the folder and seed of base, the greedy player leaving pace seconds
// between two actions, and prints the table to out: level, goal, expert goal, arrivals (of the
// greedy run), the greedy player's money and margin, the idle player's money, and "ok" or what
// is unfair. Returns the number of levels that failed to load or are unfair.
int PrintLevelTable(const SimOptions& base, double pace, std::FILE* out);

// Prints the names of the levels the table plays, one a line in the table's order ("day 1" to
// "survival 3"): a whole table holds a row for each, which lets a caller tell a table cut short
// from one that ends in its count line.
void PrintTableLevels(std::FILE* out);
