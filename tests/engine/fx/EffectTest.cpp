/*
 * Tests loading effects from an XML data file and driving them by named messages. The fixture
 * writes kEffectFile into a temporary folder, makes that folder the data folder, then opens the
 * effect file and loads the callback parameter declarations from it. TearDown undoes these steps
 * and resets the shared constants and declarations, so no test sees another test's state. Each
 * test creates an effect by name, triggers messages that start, stop, pause, resume or call, and
 * reads the calls that the RecordingTable member stores in gRecordedCalls. The last three tests
 * work without the fixture: a missing file, parameter slots, and timers added by id.
 */
#include "engine/fx/Effect.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fx/CallBackParams.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/EffectTimer.h"
#include "framework/files/DataPath.h"
#include "tests/support/RecordingCallbacks.h"
#include "tests/support/TempFolder.h"

using TestSupport::gRecordedCalls;
using TestSupport::RecordingTable;

namespace {

// Each part feeds one checked case: a const without val, a param without a name, a param of
// unknown type, steps="3.7" on a param declared int, two timers both named b, messages naming an
// absent timer or an unknown command, call messages aimed at effect callbacks and at timer
// callbacks, and an effect name containing a quote and a bracket.
const char* const kEffectFile = R"(<?xml version="1.0"?>
<effects>
  <constants>
    <const name="Match3PosX" val="400"/>
    <const name="NotAConstant" val="7"/>
    <const name="CareerAchievY"/>
  </constants>
  <callback_params>
    <function name="Range">
      <param name="jumpheight"/>
      <param type="int"/>
      <param name="steps" type="int"/>
      <param name="on" type="bool"/>
      <param name="odd" type="double"/>
    </function>
  </callback_params>
  <effect name="popup">
    <timers>
      <timer name="a" type="usual" ftime="1" direction="forward">
        <control id="1" type="point" starttime="0" function="Point" active="true"/>
        <control id="2" type="range" starttime="0" endtime="1" function="Range" active="true"
                 jumpheight="8" steps="3.7"/>
      </timer>
      <timer name="b" type="cycle" ftime="2" direction="forward">
        <control id="3" type="point" starttime="0" function="Other" active="true"/>
      </timer>
      <timer name="b" type="usual" ftime="1" direction="backward"/>
    </timers>
    <messages>
      <message name="onshow" timer_id="a" command="start"/>
      <message name="onshow" timer_id="b" command="start"/>
      <message name="onhide" timer_id="a" command="stop"/>
      <message name="pause" timer_id="a" command="pause"/>
      <message name="resume" timer_id="a" command="resume"/>
      <message name="oncreate" timer_id="Lock" command="call"/>
      <message name="oncreate" timer_id="Render" command="call"/>
      <message name="oncreate" timer_id="Point" command="call"/>
      <message name="oncreate" timer_id="nowhere" command="call"/>
      <message name="odd" timer_id="missing" command="start"/>
      <message name="odd" timer_id="a" command="jump"/>
    </messages>
  </effect>
  <effect name="quote&quot;s ]"><timers/></effect>
</effects>
)";

// Order matters: the data folder must be set before OpenEffectFile reads cfg/effect.xml from it,
// and LoadCallbackParamDecls needs the file already open because it reads the callback_params
// section.
class EffectFile : public ::testing::Test {
protected:
    void SetUp() override {
        ResetEffectConstants();
        ClearCallbackParamDecls();
        mFolder.Write("cfg/effect.xml", kEffectFile);
        Zest::SetDataFolder(mFolder.Path());
        OpenEffectFile();
        LoadCallbackParamDecls();
    }
    void TearDown() override {
        CloseEffectFile();
        Zest::ResetDataFolder();
        ResetEffectConstants();
        ClearCallbackParamDecls();
    }

    // Its calls land in gRecordedCalls, and the Trigger tests count them, so each test expects
    // that list to start empty.
    RecordingTable mTable;
    TestSupport::TempFolder mFolder;
};

