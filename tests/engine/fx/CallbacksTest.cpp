/*
 * Tests the exported effect callback table: its names and call forms, and what the callbacks do
 * when run against scene part tables, dialog widgets and particle systems. Each fixture installs
 * the table, points mEffect at an effect wired with the parameters one family of callbacks reads,
 * and then drives callbacks through Call with chosen t values. Fields start at kUntouched
 * sentinels, so a test can tell a value the callback wrote from one it left alone. Random draws
 * are checked by reseeding a generator, taking the expected values, reseeding again and then
 * calling.
 */
#include "engine/fx/ExportedCallbacks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineUtil.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/PartTable.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/Text.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

// Sentinel values that no callback case is expected to produce; an expected value equal to one of
// them means the callback must leave that field alone.
constexpr float kUntouched = -99.0f;
constexpr int kUntouchedInt = -99;

// The exported table installed for one test, with an effect to call the callbacks on.
class CallbacksFixture : public EngineTest::UiFixture {
protected:
    // Installing the exported table here lets FindTimerCallback and FindMessageCallback resolve
    // names; the destructor clears it so later tests start with no callbacks.
    CallbacksFixture() { SetEffectCallbacks(GetExportedCallbacks()); }
    ~CallbacksFixture() override { SetEffectCallbacks({}); }

    // Calls the named record-form callback with t and the control's parameters.
    void Call(const char* name, float t, KCCallBackParams* params = nullptr) {
        // ASSERT_NE inside a void member returns from Call only, so a missing name fails the test
        // without invoking a null pointer.
        const KCTimerCallback callback = FindTimerCallback(name);
        ASSERT_NE(callback, nullptr) << name;
        KCTimerCallArgs args;
        // The args mimic a range control firing at time t; mParams stays null unless a test passes
        // named parameters.
        args.mKind = kControlRange;
        args.mEffect = mEffect;
        args.mT = t;
        args.mParams = params;
        callback(&args);
    }

    // Set by each derived fixture or test before Call; Call does not check it for null.
    KCEffect* mEffect = nullptr;
};

// ---------------------------------------------------------------------------------------------
// The table.

TEST(CallbacksTable, SeventyNamesEachResolvingInItsOwnForm) {
    // The same span is installed again below, and the test clears it at the end, because this is a
    // plain TEST without the fixture.
    const std::span<const KCEffectCallback> table = GetExportedCallbacks();
    const size_t count = 70;
    ASSERT_EQ(table.size(), count);
    std::set<std::string_view> names;
    for (const KCEffectCallback& entry : table) {
        names.insert(entry.mName);
    }
    // Equal counts mean all 70 names are distinct.
    EXPECT_EQ(names.size(), count);

    SetEffectCallbacks(table);
    // The three effect-form names resolve only as message callbacks, and the two either-form names
    // resolve both ways; every other name resolves only as a timer (record-form) callback.
    const std::set<std::string_view> effectForm = {"FuncOnWorkerWorkingPSEffect", "RenderPSFunc",
                                                   "StopPSFunc"};
    const std::set<std::string_view> eitherForm = {"WidgetsLock", "WidgetsUnlock"};
    for (const KCEffectCallback& entry : table) {
        const bool byEffect = effectForm.count(entry.mName) + eitherForm.count(entry.mName) > 0;
        // Record form is expected for every name except the three effect-form ones, so the two
        // either-form names count as both.
        const bool byRecord = effectForm.count(entry.mName) == 0;
        EXPECT_EQ(FindMessageCallback(entry.mName) != nullptr, byEffect) << entry.mName;
        EXPECT_EQ(FindTimerCallback(entry.mName) != nullptr, byRecord) << entry.mName;
    }
    // Other names, near misses included, find nothing.
    for (const char* name : {"", "dlgfadein", "DlgFadeIn ", "LockWidgets", "WidgetsLock2"}) {
        // Lookup is exact: case, a trailing space, a reordered name or an added suffix all miss,
        // and the empty name misses too.
        EXPECT_EQ(FindEffectCallbackEntry(name), nullptr) << name;
    }
    SetEffectCallbacks({});
}

// A "call" message naming a record-form callback, or a timer control naming an effect-form one,
// calls nothing.
TEST_F(CallbacksFixture, AFormMismatchCallsNothing) {
    // DlgHide is a record-form callback named in a "call" message, and RenderPSFunc is an
    // effect-form callback named as a timer control function; neither pairing may run.
    auto effect = MakeEffect(R"(<effect>
        <timers><timer name="t" type="usual" ftime="1" direction="forward">
            <control id="1" type="range" starttime="0" endtime="1" function="RenderPSFunc"
                     active="true"/>
        </timer></timers>
        <messages><message name="go" timer_id="DlgHide" command="call"/>
                  <message name="go" timer_id="t" command="start"/></messages></effect>)");
    KCCandyWidget widget(nullptr);
    widget.mVisible = true;
    widget.SetEffect(std::move(effect));
    ASSERT_TRUE(widget.GetEffect()->Trigger("go"));
    widget.GetEffect()->Update(0.5f);
    // The widget staying visible shows the "call" message did not run DlgHide.
    EXPECT_TRUE(widget.mVisible);
    // The control's callback stays null because the effect-form name is not bound to a timer
    // control.
    EXPECT_EQ(widget.GetEffect()->GetTimer(0)->GetControls().at(0).mCallback, nullptr);
}

