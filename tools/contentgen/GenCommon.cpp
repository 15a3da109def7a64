/*
 * Shared helpers for the generators: manifest loading, mapping content paths to output files,
 * colour parsing, series file names, byte-to-wide text conversion, and the pixel canvas. Canvas
 * stores straight-alpha 0xAARRGGBB pixels row by row. Blend composites a colour over one pixel,
 * DrawLabel renders text through cached system faces and blends each coverage value, and Save
 * hands the buffer to the PNG writer.
 */
#include "GenCommon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "framework/graphics/PngWriter.h"
#include "platform/Text.h"

namespace fs = std::filesystem;

namespace ContentGen {

bool LoadManifest(const std::string& path, pugi::xml_document& document) {
    // On failure, the result carries a description and the byte offset where parsing stopped.
    const pugi::xml_parse_result result = document.load_file(path.c_str());
    if (!result) {
        std::fprintf(stderr, "%s: %s at byte %td\n", path.c_str(), result.description(),
                     result.offset);
        return false;
    }
    return true;
}

std::string OutputFile(const std::string& outDir, const std::string& contentPath) {
    std::string relative = contentPath;
    // Backslashes are converted first so that fs::path splits the path into steps; for example,
    // "gfx\btn.png" becomes "gfx/btn.png".
    std::replace(relative.begin(), relative.end(), '\\', '/');
    const fs::path path(relative);
    bool safe = !relative.empty() && !path.is_absolute();
    // Every step is checked, so "a/../b" is refused even though it would stay inside outDir; an
    // empty path is refused as well.
    for (const fs::path& step : path) {
        safe = safe && step != "..";
    }
    if (!safe) {
        std::fprintf(stderr, "refusing content path '%s'\n", contentPath.c_str());
        return {};
    }
    const fs::path file = fs::path(outDir) / path;
    std::error_code error;
    // Folders that already exist cause no error; for a bare file name, the parent is outDir
    // itself.
    fs::create_directories(file.parent_path(), error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", file.parent_path().c_str(),
                     error.message().c_str());
        return {};
    }
    return file.string();
}

std::optional<uint32_t> ParseColor(const char* text) {
    const std::string value = text;
    // Only the bare digits are accepted; a prefix or an empty value fails the length test.
    if ((value.size() != 8 && value.size() != 6) ||
        !std::all_of(value.begin(), value.end(), [](char c) { return std::isxdigit(c) != 0; })) {
        return std::nullopt;
    }
    const uint32_t color = static_cast<uint32_t>(std::stoul(value, nullptr, 16));
    // Eight hex digits always fit in 32 bits. Six digits get an opaque alpha added: "FF8000"
    // becomes 0xFFFF8000.
    return value.size() == 6 ? (color | 0xFF000000u) : color;
}

bool ColorAttr(const pugi::xml_node& node, const char* name, uint32_t fallback, uint32_t& out) {
    const pugi::xml_attribute attr = node.attribute(name);
    // Only a missing attribute falls back; an attribute that is present but malformed is reported
    // and fails the caller.
    if (!attr) {
        out = fallback;
        return true;
    }
    const std::optional<uint32_t> color = ParseColor(attr.value());
    if (!color) {
        std::fprintf(stderr, "bad colour %s=\"%s\"\n", name, attr.value());
        return false;
    }
    out = *color;
    return true;
}

// Only the first "%02d" is replaced, for example "f%02d.png" with 7 gives "f07.png" and with 123
// gives "f123.png". A pattern without it is returned unchanged.
std::string FormatSeries(const std::string& pattern, int number) {
    const size_t at = pattern.find("%02d");
    if (at == std::string::npos) {
        return pattern;
    }
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", number);
    return pattern.substr(0, at) + digits + pattern.substr(at + 4);
}

std::wstring Widen(const std::string& text) {
    std::wstring wide;
    // Each byte is cast through unsigned char, so bytes 128-255 map to code units 128-255 rather
    // than negative values.
    for (unsigned char c : text) {
        wide.push_back(static_cast<wchar_t>(c));
    }
    return wide;
}

