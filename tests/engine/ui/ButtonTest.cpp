/*
 * Checks KCButton as driven through the fixture's widget manager. Tests place a button with id 42
 * at (10, 10, 50, 20) in a visible 1024 x 768 root and feed mouse moves, presses and releases as
 * Step lists. A RecordingListener logs the resulting callbacks as text for comparison. Shown
 * updates the button and reports which of texture keys 0 to 3 are visible; the tests load those
 * keys with normal, over, down and off pictures. Further tests cover sounds and cursor modes, the
 * cached label redrawn on disabling, running without services or a listener, and a golden-image
 * render.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dialog.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonListener.h"
#include "tests/engine/ui/GoldenImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/framework/fonts/FontTestSupport.h"

namespace EngineTest {
namespace {

// Turns each button callback into a string of event name, button id and, for presses, the click
// count, so a whole event sequence compares in one EXPECT_EQ. Mouse moves are dropped so they do
// not clutter the log.
class RecordingListener : public Zest::ButtonListener {
public:
    void ButtonPressedClicks(std::intptr_t id, int clicks) override {
        Add("pressed", id, std::to_string(clicks));
    }
    void ButtonReleased(std::intptr_t id) override { Add("released", id); }
    void ButtonHeldTick(std::intptr_t id) override { Add("held", id); }
    void ButtonMouseEnter(std::intptr_t id) override { Add("enter", id); }
    void ButtonMouseLeave(std::intptr_t id) override { Add("leave", id); }
    void ButtonMouseMove(std::intptr_t, int, int) override {}

    std::vector<std::string> mEvents;

private:
    void Add(const std::string& what, std::intptr_t id, const std::string& more = "") {
        // Example: Add("pressed", 42, "1") gives "pressed 42 1"; an empty extra adds no trailing
        // space.
        mEvents.push_back(what + " " + std::to_string(id) + (more.empty() ? "" : " " + more));
    }
};

// Mouse steps at screen positions: m move, d press, u release.
struct Step {
    // One of 'm', 'd' or 'u'; Run ignores any other character.
    char kind;
    int x;
    int y;
};

class ButtonTest : public UiFixture {
protected:
    void SetUp() override {
        AddPicture("normal", 4, 4, 0xFF0000FF);
        AddPicture("over", 4, 4, 0xFF00FF00);
        AddPicture("down", 4, 4, 0xFFFF0000);
        AddPicture("off", 4, 4, 0xFF808080);
        mRoot.Resize(0, 0, 1024, 768);
        mRoot.SetVisible(true);
        // The root is registered so the manager routes mouse events to its button. TearDown
        // removes it, so the manager holds no pointer to mRoot once mRoot is destroyed.
        mManager.AddWidget(&mRoot);
    }
    void TearDown() override { mManager.RemoveWidget(&mRoot); }

    // A button at (10, 10, 50, 20) with the textures of the listed keys.
    KCButton& MakeButton(std::initializer_list<std::pair<int, const char*>> textures) {
        return MakeButtonIn(mRoot, textures);
    }
    KCButton& MakeButtonIn(KCDialog& root,
                           std::initializer_list<std::pair<int, const char*>> textures) {
        // Every logged event carries the id 42 given here. The button is heap-allocated and handed
        // to root through AddChild; the test never deletes it.
        auto* button = new KCButton(&root, 42, &mListener);
        for (const auto& [key, id] : textures) {
            // An empty list leaves the button with no textures; the event tests use this because
            // they check only callbacks.
            button->AddTexture(key, MakeTexture(id));
        }
        button->Resize(10, 10, 50, 20);
        button->SetVisible(true);
        root.AddChild("button", button);
        return *button;
    }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            switch (step.kind) {
                case 'm':
                    mManager.MouseMove(step.x, step.y);
                    break;
                case 'd':
                    // Every press and release uses the left button.
                    mManager.MouseDown(step.x, step.y, Zest::kClickLeft);
                    break;
                case 'u':
                    mManager.MouseUp(step.x, step.y, Zest::kClickLeft);
                    break;
            }
        }
    }

    // The keys whose textures show after an update.
    static std::string Shown(KCButton& button) {
        // The visible textures are read only after Update, so the look reflects the mouse steps
        // run since the last call.
        button.Update();
        std::string shown;
        for (int key = 0; key < 4; ++key) {
            // Only the first texture under each key is inspected, and a missing key counts as not
            // shown. Example: normal and over both visible give "01".
            const KCTexture* texture = button.GetTextureAt(key, 0);
            if (texture != nullptr && texture->IsVisible()) {
                shown += std::to_string(key);
            }
        }
        return shown;
    }

    KCDialog mRoot{nullptr};
    RecordingListener mListener;
};

TEST_F(ButtonTest, MouseSequencesReportEvents) {
    // Releasing outside the button logs a leave but no released event, and hovering alone logs
    // just enter and leave.
    const struct {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> events;
    } cases[] = {
        {"click inside",
         {{'m', 15, 15}, {'d', 15, 15}, {'u', 16, 16}},
         {"enter 42", "pressed 42 1", "released 42"}},
        {"release outside",
         {{'m', 15, 15}, {'d', 15, 15}, {'m', 500, 500}, {'u', 500, 500}},
         {"enter 42", "pressed 42 1", "leave 42"}},
        {"hover only", {{'m', 15, 15}, {'m', 500, 500}}, {"enter 42", "leave 42"}},
    };
    // The fixture's root is hidden so it takes no part in these cases; each case builds its own
    // root and a fresh button.
    mRoot.SetVisible(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KCDialog root(nullptr);
        root.Resize(0, 0, 1024, 768);
        root.SetVisible(true);
        mManager.AddWidget(&root);
        MakeButtonIn(root, {});
        // The pointer is parked far from the button before the log is cleared, so each case starts
        // from outside.
        mManager.MouseMove(900, 700);
        mListener.mEvents.clear();
        Run(c.steps);
        EXPECT_EQ(mListener.mEvents, c.events);
        // Removed before root goes out of scope at the end of the iteration.
        mManager.RemoveWidget(&root);
    }
}

TEST_F(ButtonTest, HeldButtonTicksAndShowsItsLooks) {
    KCButton& button = MakeButton({{0, "normal"}, {1, "over"}, {2, "down"}, {3, "off"}});
    // Before any mouse step, only the normal look (key 0) shows.
    EXPECT_EQ(Shown(button), "0");
    Run({{'m', 15, 15}});
    EXPECT_EQ(Shown(button), "1");
    Run({{'d', 15, 15}});
    mListener.mEvents.clear();
    EXPECT_EQ(Shown(button), "2");
    // The log is cleared after the press, so the single entry shows that one update while held
    // over the button gives exactly one held tick.
    EXPECT_EQ(mListener.mEvents, std::vector<std::string>{"held 42"});
    Run({{'m', 500, 500}});  // still held, mouse away: no tick
    mListener.mEvents.clear();
    EXPECT_EQ(Shown(button), "2");
    EXPECT_TRUE(mListener.mEvents.empty());
    Run({{'u', 500, 500}});
    // Releasing away from the button logs no click and returns the button to the normal look.
    EXPECT_EQ(Shown(button), "0");
    button.SetDisabled(true);
    // A disabled button shows key 3 in place of the normal look.
    EXPECT_EQ(Shown(button), "3");
}

TEST_F(ButtonTest, WithoutDownTextureAPressedButtonLooksHovered) {
    KCButton& button = MakeButton({{0, "normal"}, {1, "over"}});
    Run({{'m', 15, 15}, {'d', 15, 15}});
    // With no key 2 texture, a pressed and hovered button shows key 1; once the pointer leaves, it
    // shows key 0 even though it is still held.
    EXPECT_EQ(Shown(button), "1");
    Run({{'m', 500, 500}});
    EXPECT_EQ(Shown(button), "0");
    // Releases the held button before the test ends.
    Run({{'u', 500, 500}});
}

TEST_F(ButtonTest, AdditiveOverLookLiesOnTheNormalOne) {
    KCButton& button = MakeButton({{0, "normal"}});
    auto over = std::make_unique<KCTexture>();
    // An over texture loaded with mode additive is drawn on top of the normal one, so both keys
    // show while hovering.
    over->LoadFromXml(mTextures, Parse(R"(<texture texture="over" mode="additive"/>)"), 0, 0);
    button.AddTexture(1, std::move(over));
    Run({{'m', 15, 15}});
    EXPECT_EQ(Shown(button), "01");
    Run({{'d', 15, 15}});
    EXPECT_EQ(Shown(button), "0");  // pressed: no additive overlay
    Run({{'u', 15, 15}});
}

TEST_F(ButtonTest, SoundsCursorAndDisabledPresses) {
    // Maps the active and normal cursor modes to pictures; both entries must load for the mode
    // checks below.
    ASSERT_TRUE(mCursors.LoadEntry(Parse(R"(<cursors mode="active" image="over"/>)"), mTextures));
    ASSERT_TRUE(mCursors.LoadEntry(Parse(R"(<cursors mode="normal" image="normal"/>)"), mTextures));
    KCButton& button = MakeButton({{0, "normal"}, {3, "off"}});
    // Loading XML onto the existing button sets its geometry again and names the hover and click
    // sounds; the off texture still shows at the end, so earlier textures survive the load.
    button.LoadFromXml(Parse(R"(<element x="10" y="10" width="50" height="20" visible="1"
        snd_hover="hover" snd_click="click"/>)"));
    EXPECT_EQ(button.GetHoverSound(), "hover");
    Run({{'m', 15, 15}, {'d', 15, 15}, {'u', 15, 15}});
    // The hover sound plays on entering and the click sound once for the press and release;
    // mSounds records names in play order.
    EXPECT_EQ(mSounds.mPlayed, (std::vector<std::string>{"hover", "click"}));
    // The cursor is in active mode while the pointer is over the button and returns to normal mode
    // when it leaves.
    EXPECT_EQ(mCursors.GetMode(), "active");
    Run({{'m', 500, 500}});
    EXPECT_EQ(mCursors.GetMode(), "normal");

    // The widget manager sends a disabled widget nothing; its own press handling stays quiet.
    button.SetDisabled(true);
    mListener.mEvents.clear();
    mSounds.mPlayed.clear();
    button.MouseButtonDown(5, 5, 0, 1);
    EXPECT_TRUE(mListener.mEvents.empty());
    EXPECT_TRUE(mSounds.mPlayed.empty());
    EXPECT_EQ(Shown(button), "3");
}

// The label is cached; a change of the disabled state draws it again in that state's colour,
// in both directions, with nothing else (hover, press) in between.
TEST_F(ButtonTest, TheLabelFollowsTheDisabledStateAtOnce) {
    Zest::Testing::FixedFont font;
    KCButton& button = MakeButton({{0, "normal"}, {3, "off"}});
    button.SetLabel(L"Players");
    // Both enabled colours are (1, 2, 3); the draws below show that the third colour, (4, 5, 6),
    // is the one used while disabled.
    button.SetTextAttr(2, &font, Zest::Color(1, 2, 3), Zest::Color(1, 2, 3), Zest::Color(4, 5, 6));
    Zest::MemoryImage target;
    target.Create(64, 32);
    // The colour the label was drawn in by this update and draw; none when the cache held it.
    const auto drawnColour = [&]() -> std::optional<Zest::Color> {
        // Clearing the log before each round means an empty log shows the cached label was reused.
        font.mDrawn.clear();
        button.Update();
        Zest::Graphics graphics(&target);
        button.Draw(graphics);
        if (font.mDrawn.empty()) {
            return std::nullopt;
        }
        return font.mDrawn.back().color;
    };
    const Zest::Color normal(1, 2, 3);
    const Zest::Color disabled(4, 5, 6);
    EXPECT_EQ(drawnColour(), normal);
    EXPECT_EQ(drawnColour(), std::nullopt);  // cached
    button.SetDisabled(true);
    EXPECT_EQ(drawnColour(), disabled);
    button.SetDisabled(false);
    EXPECT_EQ(drawnColour(), normal);
    button.SetDisabled(false);  // no change: the cache stays
    EXPECT_EQ(drawnColour(), std::nullopt);
}

TEST_F(ButtonTest, ReleaseWithoutApplicationFocusIsNoClick) {
    MakeButton({});
    // Without application focus the press still registers, but the release produces neither a
    // click nor a released event.
    mManager.mHasAppFocus = false;
    Run({{'m', 15, 15}, {'d', 15, 15}, {'u', 15, 15}});
    EXPECT_EQ(mListener.mEvents, (std::vector<std::string>{"enter 42", "pressed 42 1"}));
}

TEST_F(ButtonTest, RunsWithoutServicesOrListener) {
    // With the global services cleared and a null listener, this test checks only that loading,
    // mouse calls, update and draw all complete.
    gUiServices = nullptr;
    KCButton button(nullptr, 1, nullptr);
    button.LoadFromXml(Parse(R"(<element label="x" snd_hover="h" width="10" height="10">
        <texture id="normal" texture="normal"/><textattr id="normal"/></element>)"));
    // The expected label is the attribute text with a leading $.
    EXPECT_EQ(button.GetLabel(), L"$x");
    // Without services, the normal texture element yields no texture.
    EXPECT_EQ(button.GetTexture(), nullptr);
    button.MouseEnter();
    button.MouseButtonDown(1, 1, 0, 1);
    button.MouseButtonUp(1, 1, 0, 1);
    button.MouseLeave();
    button.Update();
    Zest::MemoryImage target;
    target.Create(16, 16);
    Zest::Graphics graphics(&target);
    button.Draw(graphics);
}

TEST_F(ButtonTest, GoldenRender) {
    // Colours the 8 x 8 face picture in two colours split along the diagonal x + y = 8, so scaling
    // and placement show in the golden image.
    BlockFont font;
    mHost.SetPicture("face.png", 8, 8,
                     [](int x, int y) { return x + y < 8 ? 0xFF3060C0u : 0xFF2040A0u; });
    mTextures.Add("face", "face.png");
    KCButton& button = MakeButton({});
    auto face = std::make_unique<KCTexture>();
    face->LoadFromXml(mTextures, Parse(R"(<texture texture="face" width="8" height="8"/>)"), 0, 0);
    button.AddTexture(0, std::move(face));
    // Resized to 40 x 20 at (4, 4) and scaled 1.5 about (24, 14), the middle of that rect: 4 + 40
    // / 2 = 24 and 4 + 20 / 2 = 14.
    button.Resize(4, 4, 40, 20);
    button.SetScale(1.5f);
    button.SetScalePointX(24);
    button.SetScalePointY(14);
    button.SetLabel(L"OK go");
    button.SetTextAttr(1, &font, Zest::Color(0, 0, 0), Zest::Color::White, Zest::Color::White);
    button.SetTextAttr(2, &font, Zest::Color(255, 255, 255), Zest::Color::White,
                       Zest::Color(128, 128, 128));
    Zest::MemoryImage target;
    target.Create(48, 28);
    button.Update();
    Zest::Graphics graphics(&target);
    button.Draw(graphics);
    // Compares the 48 x 28 target against the stored image named button.
    ExpectGolden(target, "button");
}

}  // namespace
}  // namespace EngineTest