// ---------------------------------------------------------------------------------------------
// Scene objects and parts.

// Two parts of a scene object seen through its part table.
class CallbacksScene : public CallbacksFixture {
public:
    struct Part {
        KCPartPoint mOffset{kUntouchedInt, kUntouchedInt};
        float mScale = kUntouched;
        KCPartPoint mScalePoint{kUntouchedInt, kUntouchedInt};
        float mAlpha = kUntouched;
        bool mVisible = true;
        bool mFlag = false;
        uint32_t mTextColor = 0;
        uint32_t mSecondTextColor = 0;
    };

    CallbacksScene() {
        for (Part& part : mParts) {
            // The table stores pointers into mParts, so tests reset parts by assignment, which
            // keeps those addresses valid, rather than by replacing the array.
            mTable.Add({&part.mOffset, &part.mScale, &part.mScalePoint, &part.mAlpha,
                        &part.mVisible, &part.mFlag, &part.mTextColor, &part.mSecondTextColor});
        }
        // The scene effect exposes the part table and the object's own visibility flag as
        // parameters; mObjectVisible starts false so WindowReset's effect on it can be seen.
        mSceneEffect.SetParam(kParamPartTable, &mTable);
        mSceneEffect.SetParam(kParamVisible, &mObjectVisible);
        mEffect = &mSceneEffect;
    }

protected:
    Part mParts[2];
    KCPartTable mTable;
    bool mObjectVisible = false;
    KCEffect mSceneEffect{"scene"};
};

enum class Field { Scale, Alpha, OffsetY };

struct SceneCase {
    const char* mName;
    Field mField;
    float mT;
    float mEntry0;
    float mEntry1;
};

// Maps a Field to the part member it names; OffsetY is widened to float so one EXPECT_NEAR handles
// all three fields.
float Read(const CallbacksScene::Part& part, Field field) {
    switch (field) {
        case Field::Scale:
            return part.mScale;
        case Field::Alpha:
            return part.mAlpha;
        case Field::OffsetY:
            return static_cast<float>(part.mOffset.mY);
    }
    // Reached only for a value outside the three enumerators.
    return 0.0f;
}

