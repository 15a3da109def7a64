/*
 * Tests KCCursorManager against a RegistryHostDouble that records each cursor call as a string and
 * counts image loads and live images. The fixture registers three textures, each backed by a 3x3
 * white picture in the double, and then loads a list of cursor entries. Results are compared with
 * kCustom, the calls for a mode that has a picture, and kArrow, the calls that return to the
 * system arrow. The tests cover switching modes, drawing at the mouse less the hot spot, requests
 * made off the main thread that wait for the next Draw or Enable, ReleaseAll, and loading through
 * LoadUiConfig.
 */
#include "engine/core/CursorManager.h"

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/FontRegistry.h"
#include "engine/core/UiConfig.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/RegistryHostDouble.h"
#include "tests/framework/files/TestFolder.h"

namespace {

using Calls = std::vector<std::string>;

// Expected host calls when a mode with a picture takes effect; kArrow is the sequence for the
// system arrow, and both end by clearing the picture of cursor 12.
const Calls kCustom = {"EnableCustomCursors on", "SetCursor 12", "SetCursorImage 12 none"};
const Calls kArrow = {"EnableCustomCursors off", "SetCursor 0", "SetCursorImage 12 none"};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

class CursorManager : public ::testing::Test {
protected:
    // Each texture id maps to a file named after it, and the double holds a picture under that
    // file name, so the load succeeds without any files on disk.
    void SetUp() override {
        for (const char* id : {"cur_normal", "cur_active", "cur_text"}) {
            mTextures.Add(id, std::string(id) + ".png");
            mHost.SetPicture(std::string(id) + ".png", 3, 3, kWhite);
        }
        // "normal" appears twice, "text" names a texture that was never registered, "none" has no
        // image, and the last entry has no mode at all.
        Load(
            "<root>"
            "<cursors mode='normal' image='cur_normal' hot_spot_x='1' hot_spot_y='2'/>"
            "<cursors mode='normal' image='cur_text'/>"
            "<cursors mode='active' image='cur_active'/>"
            "<cursors mode='text' image='unregistered'/>"
            "<cursors mode='none'/>"
            "<cursors image='cur_text'/>"
            "</root>");
    }
    // ASSERT_TRUE inside a void helper returns only from the helper, so a parse failure is
    // reported but the calling test goes on.
    void Load(const std::string& xml) {
        const XmlDocumentPtr document = XmlCreateDocument();
        ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
        mCursors.Load(XmlSelectNode(*document, "root"), &mTextures);
    }

