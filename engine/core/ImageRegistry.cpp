#include "engine/core/ImageRegistry.h"

#include "engine/core/EngineUtil.h"
#include "engine/core/RegistryHost.h"
#include "framework/files/PakFileHooks.h"
#include "framework/graphics/Image.h"

namespace {

// Buffer sizes of the attributes: the id holds at most 259 characters.
constexpr size_t kTextureIdSize = 260;
constexpr size_t kFileNameSize = 260;

}  // namespace

void KCImageDesc::Lock() {
    std::unique_ptr<Zest::Image> image;  // destroyed after the guard is released
    std::unique_lock<std::mutex> guard(mMutex);
    if (mLockCount++ > 0) {
        return;
    }
    // The file is read without holding the guard: loading takes the application's display
    // lock, which a thread locking the same texture may hold. A lock that arrives meanwhile
    // sees no image until this load is done.
    const uint64_t load = ++mLoadNumber;
    guard.unlock();
    image = mHost.GetImage(mFileName);
    guard.lock();
    // Unlocked (and perhaps locked again, which started a newer load) while this one ran.
    if (load == mLoadNumber) {
        mImage = std::move(image);
    }
}

void KCImageDesc::Unlock() {
    std::unique_ptr<Zest::Image> image;  // deleted after the guard is released
    std::lock_guard<std::mutex> guard(mMutex);
    if (mLockCount == 0) {
        return;
    }
    if (--mLockCount == 0) {
        image = std::move(mImage);
        ++mLoadNumber;
    }
}

Zest::Image* KCImageDesc::GetImage() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mImage.get();
}

Zest::Rect KCImageDesc::GetRect() const {
    const Zest::Image* image = GetImage();
    if (image == nullptr) {
        LogWrite("WARNING: Trying to call KCImageDesc::GetRect() with empty image. File: '%s'",
                 mFileName.c_str());
        return Zest::Rect();
    }
    return Zest::Rect(0, 0, image->GetWidth(), image->GetHeight());
}

int KCImageDesc::GetLockCount() const {
    std::lock_guard<std::mutex> guard(mMutex);
    return mLockCount;
}

KCImageHandle& KCImageHandle::operator=(const KCImageHandle& other) {
    if (this != &other) {
        Assign(other);
    }
    return *this;
}

KCImageHandle& KCImageHandle::operator=(KCImageHandle&& other) noexcept {
    if (this != &other) {
        // Our own lock goes before the other's is taken over; when both hold the same
        // description, its count stays above 0 throughout.
        Unlock();
        mDesc = std::exchange(other.mDesc, nullptr);
        mLocked = std::exchange(other.mLocked, false);
    }
    return *this;
}

void KCImageHandle::Lock() {
    if (mDesc == nullptr || mLocked) {
        return;
    }
    mDesc->Lock();
    mLocked = true;
}

void KCImageHandle::Unlock() {
    if (!mLocked) {
        return;
    }
    mLocked = false;
    mDesc->Unlock();
}

Zest::Image* KCImageHandle::GetImage() {
    if (mDesc == nullptr) {
        return nullptr;
    }
    Lock();
    return mDesc->GetImage();
}

void KCImageHandle::Assign(const KCImageHandle& other) {
    // The other's description is locked first, so that assigning a handle of the same
    // description never lets its count touch 0 and free the image in between.
    KCImageDesc* desc = other.mDesc;
    const bool lock = other.mLocked;
    if (lock) {
        desc->Lock();
    }
    Unlock();
    mDesc = desc;
    mLocked = lock;
}

void KCImageHandle::Reset() {
    Unlock();
    mDesc = nullptr;
}

KCImageHandle KCImageRegistry::GetHandle(const std::string& id) const {
    const auto found = mDescs.find(id);
    return KCImageHandle(found != mDescs.end() ? found->second.get() : nullptr);
}

bool KCImageRegistry::Add(const std::string& id, const std::string& fileName) {
    if (mDescs.contains(id)) {
        return false;
    }
    mDescs.emplace(id, std::make_unique<KCImageDesc>(mHost, fileName));
    return true;
}

void LoadTextureRegistry(KCImageRegistry& registry, XmlNode root) {
    for (XmlNode texture : XmlSelectNodes(root, "texture")) {
        char id[kTextureIdSize];
        char file[kFileNameSize];
        if (!XmlGetAttrString(texture, L"id", id, sizeof(id)) ||
            !XmlGetAttrString(texture, L"file", file, sizeof(file))) {
            continue;
        }
        Zest::PakHandle* handle = Zest::PakFOpen(file, "r");
        if (handle == nullptr) {
            continue;
        }
        Zest::PakFClose(handle);
        registry.Add(id, file);
    }
}