TEST_F(CallbacksScene, EachEntryFollowsItsCurveAtZeroHalfAndOne) {
    const float u = kUntouched;
    // Each row gives the callback, the field read, t, and the expected value for parts 0 and 1. A
    // kUntouched value for part 0 marks a callback that must not write part 0, as EffectBlinkHP
    // does.
    const SceneCase cases[] = {
        {"EffectBlinkHP", Field::Alpha, 0.0f, u, 0.5f},
        {"EffectBlinkHP", Field::Alpha, 0.5f, u, 1.0f},
        {"EffectBlinkHP", Field::Alpha, 1.0f, u, 0.5f},
        {"EffectBlinkHPOff", Field::Alpha, 0.5f, 1.0f, 1.0f},
        {"EffectScaleZero", Field::Scale, 0.5f, 0.0f, 0.0f},
        {"EffectScaleUpRecoil", Field::Scale, 0.0f, 0.0f, 0.0f},
        {"EffectScaleUpRecoil", Field::Scale, 0.5f, 1.0555556f, 1.0555556f},
        {"EffectScaleUpRecoil", Field::Scale, 0.9f, 1.1f, 1.1f},
        {"EffectScaleUpRecoil", Field::Scale, 1.0f, 1.0f, 1.0f},
        {"EffectScalePulse", Field::Scale, 0.0f, 1.0f, 1.0f},
        {"EffectScalePulse", Field::Scale, 0.5f, 1.2f, 1.2f},
        {"EffectScalePulse", Field::Scale, 1.0f, 1.0f, 1.0f},
        {"EffectScaleDownToOne", Field::Scale, 0.0f, 2.5f, 2.5f},
        {"EffectScaleDownToOne", Field::Scale, 0.5f, 1.75f, 1.75f},
        {"EffectScaleDownToOne", Field::Scale, 1.0f, 1.0f, 1.0f},
        {"EffectScaleDown", Field::Scale, 0.0f, 1.0f, 1.0f},
        {"EffectScaleDown", Field::Scale, 0.5f, 0.5f, 0.5f},
        {"EffectScaleDown", Field::Scale, 1.0f, 0.0f, 0.0f},
        {"EffectFadeIn", Field::Alpha, 0.0f, 0.0f, 0.0f},
        {"EffectFadeIn", Field::Alpha, 0.5f, 0.5f, 0.5f},
        {"EffectFadeIn", Field::Alpha, 1.0f, 1.0f, 1.0f},
        {"EffectFadeOut", Field::Alpha, 0.0f, 1.0f, 1.0f},
        {"EffectFadeOut", Field::Alpha, 0.5f, 0.5f, 0.5f},
        {"EffectFadeOut", Field::Alpha, 1.0f, 0.0f, 0.0f},
        {"EffectFadeOne", Field::Alpha, 0.5f, 1.0f, 1.0f},
        {"EffectFadeZero", Field::Alpha, 0.5f, 0.0f, 0.0f},
        {"EffectJumpUp", Field::OffsetY, 0.0f, 0.0f, 0.0f},
        {"EffectJumpUp", Field::OffsetY, 0.5f, -5.0f, -5.0f},
        {"EffectJumpUp", Field::OffsetY, 1.0f, 0.0f, 0.0f},
        {"EffectSlideUpAccel", Field::OffsetY, 0.0f, 0.0f, 0.0f},
        {"EffectSlideUpAccel", Field::OffsetY, 0.5f, -5.0f, -5.0f},
        {"EffectSlideUpAccel", Field::OffsetY, 1.0f, -20.0f, -20.0f},
        {"EffectSlideFromBottomDecel", Field::OffsetY, 0.0f, 20.0f, 20.0f},
        {"EffectSlideFromBottomDecel", Field::OffsetY, 0.5f, 5.0f, 5.0f},
        {"EffectSlideFromBottomDecel", Field::OffsetY, 1.0f, 0.0f, 0.0f},
        {"EffectSetCashPenaltyOffset", Field::OffsetY, 0.5f, 50.0f, 50.0f},
        {"UpgradeEffectBlink", Field::Alpha, 0.0f, 0.0f, 0.0f},
        {"UpgradeEffectBlink", Field::Alpha, 0.42f, 0.42f, 0.42f},
        {"UpgradeEffectBlink", Field::Alpha, 0.45f, 0.75f, 0.75f},
        {"UpgradeEffectBlink", Field::Alpha, 0.5f, 0.5f, 0.5f},
        {"UpgradeEffectBlink", Field::Alpha, 1.0f, 1.0f, 1.0f},
        {"WindowFadeOut", Field::Alpha, 0.0f, 1.0f, 1.0f},
        {"WindowFadeOut", Field::Alpha, 0.5f, 0.5f, 0.5f},
        {"WindowFadeOut", Field::Alpha, 1.0f, 0.0f, 0.0f},
    };
    // Both parts are reset before every row, so no row depends on what an earlier row wrote.
    for (const SceneCase& c : cases) {
        for (Part& part : mParts) {
            part = Part();
        }
        Call(c.mName, c.mT);
        EXPECT_NEAR(Read(mParts[0], c.mField), c.mEntry0, 1e-5f) << c.mName << " at " << c.mT;
        EXPECT_NEAR(Read(mParts[1], c.mField), c.mEntry1, 1e-5f) << c.mName << " at " << c.mT;
    }
}

// Alpha at 0.99999 is close to zero, yet the parts stay visible; visibility is cleared only when t
// equals 1 exactly.
TEST_F(CallbacksScene, WindowFadeOutHidesOnlyAtExactlyOne) {
    Call("WindowFadeOut", 0.0f);
    Call("WindowFadeOut", 0.5f);
    Call("WindowFadeOut", 0.99999f);
    EXPECT_TRUE(mParts[0].mVisible);
    EXPECT_TRUE(mParts[1].mVisible);
    Call("WindowFadeOut", 1.0f);
    EXPECT_FALSE(mParts[0].mVisible);
    EXPECT_FALSE(mParts[1].mVisible);

    // WindowReset undoes the fade: the object flag and every part's visibility go true and alpha
    // returns to 1.
    Call("WindowReset", 0.5f);
    EXPECT_TRUE(mObjectVisible);
    for (const Part& part : mParts) {
        EXPECT_TRUE(part.mVisible);
        EXPECT_EQ(part.mAlpha, 1.0f);
    }
}

TEST_F(CallbacksScene, PopUpColoursAndTheCheckmarkTouchOnlyTheFirstEntry) {
    struct ColorCase {
        const char* mName;
        uint32_t mText;
        uint32_t mSecond;
    };
    // Expected text and second text colours for each pop-up callback; only part 0 receives them,
    // along with alpha 1.
    const ColorCase cases[] = {
        {"EffectSetCashBonusColor", 0x5AFF00FFu, 0x000000FFu},
        {"EffectSetCashPenaltyColor", 0xFF0000FFu, 0xFFFFFFFFu},
        {"EffectSetChainColor", 0xFFF7C2FFu, 0x4C1900FFu},
    };
    for (const ColorCase& c : cases) {
        for (Part& part : mParts) {
            part = Part();
        }
        Call(c.mName, 0.5f);
        EXPECT_EQ(mParts[0].mTextColor, c.mText) << c.mName;
        EXPECT_EQ(mParts[0].mSecondTextColor, c.mSecond) << c.mName;
        EXPECT_EQ(mParts[0].mAlpha, 1.0f) << c.mName;
        // Part 1 keeping colour 0 and the alpha sentinel shows these callbacks write the first
        // record only.
        EXPECT_EQ(mParts[1].mTextColor, 0u) << c.mName;
        EXPECT_EQ(mParts[1].mAlpha, kUntouched) << c.mName;
    }
    // The checkmark scale point is also written to part 0 alone; part 1's x stays at the sentinel.
    Call("EffectSetCheckmarkScalepoint", 0.0f);
    EXPECT_EQ(mParts[0].mScalePoint.mX, 13);
    EXPECT_EQ(mParts[0].mScalePoint.mY, 15);
    EXPECT_EQ(mParts[1].mScalePoint.mX, kUntouchedInt);
}

