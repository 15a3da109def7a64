// The sample's comic strips as the player sees them, in the fonts and pictures of the staged game
// folder: every caption's text lies whole inside its text panel on the screen, and while it shows
// at full strength it reads on a plain area (the strip drawn without its texts is of one colour
// under the caption's ink) in a colour that stands out from that area; and it stays whole long
// enough to be read before the strip goes on by itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/FontRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/Xml.h"
#include "framework/files/DataPath.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixGameHost.h"
#include "game/screens/ComixObject.h"
#include "tests/support/TestPaths.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

struct Box {
    int x0, y0, x1, y1;  // x1 and y1 past the last pixel

    bool Empty() const { return x1 <= x0 || y1 <= y0; }
};

// The pixels of a text panel's image that carry some ink, in screen coordinates.
Box InkOnScreen(KCComixObjectPic& text) {
    auto* image = dynamic_cast<Zest::MemoryImage*>(text.mImage.GetImage());
    Box ink{kScreenWidth, kScreenHeight, 0, 0};
    if (image == nullptr) {
        return ink;
    }
    const int width = image->GetWidth();
    const uint32_t* bits = image->GetArgbBits();
    for (int y = 0; y < image->GetHeight(); ++y) {
        for (int x = 0; x < width; ++x) {
            if ((bits[static_cast<size_t>(y) * width + x] >> 24) != 0) {
                ink = {std::min(ink.x0, x), std::min(ink.y0, y), std::max(ink.x1, x + 1),
                       std::max(ink.y1, y + 1)};
            }
        }
    }
    const Zest::ZestVector2 place = text.mState.mPos + text.mState.mOffset;
    const int dx = static_cast<int>(place.x);
    const int dy = static_cast<int>(place.y);
    return {ink.x0 + dx, ink.y0 + dy, ink.x1 + dx, ink.y1 + dy};
}

