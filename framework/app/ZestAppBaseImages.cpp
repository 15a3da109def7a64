// The images of the application: the set of every live memory image, which must hear of each
// display change, and the table of shared image files by name. Every walk of the set and every
// lookup or load of a shared image holds the display lock, so that loading threads, the main
// thread and a mode switch never see the tables half changed.
#include <vector>

#include "framework/app/CriticalSection.h"
#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageLib.h"
#include "framework/widgets/WidgetManager.h"

namespace Zest {

namespace {

// A display image on the display, or on its own while there is none yet.
DDImage* MakeDisplayImage(DDInterface* display) {
    return display != nullptr ? new DDImage(display) : new DDImage(nullptr);
}

}  // namespace

CriticalSection& ZestAppBase::DisplayLock() {
    // The display is created on the main thread before any other thread starts, so the lock in
    // use never changes while another thread holds it.
    return mDisplay != nullptr ? mDisplay->mCritSect : *mOwnLock;
}

void ZestAppBase::RegisterImage(MemoryImage* image) {
    ScopedLock lock(DisplayLock());
    mImages.insert(image);
}

void ZestAppBase::UnregisterImage(MemoryImage* image) {
    ScopedLock lock(DisplayLock());
    mImages.erase(image);
    DropImageTextures(image);
}

void ZestAppBase::DropImageTextures(MemoryImage* image) {
    if (mDisplay != nullptr) {
        mDisplay->DropImageTextures(image);
    }
}

bool ZestAppBase::CopyTextureToBits(MemoryImage* image) {
    return mDisplay != nullptr && mDisplay->CopyTextureToBits(image);
}

bool ZestAppBase::IsTarget3D(Image* image) {
    return Is3DAccelerated() && mDisplay != nullptr && image == mDisplay->GetScreenImage();
}

const NativeDisplay& ZestAppBase::GetNativeDisplay() {
    if (mDisplay != nullptr && mDisplay->mBitCount != 0) {
        return *mDisplay;
    }
    return ImageHost::DefaultDisplay();
}

template <typename Visit>
void ZestAppBase::ForEachImage(Visit visit) {
    ScopedLock lock(DisplayLock());
    // A snapshot: an operation may create or destroy scratch images while the walk runs.
    const std::vector<MemoryImage*> images(mImages.begin(), mImages.end());
    for (MemoryImage* image : images) {
        if (mImages.count(image) != 0) {
            visit(image);
        }
    }
}

void ZestAppBase::ReinitImages() {
    ForEachImage([](MemoryImage* image) { image->ReapplyOptimizations(); });
}

void ZestAppBase::DropNativeImageData() {
    ForEachImage([](MemoryImage* image) { image->DeleteNativeData(); });
}

void ZestAppBase::PurgeImageData() {
    ForEachImage([](MemoryImage* image) { image->DeleteExtraBuffers(); });
}

DDImage* ZestAppBase::GetImage(const std::string& fileName, bool commitBits) {
    std::unique_ptr<ImageLib::Image> loaded = ImageLib::GetImage(fileName, true);
    if (!loaded || !loaded->mBits) {
        return nullptr;
    }
    DDImage* image = MakeDisplayImage(mDisplay);
    image->mFilePath = fileName;
    image->SetBits(loaded->mBits.get(), loaded->mWidth, loaded->mHeight, commitBits);
    return image;
}

SharedImageHandle ZestAppBase::GetSharedImage(const std::string& name, const std::string& variant,
                                              bool* created) {
    // The whole lookup and load holds the lock: a second thread asking for the same image waits
    // for the first to finish and then shares the loaded record.
    ScopedLock lock(DisplayLock());
    auto [entry, isNew] =
        mSharedImages.try_emplace(std::make_pair(ToUpper(name), ToUpper(variant)));
    SharedImage* record = &entry->second;
    SharedImageHandle handle(record);
    if (created != nullptr) {
        *created = isNew;
    }
    if (isNew) {
        if (!name.empty() && name[0] == '!') {
            record->mImage = MakeDisplayImage(mDisplay);
        } else {
            record->mImage = GetImage(name, false);
        }
    }
    return handle;
}

void ZestAppBase::CleanUpSharedImages() {
    if (!SharedImage::sCleanupWanted.load()) {
        return;
    }
    ScopedLock lock(DisplayLock());
    // Cleared before the walk, so that a release during it asks for the next clean-up.
    SharedImage::sCleanupWanted.store(false);
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load() == 0) {
            delete it->second.mImage;
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
}

DDImage* ZestAppBase::CopyImage(Image* image) {
    return CopyImageRect(image, Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

DDImage* ZestAppBase::CopyImageRect(Image* image, const Rect& rect) {
    DDImage* copy = MakeDisplayImage(mDisplay);
    copy->Create(rect.mWidth, rect.mHeight);
    {
        Graphics graphics(copy);
        graphics.DrawImage(image, -rect.mX, -rect.mY);
    }
    copy->CopyAttributes(*image);
    return copy;
}

bool ZestAppBase::LockScreenImage(Image* screenImage) {
    auto* image = dynamic_cast<DDImage*>(screenImage);
    return image != nullptr && image->LockSurface();
}

void ZestAppBase::UnlockScreenImage(Image* screenImage) {
    if (auto* image = dynamic_cast<DDImage*>(screenImage)) {
        image->UnlockSurface();
    }
}

}  // namespace Zest
