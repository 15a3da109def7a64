/*
 * Measures and draws bitmap text from a reference-counted font description shared by copies of a
 * font. PrepareLayers picks the description's layers that match the point size, scale and tags,
 * gives each one an image, and computes ascent, height and spacing. Setters only mark the layers
 * stale; Prepare rebuilds them lazily inside measuring and drawing, under the glyph-table lock.
 * DrawStringEx places every character once per active layer into glyph tables shared by all fonts,
 * chained into buckets by drawing order. It then draws the buckets from lowest to highest,
 * restoring the context's colour, draw mode and colorize flag afterwards.
 */
#include "framework/fonts/ImageFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/app/IntConversion.h"
#include "framework/app/Strings.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {

namespace {

// Drawing orders -128 to 127 map one-to-one onto these buckets.
constexpr int kBuckets = 256;
// A scaled glyph image larger than this is not built: its layer then shows nothing.
constexpr int64_t kMaxScaledPixels = int64_t{1} << 26;

// One glyph of one layer, waiting in its drawing-order bucket.
struct GlyphRecord {
    Image* image;
    int x;
    int y;
    Rect src;
    int drawMode;
    Color color;
    GlyphRecord* next;
};

// Shared by every image font and guarded by the glyph-table lock: drawing a string needs no
// storage of its own.
struct GlyphTables {
    GlyphRecord records[ImageFont::kMaxGlyphs];
    GlyphRecord* first[kBuckets];
    GlyphRecord* last[kBuckets];
};

GlyphTables& Tables() {
    static GlyphTables tables;
    return tables;
}

// Shifts the order by 128 and clamps it. For example, order 5 goes to bucket 133, -200 to bucket
// 0, and 300 to bucket 255.
int BucketOf(int64_t order) {
    return static_cast<int>(std::clamp<int64_t>(order + 128, 0, kBuckets - 1));
}

// (colour x multiplier / 255) + addend per channel, at most 255.
Color GlyphColor(const Color& color, const FontLayer& layer) {
    auto channel = [](int value, int mult, int add) {
        return static_cast<int>(std::min<int64_t>(255, int64_t{value} * mult / 255 + add));
    };
    return Color(channel(color.mRed, layer.mColorMult.mRed, layer.mColorAdd.mRed),
                 channel(color.mGreen, layer.mColorMult.mGreen, layer.mColorAdd.mGreen),
                 channel(color.mBlue, layer.mColorMult.mBlue, layer.mColorAdd.mBlue),
                 channel(color.mAlpha, layer.mColorMult.mAlpha, layer.mColorAdd.mAlpha));
}

}  // namespace

// A layer that owns a scaled image gets its own copy, made through the description's host or else
// the installed one, and points mScaledImage at it. Otherwise it shares the pointer into the
// description's layer image, which lives as long as the shared font data.
ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer),
      mScaledImage(other.mScaledImage),
      mOwnsImage(other.mOwnsImage),
      mScaledCharImageRects(other.mScaledCharImageRects) {
    if (other.mOwnedImage) {
        FontHost* host = mBaseFontLayer->mFontData->mApp;
        mOwnedImage.reset((host != nullptr ? host : FontHost::Get())->CopyImage(mScaledImage));
        mScaledImage = mOwnedImage.get();
    }
}

CriticalSection& ImageFont::GlyphTableLock() {
    static CriticalSection lock;
    return lock;
}

// The AddRef is balanced by the Release in the destructor. After a failed load, PrepareLayers
// returns early and the layer list stays empty. Marking the list valid keeps Prepare from retrying
// on every call.
ImageFont::ImageFont(FontHost* app, const std::string& fontDescFileName) {
    mFontData = new FontData();
    mFontData->AddRef();
    mFontData->Load(app, fontDescFileName);
    mPointSize = mFontData->mDefaultPointSize;
    PrepareLayers();
    mActiveListValid = true;
}

// Active layers point into the shared font data, so copying them is valid. Stale layers are not
// copied; the copy rebuilds them on first use.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other),
      mFontData(other.mFontData),
      mPointSize(other.mPointSize),
      mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid),
      mScale(other.mScale) {
    mFontData->AddRef();
    if (other.mActiveListValid) {
        for (const ActiveFontLayer& active : other.mActiveLayerList) {
            mActiveLayerList.emplace_back(active);
        }
    }
}

