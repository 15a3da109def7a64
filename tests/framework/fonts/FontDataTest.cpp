/*
 * Tests FontData loading font descriptions from in-memory files through a TestFontHost, which
 * supplies images and collects the error texts. Commands create layers, set layer fields and
 * character data, define values, or build rectangle lists. Each error reaches the host as a header
 * naming the file, then the message, the line the command began on and the command's text; it
 * clears mInitialized, while Load itself still returns true. The fixture keeps one
 * reference-counted FontData for the whole test and releases it at the end; the cases check
 * fields, kerning, shared images and the bounds on descriptions that would grow without end.
 */
#include "framework/fonts/FontData.h"

#include <gtest/gtest.h>

#include "FontTestSupport.h"
#include "framework/app/Log.h"

namespace Zest {
namespace {

using Testing::MemoryDescFiles;
using Testing::TestFontHost;

constexpr const char* kPath = "fonts\\test.txt";
// Every text sent to the host starts with this header, ended by CRLF.
constexpr const wchar_t* kHeader = L"Font Descriptor Error in fonts\\test.txt\r\n";

// Loads a description from memory; the glyph image "fonts\glyphs.png" is 64 x 32.
class FontDataFixture : public ::testing::Test {
protected:
    // Registers the 64 x 32 image that descriptions name as 'glyphs.png'.
    FontDataFixture() { host.AddImage("fonts/glyphs.png", 64, 32); }
    // Balances the AddRef in the initializer below, which leaves the fixture holding the only
    // reference.
    ~FontDataFixture() override { data->Release(); }

    // Load itself is expected to succeed even for a broken description; whether parsing worked
    // shows only in mInitialized, which is returned.
    bool Load(const std::wstring& text) {
        files.Add(kPath, text);
        EXPECT_TRUE(data->Load(&host, kPath));
        return data->mInitialized;
    }
    // Layer names are kept upper-case, so tests ask for "MAIN" whatever case the description used;
    // at throws when the layer doesn't exist.
    FontLayer& Layer(const std::string& name) {
        FontLayer* layer = data->mFontLayerMap.at(name);
        return *layer;
    }

