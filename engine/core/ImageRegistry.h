// The texture registry: every picture of the user-interface description by texture id, with the
// image file loaded while something holds it. Widgets, textures, cursors and game objects hold a
// texture through a KCImageHandle; the first lock anywhere loads the file through the host and
// the last unlock frees the image. Lock counts are guarded, since screens and cursor images are
// locked on the loading thread while the main thread locks the load screen's pictures.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/Xml.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/Rect.h"

class KCRegistryHost;

// One registered texture: its file and, while locked, its image.
class KCImageDesc {
public:
    KCImageDesc(KCRegistryHost& host, std::string fileName)
        : mHost(host), mFileName(std::move(fileName)) {}
    KCImageDesc(const KCImageDesc&) = delete;
    KCImageDesc& operator=(const KCImageDesc&) = delete;

    // Count + 1; the first lock loads the image (it stays null when the file does not decode).
    void Lock();
    // Count - 1; the last unlock deletes the image. Nothing when it is not locked.
    void Unlock();
    // The loaded image or null.
    Zest::Image* GetImage() const;
    // (0, 0, width, height) of the image; without one a warning and the empty rectangle.
    Zest::Rect GetRect() const;
    int GetLockCount() const;
    const std::string& GetFileName() const { return mFileName; }

private:
    KCRegistryHost& mHost;
    const std::string mFileName;
    mutable std::mutex mMutex;
    std::unique_ptr<Zest::Image> mImage;
    int mLockCount = 0;
    // Raised by every first lock and last unlock, so that a load finishing late is dropped.
    uint64_t mLoadNumber = 0;
};

// How everything else holds a texture: the description (or none) and whether this handle holds
// one of its locks. Copies start unlocked; assignment takes over the other's lock state. A move
// carries the lock over and leaves the other empty, so a growing vector of locked handles keeps
// its locks.
class KCImageHandle {
public:
    KCImageHandle() = default;
    explicit KCImageHandle(KCImageDesc* desc) : mDesc(desc) {}
    KCImageHandle(const KCImageHandle& other) : mDesc(other.mDesc) {}
    KCImageHandle(KCImageHandle&& other) noexcept
        : mDesc(std::exchange(other.mDesc, nullptr)),
          mLocked(std::exchange(other.mLocked, false)) {}
    KCImageHandle& operator=(const KCImageHandle& other);
    KCImageHandle& operator=(KCImageHandle&& other) noexcept;
    ~KCImageHandle() { Unlock(); }

    // Locks the description once for this handle.
    void Lock();
    // Undoes this handle's lock.
    void Unlock();
    // Locks on demand, then the image; null for an empty handle or an image that did not load.
    Zest::Image* GetImage();
    // Unlocks itself, takes the other's description and locks it when the other is locked.
    void Assign(const KCImageHandle& other);
    // Unlocks and forgets the description.
    void Reset();
    bool IsEmpty() const { return mDesc == nullptr; }
    bool IsLocked() const { return mLocked; }
    KCImageDesc* GetDesc() const { return mDesc; }

private:
    KCImageDesc* mDesc = nullptr;
    bool mLocked = false;
};

class KCImageRegistry {
public:
    explicit KCImageRegistry(KCRegistryHost& host) : mHost(host) {}
    KCImageRegistry(const KCImageRegistry&) = delete;
    KCImageRegistry& operator=(const KCImageRegistry&) = delete;

    // An unlocked handle; an empty one when the id is not registered.
    KCImageHandle GetHandle(const std::string& id) const;
    // Registers the file under the id unless the id is taken (the first wins); true when added.
    bool Add(const std::string& id, const std::string& fileName);
    std::size_t GetCount() const { return mDescs.size(); }

private:
    KCRegistryHost& mHost;
    std::map<std::string, std::unique_ptr<KCImageDesc>> mDescs;
};

// Registers every "texture" child of the user-interface description's root, in document order:
// elements without an id or a file, or whose file cannot be opened, are skipped.
void LoadTextureRegistry(KCImageRegistry& registry, XmlNode root);