TEST_F(CallbacksScene, ShowHideAndShakeReachTheOwnerAndTheStandardGenerator) {
    // Show and hide act on the effect's owner widget, not on the part records.
    KCCandyWidget owner(nullptr);
    mSceneEffect.SetOwner(&owner);
    Call("EffectItemHide", 0.0f);
    EXPECT_FALSE(owner.mVisible);
    Call("EffectItemShow", 0.0f);
    EXPECT_TRUE(owner.mVisible);

    // Four draws from the standard generator in the order part 0 x, part 0 y, part 1 x, part 1 y,
    // each truncated to int as the offsets store them; reseeding with 7 before the call makes the
    // callback see the same sequence.
    Zest::CrtSrand(7);
    std::vector<int> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back(static_cast<int>(RandomFloatRange(-2.0f, 2.0f)));
    }
    Zest::CrtSrand(7);
    Call("EffectShake", 0.5f);
    EXPECT_EQ(mParts[0].mOffset.mX, expected[0]);
    EXPECT_EQ(mParts[0].mOffset.mY, expected[1]);
    EXPECT_EQ(mParts[1].mOffset.mX, expected[2]);
    EXPECT_EQ(mParts[1].mOffset.mY, expected[3]);
}

TEST_F(CallbacksScene, NamedParametersReplaceTheDefaults) {
    KCCallBackParams params;
    // The default jump at t 0.5 lifts to -5; a jumpheight of 12 gives -12, so the parameter
    // replaces the peak height.
    params.SetFloat("jumpheight", 12.0f);
    Call("EffectJumpUp", 0.5f, &params);
    EXPECT_EQ(mParts[0].mOffset.mY, -12);
}

// A table whose count says more than it holds, records with fields missing, a blink on one
// part, and an effect bound to no table at all.
TEST_F(CallbacksScene, MissingPiecesAreSkippedAndTheCountIsBounded) {
    // A count far past the records held must not read beyond the table's storage.
    mTable.mCount = 1000;
    Call("EffectFadeZero", 0.0f);  // reads at most the fifteen records
    EXPECT_EQ(mParts[0].mAlpha, 0.0f);

    // With the count cut to 1, EffectBlinkHP visits record 0 only, so part 1 keeps its sentinel
    // alpha.
    mTable.mCount = 1;
    mParts[1] = Part();
    Call("EffectBlinkHP", 0.5f);
    EXPECT_EQ(mParts[1].mAlpha, kUntouched);

    // An empty record has no field pointers; every record-form callback except the goal-stars one
    // is run on it at t 1, and passing means none touched a missing field.
    mTable.mRecords[0] = KCPartRecord();  // every field missing
    for (const KCEffectCallback& entry : GetExportedCallbacks()) {
        if (entry.mForm == KCCallbackForm::CallRecord &&
            entry.mName != "FuncOnGoalExpertPSEffect") {
            Call(std::string(entry.mName).c_str(), 1.0f);
        }
    }

    // An effect with no parameters at all; every record-form callback runs at t 0.5, and the three
    // effect-form callbacks are also called, so each must cope with absent parameters.
    KCEffect bare("bare");
    mEffect = &bare;
    for (const KCEffectCallback& entry : GetExportedCallbacks()) {
        if (entry.mForm == KCCallbackForm::CallRecord) {
            Call(std::string(entry.mName).c_str(), 0.5f);
        }
    }
    for (const char* name : {"FuncOnWorkerWorkingPSEffect", "RenderPSFunc", "StopPSFunc"}) {
        FindMessageCallback(name)(&bare);
    }
}

// ---------------------------------------------------------------------------------------------
// Widgets and dialogs.

class CallbacksWidget : public CallbacksFixture {
protected:
    // The dialog is placed at 10,20 with size 300 by 200; the centre and sparkle expectations
    // below are derived from these numbers.
    CallbacksWidget() {
        mWidget.Resize(10, 20, 300, 200);
        mWidget.SetEffect(std::make_unique<KCEffect>("widget"));
        mEffect = mWidget.GetEffect();
    }

    // Both accessors dereference the parameter directly, so they rely on the widget's effect
    // carrying kParamOffset and kParamScalePoint.
    Zest::Point2I& Offset() { return *mEffect->GetParamAs<Zest::Point2I>(kParamOffset); }
    Zest::Point2I& ScalePoint() { return *mEffect->GetParamAs<Zest::Point2I>(kParamScalePoint); }

    KCDialog mWidget{nullptr};
};

struct WidgetCase {
    const char* mName;
    float mT;
    float mAlpha;
    float mScale;
    int mOffsetX;
    int mOffsetY;
};

