/*
 * Tests how a KCDialog loads child widgets from an XML description and how button clicks bubble up
 * to the screen. They also cover modal layers kept in the widget manager, mouse-press forwarding,
 * the cap on nested dialogs, and background drawing with alpha. Every test runs in UiFixture,
 * which supplies Parse, AddPicture, mTextures and the manager mManager. Screens that take mouse
 * events are added to mManager first and removed at the end.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Text.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"

namespace EngineTest {
namespace {

using DialogTest = UiFixture;

// A screen that records the clicks reaching it.
class RecordingScreen : public KCDialog {
public:
    RecordingScreen() : KCDialog(nullptr) {}
    // Clicks arrive in order, so the vector doubles as a log of which buttons reached the screen
    // and how often.
    void OnButtonClick(std::intptr_t id) override { mClicks.push_back(id); }
    std::vector<std::intptr_t> mClicks;
};

// Lets every tutorial event through and counts hint clicks, so a test can tell a hint click from a
// screen click once gTutorialHook points here.
class HintHook : public KCTutorialHook {
public:
    bool IsEventAllowed(int) override { return true; }
    void OnHintClick() override { ++mHintClicks; }
    int mHintClicks = 0;
};

class PressRecorder : public Zest::Widget {
public:
    // Each press is stored as {x, y, button, clicks}, so one vector comparison checks all four
    // arguments.
    void MouseButtonDown(int x, int y, int button, int clicks) override {
        mPresses.push_back({x, y, button, clicks});
    }
    std::vector<std::vector<int>> mPresses;
};

// The menu holds ten child elements, and the first test expects five of them to load, including
// the second "ok" with its repeated name. The four elements with no type, no name, a wrongly cased
// type or an unknown type are expected to be dropped. The root-level "other" lies outside "menu".
constexpr const char* kMenu = R"(<ui>
  <element type="kcdialog" name="menu" x="0" y="0" width="1024" height="768" visible="1">
    <texture id="normal" texture="back"/>
    <element type="kcbutton" name="ok" x="10" y="10" width="50" height="20" visible="1"/>
    <element type="kctext" name="title" visible="1"/>
    <element type="kcdialog" name="panel" x="100" y="100" width="200" height="200" visible="1">
      <element type="kcbutton" name="inner" x="10" y="10" width="50" height="20" visible="1"/>
    </element>
    <element type="kctutorial" name="hint" x="400" y="400" width="200" height="100"
             visible="1" clickhide="true">
      <element type="kcbutton" name="next" x="0" y="0" width="50" height="20" visible="1"/>
    </element>
    <element type="kcbutton" name="ok" x="70" y="10" width="50" height="20"/>
    <element name="no type"/>
    <element type="kcbutton"/>
    <element type="KCButton" name="wrong case"/>
    <element type="kcgadget" name="unknown"/>
  </element>
  <element type="kctext" name="other"/>
</ui>)";

TEST_F(DialogTest, LoadsChildrenByTypeAndSkipsTheRest) {
    AddPicture("back", 8, 8, 0xFF102030);
    RecordingScreen screen;
    screen.LoadByName(Parse(kMenu), "menu");
    EXPECT_EQ(screen.GetRect(), Zest::Rect(0, 0, 1024, 768));
    EXPECT_NE(screen.GetTexture(), nullptr);
    EXPECT_EQ(screen.mChildren.size(), 5u);
    auto* ok = dynamic_cast<KCButton*>(screen.FindChild("ok"));
    ASSERT_NE(ok, nullptr);
    // A button loaded without an explicit id uses its own address as its id, which is what
    // RecordingScreen later receives.
    EXPECT_EQ(ok->GetId(), reinterpret_cast<std::intptr_t>(ok));
    EXPECT_EQ(ok->GetRect(), Zest::Rect(10, 10, 50, 20));  // the first of the name
    ASSERT_NE(screen.FindChild("title"), nullptr);
    EXPECT_EQ(screen.FindChild("title")->AsText(), screen.FindChild("title"));
    ASSERT_NE(screen.FindChild("panel"), nullptr);
    EXPECT_NE(screen.FindChild("panel")->AsDialog(), nullptr);
    EXPECT_NE(dynamic_cast<KCTutorialDialog*>(screen.FindChild("hint")), nullptr);
    EXPECT_EQ(screen.FindChild("wrong case"), nullptr);
    EXPECT_EQ(screen.FindChild("unknown"), nullptr);
}

// Only a kcdialog element with an exactly matching name is loaded, quotes included. A kctext of
// the right name or a missing name leaves mWidth at 0.
TEST_F(DialogTest, LoadByNameTakesOnlyDialogElements) {
    const XmlNode root = Parse(R"(<ui>
        <element type="kctext" name="other" width="9"/>
        <element type="kcdialog" name='say "hi"' width="7"/>
    </ui>)");
    KCDialog dialog(nullptr);
    dialog.LoadByName(root, "other");
    EXPECT_EQ(dialog.mWidth, 0);
    dialog.LoadByName(root, "missing");
    EXPECT_EQ(dialog.mWidth, 0);
    dialog.LoadByName(root, "say \"hi\"");
    EXPECT_EQ(dialog.mWidth, 7);
}

TEST_F(DialogTest, ClicksBubbleUpToTheScreen) {
    RecordingScreen screen;
    screen.LoadByName(Parse(kMenu), "menu");
    mManager.AddWidget(&screen);
    HintHook hook;
    gTutorialHook = &hook;
    auto* panel = screen.FindChild("panel");
    auto* inner = panel->FindChild("inner");

    // Point 115,115 falls in panel (100..300), at panel coordinates 15,15, which is inside inner
    // (10..60, 10..30).
    mManager.MouseMove(115, 115);
    mManager.MouseDown(115, 115, Zest::kClickLeft);
    mManager.MouseUp(115, 115, Zest::kClickLeft);
    EXPECT_EQ(screen.mClicks, std::vector<std::intptr_t>{reinterpret_cast<std::intptr_t>(inner)});

    // A hint's button raises the tutorial's event instead, and the release hides the hint.
    auto* hint = screen.FindChild("hint");
    // Point 405,405 falls in hint (400..600), at hint coordinates 5,5, which is inside its button
    // next (0..50, 0..20).
    mManager.MouseMove(405, 405);
    mManager.MouseDown(405, 405, Zest::kClickLeft);
    mManager.MouseUp(405, 405, Zest::kClickLeft);
    EXPECT_EQ(hook.mHintClicks, 1);
    EXPECT_EQ(screen.mClicks.size(), 1u);
    EXPECT_TRUE(hint->mVisible);  // the release went to the button, not to the hint
    // Calling the hint's own MouseUp hides it because of clickhide="true".
    hint->MouseUp(1, 1, Zest::kClickLeft);
    EXPECT_FALSE(hint->mVisible);
    mManager.RemoveWidget(&screen);
}

// Expected rules: SetModal(true) pushes a layer even while hidden, and showing does not push a
// second one. Hiding pops the layer, showing a modal dialog pushes it again, and SetModal(false)
// pops it.
TEST_F(DialogTest, ModalLayerIsPushedOnceWhileShown) {
    KCDialog dialog(nullptr);
    dialog.SetModal(true);  // hidden: pushed at once
    EXPECT_TRUE(dialog.IsModalPushed());
    EXPECT_EQ(mManager.mBaseModalWidget, &dialog);
    dialog.SetVisible(true);
    EXPECT_EQ(mManager.mModalLayers.size(), 1u);
    dialog.SetVisible(false);
    EXPECT_FALSE(dialog.IsModalPushed());
    EXPECT_TRUE(mManager.mModalLayers.empty());
    dialog.SetVisible(true);  // modal: shown pushes again
    EXPECT_EQ(mManager.mModalLayers.size(), 1u);
    dialog.SetModal(false);
    EXPECT_TRUE(mManager.mModalLayers.empty());

    {
        KCDialog loaded(nullptr);
        // The modal attribute from the XML makes the dialog modal, just as SetModal would.
        loaded.LoadFromXml(Parse(R"(<element type="kcdialog" modal="true" visible="1"/>)"));
        EXPECT_TRUE(loaded.IsModal());
        loaded.SetVisible(false);
        loaded.SetVisible(true);
        EXPECT_EQ(mManager.mBaseModalWidget, &loaded);
    }
    EXPECT_TRUE(mManager.mModalLayers.empty());  // a destroyed dialog takes its layer along
}

TEST_F(DialogTest, MousePressesGoToTheForwardTargetFirst) {
    KCDialog dialog(nullptr);
    PressRecorder target;
    // This press comes before any forward target is set, so it must not appear in the recorder.
    dialog.MouseButtonDown(1, 2, 0, 1);
    dialog.mMouseForwardTarget = &target;
    // kClickLeftDouble should reach the target as button 0 with 2 clicks.
    dialog.MouseDown(3, 4, Zest::kClickLeftDouble);
    EXPECT_EQ(target.mPresses, (std::vector<std::vector<int>>{{3, 4, 0, 2}}));
}

// Builds 5000 nested "d" dialogs, each level loading the next, padded with spaces between the
// opening and closing tags.
TEST_F(DialogTest, TooDeepNestingIsCut) {
    std::string xml;
    constexpr int kLevels = 5000;
    for (int i = 0; i < kLevels; ++i) {
        xml += R"(<element type="kcdialog" name="d">)";
    }
    xml += std::string(kLevels, ' ');
    for (int i = 0; i < kLevels; ++i) {
        xml += "</element>";
    }
    KCDialog root(nullptr);
    root.LoadFromXml(Parse(xml));
    int depth = 0;
    // The walk counts root itself plus every nested "d" that was kept, so loading must stop at
    // kMaxNesting levels in total.
    for (KCCandyWidget* widget = &root; widget != nullptr; widget = widget->FindChild("d")) {
        ++depth;
    }
    EXPECT_EQ(depth, KCDialog::kMaxNesting);
}

TEST_F(DialogTest, BackgroundImageAndDrawColour) {
    AddPicture("back", 8, 8, 0xFFFFFFFF);
    AddPicture("other", 4, 4, 0xFF000000);
    KCDialog bare(nullptr);
    // The dialog has no texture, so this call has nothing to change and the test only requires
    // that it returns.
    bare.SetBackgroundImage(mTextures.GetHandle("other"), Zest::Rect(0, 0, 2, 2));  // no texture

    KCDialog dialog(nullptr);
    dialog.LoadFromXml(Parse(R"(<element width="8" height="8" visible="1">
        <texture id="normal" texture="back"/></element>)"));
    dialog.SetBackgroundImage(mTextures.GetHandle("other"), Zest::Rect(0, 0, 2, 2));
    // The background handle is swapped and its source rect replaced by the 2 x 2 one given.
    EXPECT_EQ(dialog.GetTexture()->GetSourceRect(), Zest::Rect(0, 0, 2, 2));
    dialog.SetAlpha(0.5f);
    Zest::MemoryImage target;
    target.Create(8, 8);
    Zest::Graphics graphics(&target);
    dialog.Update();
    dialog.Draw(graphics);
    EXPECT_TRUE(graphics.GetColorizeImages());
    // An alpha of 0.5 gives 255 * 0.5 = 127.5, which is stored as 127, and image colourising is
    // switched on for the draw.
    EXPECT_EQ(graphics.GetColor(), Zest::Color(255, 255, 255, 127));
}

}  // namespace
}  // namespace EngineTest
