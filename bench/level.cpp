// Whole days of the sample cafe played headless by the greedy player on the rules board, each
// reported as a multiple of real time (the counter "x_real_time": game seconds per wall second):
// day 2 with updates only; the same day with a frame drawn into a 1024 x 768 memory image every
// 1/60 s of game time; the baseline of the same number of updates with the scene's items
// inactive (the board, its clock and the plan alone); and the survival cafe up to stage 3.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/SimSession.h"

namespace {

SimOptions BaseOptions() {
    SimOptions options;
    options.game = ZEST_GAME_DIR;
    options.seed = 7;
    options.trace = nullptr;
    return options;
}

SimResult Play(const SimOptions& options, bool greedy) {
    SimSession session(options);
    if (!session.Load()) {
        std::fprintf(stderr, "bench_level: the sample level %d does not load from %s\n",
                     options.level, ZEST_GAME_DIR);
        std::exit(1);
    }
    const std::unique_ptr<SimPlayer> player = greedy ? MakeGreedyPlayer() : nullptr;
    return session.Run(player.get());
}

void RunDays(benchmark::State& state, const SimOptions& options, bool greedy) {
    double gameSeconds = 0.0;
    SimResult last;
    for (auto _ : state) {
        last = Play(options, greedy);
        gameSeconds += last.gameSeconds;
    }
    state.counters["x_real_time"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
    state.counters["game_s"] = last.gameSeconds;
    state.counters["updates"] = static_cast<double>(last.updates);
}

SimOptions Day2() {
    SimOptions options = BaseOptions();
    options.level = 2;
    return options;
}

void BM_Day2Greedy(benchmark::State& state) {
    RunDays(state, Day2(), true);
}

void BM_Day2GreedyDrawn60Hz(benchmark::State& state) {
    SimOptions options = Day2();
    options.framesPerSecond = 60.0;
    RunDays(state, options, true);
}

// As many updates as the greedy day takes, with nothing in the scene taking part.
void BM_Day2ItemsInactive(benchmark::State& state) {
    static const double seconds = Play(Day2(), true).gameSeconds;
    SimOptions options = Day2();
    options.itemsInactive = true;
    options.seconds = seconds;
    RunDays(state, options, false);
}

void BM_Survival1ToStage3(benchmark::State& state) {
    SimOptions options = BaseOptions();
    options.level = 1;
    options.survival = true;
    options.seed = 2;
    options.untilStage = 3;
    options.seconds = 600.0;
    RunDays(state, options, true);
}

}  // namespace

BENCHMARK(BM_Day2Greedy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Day2GreedyDrawn60Hz)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Day2ItemsInactive)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Survival1ToStage3)->Unit(benchmark::kMillisecond)->UseRealTime();