TEST_F(EffectFile, ConstantsAndDeclarations) {
    EXPECT_EQ(gMatch3PosX, 400.0f);
    EXPECT_EQ(gCareerAchievY, 353.0f);  // no val: unchanged
    // The file never names this constant, so it keeps its built-in value.
    EXPECT_EQ(gCareerAchievW, 66.0f);

    std::vector<KCCallBackParamDecl> decls;
    // Only the params of Range that have a name are kept, in file order.
    ASSERT_TRUE(FindCallbackParamDecls("Range", decls));
    ASSERT_EQ(decls.size(), 4u);  // the param without a name is skipped
    EXPECT_EQ(decls[0].mName, "jumpheight");
    EXPECT_EQ(decls[0].mType, kParamFloat);  // no type: float
    EXPECT_EQ(decls[1].mType, kParamInt);
    EXPECT_EQ(decls[2].mType, kParamBool);
    EXPECT_EQ(decls[3].mType, kParamFloat);  // unknown type: float
}

TEST_F(EffectFile, CreateEffectByExactName) {
    EXPECT_EQ(CreateEffect("absent"), nullptr);
    // Names are matched exactly and with case, so "Popup" finds nothing.
    EXPECT_EQ(CreateEffect("Popup"), nullptr);
    // A name with quotes and brackets is a value, never part of the query.
    EXPECT_NE(CreateEffect("quote\"s ]"), nullptr);
    // A name shaped like an extra query clause finds nothing, because the whole string is compared
    // as one literal name.
    EXPECT_EQ(CreateEffect("popup\" or @name=\"popup"), nullptr);

    std::unique_ptr<KCEffect> effect = CreateEffect("popup");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->GetName(), "popup");
    // Two timers of one name both exist.
    ASSERT_NE(effect->GetTimer(2), nullptr);
    // The file gives three timers, so ids run from 0 to 2.
    EXPECT_EQ(effect->GetTimer(3), nullptr);
    // The declared int read from "3.7" as an int parameter, and readable as float.
    const KCTimerControl& range = effect->GetTimer(0)->GetControls()[1];
    ASSERT_NE(range.mParams, nullptr);
    float steps = 0.0f;
    EXPECT_TRUE(range.mParams->Get("steps", steps, 0.0f));
    // The value 3.7 is stored as the int 3, and reading it into a float gives 3.0.
    EXPECT_EQ(steps, 3.0f);
}

TEST_F(EffectFile, TriggerStartsEveryMessageOfTheName) {
    std::unique_ptr<KCEffect> effect = CreateEffect("popup");
    ASSERT_NE(effect, nullptr);
    // Trigger returns false only when the effect has no message of that name.
    EXPECT_FALSE(effect->Trigger("onmissing"));
    EXPECT_TRUE(effect->Trigger("onshow"));
    EXPECT_TRUE(effect->GetTimer(0)->IsRunning());
    // "b" names the later timer: the cycle one is never started.
    EXPECT_FALSE(effect->GetTimer(1)->IsRunning());
    EXPECT_TRUE(effect->GetTimer(2)->IsRunning());
    // Timer 2 runs backward, so it starts at its length of 1.
    EXPECT_EQ(effect->GetTimer(2)->GetPosition(), 1.0);
    // The start position is swept at once: the point at 0 and the range's entry.
    ASSERT_EQ(gRecordedCalls.size(), 3u);
    EXPECT_EQ(gRecordedCalls[0].mName, "Point");
    EXPECT_EQ(gRecordedCalls[0].mEffect, effect.get());
    EXPECT_EQ(gRecordedCalls[1].mName, "Range");
    // The range's entry is reported with t 0.
    EXPECT_EQ(gRecordedCalls[1].mT, 0.0f);
    float height = 0.0f;
    EXPECT_TRUE(gRecordedCalls[1].mParams->Get("jumpheight", height, 5.0f));
    // The control sets jumpheight="8", so the default of 5 passed to Get is not used.
    EXPECT_EQ(height, 8.0f);

    effect->Update(0.5f);
    // Timer a runs forward from 0, so after 0.5 seconds it sits at 0.5.
    EXPECT_NEAR(effect->GetTimer(0)->GetPosition(), 0.5, 1e-6);
    EXPECT_TRUE(effect->Trigger("pause"));
    effect->Update(0.25f);
    // While paused, the 0.25 update leaves the position unchanged.
    EXPECT_NEAR(effect->GetTimer(0)->GetPosition(), 0.5, 1e-6);
    EXPECT_TRUE(effect->Trigger("resume"));
    effect->Update(0.75f);
    // Adding 0.75 takes it to 1.25, past the length of 1, so the usual timer finishes.
    EXPECT_TRUE(effect->GetTimer(0)->IsFinished());
    EXPECT_TRUE(effect->Trigger("onhide"));
    EXPECT_FALSE(effect->GetTimer(0)->IsRunning());
    EXPECT_FALSE(effect->GetTimer(0)->IsFinished());
    // Stop clears both running and finished and rewinds the timer to 0.
    EXPECT_EQ(effect->GetTimer(0)->GetPosition(), 0.0);
}

