// fontgen: renders an image font from a system face and writes its description.
//   fontgen MANIFEST OUTDIR
// The manifest's <font> names the description and sheet files (content paths), the face, its
// pixel size and weight, the characters, kerning pairs and the shadow layer. The sheet holds one
// row of white glyphs with alpha; the description (16-bit little-endian text without a byte-order
// mark) lists the cells, the advances and the ascent measured from the face itself.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GenCommon.h"
#include "platform/Text.h"

namespace {

// One character's measurements, kept in the order of the characters attribute: mAdvance is what
// the face's Width reports for the character alone, and mCellWidth is the width of its column on
// the sheet.
struct Glyph {
    wchar_t mChar;
    int mAdvance;
    int mCellWidth;
};

// A character as the description language quotes it: a quote inside is doubled.
std::wstring Quoted(wchar_t c) {
    // An apostrophe comes out as four quote characters (opening quote, the doubled quote, closing
    // quote); any other character, such as A, is simply wrapped as 'A'.
    return c == L'\'' ? std::wstring(L"''''") : std::wstring(L"'") + c + L"'";
}

// Wraps the formatted items in parentheses with the separator between them. For example, cells
// {12, 9} with "," give "(12,9)", and an empty vector gives "()".
template <typename T, typename Format>
std::wstring JoinList(const std::vector<T>& items, Format format, const wchar_t* separator) {
    std::wstring text = L"(";
    for (size_t i = 0; i < items.size(); ++i) {
        text += (i == 0 ? L"" : separator) + format(items[i]);
    }
    return text + L")";
}

// The rightmost column with ink, plus one; the cell is at least the advance wide.
int InkWidth(Plat::TextFont& font, wchar_t c, int advance, int height) {
    // The scratch buffer is twice the advance plus 8 columns wide, which leaves room for ink that
    // reaches past the advance. For example, an advance of 10 gives 28 columns.
    const int width = advance * 2 + 8;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    font.Render(std::wstring(1, c), coverage.data(), width, height, width, 0);
    // Stays 0 for a glyph without ink, such as a space, so the max below then returns the advance.
    int right = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (coverage[static_cast<size_t>(y) * width + x] != 0) {
                right = std::max(right, x + 1);
            }
        }
    }
    // Example: advance 10 with ink up to column 11 gives right 12, and 12 is returned.
    return std::max(right, advance);
}

// Each unit goes out as two bytes, low byte first; for example, L'A' (0x41) becomes 41 00.
bool WriteUtf16(const std::string& path, const std::wstring& text) {
    std::vector<char> bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // The stream state after the write reports a failure either to open or to write.
    return static_cast<bool>(out);
}

std::wstring Number(int value) {
    return std::to_wstring(value);
}

