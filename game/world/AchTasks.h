// The day's achievement counters: whether a client left because its patience ran out, whether a
// worker broke down, and one task counter per bonus kind that counts the mini-game runs still to
// collect. The counts come from the level's `achparams`; each run of a kind whose counter is
// still above 0 flies to its slot on the head-up display and lowers the counter when it lands.
// Survival runs do not read `achparams`: the counters keep what the last career day loaded left
// (all 0 after the program starts), and a run of a kind still counted flies to its slot even
// though the display hides the panel in survival.
//
// LoadAchParams runs on the level-loading thread while the board is hidden; everything else on
// the main thread.
#pragma once

#include <array>
#include <cstdint>

#include "engine/core/Xml.h"

// One numbering for the mini-game, the achievement tasks, the bonus tutorial scripts and the
// profile's bonus-hint bytes.
enum BonusKind : int {
    kBonusCoin = 0,
    kBonusHappy = 1,
    kBonusClean = 2,
    kBonusSpeed = 3,
    kBonusIce = 4
};
inline constexpr int kBonusKindCount = 5;

class KCAchTasks {
public:
    // Award types asked by the debriefing and the career board.
    enum Type : int { kFlash = 0, kClean = 1, kExpert = 2, kMatch = 3, kMega = 4 };

    // Both flags true; level start.
    void Reset();
    void ClearNoClientLost() { noClientLost = 0; }
    void ClearNoWorkerBroke() { noWorkerBroke = 0; }
    // Reads the five task counts of a career day; a missing element or attribute logs a warning
    // and counts 0, and a negative count reads as 0.
    void LoadAchParams(XmlNode level);
    // No task at all: every count 0, as after the program starts.
    void ClearTasks();
    // A flying run of the kind has landed: its remaining count goes down by one, with the sound
    // "task_complete" when it reaches 0; the display's pictures are refreshed in every case.
    void CompleteTask(int kind);
    // Every remaining count is 0 or less.
    bool AllTasksDone() const;
    // False for a type outside 0..4.
    bool IsGoalReached(int type) const;

    int GetInitialCount(int kind) const { return IsKind(kind) ? initialCounts[kind] : 0; }
    int GetRemainingCount(int kind) const { return IsKind(kind) ? remainingCounts[kind] : 0; }
    bool IsNoClientLost() const { return noClientLost != 0; }
    bool IsNoWorkerBroke() const { return noWorkerBroke != 0; }

    static bool IsKind(int kind) { return kind >= 0 && kind < kBonusKindCount; }

private:
    uint8_t noClientLost = 1;
    uint8_t noWorkerBroke = 1;
    std::array<int, kBonusKindCount> initialCounts{};
    std::array<int, kBonusKindCount> remainingCounts{};
};

extern KCAchTasks gAchTasks;