TEST_F(CallbacksWidget, EachCallbackSetsItsValuesAtZeroHalfAndOne) {
    const float u = kUntouched;
    const int n = kUntouchedInt;
    // Each row gives the callback, t, and the expected alpha, scale and offset x and y, with u or
    // n marking values the callback must not change.
    const WidgetCase cases[] = {
        {"DlgReset", 0.5f, 1.0f, 1.0f, 0, 0},
        {"DlgScaleUpRecoil", 0.0f, u, 0.0f, n, n},
        {"DlgScaleUpRecoil", 0.85f, u, 1.05f, n, n},
        {"DlgScaleUpRecoil", 1.0f, u, 1.0f, n, n},
        {"DlgScaleUpEaseOut", 0.0f, u, 1.0f, n, n},
        {"DlgScaleUpEaseOut", 0.5f, u, 1.8f, n, n},
        {"DlgScaleUpEaseOut", 1.0f, u, 2.0f, n, n},
        {"DlgSmallScaleUpAccel", 0.5f, u, 1.075f, n, n},
        {"DlgSmallScaleDownAccel", 1.0f, u, 0.9f, n, n},
        {"DlgBigScaleDownAccel", 0.0f, u, 4.0f, n, n},
        {"DlgBigScaleDownAccel", 0.5f, u, 3.25f, n, n},
        {"DlgStampSplash", 0.0f, 0.0f, 4.0f, n, n},
        {"DlgStampSplash", 0.5f, 0.35f, 1.9f, n, n},
        {"DlgStampSplash", 0.6f, 0.412f, 1.48f, n, n},
        {"DlgStampSplash", 1.0f, 1.0f, 1.0f, n, n},
        {"DlgFadeIn", 0.25f, 0.25f, u, n, n},
        {"DlgFadeOut", 0.25f, 0.75f, u, n, n},
        {"DlgSetAlpha0", 0.5f, 0.0f, u, n, n},
        {"DlgSetAlpha1", 0.5f, 1.0f, u, n, n},
        {"DlgShiftDown", 0.5f, u, u, n, 20},
        {"DlgShiftDown", 1.0f, u, u, n, 40},
        {"DlgShiftToRight", 0.0f, u, u, -200, n},
        {"DlgShiftToRight", 0.5f, u, u, 0, n},
        {"DlgShiftToRight", 1.0f, u, u, 200, n},
        {"DlgShiftDownAccel", 0.5f, u, u, n, 10},
        {"DlgShiftDownAccel", 1.0f, u, u, n, 40},
        {"DlgSlideDownAccel", 0.5f, u, u, n, 50},
        {"DlgSlideDownAccel485", 0.0f, u, u, n, -242},
        {"DlgSlideDownAccel485", 0.5f, u, u, n, 0},
        {"DlgSlideDownAccel485", 1.0f, u, u, n, 0},
        {"DlgSlideFromBottomAccel", 0.0f, u, u, n, 200},
        {"DlgSlideFromBottomAccel", 0.5f, u, u, n, 50},
        {"DlgSlideFromBottomAccel485", 0.0f, u, u, n, 0},
        {"DlgSlideFromBottomAccel485", 0.5f, u, u, n, -242},
        {"DlgSlideFromBottomAccel485", 1.0f, u, u, n, -242},
        {"DlgSlideRightAccel", 0.5f, u, u, 75, n},
        {"DlgSlideFromLeftAccel", 0.0f, u, u, -300, n},
        {"DlgSlideFromLeftAccel", 0.5f, u, u, -225, n},
        {"DlgSlideFromLeftAccel", 1.0f, u, u, 0, n},
        {"DlgSlideLeftAccel", 0.5f, u, u, -75, n},
        {"DlgSlideUp20", 0.5f, u, u, n, -10},
        {"DlgSlideDown20", 0.0f, u, u, n, -20},
        {"DlgSlideDown20", 1.0f, u, u, n, 0},
        {"DlgSlideFromLeftAccel400", 0.5f, u, u, 100, n},
        {"DlgSlideLeftAccel400", 0.5f, u, u, 300, n},
        {"DlgSlideLeftAccel400", 1.0f, u, u, 0, n},
        {"DlgSlideFromLeftAccel400M", 0.0f, u, u, -400, n},
        {"DlgSlideFromLeftAccel400M", 0.5f, u, u, -300, n},
        {"DlgSlideLeftAccel400M", 1.0f, u, u, -400, n},
        {"DlgSlideFromRightAccel", 0.0f, u, u, 300, n},
        {"DlgSlideFromRightAccel", 0.5f, u, u, 75, n},
        {"DlgSlideFromRightAccel", 1.0f, u, u, 0, n},
    };
    // Alpha, scale and offset are reset to sentinels before each row, so an untouched value is
    // reported as the sentinel.
    for (const WidgetCase& c : cases) {
        mWidget.SetAlpha(u);
        mWidget.SetScale(u);
        Offset() = {n, n};
        Call(c.mName, c.mT);
        EXPECT_NEAR(mWidget.GetAlpha(), c.mAlpha, 1e-5f) << c.mName << " at " << c.mT;
        EXPECT_NEAR(mWidget.GetScale(), c.mScale, 1e-5f) << c.mName << " at " << c.mT;
        EXPECT_EQ(Offset().x, c.mOffsetX) << c.mName << " at " << c.mT;
        EXPECT_EQ(Offset().y, c.mOffsetY) << c.mName << " at " << c.mT;
    }
}

