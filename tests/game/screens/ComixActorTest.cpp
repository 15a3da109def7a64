/*
 * Tests comix actors, each built from one `actor` XML element, against a strip of two pictures, a
 * sound and a music track. The fixture registers the pictures and sounds with the host and loads
 * the strip. Make parses one element and passes it to CreateComixActor, which returns null on any
 * load problem. Each test drives the actor through Update, Skip or Finish at given times. It then
 * reads the target picture's state or the host's sound log. The rule functions that shape changes
 * over time are tested on their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ComixTestSupport.h"
#include "game/screens/ComixActor.h"
#include "game/screens/ComixRules.h"

using ComixTest::ComixFixture;

namespace {

// Group "g" mixes picture a with sound s, so an action over it must pick targets by kind. Group
// "all" holds all four objects in this order, which sets the order of the sound log entries.
constexpr const char* kObjects =
    "<objects>"
    "<object type='pic' name='a' file='a.png'/>"
    "<object type='pic' name='b' file='b.png'/>"
    "<object type='sound' name='s' sound_id='bell'/>"
    "<object type='music' name='m' sound_id='theme'/>"
    "</objects>"
    "<objectGroups>"
    "<group name='g'><object name='a'/><object name='s'/></group>"
    "<group name='all'><object name='a'/><object name='b'/><object name='s'/>"
    "<object name='m'/></group>"
    "</objectGroups>";

class ComixActor : public ComixFixture {
protected:
    void SetUp() override {
        ComixFixture::SetUp();
        // Both pictures are 20 x 10, so a picture action always has an image to write to.
        mHost.pictures["a.png"] = {20, 10, 0xFFFFFFFF};
        mHost.pictures["b.png"] = {20, 10, 0xFFFFFFFF};
        mHost.sounds = {"bell"};
        mHost.music = {"theme"};
        LoadStrip(kObjects);
    }

    // The actor an `actor` element with these attributes makes.
    std::unique_ptr<KCComixActor> Make(const std::string& attributes) {
        const std::string text = "<actor " + attributes + "/>";
        EXPECT_TRUE(XmlLoadBuffer(text.data(), text.size(), mDocument)) << text;
        return CreateComixActor(*mComix, mDocument.first_child());
    }

    XmlDocument mDocument;
};

// A rule maps a phase from 0 to 1 to the share of the way, and the test scales that by 10. Roof
// rises to 1 at 0.5 and falls back, so 0.8 gives 2 * (1 - 0.8) = 0.4, shown as 4. EaseIn squares
// the phase (0.25 gives 0.0625) and easeOut takes the square root (0.5 gives 0.7071). Sin is
// (sin(2 pi p) + 1) / 2, so 0.8 gives about 0.0245.
TEST(ComixActorRules, ShapesAtTheTableOfPhases) {
    // The share of the way from 0 to 10 at the phases 0, 0.25, 0.5 and 0.8.
    struct Case {
        const char* rule;
        float expected[4];
    } cases[] = {
        {"lerp", {0, 2.5f, 5, 8}},           {"roof", {0, 5, 10, 4}},
        {"easeIn", {0, 0.625f, 2.5f, 6.4f}}, {"easeOut", {0, 5, 7.0710678f, 8.9442719f}},
        {"sin", {5, 10, 5, 0.2447174f}},     {"crazy", {5, 3.6029225f, 5, 7.7269173f}},
    };
    const float phases[4] = {0, 0.25f, 0.5f, 0.8f};
    for (const Case& c : cases) {
        KCComixRule rule = GetComixRule(c.rule);
        ASSERT_NE(rule, nullptr) << c.rule;
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(10.0f * rule(phases[i]), c.expected[i], 2e-5f)
                << c.rule << " at " << phases[i];
        }
    }
    // Rule names match exactly: a change of case or an empty name finds no rule.
    EXPECT_EQ(GetComixRule("Lerp"), nullptr);
    EXPECT_EQ(GetComixRule(""), nullptr);
    // The rules run in single precision with 2 pi as 6.2831855.
    EXPECT_EQ(GetComixRule("sin")(0.5f), (std::sin(6.2831855f * 0.5f) + 1.0f) / 2.0f);
}

// Each step gives a time, the alpha expected afterwards and whether the actor is done. Alpha goes
// from 0 to 1 between t1 = 1 and t2 = 3. Before t1 the picture keeps its -1 sentinel, and at t2
// itself the actor is not yet done. Once done, an earlier time (2) does not rewind it.
TEST_F(ComixActor, ChangeAlphaOverASpan) {
    // Times with the alpha seen afterwards and whether the actor is done; -1 = untouched.
    struct Step {
        float time;
        float alpha;
        bool done;
    };
    struct Case {
        const char* attributes;
        std::vector<Step> steps;
    } cases[] = {
        {"loop='0'",
         {{0.5f, -1, false},
          {1, 0, false},
          {2, 0.5f, false},
          {3, 1, false},
          {3.01f, 1, true},
          {2, 1, true}}},
        {"loop='1'",
         {{0.5f, -1, false}, {2, 0.5f, false}, {3, 0, false}, {4, 0.5f, false}, {41, 0, false}}},
        // No span: the end value from t1 on.
        {"t1='2' t2='2'", {{1.9f, -1, false}, {2, 1, true}}},
        {"t1='2' t2='1' loop='1'", {{1.5f, -1, false}, {2, 1, true}}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<KCComixActor> made = Make(
            std::string("action='change_alpha' object='a' val1='0' val2='1' ") +
            (std::string(c.attributes).find("t1") == std::string::npos ? "t1='1' t2='3' " : "") +
            c.attributes);
        auto* actor = dynamic_cast<KCComixActorChangeValue<float>*>(made.get());
        ASSERT_NE(actor, nullptr) << c.attributes;
        EXPECT_EQ(actor->GetEndTime(), actor->mT2);
        Pic("a").mState.mAlpha = -1;
        for (const Step& step : c.steps) {
            actor->Update(step.time);
            EXPECT_FLOAT_EQ(Pic("a").mState.mAlpha, step.alpha)
                << c.attributes << " at " << step.time;
            EXPECT_EQ(actor->mDone, step.done) << c.attributes << " at " << step.time;
        }
    }
}

// Local defaults to on: the actor at 457 sets no local attribute and behaves like local='1'. A
// local actor jumps to its end value on any skip. A non-local actor jumps when skipped at 2,
// before its end at 3, but not at 5.
TEST_F(ComixActor, SkipAndFinishFollowTheLocalFlag) {
    // Skip time, local flag: whether the end value is applied; then whether it still runs.
    struct Case {
        float skipTime;
        const char* local;
        bool jumps;
    } cases[] = {{2, "1", true}, {5, "1", true}, {2, "0", true}, {5, "0", false}};
    for (const Case& c : cases) {
        auto made = Make(std::string("action='change_pos_x' object='a' val1='0' val2='100' "
                                     "t1='1' t2='3' local='") +
                         c.local + "'");
        ASSERT_NE(made, nullptr);
        Pic("a").mState.mPos.x = -1;
        made->Skip(c.skipTime);
        EXPECT_EQ(Pic("a").mState.mPos.x, c.jumps ? 100.0f : -1.0f) << c.skipTime << c.local;
        // A jumped actor is done and keeps 100. An actor that did not jump still runs: 0 to 100
        // over 1-3 gives 50 at time 2.
        made->Update(2);
        EXPECT_EQ(Pic("a").mState.mPos.x, c.jumps ? 100.0f : 50.0f) << c.skipTime << c.local;
    }

    // Finish stops a local actor where it is and leaves a non-local one running.
    Pic("a").Reset();
    auto local = Make("action='change_pos_x' object='a' val1='0' val2='100' t1='0' t2='2'");
    auto lasting =
        Make("action='change_pos_y' object='a' val1='0' val2='100' t1='0' t2='2' local='0'");
    // The local actor stops, so its x keeps the 0 left by Reset. The non-local one still runs: 0
    // to 100 over 0-2 gives 50 at time 1.
    local->Finish();
    lasting->Finish();
    local->Update(1);
    lasting->Update(1);
    EXPECT_EQ(Pic("a").mState.mPos.x, 0.0f);
    EXPECT_EQ(Pic("a").mState.mPos.y, 50.0f);
}

// A set actor applies its value once, when the time reaches t. After that, later updates and skips
// leave the state alone, so the 3 written by hand survives.
TEST_F(ComixActor, SetValueFiresOnceAtItsMoment) {
    auto made = Make("action='set_scale' object='a' val='2.5' t='1'");
    auto* actor = dynamic_cast<KCComixActorSetValue<float>*>(made.get());
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetEndTime(), 1.0f);
    actor->Update(0.99f);
    EXPECT_EQ(Pic("a").mState.mScale, 1.0f);
    actor->Update(1);
    EXPECT_EQ(Pic("a").mState.mScale, 2.5f);
    Pic("a").mState.mScale = 3;
    actor->Update(2);
    actor->Skip(2);
    EXPECT_EQ(Pic("a").mState.mScale, 3.0f);

    // Skip applies a value that has not fired yet even when the skip time is before t.
    auto skipped = Make("action='set_angle' object='a' val='45' t='9'");
    skipped->Skip(0);  // fires whatever the time
    EXPECT_EQ(Pic("a").mState.mAngle, 45.0f);
}

// Each set action writes one field of the picture state, and the check function reads only that
// field. For clip rectangles, fractions are cut toward zero: 3.9 gives 3 and -4.9 gives -4.
// Setting the position keeps the 1024 x 768 size, and setting the size keeps the 0, 0 position.
// Any nonzero integer, such as 2, is true.
TEST_F(ComixActor, EachActionWritesItsProperty) {
    struct Case {
        const char* action;
        const char* value;
        bool (*check)(const KCComixPicState&);
    } cases[] = {
        {"set_pos", "3;4",
         [](const KCComixPicState& s) { return s.mPos == Zest::ZestVector2(3, 4); }},
        {"set_offset", "3;4",
         [](const KCComixPicState& s) { return s.mOffset == Zest::ZestVector2(3, 4); }},
        {"set_pos_x", "7", [](const KCComixPicState& s) { return s.mPos.x == 7; }},
        {"set_pos_y", "7", [](const KCComixPicState& s) { return s.mPos.y == 7; }},
        {"set_offset_x", "7", [](const KCComixPicState& s) { return s.mOffset.x == 7; }},
        {"set_offset_y", "7", [](const KCComixPicState& s) { return s.mOffset.y == 7; }},
        {"set_maskStaticPos", "3;4",
         [](const KCComixPicState& s) { return s.mMaskStaticPos == Zest::ZestVector2(3, 4); }},
        {"set_clipRectPos", "3.9;-4.9",
         [](const KCComixPicState& s) { return s.mClipRect == Zest::Rect(3, -4, 1024, 768); }},
        {"set_clipRectSize", "30.7;40.2",
         [](const KCComixPicState& s) { return s.mClipRect == Zest::Rect(0, 0, 30, 40); }},
        {"set_centerpos", "3;4",
         [](const KCComixPicState& s) { return s.mCenterpos == Zest::ZestVector2(3, 4); }},
        {"set_centerpos_x", "7", [](const KCComixPicState& s) { return s.mCenterpos.x == 7; }},
        {"set_centerpos_y", "7", [](const KCComixPicState& s) { return s.mCenterpos.y == 7; }},
        {"set_scale", "7", [](const KCComixPicState& s) { return s.mScale == 7; }},
        {"set_alpha", "0.25", [](const KCComixPicState& s) { return s.mAlpha == 0.25f; }},
        {"set_angle", "7", [](const KCComixPicState& s) { return s.mAngle == 7; }},
        {"set_visible", "0", [](const KCComixPicState& s) { return !s.mVisible; }},
        // Booleans are integers: "true" reads as 0.
        {"set_visible", "true", [](const KCComixPicState& s) { return !s.mVisible; }},
        {"set_staticMask", "2", [](const KCComixPicState& s) { return s.mStaticMask; }},
        {"set_centerposGlobal", "1", [](const KCComixPicState& s) { return s.mCenterposGlobal; }},
    };
    for (const Case& c : cases) {
        // Reset before each case so a field written by an earlier case does not make a later check
        // pass.
        Pic("a").Reset();
        auto actor =
            Make(std::string("action='") + c.action + "' object='a' t='0' val='" + c.value + "'");
        ASSERT_NE(actor, nullptr) << c.action;
        actor->Update(0);
        EXPECT_TRUE(c.check(Pic("a").mState)) << c.action << " " << c.value;
    }
    // The registry holds 38 actions in all; this table covers only a subset of the set actions.
    EXPECT_EQ(GetComixActionCount(), 38u);
}

// Given both object and group, the actor targets only the object and logs the warning. So b moves
// and a, a member of "all", does not.
TEST_F(ComixActor, TargetsAreTheObjectOrTheGroupOfTheRightKind) {
    // Object and group together: the object only, with a warning.
    auto both = Make("action='set_pos_x' object='b' group='all' val='5' t='0'");
    ASSERT_NE(both, nullptr);
    both->Update(0);
    EXPECT_EQ(Pic("a").mState.mPos.x, 0.0f);
    EXPECT_EQ(Pic("b").mState.mPos.x, 5.0f);
    EXPECT_TRUE(mLog.Contains(
        "WARNING: KCComixActor - group 'all' and object 'b' in single actor not supported."));

    // A picture property over a group with a sound moves the pictures and leaves the sound.
    auto moved = Make("action='set_pos' group='g' val='8;9' t='0'");
    moved->Update(0);
    EXPECT_EQ(Pic("a").mState.mPos, Zest::ZestVector2(8, 9));
    EXPECT_EQ(Pic("b").mState.mPos.y, 0.0f);
    EXPECT_TRUE(mHost.soundLog.empty());

    // A sound property over all of them plays the sound and the track only.
    auto play = Make("action='set_play' group='all' val='1' t='0'");
    play->Update(0);
    EXPECT_EQ(mHost.soundLog, (std::vector<std::string>{"bell play", "theme play"}));
}

// The set volume is scaled by the player's setting for its kind. The sound gets 50 x 80 / 100 =
// 40. Pan is passed through unscaled. While muted, a change of volume sends 0 to every target.
TEST_F(ComixActor, VolumeFollowsThePlayersSettingsAndMute) {
    KCPrefHeader& settings = gProfileStore.GetHeader();
    settings.soundVolume = 80;
    settings.musicVolume = 75;
    Make("action='set_volume' group='all' val='50' t='0'")->Update(0);
    Make("action='set_pan' group='all' val='30' t='0'")->Update(0);
    settings.muted = true;
    Make("action='change_volume' group='all' val1='50' val2='50' t1='0' t2='1'")->Update(0.5f);
    // The music's volume is truncated: 50 x 75 / 100 = 37.5.
    EXPECT_EQ(mHost.soundLog,
              (std::vector<std::string>{"bell volume 40", "theme volume 37", "bell pan 30",
                                        "theme pan 30", "bell volume 0", "theme volume 0"}));
}

// Each bad element must give a null actor and exactly one new log line. Action names match
// exactly, so "Set_pos" is unknown. The case order shows the order of the attribute checks: val1,
// then val2, t1, t2, and last the rule, whose names are also case-sensitive. A set_pos value needs
// two components, so a single "1" counts as bad.
TEST_F(ComixActor, LoadProblemsDropTheActorWithTheirWarning) {
    struct Case {
        const char* attributes;
        const char* warning;
    } cases[] = {
        {"action='jump' object='a'", "WARNING: Can not create actor for action 'jump'"},
        {"action='Set_pos' object='a'", "WARNING: Can not create actor for action 'Set_pos'"},
        {"action='set_pos' object='zz' val='1;1' t='0'",
         "WARNING: KCComixActor - object 'zz' does not exist"},
        {"action='set_pos' group='zz' val='1;1' t='0'",
         "WARNING: KCComixActor - group 'zz' does not exist"},
        {"action='set_pos' val='1;1' t='0'",
         "WARNING: KCComixActor - no atributes 'object' or 'group'"},
        {"action='set_pos' object='a' val='1' t='0'",
         "WARNING: KCComixActorSetValue - bad atribute 'val'"},
        {"action='set_pos' object='a' val='1;1'",
         "WARNING: KCComixActorSetValue - bad atribute 't'"},
        {"action='change_scale' object='a' t1='0'",
         "WARNING: KSComixActorChangeValue - bad atribute 'val1'"},
        {"action='change_scale' object='a' val1='0' t2='1'",
         "WARNING: KSComixActorChangeValue - bad atribute 'val2'"},
        {"action='change_scale' object='a' val1='0' val2='1' t2='1'",
         "WARNING: KSComixActorChangeValue - bad atribute 't1'"},
        {"action='change_scale' object='a' val1='0' val2='1' t1='1'",
         "WARNING: KSComixActorChangeValue - bad atribute 't2'"},
        {"action='change_scale' object='a' val1='0' val2='1' t1='0' t2='1' rule='Roof'",
         "WARNING: KSComixActorChangeValue - rule 'Roof' is unknown."},
    };
    for (const Case& c : cases) {
        // Only the lines logged after this point are compared, so warnings from earlier cases or
        // the fixture do not count.
        const size_t before = mLog.Lines().size();
        EXPECT_EQ(Make(c.attributes), nullptr) << c.attributes;
        const std::vector<std::string> lines = mLog.Lines();
        EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(before), lines.end()),
                  std::vector<std::string>{c.warning})
            << c.attributes;
    }
}

}  // namespace
