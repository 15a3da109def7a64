// level-sim: loads a level of the game folder without a window and plays it in 10 ms updates
// as fast as it can, with nobody at the controls. It prints each arrival the plan released and
// when, the money, and how much faster than real time the game ran.
//   level-sim (--level N | --survival N) [--seconds T] [--seed S] [--thread]
//             [--game DIR]
// --thread loads on the loading thread and hands over as the game does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "tools/level-sim/SimBoard.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: level-sim (--level N | --survival N) [--seconds T] [--seed S] "
                 "[--thread] [--game DIR]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int level = 0;
    bool survival = false;
    double seconds = 300.0;
    long seed = -1;
    std::string game = ".";
    bool thread = false;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--level") == 0 && hasValue) {
            level = std::atoi(argv[++i]);
            survival = false;
        } else if (std::strcmp(argv[i], "--survival") == 0 && hasValue) {
            level = std::atoi(argv[++i]);
            survival = true;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && hasValue) {
            seconds = std::atof(argv[++i]);
        } else if (std::strcmp(argv[i], "--seed") == 0 && hasValue) {
            seed = std::atol(argv[++i]);
        } else if (std::strcmp(argv[i], "--thread") == 0) {
            thread = true;
        } else if (std::strcmp(argv[i], "--game") == 0 && hasValue) {
            game = argv[++i];
        } else {
            return Usage();
        }
    }
    if (level <= 0 || seconds <= 0.0) {
        return Usage();
    }

    Zest::SetDataFolder(game);
    OpenEffectFile();
    int result = 0;
    {
        SimBoard board;
        board.LoadGameConfig();
        if (seed >= 0) {
            const unsigned int fixed = static_cast<unsigned int>(seed);
            board.GetPlan().SetSeedSource([fixed] { return fixed; });
        }
        bool loaded = false;
        if (thread) {
            board.StartLoadThread(level, survival);
            while (!board.IsLoadDone()) {
                std::this_thread::yield();
            }
            board.SetVisible(true);  // the load screen's hiding shows the board
            board.OnLoadFinished();
            loaded = !board.HasLoadFailed();
        } else {
            loaded = board.LoadLevelFile(level, survival);
            if (loaded) {
                board.SetVisible(true);
                board.BeginLevel();
            }
        }
        if (!loaded) {
            std::fprintf(stderr, "level-sim: the level could not be loaded\n");
            result = 1;
        } else {
            const auto wallStart = std::chrono::steady_clock::now();
            long updates = 0;
            while (!board.IsFinished() && board.GetGameTime() < seconds) {
                board.UpdateGame();
                ++updates;
            }
            const double wall =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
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
            std::printf("goals %d, expert %d\n", board.GetGoal(), board.GetExpertGoal());
            std::printf("money %d\n", board.GetMoney());
            std::printf("%s at %.2f s of game time after %ld updates\n",
                        board.IsFinished() ? "level over" : "stopped", board.GetGameTime(),
                        updates);
            if (wall > 0.0) {
                std::printf("speed %.0fx real time\n", board.GetGameTime() / wall);
            }
        }
        board.Shutdown();
    }
    CloseEffectFile();
    Zest::ResetDataFolder();
    return result;
}
