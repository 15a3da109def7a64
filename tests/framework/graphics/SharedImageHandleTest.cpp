/*
 * Checks SharedImageHandle's counting of references on a SharedImage record and the static cleanup
 * request made when the count reaches zero. A MemoryImage assigned directly is held in place of
 * the record.
 */
#include "framework/display/DDImage.h"
#include "framework/graphics/SharedImageHandle.h"

#include <gtest/gtest.h>

namespace Zest {
namespace {

class SharedImageHandleTest : public ::testing::Test {
protected:
    // sCleanupWanted is static and outlives each test, so it is reset here.
    void SetUp() override {
        mShared.mImage = &mImage;
        SharedImage::sCleanupWanted = false;
    }

    DDImage mImage;
    SharedImage mShared;
};

// Copying adds a reference, and Release or destruction removes one; only the drop to zero sets the
// cleanup flag.
TEST_F(SharedImageHandleTest, CountsReferencesAndAsksForCleanupAtZero) {
    {
        SharedImageHandle first(&mShared);
        SharedImageHandle second = first;
        EXPECT_EQ(mShared.mRefCount, 2);
        EXPECT_EQ(second.GetImage(), &mImage);
        EXPECT_EQ(first.GetDDImage(), &mImage);
        first.Release();
        EXPECT_EQ(mShared.mRefCount, 1);
        EXPECT_FALSE(SharedImage::sCleanupWanted);
    }
    EXPECT_EQ(mShared.mRefCount, 0);
    EXPECT_TRUE(SharedImage::sCleanupWanted);
}

// Taking a MemoryImage drops the record's reference at once; the handle then has no DDImage.
TEST_F(SharedImageHandleTest, AssigningAMemoryImageReleasesTheRecordFirst) {
    SharedImageHandle handle(&mShared);
    auto* own = new MemoryImage();
    handle = own;
    EXPECT_EQ(mShared.mRefCount, 0);
    EXPECT_TRUE(SharedImage::sCleanupWanted);
    EXPECT_EQ(static_cast<Image*>(handle), own);
    EXPECT_EQ(handle.GetDDImage(), nullptr);
    // Reassigning frees the owned image (AddressSanitizer reports it otherwise).
    handle = &mShared;
    EXPECT_EQ(handle.GetImage(), &mImage);
}

// Copying a handle replaces the held MemoryImage with the shared record and adds one reference.
// Self-assignment leaves the count at 2, and an empty handle yields a null image.
TEST_F(SharedImageHandleTest, AssignmentTakesTheRecordButNotTheMemoryImage) {
    SharedImageHandle owner;
    owner = new MemoryImage();
    SharedImageHandle other(&mShared);
    owner = other;
    EXPECT_EQ(mShared.mRefCount, 2);
    EXPECT_EQ(owner.GetImage(), &mImage);
    owner = owner;  // self-assignment keeps the count
    EXPECT_EQ(mShared.mRefCount, 2);
    SharedImageHandle empty;
    EXPECT_EQ(empty.GetImage(), nullptr);
}

}  // namespace
}  // namespace Zest
