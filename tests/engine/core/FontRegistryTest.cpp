/*
 * Loads font descriptions from XML into a font registry and checks which names get fonts and of
 * which kind. It also checks how the registry joins the engine-wide lookup through InstallLookup.
 * Each test parses its own document. TearDown clears the engine globals, so no installed lookup
 * outlives the fixture's registry.
 */
#include "engine/core/FontRegistry.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "framework/fonts/ImageFont.h"
#include "framework/fonts/SysFont.h"

namespace {

class FontRegistry : public ::testing::Test {
protected:
    void TearDown() override { ResetEngineGlobals(); }

    void Load(const std::string& xml) {
        const XmlDocumentPtr document = XmlCreateDocument();
        // A document that does not parse marks the test failed and returns before anything is
        // loaded.
        ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
        mFonts.LoadFromXml(XmlSelectNode(*document, "root"));
    }

    KCFont mFonts{nullptr};
};

TEST_F(FontRegistry, TheLastFontOfANameWinsAndOnlyKnownTypesMakeFonts) {
    Load(
        "<root>"
        "<font name='title' type='System' face='Sans' size='30' bold='true'/>"
        "<font name='title' type='System' face='Sans' size='10'/>"
        "<font name='score' type='Image' face='fonts\\missing.txt' scale='0.5'/>"
        "<font name='lower' type='system' face='Sans' size='10'/>"
        "<font name='other' type='Bitmap' face='Sans'/>"
        "</root>");
    Zest::SysFont reference("Sans", 10);
    // Two elements are named title; the second, 10-point one must win, so its height equals a
    // 10-point reference.
    auto* title = dynamic_cast<Zest::SysFont*>(mFonts.GetFont("title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetHeight(), reference.GetHeight());

    // An image font whose description is missing is still made, with its scale.
    auto* score = dynamic_cast<Zest::ImageFont*>(mFonts.GetFont("score"));
    ASSERT_NE(score, nullptr);
    EXPECT_DOUBLE_EQ(score->mScale, 0.5);
    // Type names are matched case-sensitively, so "system" makes no font, and neither does the
    // unknown "Bitmap".
    EXPECT_EQ(mFonts.GetFont("lower"), nullptr);
    EXPECT_EQ(mFonts.GetFont("other"), nullptr);
}

TEST_F(FontRegistry, ASystemFontWithoutSizeOrStyleIsTwelvePointPlain) {
    Load("<root><font name='plain' type='System' face='Sans'/></root>");
    Zest::Font* plain = mFonts.GetFont("plain");
    ASSERT_NE(plain, nullptr);
    // With no size or style attributes the font must match a 12-point face with all three style
    // flags off, in both height and width.
    Zest::SysFont reference("Sans", 12, false, false, false);
    EXPECT_EQ(plain->GetHeight(), reference.GetHeight());
    EXPECT_EQ(plain->StringWidth(L"Plain text"), reference.StringWidth(L"Plain text"));
}

TEST_F(FontRegistry, AnUnknownNameGivesNullEveryTimeAlsoByName) {
    Load("<root><font name='body' type='System' face='Sans' size='11'/></root>");
    // Loading alone installs nothing; only InstallLookup routes GetFontByName to this registry.
    EXPECT_EQ(GetFontByName("body"), nullptr);  // nothing installed yet
    mFonts.InstallLookup();
    EXPECT_EQ(mFonts.GetFont("unknown"), nullptr);
    EXPECT_EQ(mFonts.GetFont("unknown"), nullptr);
    EXPECT_EQ(GetFontByName("unknown"), nullptr);
    EXPECT_EQ(GetFontByName("body"), mFonts.GetFont("body"));
    EXPECT_NE(GetFontByName("body"), nullptr);
    {
        KCFont other(nullptr);
        // Installing a second registry replaces the first, so body is no longer found.
        other.InstallLookup();
        EXPECT_EQ(GetFontByName("body"), nullptr);
    }
    // The destroyed registry took itself out.
    EXPECT_EQ(gFontLookup, nullptr);
}

}  // namespace