ImageFont::~ImageFont() {
    mFontData->Release();
}

Font* ImageFont::Duplicate() {
    return new ImageFont(*this);
}

// Example: font size 24 over layer size 12 gives 24 / 12; a value of 7 becomes 14.
int ImageFont::LayerScale::Apply(int64_t value) const {
    return TruncToInt(static_cast<double>(value) * numerator / denominator);
}

// A layer with point size 0 is drawn at its own size and follows only the font's scale.
ImageFont::LayerScale ImageFont::ScaleOf(const FontLayer& layer) const {
    if (layer.mPointSize == 0) {
        return {mScale, 1.0};
    }
    return {mPointSize * mScale, static_cast<double>(layer.mPointSize)};
}

// A maximum of -1 means no upper bound. A layer with no required tags passes the tag test unless
// an excluded tag is set.
bool ImageFont::IsLayerActive(const FontLayer& layer) const {
    if (mPointSize < layer.mMinPointSize) {
        return false;
    }
    if (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize) {
        return false;
    }
    auto hasTag = [this](const std::string& tag) {
        return std::find(mTagVector.begin(), mTagVector.end(), tag) != mTagVector.end();
    };
    return std::all_of(layer.mRequiredTags.begin(), layer.mRequiredTags.end(), hasTag) &&
           std::none_of(layer.mExcludedTags.begin(), layer.mExcludedTags.end(), hasTag);
}

// Lays the scaled glyphs side by side in one row, each at the running width. Example: widths 10
// and 6 at factor 1.5 become 15 at x 0 and 9 at x 15. The result is a 24-wide image as tall as the
// tallest glyph.
void ImageFont::BuildScaledImage(ActiveFontLayer& active, const LayerScale& scale) {
    const FontLayer& layer = *active.mBaseFontLayer;
    int64_t totalWidth = 0;
    int maxHeight = 0;
    for (const auto& [c, data] : layer.mCharData) {
        const int width = std::max(0, scale.Apply(data.mImageRect.mWidth));
        const int height = std::max(0, scale.Apply(data.mImageRect.mHeight));
        active.mScaledCharImageRects[c] = Rect(ClampToInt(totalWidth), 0, width, height);
        totalWidth += width;
        maxHeight = std::max(maxHeight, height);
    }
    auto image = std::make_unique<MemoryImage>();
    // A hostile description can make both sizes huge: the width is clamped before the multiply
    // so that the product stays within 64 bits (2^26 + 1 times at most 2^31).
    const int64_t clampedWidth = std::min(totalWidth, kMaxScaledPixels + 1);
    // When the image would be too large, the rectangles are cleared so that CharRect returns empty
    // ones. The layer then keeps an empty owned image and draws nothing.
    if (clampedWidth > kMaxScaledPixels || clampedWidth * maxHeight > kMaxScaledPixels) {
        active.mScaledCharImageRects.clear();
    } else {
        image->Create(static_cast<int>(totalWidth), maxHeight);
        if (Image* source = layer.mImage.GetImage()) {
            Graphics g(image.get());
            for (const auto& [c, data] : layer.mCharData) {
                g.DrawImage(source, active.mScaledCharImageRects[c], data.mImageRect);
            }
        }
        image->Palletize();
    }
    // The unique pointer frees the image together with the active layer; mScaledImage is the raw
    // view used for drawing.
    active.mScaledImage = image.get();
    active.mOwnedImage = std::move(image);
    active.mOwnsImage = true;
}

// Ascent and height take the largest value over the active layers. Padding takes the smallest and
// the spacing offset the largest. The first active layer seeds both, so the zero reset does not
// bias them.
void ImageFont::PrepareLayers() {
    if (!mFontData->mInitialized) {
        return;
    }
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    for (const FontLayer& layer : mFontData->mFontLayerList) {
        if (!IsLayerActive(layer)) {
            continue;
        }
        const bool first = mActiveLayerList.empty();
        ActiveFontLayer& active = mActiveLayerList.emplace_back();
        active.mBaseFontLayer = &layer;
        const LayerScale scale = ScaleOf(layer);
        // A layer whose point size is 0 or equals the font's, at scale 1, uses the description's
        // image and rectangles unchanged.
        if (mScale != 1.0 || (layer.mPointSize != 0 && layer.mPointSize != mPointSize)) {
            BuildScaledImage(active, scale);
        } else {
            active.mScaledImage = layer.mImage.GetImage();
            for (const auto& [c, data] : layer.mCharData) {
                active.mScaledCharImageRects[c] = data.mImageRect;
            }
        }

        // A layer height of 0 falls back to the layer's default height.
        const int height = layer.mHeight != 0 ? layer.mHeight : layer.mDefaultHeight;
        mAscent = std::max(mAscent, scale.Apply(layer.mAscent));
        mHeight = std::max(mHeight, scale.Apply(height));
        const int padding = scale.Apply(layer.mAscentPadding);
        const int spacingOffset = scale.Apply(layer.mLineSpacingOffset);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? spacingOffset : std::max(mLineSpacingOffset, spacingOffset);
    }
}