// The relative luminance of an sRGB colour (0 to 1) and the contrast ratio of two of them.
double Luminance(double r, double g, double b) {
    const auto linear = [](double c) {
        c /= 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// What a frame shows in a box (cut to the screen): the largest spread of a colour channel and
// the luminance of the mean colour.
struct Area {
    int spread;
    double luminance;
};

Area Measure(Zest::MemoryImage& frame, Box box) {
    box = {std::max(box.x0, 0), std::max(box.y0, 0), std::min(box.x1, kScreenWidth),
           std::min(box.y1, kScreenHeight)};
    const uint32_t* bits = frame.GetArgbBits();
    int low[3] = {255, 255, 255};
    int high[3] = {0, 0, 0};
    double sum[3] = {0, 0, 0};
    for (int y = box.y0; y < box.y1; ++y) {
        for (int x = box.x0; x < box.x1; ++x) {
            const uint32_t pixel = bits[static_cast<size_t>(y) * kScreenWidth + x];
            for (int c = 0; c < 3; ++c) {
                const int value = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
                low[c] = std::min(low[c], value);
                high[c] = std::max(high[c], value);
                sum[c] += value;
            }
        }
    }
    const double pixels = std::max(1.0, static_cast<double>(box.x1 - box.x0) * (box.y1 - box.y0));
    int spread = 0;
    for (int c = 0; c < 3; ++c) {
        spread = std::max(spread, high[c] - low[c]);
    }
    return {spread, Luminance(sum[0] / pixels, sum[1] / pixels, sum[2] / pixels)};
}

// The strip's text panels, and those of them that show whole: visible, opaque, neither scaled
// nor turned.
std::vector<KCComixObjectText*> TextPanels(KCComix& player) {
    std::vector<KCComixObjectText*> texts;
    for (const auto& object : player.GetObjects()) {
        if (auto* text = dynamic_cast<KCComixObjectText*>(object.get())) {
            texts.push_back(text);
        }
    }
    return texts;
}

std::vector<KCComixObjectText*> ShownWhole(KCComix& player) {
    std::vector<KCComixObjectText*> shown = TextPanels(player);
    std::erase_if(shown, [](const KCComixObjectText* text) {
        const KCComixPicState& state = text->mState;
        return !state.mVisible || state.mAlpha < 0.99f || state.mScale != 1.0f ||
               state.mAngle != 0.0f;
    });
    return shown;
}

class ComixSample : public ::testing::Test {
protected:
    void SetUp() override {
        Zest::SetDataFolder(TestSupport::GameDir());
        mTexts.Load();
        ASSERT_TRUE(XmlLoadFile("cfg\\ui.xml", mUi));
        mFonts.LoadFromXml(mUi.child("root"));
        mFonts.InstallLookup();
        ASSERT_TRUE(XmlLoadFile("cfg\\comix.xml", mStrips));
    }
    void TearDown() override { Zest::ResetDataFolder(); }

    std::vector<std::string> StripNames() {
        std::vector<std::string> names;
        for (XmlNode strip : mStrips.child("comixes").children("comix")) {
            names.emplace_back(strip.attribute("name").value());
        }
        return names;
    }

    // The strip drawn as the game draws it, on black, leaving out its text panels.
    void DrawWithoutTexts(KCComix& player, Zest::MemoryImage& canvas) {
        std::vector<KCComixObjectText*> hidden = TextPanels(player);
        std::erase_if(hidden, [](const KCComixObjectText* text) { return !text->mState.mVisible; });
        for (KCComixObjectText* text : hidden) {
            text->mState.mVisible = false;
        }
        canvas.Create(kScreenWidth, kScreenHeight);
        Zest::Graphics graphics(&canvas);
        graphics.SetColor(Zest::Color(0, 0, 0));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
        player.Draw(graphics);
        for (KCComixObjectText* text : hidden) {
            text->mState.mVisible = true;
        }
    }

    KCLocTable mTexts;
    KCFont mFonts{nullptr};
    XmlDocument mUi;
    XmlDocument mStrips;
};

// Each text panel holds every line of its text: the word-wrapped block, from the first line's
// top (the panel's top offset below the font's height) to the last line's descent, fits the
// panel's height, its widest line the panel's width, and the panel lies on the screen.
TEST_F(ComixSample, EveryCaptionFitsItsPanelOnTheScreen) {
    Zest::MemoryImage scratch;
    scratch.Create(16, 16);
    int captions = 0;
    for (XmlNode strip : mStrips.child("comixes").children("comix")) {
        const int defaultTop = strip.attribute("default_top_offset").as_int(0);
        const int defaultSpace = strip.attribute("default_line_space").as_int(0);
        for (XmlNode object : strip.child("objects").children("object")) {
            if (std::string(object.attribute("type").value()) != "text") {
                continue;
            }
            ++captions;
            SCOPED_TRACE(std::string(strip.attribute("name").value()) + "/" +
                         object.attribute("name").value());
            float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
            ASSERT_EQ(std::sscanf(object.attribute("rect_p1").value(), "%f;%f", &x0, &y0), 2);
            ASSERT_EQ(std::sscanf(object.attribute("rect_p2").value(), "%f;%f", &x1, &y1), 2);
            EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x1 <= kScreenWidth && y1 <= kScreenHeight);
            Zest::Font* font = mFonts.GetFont(object.attribute("font").value());
            ASSERT_NE(font, nullptr);
            const int top = object.attribute("top_offset").as_int(defaultTop);
            const int space =
                object.attribute("line_space").as_int(defaultSpace != 0 ? defaultSpace : -1);
            Zest::Graphics graphics(&scratch);
            graphics.SetFont(font);
            const int width = static_cast<int>(x1 - x0);
            int widest = 0;
            const int height = graphics.GetWordWrappedHeight(
                width, mTexts.GetText(object.attribute("string_id").value()), space, &widest);
            const int blockTop =
                font->GetHeight() + top - font->GetAscent() + font->GetAscentPadding();
            EXPECT_GE(blockTop, 0);
            EXPECT_LE(blockTop + height, static_cast<int>(y1 - y0));
            EXPECT_LE(widest, width);
        }
    }
    EXPECT_GE(captions, 15);
}

// Each strip played from its start to a second past its last episode, looked at every fifth of a
// second: a caption showing at full strength (visible, opaque, neither scaled nor turned) has the
// strip under its ink, a few pixels around, of one colour, whatever else is drawn before or
// after it; and the caption's colour stands out from that colour as print does (a contrast ratio
// of at least 4.5). Every caption is seen so at least once.
TEST_F(ComixSample, CaptionsReadOnAPlainArea) {
    constexpr int kStep = 20;       // updates between two looks
    constexpr int kMargin = 3;      // pixels around the ink that must be plain too
    constexpr int kTolerance = 12;  // the largest spread of a channel on a plain area
    constexpr int kAfterEnd = 100;  // updates played past the last episode
    KCComixStandaloneHost host(mTexts);
    Zest::MemoryImage canvas;
    for (const std::string& name : StripNames()) {
        SCOPED_TRACE(name);
        KCComix player(host);
        ASSERT_TRUE(player.Load(name));
        player.Show();
        std::set<std::string> seen;
        int afterEnd = 0;
        for (int update = 1; update <= 6000 && afterEnd < kAfterEnd; ++update) {
            player.Update();
            afterEnd += player.GetCurrentEpisode() >= player.GetEpisodeCount() ? 1 : 0;
            const std::vector<KCComixObjectText*> shown = ShownWhole(player);
            if (update % kStep != 0 || shown.empty()) {
                continue;
            }
            DrawWithoutTexts(player, canvas);
            for (KCComixObjectText* text : shown) {
                SCOPED_TRACE(text->mName + " at update " + std::to_string(update));
                const Box ink = InkOnScreen(*text);
                ASSERT_FALSE(ink.Empty());
                const Area under = Measure(canvas, {ink.x0 - kMargin, ink.y0 - kMargin,
                                                    ink.x1 + kMargin, ink.y1 + kMargin});
                EXPECT_LE(under.spread, kTolerance);
                const Zest::Color& color = text->mState.mColor;
                EXPECT_GE(
                    Contrast(under.luminance, Luminance(color.mRed, color.mGreen, color.mBlue)),
                    4.5);
                seen.insert(text->mName);
            }
        }
        EXPECT_EQ(afterEnd, kAfterEnd) << "the strip does not end";
        EXPECT_EQ(seen.size(), TextPanels(player).size());
    }
}

// The number of words of a text: its runs of characters between blanks.
int Words(const std::wstring& text) {
    int words = 0;
    bool inWord = false;
    for (const wchar_t c : text) {
        const bool blank = std::iswspace(static_cast<wint_t>(c)) != 0;
        words += !blank && !inWord ? 1 : 0;
        inWord = !blank;
    }
    return words;
}

// Each strip played from its start without a click, as a player who only reads sees it: every
// caption, once shown at full strength, stays so at least 1 s and 0.3 s a word of its text
// before anything hides, fades, scales or turns it. A caption still whole when the last episode
// has ended stays on the last picture until the player goes on, as long as it takes.
TEST_F(ComixSample, EveryCaptionStaysWholeLongEnoughToRead) {
    constexpr int kAfterEnd = 100;  // updates played past the last episode
    KCComixStandaloneHost host(mTexts);
    for (XmlNode strip : mStrips.child("comixes").children("comix")) {
        const std::string name = strip.attribute("name").value();
        SCOPED_TRACE(name);
        // What each caption must give its reader, by object name.
        std::map<std::string, float> needs;
        for (XmlNode object : strip.child("objects").children("object")) {
            if (std::string(object.attribute("type").value()) == "text") {
                const std::wstring text = mTexts.GetText(object.attribute("string_id").value());
                needs[object.attribute("name").value()] = 1.0f + 0.3f * Words(text);
            }
        }
        KCComix player(host);
        ASSERT_TRUE(player.Load(name));
        player.Show();
        // The clock at which each caption showing whole came up.
        std::map<std::string, float> since;
        std::set<std::string> read;
        int afterEnd = 0;
        for (int update = 1; update <= 6000 && afterEnd < kAfterEnd; ++update) {
            player.Update();
            afterEnd += player.GetCurrentEpisode() >= player.GetEpisodeCount() ? 1 : 0;
            const float clock = player.GetClock();
            std::set<std::string> whole;
            for (const KCComixObjectText* text : ShownWhole(player)) {
                whole.insert(text->mName);
                since.emplace(text->mName, clock);
            }
            for (auto shown = since.begin(); shown != since.end();) {
                if (whole.count(shown->first) != 0) {
                    ++shown;
                    continue;
                }
                // Whole in every frame from its first clock to this one, which shows it no more;
                // the clock sums its updates in single precision.
                const float stood = clock - shown->second;
                EXPECT_GE(stood + 0.001f, needs[shown->first])
                    << shown->first << " stands whole " << stood << " s from " << shown->second;
                read.insert(shown->first);
                shown = since.erase(shown);
            }
        }
        EXPECT_EQ(afterEnd, kAfterEnd) << "the strip does not end";
        for (const auto& [caption, from] : since) {
            read.insert(caption);
        }
        EXPECT_EQ(read.size(), needs.size()) << "a caption never shows whole";
    }
}

}  // namespace