// IsPlaying is true while at least one timer runs and has not finished. Timer 1 is never started
// here.
TEST_F(EffectFile, ItPlaysWhileATimerRunsAndHasNotFinished) {
    std::unique_ptr<KCEffect> effect = CreateEffect("popup");
    ASSERT_NE(effect, nullptr);
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_TRUE(effect->Trigger("onshow"));
    EXPECT_TRUE(effect->IsPlaying());
    // "a" paused, the backward timer running to its end.
    EXPECT_TRUE(effect->Trigger("pause"));
    EXPECT_TRUE(effect->IsPlaying());
    // Timer a is paused, and timer 2 runs backward from 1 to 0 and finishes, so nothing is left
    // playing.
    effect->Update(1.0f);
    EXPECT_TRUE(effect->GetTimer(2)->IsFinished());
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_TRUE(effect->Trigger("resume"));
    EXPECT_TRUE(effect->IsPlaying());
    // Timer a resumes at 0, reaches its length of 1 and finishes.
    effect->Update(1.0f);
    EXPECT_FALSE(effect->IsPlaying());
}

TEST_F(EffectFile, DisabledMessagesDoNothingYetTriggerSucceeds) {
    std::unique_ptr<KCEffect> effect = CreateEffect("popup");
    ASSERT_NE(effect, nullptr);
    EXPECT_TRUE(effect->IsMessageEnabled("onshow"));
    EXPECT_FALSE(effect->IsMessageEnabled("absent"));
    effect->EnableMessage("onshow", false);
    EXPECT_FALSE(effect->IsMessageEnabled("onshow"));
    // A disabled message still exists, so HasMessage stays true.
    EXPECT_TRUE(effect->HasMessage("onshow"));
    EXPECT_TRUE(effect->Trigger("onshow"));
    EXPECT_FALSE(effect->GetTimer(0)->IsRunning());
    // Trigger still returns true for the disabled message, yet it starts no timer and records no
    // call.
    EXPECT_TRUE(gRecordedCalls.empty());
    // Unknown commands and missing timers do nothing.
    EXPECT_TRUE(effect->Trigger("odd"));
    EXPECT_FALSE(effect->GetTimer(0)->IsRunning());
}

TEST_F(EffectFile, CallMessagesTakeOnlyCallbacksWrittenForTheEffect) {
    std::unique_ptr<KCEffect> effect = CreateEffect("popup");
    ASSERT_NE(effect, nullptr);
    // Four call messages share this name: Lock, Render, Point and nowhere. Only the first two are
    // recorded, and nowhere matches no callback.
    EXPECT_TRUE(effect->Trigger("oncreate"));
    // "Point" takes a call record: a message must not hand it the effect.
    ASSERT_EQ(gRecordedCalls.size(), 2u);
    EXPECT_EQ(gRecordedCalls[0].mName, "Lock");
    EXPECT_EQ(gRecordedCalls[1].mName, "Render");
    // Render is handed the effect that triggered it.
    EXPECT_EQ(gRecordedCalls[1].mEffect, effect.get());
}

