/*
 * Plays every table level twice through SimSession, once with a paced greedy player and once with
 * no player, and prints one row per level and a closing count of fair levels. PlayLevel copies the
 * base options for one level and calls Play for each run. Verdict judges the pair through Wins,
 * and PrintRow formats the row, using Margin on career days. ForEachTableLevel fixes the order,
 * career days 1 to kCareerDays and then survival runs 1 to kSurvivalRuns, for both PrintLevelTable
 * and PrintTableLevels, so the name list matches the table's rows.
 */
#include "tools/level-sim/LevelTable.h"

#include <memory>
#include <string>

#include "tools/level-sim/SimPlayer.h"

namespace {

struct Row {
    bool loaded = false;
    SimResult greedy;
    SimResult idle;
};

// A quiet run of one level; false when it cannot be loaded.
bool Play(SimOptions options, SimPlayer* player, SimResult& result) {
    // No trace stream: the table prints only its own rows.
    options.trace = nullptr;
    options.skipTutorial = true;
    // Widgets move only for the greedy run, whose player works the tray and hints; the idle run
    // needs none.
    options.updateWidgets = player != nullptr;
    // A greedy survival run stops once it reaches the stage Wins asks for. The idle run plays its
    // full seconds, so reaching that stage there counts as an idle win.
    if (options.survival && player != nullptr) {
        options.untilStage = kSurvivalStageToReach;
    }
    SimSession session(options);
    if (!session.Load()) {
        return false;
    }
    result = session.Run(player);
    return true;
}

Row PlayLevel(const SimOptions& base, double pace, int level, bool survival) {
    SimOptions options = base;
    options.level = level;
    options.survival = survival;
    Row row;
    const std::unique_ptr<SimPlayer> greedy =
        MakeGreedyPlayer(nullptr, 0.0, std::make_shared<SimPace>(pace));
    // The && skips the idle run when the greedy run cannot be loaded. loaded is true only when
    // both runs load. A fresh greedy player and pace are made for each level.
    row.loaded = Play(options, greedy.get(), row.greedy) && Play(options, nullptr, row.idle);
    return row;
}

// A survival run is judged only by its stage; a career day needs the goal and no failed VIP.
bool Wins(const SimResult& result) {
    if (result.survival) {
        return result.stage >= kSurvivalStageToReach;
    }
    return result.goalReached && !result.vipFailed;
}

std::string Verdict(const Row& row) {
    if (!row.loaded) {
        return "not loaded";
    }
    std::string verdict;
    if (!Wins(row.greedy)) {
        verdict = "greedy loses";
    }
    // For example, a greedy loss together with an idle win gives "greedy loses, idle wins".
    if (Wins(row.idle)) {
        verdict += verdict.empty() ? "idle wins" : ", idle wins";
    }
    return verdict.empty() ? "ok" : verdict;
}

// The greedy player's money minus the goal, over the goal, with its sign ("+0.25").
std::string Margin(const SimResult& result) {
    // A goal of zero or less prints "-" and avoids dividing by it.
    if (result.goal <= 0) {
        return "-";
    }
    char text[32];
    // Money 1250 against goal 1000 gives 250 / 1000, printed as "+0.25"; money 900 gives "-0.10".
    std::snprintf(text, sizeof text, "%+.2f",
                  static_cast<double>(result.money - result.goal) / result.goal);
    return text;
}

// The table's name of a level, its first two fields ("day 12", "survival 2").
std::string LevelName(int level, bool survival) {
    return (survival ? "survival " : "day ") + std::to_string(level);
}

// Calls visit(level, survival) for every level of the table, career days first.
template <typename Visit>
void ForEachTableLevel(Visit visit) {
    for (const bool survival : {false, true}) {
        const int count = survival ? kSurvivalRuns : kCareerDays;
        for (int level = 1; level <= count; ++level) {
            visit(level, survival);
        }
    }
}

void PrintRow(std::FILE* out, const Row& row, int level, bool survival) {
    const std::string name = LevelName(level, survival);
    const std::string verdict = Verdict(row);
    if (!row.loaded) {
        std::fprintf(out, "%-12s %s\n", name.c_str(), verdict.c_str());
    } else if (survival) {
        // A run has no goal: the margin column shows the stage the greedy player reached.
        const std::string stage = "stage " + std::to_string(row.greedy.stage);
        // The goal column shows the stage to reach, the expert column "-", the margin column the
        // greedy stage, and the idle column the idle money with its stage, together filling the
        // 18-wide idle heading.
        std::fprintf(out, "%-12s %7s %7s %9d %7d %7s %8d (stage %d)  %s\n", name.c_str(), "stage 3",
                     "-", row.greedy.arrivals, row.greedy.money, stage.c_str(), row.idle.money,
                     row.idle.stage, verdict.c_str());
    } else {
        std::fprintf(out, "%-12s %7d %7d %9d %7d %7s %18d  %s\n", name.c_str(), row.greedy.goal,
                     row.greedy.expertGoal, row.greedy.arrivals, row.greedy.money,
                     Margin(row.greedy).c_str(), row.idle.money, verdict.c_str());
    }
}

}  // namespace

int PrintLevelTable(const SimOptions& base, double pace, std::FILE* out) {
    std::fprintf(out, "greedy player at pace %.2f s\n", pace);
    std::fprintf(out, "%-12s %7s %7s %9s %7s %7s %18s  %s\n", "level", "goal", "expert", "arrivals",
                 "greedy", "margin", "idle", "verdict");
    int failures = 0;
    ForEachTableLevel([&](int level, bool survival) {
        const Row row = PlayLevel(base, pace, level, survival);
        PrintRow(out, row, level, survival);
        // Any verdict but "ok", "not loaded" included, counts as one failure.
        failures += Verdict(row) == "ok" ? 0 : 1;
    });
    // For example, 62 levels with 2 failures print "60 of 62 levels fair".
    std::fprintf(out, "%d of %d levels fair\n", kCareerDays + kSurvivalRuns - failures,
                 kCareerDays + kSurvivalRuns);
    return failures;
}

void PrintTableLevels(std::FILE* out) {
    ForEachTableLevel([out](int level, bool survival) {
        std::fprintf(out, "%s\n", LevelName(level, survival).c_str());
    });
}
