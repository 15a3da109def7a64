/*
 * Runs the commands of a font description and builds the layers of a bitmap font from them.
 * HandleCommand looks up each command by name, case-insensitively, in kCommands, checks its
 * parameter count and calls the member handler. Layers live in mFontLayerList, a std::list, so the
 * FontLayer pointers kept in mFontLayerMap stay valid as more layers are added. New character
 * records, kerning pairs and copied layers all draw on the single budget in mRecords. Every
 * failure goes through Error, which shows the message through the host.
 */
#include "framework/fonts/FontData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "framework/app/IntConversion.h"
#include "framework/app/Paths.h"
#include "framework/app/Strings.h"
#include "framework/fonts/FontHost.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {

// Default-constructed, so every field is zero or empty; FindCharData returns it for characters a
// layer does not describe.
const CharData FontLayer::kNoChar{};

namespace {

// Parameter count in kCommands that switches off the count check in HandleCommand.
constexpr int kAnyParams = -1;

// Only valid for a non-list element, because the cast is not checked; most callers test mIsList
// first.
const std::wstring& TextOf(const DataElement* element) {
    return static_cast<const SingleDataElement*>(element)->mValue;
}

// An integer parameter: its own text, defines are not looked up.
bool ToInt(const DataElement* element, int& value) {
    return !element->mIsList && WStringToInt(TextOf(element), value);
}

// Layer names and tags are both upper-cased and then narrowed, so "main" and "Main" give the same
// key.
std::string LayerKey(const std::wstring& name) {
    return ToNarrowString(ToUpperWide(name));
}

bool EqualNoCase(const std::wstring& a, const wchar_t* b) {
    return ToUpperWide(a) == ToUpperWide(b);
}

// Treats a path such as "C:\fonts\a.png" as absolute, so it is not resolved against the
// description's directory.
bool HasDrive(const std::string& path) {
    return path.size() >= 2 && path[1] == ':';
}

// A fraction of full intensity scaled to 0-255, truncated toward zero; false when the value
// cannot be an int.
bool FractionToChannel(double fraction, int& channel) {
    // For example 0.5 gives 127.5, which becomes 127, and 1.0 gives 255; values above 1 are not
    // clamped, so 2.0 gives 510.
    const double scaled = fraction * 255;
    // Tested before the cast because converting an out-of-range double to int is undefined; NaN
    // also fails here, since every comparison with NaN is false.
    if (!(scaled > -2147483648.0 && scaled < 2147483648.0)) {
        return false;
    }
    channel = static_cast<int>(scaled);
    return true;
}

}  // namespace

// One row of the dispatch table: the name, the parameter count not counting the name itself, and
// the handler.
struct FontData::Command {
    const wchar_t* mName;
    int mParamCount;
    bool (FontData::*mHandler)(const Params& p);
};

