/*
 * Tests KCTimer's sweeps, its state record, its controls and XML loading, and the type conversions
 * of KCCallBackParams. The core is a table of sweep cases. RunSweepCase runs each row twice,
 * forward and mirrored backward. It builds a timer, adds controls whose callbacks are looked up by
 * the names Range and Point, applies the given update steps, and compares the recorded calls (id,
 * kind, t), the end position and the finished flag. Timers are made with a null owner, and each
 * test that needs callbacks holds a RecordingTable, so FindTimerCallback can find the recording
 * functions.
 */
#include "engine/fx/EffectTimer.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Xml.h"
#include "engine/fx/CallBackParams.h"
#include "tests/support/RecordingCallbacks.h"

using TestSupport::gRecordedCalls;
using TestSupport::RecordingTable;

namespace {

// The tolerance used when comparing recorded t values and timer positions.
constexpr float kTolerance = 1e-5f;

// A control as written for the forward run. mEnd is used only by ranges, and a negative mId marks
// the control inactive.
struct Control {
    int mId;
    int mKind;
    float mStart;
    float mEnd = 0.0f;
};

// An expected call. For a range, mT is progress through the range from 0 to 1. For a point, mT is
// the timer position the sweep had reached when the point was crossed.
struct Call {
    int mId;
    float mT;
};

// One row of the sweep table, written running forward. The same row is also run mirrored about
// mMirror (the length unless given): backward, with every time x at mMirror - x, range progress
// at 1 - t and point t at mMirror - t.
struct SweepCase {
    const char* mName;
    int mType;
    float mLength;
    double mStart;  // NAN: the timer is placed by a restart
    std::vector<Control> mControls;
    std::vector<float> mSteps;
    std::vector<Call> mCalls;
    double mEndPosition;
    bool mFinished;
    float mMirror = NAN;
};

// Trace of the first row: a usual timer of length 1 steps 0→0.4→0.8→1.2. The range 0..1 gets its
// entry at t 0 and progress 0.4 in the first step. In the second it gets progress 0.8, and the
// point at 0.5 fires, reported at the step's end of 0.8. In the last step the range leaves with t
// 1, and the position 1.2 is past the length, so the timer finishes. The endless row sets mMirror
// to 100 because it has no usable length to mirror about.
const SweepCase kSweepCases[] = {
    {"usual 0.4 x 3",
     kTimerUsual,
     1.0f,
     0.0,
     {{0, kControlRange, 0.0f, 1.0f}, {1, kControlPoint, 0.5f}},
     {0.4f, 0.4f, 0.4f},
     {{0, 0.0f}, {0, 0.4f}, {0, 0.8f}, {1, 0.8f}, {0, 1.0f}},
     1.2,
     true},
    {"cycle 0.9 + 0.3: leave in the first sweep, enter and progress in the second",
     kTimerCycle,
     1.0f,
     0.0,
     {{0, kControlRange, 0.0f, 1.0f}},
     {0.9f, 0.3f},
     {{0, 0.0f}, {0, 0.9f}, {0, 1.0f}, {0, 0.0f}, {0, 0.2f}},
     0.2,
     false},
    {"ping-pong reflects at the end and runs the next leg the other way",
     kTimerPingPong,
     1.0f,
     0.9,
     {{1, kControlPoint, 0.95f}, {2, kControlPoint, 0.85f}, {3, kControlPoint, 0.75f}},
     {0.3f, 0.1f},
     {{1, 1.0f}, {1, 0.8f}, {2, 0.8f}, {3, 0.7f}},
     0.7,
     false},
    {"dt 2.5 on a cycle: two whole steps and one of 0.5",
     kTimerCycle,
     1.0f,
     0.0,
     {{1, kControlPoint, 0.25f}, {2, kControlPoint, 0.75f}},
     {2.5f},
     {{1, 1.0f}, {2, 1.0f}, {1, 1.0f}, {2, 1.0f}, {1, 0.5f}},
     0.5,
     false},
    {"a point on a step boundary fires in both steps",
     kTimerUsual,
     1.0f,
     0.0,
     {{1, kControlPoint, 0.25f}},
     {0.25f, 0.25f},
     {{1, 0.25f}, {1, 0.5f}},
     0.5,
     false},
    {"a range passed in one step gets only enter and leave",
     kTimerUsual,
     1.0f,
     0.1,
     {{0, kControlRange, 0.2f, 0.4f}},
     {0.4f},
     {{0, 0.0f}, {0, 1.0f}},
     0.5,
     false},
    {"restart places the timer at its start",
     kTimerUsual,
     2.0f,
     NAN,
     {{0, kControlRange, 0.5f, 1.5f}},
     {1.0f, 1.0f},
     {{0, 0.0f}, {0, 0.5f}, {0, 1.0f}},
     2.0,
     true},
    {"inactive controls never fire",
     kTimerUsual,
     1.0f,
     0.0,
     {{-1, kControlRange, 0.0f, 1.0f}, {-2, kControlPoint, 0.5f}},
     {0.6f, 0.6f},
     {},
     1.2,
     true},
    {"an endless timer moves by exactly dt and never finishes",
     kTimerUsual,
     kTimerEndless,
     0.0,
     {{1, kControlPoint, 5.0f}},
     {2.0f, 2.0f, 25.0f},
     {{1, 29.0f}},
     29.0,
     false,
     100.0f},
    {"a finished timer stops splitting its step",
     kTimerUsual,
     1.0f,
     0.0,
     {{0, kControlRange, 0.0f, 1.0f}, {1, kControlPoint, 1.0f}},
     {2.5f, 0.5f},
     {{0, 0.0f}, {0, 1.0f}, {1, 1.0f}},
     1.0,
     true},
};

// Controls with a negative id are added inactive.
void RunSweepCase(const SweepCase& row, bool mirrored) {
    // The mirror point defaults to the row's length: a forward time x becomes mirror - x when run
    // backward.
    const float mirror = std::isnan(row.mMirror) ? row.mLength : row.mMirror;
    auto at = [&](float x) { return mirrored ? mirror - x : x; };

    gRecordedCalls.clear();
    KCTimer timer(nullptr);
    // Only the fields named in the flag bits are applied. The mirrored run sets the backward
    // direction.
    timer.SetState({kTimerStateLength | kTimerStateDirection | kTimerStateType, row.mLength,
                    mirrored ? kTimerBackward : kTimerForward, row.mType, true});
    timer.SetRunning(true);
    if (std::isnan(row.mStart)) {
        // With a NaN start the timer is placed by Restart. Forward that is 0, and backward it is
        // the length.
        timer.Restart();
    } else {
        timer.SetPosition(mirrored ? mirror - row.mStart : row.mStart);
    }
    for (const Control& c : row.mControls) {
        KCTimerControl control;
        // Without kControlCallbackValid, AddControl drops the callback (see
        // ControlsByIdAndCallbackFlag), and no call would be recorded.
        control.mKind = c.mKind | kControlCallbackValid;
        control.mId = c.mId;
        // A mirrored range swaps its ends so that start stays below end. For example, 0.2..0.4 on
        // length 1 becomes 0.6..0.8.
        control.mStartTime = c.mKind == kControlRange && mirrored ? at(c.mEnd) : at(c.mStart);
        control.mEndTime = c.mKind == kControlRange && mirrored ? at(c.mStart) : c.mEnd;
        control.mCallback = FindTimerCallback(c.mKind == kControlRange ? "Range" : "Point");
        // Negative ids mark the inactive controls used by the "inactive controls never fire" row.
        control.mActive = c.mId >= 0;
        timer.AddControl(control);
    }
    for (float dt : row.mSteps) {
        timer.Update(dt);
    }

    // An ASSERT failure here returns only from this helper, so the remaining rows and directions
    // still run.
    ASSERT_EQ(gRecordedCalls.size(), row.mCalls.size());
    for (size_t i = 0; i < row.mCalls.size(); ++i) {
        SCOPED_TRACE(i);
        const Call& expected = row.mCalls[i];
        const bool range = gRecordedCalls[i].mName == "Range";
        EXPECT_EQ(gRecordedCalls[i].mId, expected.mId);
        EXPECT_EQ(gRecordedCalls[i].mKind, range ? kControlRange : kControlPoint);
        // Backward, a range still reports progress from its own start, so the expectation is 1 -
        // t. A point reports a position, which is mirrored: a point that fired at 0.8 forward is
        // expected at 0.2.
        const float t = !mirrored ? expected.mT : (range ? 1.0f - expected.mT : at(expected.mT));
        EXPECT_NEAR(gRecordedCalls[i].mT, t, kTolerance);
    }
    EXPECT_NEAR(timer.GetPosition(), mirrored ? mirror - row.mEndPosition : row.mEndPosition,
                kTolerance);
    EXPECT_EQ(timer.IsFinished(), row.mFinished);
}

TEST(EffectTimerSweep, TableForwardAndBackward) {
    RecordingTable table;
    for (const SweepCase& row : kSweepCases) {
        for (bool mirrored : {false, true}) {
            // The trace names the row and the direction in any failure message.
            SCOPED_TRACE(std::string(row.mName) + (mirrored ? " (backward)" : " (forward)"));
            RunSweepCase(row, mirrored);
        }
    }
}

// Builds an active range with its callback marked valid. Callers change mKind when they need a
// point, or clear the valid bit.
KCTimerControl RangeControl(int id, float a, float b, const char* callback) {
    KCTimerControl control;
    control.mKind = kControlRange | kControlCallbackValid;
    control.mId = id;
    control.mStartTime = a;
    control.mEndTime = b;
    control.mCallback = FindTimerCallback(callback);
    control.mActive = true;
    return control;
}

TEST(EffectTimer, RangeProgressStaysWithinZeroToOne) {
    // A backward usual timer overshoots 0 in its last step; a range that starts before 0 must
    // still see t within 0..1.
    RecordingTable table;
    KCTimer timer(nullptr);
    timer.SetState({kTimerStateLength | kTimerStateDirection | kTimerStateType, 1.0f,
                    kTimerBackward, kTimerUsual, true});
    // The timer runs backward from 1. The first 0.75 step goes to 0.25, inside the range
    // -0.25..0.5, and the second overshoots to -0.5.
    timer.AddControl(RangeControl(0, -0.25f, 0.5f, "Range"));
    timer.Update(0.75f);
    timer.Update(0.75f);
    ASSERT_FALSE(gRecordedCalls.empty());
    for (const auto& call : gRecordedCalls) {
        EXPECT_GE(call.mT, 0.0f);
        EXPECT_LE(call.mT, 1.0f);
    }
}

// A length of 1e-9 against a step of 0.01 would be about ten million laps. The check shows the
// sweep count is capped by kMaxWholeSteps, not by dt divided by the length.
TEST(EffectTimer, TinyLengthCostsBoundedSweeps) {
    RecordingTable table;
    for (int type : {kTimerCycle, kTimerPingPong}) {
        SCOPED_TRACE(type);
        gRecordedCalls.clear();
        KCTimer timer(nullptr);
        timer.SetState({kTimerStateLength | kTimerStateDirection | kTimerStateType, 1e-9f,
                        kTimerForward, type, true});
        timer.AddControl(RangeControl(0, 0.0f, 1e-9f, "Range"));
        timer.Update(0.01f);
        // The bound allows four calls per sweep, over kMaxWholeSteps whole sweeps plus two more.
        EXPECT_LE(gRecordedCalls.size(), 4u * (KCTimer::kMaxWholeSteps + 2));
        EXPECT_GE(timer.GetPosition(), 0.0);
        EXPECT_LE(timer.GetPosition(), 1e-9f);
    }
}

TEST(EffectTimer, StateRecord) {
    KCTimer timer(nullptr);
    timer.SetPosition(0.5);
    // A length of 0 or less never runs; a new length puts the position at 0.
    timer.SetState({kTimerStateLength, 0.0f, 0, 0, true});
    EXPECT_FALSE(timer.IsRunning());
    EXPECT_EQ(timer.GetPosition(), 0.0);
    // A positive length with a cycle type leaves the timer running.
    timer.SetState({kTimerStateLength | kTimerStateType, 2.0f, 0, kTimerCycle, true});
    EXPECT_TRUE(timer.IsRunning());
    // A backward timer is placed at its length whatever the flags.
    timer.SetState({kTimerStateDirection, 0.0f, kTimerBackward, 0, true});
    EXPECT_EQ(timer.GetPosition(), 2.0);

    // Preset values reveal which fields GetState writes. Length and type are asked for and are
    // filled. Direction is not asked for and keeps -3.
    KCTimerState state{kTimerStateLength | kTimerStateType, -3.0f, -3, -3, false};
    timer.GetState(state);
    EXPECT_EQ(state.mLength, 2.0f);
    EXPECT_EQ(state.mType, kTimerCycle);
    EXPECT_EQ(state.mDirection, -3);  // not asked for
    // Running is reported even though no flag asks for it.
    EXPECT_TRUE(state.mRunning);
}

TEST(EffectTimer, ControlsByIdAndCallbackFlag) {
    RecordingTable table;
    KCTimer timer(nullptr);
    KCTimerControl control = RangeControl(7, 0.0f, 1.0f, "Range");
    control.mKind = kControlRange;  // callback not marked valid: dropped
    timer.AddControl(control);
    ASSERT_EQ(timer.GetControls().size(), 1u);
    EXPECT_EQ(timer.GetControls()[0].mCallback, nullptr);
    // The kind keeps only kControlRange when the valid bit was missing.
    EXPECT_EQ(timer.GetControls()[0].mKind, kControlRange);

    KCTimerControl unknown = RangeControl(8, 0.25f, 0.5f, "Range");
    // ReplaceControl and SetControlActive look controls up by id. With no id 8, both fail and
    // nothing changes.
    EXPECT_FALSE(timer.ReplaceControl(unknown));
    EXPECT_EQ(timer.GetControls()[0].mStartTime, 0.0f);
    EXPECT_FALSE(timer.SetControlActive(8, false));

    unknown.mId = 7;
    EXPECT_TRUE(timer.ReplaceControl(unknown));
    EXPECT_EQ(timer.GetControls()[0].mStartTime, 0.25f);
    // A replaced control takes the new kind bits too, so the valid flag now stands.
    EXPECT_EQ(timer.GetControls()[0].mKind, kControlRange | kControlCallbackValid);
    EXPECT_TRUE(timer.SetControlActive(7, false));
    EXPECT_FALSE(timer.GetControls()[0].mActive);
}

// Restarts its timer from within a sweep.
KCTimer* gRestarted = nullptr;
// Gives the timer being swept a new length of 4 from inside its own callback, then returns 1.
int RestartTimer(KCTimerCallArgs*) {
    gRestarted->SetState({kTimerStateLength, 4.0f, 0, 0, true});
    return 1;
}
constexpr KCEffectCallback kRestartTable[] = {RecordCallback("Restart", RestartTimer)};

TEST(EffectTimer, NewLengthFromACallbackEndsTheUpdate) {
    // The restart table replaces the callbacks for this test only, and is cleared again before the
    // checks.
    SetEffectCallbacks(kRestartTable);
    KCTimer timer(nullptr);
    gRestarted = &timer;
    timer.SetState({kTimerStateLength | kTimerStateDirection | kTimerStateType, 1.0f, kTimerForward,
                    kTimerCycle, true});
    // RangeControl is reused and then turned into a point at 0.5.
    KCTimerControl control = RangeControl(0, 0.5f, 0.5f, "Restart");
    control.mKind = kControlPoint | kControlCallbackValid;
    timer.AddControl(control);
    timer.Update(2.5f);  // the first whole step reaches the point
    SetEffectCallbacks({});
    EXPECT_EQ(timer.GetLength(), 4.0f);
    // The new length takes effect and puts the position at 0. The remaining 2.0 of the step is not
    // applied, or a cycle of length 4 would have moved on.
    EXPECT_EQ(timer.GetPosition(), 0.0);
}

class EffectTimerXml : public ::testing::Test {
protected:
    // SetCallbackParamDecls changes the global declarations, so they are cleared around each test.
    void SetUp() override { ClearCallbackParamDecls(); }
    void TearDown() override { ClearCallbackParamDecls(); }