TEST_F(CallbacksWidget, ShowHideCentreAndRotation) {
    Call("DlgHide", 0.0f);
    EXPECT_FALSE(mWidget.mVisible);
    Call("DlgShow", 0.0f);
    EXPECT_TRUE(mWidget.mVisible);

    // 160 and 120 equal the origin 10,20 plus half of the 300 by 200 size.
    Call("DlgSetCenterScalePoint", 0.0f);
    EXPECT_EQ(ScalePoint().x, 160);
    EXPECT_EQ(ScalePoint().y, 120);

    // Rotate360 at t 0.5 gives 180 degrees.
    Call("Rotate360", 0.5f);
    EXPECT_FLOAT_EQ(mWidget.mRotation, 180.0f);

    KCCallBackParams params;
    params.SetFloat("from", 10.0f);
    params.SetFloat("to", 20.0f);
    // Reseeding with 3 twice makes the rotation callback take the first draw and the scale
    // callback the second, matching the two expected values.
    Zest::CrtSrand(3);
    const float rotation = RandomFloatRange(10.0f, 20.0f);
    const float scale = RandomFloatRange(10.0f, 20.0f);
    Zest::CrtSrand(3);
    Call("DlgSetRandomRotation", 0.0f, &params);
    Call("DlgSetRandomScale", 0.0f, &params);
    EXPECT_EQ(mWidget.mRotation, rotation);
    EXPECT_EQ(mWidget.GetScale(), scale);
    // Without parameters, the range for the random scale collapses to 1 to 1.
    Call("DlgSetRandomScale", 0.0f);  // defaults 1 and 1
    EXPECT_EQ(mWidget.GetScale(), 1.0f);
}

TEST_F(CallbacksWidget, NamedParametersReplaceTheDefaults) {
    KCCallBackParams params;
    // startvalue and endvalue replace DlgShiftToRight's range, so t 0.5 gives their midpoint, 15.
    params.SetFloat("startvalue", 10.0f);
    params.SetFloat("endvalue", 20.0f);
    // With dlgslideoffset 100, the 400M slide at t 0.5 gives -75, the same three quarters of the
    // distance that the default gives as -300 of -400.
    params.SetFloat("dlgslideoffset", 100.0f);
    params.SetFloat("maxdistfactor", 1.0f);
    Call("DlgShiftToRight", 0.5f, &params);
    EXPECT_EQ(Offset().x, 15);
    Call("DlgSlideFromLeftAccel400M", 0.5f, &params);
    EXPECT_EQ(Offset().x, -75);
    Call("DlgShiftDownAccel", 0.5f, &params);
    EXPECT_EQ(Offset().y, 50);
}

TEST_F(CallbacksWidget, TheUpgradeButtonBlinksOnlyWhileTheMouseIsAway) {
    // Pairs of t and expected alpha while the pointer is away: alpha steps 1, 0.5, 0 over each
    // quarter-length cycle and holds 1 from t 0.6 on.
    const std::pair<float, float> away[] = {{0.0f, 1.0f}, {0.1f, 0.5f}, {0.2f, 0.0f}, {0.25f, 1.0f},
                                            {0.4f, 0.5f}, {0.5f, 0.0f}, {0.6f, 1.0f}, {1.0f, 1.0f}};
    for (const auto& [t, alpha] : away) {
        Call("DlgUpgradeBtnBlink", t);
        EXPECT_NEAR(mWidget.GetAlpha(), alpha, 1e-5f) << t;
    }
    // With mIsOver set, every t leaves alpha at 1.
    mWidget.mIsOver = true;
    for (const auto& [t, alpha] : away) {
        Call("DlgUpgradeBtnBlink", t);
        EXPECT_EQ(mWidget.GetAlpha(), 1.0f) << t;
    }
}

TEST_F(CallbacksWidget, TheGirlStaysInPlaceWhileTheDialogSlides) {
    // Without a girl_front child, the dialog offset still follows the slide, giving 75 at t 0.5.
    Call("DlgSlideRightAccelGirl", 0.5f);  // no girl: the dialog still slides
    EXPECT_EQ(Offset().x, 75);

    // The dialog takes the child through AddChild, so the test does not delete it.
    auto* girl = new KCCandyWidget(&mWidget);
    mWidget.AddChild("girl_front", girl);
    girl->SetAlpha(0.0f);
    Call("DlgSlideRightAccelGirl", 0.5f);
    EXPECT_EQ(Offset().x, 75);
    EXPECT_EQ(girl->GetEffect(), nullptr);
    // The callback brings the girl's alpha to 1 and gives her no effect of her own.
    EXPECT_EQ(girl->GetAlpha(), 1.0f);
    const auto& children = mWidget.GetChildList();
    ASSERT_EQ(children.size(), 1u);
    // The girl's child offset cancels the dialog's 75, so she stays put on screen.
    EXPECT_EQ(children[0].mOffset->x, -75);

    Call("DlgSlideFromRightAccelGirl", 0.5f);
    EXPECT_EQ(Offset().x, 75);
    EXPECT_EQ(children[0].mOffset->x, -75);
    // At t 0 the slide-in starts at 300, and the girl's offset is again the negation.
    Call("DlgSlideFromRightAccelGirl", 0.0f);
    EXPECT_EQ(Offset().x, 300);
    EXPECT_EQ(children[0].mOffset->x, -300);
}