// Dispatch order matters only in that the first matching name wins.
const FontData::Command FontData::kCommands[] = {
    {L"Define", 2, &FontData::CmdDefine},
    {L"CreateHorzSpanRectList", 3, &FontData::CmdCreateHorzSpanRectList},
    {L"SetDefaultPointSize", 1, &FontData::CmdSetDefaultPointSize},
    {L"CreateLayer", 1, &FontData::CmdCreateLayer},
    {L"CreateLayerFrom", 2, &FontData::CmdCreateLayerFrom},
    {L"LayerRequireTags", 2, &FontData::CmdLayerTags<&FontLayer::mRequiredTags>},
    {L"LayerExcludeTags", 2, &FontData::CmdLayerTags<&FontLayer::mExcludedTags>},
    {L"LayerPointRange", 3, &FontData::CmdLayerPointRange},
    {L"LayerSetPointSize", 2, &FontData::CmdLayerInt<&FontLayer::mPointSize>},
    {L"LayerSetHeight", 2, &FontData::CmdLayerInt<&FontLayer::mHeight>},
    {L"LayerSetImage", 2, &FontData::CmdLayerSetImage},
    {L"LayerSetDrawMode", 2, &FontData::CmdLayerSetDrawMode},
    {L"LayerSetColorMult", 2, &FontData::CmdLayerColor<&FontLayer::mColorMult>},
    {L"LayerSetColorAdd", 2, &FontData::CmdLayerColor<&FontLayer::mColorAdd>},
    {L"LayerSetAscent", 2, &FontData::CmdLayerInt<&FontLayer::mAscent>},
    {L"LayerSetAscentPadding", 2, &FontData::CmdLayerInt<&FontLayer::mAscentPadding>},
    {L"LayerSetLineSpacingOffset", 2, &FontData::CmdLayerInt<&FontLayer::mLineSpacingOffset>},
    {L"LayerSetOffset", 2, &FontData::CmdLayerSetOffset},
    {L"LayerSetCharWidths", 3, &FontData::CmdCharInts<&CharData::mWidth>},
    {L"LayerSetSpacing", 2, &FontData::CmdLayerInt<&FontLayer::mSpacing>},
    {L"LayerSetImageMap", 3, &FontData::CmdLayerSetImageMap},
    {L"LayerSetCharOffsets", 3, &FontData::CmdLayerSetCharOffsets},
    {L"LayerSetKerningPairs", 3, &FontData::CmdLayerSetKerningPairs},
    {L"LayerSetBaseOrder", 2, &FontData::CmdLayerInt<&FontLayer::mBaseOrder>},
    {L"LayerSetCharOrders", 3, &FontData::CmdCharInts<&CharData::mOrder>},
    {L"LayerSetCharOffsetsShift", kAnyParams, &FontData::CmdAccept},
};

// fetch_sub returns the previous count, so 1 means this call dropped the last reference; the
// object must therefore have been made with new.
void FontData::Release() {
    if (mRefCount.fetch_sub(1) == 1) {
        delete this;
    }
}

// Calling it a second time returns false and leaves the loaded data untouched.
bool FontData::Load(FontHost* host, const std::string& fontDescFileName) {
    if (mInitialized) {
        return false;
    }
    // Set before loading so that Error can already show messages during LoadDescriptor.
    mApp = host != nullptr ? host : FontHost::Get();
    mFontErrorHeader = L"Font Descriptor Error in " + ToWideString(fontDescFileName) + L"\r\n";
    // Kept so that LayerSetImage can resolve relative image paths against this file's directory.
    mSourceFile = fontDescFileName;
    // A failed load still returns true; callers must read mInitialized to learn whether it worked.
    mInitialized = LoadDescriptor(fontDescFileName);
    return true;
}

// The message is stored even when there is no host to show it.
bool FontData::Error(const std::wstring& message) {
    mError = message;
    if (mApp == nullptr) {
        return false;
    }
    std::wstring text = mFontErrorHeader + message;
    if (!mCurrentLine.empty()) {
        text += L" on Line " + FormatWideString(L"%d:\r\n\r\n", mCurrentLineNum) + mCurrentLine;
    }
    mApp->ShowFatalErrorWide(text);
    return false;
}

bool FontData::InvalidType() {
    return Error(L"Invalid Paramater Type");
}

// Element 0 is the command name. It is kept in Params, so handlers read their parameters from p[1]
// onward.
bool FontData::HandleCommand(ListDataElement* params) {
    const std::wstring& name = TextOf(params->mElementVector.front().get());
    for (const Command& command : kCommands) {
        if (!EqualNoCase(name, command.mName)) {
            continue;
        }
        Params p;
        for (const auto& element : params->mElementVector) {
            p.push_back(element.get());
        }
        // For example, "LayerSetOffset Main (2, 3)" gives three elements, which equals the table
        // count 2 plus one for the name.
        if (command.mParamCount != kAnyParams &&
            p.size() != static_cast<size_t>(command.mParamCount) + 1) {
            return Error(L"Invalid Number of Parameters");
        }
        return (this->*command.mHandler)(p);
    }
    return Error(L"Unknown Command");
}

