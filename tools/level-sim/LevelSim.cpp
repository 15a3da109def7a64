// level-sim: loads a level of the game folder without a window and plays it in 10 ms updates
// as fast as it can. It prints each arrival the plan released and when, the money, and how much
// faster than real time the game ran.
//   level-sim (--level N | --survival N) [--seconds T] [--seed S] [--thread] [--game DIR]
//             [--player idle|script] [--script FILE [--mouse]] [--png DIR --every K]
// --thread loads on the loading thread and hands over as the game does. The player "idle" clicks
// nothing; "script" (the default with --script) makes the timed clicks of FILE ("TIME ITEM" per
// line), through the click queue or, with --mouse, as mouse moves and presses inside the item's
// region; it also prints the boss's hands and the points she reaches. --png writes every K-th
// frame as DIR/frame_NNNNNN.png.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/PngWriter.h"
#include "game/world/Boss.h"
#include "tools/level-sim/SimBoard.h"
#include "tools/level-sim/SimImages.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: level-sim (--level N | --survival N) [--seconds T] [--seed S] "
                 "[--thread] [--game DIR] [--player idle|script] [--script FILE [--mouse]] "
                 "[--png DIR --every K]\n");
    return 2;
}

struct Options {
    int level = 0;
    bool survival = false;
    double seconds = 300.0;
    long seed = -1;
    std::string game = ".";
    bool thread = false;
    std::string player;
    std::string script;
    bool mouse = false;
    std::string pngDir;
    long every = 0;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        const char* arg = argv[i];
        if (std::strcmp(arg, "--level") == 0 && hasValue) {
            options.level = std::atoi(argv[++i]);
            options.survival = false;
        } else if (std::strcmp(arg, "--survival") == 0 && hasValue) {
            options.level = std::atoi(argv[++i]);
            options.survival = true;
        } else if (std::strcmp(arg, "--seconds") == 0 && hasValue) {
            options.seconds = std::atof(argv[++i]);
        } else if (std::strcmp(arg, "--seed") == 0 && hasValue) {
            options.seed = std::atol(argv[++i]);
        } else if (std::strcmp(arg, "--thread") == 0) {
            options.thread = true;
        } else if (std::strcmp(arg, "--game") == 0 && hasValue) {
            options.game = argv[++i];
        } else if (std::strcmp(arg, "--player") == 0 && hasValue) {
            options.player = argv[++i];
        } else if (std::strcmp(arg, "--script") == 0 && hasValue) {
            options.script = argv[++i];
        } else if (std::strcmp(arg, "--mouse") == 0) {
            options.mouse = true;
        } else if (std::strcmp(arg, "--png") == 0 && hasValue) {
            options.pngDir = argv[++i];
        } else if (std::strcmp(arg, "--every") == 0 && hasValue) {
            options.every = std::atol(argv[++i]);
        } else {
            return false;
        }
    }
    if (options.player.empty()) {
        options.player = options.script.empty() ? "idle" : "script";
    }
    const bool playerOk =
        options.player == "idle" || (options.player == "script" && !options.script.empty());
    const bool pngOk = options.pngDir.empty() == (options.every == 0) && options.every >= 0;
    return options.level > 0 && options.seconds > 0.0 && playerOk && pngOk;
}

// The player the options ask for; null for the idle player. Prints why a script is refused.
bool MakePlayer(const Options& options, std::unique_ptr<SimPlayer>& player) {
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

bool LoadLevel(SimBoard& board, const Options& options) {
    if (options.thread) {
        board.StartLoadThread(options.level, options.survival);
        while (!board.IsLoadDone()) {
            std::this_thread::yield();
        }
        board.SetVisible(true);  // the load screen's hiding shows the board
        board.OnLoadFinished();
        return !board.HasLoadFailed();
    }
    if (!board.LoadLevelFile(options.level, options.survival)) {
        return false;
    }
    board.SetVisible(true);
    board.BeginLevel();
    return true;
}

// Prints the hands whenever they change and each point the boss reaches.
class BossTrace {
public:
    void Step(double gameTime) {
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

private:
    Hands mHands;
    std::string mPoint;
};

void PrintReport(const SimBoard& board, const SimPlayer* player, long updates, double wall) {
    for (const SimBoard::Arrival& arrival : board.GetArrivals()) {
        std::printf("arrival %7.2f s %s%s", arrival.gameTime, arrival.event->type.c_str(),
                    arrival.event->isVip ? " vip" : "");
        for (const std::string& person : arrival.event->persons) {
            if (!person.empty()) {
                std::printf(" %s", person.c_str());
            }
        }
        std::printf(" wishes");
        for (const std::string& product : arrival.event->products) {
            std::printf(" %s", product.c_str());
        }
        std::printf("\n");
    }
    if (player != nullptr) {
        player->Report(stdout);
    }
    std::printf("goals %d, expert %d\n", board.GetGoal(), board.GetExpertGoal());
    std::printf("money %d\n", board.GetMoney());
    std::printf("%s at %.2f s of game time after %ld updates\n",
                board.IsFinished() ? "level over" : "stopped", board.GetGameTime(), updates);
    if (wall > 0.0) {
        std::printf("speed %.0fx real time\n", board.GetGameTime() / wall);
    }
}

// Plays the loaded level until it is over or the time is up.
int Play(SimBoard& board, const Options& options, SimPlayer* player) {
    Zest::MemoryImage canvas;
    BossTrace trace;
    const auto wallStart = std::chrono::steady_clock::now();
    long updates = 0;
    while (!board.IsFinished() && board.GetGameTime() < options.seconds) {
        if (player != nullptr) {
            player->BeforeUpdate(board, board.GetGameTime());
        }
        board.UpdateGame();
        ++updates;
        if (player != nullptr) {
            trace.Step(board.GetGameTime());
        }
        if (options.every > 0 && updates % options.every == 0) {
            DrawSimFrame(board, canvas);
            char name[32];
            std::snprintf(name, sizeof(name), "frame_%06ld.png", updates);
            const std::string path = (std::filesystem::path(options.pngDir) / name).string();
            if (!Zest::WritePngFile(path, canvas)) {
                std::fprintf(stderr, "level-sim: cannot write '%s'\n", path.c_str());
                return 1;
            }
        }
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    PrintReport(board, player, updates, wall);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        return Usage();
    }
    std::unique_ptr<SimPlayer> player;
    if (!MakePlayer(options, player)) {
        return 2;
    }
    if (!options.pngDir.empty()) {
        std::error_code error;
        std::filesystem::create_directories(options.pngDir, error);
    }

    // The images are only loaded when frames are drawn.
    SimImages images;
    if (!options.pngDir.empty()) {
        KCAnimImageHost::Set(&images);
    }
    Zest::SetDataFolder(options.game);
    OpenEffectFile();
    int result = 0;
    {
        SimBoard board;
        board.LoadGameConfig();
        if (options.seed >= 0) {
            const unsigned int fixed = static_cast<unsigned int>(options.seed);
            board.GetPlan().SetSeedSource([fixed] { return fixed; });
        }
        if (!LoadLevel(board, options)) {
            std::fprintf(stderr, "level-sim: the level could not be loaded\n");
            result = 1;
        } else {
            result = Play(board, options, player.get());
        }
        board.Shutdown();
    }
    CloseEffectFile();
    Zest::ResetDataFolder();
    KCAnimImageHost::Set(nullptr);
    return result;
}