void ImageFont::Prepare() {
    if (!mActiveListValid) {
        PrepareLayers();
        mActiveListValid = true;
    }
}

int ImageFont::CharWidth(wchar_t c) {
    return CharWidthKern(c, 0);
}

// Returns the widest, over all active layers, of the scaled advance plus the kerning from the
// previous character to c and the layer spacing. A previous of 0 (the first character) adds
// nothing.
int ImageFont::CharWidthKern(wchar_t c, wchar_t previous) {
    ScopedLock lock(GlyphTableLock());
    Prepare();
    int64_t widest = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer& layer = *active.mBaseFontLayer;
        const LayerScale scale = ScaleOf(layer);
        const int width = scale.Apply(layer.FindCharData(c).mWidth);
        const int kerning =
            previous == 0
                ? 0
                : scale.Apply(int64_t{layer.FindCharData(previous).GetKerning(c)} + layer.mSpacing);
        widest = std::max(widest, int64_t{width} + kerning);
    }
    return ClampToInt(widest);
}

// Sums the per-character widths in 64 bits and clamps once. CharWidthKern takes the same lock
// again on this thread.
int ImageFont::StringWidth(const std::wstring& text) {
    ScopedLock lock(GlyphTableLock());
    int64_t width = 0;
    wchar_t previous = 0;
    for (wchar_t c : text) {
        width += CharWidthKern(c, previous);
        previous = c;
    }
    return ClampToInt(width);
}

void ImageFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                           const Rect& clipRect) {
    DrawStringEx(g, x, y, text, color, &clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::wstring& text,
                             const Color& color, const Rect* /*clipRect*/,
                             std::vector<Rect>* drawnAreas, int* width) {
    ScopedLock lock(GlyphTableLock());
    GlyphTables& tables = Tables();
    // The tables are shared by all fonts, so every call starts with empty buckets. Records are
    // simply overwritten.
    std::fill(std::begin(tables.first), std::end(tables.first), nullptr);
    std::fill(std::begin(tables.last), std::end(tables.last), nullptr);
    if (drawnAreas != nullptr) {
        drawnAreas->clear();
    }
    if (!mFontData->mInitialized) {
        if (width != nullptr) {
            *width = 0;
        }
        return;
    }
    Prepare();
    // Colorizing makes each glyph take the colour set per record below.
    const bool colorizeImages = g->GetColorizeImages();
    g->SetColorizeImages(true);

    int used = 0;
    int64_t pen = x;
    // Once kMaxGlyphs records are used, the rest of the text is dropped.
    for (size_t i = 0; i < text.size() && used < kMaxGlyphs; ++i) {
        const wchar_t c = text[i];
        const wchar_t next = i + 1 < text.size() ? text[i + 1] : 0;
        int64_t newPen = pen;
        bool full = false;
        for (const ActiveFontLayer& active : mActiveLayerList) {
            const FontLayer& layer = *active.mBaseFontLayer;
            const CharData& data = layer.FindCharData(c);
            const LayerScale scale = ScaleOf(layer);
            // Kerning looks ahead to the next character here, where measuring looks back to the
            // previous one. A pair therefore adds the same amount either way, and the last
            // character gets none.
            const int64_t kerning = next == 0 ? 0 : int64_t{data.GetKerning(next)} + layer.mSpacing;
            int64_t glyphX;
            int64_t glyphY;
            int64_t advance;
            int64_t extra;
            // When scaled, the offsets are summed before scaling and truncated once. Example:
            // layer offset 1 and glyph offset 2 at factor 2 give 6.
            if (scale.Factor() == 1.0) {
                glyphX = pen + layer.mOffsetX + data.mOffsetX;
                glyphY = int64_t{y} - layer.mAscent + layer.mOffsetY + data.mOffsetY;
                advance = data.mWidth;
                extra = kerning;
            } else {
                const double factor = scale.Factor();
                glyphX = pen +
                         TruncToInt((static_cast<double>(data.mOffsetX) + layer.mOffsetX) * factor);
                glyphY = y - int64_t{TruncToInt((static_cast<double>(layer.mAscent) -
                                                 layer.mOffsetY - data.mOffsetY) *
                                                factor)};
                advance = TruncToInt(data.mWidth * factor);
                extra = TruncToInt(static_cast<double>(kerning) * factor);
            }
            // A character whose layers do not all fit does not advance the pen or the width.
            // Records already placed for its earlier layers stay in the buckets and are drawn.
            if (used == kMaxGlyphs) {
                full = true;
                break;
            }
            // The drawing order is the glyph's own order plus its layer's base order.
            const int bucket = BucketOf(int64_t{data.mOrder} + layer.mBaseOrder);
            GlyphRecord& record = tables.records[used++];
            record = {active.mScaledImage,
                      ClampToInt(glyphX),
                      ClampToInt(glyphY),
                      active.CharRect(c),
                      layer.mDrawMode,
                      GlyphColor(color, layer),
                      nullptr};
            // Appending at the tail keeps text order within a bucket, then layer order for each
            // character.
            if (tables.last[bucket] != nullptr) {
                tables.last[bucket]->next = &record;
            } else {
                tables.first[bucket] = &record;
            }
            tables.last[bucket] = &record;
            if (drawnAreas != nullptr) {
                drawnAreas->emplace_back(record.x, record.y, record.src.mWidth, record.src.mHeight);
            }
            // The pen moves by the largest advance over the layers. Example: advances 10 + 1 and
            // 12 + 0 move it 12.
            newPen = std::max(newPen, pen + advance + extra);
        }
        if (full) {
            break;
        }
        pen = newPen;
    }
    if (width != nullptr) {
        *width = ClampToInt(pen - x);
    }

    const Color contextColor = g->GetColor();
    // Buckets run from lowest order to highest, so lower orders end up underneath.
    for (GlyphRecord* first : tables.first) {
        for (GlyphRecord* record = first; record != nullptr; record = record->next) {
            const int drawMode = g->GetDrawMode();
            // A record's draw mode of -1 keeps the context's mode; any other applies to this glyph
            // only.
            if (record->drawMode != -1) {
                g->SetDrawMode(record->drawMode);
            }
            g->SetColor(record->color);
            // A layer without an image still moves the pen and reports areas, but draws nothing.
            if (record->image != nullptr) {
                g->DrawImage(record->image, record->x, record->y, record->src);
            }
            g->SetDrawMode(drawMode);
        }
    }
    g->SetColor(contextColor);
    g->SetColorizeImages(colorizeImages);
}

// Only marks the layers stale; the next measurement or drawing rebuilds them.
void ImageFont::SetPointSize(int pointSize) {
    mPointSize = pointSize;
    InvalidateLayers();
}

int ImageFont::GetPointSize() {
    return mPointSize;
}

void ImageFont::SetScale(double scale) {
    mScale = scale;
    InvalidateLayers();
}

int ImageFont::GetDefaultPointSize() {
    return mFontData->mDefaultPointSize;
}

// Returns false for a tag already present in any case. A new tag invalidates the layers, since
// tags decide which layers are active.
bool ImageFont::AddTag(const std::string& tag) {
    const std::string upper = ToUpper(tag);
    if (HasTag(upper)) {
        return false;
    }
    mTagVector.push_back(upper);
    InvalidateLayers();
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag) {
    const auto found = std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag));
    if (found == mTagVector.end()) {
        return false;
    }
    mTagVector.erase(found);
    InvalidateLayers();
    return true;
}

bool ImageFont::HasTag(const std::string& tag) {
    return std::find(mTagVector.begin(), mTagVector.end(), ToUpper(tag)) != mTagVector.end();
}

// An unknown name gives an empty string.
std::wstring ImageFont::GetDefine(const std::wstring& name) {
    const DataElement* define = mFontData->FindDefine(name);
    return define != nullptr ? ToDisplayText(*define) : std::wstring();
}

}  // namespace Zest
