// System fonts over FreeType, faces found through fontconfig. FreeType objects are not safe to
// share between threads, so every call into it holds one lock; fonts are built on a loading
// thread and used on the main thread.
#include "platform/Text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Plat {
namespace {

constexpr int kBoldWeight = 600;
// Past this many glyphs a font's cache starts over, so that text in a large script cannot make
// it grow without end.
constexpr size_t kMaxCachedGlyphs = 4096;

std::atomic<bool> sGlyphCacheEnabled{true};
// The slant given to a face that has no italic of its own: about 12 degrees.
constexpr FT_Fixed kObliqueShear = 0x3400;

std::mutex& FreeTypeLock() {
    static std::mutex lock;
    return lock;
}

// Made once and kept for the life of the process. Call with the lock held.
FT_Library Library() {
    static FT_Library library = [] {
        FT_Library made = nullptr;
        return FT_Init_FreeType(&made) == 0 ? made : nullptr;
    }();
    return library;
}

// The file of the installed face nearest to the description, and what fontconfig says must be
// synthesized because that face lacks it.
struct FaceChoice {
    std::string file;
    int index = 0;
    std::string family;
    bool embolden = false;
    bool oblique = false;
};

bool ChooseFace(const TextFontDesc& desc, FaceChoice& choice) {
    if (FcInit() == FcFalse) {
        return false;
    }
    const bool bold = desc.weight >= kBoldWeight;
    FcPattern* pattern = FcPatternCreate();
    if (!desc.faceName.empty()) {
        FcPatternAddString(pattern, FC_FAMILY,
                           reinterpret_cast<const FcChar8*>(desc.faceName.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, desc.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr) {
        return false;
    }
    FcChar8* file = nullptr;
    const bool found = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (found) {
        choice.file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &choice.index);
        FcChar8* family = nullptr;
        if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch) {
            choice.family = reinterpret_cast<const char*>(family);
        }
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        FcBool embolden = FcFalse;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
        choice.embolden = bold && (embolden == FcTrue || weight < FC_WEIGHT_DEMIBOLD);
        choice.oblique = desc.italic && slant == FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return found;
}

int CeilPixels(FT_Pos value) {
    return static_cast<int>((value + 63) >> 6);
}

// The next character of 16-bit text, surrogate pairs joined.
char32_t NextChar(const std::wstring& text, size_t& i) {
    const char32_t c = static_cast<char32_t>(text[i++]);
    if (c >= 0xD800 && c < 0xDC00 && i < text.size()) {
        const char32_t low = static_cast<char32_t>(text[i]);
        if (low >= 0xDC00 && low < 0xE000) {
            ++i;
            return 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    return c;
}

class FreeTypeFont : public TextFont {
public:
    FreeTypeFont(const TextFontDesc& desc, const FaceChoice& choice, FT_Face face)
        : mDesc(desc), mFamily(choice.family), mFace(face), mEmbolden(choice.embolden) {
        if (choice.oblique) {
            FT_Matrix shear{0x10000, kObliqueShear, 0, 0x10000};
            FT_Set_Transform(mFace, &shear, nullptr);
        }
        ComputeMetrics();
    }
    ~FreeTypeFont() override {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        FT_Done_Face(mFace);
    }

    const TextFontDesc& Desc() const override { return mDesc; }
    std::string FamilyName() const override { return mFamily; }
    int Ascent() const override { return mAscent; }
    int Height() const override { return mHeight; }

    int Width(const std::wstring& text) override {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        long width = 0;
        for (size_t i = 0; i < text.size();) {
            width += Advance(NextChar(text, i));
        }
        return static_cast<int>(std::min<long>(width, INT32_MAX));
    }

    void Render(const std::wstring& text, std::uint8_t* coverage, int width, int height, int stride,
                long left) override {
        std::lock_guard<std::mutex> lock(FreeTypeLock());
        const bool cached = sGlyphCacheEnabled.load(std::memory_order_relaxed);
        long pen = -left;
        for (size_t i = 0; i < text.size() && pen < width;) {
            const char32_t c = NextChar(text, i);
            if (cached) {
                const Glyph& glyph = CachedGlyph(c);
                BlitCoverage(glyph.View(), pen + glyph.left, mAscent - glyph.top, coverage, width,
                             height, stride);
            } else if (LoadGlyph(c, true)) {
                const FT_GlyphSlot slot = mFace->glyph;
                BlitCoverage(ViewOf(slot->bitmap), pen + slot->bitmap_left,
                             mAscent - slot->bitmap_top, coverage, width, height, stride);
            }
            pen += Advance(c);
        }
        if (mDesc.underline) {
            DrawUnderline(std::clamp<long>(pen, 0, width), coverage, width, height, stride);
        }
    }

private:
    // A glyph's coverage as rendered: rows pitch bytes apart, one bit or one byte per pixel.
    struct BitmapView {
        const unsigned char* buffer = nullptr;
        long pitch = 0;
        unsigned width = 0;
        unsigned rows = 0;
        bool mono = false;
        bool gray = false;
    };

    // A rendered glyph kept as a byte per pixel, placed relative to the pen and the baseline.
    struct Glyph {
        long left = 0;
        long top = 0;
        unsigned width = 0;
        unsigned rows = 0;
        std::vector<unsigned char> coverage;
        BitmapView View() const {
            return {coverage.data(), static_cast<long>(width), width, rows, false, true};
        }
    };

    static BitmapView ViewOf(const FT_Bitmap& bitmap) {
        return {bitmap.buffer,
                bitmap.pitch,
                bitmap.width,
                bitmap.rows,
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO,
                bitmap.pixel_mode == FT_PIXEL_MODE_GRAY};
    }

    // The glyph of c, rendered on first use; an empty one when it cannot be rendered. Call with
    // the lock held.
    const Glyph& CachedGlyph(char32_t c) {
        const auto found = mGlyphs.find(c);
        if (found != mGlyphs.end()) {
            return found->second;
        }
        if (mGlyphs.size() >= kMaxCachedGlyphs) {
            mGlyphs.clear();
        }
        Glyph glyph;
        if (LoadGlyph(c, true)) {
            const FT_GlyphSlot slot = mFace->glyph;
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = slot->bitmap.width;
            glyph.rows = slot->bitmap.rows;
            glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.rows);
            BlitCoverage(ViewOf(slot->bitmap), 0, 0, glyph.coverage.data(),
                         static_cast<int>(glyph.width), static_cast<int>(glyph.rows),
                         static_cast<int>(glyph.width));
        }
        return mGlyphs.emplace(c, std::move(glyph)).first->second;
    }

    // GDI-like metrics: the Windows ascent and descent of the face when it has them.
    void ComputeMetrics() {
        const FT_Size_Metrics& metrics = mFace->size->metrics;
        int ascent = CeilPixels(metrics.ascender);
        int descent = CeilPixels(-metrics.descender);
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(mFace, FT_SFNT_OS2));
        if (os2 != nullptr && os2->version != 0xFFFF && mFace->units_per_EM != 0) {
            ascent = CeilPixels(FT_MulFix(os2->usWinAscent, metrics.y_scale));
            descent = CeilPixels(FT_MulFix(os2->usWinDescent, metrics.y_scale));
        }
        mAscent = ascent;
        mHeight = ascent + descent;
    }

    // Loads (and with render, renders) the glyph into the face's slot. Call with the lock held.
    bool LoadGlyph(char32_t c, bool render) {
        const FT_UInt index = FT_Get_Char_Index(mFace, c);
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0) {
            return false;
        }
        FT_GlyphSlot slot = mFace->glyph;
        if (mEmbolden && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_EmboldenXY(&slot->outline, 64, 0);
        }
        return !render || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
    }

    // Whole pixels, one more for a synthesized bold. Call with the lock held.
    int Advance(char32_t c) {
        const auto found = mAdvances.find(c);
        if (found != mAdvances.end()) {
            return found->second;
        }
        int advance = 0;
        if (LoadGlyph(c, false)) {
            advance = static_cast<int>((mFace->glyph->advance.x + 32) >> 6) + (mEmbolden ? 1 : 0);
        }
        mAdvances[c] = advance;
        return advance;
    }

    static void BlitCoverage(const BitmapView& bitmap, long left, long top, std::uint8_t* coverage,
                             int width, int height, int stride) {
        // Only the columns that land inside the map.
        const long first = std::max(0L, -left);
        const long last = std::min(static_cast<long>(bitmap.width), width - left);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const long y = top + static_cast<long>(row);
            if (y < 0 || y >= height) {
                continue;
            }
            const unsigned char* source = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
            std::uint8_t* target = coverage + y * stride;
            for (long column = first; column < last; ++column) {
                std::uint8_t value = 0;
                if (bitmap.mono) {
                    value = (source[column >> 3] & (0x80 >> (column & 7))) != 0 ? 255 : 0;
                } else if (bitmap.gray) {
                    value = source[column];
                }
                target[left + column] = std::max(target[left + column], value);
            }
        }
    }