// A list is rejected without a message, and callers report it as InvalidType. The name is looked
// up as given, without substituting defines.
bool FontData::GetLayer(const DataElement* element, FontLayer*& layer) {
    layer = nullptr;
    if (element->mIsList) {
        return false;
    }
    const auto found = mFontLayerMap.find(LayerKey(TextOf(element)));
    if (found == mFontLayerMap.end()) {
        return Error(L"Undefined Layer");
    }
    layer = found->second;
    return true;
}

// In list form, four fractions go through FractionToChannel and into the four-argument Color
// constructor, so (1, 0.5, 0, 1) gives 255, 127, 0, 255. A single value must be one integer, which
// is handed whole to Color's integer constructor.
bool FontData::DataToColor(const DataElement* element, Color& color) {
    if (element->mIsList) {
        std::vector<double> channels;
        if (!DataToDoubleVector(element, channels) || channels.size() != 4) {
            return false;
        }
        int rgba[4];
        for (size_t i = 0; i < 4; ++i) {
            if (!FractionToChannel(channels[i], rgba[i])) {
                return false;
            }
        }
        color = Color(rgba[0], rgba[1], rgba[2], rgba[3]);
        return true;
    }
    int argb = 0;
    if (!WStringToInt(TextOf(element), argb)) {
        return false;
    }
    color = Color(argb);
    return true;
}

// Written as a subtraction so that a huge count cannot overflow mRecords + count. mRecords never
// exceeds kMaxRecords, so the subtraction cannot wrap.
bool FontData::SpendRecords(size_t count) {
    if (count > kMaxRecords - mRecords) {
        return Error(L"Description Too Large");
    }
    mRecords += count;
    return true;
}

// A character that already has a record costs nothing; only an insertion spends one record.
CharData* FontData::CharRecord(FontLayer& layer, wchar_t c) {
    const auto found = layer.mCharData.find(c);
    if (found != layer.mCharData.end()) {
        return &found->second;
    }
    if (!SpendRecords(1)) {
        return nullptr;
    }
    return &layer.mCharData[c];
}

FontLayer& FontData::AddLayer(const std::wstring& name, const FontLayer* copyFrom) {
    // A copy brings along the source's character data, tags, image handle and metrics.
    FontLayer& layer = copyFrom != nullptr ? mFontLayerList.emplace_back(*copyFrom)
                                           : mFontLayerList.emplace_back();
    // Set again after copying, because a copied layer would otherwise carry the source layer's
    // owner.
    layer.mFontData = this;
    const std::string key = LayerKey(name);
    if (mFontLayerMap.count(key) != 0) {
        // The layer stays in the list without a name; loading goes on.
        Error(L"Layer Already Exists");
    } else {
        mFontLayerMap[key] = &layer;
    }
    return layer;
}

// Chosen when Value is int; the holder is not needed because the integers are copied out.
bool FontData::ReadValues(const DataElement* element, std::vector<int>& values,
                          ListDataElement& /*holder*/) {
    return DataToIntVector(element, values);
}

// The returned pointers point into holder, so holder must outlive values; SetCharValues keeps both
// in the same scope.
bool FontData::ReadValues(const DataElement* element, std::vector<const DataElement*>& values,
                          ListDataElement& holder) {
    if (!GetList(element, &holder)) {
        return false;
    }
    for (const auto& value : holder.mElementVector) {
        values.push_back(value.get());
    }
    return true;
}

// Keys of the wrong length are skipped rather than failing at once. For example, with keyLength 1
// and keys ("A", "BC", "D"), A and D are applied and then Invalid Paramater Type is reported. A
// kFailed entry stops at once: earlier entries stay applied and after is not run.
template <typename Value, typename Apply, typename Before, typename After>
bool FontData::SetCharValues(const Params& p, size_t keyLength, Apply apply, Before before,
                             After after) {
    FontLayer* layer = nullptr;
    std::vector<std::wstring> keys;
    std::vector<Value> values;
    ListDataElement holder;
    if (!GetLayer(p[1], layer) || !DataToStringVector(p[2], keys) ||
        !ReadValues(p[3], values, holder)) {
        return InvalidType();
    }
    if (keys.size() != values.size()) {
        return Error(L"List Size Mismatch");
    }
    if (!before(*layer)) {
        return false;
    }
    bool skipped = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].size() != keyLength) {
            skipped = true;
            continue;
        }
        switch (apply(*layer, keys[i], values[i])) {
            case EntryResult::kApplied:
                break;
            case EntryResult::kSkipped:
                skipped = true;
                break;
            case EntryResult::kFailed:
                return false;
        }
    }
    after(*layer);
    return skipped ? InvalidType() : true;
}

