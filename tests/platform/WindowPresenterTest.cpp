#include "platform/WindowPresenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/DDraw.h"
#include "platform/Window.h"

namespace Plat {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// A window of the desktop's size with the program's presenter, a primary and a picture to blit.
class PresentationWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(InitWindowing());
        DDConfig config;
        config.desktop = {kWidth, kHeight, kDDFormat888};
        SetDDConfig(config);
        WindowDesc desc;
        desc.width = kWidth;
        desc.height = kHeight;
        mWindow = Window::Create(desc);
        ASSERT_NE(mWindow, nullptr);
        mPresenter = std::make_unique<WindowPresenter>(mWindow.get());
        SetDDPresenter(mPresenter.get());
        ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
        DDSurfaceDesc desc2;
        desc2.flags = kDDDescCaps;
        desc2.caps = kDDCapsPrimary;
        ASSERT_EQ(mDD->CreateSurface(desc2, &mPrimary), kDDOk);
        desc2.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight;
        desc2.caps = kDDCapsOffscreenPlain;
        desc2.width = kWidth;
        desc2.height = kHeight;
        ASSERT_EQ(mDD->CreateSurface(desc2, &mPicture), kDDOk);
    }
    void TearDown() override {
        SetDDPresenter(nullptr);
        mPrimary.reset();
        mPresenter.reset();
        mWindow.reset();
        ResetDDConfig();
        QuitWindowing();
    }

    // Fills the picture with values that tell the frame and the place, and blits it all onto the
    // primary; answers what the primary should hold.
    std::vector<std::uint32_t> DrawFrame(std::uint32_t frame) {
        std::vector<std::uint32_t> expected(std::size_t(kWidth * kHeight));
        DDSurfaceDesc desc;
        EXPECT_EQ(mPicture->Lock(nullptr, &desc, kDDLockWait), kDDOk);
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(desc.pixels) +
                                                         std::size_t(y) * desc.pitch);
            for (int x = 0; x < kWidth; ++x) {
                row[x] = expected[std::size_t(y * kWidth + x)] = frame << 16 | y << 8 | x;
            }
        }
        EXPECT_EQ(mPicture->Unlock(), kDDOk);
        EXPECT_EQ(mPrimary->Blt(nullptr, mPicture.get(), nullptr, kDDBltWait), kDDOk);
        return expected;
    }
    std::vector<std::uint32_t> ReadPrimary() {
        DDSurfaceDesc desc;
        EXPECT_EQ(mPrimary->Lock(nullptr, &desc, kDDLockWait | kDDLockReadOnly), kDDOk);
        std::vector<std::uint32_t> values;
        for (int y = 0; y < kHeight; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch);
            values.insert(values.end(), row, row + kWidth);
        }
        EXPECT_EQ(mPrimary->Unlock(), kDDOk);
        return values;
    }
    // What the window shows within the primary's size.
    std::vector<std::uint32_t> Shown() {
        int width = 0;
        int height = 0;
        const std::vector<std::uint32_t> pixels = mPresenter->Capture(&width, &height);
        std::vector<std::uint32_t> values;
        for (int y = 0; y < std::min(height, kHeight); ++y) {
            for (int x = 0; x < std::min(width, kWidth); ++x) {
                values.push_back(pixels[std::size_t(y * width + x)]);
            }
        }
        return values;
    }
    void Resize(int width, int height) {
        SDL_SetWindowSize(static_cast<SDL_Window*>(mWindow->Native()), width, height);
    }

    std::unique_ptr<Window> mWindow;
    std::unique_ptr<WindowPresenter> mPresenter;
    std::shared_ptr<DDraw> mDD;
    std::shared_ptr<DDSurface> mPrimary;
    std::shared_ptr<DDSurface> mPicture;
};

TEST_F(PresentationWindowTest, APrimaryOfTheWindowsSizeIsDrawnStraightIntoTheWindow) {
    std::vector<std::uint32_t> frame = DrawFrame(1);
    ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
    EXPECT_EQ(Shown(), frame);
    // Drawn onto the window itself: seen there before it is presented.
    frame = DrawFrame(2);
    EXPECT_EQ(Shown(), frame);
    ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
    EXPECT_EQ(ReadPrimary(), frame);

    // Replacing the presenter gives the pixels back before the window goes.
    SetDDPresenter(nullptr);
    mPresenter.reset();
    mWindow.reset();
    EXPECT_EQ(ReadPrimary(), frame);
}

TEST_F(PresentationWindowTest, TheWindowsSurfaceChangingHandsThePictureBackWhole) {
    const struct {
        const char* name;
        int width;
        int height;
        bool lentAfter;
    } cases[] = {
        {"larger", kWidth + 16, kHeight + 8, false},
        {"back to the primary's size", kWidth, kHeight, true},
        {"the same size again", kWidth, kHeight, true},
    };
    DrawFrame(1);
    ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
    std::uint32_t number = 2;
    for (const auto& change : cases) {
        SCOPED_TRACE(change.name);
        // A surface dropped at the same size: resized away and back before the next frame.
        Resize(change.width + 1, change.height);
        Resize(change.width, change.height);
        std::vector<std::uint32_t> frame = DrawFrame(number++);
        ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
        EXPECT_EQ(ReadPrimary(), frame);
        EXPECT_EQ(Shown(), frame);
        // The next frame is drawn straight into the window again when the sizes match.
        frame = DrawFrame(number++);
        ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
        frame = DrawFrame(number++);
        EXPECT_EQ(Shown() == frame, change.lentAfter);
        ASSERT_EQ(mPrimary->PresentChanges(), kDDOk);
        EXPECT_EQ(Shown(), frame);
        EXPECT_EQ(ReadPrimary(), frame);
    }
}

}  // namespace
}  // namespace Plat
