// Shared images by name: one record per upper-cased name and variant, empty images for '!'
// names, clean-up of unreferenced records, and two threads asking for the same images at once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "framework/app/TestApp.h"
#include "framework/display/DDImage.h"

namespace Zest::testing {
namespace {

TEST(AppImages, NamesDifferingOnlyInCaseShareOneRecord) {
    TestApp app;
    bool created = false;
    SharedImageHandle first = app.GetSharedImage("!Board", "x", &created);
    EXPECT_TRUE(created);
    SharedImageHandle second = app.GetSharedImage("!BOARD", "X", &created);
    EXPECT_FALSE(created);
    EXPECT_EQ(first.GetSharedImage(), second.GetSharedImage());
    EXPECT_EQ(first.GetSharedImage()->mRefCount.load(), 2);
    SharedImageHandle other = app.GetSharedImage("!Board", "y", &created);
    EXPECT_TRUE(created);
    EXPECT_NE(other.GetSharedImage(), first.GetSharedImage());
}

TEST(AppImages, BangNameMakesAnEmptyImageAndAnUnreadableFileNone) {
    TestApp app;
    SharedImageHandle empty = app.GetSharedImage("!scratch", "");
    ASSERT_NE(empty.GetDDImage(), nullptr);
    EXPECT_EQ(empty.GetDDImage()->GetWidth(), 0);
    SharedImageHandle missing = app.GetSharedImage("no/such/file.png", "");
    EXPECT_EQ(missing.GetDDImage(), nullptr);
    EXPECT_EQ(app.GetImage("no/such/file.png", true), nullptr);
}

TEST(AppImages, CleanUpFreesOnlyUnreferencedRecords) {
    TestApp app;
    SharedImageHandle kept = app.GetSharedImage("!kept", "");
    { SharedImageHandle dropped = app.GetSharedImage("!dropped", ""); }
    EXPECT_EQ(app.mSharedImages.size(), 2u);
    app.UpdateFrames();  // the clean-up runs at the end of every update
    EXPECT_EQ(app.mSharedImages.size(), 1u);
    EXPECT_FALSE(SharedImage::sCleanupWanted.load());
    EXPECT_NE(kept.GetDDImage(), nullptr);
}

TEST(AppImages, EveryMemoryImageJoinsTheSetWhileItLives) {
    TestApp app;
    const std::size_t before = app.mImages.size();
    {
        MemoryImage image;
        EXPECT_EQ(app.mImages.size(), before + 1);
        EXPECT_EQ(app.mImages.count(&image), 1u);
    }
    EXPECT_EQ(app.mImages.size(), before);
}

TEST(AppImages, CopyTakesTheRectangleAndTheCelLayout) {
    TestApp app;
    MemoryImage source;
    source.Create(8, 4);
    uint32_t* bits = source.GetArgbBits();
    for (int i = 0; i < 32; ++i) {
        bits[i] = 0xFF000000u | uint32_t(i);
    }
    source.BitsChanged();
    source.mNumCols = 2;
    std::unique_ptr<DDImage> copy(app.CopyImageRect(&source, Rect(2, 1, 3, 2)));
    ASSERT_EQ(copy->GetWidth(), 3);
    ASSERT_EQ(copy->GetHeight(), 2);
    EXPECT_EQ(copy->mNumCols, 2);
    // Blending an opaque pixel may round the low bit of a channel.
    EXPECT_NEAR(int(copy->GetArgbBits()[0] & 0xFF), 10, 1);
    EXPECT_NEAR(int(copy->GetArgbBits()[5] & 0xFF), 20, 1);
}

TEST(AppImages, TwoThreadsLoadingAndReleasingTheSameImagesAgree) {
    TestApp app;
    constexpr int kRounds = 300;
    std::atomic<int> createdCount{0};
    std::atomic<bool> mismatch{false};
    auto worker = [&] {
        for (int i = 0; i < kRounds; ++i) {
            bool created = false;
            const std::string name = "!img" + std::to_string(i % 7);
            SharedImageHandle handle = app.GetSharedImage(name, "", &created);
            if (created) {
                ++createdCount;
            }
            // The record is complete when the call returns: its image is already set.
            if (handle.GetDDImage() == nullptr) {
                mismatch = true;
            }
        }
    };
    std::thread a(worker);
    std::thread b(worker);
    // The main thread cleans up meanwhile, as its updates do.
    for (int i = 0; i < kRounds; ++i) {
        app.CleanUpSharedImages();
        app.ReinitImages();
    }
    a.join();
    b.join();
    app.CleanUpSharedImages();
    EXPECT_FALSE(mismatch);
    EXPECT_GE(createdCount.load(), 7);
    EXPECT_TRUE(app.mSharedImages.empty());
}

}  // namespace
}  // namespace Zest::testing
