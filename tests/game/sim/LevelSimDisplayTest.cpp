// The simulator's pictures: day 2 played by the greedy player with frames written as PNG files,
// the frame at 30 s (the display and its tray over the scene) compared with a golden picture in
// $ZEST_TEST_DATA/sim-golden. When it differs, the frame, the golden and their difference are
// written into "sim-golden" under the working directory; with ZEST_UPDATE_GOLDEN=1 the golden is
// rewritten from the frame instead. The simulator installs no font lookup, so the display draws
// its pictures and no text, and the frame does not depend on the machine's fonts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/files/DataPath.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/PngWriter.h"
#include "tests/engine/ui/GoldenImage.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/SimSession.h"

namespace {

namespace fs = std::filesystem;

// The pixels of a PNG file, or none when it does not load.
std::vector<uint32_t> ReadPng(const fs::path& path, int& width, int& height) {
    Zest::SetDataFolder(path.parent_path().string());
    const std::unique_ptr<Zest::ImageLib::Image> image =
        Zest::ImageLib::GetPNGImage(path.filename().string());
    Zest::ResetDataFolder();
    if (image == nullptr) {
        return {};
    }
    width = image->mWidth;
    height = image->mHeight;
    return std::vector<uint32_t>(image->mBits.get(), image->mBits.get() + image->PixelCount());
}

class LevelSimDisplay : public testing::Test {
protected:
    void SetUp() override {
        mGame = TestSupport::GameDir();
        mGoldens = fs::path(TestSupport::TestDataDir()) / "sim-golden";
        mFrames = fs::temp_directory_path() / ("level-sim-frames-" + std::to_string(::getpid()));
        fs::create_directories(mFrames);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(mFrames, ignored);
    }

    std::string mGame;
    fs::path mGoldens;
    fs::path mFrames;
};

TEST_F(LevelSimDisplay, Day2At30SecondsMatchesGolden) {
    SimOptions options;
    options.level = 2;
    options.seed = 7;
    options.game = mGame;
    options.seconds = 30.0;
    options.drawEvery = 3000;
    options.pngDir = mFrames.string();
    options.trace = nullptr;
    // As level-sim runs the greedy player.
    options.skipTutorial = true;
    options.updateWidgets = true;
    {
        SimSession session(options);
        ASSERT_TRUE(session.Load());
        const std::unique_ptr<SimPlayer> player = MakeGreedyPlayer();
        const SimResult result = session.Run(player.get());
        EXPECT_FALSE(result.finished);
        EXPECT_NEAR(result.gameSeconds, 30.0, 0.005);
    }
    const std::string name = "day2-30s";
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> frame = ReadPng(mFrames / "frame_003000.png", width, height);
    ASSERT_EQ(width, kSimFrameWidth);
    ASSERT_EQ(height, kSimFrameHeight);
    int goldenWidth = 0;
    int goldenHeight = 0;
    const std::vector<uint32_t> golden =
        ReadPng(mGoldens / (name + ".png"), goldenWidth, goldenHeight);
    if (golden == frame) {
        return;
    }
    const char* update = std::getenv("ZEST_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        fs::create_directories(mGoldens);
        fs::copy_file(mFrames / "frame_003000.png", mGoldens / (name + ".png"),
                      fs::copy_options::overwrite_existing);
        return;
    }
    fs::create_directories("sim-golden");
    const std::string out = "sim-golden/" + name;
    Zest::WritePngFile(out + "-actual.png", frame.data(), width, height, width, true);
    if (goldenWidth == width && goldenHeight == height) {
        Zest::WritePngFile(out + "-golden.png", golden.data(), width, height, width, true);
        const std::vector<uint32_t> diff = EngineTest::DifferencePixels(frame, golden);
        Zest::WritePngFile(out + "-diff.png", diff.data(), width, height, width, false);
    }
    ADD_FAILURE() << "the frame differs from " << (mGoldens / (name + ".png"))
                  << (golden.empty() ? " (no readable golden)" : "") << "; pictures in sim-golden/";
}

}  // namespace