    // The returned node points into mDocument, so the document is a member that outlives each
    // call.
    XmlNode Load(const std::string& text) {
        EXPECT_TRUE(XmlLoadBuffer(text.data(), text.size(), mDocument));
        return mDocument.document_element();
    }

    XmlDocument mDocument;
};

TEST_F(EffectTimerXml, TimerAttributesAndControls) {
    RecordingTable table;
    // Declares four params for Range. The first control gives three of them, one with the value
    // "tru".
    SetCallbackParamDecls("Range", {{"from", kParamFloat},
                                    {"count", kParamInt},
                                    {"flag", kParamBool},
                                    {"absent", kParamFloat}});
    KCTimer timer(nullptr);
    timer.LoadFromXml(Load(R"(<timer type="ping_pong" ftime="2.5" direction="backward">
        <control id="3" type="range" starttime="0.5" endtime="1.5" function="Range" active="true"
                 from="-1.5" count="7" flag="tru"/>
        <control id="4" type="point" starttime="1" function="Range"/>
        <control id="5" type="spot" function="Render" active="1"/>
        <control id="6" type="point" function="Missing" active="true"/>
      </timer>)"));
    KCTimerState state{kTimerStateLength | kTimerStateDirection | kTimerStateType};
    timer.GetState(state);
    EXPECT_EQ(state.mType, kTimerPingPong);
    EXPECT_EQ(state.mLength, 2.5f);
    EXPECT_EQ(state.mDirection, kTimerBackward);
    // Loading a timer does not start it.
    EXPECT_FALSE(state.mRunning);
    // A backward timer is placed at its length, here 2.5.
    EXPECT_EQ(timer.GetPosition(), 2.5);

    const auto& controls = timer.GetControls();
    ASSERT_EQ(controls.size(), 4u);
    EXPECT_EQ(controls[0].mId, 3);
    EXPECT_EQ(controls[0].mKind, kControlRange);
    EXPECT_EQ(controls[0].mStartTime, 0.5f);
    EXPECT_EQ(controls[0].mEndTime, 1.5f);
    EXPECT_TRUE(controls[0].mActive);
    EXPECT_NE(controls[0].mCallback, nullptr);
    ASSERT_NE(controls[0].mParams, nullptr);
    float from = 0.0f;
    int count = 0;
    bool flag = false;
    EXPECT_TRUE(controls[0].mParams->Get("from", from, 0.0f));
    EXPECT_TRUE(controls[0].mParams->Get("count", count, 0));
    EXPECT_TRUE(controls[0].mParams->Get("flag", flag, false));
    EXPECT_EQ(from, -1.5f);
    EXPECT_EQ(count, 7);
    // The value "tru" reads back as true.
    EXPECT_TRUE(flag);
    // A declared param missing from the element is not stored.
    EXPECT_FALSE(controls[0].mParams->Has("absent"));
    // Without `active` a control stays off; without its declared attributes it has no map.
    EXPECT_FALSE(controls[1].mActive);
    EXPECT_EQ(controls[1].mParams, nullptr);
    // An unknown type never fires; an effect-form name gives no timer callback.
    EXPECT_EQ(controls[2].mKind, 0);
    EXPECT_EQ(controls[2].mCallback, nullptr);
    // The name Missing finds no timer callback.
    EXPECT_EQ(controls[3].mCallback, nullptr);
}

TEST_F(EffectTimerXml, MissingAttributesKeepTheDefaults) {
    KCTimer timer(nullptr);
    // A null node is accepted and leaves the timer unchanged.
    timer.LoadFromXml(XmlNode());
    timer.LoadFromXml(Load(R"(<timer type="sometimes" direction="sideways"><control/></timer>)"));
    // The 9s are preset so the test can see that GetState overwrites them. Unknown type and
    // direction names give the no-type and no-direction values, and a missing ftime gives length
    // 0.
    KCTimerState state{kTimerStateLength | kTimerStateDirection | kTimerStateType, 9.0f, 9, 9};
    timer.GetState(state);
    EXPECT_EQ(state.mType, kTimerNoType);
    EXPECT_EQ(state.mLength, 0.0f);
    EXPECT_EQ(state.mDirection, kTimerNoDirection);
    ASSERT_EQ(timer.GetControls().size(), 1u);
    const KCTimerControl& control = timer.GetControls()[0];
    // An empty control element gives id 0, kind 0 and an inactive control.
    EXPECT_EQ(control.mId, 0);
    EXPECT_EQ(control.mKind, 0);
    EXPECT_FALSE(control.mActive);
}

TEST_F(EffectTimerXml, InactiveControlFiresOnceActivated) {
    RecordingTable table;
    KCTimer timer(nullptr);
    timer.LoadFromXml(Load(R"(<timer type="usual" ftime="1" direction="forward">
        <control id="2" type="point" starttime="0.25" function="Point"/></timer>)"));
    timer.SetRunning(true);
    timer.Update(0.5f);
    EXPECT_TRUE(gRecordedCalls.empty());
    // Restart rewinds the timer to 0, so the point at 0.25 is crossed again once it is active.
    timer.Restart();
    EXPECT_TRUE(timer.SetControlActive(2, true));
    timer.Update(0.5f);
    ASSERT_EQ(gRecordedCalls.size(), 1u);
    EXPECT_EQ(gRecordedCalls[0].mId, 2);
}

TEST(EffectTimerParams, ReadInAnotherTypeConverts) {
    KCCallBackParams params;
    params.SetInt("i", 3);
    params.SetFloat("f", -2.75f);
    params.SetBool("b", true);
    float f = 0.0f;
    int i = 0;
    bool b = false;
    EXPECT_TRUE(params.Get("i", f, 0.0f));
    EXPECT_EQ(f, 3.0f);
    EXPECT_TRUE(params.Get("f", i, 0));
    // The float -2.75 is cut toward zero, giving -2.
    EXPECT_EQ(i, -2);
    EXPECT_TRUE(params.Get("f", b, false));
    // A nonzero float reads as true.
    EXPECT_TRUE(b);
    EXPECT_TRUE(params.Get("b", f, 0.0f));
    EXPECT_EQ(f, 1.0f);
    params.SetFloat("huge", 1e30f);
    EXPECT_TRUE(params.Get("huge", i, 0));
    // A float beyond the int range reads as INT32_MAX.
    EXPECT_EQ(i, INT32_MAX);
    // Absent: the default, and false.
    EXPECT_FALSE(params.Get("none", f, 5.0f));
    EXPECT_EQ(f, 5.0f);
    // Setting a name again replaces its value and type.
    params.SetFloat("i", 0.5f);
    EXPECT_TRUE(params.Get("i", f, 0.0f));
    EXPECT_EQ(f, 0.5f);
}

}  // namespace
