/*
 * Checks that KCAppRegistryHost hands image loading, cursor control, the mouse position, the font
 * host and the main-thread query on to the TestApp it wraps. Each test gets a fresh data folder
 * from DataFolderTest, writes files into mFolder, and reads them back through the host by names
 * relative to that folder.
 */
#include "engine/core/AppRegistryHost.h"

#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "framework/app/TestApp.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/PngWriter.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/files/TestFolder.h"

namespace {

class ImageRegistryAppHost : public Zest::DataFolderTest {
protected:
    Zest::testing::TestApp mApp;
    // Members are built in the order they are declared, so mApp exists before the host takes it by
    // reference here.
    KCAppRegistryHost mHost{mApp};
};

TEST_F(ImageRegistryAppHost, ForwardsImagesCursorsAndTheMouseToTheApplication) {
    const uint32_t pixels[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                0xFFFFFFFFu, 0xFF000000u, 0x80808080u};
    // The 3x2 picture goes into the fixture's data folder, and GetImage is then given only the
    // file name relative to that folder.
    ASSERT_TRUE(Zest::WritePngFile(mFolder.Path() + "/icon.png", pixels, 3, 2, 3, true));
    const std::unique_ptr<Zest::Image> image = mHost.GetImage("icon.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    // A name with no file behind it yields null, not an empty image.
    EXPECT_EQ(mHost.GetImage("missing.png"), nullptr);

    mHost.EnableCustomCursors(true);
    EXPECT_TRUE(mApp.mSettings.mCustomCursorsEnabled);
    mHost.SetCursor(Zest::kCursorCustomOnly);
    EXPECT_EQ(mApp.mCursorKind, Zest::kCursorCustomOnly);
    mHost.SetCursorImage(Zest::kCursorCustomOnly, image.get());
    EXPECT_EQ(mApp.mCursorImages[Zest::kCursorCustomOnly], image.get());
    // Resets the app's slot so it keeps no pointer to image, which is freed when the test returns.
    mHost.SetCursorImage(Zest::kCursorCustomOnly, nullptr);

    // The host reads the widget manager's last recorded mouse position, so setting these fields is
    // enough to steer GetMouseX and GetMouseY.
    mApp.mWidgetManager->mLastMouseX = 17;
    mApp.mWidgetManager->mLastMouseY = 23;
    EXPECT_EQ(mHost.GetMouseX(), 17);
    EXPECT_EQ(mHost.GetMouseY(), 23);
    EXPECT_EQ(mHost.GetFontHost(), &mApp);
}

TEST_F(ImageRegistryAppHost, TheMainThreadIsTheApplicationsOnceItIsKnown) {
    bool elsewhere = true;
    // The lambda runs on a second thread, and join() makes sure elsewhere has been written before
    // it is checked.
    std::thread([&] { elsewhere = mHost.IsMainThread(); }).join();
    EXPECT_TRUE(elsewhere);  // before the application knows its main thread

    // Once the app records the test's thread as its main thread, only that thread is answered with
    // true.
    mApp.mMainThreadId = Plat::CurrentThreadId();
    std::thread([&] { elsewhere = mHost.IsMainThread(); }).join();
    EXPECT_FALSE(elsewhere);
    EXPECT_TRUE(mHost.IsMainThread());
}

}  // namespace
