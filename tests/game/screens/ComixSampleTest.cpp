// The sample's comic strips as the player sees them, in the fonts and pictures of the staged game
// folder: every caption's text lies whole inside its text panel on the screen, and while it shows
// at full strength it reads on a plain area (the strip drawn without its texts is of one colour
// under the caption's ink) in a colour that stands out from that area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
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

// The strip alone, as the comic renderer plays it: the game folder's pictures and texts, no
// sound, always in front.
class SampleHost : public KCComixHost {
public:
    explicit SampleHost(const KCLocTable& texts) : mTexts(texts) {}

    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        return LoadComixImage(fileName);
    }
    std::wstring GetText(const std::string& id) override { return mTexts.GetText(id); }
    std::unique_ptr<KCComixChannel> CreateChannel(const std::string&) override { return nullptr; }
    KCComixTrack* GetSingleTrack(const std::string&) override { return nullptr; }
    bool IsAppActive() override { return true; }
    bool IsModalLoopRunning() override { return false; }

private:
    const KCLocTable& mTexts;
};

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

    // The strip drawn as the game draws it, on black, with or without its text panels.
    void DrawFrame(KCComix& player, bool withTexts, Zest::MemoryImage& canvas) {
        std::vector<KCComixObjectPic*> hidden;
        for (const auto& object : player.GetObjects()) {
            auto* text = dynamic_cast<KCComixObjectText*>(object.get());
            if (!withTexts && text != nullptr && text->mState.mVisible) {
                text->mState.mVisible = false;
                hidden.push_back(text);
            }
        }
        canvas.Create(kScreenWidth, kScreenHeight);
        Zest::Graphics graphics(&canvas);
        graphics.SetColor(Zest::Color(0, 0, 0));
        graphics.FillRect(0, 0, kScreenWidth, kScreenHeight);
        player.Draw(graphics);
        for (KCComixObjectPic* text : hidden) {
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
    constexpr int kStep = 20;      // updates between two looks
    constexpr int kMargin = 3;     // pixels around the ink that must be plain too
    constexpr int kTolerance = 12;  // the largest spread of a channel on a plain area
    SampleHost host(mTexts);
    Zest::MemoryImage canvas;
    for (const std::string& name : StripNames()) {
        SCOPED_TRACE(name);
        KCComix player(host);
        ASSERT_TRUE(player.Load(name));
        player.Show();
        std::vector<std::string> seen;
        int afterEnd = 0;
        for (int update = 1; update <= 6000 && afterEnd < 100; ++update) {
            player.Update();
            if (player.GetCurrentEpisode() >= player.GetEpisodeCount()) {
                ++afterEnd;
            }
            if (update % kStep != 0) {
                continue;
            }
            std::vector<KCComixObjectText*> shown;
            for (const auto& object : player.GetObjects()) {
                auto* text = dynamic_cast<KCComixObjectText*>(object.get());
                if (text != nullptr && text->mState.mVisible && text->mState.mAlpha >= 0.99f &&
                    text->mState.mScale == 1.0f && text->mState.mAngle == 0.0f) {
                    shown.push_back(text);
                }
            }
            if (shown.empty()) {
                continue;
            }
            DrawFrame(player, false, canvas);
            const uint32_t* bits = canvas.GetArgbBits();
            for (KCComixObjectText* text : shown) {
                SCOPED_TRACE(text->mName + " at update " + std::to_string(update));
                const Box ink = InkOnScreen(*text);
                ASSERT_FALSE(ink.Empty());
                const Box area{std::max(ink.x0 - kMargin, 0), std::max(ink.y0 - kMargin, 0),
                               std::min(ink.x1 + kMargin, kScreenWidth),
                               std::min(ink.y1 + kMargin, kScreenHeight)};
                int low[3] = {255, 255, 255};
                int high[3] = {0, 0, 0};
                double sum[3] = {0, 0, 0};
                for (int y = area.y0; y < area.y1; ++y) {
                    for (int x = area.x0; x < area.x1; ++x) {
                        const uint32_t pixel = bits[static_cast<size_t>(y) * kScreenWidth + x];
                        for (int c = 0; c < 3; ++c) {
                            const int value = static_cast<int>((pixel >> (16 - 8 * c)) & 0xFF);
                            low[c] = std::min(low[c], value);
                            high[c] = std::max(high[c], value);
                            sum[c] += value;
                        }
                    }
                }
                for (int c = 0; c < 3; ++c) {
                    EXPECT_LE(high[c] - low[c], kTolerance) << "channel " << c;
                }
                const double pixels = static_cast<double>(area.x1 - area.x0) * (area.y1 - area.y0);
                const Zest::Color& inkColor = text->mState.mColor;
                EXPECT_GE(Contrast(Luminance(sum[0] / pixels, sum[1] / pixels, sum[2] / pixels),
                                   Luminance(inkColor.mRed, inkColor.mGreen, inkColor.mBlue)),
                          4.5);
                if (std::find(seen.begin(), seen.end(), text->mName) == seen.end()) {
                    seen.push_back(text->mName);
                }
            }
        }
        EXPECT_EQ(afterEnd, 100) << "the strip does not end";
        int captions = 0;
        for (const auto& object : player.GetObjects()) {
            captions += dynamic_cast<KCComixObjectText*>(object.get()) != nullptr ? 1 : 0;
        }
        EXPECT_EQ(static_cast<int>(seen.size()), captions);
    }
}

}  // namespace
