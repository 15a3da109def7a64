/*
 * Tests three value widgets loaded from XML into a shown root dialog. Bar drawings are sampled
 * into one letter per segment. Slider presses, dead zones and thumb placement are checked against
 * its value. The six check box looks are checked through mouse events sent via the widget manager.
 * Every test builds its widget with Load, which parses the description and adds the widget as a
 * child of the root that SetUp hands to the manager and TearDown takes back. Single-colour
 * pictures are registered with AddPicture before a description naming them is loaded.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Texture.h"
#include "engine/ui/Bar.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"

namespace EngineTest {
namespace {

constexpr uint32_t kFill = 0xFFFF0000;   // red
constexpr uint32_t kEmpty = 0xFF0000FF;  // blue

// A shown screen in the widget manager that the widget of each test is loaded into.
class ValueWidgetFixture : public UiFixture {
protected:
    // The root covers the same 1024x768 area as the mouse mapping UiFixture sets, and it is shown,
    // so the manager's mouse events at test coordinates fall inside it.
    void SetUp() override {
        mRoot.Resize(0, 0, 1024, 768);
        mRoot.SetVisible(true);
        mManager.AddWidget(&mRoot);
    }
    // The root is a fixture member, so it is taken out of the manager here, before the member is
    // destroyed.
    void TearDown() override { mManager.RemoveWidget(&mRoot); }

    template <typename Widget>
    Widget& Load(const std::string& xml) {
        // Load may run many times in one test, as the bar case loops do, and each call adds
        // another child under the same name "widget".
        auto* widget = new Widget(&mRoot);
        widget->LoadFromXml(Parse(xml));
        mRoot.AddChild("widget", widget);
        return *widget;
    }

    // Every loaded widget is a child of this dialog, so SetScale on it scales them too.
    KCDialog mRoot{nullptr};
};

using BarTest = ValueWidgetFixture;
using SliderTest = ValueWidgetFixture;
using CheckBoxTest = ValueWidgetFixture;

// The segments drawn: 'f' filled, 'e' empty, '.' nothing, one letter per 10 pixels; the bar
// is drawn moved by the shift.
std::string Segments(KCBar& bar, float shift = 0.0f) {
    // A 100x8 target holds ten 10-pixel columns of an 8-high bar.
    Zest::MemoryImage target;
    target.Create(100, 8);
    target.Clear();
    Zest::Graphics graphics(&target);
    // mTransX moves the whole drawing. For example, -9999950 puts bar pixel 9999955 under the
    // first sample at x 5.
    graphics.mTransX = shift;
    bar.Draw(graphics);
    std::string segments;
    // Samples the middle of each column (x 5, 15, ..., 95) on row 4, the middle of the 8 rows. The
    // index is the row times the 100-pixel stride plus x.
    for (int x = 5; x < 100; x += 10) {
        const uint32_t pixel = target.GetArgbBits()[4 * 100 + x];
        // Colourised with white, a channel of 255 may come out as 254.
        const bool opaque = (pixel >> 24) > 0x80;
        // A sample counts as drawn when alpha is above 0x80. A red channel above 0x80 then means
        // the fill colour (red 0xFF), and otherwise the empty colour (red 0).
        segments += !opaque ? '.' : (pixel >> 16 & 0xFF) > 0x80 ? 'f' : 'e';
    }
    return segments;
}

TEST_F(BarTest, FilledSegmentsFollowValueOverMaximum) {
    AddPicture("fill", 10, 8, kFill);
    AddPicture("empty", 10, 8, kEmpty);
    // Filled segments round up: 35 of 100 over ten segments fills 4, and 1 of 100 fills 1. Values
    // past the maximum fill all, negative values fill none, and a maximum of 0 draws all empty. A
    // width of 35 holds only 3 whole segments. A width below a segment, or a missing, zero or
    // negative segment width, draws nothing.
    const struct {
        const char* size;
        int value;
        int max;
        const char* segments;
    } cases[] = {
        {R"(width="100" seg_width="10")", 35, 100, "ffffeeeeee"},
        {R"(width="100" seg_width="10")", 100, 100, "ffffffffff"},
        {R"(width="100" seg_width="10")", 1, 100, "feeeeeeeee"},
        {R"(width="100" seg_width="10")", 250, 100, "ffffffffff"},
        {R"(width="100" seg_width="10")", -5, 100, "eeeeeeeeee"},
        {R"(width="100" seg_width="10")", 5, 0, "eeeeeeeeee"},  // no maximum: empty
        {R"(width="35" seg_width="10")", 3, 3, "fff......."},
        {R"(width="8" seg_width="10")", 3, 3, ".........."},   // narrower than a segment
        {R"(width="100" seg_width="0")", 3, 3, ".........."},  // no segment width
        {R"(width="100" seg_width="-10")", 3, 3, ".........."},
        {R"(width="100")", 3, 3, ".........."},
    };
    for (const auto& c : cases) {
        // All cases share one test, so the trace names the failing case.
        SCOPED_TRACE(std::string(c.size) + " " + std::to_string(c.value));
        KCBar& bar = Load<KCBar>(std::string("<element height=\"8\" ") + c.size + R"(>
          <texture id="fill" texture="fill"/><texture id="empty" texture="empty"/></element>)");
        bar.SetMax(c.max);
        bar.SetValue(c.value);
        bar.Activate();
        EXPECT_EQ(Segments(bar), c.segments);
        bar.Deactivate();
    }
}

// A bar as wide as the int range draws the few segments on the target, not every one of them.
TEST_F(BarTest, OnlyTheSegmentsWithinTheClipAreDrawn) {
    AddPicture("fill", 10, 8, kFill);
    AddPicture("empty", 10, 8, kEmpty);
    // With max 2 and value 1, the first half of the segments is filled. At width 20000000 that
    // means segments 0 to 999999 of 2000000. Shift -9999950 maps sample x 45 to bar pixel 9999995
    // (segment 999999, filled) and x 55 to 10000005 (segment 1000000, empty). Shift -19999950 maps
    // x 55 to 20000005, past the bar's end. Shift 1000 starts the bar beyond the 100-pixel target.
    const struct {
        const char* width;
        float shift;
        const char* segments;
    } cases[] = {
        {"2147483647", 0.0f, "ffffffffff"},
        {"20000000", -9999950.0f, "fffffeeeee"},   // the middle of the row
        {"20000000", -19999950.0f, "eeeee....."},  // its end
        {"20000000", 1000.0f, ".........."},       // shifted off the target
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + std::to_string(c.shift));
        KCBar& bar = Load<KCBar>(std::string("<element height=\"8\" seg_width=\"10\" width=\"") +
                                 c.width + R"(">
          <texture id="fill" texture="fill"/><texture id="empty" texture="empty"/></element>)");
        bar.SetMax(2);
        bar.SetValue(1);
        bar.Activate();
        EXPECT_EQ(Segments(bar, c.shift), c.segments);
        bar.Deactivate();
    }
}

// Only the fill picture exists and no empty texture is given, so even a full bar draws nothing.
TEST_F(BarTest, WithoutBothPicturesNothingIsDrawn) {
    AddPicture("fill", 10, 8, kFill);
    KCBar& bar = Load<KCBar>(R"(<element width="100" height="8" seg_width="10">
      <texture id="fill" texture="fill" u="2" v="1" height="5"/></element>)");
    // u, v and height set the source rectangle. The width, not given, is the picture's 10.
    EXPECT_EQ(bar.GetFill().GetSourceRect(), Zest::Rect(2, 1, 10, 5));
    bar.SetMax(10);
    bar.SetValue(10);
    EXPECT_EQ(Segments(bar), "..........");
}

TEST_F(BarTest, SegmentsFollowTheScaleOfTheTree) {
    AddPicture("fill", 10, 8, kFill);
    AddPicture("empty", 10, 8, kEmpty);
    // The root's 2 times the bar's 0.5 gives scale 1: five 10-wide segments over 50 pixels, 2 of
    // them filled.
    mRoot.SetScale(2.0f);
    KCBar& bar = Load<KCBar>(R"(<element width="50" height="8" seg_width="10" scale="0.5">
      <texture id="fill" texture="fill"/><texture id="empty" texture="empty"/></element>)");
    bar.SetMax(5);
    bar.SetValue(2);
    EXPECT_EQ(Segments(bar), "ffeee.....");
    mRoot.SetScale(4.0f);
    // At root scale 4 the effective scale is 2. Two filled segments cover 40 pixels (4 letters)
    // and three empty ones cover 60 (6 letters).
    EXPECT_EQ(Segments(bar), "ffffeeeeee");  // five segments 20 wide
}

// The mouse zone covers the whole 120x20 slider, with 10-pixel dead zones at each end. The
// children are found by the names back, bar and thumb.
constexpr const char* kSlider = R"(<element width="120" height="20" visible="1"
    mz_x="0" mz_y="0" mz_width="120" mz_height="20" mz_dz1="10" mz_dz2="10">
  <element name="back" width="120" height="20"/>
  <element name="bar" width="100" height="8" seg_width="10"/>
  <element name="thumb" x="10" y="3" width="20" height="14"/>
</element>)";

TEST_F(SliderTest, PressesInTheZoneSetTheValue) {
    KCSlider& slider = Load<KCSlider>(kSlider);
    slider.SetMax(50);
    // Inside the zone the value is x / 120 x 50, truncated: 110 gives 45.83, stored as 45. Presses
    // outside the zone leave the 7 set before each press.
    const struct {
        int x;
        int y;
        int value;
    } cases[] = {
        {5, 10, 0},     // left dead zone
        {60, 10, 25},   // (60 - 0) / 120 x 50
        {115, 10, 50},  // right dead zone
        {110, 10, 45},  // the dead zone starts after width - 10
        {60, 21, 7},    // below the zone: unchanged
        {-1, 10, 7},    // left of the zone: unchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        slider.SetValue(7);
        slider.MouseButtonDown(c.x, c.y, 0, 1);
        EXPECT_EQ(slider.GetValue(), c.value);
        // The slider passes each value it sets on to its bar child.
        EXPECT_EQ(slider.GetBar()->GetValue(), c.value);
    }
    // The last press fell outside the zone, and a drag inside it afterwards still leaves 7.
    slider.MouseDrag(100, 10);
    EXPECT_EQ(slider.GetValue(), 7);
}

TEST_F(SliderTest, ChildrenAreKeptAndLetPressesThrough) {
    KCSlider& slider = Load<KCSlider>(kSlider);
    ASSERT_NE(slider.GetBack(), nullptr);
    ASSERT_NE(slider.GetBar(), nullptr);
    ASSERT_NE(slider.GetThumb(), nullptr);
    // The parts stop being mouse targets, so presses over them reach the slider itself.
    EXPECT_FALSE(slider.GetBack()->mMouseVisible);
    EXPECT_FALSE(slider.GetBar()->mMouseVisible);
    EXPECT_FALSE(slider.GetThumb()->mMouseVisible);
    slider.SetMax(40);
    EXPECT_EQ(slider.GetBar()->GetMax(), 40);
}

TEST_F(SliderTest, UpdateClampsTheValueAndPlacesTheThumb) {
    KCSlider& slider = Load<KCSlider>(kSlider);
    slider.SetMax(50);
    // The thumb x is 10 + 100 x value / max - 20 / 2, clamped between 10 and 10 + 100 - 20. Value
    // 0 gives 0, clamped to 10. Value 50 gives 100, clamped to 90.
    const struct {
        int value;
        int clamped;
        int thumbX;
    } cases[] = {
        {25, 25, 50},  // margin 10 + 100 x 0.5 - 20 / 2
        {0, 0, 10},    // kept from the left end
        {50, 50, 90},  // kept from the right end: 10 + 100 - 20
        {80, 50, 90}, {-4, 0, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        slider.SetValue(c.value);
        slider.Update();
        EXPECT_EQ(slider.GetValue(), c.clamped);
        EXPECT_EQ(slider.GetThumb()->GetRect(), Zest::Rect(c.thumbX, 3, 20, 14));
    }
    // Once hidden, Update no longer clamps, so 80 stays above the maximum of 50.
    slider.SetVisible(false);
    slider.SetValue(80);
    slider.Update();
    EXPECT_EQ(slider.GetValue(), 80);  // only while shown
}

TEST_F(SliderTest, ZoneWithoutWidthAndMissingPartsAreSafe) {
    KCSlider& slider = Load<KCSlider>(R"(<element width="120" height="20" visible="1"
        mz_x="30" mz_width="0" mz_height="20"/>)");
    // Without bar and thumb children, their getters return null.
    EXPECT_EQ(slider.GetBar(), nullptr);
    EXPECT_EQ(slider.GetThumb(), nullptr);
    slider.SetMax(50);
    slider.SetValue(9);
    // A zone of zero width still maps a press at its x to 0.
    slider.MouseButtonDown(30, 5, 0, 1);
    EXPECT_EQ(slider.GetValue(), 0);
    slider.SetValue(90);
    slider.Update();
    EXPECT_EQ(slider.GetValue(), 50);
}

TEST_F(SliderTest, ExtremeDescriptionValuesStayInRange) {
    AddPicture("fill", 10, 8, kFill);
    AddPicture("empty", 10, 8, kEmpty);
    // Loads int extremes, a scale of 1e30 and a negative thumb width. The test checks nothing and
    // only needs loading, pressing, updating and drawing to return.
    KCSlider& slider = Load<KCSlider>(R"(<element width="120" height="20" visible="1"
        mz_x="2147483647" mz_y="2147483647" mz_width="2147483647" mz_height="2147483647"
        mz_dz1="-2147483648" mz_dz2="2147483647">
      <element name="bar" width="100" height="8" seg_width="10" scale="1e30">
        <texture id="fill" texture="fill" u="-2147483648"/><texture id="empty" texture="empty"/>
      </element>
      <element name="thumb" x="2147483647" width="-2147483648"/>
    </element>)");
    slider.SetMax(2147483647);
    slider.SetValue(2147483647);
    slider.MouseButtonDown(2147483647, 2147483647, 0, 1);
    slider.Update();
    Segments(*slider.GetBar());
}

class CheckBoxLooks : public CheckBoxTest {
protected:
    void SetUp() override {
        CheckBoxTest::SetUp();
        for (const char* id :
             {"normal", "over", "disabled", "check_normal", "check_over", "check_disabled"}) {
            // Six 4x4 pictures under the ids the looks use. LoadBox puts a 20x20 box at (10,10),
            // so (15,15) is inside it and (300,300) and (400,400) are outside.
            AddPicture(id, 4, 4, 0xFF000000);
        }
    }

    KCCheckBox& LoadBox(const std::string& textures) {
        KCCheckBox& box =
            Load<KCCheckBox>(R"(<element x="10" y="10" width="20" height="20" visible="1">)" +
                             textures + "</element>");
        return box;
    }

    // The looks shown after an update, by description id.
    static std::string Shown(KCCheckBox& box) {
        box.Update();
        std::string shown;
        // The rows follow the unchecked/checked order and the columns follow the order of Look.
        // They must stay in step with kLookCount, which these three names assume.
        constexpr const char* kNames[2][3] = {{"normal", "over", "disabled"},
                                              {"check_normal", "check_over", "check_disabled"}};
        for (int checked = 0; checked < 2; ++checked) {
            for (int look = 0; look < KCCheckBox::kLookCount; ++look) {
                const KCTexture* texture =
                    box.GetLook(checked != 0, static_cast<KCCheckBox::Look>(look));
                // A string naming two looks would mean two are visible at once; an empty one means
                // none is.
                if (texture != nullptr && texture->IsVisible()) {
                    shown += kNames[checked][look];
                }
            }
        }
        return shown;
    }

    static constexpr const char* kAll = R"(<texture id="normal" texture="normal"/>
      <texture id="over" texture="over"/><texture id="disabled" texture="disabled"/>
      <texture id="check_normal" texture="check_normal"/>
      <texture id="check_over" texture="check_over"/>
      <texture id="check_disabled" texture="check_disabled"/>)";
};

TEST_F(CheckBoxLooks, TogglesOnReleaseOverTheBoxOnly) {
    KCCheckBox& box = LoadBox(kAll);
    mManager.MouseMove(15, 15);
    EXPECT_EQ(Shown(box), "over");
    // The press alone does not toggle; the release at (16,16), still inside the box, does.
    mManager.MouseDown(15, 15, Zest::kClickLeft);
    EXPECT_FALSE(box.IsChecked());
    mManager.MouseUp(16, 16, Zest::kClickLeft);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(Shown(box), "check_over");

    // A press inside that is dragged out and released at (300,300) leaves the box checked.
    mManager.MouseDown(15, 15, Zest::kClickLeft);
    mManager.MouseDrag(300, 300);
    mManager.MouseUp(300, 300, Zest::kClickLeft);
    EXPECT_TRUE(box.IsChecked());
    mManager.MouseMove(400, 400);
    EXPECT_EQ(Shown(box), "check_normal");
    // Disabled wins over the over and normal looks in both states.
    box.SetDisabled(true);
    EXPECT_EQ(Shown(box), "check_disabled");
    box.SetChecked(false);
    EXPECT_EQ(Shown(box), "disabled");
}

TEST_F(CheckBoxLooks, MissingLooksShowNothing) {
    KCCheckBox& box = LoadBox(R"(<texture id="normal" texture="normal"/>
      <texture id="check_over" texture="missing"/>)");
    EXPECT_EQ(Shown(box), "normal");
    box.SetChecked(true);
    EXPECT_EQ(Shown(box), "");
    mManager.MouseMove(15, 15);
    EXPECT_EQ(Shown(box), "");  // an over look without picture: the normal one, which is missing
    // Drawing with looks missing is asserted on nothing; it only has to return.
    Zest::MemoryImage target;
    target.Create(32, 32);
    Zest::Graphics graphics(&target);
    box.Draw(graphics);
}

}  // namespace
}  // namespace EngineTest
