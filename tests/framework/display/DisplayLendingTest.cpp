// The display's frames when the presenter lends the primary the window's memory: the same
// pictures and presentations as when every frame is copied into the window.
#include <gtest/gtest.h>

#include <cstring>
#include <span>
#include <vector>

#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/DDraw.h"

namespace Zest {
namespace {

// Records the presentations; lends a window-sized picture of its own when asked to.
class WindowLikePresenter : public Plat::DDPresenter {
public:
    explicit WindowLikePresenter(bool lends) : mLends(lends) {}
    void Present(const Plat::DDSurfaceDesc& primary,
                 std::span<const Plat::DDRect> changed) override {
        ++mFrames;
        mFromWindow = primary.pixels == mWindow.data();
        mChanged.assign(changed.begin(), changed.end());
    }
    void* Share(const Plat::DDSurfaceDesc& primary) override {
        const bool fits = primary.width == 1024 && primary.height == 768 && primary.pitch == 4096;
        return mLends && fits ? mWindow.data() : nullptr;
    }

    bool mLends;
    std::vector<std::uint32_t> mWindow = std::vector<std::uint32_t>(1024 * 768);
    int mFrames = 0;
    bool mFromWindow = false;
    std::vector<Plat::DDRect> mChanged;
};

struct Frames {
    std::vector<std::vector<std::uint32_t>> pictures;
    std::vector<std::vector<Plat::DDRect>> changed;
    int presentations = 0;
};

std::vector<std::uint32_t> Picture(Plat::DDSurface& surface) {
    Plat::DDSurfaceDesc desc;
    EXPECT_FALSE(Plat::DDFailed(surface.Lock(nullptr, &desc, Plat::kDDLockReadOnly)));
    std::vector<std::uint32_t> values(std::size_t(desc.width) * std::size_t(desc.height));
    for (int y = 0; y < desc.height; ++y) {
        std::memcpy(values.data() + std::size_t(y) * desc.width,
                    static_cast<const std::uint8_t*>(desc.pixels) + std::size_t(y) * desc.pitch,
                    std::size_t(desc.width) * 4);
    }
    surface.Unlock();
    return values;
}

// Draws and shows a few frames: whole and partial redraws, with the cursor moving over them.
Frames ShowFrames(bool lends) {
    Plat::ResetDDConfig();
    WindowLikePresenter presenter(lends);
    Plat::SetDDPresenter(&presenter);
    Frames frames;
    {
        ZestAppBase app;
        app.mAuto3D = false;
        app.mTest3D = false;
        DDInterface display(&app);
        display.mIs3D = false;
        EXPECT_EQ(display.Init(nullptr, true), RESULT_OK);
        MemoryImage cursor;
        cursor.Create(4, 4);
        std::uint32_t* bits = cursor.GetArgbBits();
        std::fill(bits, bits + 16, 0xFFFF0000u);
        cursor.BitsChanged();
        display.SetCursorImage(&cursor);
        display.RequestCursorPos(100, 100);
        auto keep = [&] {
            frames.pictures.push_back(Picture(*display.mPrimarySurface));
            frames.changed.push_back(presenter.mChanged);
            if (lends) {
                EXPECT_TRUE(presenter.mFromWindow);
                EXPECT_EQ(presenter.mWindow, frames.pictures.back());
            }
        };
        display.GetScreenImage()->FillRect(Rect(50, 60, 300, 200), Color(0, 128, 255), 0);
        EXPECT_TRUE(display.RedrawDisplay(nullptr));
        keep();
        const Rect area(90, 90, 64, 64);
        display.GetScreenImage()->FillRect(area, Color(255, 255, 0), 0);
        EXPECT_TRUE(display.RedrawDisplay(&area));
        keep();
        display.SetCursorPos(300, 200);  // shows the last frame again, the cursor elsewhere
        keep();
        display.SetCursorImage(nullptr);
    }
    Plat::SetDDPresenter(nullptr);
    frames.presentations = presenter.mFrames;
    Plat::ResetDDConfig();
    return frames;
}

TEST(PresentationLendingDisplayTest, FramesInTheWindowsMemoryMatchCopiedFrames) {
    const Frames copied = ShowFrames(false);
    const Frames lent = ShowFrames(true);
    EXPECT_EQ(lent.presentations, copied.presentations);
    EXPECT_EQ(lent.changed, copied.changed);
    ASSERT_EQ(lent.pictures.size(), 3u);
    EXPECT_TRUE(lent.pictures == copied.pictures);
    // The cursor is in the frame shown, where it was asked for, and nowhere else.
    EXPECT_EQ(lent.pictures[0][100 * 1024 + 100] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(lent.pictures[2][100 * 1024 + 100], lent.pictures[2][140 * 1024 + 140]);
    EXPECT_EQ(lent.pictures[2][200 * 1024 + 300] & 0xFFFFFF, 0xFF0000u);
}

}  // namespace
}  // namespace Zest
