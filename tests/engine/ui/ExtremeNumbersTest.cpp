// Numbers at the ends of the int range from the user-interface description and the effects:
// every sum and every float-to-int conversion they reach is taken wide and stops at the ends of
// the range (the sanitizer build aborts on an overflow, the release build would wrap).
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/fx/CallBackParams.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/TextLayers.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/framework/fonts/FontTestSupport.h"

namespace EngineTest {
namespace {

class ExtremeNumbers : public UiFixture {
protected:
    ExtremeNumbers() { SetEffectCallbacks(GetExportedCallbacks()); }
    ~ExtremeNumbers() override { SetEffectCallbacks({}); }

    struct Placement {
        Zest::Point2I offset;
        Zest::Point2I scalePoint;
    };

    // A dialog of that place and size with an effect, the named callback called on it at t with
    // the parameters; the effect offset and the scale point it leaves.
    Placement Call(const char* name, float t, const Zest::Rect& rect,
                   KCCallBackParams* params = nullptr) {
        KCDialog dialog(nullptr);
        dialog.Resize(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
        dialog.SetEffect(std::make_unique<KCEffect>("dialog"));
        KCEffect* effect = dialog.GetEffect();
        KCTimerCallArgs args;
        args.mKind = kControlRange;
        args.mEffect = effect;
        args.mT = t;
        args.mParams = params;
        FindTimerCallback(name)(&args);
        return {*effect->GetParamAs<Zest::Point2I>(kParamOffset),
                *effect->GetParamAs<Zest::Point2I>(kParamScalePoint)};
    }

    // The pixels the cursor of the mode draws with the mouse at (x, 0), its hot spot as given.
    int64_t DrawnCursorPixels(int mouseX, const std::string& hotSpotX) {
        AddPicture("arrow", 4, 4, 0xFFFFFFFF);
        mCursors.Load(Parse("<root><cursors mode='normal' image='arrow' hot_spot_x='" + hotSpotX +
                            "'/></root>"),
                      &mTextures);
        mCursors.SetMode("normal");
        mCursors.Enable();
        mHost.mMouseX = mouseX;
        Zest::MemoryImage target;
        target.Create(16, 16);
        target.Clear();
        Zest::Graphics graphics(&target);
        mCursors.Draw(graphics);
        int64_t drawn = 0;
        for (int i = 0; i < 16 * 16; ++i) {
            drawn += target.GetArgbBits()[i] != 0 ? 1 : 0;
        }
        return drawn;
    }

    // The top of the text rectangle in a widget 100 x 40 for the vertical alignment and offset.
    int64_t TextTop(int valign, int hoffset) {
        KCTextLayers layers{};
        layers[kTextLayerNormal].mFont = &mFont;
        Zest::MemoryImage image;
        image.Create(1, 1);
        return AlignTextRect(image, layers, L"x", valign, Zest::Rect(0, 0, 100, 40), 0, 0, hoffset)
            .mY;
    }

    // The horizontal translation of a widget's transform at x with the scale point's x.
    int64_t TransformX(const std::string& x, const std::string& scalePointX) {
        KCDialog dialog(nullptr);
        dialog.LoadFromXml(
            Parse("<element x='" + x + "' scalepointx='" + scalePointX + "' width='10'/>"));
        return static_cast<int64_t>(dialog.ComputeTransform().TransformPoint(0.0f, 0.0f).x);
    }

    Zest::Testing::FixedFont mFont;
};

TEST_F(ExtremeNumbers, SumsAndConversionsStopAtTheEndsOfTheIntRange) {
    KCCallBackParams farSlide;
    farSlide.SetFloat("dlgslideoffset", 2147483647.0f);
    const Zest::Rect huge(2000000000, 0, 2000000000, 10);
    const Zest::Rect wide(0, 0, INT_MAX, 10);
    const struct {
        const char* what;
        std::function<int64_t()> site;
        int64_t expected;
    } cases[] = {
        {"a cursor's hot spot far left of the mouse draws nothing",
         [&] { return DrawnCursorPixels(100, "-2147483648"); }, 0},
        {"the centre scale point of a dialog far right",
         [&] { return int64_t{Call("DlgSetCenterScalePoint", 0.0f, huge).scalePoint.x}; }, INT_MAX},
        {"a slide by the widest widget",
         [&] { return int64_t{Call("DlgSlideRightAccel", 1.0f, wide).offset.x}; }, INT_MAX},
        {"a slide by the longest distance",
         [&] { return int64_t{Call("DlgSlideFromLeftAccel400", 1.0f, wide, &farSlide).offset.x}; },
         INT_MAX},
        {"a scale point at the far left", [&] { return TransformX("0", "-2147483648"); }, 0},
        {"a centred text moved down as far as it goes", [&] { return TextTop(0, INT_MAX); },
         INT_MAX},
        {"a bottom text moved down as far as it goes", [&] { return TextTop(1, INT_MAX); },
         INT_MAX},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.site(), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace EngineTest