TEST_F(CallbacksWidget, TypeInRevealsTheTextAndSetsAlphaWithoutOne) {
    mWidget.SetAlpha(0.0f);
    // Without a text widget, DlgTypeIn only brings alpha to 1.
    Call("DlgTypeIn", 0.5f);  // no text widget: only the alpha
    EXPECT_EQ(mWidget.GetAlpha(), 1.0f);

    KCText text(nullptr);
    text.mVisible = true;
    text.SetLabel(L"Hello");
    text.Update();
    ASSERT_EQ(text.GetDisplayedText(), L"Hello");
    text.SetEffect(std::make_unique<KCEffect>("text"));
    mEffect = text.GetEffect();
    text.SetAlpha(0.0f);
    // The t values go back from 0.5 to 0.1, so the visible length of the five-character label
    // follows t at each call rather than growing with the number of calls.
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 3}, {0.1f, 1}, {1.0f, 5}};
    for (const auto& [t, length] : cases) {
        Call("DlgTypeIn", t);
        EXPECT_EQ(text.GetVisibleLength(), length) << t;
        EXPECT_EQ(text.GetAlpha(), 1.0f);
    }
}

TEST_F(CallbacksWidget, SparklingStarDrawsFromTheFrameworksGenerator) {
    // The framework generator is seeded with 99 twice so the expected offset matches the
    // callback's own draws; the ranges are 1024 and 768 less the 300 by 200 size.
    Zest::SeedGlobalRandom(99);
    const int x = static_cast<int>(Zest::RandomFloat(1024.0f - 300.0f));
    const int y = static_cast<int>(Zest::RandomFloat(768.0f - 200.0f));
    Zest::SeedGlobalRandom(99);
    // The standard generator is reseeded before and after taking one value; getting that same
    // value after the call shows SparklingStar did not draw from it.
    Zest::CrtSrand(5);
    const int before = Zest::CrtRand();
    Zest::CrtSrand(5);
    Call("SparklingStar", 0.5f);
    EXPECT_EQ(Offset().x, x);
    EXPECT_EQ(Offset().y, y);
    // The scale point is the offset plus half the size, 150 and 100.
    EXPECT_EQ(ScalePoint().x, 150 + x);
    EXPECT_EQ(ScalePoint().y, 100 + y);
    EXPECT_EQ(Zest::CrtRand(), before);  // the standard generator was not drawn on
}

// ---------------------------------------------------------------------------------------------
// Particles.

class CallbacksParticles : public CallbacksFixture {
protected:
    CallbacksParticles() {
        // Callbacks find the registry through the global, so the fixture installs its own for each
        // test.
        gParticleRegistry = &mRegistry;
        mEffect = mOwned.get();
    }
    ~CallbacksParticles() override {
        // The owned effect is destroyed before the global is cleared, so its systems leave the
        // registry while the registry is still installed.
        mOwned.reset();
        gParticleRegistry = nullptr;
    }

    // Looks up a particle system stored in the given parameter slot of mEffect; null when none is
    // there.
    KCParticleSystem* System(int32_t number) {
        return mEffect->GetParamAs<KCParticleSystem>(number);
    }

    KCParticleRegistry mRegistry{nullptr};
    std::unique_ptr<KCEffect> mOwned = std::make_unique<KCEffect>("particles");
};

TEST_F(CallbacksParticles, GoalStarsAreMadeOnceStartedAtZeroAndStoppedAtOne) {
    // Stopping at t 1 before any start creates no system.
    Call("FuncOnGoalExpertPSEffect", 1.0f);  // nothing to stop yet
    EXPECT_EQ(mRegistry.GetCount(), 0u);
    Call("FuncOnGoalExpertPSEffect", 0.0f);
    KCParticleSystem* small = System(kParamParticleFirst);
    KCParticleSystem* big = System(kParamParticleFirst + 1);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(big, nullptr);
    EXPECT_STREQ(small->GetParams().mTextureName, "fx_goal_star_small");
    EXPECT_EQ(small->GetParams().mSpeed, 400.0f);
    EXPECT_EQ(small->GetParams().mDriftY, 20.0);
    EXPECT_STREQ(big->GetParams().mTextureName, "fx_goal_star_big");
    EXPECT_EQ(big->GetParams().mLifetime, 0.8f);
    EXPECT_EQ(big->GetParams().mRandomFlags, 15);
    EXPECT_EQ(big->GetParams().mColorKeyCount, 3);
    EXPECT_TRUE(small->IsStarted());
    EXPECT_TRUE(big->IsStarted());

    Call("FuncOnGoalExpertPSEffect", 0.5f);
    EXPECT_TRUE(small->IsStarted());
    Call("FuncOnGoalExpertPSEffect", 1.0f);
    EXPECT_FALSE(small->IsStarted());
    EXPECT_FALSE(big->IsStarted());

    // Starting twice more keeps the same two systems and the same pointer in the first slot, so a
    // repeat start restarts rather than adds.
    Call("FuncOnGoalExpertPSEffect", 0.0f);
    Call("FuncOnGoalExpertPSEffect", 0.0f);
    EXPECT_EQ(mRegistry.GetCount(mEffect), 2u);
    EXPECT_EQ(System(kParamParticleFirst), small);
    EXPECT_TRUE(small->IsStarted());

    // The effect's systems go with it.
    mOwned.reset();
    EXPECT_EQ(mRegistry.GetCount(), 0u);
}