// Four threads each create 25 effects at the same time. Each thread writes only to its own count,
// so the counts need no lock.
TEST_F(EffectFile, LoadingThreadsBuildEffectsTogether) {
    std::vector<std::thread> threads;
    std::vector<int> built(4, 0);
    for (int& count : built) {
        threads.emplace_back([&count] {
            for (int i = 0; i < 25; ++i) {
                std::unique_ptr<KCEffect> effect = CreateEffect("popup");
                count += effect != nullptr && effect->GetTimer(2) != nullptr ? 1 : 0;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Every creation on every thread must return an effect that has all three timers.
    EXPECT_EQ(built, std::vector<int>(4, 25));
}

// Runs without the fixture, so it points the data folder at an empty temporary folder and cleans
// up by hand at the end.
TEST(Effect, MissingFileMeansNoEffectsAndBuiltInConstants) {
    TestSupport::TempFolder folder;
    Zest::SetDataFolder(folder.Path());
    ResetEffectConstants();
    ClearCallbackParamDecls();
    OpenEffectFile();
    LoadCallbackParamDecls();
    EXPECT_EQ(CreateEffect("popup"), nullptr);
    EXPECT_TRUE(GetCallbackParamDecls().empty());
    // Each entry pairs a constant's variable with its default, and its name is printed if the
    // check fails.
    for (const KCEffectConstant& constant : kEffectConstants) {
        EXPECT_EQ(*constant.mVariable, constant.mDefault) << constant.mName;
    }
    // Checks one constant by name as well, against its built-in default of 2.
    EXPECT_EQ(gDebriefingFirstAchievementDelay, 2.0f);
    CloseEffectFile();
    Zest::ResetDataFolder();
}

// A parameter slot holds either a pointer or a value. Each reader succeeds only for the kind the
// slot was last set with.
TEST(Effect, ParametersHoldPointersOrValues) {
    KCEffect effect("test");
    int frame = 0;
    effect.SetParam(kParamAnimFrame, &frame);
    effect.SetParamValue(kParamScreenX, -620);
    EXPECT_EQ(effect.GetParamAs<int>(kParamAnimFrame), &frame);
    // A slot set by value reads back as a null pointer.
    EXPECT_EQ(effect.GetParam(kParamScreenX), nullptr);
    std::intptr_t value = 5;
    // A slot holding a pointer is not a value, and a slot never set fails too. On failure the
    // output keeps its prior 5.
    EXPECT_FALSE(effect.GetParamValue(kParamAnimFrame, value));
    EXPECT_FALSE(effect.GetParamValue(kParamScreenY, value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(effect.GetParamValue(kParamScreenX, value));
    EXPECT_EQ(value, -620);
    // Rebinding replaces the slot whatever it held.
    effect.SetParam(kParamScreenX, &frame);
    EXPECT_EQ(effect.GetParam(kParamScreenX), &frame);
    // A slot that was never set reads back as null.
    EXPECT_EQ(effect.GetParam(kParamGraphics), nullptr);
}

TEST(Effect, AddTimerOnlyOnce) {
    KCEffect effect("test");
    EXPECT_TRUE(effect.AddTimer(4));
    KCTimer* timer = effect.GetTimer(4);
    // Adding an existing id returns false and keeps the first timer object.
    EXPECT_FALSE(effect.AddTimer(4));
    EXPECT_EQ(effect.GetTimer(4), timer);
    // An effect made by name alone has no owner.
    EXPECT_EQ(effect.GetOwner(), nullptr);
}

}  // namespace
