// What images need of the application and the display: the image set, the display's pixel
// format, the 3D layer's textures and whether an image is the display's 3D draw target. The
// application installs one host; without it (tests, tools) images live on their own, the display
// counts as 32-bit ARGB and nothing is 3D.
#pragma once

#include <cstdint>

namespace Zest {

class Image;
class MemoryImage;

// The display's pixel layout: per channel its mask, bit count and shift.
struct NativeDisplay {
    uint32_t mRedMask = 0x00FF0000;
    uint32_t mGreenMask = 0x0000FF00;
    uint32_t mBlueMask = 0x000000FF;
    int mRedBits = 8;
    int mGreenBits = 8;
    int mBlueBits = 8;
    int mRedShift = 16;
    int mGreenShift = 8;
    int mBlueShift = 0;
};

class ImageHost {
public:
    virtual ~ImageHost() = default;

    // Enter and leave the application's image set; the host takes the display lock itself.
    virtual void RegisterImage(MemoryImage* image) = 0;
    // Also drops the image's textures.
    virtual void UnregisterImage(MemoryImage* image) = 0;
    // Deletes the image's texture record, if any, and clears its pointer to it.
    virtual void DropImageTextures(MemoryImage* image) = 0;
    virtual bool Is3DAccelerated() = 0;
    // Copies the image's textures back into its (already allocated) pixels; false when it has
    // none or they are older than the pixels.
    virtual bool CopyTextureToBits(MemoryImage* image) = 0;
    // True when everything drawn on the image goes through the 3D layer.
    virtual bool IsTarget3D(Image* image) = 0;
    virtual const NativeDisplay& GetNativeDisplay() = 0;

    // The installed host, or null.
    static ImageHost* Get() { return sHost; }
    static void Set(ImageHost* host) { sHost = host; }

    // The layout used when no host is installed: 32-bit ARGB.
    static const NativeDisplay& DefaultDisplay() {
        static const NativeDisplay display;
        return display;
    }

private:
    static inline ImageHost* sHost = nullptr;
};

}  // namespace Zest