Canvas::Canvas(int width, int height)
    : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, 0) {}

void Canvas::Blend(int x, int y, uint32_t color, float coverage) {
    // Points outside the canvas are ignored, so callers may draw past its edges.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight || coverage <= 0.0f) {
        return;
    }
    uint32_t& pixel = At(x, y);
    if (coverage >= 1.0f && (color >> 24) == 0xFF) {
        // Opaque paint replaces the pixel (the common case inside a shape).
        pixel = color;
        return;
    }
    // Source alpha is the colour's alpha times the coverage, with coverage capped at 1.
    const float srcA = static_cast<float>(color >> 24) / 255.0f * std::min(coverage, 1.0f);
    const float dstA = static_cast<float>(pixel >> 24) / 255.0f;
    // Straight-alpha "over": for example, 0.5 over 0.5 gives 0.75. When both alphas are 0, the
    // pixel is left unchanged.
    const float outA = srcA + dstA * (1.0f - srcA);
    if (outA <= 0.0f) {
        return;
    }
    // Values are never negative here, so adding a half and truncating rounds as lround does,
    // without the library call that dominated the painting time.
    uint32_t result = static_cast<uint32_t>(outA * 255.0f + 0.5f) << 24;
    const float dstWeight = dstA * (1.0f - srcA);
    // The shifts 0, 8 and 16 cover blue, green and red; alpha has already been placed in the top
    // byte.
    for (int shift = 0; shift <= 16; shift += 8) {
        const float src = static_cast<float>((color >> shift) & 0xFF);
        const float dst = static_cast<float>((pixel >> shift) & 0xFF);
        // Each channel is weighted by its alpha and then divided by outA to return to straight
        // alpha. For example, white at srcA 0.5 over opaque black gives 127.5, which rounds to
        // 128.
        const float channel = (src * srcA + dst * dstWeight) / outA;
        result |= std::min(static_cast<uint32_t>(channel + 0.5f), 255u) << shift;
    }
    pixel = result;
}

namespace {

// Faces are looked up once per size and weight: the lookup is the slow part of a label.
Plat::TextFont* LabelFont(int pixelHeight, bool bold) {
    // Faces live until the program ends. A failed Create leaves a null entry, so a later call for
    // the same key tries again.
    static std::map<std::pair<int, bool>, std::unique_ptr<Plat::TextFont>> fonts;
    auto& font = fonts[{pixelHeight, bold}];
    if (!font) {
        Plat::TextFontDesc desc;
        desc.faceName = "Sans";
        desc.pixelHeight = pixelHeight;
        desc.weight = bold ? 700 : 400;
        font = Plat::TextFont::Create(desc);
    }
    return font.get();
}

}  // namespace

bool Canvas::DrawLabel(const std::wstring& text, int bx, int by, int bw, int bh, int pixelHeight,
                       bool bold, uint32_t color) {
    Plat::TextFont* font = LabelFont(pixelHeight, bold);
    if (font == nullptr) {
        std::fprintf(stderr, "no system font for labels\n");
        return false;
    }
    // The size is at least 1 by 1, so the buffer is never empty, even for empty text.
    const int width = std::max(1, font->Width(text));
    const int height = std::max(1, font->Height());
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    font->Render(text, coverage.data(), width, height, width, 0);
    // Integer centring: a 40-pixel-wide text in a 100-pixel box starts at bx + 30. Text wider than
    // the box gets a negative offset and is clipped by Blend.
    const int left = bx + (bw - width) / 2;
    const int top = by + (bh - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Blend(left + x, top + y, color, coverage[static_cast<size_t>(y) * width + x] / 255.0f);
        }
    }
    return true;
}

bool Canvas::Save(const std::string& path) const {
    // The width is also passed as the row stride, because rows are packed with no padding.
    return Zest::WritePngFile(path, mPixels.data(), mWidth, mHeight, mWidth, true);
}

}  // namespace ContentGen
