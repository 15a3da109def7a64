// An image held for the display. For now it is a memory image; the display layer adds its
// surface.
#pragma once

#include "framework/graphics/MemoryImage.h"

namespace Zest {

class DDImage : public MemoryImage {
public:
    DDImage() = default;
};

}  // namespace Zest
