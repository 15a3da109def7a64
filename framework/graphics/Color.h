// The colour value every drawing call passes: four ints, meant to hold 0-255 each, packed as
// 0xAARRGGBB.
#pragma once

#include <cstdint>

namespace Zest {

class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    Color() = default;
    // Unpacks 0xAARRGGBB; a zero top byte gives alpha 0.
    explicit Color(int argb);
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    // From an array of three ints (red, green, blue); alpha 255.
    explicit Color(const int* rgb) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]) {}

    // ((alpha * 256 + red) * 256 + green) * 256 + blue, without masking the components.
    uint32_t ToInt() const;

    bool operator==(const Color& other) const = default;

    // Initialised before any code runs (constinit), so that other files' static objects made
    // from them, such as tables of colours, never copy them still zero.
    static const Color White;
    static const Color Black;
};

}  // namespace Zest
