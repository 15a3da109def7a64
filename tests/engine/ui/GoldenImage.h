// Golden pictures of the widget kit's renders. A golden is a text file under
// $ZEST_TEST_DATA/ui-golden: a line "width height", then one line per row of 0xAARRGGBB pixels
// in hexadecimal. When a render differs, the render, the golden and their difference (per
// channel, opaque) are written as PNG files into "ui-golden" under the working directory; with
// ZEST_UPDATE_GOLDEN=1 the golden file is rewritten from the render instead.
//
// BlockFont draws every character but the space as a filled block, so renders do not depend on
// a font file: cells of 6 x 8 pixels, the block 5 x 7 with its bottom on the baseline.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/PngWriter.h"
#include "tests/support/TestPaths.h"

namespace EngineTest {

class BlockFont : public Zest::Font {
public:
    BlockFont() {
        mAscent = 7;
        mHeight = 8;
    }
    int StringWidth(const std::wstring& text) override { return 6 * static_cast<int>(text.size()); }
    void DrawString(Zest::Graphics* graphics, int x, int y, const std::wstring& text,
                    const Zest::Color& color, const Zest::Rect&) override {
        Zest::Graphics blocks(*graphics);
        blocks.SetColor(color);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != L' ') {
                blocks.FillRect(x + 6 * static_cast<int>(i), y - 7, 5, 7);
            }
        }
    }
    Font* Duplicate() override { return new BlockFont(*this); }
};

inline std::vector<uint32_t> PixelsOf(Zest::MemoryImage& image) {
    const uint32_t* bits = image.GetArgbBits();
    return std::vector<uint32_t>(bits, bits + image.GetWidth() * image.GetHeight());
}

inline bool ReadGolden(const std::filesystem::path& path, int& width, int& height,
                       std::vector<uint32_t>& pixels) {
    std::ifstream in(path);
    if (!(in >> width >> height) || width <= 0 || height <= 0) {
        return false;
    }
    pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t& pixel : pixels) {
        if (!(in >> std::hex >> pixel)) {
            return false;
        }
    }
    return true;
}

inline void WriteGolden(const std::filesystem::path& path, int width, int height,
                        const std::vector<uint32_t>& pixels) {
    std::ofstream out(path);
    out << width << ' ' << height << '\n';
    char word[12];
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::snprintf(word, sizeof(word), "%s%08X", x == 0 ? "" : " ", pixels[y * width + x]);
            out << word;
        }
        out << '\n';
    }
}

// The opaque difference picture of two pictures of one size: each colour channel shows its own
// difference or the alpha's, whichever is larger.
inline std::vector<uint32_t> DifferencePixels(const std::vector<uint32_t>& actual,
                                              const std::vector<uint32_t>& golden) {
    std::vector<uint32_t> diff(actual.size());
    for (size_t i = 0; i < actual.size() && i < golden.size(); ++i) {
        const int alpha =
            std::abs(static_cast<int>(actual[i] >> 24) - static_cast<int>(golden[i] >> 24));
        uint32_t pixel = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(actual[i] >> shift & 0xFF);
            const int b = static_cast<int>(golden[i] >> shift & 0xFF);
            pixel |= static_cast<uint32_t>(std::max(std::abs(a - b), alpha)) << shift;
        }
        diff[i] = pixel;
    }
    return diff;
}

// Compares the render with the golden of the name; see the file comment for what a
// difference leaves behind.
inline void ExpectGolden(Zest::MemoryImage& render, const std::string& name) {
    const std::filesystem::path goldenPath =
        std::filesystem::path(TestSupport::TestDataDir()) / "ui-golden" / (name + ".txt");
    const int width = render.GetWidth();
    const int height = render.GetHeight();
    const std::vector<uint32_t> actual = PixelsOf(render);
    int goldenWidth = 0;
    int goldenHeight = 0;
    std::vector<uint32_t> golden;
    const bool read = ReadGolden(goldenPath, goldenWidth, goldenHeight, golden);
    if (read && goldenWidth == width && goldenHeight == height && golden == actual) {
        return;
    }
    const char* update = std::getenv("ZEST_UPDATE_GOLDEN");
    if (update != nullptr && std::string(update) == "1") {
        WriteGolden(goldenPath, width, height, actual);
        return;
    }
    std::filesystem::create_directories("ui-golden");
    Zest::WritePngFile("ui-golden/" + name + "-actual.png", actual.data(), width, height, width,
                       true);
    if (read && goldenWidth == width && goldenHeight == height) {
        const std::vector<uint32_t> diff = DifferencePixels(actual, golden);
        Zest::WritePngFile("ui-golden/" + name + "-golden.png", golden.data(), width, height, width,
                           true);
        Zest::WritePngFile("ui-golden/" + name + "-diff.png", diff.data(), width, height, width,
                           false);
    }
    ADD_FAILURE() << "render " << name << " differs from " << goldenPath
                  << (read ? "" : " (no readable golden)") << "; pictures in ui-golden/";
}

}  // namespace EngineTest