TEST_F(CallbacksParticles, WithoutARegistryNoSystemIsMade) {
    // Clearing the global stops both particle callbacks from making a system.
    gParticleRegistry = nullptr;
    Call("FuncOnGoalExpertPSEffect", 0.0f);
    FindMessageCallback("FuncOnWorkerWorkingPSEffect")(mEffect);
    EXPECT_EQ(System(kParamParticleFirst), nullptr);
    EXPECT_EQ(mRegistry.GetCount(), 0u);
}

TEST_F(CallbacksParticles, WorkSmokeLeavesTheVentOfTheOrientation) {
    struct VentCase {
        const char* mOrientation;
        bool mMirrored;
        float mX;
        float mY;
        float mDirection;
    };
    // Each row gives the orientation, mirroring, and the expected emitter x and y and direction
    // for an effect placed at 100,200. Mirroring reflects x about 100, as 125 becomes 75 and 124
    // becomes 76, and "bl" emits at the screen point with direction 0.
    const VentCase cases[] = {
        {"tr", false, 125.0f, 195.0f, 228.0f}, {"br", false, 124.0f, 202.0f, -60.0f},
        {"tr", true, 75.0f, 195.0f, 139.0f},   {"br", true, 76.0f, 202.0f, 20.0f},
        {"bl", false, 100.0f, 200.0f, 0.0f},
    };
    const KCMessageCallback smoke = FindMessageCallback("FuncOnWorkerWorkingPSEffect");
    for (const VentCase& c : cases) {
        // A fresh effect per row, with the orientation and mirror flag held in locals that the
        // effect's parameters point to.
        KCEffect effect("worker");
        std::string orientation = c.mOrientation;
        bool mirrored = c.mMirrored;
        effect.SetParamValue(kParamScreenX, 100);
        effect.SetParamValue(kParamScreenY, 200);
        effect.SetParam(kParamOrientation, &orientation);
        effect.SetParam(kParamMirrored, &mirrored);
        smoke(&effect);
        const KCParticleSystem* system = effect.GetParamAs<KCParticleSystem>(kParamParticleFirst);
        ASSERT_NE(system, nullptr);
        EXPECT_STREQ(system->GetParams().mTextureName, "fx_work_smoke");
        EXPECT_EQ(system->GetParams().mEmitterX, c.mX) << c.mOrientation << c.mMirrored;
        EXPECT_EQ(system->GetParams().mEmitterY, c.mY) << c.mOrientation << c.mMirrored;
        EXPECT_EQ(system->GetParams().mDirection, c.mDirection) << c.mOrientation;
        EXPECT_EQ(system->GetParams().mRandomFlags, 10);
        EXPECT_TRUE(system->IsStarted());

        // A second call restarts the system it made, keeping its parameters.
        orientation = "tr";
        smoke(&effect);
        EXPECT_EQ(effect.GetParamAs<KCParticleSystem>(kParamParticleFirst), system);
        EXPECT_EQ(system->GetParams().mEmitterX, c.mX);
        EXPECT_EQ(mRegistry.GetCount(&effect), 1u);
    }
}

TEST_F(CallbacksParticles, RenderAndStopNeedTheGraphicsOfTheDraw) {
    Call("FuncOnGoalExpertPSEffect", 0.0f);
    const KCMessageCallback render = FindMessageCallback("RenderPSFunc");
    const KCMessageCallback stop = FindMessageCallback("StopPSFunc");
    // With no graphics parameter, both return 0 and the systems stay started.
    EXPECT_EQ(render(mEffect), 0);
    EXPECT_EQ(stop(mEffect), 0);
    EXPECT_TRUE(System(kParamParticleFirst)->IsStarted());

    Zest::MemoryImage image;
    image.Create(64, 64);
    Zest::Graphics graphics(&image);
    // Once a graphics object is set, render and stop return 1, and stop halts both systems.
    mEffect->SetParam(kParamGraphics, &graphics);
    EXPECT_EQ(render(mEffect), 1);
    EXPECT_EQ(stop(mEffect), 1);
    EXPECT_FALSE(System(kParamParticleFirst)->IsStarted());
    EXPECT_FALSE(System(kParamParticleFirst + 1)->IsStarted());
}

}  // namespace