    EngineTest::RegistryHostDouble mHost;
    KCImageRegistry mTextures{mHost};
    KCCursorManager mCursors{mHost};
};

// Only the first entry of a mode counts: cur_text, named by the second "normal" entry and by the
// entry without a mode, is never loaded, and both loaded images stay alive.
TEST_F(CursorManager, LoadsTheFirstEntryOfAModeWithItsImageLocked) {
    EXPECT_EQ(mHost.Loads("cur_normal.png"), 1);
    EXPECT_EQ(mHost.Loads("cur_active.png"), 1);
    EXPECT_EQ(mHost.Loads("cur_text.png"), 0);
    EXPECT_EQ(mHost.LiveImages(), 2);

    // Without a texture registry no image id resolves, so the load count of cur_normal.png stays
    // at 1.
    KCCursorManager withoutTextures(mHost);
    const XmlDocumentPtr document = XmlCreateDocument();
    const std::string xml = "<root><cursors mode='normal' image='cur_normal'/></root>";
    ASSERT_TRUE(XmlLoadBuffer(xml.data(), xml.size(), *document));
    withoutTextures.Load(XmlSelectNode(*document, "root"), nullptr);
    EXPECT_EQ(mHost.Loads("cur_normal.png"), 1);
}

TEST_F(CursorManager, ModesSwitchBetweenTheCustomCursorAndTheSystemArrow) {
    struct Step {
        const char* mode;  // null: Refresh
        Calls calls;
        const char* current;
    };
    // "text" names an unregistered texture and "none" has no image, so both fall back to the arrow
    // and clear the current mode; Refresh repeats the calls for the current mode without changing
    // it.
    const Step steps[] = {
        {"normal", kCustom, "normal"}, {"active", kCustom, "active"}, {nullptr, kCustom, "active"},
        {"text", kArrow, ""},          {nullptr, kArrow, ""},         {"none", kArrow, ""},
        {"normal", kCustom, "normal"},
    };
    for (const Step& step : steps) {
        if (step.mode != nullptr) {
            mCursors.SetMode(step.mode);
        } else {
            mCursors.Refresh();
        }
        // The label names the failing step in the assertion messages.
        const std::string name = step.mode != nullptr ? step.mode : "refresh";
        EXPECT_EQ(mHost.TakeCursorCalls(), step.calls) << name;
        EXPECT_EQ(mCursors.GetMode(), step.current) << name;
    }
}

// The first "normal" entry has its hot spot at (1, 2), so with the mouse at (10, 10) the 3x3
// picture starts at (9, 8) and covers x 9 to 11 and y 8 to 10.
TEST_F(CursorManager, DrawsTheCurrentPictureAtTheMouseLessTheHotSpot) {
    Zest::MemoryImage screen;
    screen.Create(20, 20);
    Zest::Graphics graphics(&screen);
    mHost.mMouseX = 10;
    mHost.mMouseY = 10;
    const auto pixel = [&](int x, int y) { return screen.GetArgbBits()[y * 20 + x]; };

    // With no mode set, Draw has nothing to draw, and once the manager is disabled a set mode
    // draws nothing either.
    mCursors.Draw(graphics);  // no mode yet
    mCursors.SetMode("normal");
    mCursors.Disable();
    mCursors.Draw(graphics);
    EXPECT_EQ(pixel(9, 8), 0u);

    mCursors.Enable();
    mCursors.Draw(graphics);
    // Opaque white comes out of the blend as 0xFFFEFEFE.
    EXPECT_GE(pixel(9, 8), 0xFFFEFEFEu);
    EXPECT_GE(pixel(11, 10), 0xFFFEFEFEu);
    // (8, 8) lies just left of the picture and (12, 11) lies beyond its bottom right corner.
    EXPECT_EQ(pixel(8, 8), 0u);
    EXPECT_EQ(pixel(12, 11), 0u);
}

// Off the main thread, SetMode and Disable only record a request: no host call is made and GetMode
// stays empty until the main thread takes the last requested mode.
TEST_F(CursorManager, AModeSetOnAnotherThreadIsAppliedByTheMainThread) {
    std::thread loader([&] {
        mCursors.SetMode("active");
        mCursors.SetMode("normal");
        mCursors.Disable();
    });
    loader.join();
    EXPECT_TRUE(mHost.TakeCursorCalls().empty());
    EXPECT_EQ(mCursors.GetMode(), "");

    Zest::MemoryImage screen;
    screen.Create(8, 8);
    Zest::Graphics graphics(&screen);
    mCursors.Draw(graphics);  // the overlay of the load screen, still disabled
    // A Draw on the main thread applies the pending mode even while disabled, but draws no pixels.
    EXPECT_EQ(mHost.TakeCursorCalls(), kCustom);
    EXPECT_EQ(mCursors.GetMode(), "normal");
    EXPECT_EQ(screen.GetArgbBits()[0], 0u);

    // A Refresh from another thread makes no calls, while Enable on the main thread applies the
    // current mode again.
    std::thread refresher([&] { mCursors.Refresh(); });
    refresher.join();
    EXPECT_TRUE(mHost.TakeCursorCalls().empty());
    mCursors.Enable();
    EXPECT_EQ(mHost.TakeCursorCalls(), kCustom);
    EXPECT_TRUE(mCursors.IsEnabled());

    // A later mode set on the main thread wins over a request still pending.
    std::thread late([&] { mCursors.SetMode("text"); });
    late.join();
    // SetMode on the main thread comes after the pending "text" request, so the next Draw must
    // leave "active" in place.
    mCursors.SetMode("active");
    // Drops the calls made by SetMode("active"), so the next check sees only what Draw does.
    mHost.TakeCursorCalls();
    mCursors.Draw(graphics);
    EXPECT_TRUE(mHost.TakeCursorCalls().empty());
    EXPECT_EQ(mCursors.GetMode(), "active");
}

// ReleaseAll sends the arrow calls, frees every loaded picture and leaves no current entry.
TEST_F(CursorManager, ReleaseAllGoesBackToTheArrowAndFreesTheImages) {
    mCursors.SetMode("normal");
    mHost.TakeCursorCalls();
    mCursors.ReleaseAll();
    EXPECT_EQ(mHost.TakeCursorCalls(), kArrow);
    EXPECT_EQ(mHost.LiveImages(), 0);
    EXPECT_FALSE(mCursors.HasCurrentEntry());

    // An entry without its image changes nothing.
    mCursors.SetMode("normal");
    EXPECT_TRUE(mHost.TakeCursorCalls().empty());
    EXPECT_EQ(mCursors.GetMode(), "");
}

// This fixture has a data folder, so LoadUiConfig reads cfg/ui.xml from disk.
class CursorManagerLoading : public Zest::DataFolderTest {};

TEST_F(CursorManagerLoading, TheLoadingThreadLeavesTheCursorCallsToTheMainThread) {
    // These bytes are not a PNG; the double supplies the picture under the path exactly as ui.xml
    // writes it, with a backslash.
    mFolder.Write("gfx/cursor.png", "x");
    mFolder.Write("cfg/ui.xml",
                  "<root>"
                  "<texture id='cur_normal' file='gfx\\cursor.png'/>"
                  "<font name='body' type='Image' face='fonts\\missing.txt'/>"
                  "<cursors mode='normal' image='cur_normal' hot_spot_x='1'/>"
                  "</root>");
    EngineTest::RegistryHostDouble host;
    host.SetPicture("gfx\\cursor.png", 2, 2, kWhite);
    KCImageRegistry textures(host);
    // The font registry gets null here, and GetFont("body") still returns a font although its face
    // file does not exist.
    KCFont fonts(nullptr);
    KCCursorManager cursors(host);

    // LoadUiConfig on a second thread loads the cursor picture but makes no cursor calls and
    // leaves the manager disabled.
    std::thread loader([&] { LoadUiConfig(textures, fonts, cursors); });
    loader.join();
    EXPECT_EQ(textures.GetCount(), 1u);
    EXPECT_NE(fonts.GetFont("body"), nullptr);
    EXPECT_EQ(host.Loads("gfx\\cursor.png"), 1);  // cursor images load with the configuration
    EXPECT_TRUE(host.TakeCursorCalls().empty());
    EXPECT_FALSE(cursors.IsEnabled());

    // The load screen's frames take up the mode without drawing the cursor.
    Zest::MemoryImage screen;
    screen.Create(4, 4);
    Zest::Graphics graphics(&screen);
    cursors.Draw(graphics);
    EXPECT_EQ(host.TakeCursorCalls(), kCustom);
    EXPECT_EQ(cursors.GetMode(), "normal");
    EXPECT_EQ(screen.GetArgbBits()[0], 0u);

    cursors.Enable();  // the loading has finished
    cursors.Draw(graphics);
    EXPECT_NE(screen.GetArgbBits()[0], 0u);
}

// Called on the test's own thread with no ui.xml, LoadUiConfig registers nothing, makes the arrow
// calls at once and leaves the manager disabled.
TEST_F(CursorManagerLoading, WithoutTheFileTheRegistriesStayEmpty) {
    EngineTest::RegistryHostDouble host;
    KCImageRegistry textures(host);
    KCFont fonts(nullptr);
    KCCursorManager cursors(host);
    LoadUiConfig(textures, fonts, cursors);
    EXPECT_EQ(textures.GetCount(), 0u);
    EXPECT_EQ(cursors.GetMode(), "");
    EXPECT_EQ(host.TakeCursorCalls(), kArrow);
    EXPECT_FALSE(cursors.IsEnabled());
}

}  // namespace