// The name must be a single non-literal value, so "Define 5 x" is rejected.
bool FontData::CmdDefine(const Params& p) {
    if (p[1]->mIsList || IsImmediate(TextOf(p[1]))) {
        return InvalidType();
    }
    const std::wstring& name = TextOf(p[1]);
    // Removed before the value is converted, so a value that names this same define keeps the name
    // as plain text instead of taking the old value. If a later step fails, the old define is gone
    // all the same.
    RemoveDefine(name);
    std::unique_ptr<DataElement> value;
    if (p[2]->mIsList) {
        auto list = std::make_unique<ListDataElement>();
        if (!DataToList(static_cast<const ListDataElement*>(p[2]), list.get())) {
            return false;
        }
        value = std::move(list);
    } else if (const DataElement* define = FindDefine(TextOf(p[2]))) {
        value.reset(define->Duplicate());
    } else {
        value = std::make_unique<SingleDataElement>(TextOf(p[2]));
    }
    return SetDefine(name, std::move(value));
}

// Parameters are a define name, a rectangle (x, y, w, h) and a list of widths. Each width makes
// one span, and x moves on after each one: rectangle (10, 0, 0, 20) with widths (5, 7) gives (10,
// 0, 5, 20) and (15, 0, 7, 20).
bool FontData::CmdCreateHorzSpanRectList(const Params& p) {
    std::vector<int> rect;
    std::vector<int> widths;
    if (p[1]->mIsList || !DataToIntVector(p[2], rect) || rect.size() != 4 ||
        !DataToIntVector(p[3], widths)) {
        return InvalidType();
    }
    auto list = std::make_unique<ListDataElement>();
    // Wrapping sums, as plain int arithmetic would give, without overflowing.
    uint32_t x = static_cast<uint32_t>(rect[0]);
    for (int width : widths) {
        auto* span = new ListDataElement();
        list->Append(span);
        for (int value : {static_cast<int>(x), rect[1], width, rect[3]}) {
            span->Append(new SingleDataElement(FormatWideString(L"%d", value)));
        }
        x += static_cast<uint32_t>(width);
    }
    return SetDefine(TextOf(p[1]), std::move(list));
}

// A list, or text that is not an integer, is rejected and leaves the previous default in place.
bool FontData::CmdSetDefaultPointSize(const Params& p) {
    if (!ToInt(p[1], mDefaultPointSize)) {
        return InvalidType();
    }
    return true;
}

bool FontData::CmdCreateLayer(const Params& p) {
    if (p[1]->mIsList) {
        return InvalidType();
    }
    AddLayer(TextOf(p[1]), nullptr);
    return true;
}

// The copy is charged for the source's records before it is made. For example, 3 characters
// holding 2 kerning pairs in total cost 5. If the budget runs out, no layer is created.
bool FontData::CmdCreateLayerFrom(const Params& p) {
    FontLayer* source = nullptr;
    if (p[1]->mIsList || !GetLayer(p[2], source)) {
        return InvalidType();
    }
    size_t records = source->mCharData.size();
    for (const auto& [c, data] : source->mCharData) {
        records += data.mKerningPairs.size();
    }
    if (!SpendRecords(records)) {
        return false;
    }
    AddLayer(TextOf(p[1]), source);
    return true;
}

