// The sample's task icons as the display shows them: the ice task's icon, from nothing done
// (fully faded) to done, keeps the blue of the falling ice bonus of the tray, so that it reads as
// ice at every stage and never as white sugar cubes. The pictures are those of the staged game
// folder: the task sheet "achievment" (cells 60 x 90, the ice task in column 4, rows 2-7 from done
// to nothing done) and the tray's ice bonus "bonus0500".
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "framework/files/DataPath.h"
#include "framework/graphics/ImageLib.h"
#include "tests/support/TestPaths.h"

namespace {

struct Colour {
    double red = 0.0, green = 0.0, blue = 0.0;
};

std::unique_ptr<Zest::ImageLib::Image> LoadPicture(const std::string& name) {
    Zest::SetDataFolder(TestSupport::GameDir() + "/gfx");
    std::unique_ptr<Zest::ImageLib::Image> image = Zest::ImageLib::GetPNGImage(name);
    Zest::ResetDataFolder();
    return image;
}

// The mean colour of the nearly opaque pixels of a rectangle (the icon, not its soft edges).
Colour MeanColour(const Zest::ImageLib::Image& image, int left, int top, int width, int height) {
    Colour sum;
    int count = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const uint32_t pixel = image.mBits[static_cast<size_t>(y) * image.mWidth + x];
            if ((pixel >> 24) > 200) {
                sum.red += pixel >> 16 & 0xFF;
                sum.green += pixel >> 8 & 0xFF;
                sum.blue += pixel & 0xFF;
                ++count;
            }
        }
    }
    EXPECT_GT(count, 100) << "at " << left << "," << top;
    const double n = count > 0 ? count : 1;
    return {sum.red / n, sum.green / n, sum.blue / n};
}

TEST(SampleIcons, TheIceTaskKeepsTheBlueOfTheFallingIceBonusAtEveryStage) {
    const std::unique_ptr<Zest::ImageLib::Image> sheet = LoadPicture("achievment.png");
    const std::unique_ptr<Zest::ImageLib::Image> bonus = LoadPicture("bonus0500.png");
    ASSERT_TRUE(sheet != nullptr && bonus != nullptr);
    ASSERT_GE(sheet->mWidth, 300);
    ASSERT_GE(sheet->mHeight, 720);
    const Colour falling = MeanColour(*bonus, 0, 0, bonus->mWidth, bonus->mHeight);
    ASSERT_GT(falling.blue - falling.red, 60.0);

    constexpr int kIceColumn = 4, kCellWidth = 60, kCellHeight = 90;
    for (int row = 2; row <= 7; ++row) {
        SCOPED_TRACE(row);
        const Colour icon =
            MeanColour(*sheet, kIceColumn * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
        // Cold at every stage: blue well above red, and above green.
        EXPECT_GT(icon.blue - icon.red, 40.0);
        EXPECT_GT(icon.blue, icon.green);
        if (row == 2) {
            // Done: the bonus's own blue.
            for (const auto& [have, want] :
                 std::array<std::array<double, 2>, 3>{{{icon.red, falling.red},
                                                       {icon.green, falling.green},
                                                       {icon.blue, falling.blue}}}) {
                EXPECT_NEAR(have, want, 12.0);
            }
        }
    }
    // The other tasks fade to grey as before: the coin with nothing done has no hue.
    const Colour coin = MeanColour(*sheet, 0, 7 * kCellHeight, kCellWidth, kCellHeight);
    EXPECT_NEAR(coin.blue, coin.red, 8.0);
}

}  // namespace