// Handles one <font> entry. It measures every character, lays the cells side by side in one row
// and saves the sheet before the description, so a failure while saving the sheet leaves no
// description behind.
bool Generate(const pugi::xml_node& spec, const std::string& outDir) {
    Plat::TextFontDesc desc;
    desc.faceName = spec.attribute("face").as_string("Sans");
    desc.pixelHeight = spec.attribute("size").as_int(24);
    desc.weight = spec.attribute("bold").as_int(0) != 0 ? 700 : 400;
    const std::unique_ptr<Plat::TextFont> font = Plat::TextFont::Create(desc);
    if (!font) {
        std::fprintf(stderr, "fontgen: no installed face for '%s'\n", desc.faceName.c_str());
        return false;
    }
    const std::wstring chars = ContentGen::Widen(spec.attribute("chars").as_string());
    if (chars.empty()) {
        std::fprintf(stderr, "fontgen: no characters\n");
        return false;
    }
    // The face's line height is both the sheet's height and the height of every cell.
    const int height = font->Height();
    std::vector<Glyph> glyphs;
    int sheetWidth = 0;
    for (wchar_t c : chars) {
        const int advance = font->Width(std::wstring(1, c));
        // Adding one leaves the last column of each cell empty, so the ink of neighbouring glyphs
        // never touches. For example, advance 10 with ink width 12 gives a cell of 13.
        const int cell = InkWidth(*font, c, advance, height) + 1;
        glyphs.push_back({c, advance, cell});
        // The sheet is exactly as wide as the sum of all cells.
        sheetWidth += cell;
    }

    ContentGen::Canvas sheet(sheetWidth, height);
    std::vector<uint8_t> coverage;
    int x = 0;
    for (const Glyph& glyph : glyphs) {
        // The buffer is resized and zeroed for each glyph, because each character is rendered
        // alone into a buffer exactly as wide as its cell.
        coverage.assign(static_cast<size_t>(glyph.mCellWidth) * height, 0);
        font->Render(std::wstring(1, glyph.mChar), coverage.data(), glyph.mCellWidth, height,
                     glyph.mCellWidth, 0);
        for (int y = 0; y < height; ++y) {
            for (int gx = 0; gx < glyph.mCellWidth; ++gx) {
                const uint8_t a = coverage[static_cast<size_t>(y) * glyph.mCellWidth + gx];
                // Every pixel is white and carries the coverage as its alpha; coverage 128, for
                // example, gives 0x80FFFFFF.
                sheet.At(x + gx, y) = (static_cast<uint32_t>(a) << 24) | 0x00FFFFFFu;
            }
        }
        // Cells follow one another from x 0 in the order of chars, which is the order that Chars,
        // Rects and Widths list them in.
        x += glyph.mCellWidth;
    }

    const std::string imageFile = spec.attribute("image").as_string();
    const std::string descFile = spec.attribute("desc").as_string();
    const std::string imagePath = ContentGen::OutputFile(outDir, imageFile);
    const std::string descPath = ContentGen::OutputFile(outDir, descFile);
    // An empty path means OutputFile has already printed its reason; stopping here means no
    // description is written.
    if (imagePath.empty() || descPath.empty() || !sheet.Save(imagePath)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", imageFile.c_str());
        return false;
    }
    // The sheet is named relative to the description's folder.
    const std::string imageName = imageFile.substr(imageFile.find_last_of('\\') + 1);
    // With no backslash in the name, find_last_of returns npos and npos + 1 wraps to 0, so the
    // whole name is kept.
    const std::string descName = descFile.substr(descFile.find_last_of('\\') + 1);

    std::wstring text;
    const auto line = [&](const std::wstring& command) { text += command + L"\n"; };
    std::vector<wchar_t> charList(chars.begin(), chars.end());
    std::vector<int> cells;
    std::vector<int> advances;
    for (const Glyph& glyph : glyphs) {
        cells.push_back(glyph.mCellWidth);
        advances.push_back(glyph.mAdvance);
    }
    line(L"# " + ContentGen::Widen(descName) + L": image font of the sample cafe (generated)");
    line(L"SetDefaultPointSize " + Number(desc.pixelHeight) + L";");
    line(L"Define Chars " + JoinList(charList, Quoted, L",") + L";");
    // Rects is built from the sheet height and the cell widths in sheet order, so the n-th width
    // belongs to the n-th character in Chars.
    line(L"CreateHorzSpanRectList Rects (0, 0, 0, " + Number(height) + L") " +
         JoinList(cells, Number, L",") + L";");
    line(L"Define Widths " + JoinList(advances, Number, L",") + L";");
    line(L"CreateLayer Main;");
    line(L"LayerSetImage Main '" + ContentGen::Widen(imageName) + L"';");
    // The ascent comes from the rendered face itself, not from the requested pixel size.
    line(L"LayerSetAscent Main " + Number(font->Ascent()) + L";");
    line(L"LayerSetImageMap Main Chars Rects;");
    line(L"LayerSetCharWidths Main Chars Widths;");
    // Writes one line per <kern> child in document order; a missing value attribute gives 0.
    for (const pugi::xml_node& kern : spec.children("kern")) {
        line(L"LayerSetKerningPairs Main ('" +
             ContentGen::Widen(kern.attribute("pair").as_string()) + L"') (" +
             Number(kern.attribute("value").as_int()) + L");");
    }
    // Only the first <shadow> child is used; a missing x or y gives 0, and a missing alpha gives
    // the text 0.6.
    if (const pugi::xml_node shadow = spec.child("shadow")) {
        line(L"CreateLayerFrom Shadow Main;");
        line(L"LayerSetOffset Shadow (" + Number(shadow.attribute("x").as_int()) + L", " +
             Number(shadow.attribute("y").as_int()) + L");");
        line(L"LayerSetColorMult Shadow (0, 0, 0, " +
             ContentGen::Widen(shadow.attribute("alpha").as_string("0.6")) + L");");
        line(L"LayerSetBaseOrder Shadow -1;");
    }
    if (!WriteUtf16(descPath, text)) {
        std::fprintf(stderr, "fontgen: cannot write %s\n", descFile.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen MANIFEST OUTDIR\n");
        return 2;
    }
    pugi::xml_document manifest;
    if (!ContentGen::LoadManifest(argv[1], manifest)) {
        return 1;
    }
    // Fonts are generated in document order, and the first failure ends the run with exit code 1;
    // descriptions and sheets written before it stay on disk.
    for (const pugi::xml_node& font : manifest.document_element().children("font")) {
        if (!Generate(font, argv[2])) {
            return 1;
        }
    }
    return 0;
}
