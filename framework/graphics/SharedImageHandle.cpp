/*
 * Reference-counted handles to shared image records, or to a memory image that the handle itself
 * can own. Every path that attaches a record counts it up, either through Refer or directly, and
 * Release counts it down, raising the process-wide cleanup flag when a count reaches 0. An
 * attached memory image takes priority over the record's image in GetImage.
 */
#include "framework/graphics/SharedImageHandle.h"

#include "framework/display/DDImage.h"

namespace Zest {

std::atomic<bool> SharedImage::sCleanupWanted{false};

SharedImageHandle::SharedImageHandle(SharedImage* shared) {
    Refer(shared);
}

// The memory image pointer is copied while mOwnsMemoryImage stays false, so only the original
// deletes it.
SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : mMemoryImage(other.mMemoryImage) {
    Refer(other.mSharedImage);
}

SharedImageHandle& SharedImageHandle::operator=(SharedImage* shared) {
    if (shared == mSharedImage && mMemoryImage == nullptr) {
        return *this;
    }
    Release();
    Refer(shared);
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other) {
    if (&other == this) {
        return *this;
    }
    // Count the other record before releasing ours: both may be the same record.
    SharedImage* shared = other.mSharedImage;
    if (shared != nullptr) {
        shared->mRefCount.fetch_add(1);
    }
    Release();
    mSharedImage = shared;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(MemoryImage* image) {
    // Re-assigning the image this handle already owns returns early; otherwise Release would
    // delete it.
    if (image == mMemoryImage && mOwnsMemoryImage) {
        return *this;
    }
    Release();
    mMemoryImage = image;
    mOwnsMemoryImage = image != nullptr;
    return *this;
}

void SharedImageHandle::Release() {
    if (mOwnsMemoryImage) {
        delete mMemoryImage;
    }
    mMemoryImage = nullptr;
    mOwnsMemoryImage = false;
    if (mSharedImage != nullptr) {
        // fetch_sub returns the count before the decrement, so 1 means this handle held the last
        // reference.
        if (mSharedImage->mRefCount.fetch_sub(1) == 1) {
            SharedImage::sCleanupWanted.store(true);
        }
        mSharedImage = nullptr;
    }
}

DDImage* SharedImageHandle::GetDDImage() const {
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

Image* SharedImageHandle::GetImage() const {
    if (mMemoryImage != nullptr) {
        return mMemoryImage;
    }
    return GetDDImage();
}

void SharedImageHandle::Refer(SharedImage* shared) {
    mSharedImage = shared;
    if (shared != nullptr) {
        shared->mRefCount.fetch_add(1);
    }
}

}  // namespace Zest