// Each call adds to the tags already set, so repeated commands accumulate. Tags are stored in the
// same upper-cased form as layer keys.
template <std::vector<std::string> FontLayer::*Tags>
bool FontData::CmdLayerTags(const Params& p) {
    FontLayer* layer = nullptr;
    std::vector<std::wstring> tags;
    if (!GetLayer(p[1], layer) || !DataToStringVector(p[2], tags)) {
        return InvalidType();
    }
    for (const auto& tag : tags) {
        (layer->*Tags).push_back(LayerKey(tag));
    }
    return true;
}

// The minimum and the maximum are stored as given, with no check of their order.
bool FontData::CmdLayerPointRange(const Params& p) {
    FontLayer* layer = nullptr;
    int minimum = 0;
    int maximum = 0;
    if (!GetLayer(p[1], layer) || !ToInt(p[2], minimum) || !ToInt(p[3], maximum)) {
        return InvalidType();
    }
    layer->mMinPointSize = minimum;
    layer->mMaxPointSize = maximum;
    return true;
}

// One handler serves every plain integer field of a layer, chosen in kCommands by the member
// pointer.
template <int FontLayer::*Field>
bool FontData::CmdLayerInt(const Params& p) {
    FontLayer* layer = nullptr;
    int value = 0;
    if (!GetLayer(p[1], layer) || !ToInt(p[2], value)) {
        return InvalidType();
    }
    layer->*Field = value;
    return true;
}

// The file name goes through DataToString, so it may also be given through a define.
bool FontData::CmdLayerSetImage(const Params& p) {
    FontLayer* layer = nullptr;
    std::wstring fileName;
    if (!GetLayer(p[1], layer) || !DataToString(p[2], fileName)) {
        return InvalidType();
    }
    std::string path = ToNarrowString(fileName);
    if (!HasDrive(path)) {
        path = ResolveRelativePath(path, GetFileDir(mSourceFile));
    }
    bool created = false;
    // created tells whether this call loaded the image, so an image already shared by another font
    // is not converted again.
    SharedImageHandle image = mApp->GetSharedImage(path, "", &created);
    if (image.GetImage() == nullptr) {
        return Error(L"Failed to Load Image");
    }
    // A freshly loaded glyph image holds few colours; its palette form draws faster.
    if (created) {
        if (auto* memoryImage = dynamic_cast<MemoryImage*>(image.GetImage())) {
            memoryImage->Palletize();
        }
    }
    layer->mImage = image;
    return true;
}

// Only 0 and 1 are accepted, so a command cannot restore the default of -1.
bool FontData::CmdLayerSetDrawMode(const Params& p) {
    FontLayer* layer = nullptr;
    int mode = 0;
    if (!GetLayer(p[1], layer) || !ToInt(p[2], mode) || (mode != 0 && mode != 1)) {
        return InvalidType();
    }
    layer->mDrawMode = mode;
    return true;
}

template <Color FontLayer::*Field>
bool FontData::CmdLayerColor(const Params& p) {
    FontLayer* layer = nullptr;
    Color color;
    if (!GetLayer(p[1], layer) || !DataToColor(p[2], color)) {
        return InvalidType();
    }
    layer->*Field = color;
    return true;
}

// Requires exactly two integers, x then y.
bool FontData::CmdLayerSetOffset(const Params& p) {
    FontLayer* layer = nullptr;
    std::vector<int> offset;
    if (!GetLayer(p[1], layer) || !DataToIntVector(p[2], offset) || offset.size() != 2) {
        return InvalidType();
    }
    layer->mOffsetX = offset[0];
    layer->mOffsetY = offset[1];
    return true;
}

namespace {

// Used by the commands that need no check before their entries and no step after them.
constexpr auto kNoCheck = [](FontLayer&) { return true; };
constexpr auto kNothingAfter = [](FontLayer&) {};

}  // namespace

// Serves LayerSetCharWidths and LayerSetCharOrders: each key is one character and each value an
// integer.
template <int CharData::*Field>
bool FontData::CmdCharInts(const Params& p) {
    return SetCharValues<int>(
        p, 1,
        [&](FontLayer& layer, const std::wstring& key, int value) {
            CharData* data = CharRecord(layer, key[0]);
            if (data == nullptr) {
                return EntryResult::kFailed;
            }
            data->*Field = value;
            return EntryResult::kApplied;
        },
        kNoCheck, kNothingAfter);
}