    MemoryDescFiles files;
    TestFontHost host;
    FontData* data = [] {
        auto* d = new FontData();
        d->AddRef();
        return d;
    }();
};

struct BrokenCase {
    std::wstring description;
    std::vector<std::wstring> messages;  // each shown text without the header
};

// Each case uses its own files, host and FontData, so errors never pile up across cases. An
// undefined layer yields two messages for one command. The quoted command drops its semicolon
// unless the semicolon sits inside open quotes, and continuation lines lose their leading spaces.
// The rectangle (1 0 64 32) fails because 1 + 64 passes the width of 64, negative sizes fail too,
// and 'ab' is refused as a single character.
TEST_F(FontDataFixture, BrokenDescriptionsShowTheirMessageAndLine) {
    const std::wstring layer = L"CreateLayer Main;\nLayerSetImage Main 'glyphs.png';\n";
    const BrokenCase cases[] = {
        {L"CreateLayer Main;\n\nLayerSetHeight Missing 5;",
         {L"Undefined Layer on Line 3:\r\n\r\nLayerSetHeight Missing 5",
          L"Invalid Paramater Type on Line 3:\r\n\r\nLayerSetHeight Missing 5"}},
        {L"# a font\nFrobnicate 1;", {L"Unknown Command on Line 2:\r\n\r\nFrobnicate 1"}},
        {L"CreateLayer;", {L"Invalid Number of Parameters on Line 1:\r\n\r\nCreateLayer"}},
        {L"Define 1abc 2;", {L"Invalid Paramater Type on Line 1:\r\n\r\nDefine 1abc 2"}},
        {L"Define 'x' 2;", {L"Invalid Paramater Type on Line 1:\r\n\r\nDefine 'x' 2"}},
        {L"Define x 'abc;", {L"Unterminated Single Quotes on Line 1:\r\n\r\nDefine x 'abc;"}},
        {L"Define x \"abc", {L"Unterminated Double Quotes on Line 1:\r\n\r\nDefine x \"abc"}},
        {L"\n(a) b;", {L"Missing Command on Line 2:\r\n\r\n(a) b"}},
        {L"Define x (1\n 2));", {L"Unexpected List End on Line 1:\r\n\r\nDefine x (1\n2))"}},
        {L"Define x a(1);", {L"Unexpected List Start on Line 1:\r\n\r\nDefine x a(1)"}},
        {L"Define x (1 2;", {L"Unterminated List on Line 1:\r\n\r\nDefine x (1 2"}},
        {L"Define x (y);", {L"Unable to Dereference \"y\" on Line 1:\r\n\r\nDefine x (y)"}},
        {L"CreateLayer L;\nLayerSetDrawMode L 2;",
         {L"Invalid Paramater Type on Line 2:\r\n\r\nLayerSetDrawMode L 2"}},
        {L"CreateLayer L;\nLayerSetColorMult L (1 0.5 0);",
         {L"Invalid Paramater Type on Line 2:\r\n\r\nLayerSetColorMult L (1 0.5 0)"}},
        {L"CreateLayer L; LayerSetCharWidths L ('a' 'b') (1);",
         {L"List Size Mismatch on Line 1:\r\n\r\nLayerSetCharWidths L ('a' 'b') (1)"}},
        {L"CreateLayer L;\nLayerSetImage L 'none.png';",
         {L"Failed to Load Image on Line 2:\r\n\r\nLayerSetImage L 'none.png'"}},
        {L"CreateLayer L;\nLayerSetImageMap L ('a') ((0 0 1 1));",
         {L"Layer image not set on Line 2:\r\n\r\nLayerSetImageMap L ('a') ((0 0 1 1))"}},
        {(layer + L"LayerSetImageMap Main ('a' 'b') ((0 0 64 32) (1 0 64 32));"),
         {L"Image rectangle out of bounds on Line 3:\r\n\r\n"
          L"LayerSetImageMap Main ('a' 'b') ((0 0 64 32) (1 0 64 32))"}},
        {(layer + L"LayerSetImageMap Main ('a') ((10 10 -5 4));"),
         {L"Image rectangle out of bounds on Line 3:\r\n\r\n"
          L"LayerSetImageMap Main ('a') ((10 10 -5 4))"}},
        {(layer + L"LayerSetImageMap Main ('a') ((10 10 4 -5));"),
         {L"Image rectangle out of bounds on Line 3:\r\n\r\n"
          L"LayerSetImageMap Main ('a') ((10 10 4 -5))"}},
        {L"CreateLayer L; LayerSetCharWidths L ('ab' 'c') (1 2);",
         {L"Invalid Paramater Type on Line 1:\r\n\r\nLayerSetCharWidths L ('ab' 'c') (1 2)"}},
    };
    for (const BrokenCase& c : cases) {
        MemoryDescFiles files;
        files.Add(kPath, c.description);
        TestFontHost errors;
        errors.AddImage("fonts/glyphs.png", 64, 32);
        FontData font;
        EXPECT_TRUE(font.Load(&errors, kPath));
        EXPECT_FALSE(font.mInitialized) << ToNarrowString(c.description);
        std::vector<std::wstring> expected;
        for (const auto& message : c.messages) {
            expected.push_back(kHeader + message);
        }
        EXPECT_EQ(errors.mErrors, expected) << ToNarrowString(c.description);
    }
}

// The second CreateLayer differs only in case, so it is reported, yet loading goes on,
// mInitialized stays true and a second layer is appended; the name still finds the first layer, so
// only the front layer gets spacing 3.
TEST_F(FontDataFixture, AnExistingLayerNameIsReportedAndLoadingGoesOn) {
    EXPECT_TRUE(Load(L"CreateLayer Main;\ncreatelayer MAIN;\nLayerSetSpacing main 3;"));
    EXPECT_EQ(host.mErrors, std::vector<std::wstring>{
                                std::wstring(kHeader) +
                                L"Layer Already Exists on Line 2:\r\n\r\ncreatelayer MAIN"});
    ASSERT_EQ(data->mFontLayerList.size(), 2u);
    EXPECT_EQ(data->mFontLayerList.front().mSpacing, 3);
    EXPECT_EQ(data->mFontLayerList.back().mSpacing, 0);
}

// The refused second Load leaves the first result in place.
TEST_F(FontDataFixture, ASecondLoadIsRefused) {
    EXPECT_TRUE(Load(L"SetDefaultPointSize 12;"));
    EXPECT_FALSE(data->Load(&host, kPath));
    EXPECT_EQ(data->mDefaultPointSize, 12);
}

// Draw mode and point range use -1 for unset, and the colours start as opaque white times and zero
// plus.
TEST_F(FontDataFixture, NewLayersHaveTheirDefaults) {
    ASSERT_TRUE(Load(L"CreateLayer Main;"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.mFontData, data);
    EXPECT_EQ(layer.mColorMult, Color(255, 255, 255, 255));
    EXPECT_EQ(layer.mColorAdd, Color(0, 0, 0, 0));
    EXPECT_EQ(layer.mDrawMode, -1);
    EXPECT_EQ(layer.mMinPointSize, -1);
    EXPECT_EQ(layer.mMaxPointSize, -1);
    EXPECT_EQ(layer.mPointSize, 0);
    EXPECT_EQ(layer.mImage.GetImage(), nullptr);
}

// Command names ignore case. Colour fractions are scaled by 255 and truncated (0.5 gives 127), and
// the integer 0x00FF0000 yields Color(255, 0, 0, 0). Tags are stored upper-case.
// LayerSetCharOffsetsShift with no layer, or with extra words, raises no error.
TEST_F(FontDataFixture, LayerCommandsSetTheirFields) {
    ASSERT_TRUE(
        Load(LR"(
        SetDefaultPointSize 14;
        CreateLayer Main;
        LAYERSETPOINTSIZE main 12; LayerPointRange Main 8 -1;
        LayerSetHeight Main 20; LayerSetAscent Main 15; LayerSetAscentPadding Main 2;
        LayerSetLineSpacingOffset Main -1; LayerSetSpacing Main 1; LayerSetBaseOrder Main -5;
        LayerSetOffset Main (3 -4); LayerSetDrawMode Main 1;
        LayerSetColorMult Main (1 0.5 0 1); LayerSetColorAdd Main 0x00FF0000;
        LayerRequireTags Main ('bold' 'Big'); LayerExcludeTags Main ("Small");
        LayerSetCharOffsetsShift;
        LayerSetCharOffsetsShift Main (1 2) anything (x y);
    )"));
    EXPECT_TRUE(host.mErrors.empty());
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(data->mDefaultPointSize, 14);
    EXPECT_EQ(layer.mPointSize, 12);
    EXPECT_EQ(layer.mMinPointSize, 8);
    EXPECT_EQ(layer.mMaxPointSize, -1);
    EXPECT_EQ(layer.mHeight, 20);
    EXPECT_EQ(layer.mAscent, 15);
    EXPECT_EQ(layer.mAscentPadding, 2);
    EXPECT_EQ(layer.mLineSpacingOffset, -1);
    EXPECT_EQ(layer.mSpacing, 1);
    EXPECT_EQ(layer.mBaseOrder, -5);
    EXPECT_EQ(layer.mOffsetX, 3);
    EXPECT_EQ(layer.mOffsetY, -4);
    EXPECT_EQ(layer.mDrawMode, 1);
    EXPECT_EQ(layer.mColorMult, Color(255, 127, 0, 255));
    EXPECT_EQ(layer.mColorAdd, Color(255, 0, 0, 0));
    EXPECT_EQ(layer.mRequiredTags, (std::vector<std::string>{"BOLD", "BIG"}));
    EXPECT_EQ(layer.mExcludedTags, std::vector<std::string>{"SMALL"});
}

// The second define differs only in case and replaces the first, so 'a' gets 5; a define inside
// the widths list is resolved too.
TEST_F(FontDataFixture, DefinesReplaceEarlierOnesAndFeedCommands) {
    ASSERT_TRUE(
        Load(LR"(
        Define Width 3; Define width 5;
        Define Chars ('a' 'b');
        CreateLayer Main;
        LayerSetCharWidths Main chars (width 7);
    )"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'a').mWidth, 5);
    EXPECT_EQ(layer.FindCharData(L'b').mWidth, 7);
}

// While the new value of x is resolved, the earlier x can't be found, so the second Define fails
// as if x were unknown.
TEST_F(FontDataFixture, ADefineCannotReferToItsOwnEarlierValue) {
    EXPECT_FALSE(Load(L"Define x (1);\nDefine x (x 2);"));
    ASSERT_EQ(host.mErrors.size(), 1u);
    EXPECT_EQ(host.mErrors[0], std::wstring(kHeader) +
                                   L"Unable to Dereference \"x\" on Line "
                                   L"2:\r\n\r\nDefine x (x 2)");
}

// Rectangles are laid side by side from x 10 at y 2 with height 30, each taking the next width:
// 'a' is (10, 2, 5, 30) and 'b' starts at 10 + 5 = 15. The 99 leaves no mark on the result, and
// the image is requested once, by its path under fonts.
TEST_F(FontDataFixture, HorizontalSpansBecomeRectangles) {
    ASSERT_TRUE(
        Load(LR"(
        CreateHorzSpanRectList Spans (10 2 99 30) (5 7);
        CreateLayer Main; LayerSetImage Main glyphs.png;
        LayerSetImageMap Main ('a' 'b') Spans;
    )"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'a').mImageRect, Rect(10, 2, 5, 30));
    EXPECT_EQ(layer.FindCharData(L'b').mImageRect, Rect(15, 2, 7, 30));
    EXPECT_EQ(host.mRequested, std::vector<std::string>{"fonts/glyphs.png"});
}

// Rectangles may end exactly on the edges (60 + 4 = 64, 28 + 4 = 32), and an empty one is
// accepted. The height of 34 matches 'a': its height of 32 plus its y offset of 2.
TEST_F(FontDataFixture, ImageMapAcceptsRectanglesTouchingTheEdgesAndSetsTheDefaultHeight) {
    ASSERT_TRUE(
        Load(LR"(
        CreateLayer Main; LayerSetImage Main 'glyphs.png';
        LayerSetCharOffsets Main ('a' 'b') ((0 2) (1 -3));
        LayerSetImageMap Main ('a' 'b' 'c') ((60 0 4 32) (0 28 64 4) (0 0 0 0));
    )"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'a').mImageRect, Rect(60, 0, 4, 32));
    EXPECT_EQ(layer.FindCharData(L'b').mOffsetX, 1);
    EXPECT_EQ(layer.mDefaultHeight, 34);
}

// 'a' is kept; the 65-wide rectangle is refused, and 'c' after it is never set.
TEST_F(FontDataFixture, ImageMapKeepsTheEntriesBeforeABadRectangle) {
    EXPECT_FALSE(
        Load(LR"(CreateLayer Main; LayerSetImage Main 'glyphs.png';
        LayerSetImageMap Main ('a' 'b' 'c') ((0 0 4 4) (0 0 65 4) (0 0 5 5));)"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'a').mImageRect, Rect(0, 0, 4, 4));
    EXPECT_EQ(layer.FindCharData(L'c').mImageRect, Rect());
}

// Only the low byte is kept, read as signed: 130 - 256 = -126 and 200 - 256 = -56. A pair counts
// in one direction only, so V then A stays 0.
TEST_F(FontDataFixture, KerningKeepsTheLowByteAsASignedValue) {
    ASSERT_TRUE(
        Load(LR"(
        CreateLayer Main;
        LayerSetKerningPairs Main ('AV' 'To' 'Ta') (-3 130 200);
    )"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'A').GetKerning(L'V'), -3);
    EXPECT_EQ(layer.FindCharData(L'T').GetKerning(L'o'), -126);
    EXPECT_EQ(layer.FindCharData(L'T').GetKerning(L'a'), -56);
    EXPECT_EQ(layer.FindCharData(L'V').GetKerning(L'A'), 0);
}

// The one-number offset for 'b' is skipped, 'c' is still applied, and a single error is reported
// after the others are set.
TEST_F(FontDataFixture, BadEntriesAreSkippedAndReportedAfterTheOthers) {
    EXPECT_FALSE(
        Load(LR"(CreateLayer Main;
        LayerSetCharOffsets Main ('a' 'b' 'c') ((1 2) (3) (4 5));)"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'a').mOffsetY, 2);
    EXPECT_EQ(layer.FindCharData(L'c').mOffsetX, 4);
    ASSERT_EQ(host.mErrors.size(), 1u);
    EXPECT_NE(host.mErrors[0].find(L"Invalid Paramater Type on Line 2"), std::wstring::npos);
}

// The copy takes the fields and character data and shares the image, which raises its count to 2.
// Moving the copy leaves Main alone, and the copy goes at the end of the list.
TEST_F(FontDataFixture, CreateLayerFromCopiesEverything) {
    ASSERT_TRUE(
        Load(LR"(
        CreateLayer Main; LayerSetImage Main glyphs.png; LayerSetSpacing Main 2;
        LayerSetImageMap Main ('a') ((1 2 3 4));
        CreateLayerFrom Shadow main;
        LayerSetOffset Shadow (1 1);
    )"));
    const FontLayer& main = Layer("MAIN");
    const FontLayer& shadow = Layer("SHADOW");
    EXPECT_EQ(shadow.mSpacing, 2);
    EXPECT_EQ(shadow.FindCharData(L'a').mImageRect, Rect(1, 2, 3, 4));
    EXPECT_EQ(shadow.mImage.GetImage(), main.mImage.GetImage());
    EXPECT_EQ(host.mImages.at("fonts/glyphs.png")->mRefCount.load(), 2);
    EXPECT_EQ(main.mOffsetX, 0);
    EXPECT_EQ(&data->mFontLayerList.back(), &shadow);
}

// A const lookup of an undescribed character returns an empty record and adds nothing to the map.
TEST_F(FontDataFixture, LookingUpAnUndescribedCharacterInsertsNothing) {
    ASSERT_TRUE(Load(L"CreateLayer Main;"));
    const FontLayer& layer = Layer("MAIN");
    EXPECT_EQ(layer.FindCharData(L'z').mWidth, 0);
    EXPECT_TRUE(layer.mCharData.empty());
}

// With no host at all, the header and message reach the log on one line, joined by two spaces
// where the host version has CRLF.
TEST_F(FontDataFixture, WithoutAHostErrorsGoToTheLog) {
    files.Add(kPath, L"Nonsense;");
    FontData font;
    LogCapture log;
    FontHost::Set(nullptr);
    EXPECT_TRUE(font.Load(nullptr, kPath));
    EXPECT_FALSE(font.mInitialized);
    EXPECT_TRUE(
        log.Contains("Font Descriptor Error in fonts\\test.txt  Unknown Command on Line 1:"));
}

TEST_F(FontDataFixture, BoundsTheRecordsOfHostileDescriptions) {
    // 256 characters, copied into layer after layer, would grow without end.
    std::wstring chars = L"Define C (";
    // Builds 256 different quoted characters, one per code from 0x100 up.
    for (int c = 0x100; c < 0x200; ++c) {
        chars += L"'" + std::wstring(1, static_cast<wchar_t>(c)) + L"' ";
    }
    chars += L");\nCreateLayer L0;\nLayerSetKerningPairs L0 ('ab') (1);\n";
    std::wstring widths = L"Define W (";
    for (int i = 0; i < 256; ++i) {
        widths += L"1 ";
    }
    std::wstring text = chars + widths + L");\nLayerSetCharWidths L0 C W;\n";
    // Each of the 1999 copies repeats the previous layer's 256 widths and its kerning record; the
    // last error reported must be the size bound.
    for (int i = 1; i < 2000; ++i) {
        text += FormatWideString(L"CreateLayerFrom L%d L%d;\n", i, i - 1);
    }
    EXPECT_FALSE(Load(text));
    ASSERT_FALSE(host.mErrors.empty());
    EXPECT_NE(host.mErrors.back().find(L"Description Too Large"), std::wstring::npos);
}

}  // namespace
}  // namespace Zest
