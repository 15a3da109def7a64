// Shared pieces of the content generators: reading a manifest, turning a content path of the game
// (backslashes, relative to the game folder) into a file below the output folder, colours written
// AARRGGBB, and an RGBA canvas that shapes and labels are drawn into before it is saved as PNG.
#pragma once

#include <pugixml.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ContentGen {

// Parses the manifest; prints the reason and returns false when it is no well-formed XML.
bool LoadManifest(const std::string& path, pugi::xml_document& document);

// The file below outDir for a content path such as "gfx\btn_big.png", with its folders created.
// Empty (after printing why) for absolute paths, ".." steps or names that cannot be created.
std::string OutputFile(const std::string& outDir, const std::string& contentPath);

// Eight hexadecimal digits AARRGGBB, or six digits RRGGBB (opaque); nothing for anything else.
std::optional<uint32_t> ParseColor(const char* text);

// Reads an attribute as a colour; the fallback when it is missing, false when it is malformed.
bool ColorAttr(const pugi::xml_node& node, const char* name, uint32_t fallback, uint32_t& out);

// Replaces the first "%02d" in the pattern with the number written in two digits or more.
std::string FormatSeries(const std::string& pattern, int number);

// Straight-alpha 0xAARRGGBB pixels.
class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    uint32_t& At(int x, int y) { return mPixels[static_cast<size_t>(y) * mWidth + x]; }
    const std::vector<uint32_t>& Pixels() const { return mPixels; }

    // Lays colour over the pixel with the given coverage (0-1), straight-alpha "over".
    void Blend(int x, int y, uint32_t color, float coverage);
    // Draws the text centred in the box (bx, by, bw, bh) with a system font of the given pixel
    // height; false when no installed face can be found.
    bool DrawLabel(const std::wstring& text, int bx, int by, int bw, int bh, int pixelHeight,
                   bool bold, uint32_t color);
    // Writes the canvas as an RGBA PNG; false when the file cannot be written.
    bool Save(const std::string& path) const;

private:
    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;
};

// Latin-1 bytes widened to 16-bit units (labels in the manifests are ASCII).
std::wstring Widen(const std::string& text);

}  // namespace ContentGen
