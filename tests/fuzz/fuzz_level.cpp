// Loads arbitrary bytes as a level: the input up to its first zero byte is the level file, the
// rest the scene document it names ("cfg\scene_cafe1.xml"). The level is read through the
// board's loader as a career day (even sizes) or a survival cafe (odd sizes); when it loads, it
// is begun, played for a few hundred updates with clicks on its pick items, drawn and unloaded.
// Every input must load or fail cleanly and never crash or read out of bounds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/fx/EffectFile.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/world/PickItem.h"
#include "game/world/SceneGlobals.h"
#include "tools/level-sim/SimBoard.h"

namespace {

// Bounds the work per input.
constexpr int kUpdates = 300;

std::string GameFolder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz-level-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "cfg");
    return folder.string();
}

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void Play(SimBoard& board) {
    static Zest::MemoryImage target;
    if (target.GetWidth() == 0) {
        target.Create(128, 96);
    }
    board.SetVisible(true);
    board.BeginLevel();
    for (int i = 0; i < kUpdates && !board.IsFinished(); ++i) {
        if (i % 50 == 0) {
            for (const auto& [name, item] : gPickItemMap) {
                board.QueueClick(item);
            }
        }
        board.UpdateGame();
    }
    Zest::Graphics graphics(&target);
    board.DrawItems(graphics);
    board.StopLevel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string folder = GameFolder();
    Zest::SetDataFolder(folder);
    const uint8_t* end = data + size;
    const uint8_t* split = std::find(data, end, uint8_t{0});
    const bool survival = size % 2 == 1;
    WriteFile(folder + (survival ? "/cfg/e001.xml" : "/cfg/l001.xml"), data,
              static_cast<size_t>(split - data));
    const uint8_t* scene = split == end ? end : split + 1;
    WriteFile(folder + "/cfg/scene_cafe1.xml", scene, static_cast<size_t>(end - scene));
    {
        SimBoard board;
        if (board.LoadLevelFile(1, survival)) {
            Play(board);
        }
        board.UnloadLevel();
    }
    ResetSceneGlobals();
    return 0;
}
