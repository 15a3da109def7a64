// Handles to images: a reference-counted handle to an image file that the application loads
// once and shares by name (SharedImage), or a handle that owns a memory image of its own.
#pragma once

#include <atomic>

namespace Zest {

class Image;
class MemoryImage;
class DDImage;

// One entry of the application's map of shared images; the application owns the image.
struct SharedImage {
    DDImage* mImage = nullptr;
    std::atomic<int> mRefCount{0};

    // Set when some count reaches 0; the application frees unreferenced shared images at its next
    // opportunity and clears it.
    static std::atomic<bool> sCleanupWanted;
};

class SharedImageHandle {
public:
    SharedImageHandle() = default;
    explicit SharedImageHandle(SharedImage* shared);
    // A copy refers to the same record (counted) and to the same memory image without owning it:
    // a copy of an owning handle must not outlive the original.
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle() { Release(); }

    SharedImageHandle& operator=(SharedImage* shared);
    // Takes over the other handle's record only; its memory image is not taken over.
    SharedImageHandle& operator=(const SharedImageHandle& other);
    // Owns the given memory image from now on.
    SharedImageHandle& operator=(MemoryImage* image);

    void Release();

    DDImage* GetDDImage() const;
    // The memory image when there is one, else the shared record's image.
    Image* GetImage() const;
    operator Image*() const { return GetImage(); }

    SharedImage* GetSharedImage() const { return mSharedImage; }

private:
    void Refer(SharedImage* shared);

    SharedImage* mSharedImage = nullptr;
    MemoryImage* mMemoryImage = nullptr;
    bool mOwnsMemoryImage = false;
};

}  // namespace Zest
