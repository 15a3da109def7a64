// Runs one image decoder over a fuzz input held in memory, through the file functions.
#pragma once

#include <cstdint>
#include <cstdio>

#include "framework/files/PakFileHooks.h"
#include "framework/graphics/ImageLibDecoders.h"

namespace Zest {

inline void FuzzDecoder(const uint8_t* data, size_t size,
                        std::unique_ptr<ImageLib::Image> (*read)(PakHandle*)) {
    if (size == 0) {
        return;
    }
    FILE* file = ::fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (file == nullptr) {
        return;
    }
    // No reader is published here, so the handle is a plain file for every function.
    auto* handle = new PakHandle{nullptr, 0, file};
    if (auto image = read(handle)) {
        // Touch every pixel so that a short buffer shows up.
        volatile uint32_t sum = 0;
        for (uint32_t i = 0; i <= image->PixelCount(); ++i) {
            sum = sum + image->mBits[i];
        }
    }
    PakFClose(handle);
}

}  // namespace Zest
