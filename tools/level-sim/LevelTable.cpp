#include "tools/level-sim/LevelTable.h"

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
    options.trace = nullptr;
    options.skipTutorial = true;
    options.updateWidgets = player != nullptr;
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

Row PlayLevel(const SimOptions& base, int level, bool survival) {
    SimOptions options = base;
    options.level = level;
    options.survival = survival;
    Row row;
    const std::unique_ptr<SimPlayer> greedy = MakeGreedyPlayer();
    row.loaded = Play(options, greedy.get(), row.greedy) && Play(options, nullptr, row.idle);
    return row;
}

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
    if (Wins(row.idle)) {
        verdict += verdict.empty() ? "idle wins" : ", idle wins";
    }
    return verdict.empty() ? "ok" : verdict;
}

void PrintRow(std::FILE* out, const Row& row, int level, bool survival) {
    const std::string name = (survival ? "survival " : "day ") + std::to_string(level);
    const std::string verdict = Verdict(row);
    if (!row.loaded) {
        std::fprintf(out, "%-12s %s\n", name.c_str(), verdict.c_str());
    } else if (survival) {
        std::fprintf(out, "%-12s %7s %7s %9d %7d (stage %d) %6d (stage %d)  %s\n", name.c_str(),
                     "stage 3", "-", row.greedy.arrivals, row.greedy.money, row.greedy.stage,
                     row.idle.money, row.idle.stage, verdict.c_str());
    } else {
        std::fprintf(out, "%-12s %7d %7d %9d %7d %18d  %s\n", name.c_str(), row.greedy.goal,
                     row.greedy.expertGoal, row.greedy.arrivals, row.greedy.money, row.idle.money,
                     verdict.c_str());
    }
}

}  // namespace

int PrintLevelTable(const SimOptions& base, std::FILE* out) {
    std::fprintf(out, "%-12s %7s %7s %9s %7s %18s  %s\n", "level", "goal", "expert", "arrivals",
                 "greedy", "idle", "verdict");
    int failures = 0;
    for (const bool survival : {false, true}) {
        const int count = survival ? kSurvivalRuns : kCareerDays;
        for (int level = 1; level <= count; ++level) {
            const Row row = PlayLevel(base, level, survival);
            PrintRow(out, row, level, survival);
            failures += Verdict(row) == "ok" ? 0 : 1;
        }
    }
    std::fprintf(out, "%d of %d levels fair\n", kCareerDays + kSurvivalRuns - failures,
                 kCareerDays + kSurvivalRuns);
    return failures;
}
