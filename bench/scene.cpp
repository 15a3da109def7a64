// The sample cafe as the survival run loads it: a frame drawn in z-order into a 1024 x 768
// memory image, against the same part frames drawn in a plain loop without the solver; the
// frame order rebuilt with the boss moving each frame; and one game update of the running scene
// (clients arriving, the boss, the period item, every active item).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/Boss.h"
#include "game/world/ItemPart.h"
#include "game/world/ZOrder.h"
#include "tools/level-sim/SimBoard.h"
#include "tools/level-sim/SimImages.h"

namespace {

// The loaded scene, made once for every benchmark of the run.
class Scene {
public:
    Scene() {
        Zest::SetDataFolder(ZEST_GAME_DIR);
        OpenEffectFile();
        KCAnimImageHost::Set(&mImages);
        mBoard.LoadGameConfig();
        mBoard.GetPlan().SetSeedSource([] { return 7u; });
        if (!mBoard.LoadLevelFile(1, true)) {
            std::fprintf(stderr, "bench_scene: the sample survival cafe does not load from %s\n",
                         ZEST_GAME_DIR);
            std::exit(1);
        }
        mBoard.SetVisible(true);
        mBoard.BeginLevel();
        mCanvas.Create(kSimFrameWidth, kSimFrameHeight);
    }
    // The level goes before the globals its items are listed in.
    ~Scene() {
        mBoard.Shutdown();
        CloseEffectFile();
        KCAnimImageHost::Set(nullptr);
        Zest::ResetDataFolder();
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    SimBoard& Board() { return mBoard; }
    Zest::MemoryImage& Canvas() { return mCanvas; }

private:
    SimImages mImages;
    SimBoard mBoard;
    Zest::MemoryImage mCanvas;
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void BM_FrameInZOrder(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state) {
        DrawSimFrame(scene.Board(), scene.Canvas());
        benchmark::DoNotOptimize(scene.Canvas().GetArgbBits());
    }
}

// The same parts drawn as the items list them, without asking the solver.
void BM_FramePlainLoop(benchmark::State& state) {
    Scene& scene = GetScene();
    Zest::MemoryImage& canvas = scene.Canvas();
    for (auto _ : state) {
        std::fill_n(canvas.GetArgbBits(), kSimFrameWidth * kSimFrameHeight, 0xFF000000u);
        canvas.BitsChanged();
        Zest::Graphics graphics(&canvas);
        for (const auto& item : gItemList) {
            if (!item->IsVisible()) {
                continue;
            }
            for (const auto& part : item->GetParts()) {
                part->Draw(graphics);
            }
        }
        benchmark::DoNotOptimize(canvas.GetArgbBits());
    }
}

// The boss walks along the aisle; each frame her parts are placed anew among the fixed ones.
void BM_BuildFrameOrderMovingBoss(benchmark::State& state) {
    GetScene();
    int step = 0;
    for (auto _ : state) {
        if (gBoss != nullptr) {
            gBoss->SetPosition({100 + (step * 7) % 800, 450});
            gBoss->UpdatePartOrderPoints();
        }
        ++step;
        gZOrder->BuildFrameOrder();
        benchmark::DoNotOptimize(gZOrder->GetDrawOrder(false).size());
    }
}

// One 10 ms update of the running survival cafe.
void BM_SceneUpdate(benchmark::State& state) {
    SimBoard& board = GetScene().Board();
    for (auto _ : state) {
        board.UpdateGame();
    }
    state.counters["game_seconds"] = board.GetGameTime();
}

}  // namespace

BENCHMARK(BM_FrameInZOrder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuildFrameOrderMovingBoss)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SceneUpdate)->Unit(benchmark::kMicrosecond);
