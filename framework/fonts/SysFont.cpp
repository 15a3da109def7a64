#include "framework/fonts/SysFont.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "framework/app/IntConversion.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Text.h"

namespace Zest {

namespace {

constexpr int kDefaultDpi = 96;
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;

uint32_t ClampChannel(int value) {
    return static_cast<uint32_t>(std::clamp(value, 0, 255));
}

}  // namespace

SysFont::SysFont(const std::string& faceName, int pointSize, bool bold, bool italics,
                 bool underline) {
    Init(FontHost::Get(), faceName, pointSize, 0, bold, italics, underline, false);
}

SysFont::SysFont(FontHost* app, const std::string& faceName, int pointSize, int charSet, bool bold,
                 bool italics, bool underline) {
    Init(app != nullptr ? app : FontHost::Get(), faceName, pointSize, charSet, bold, italics,
         underline, true);
}

SysFont::SysFont(const SysFont& other) : Font(other), mApp(other.mApp), mCharSet(other.mCharSet) {
    if (other.mHFont) {
        mHFont = Plat::TextFont::Create(other.mHFont->Desc());
    }
}

SysFont::~SysFont() = default;

Font* SysFont::Duplicate() {
    return new SysFont(*this);
}

int SysFont::PointsToPixels(int pointSize, int dpi) {
    const int64_t product = int64_t{pointSize} * dpi;
    const int64_t rounded = product >= 0 ? (product + 36) / 72 : (product - 36) / 72;
    return ClampToInt(rounded);
}

void SysFont::Init(FontHost* app, const std::string& faceName, int pointSize, int charSet,
                   bool bold, bool italics, bool underline, bool useDpi) {
    mApp = app;
    mCharSet = charSet;
    Plat::TextFontDesc desc;
    desc.faceName = faceName;
    desc.pixelHeight = PointsToPixels(pointSize, useDpi ? app->GetScreenDpi() : kDefaultDpi);
    desc.weight = bold ? kWeightBold : kWeightNormal;
    desc.italic = italics;
    desc.underline = underline;
    mHFont = Plat::TextFont::Create(desc);
    if (mHFont) {
        mAscent = mHFont->Ascent();
        mHeight = mHFont->Height();
    }
}

int SysFont::StringWidth(const std::wstring& text) {
    return mHFont ? mHFont->Width(text) : 0;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                         const Rect& /*clipRect*/) {
    // An empty text, a context without a target (the shared empty image) or a font that could
    // not be made draw nothing.
    if (text.empty() || !mHFont || g->mDestImage == nullptr || g->mDestImage->GetWidth() <= 0 ||
        g->mDestImage->GetHeight() <= 0) {
        return;
    }
    const int width = StringWidth(text);
    const int height = mHeight;
    if (width <= 0 || height <= 0 || height > kMaxImageSide) {
        return;
    }
    // The line goes through images no larger than an image may be, side by side; slices that
    // lie wholly outside the clip are not rendered.
    const int sliceWidth =
        static_cast<int>(std::min<int64_t>(kMaxImageSide, kMaxImagePixels / height));
    const double lineLeft = static_cast<double>(x) + g->mTransX;
    const Rect& clip = g->mClipRect;
    for (int64_t left = 0; left < width; left += sliceWidth) {
        const int64_t sliceX = x + left;
        const int w = static_cast<int>(std::min<int64_t>(sliceWidth, width - left));
        if (sliceX > INT32_MAX || lineLeft + static_cast<double>(left + w) < clip.mX - 1.0 ||
            lineLeft + static_cast<double>(left) >
                clip.mX + static_cast<double>(clip.mWidth) + 1.0) {
            continue;
        }
        DrawSlice(g, static_cast<int>(sliceX), y, text, color, static_cast<long>(left), w);
    }
}

void SysFont::DrawSlice(Graphics* g, int x, int y, const std::wstring& text, const Color& color,
                        long left, int width) {
    const int height = mHeight;
    std::vector<uint8_t> coverage(static_cast<size_t>(width) * height, 0);
    mHFont->Render(text, coverage.data(), width, height, width, left);

    // Straight alpha: untouched pixels are transparent, covered ones carry the text colour with
    // the coverage as alpha.
    const uint32_t rgb = (ClampChannel(color.mRed) << 16) | (ClampChannel(color.mGreen) << 8) |
                         ClampChannel(color.mBlue);
    MemoryImage image;
    image.Create(width, height);
    uint32_t* bits = image.GetArgbBits();
    for (size_t i = 0; i < coverage.size(); ++i) {
        bits[i] = coverage[i] == 0 ? 0 : (uint32_t{coverage[i]} << 24) | rgb;
    }
    image.BitsChanged();
    // The baseline may lie anywhere a layout put it: the top saturates at the end of the range.
    g->DrawImage(&image, x, ClampToInt(int64_t{y} - mAscent));
}

}  // namespace Zest