    void DrawUnderline(long right, std::uint8_t* coverage, int width, int height, int stride) {
        const FT_Fixed scale = mFace->size->metrics.y_scale;
        const int below =
            static_cast<int>((-FT_MulFix(mFace->underline_position, scale) + 32) >> 6);
        const int thickness =
            std::max(1, static_cast<int>((FT_MulFix(mFace->underline_thickness, scale) + 32) >> 6));
        const int top = mAscent + std::max(1, below) - thickness / 2;
        for (int y = std::max(0, top); y < std::min(height, top + thickness); ++y) {
            std::fill(coverage + y * stride, coverage + y * stride + std::min<long>(right, width),
                      std::uint8_t{255});
        }
    }

    TextFontDesc mDesc;
    std::string mFamily;
    FT_Face mFace;
    bool mEmbolden;
    int mAscent = 0;
    int mHeight = 0;
    std::map<char32_t, int> mAdvances;
    std::unordered_map<char32_t, Glyph> mGlyphs;
};

}  // namespace

void SetGlyphCacheEnabled(bool enabled) {
    sGlyphCacheEnabled.store(enabled, std::memory_order_relaxed);
}

std::unique_ptr<TextFont> TextFont::Create(const TextFontDesc& desc) {
    if (desc.pixelHeight <= 0) {
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(FreeTypeLock());
    FaceChoice choice;
    if (Library() == nullptr || !ChooseFace(desc, choice)) {
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(Library(), choice.file.c_str(), choice.index, &face) != 0) {
        return nullptr;
    }
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(desc.pixelHeight)) != 0) {
        FT_Done_Face(face);
        return nullptr;
    }
    return std::make_unique<FreeTypeFont>(desc, choice, face);
}

}  // namespace Plat
