// level-sim: plays a level of the game folder on the rules board without a window, in 10 ms
// updates as fast as it can, as a new profile whose newest day is the day played. It prints
// each arrival, the player's clicks, each bonus item dropped into the tray (its kind and
// whether it can be clicked), each bonus applied (and whether it holds the game on a hint),
// each run flying to its task and each task count that changes, and one report line: level,
// arrivals, served, lost, money, goals and whether they were reached, the day's result, survival
// stage and lives, simulated seconds, the mini-game's bonuses applied per kind and the day's
// achievement tasks done and still open, then wall seconds and their ratio. The greedy player also
// clicks the tray.
//   level-sim (--level N | --survival N) [--seconds T] [--until-stage S] [--seed S] [--thread]
//             [--game DIR] [--player idle|script|greedy|tutorial] [--script FILE [--mouse]]
//             [--tutorial-wait RULE SECONDS] [--tutorial-skip RULE] [--hint-wait SECONDS]
//             [--pace SECONDS] [--png DIR --every K]
//   level-sim --all [--seed S] [--pace SECONDS] [--game DIR]
//   level-sim --table-levels
// --thread loads on the loading thread and hands over as the game does. The player "idle"
// clicks nothing; "script" (the default with --script) makes the timed clicks of FILE ("TIME
// ITEM" per line), through the click queue or, with --mouse, as mouse moves and presses inside
// the item's region, and prints the boss's hands and the points she reaches; "greedy" clicks
// what helps most whenever the boss is free; "tutorial" follows day 1's tutorial (the others
// skip it), then plays greedily; --tutorial-wait makes it click nothing for SECONDS when the
// script first reaches RULE, and --tutorial-skip presses "skip" when the script reaches RULE.
// --hint-wait makes the greedy player leave a shown hint (a first bonus's explanation) up for
// SECONDS before pressing its button, and print the clocks the hint holds, how far they ran
// meanwhile, and the workers and guests the boss acted on during the hold (she still walks to
// what was clicked before the hint came up). --pace makes the greedy or tutorial player leave at
// least SECONDS of game time between two of its actions (clicks on the scene, the tray and
// hints), as a slow, careful player does.
// --all plays every career day and survival run greedily at a human pace (--pace, 2 s unless
// given) and idle and prints one table row per level, with the greedy player's margin over the
// goal; it exits 1 when a level cannot be loaded, the paced greedy player loses it or the idle
// player wins it. --table-levels prints the names of the levels that table plays, one a line.
// --seed seeds the main thread's generator and the plan. --until-stage stops a survival run when it
// reaches that stage. --png writes every K-th frame as DIR/frame_NNNNNN.png.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/world/Boss.h"
#include "tools/level-sim/LevelTable.h"
#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/SimSession.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: level-sim (--level N | --survival N) [--seconds T] [--until-stage S] "
                 "[--seed S] [--thread] [--game DIR] [--player idle|script|greedy|tutorial] "
                 "[--script FILE [--mouse]] [--tutorial-wait RULE SECONDS] [--tutorial-skip RULE] "
                 "[--hint-wait SECONDS] [--pace SECONDS] [--png DIR --every K]\n"
                 "       level-sim --all [--seed S] [--pace SECONDS] [--game DIR]\n"
                 "       level-sim --table-levels\n");
    return 2;
}