bool FontData::CmdLayerSetImageMap(const Params& p) {
    const Image* image = nullptr;
    // Takes the image pointer that mapGlyph tests against, so LayerSetImage must come before this
    // command in the file.
    auto hasImage = [&](FontLayer& layer) {
        image = layer.mImage.GetImage();
        return image != nullptr || Error(L"Layer image not set");
    };
    auto mapGlyph = [&](FontLayer& layer, const std::wstring& key, const DataElement* value) {
        std::vector<int> r;
        if (!DataToIntVector(value, r) || r.size() != 4) {
            return EntryResult::kSkipped;
        }
        // A rectangle with a negative size would pass the edge tests while pointing outside
        // the image.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 ||
            int64_t{r[0]} + r[2] > image->GetWidth() || int64_t{r[1]} + r[3] > image->GetHeight()) {
            Error(L"Image rectangle out of bounds");
            return EntryResult::kFailed;
        }
        CharData* data = CharRecord(layer, key[0]);
        if (data == nullptr) {
            return EntryResult::kFailed;
        }
        data->mImageRect = Rect(r[0], r[1], r[2], r[3]);
        return EntryResult::kApplied;
    };
    // Takes the tallest rectangle height plus y offset over the characters up to 255, including
    // characters mapped by earlier commands. For example, 'A' with height 20 and offset -2 gives
    // 18, and 'g' with height 22 and offset 3 gives 25, so the result is 25. Because the value is
    // worked out now, character offsets set later are not included.
    auto setDefaultHeight = [](FontLayer& layer) {
        // Starts at 0, so a layer whose sums are all negative gets 0. int64_t keeps the sum from
        // overflowing before ClampToInt narrows it.
        int64_t height = 0;
        for (const auto& [c, data] : layer.mCharData) {
            if (c <= 255) {
                height =
                    std::max<int64_t>(height, int64_t{data.mImageRect.mHeight} + data.mOffsetY);
            }
        }
        layer.mDefaultHeight = ClampToInt(height);
    };
    return SetCharValues<const DataElement*>(p, 1, mapGlyph, hasImage, setDefaultHeight);
}

// A value that is not exactly two integers is skipped and reported after the others are applied.
bool FontData::CmdLayerSetCharOffsets(const Params& p) {
    return SetCharValues<const DataElement*>(
        p, 1,
        [&](FontLayer& layer, const std::wstring& key, const DataElement* value) {
            std::vector<int> offset;
            if (!DataToIntVector(value, offset) || offset.size() != 2) {
                return EntryResult::kSkipped;
            }
            CharData* data = CharRecord(layer, key[0]);
            if (data == nullptr) {
                return EntryResult::kFailed;
            }
            data->mOffsetX = offset[0];
            data->mOffsetY = offset[1];
            return EntryResult::kApplied;
        },
        kNoCheck, kNothingAfter);
}

// Each key holds two characters: the record of the first stores the amount for when the second
// follows it.
bool FontData::CmdLayerSetKerningPairs(const Params& p) {
    return SetCharValues<int>(
        p, 2,
        [&](FontLayer& layer, const std::wstring& pair, int value) {
            CharData* data = CharRecord(layer, pair[0]);
            if (data == nullptr) {
                return EntryResult::kFailed;
            }
            // Only a new pair costs a record; replacing an existing pair is free.
            if (data->mKerningPairs.count(pair[1]) == 0 && !SpendRecords(1)) {
                return EntryResult::kFailed;
            }
            // Only the low 8 bits are kept, read back as a signed byte.
            data->mKerningPairs[pair[1]] = static_cast<int8_t>(static_cast<uint8_t>(value));
            return EntryResult::kApplied;
        },
        kNoCheck, kNothingAfter);
}

// Lets LayerSetCharOffsetsShift through with any number of parameters and ignores them.
bool FontData::CmdAccept(const Params& /*p*/) {
    return true;
}

}  // namespace Zest
