// The parsed content of one font description: the layers of a bitmap font, each with its glyph
// image, per-character rectangles, widths, offsets, kerning and drawing order, colours, metrics,
// and the tags and point sizes for which it applies. Shared by reference count between an image
// font and its copies.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "framework/fonts/DescParser.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/SharedImageHandle.h"

namespace Zest {

class FontData;
class FontHost;

struct CharData {
    Rect mImageRect;
    int mOffsetX = 0;
    int mOffsetY = 0;
    // Extra advance after this character when the given character follows it.
    std::map<wchar_t, int8_t> mKerningPairs;
    int mWidth = 0;
    int mOrder = 0;

    int GetKerning(wchar_t next) const {
        const auto found = mKerningPairs.find(next);
        return found != mKerningPairs.end() ? found->second : 0;
    }
};

struct FontLayer {
    // A character the layer does not describe: every field zero.
    static const CharData kNoChar;

    // Measuring and drawing read through this and never insert, so that fonts sharing the data
    // on several threads only ever read it.
    const CharData& FindCharData(wchar_t c) const {
        const auto found = mCharData.find(c);
        return found != mCharData.end() ? found->second : kNoChar;
    }

    FontData* mFontData = nullptr;
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    std::map<wchar_t, CharData> mCharData;
    Color mColorMult{255, 255, 255, 255};
    Color mColorAdd{0, 0, 0, 0};
    SharedImageHandle mImage;
    // -1 leaves the drawing context's mode; 0 normal, 1 additive.
    int mDrawMode = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;  // -1: no maximum
    int mPointSize = 0;      // 0: drawn at the font's scale only
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;  // 0: use mDefaultHeight
    int mDefaultHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParser {
public:
    // Character records and kerning pairs all layers together may hold.
    static constexpr size_t kMaxRecords = size_t{1} << 18;

    FontData() = default;
    ~FontData() override = default;

    void AddRef() { mRefCount.fetch_add(1); }
    // Deletes the font data when the last reference goes.
    void Release();

    // Loads the description once; false only when already initialized. Whether the description
    // loaded is mInitialized. A null host means the installed one.
    bool Load(FontHost* host, const std::string& fontDescFileName);

    // Shows the message with the error header, line and command text; always false.
    bool Error(const std::wstring& message) override;
    bool HandleCommand(ListDataElement* params) override;

    bool GetLayer(const DataElement* element, FontLayer*& layer);
    bool DataToColor(const DataElement* element, Color& color);

    bool mInitialized = false;
    std::atomic<int> mRefCount{0};
    FontHost* mApp = nullptr;
    int mDefaultPointSize = 0;
    std::list<FontLayer> mFontLayerList;
    std::map<std::string, FontLayer*> mFontLayerMap;
    std::string mSourceFile;
    std::wstring mFontErrorHeader;

private:
    using Params = std::vector<const DataElement*>;
    struct Command;
    enum class EntryResult { kApplied, kSkipped, kFailed };
    static const Command kCommands[];

    // The skeleton of the commands that set one value per character: reads the layer, the
    // character texts (each keyLength long) and the values, checks their counts, runs before on
    // the layer, applies each entry, runs after, and reports skipped entries last.
    template <typename Value, typename Apply, typename Before, typename After>
    bool SetCharValues(const Params& p, size_t keyLength, Apply apply, Before before, After after);
    bool ReadValues(const DataElement* element, std::vector<int>& values, ListDataElement& holder);
    bool ReadValues(const DataElement* element, std::vector<const DataElement*>& values,
                    ListDataElement& holder);
    // The character's record in the layer, made when it has none; null when the records would
    // grow beyond their bound.
    CharData* CharRecord(FontLayer& layer, wchar_t c);
    bool SpendRecords(size_t count);
    bool InvalidType();
    FontLayer& AddLayer(const std::wstring& name, const FontLayer* copyFrom);

    bool CmdDefine(const Params& p);
    bool CmdCreateHorzSpanRectList(const Params& p);
    bool CmdSetDefaultPointSize(const Params& p);
    bool CmdCreateLayer(const Params& p);
    bool CmdCreateLayerFrom(const Params& p);
    template <std::vector<std::string> FontLayer::*Tags>
    bool CmdLayerTags(const Params& p);
    bool CmdLayerPointRange(const Params& p);
    template <int FontLayer::*Field>
    bool CmdLayerInt(const Params& p);
    bool CmdLayerSetImage(const Params& p);
    bool CmdLayerSetDrawMode(const Params& p);
    template <Color FontLayer::*Field>
    bool CmdLayerColor(const Params& p);
    bool CmdLayerSetOffset(const Params& p);
    template <int CharData::*Field>
    bool CmdCharInts(const Params& p);
    bool CmdLayerSetImageMap(const Params& p);
    bool CmdLayerSetCharOffsets(const Params& p);
    bool CmdLayerSetKerningPairs(const Params& p);
    bool CmdAccept(const Params& p);

    size_t mRecords = 0;
};

}  // namespace Zest