struct Options {
    SimOptions sim;
    std::string player;
    std::string script;
    bool mouse = false;
    TutorialPlayerOptions tutorial;
    double hintWait = 0.0;
    // The least game seconds between two of the greedy or tutorial player's actions.
    double pace = 0.0;
    bool paceGiven = false;
    bool all = false;
    bool tableLevels = false;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    SimOptions& sim = options.sim;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        const char* arg = argv[i];
        if (std::strcmp(arg, "--level") == 0 && hasValue) {
            sim.level = std::atoi(argv[++i]);
            sim.survival = false;
        } else if (std::strcmp(arg, "--survival") == 0 && hasValue) {
            sim.level = std::atoi(argv[++i]);
            sim.survival = true;
        } else if (std::strcmp(arg, "--seconds") == 0 && hasValue) {
            sim.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--until-stage") == 0 && hasValue) {
            sim.untilStage = std::atoi(argv[++i]);
        } else if (std::strcmp(arg, "--seed") == 0 && hasValue) {
            sim.seed = std::atol(argv[++i]);
        } else if (std::strcmp(arg, "--thread") == 0) {
            sim.thread = true;
        } else if (std::strcmp(arg, "--game") == 0 && hasValue) {
            sim.game = argv[++i];
        } else if (std::strcmp(arg, "--player") == 0 && hasValue) {
            options.player = argv[++i];
        } else if (std::strcmp(arg, "--script") == 0 && hasValue) {
            options.script = argv[++i];
        } else if (std::strcmp(arg, "--tutorial-wait") == 0 && i + 2 < argc) {
            options.tutorial.waitRule = std::atoi(argv[++i]);
            options.tutorial.waitSeconds = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--tutorial-skip") == 0 && hasValue) {
            options.tutorial.skipRule = std::atoi(argv[++i]);
        } else if (std::strcmp(arg, "--hint-wait") == 0 && hasValue) {
            options.hintWait = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--pace") == 0 && hasValue) {
            options.pace = std::atof(argv[++i]);
            options.paceGiven = true;
        } else if (std::strcmp(arg, "--all") == 0) {
            options.all = true;
        } else if (std::strcmp(arg, "--table-levels") == 0) {
            options.tableLevels = true;
        } else if (std::strcmp(arg, "--mouse") == 0) {
            options.mouse = true;
        } else if (std::strcmp(arg, "--png") == 0 && hasValue) {
            sim.pngDir = argv[++i];
        } else if (std::strcmp(arg, "--every") == 0 && hasValue) {
            sim.drawEvery = std::atol(argv[++i]);
        } else {
            return false;
        }
    }
    if (options.tableLevels) {
        return argc == 2;
    }
    if (options.player.empty()) {
        options.player = options.script.empty() ? "idle" : "script";
    }
    const bool playerOk = options.player == "idle" || options.player == "greedy" ||
                          options.player == "tutorial" ||
                          (options.player == "script" && !options.script.empty());
    const bool pngOk = sim.pngDir.empty() == (sim.drawEvery == 0) && sim.drawEvery >= 0;
    const bool hintWaitOk =
        options.hintWait >= 0.0 && (options.hintWait == 0.0 || options.player == "greedy");
    const bool paceOk = options.pace >= 0.0 && (options.pace == 0.0 || options.player == "greedy" ||
                                                options.player == "tutorial");
    options.tutorial.pace = options.pace;
    if (options.all) {
        if (!options.paceGiven) {
            options.pace = kTablePace;
        }
        return sim.level == 0 && options.player == "idle" && options.script.empty() &&
               sim.pngDir.empty() && sim.drawEvery == 0 && options.pace >= 0.0;
    }
    return sim.level > 0 && sim.seconds > 0.0 && sim.untilStage >= 0 && playerOk && pngOk &&
           hintWaitOk && paceOk;
}

// The player the options ask for; null for the idle player. Prints why a script is refused.
bool MakePlayer(const Options& options, std::unique_ptr<SimPlayer>& player) {
    if (options.player == "greedy") {
        player =
            MakeGreedyPlayer(stdout, options.hintWait, std::make_shared<SimPace>(options.pace));
        return true;
    }
    if (options.player == "tutorial") {
        player = MakeTutorialPlayer(options.tutorial, stdout);
        return true;
    }
    if (options.player != "script") {
        return true;
    }
    std::ifstream in(options.script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "level-sim: cannot read the script '%s'\n", options.script.c_str());
        return false;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<ScriptClick> clicks;
    std::string error;
    if (!ParseScript(text, clicks, error)) {
        std::fprintf(stderr, "level-sim: %s: %s\n", options.script.c_str(), error.c_str());
        return false;
    }
    player = MakeScriptPlayer(std::move(clicks),
                              options.mouse ? SimClickMode::Mouse : SimClickMode::Queue, stdout);
    return true;
}

// Prints the hands whenever they change and each point the boss reaches.
class BossTrace : public SimPlayer {
public:
    explicit BossTrace(std::unique_ptr<SimPlayer> player) : mPlayer(std::move(player)) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        Trace(gameTime);
        mPlayer->BeforeUpdate(board, gameTime);
    }
    void Report(std::FILE* out) const override { mPlayer->Report(out); }

private:
    void Trace(double gameTime) {
        if (gBoss == nullptr) {
            return;
        }
        const Hands hands = gBoss->GetHands();
        if (hands.first != mHands.first || hands.second != mHands.second) {
            mHands = hands;
            std::printf("hands %7.2f s [%s] [%s]\n", gameTime, hands.first.c_str(),
                        hands.second.c_str());
        }
        if (gBoss->GetCurrentPoint() != mPoint) {
            mPoint = gBoss->GetCurrentPoint();
            std::printf("point %7.2f s %s\n", gameTime, mPoint.c_str());
        }
    }

    std::unique_ptr<SimPlayer> mPlayer;
    Hands mHands;
    std::string mPoint;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage();
    }
    if (options.tableLevels) {
        PrintTableLevels(stdout);
        return 0;
    }
    std::unique_ptr<SimPlayer> player;
    if (!MakePlayer(options, player)) {
        return 2;
    }
    if (options.player == "script") {
        player = std::make_unique<BossTrace>(std::move(player));
    }
    // Only the tutorial player follows day 1's tutorial; the others skip it. The tutorial's hints
    // and tray are widgets that move only when the board's widgets are updated.
    options.sim.skipTutorial = options.player != "tutorial";
    options.sim.updateWidgets = options.player == "tutorial" || options.player == "greedy";
    if (!options.sim.pngDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.sim.pngDir, error);
    }
    // Line by line, so that the trace and the game's log (on stderr) interleave in their order.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (options.all) {
        return PrintLevelTable(options.sim, options.pace, stdout) == 0 ? 0 : 1;
    }
    int status = 0;
    {
        SimSession session(options.sim);
        if (!session.Load()) {
            status = 1;
        } else {
            const SimResult result = session.Run(player.get());
            if (player != nullptr) {
                player->Report(stdout);
            }
            PrintSimResult(stdout, result);
        }
    }
    return status;
}
