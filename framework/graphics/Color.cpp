/*
 * Defines the two shared colour constants and converts a Color to and from its packed 0xAARRGGBB
 * form, unpacking by shifts and masks and packing by repeated multiplies of 256.
 */
#include "framework/graphics/Color.h"

namespace Zest {

constinit const Color Color::White(255, 255, 255, 255);
constinit const Color Color::Black(0, 0, 0, 255);

Color::Color(int argb) {
    // Working unsigned keeps the shifts defined when the top byte is 0x80 or more, so a negative
    // int such as 0xFF102030 unpacks to alpha 255, red 0x10.
    const uint32_t packed = static_cast<uint32_t>(argb);
    mAlpha = static_cast<int>((packed >> 24) & 0xFF);
    mRed = static_cast<int>((packed >> 16) & 0xFF);
    mGreen = static_cast<int>((packed >> 8) & 0xFF);
    mBlue = static_cast<int>(packed & 0xFF);
}

uint32_t Color::ToInt() const {
    // Unsigned arithmetic: out-of-range components wrap instead of overflowing.
    uint32_t value = static_cast<uint32_t>(mAlpha);
    // Each step shifts the sum left by one byte; (red 16, green 32, blue 48, alpha 255) gives
    // 0xFF102030.
    value = value * 256u + static_cast<uint32_t>(mRed);
    value = value * 256u + static_cast<uint32_t>(mGreen);
    value = value * 256u + static_cast<uint32_t>(mBlue);
    return value;
}

}  // namespace Zest
