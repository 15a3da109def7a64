// JPEG 2000 through the platform decoder: raw codestreams (".j2k") and JP2 files (".jp2"), told
// apart by their first bytes and read through the file functions. The result is always fully
// opaque.
#include <atomic>
#include <cstdio>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"
#include "platform/J2k.h"

namespace Zest {
namespace {

std::atomic<bool> gJ2kCodecLoaded{false};

// The decoder reads the file through the file functions.
class PakJ2kSource : public Plat::J2kSource {
public:
    PakJ2kSource(PakHandle* handle, std::uint64_t size) : mHandle(handle), mSize(size) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        return PakFRead(buffer, 1, count, mHandle);
    }
    bool Seek(std::uint64_t position) override {
        return position <= mSize && PakFSeek(mHandle, static_cast<long>(position), SEEK_SET) == 0;
    }
    std::uint64_t Position() override { return static_cast<std::uint64_t>(PakFTell(mHandle)); }
    std::uint64_t Size() override { return mSize; }

private:
    PakHandle* mHandle;
    std::uint64_t mSize;
};

std::uint32_t* AllocatePixels(void* context, int width, int height) {
    auto* image = static_cast<ImageLib::Image*>(context);
    return image->Allocate(width, height) ? image->mBits.get() : nullptr;
}

}  // namespace

void LoadJ2KCodecLibrary() {
    gJ2kCodecLoaded = true;
}

void FreeJ2KCodecLibrary() {
    gJ2kCodecLoaded = false;
}

namespace ImageLib {

std::unique_ptr<Image> ReadJPEG2000Image(PakHandle* handle) {
    if (!gJ2kCodecLoaded) {
        return nullptr;
    }
    std::uint8_t head[Plat::kJ2kSignatureSize] = {};
    const size_t read = PakFRead(head, 1, sizeof head, handle);
    const Plat::J2kFormat format = Plat::DetectJ2kFormat(head, read);
    if (format == Plat::J2kFormat::None) {
        return nullptr;
    }
    PakFSeek(handle, 0, SEEK_END);
    const long size = PakFTell(handle);
    PakFSeek(handle, 0, SEEK_SET);
    PakJ2kSource source(handle, size > 0 ? static_cast<std::uint64_t>(size) : 0);
    auto image = std::make_unique<Image>();
    const Plat::J2kLimits limits{kMaxImageSide, kMaxImagePixels};
    if (!Plat::DecodeJ2k(source, format, limits, &AllocatePixels, image.get())) {
        return nullptr;
    }
    return image;
}

}  // namespace ImageLib
}  // namespace Zest
