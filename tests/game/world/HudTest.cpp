// The head-up display on the sample's "hud": the clock and the survival progress, lives, the goal
// display and its revert, the bonus pictures' bursts as drawn, the achievement slots and their
// cells, buttons, and a description that lacks parts.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "engine/core/Texture.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/ui/Button.h"
#include "framework/app/Log.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/Graphics.h"
#include "tests/game/world/ChainFixture.h"

namespace {

// Builds a KBoard_Hud on the chain fixture's board widget and wires it into mBoard. The display's
// Update then reads mBoard's progress, money and upgrade queue, and its buttons raise mBoard's
// counters.
class HudFixture : public ChainTest::ChainFixture {
protected:
    // Each call makes a new display, and the assignment destroys any earlier one. mBoard.hud must
    // be pointed at the new one, or it would keep the destroyed display.
    void Build(XmlNode root) {
        mHud = std::make_unique<KBoard_Hud>(&mBoardWidget, root);
        mBoard.hud = mHud.get();
        mHud->SetVisible(true);
    }
    void BuildSample() { Build(SampleUi()); }

    KCCandyWidget* Part(const char* name) const { return mHud->GetPart(name); }
    // A missing part counts as hidden, so checks on a description that lacks it fail rather than
    // dereference null.
    bool Visible(const char* name) const { return Part(name) != nullptr && Part(name)->mVisible; }
    // The texture id shown by the widget's first texture.
    std::string Shown(KCCandyWidget* widget) const {
        const KCImageDesc* desc = widget->GetTexture()->GetFrames().at(0).GetDesc();
        // Compares the frame's description pointer with each of hud_watch00..10 and
        // hud_upgrade_00..10 in turn; identity of the description decides the match.
        for (const char* prefix : {"hud_watch", "hud_upgrade_"}) {
            for (int n = 0; n <= 10; ++n) {
                char id[32];
                std::snprintf(id, sizeof(id), "%s%02d", prefix, n);
                if (mTextures.GetHandle(id).GetDesc() == desc) {
                    return id;
                }
            }
        }
        // Returned for any other texture, such as the placeholder when no clock frames exist.
        return "?";
    }
    // The source rectangle of a named cell in a bonus kind's slot, or in its ghost when ghost is
    // set.
    Zest::Rect Cell(int kind, const char* name, bool ghost = false) const {
        KCCandyWidget* slot = ghost ? mHud->GetGhostWidget(kind) : mHud->GetSlotWidget(kind);
        return slot->FindChild(name)->GetTexture()->GetSourceRect();
    }

    // Owned by the fixture; Build replaces it, and tests reset it to destroy the display early.
    std::unique_ptr<KBoard_Hud> mHud;
};

using HudClock = HudFixture;
using HudGoal = HudFixture;
using HudAchievements = HudFixture;
using HudParts = HudFixture;

// A drawing target that keeps the world matrix and the clip of every matrix blit.
class BlitTarget : public Zest::Image {
public:
    // One recorded call: the world matrix that places the picture on screen and the clip that
    // bounds it.
    struct Blit {
        Zest::Matrix3 matrix;
        Zest::Rect clip;
    };

    // Sized to the screen, the same area the display is resized to.
    BlitTarget() {
        mWidth = KCCandyWidget::kScreenWidth;
        mHeight = KCCandyWidget::kScreenHeight;
    }
    // Overrides only the matrix blit; nothing is drawn, and the recorded calls are all the test
    // reads.
    void BltMatrix(Zest::Image*, float, float, const Zest::Matrix3& matrix, const Zest::Rect& clip,
                   const Zest::Color&, int, const Zest::Rect&, bool, Zest::Image*,
                   const Zest::Rect&, const Zest::Rect&, const Zest::Matrix3&) override {
        blits.push_back({matrix, clip});
    }

    std::vector<Blit> blits;
};

// The sample's head-up display with the sample's effects and the engine's callbacks, and its bonus
// pictures painted at their size.
class HudBursts : public HudFixture {
protected:
    // Side of the square bonus pictures, reused to map the picture's middle and corners through
    // the matrix.
    static constexpr int kBurstSize = 128;

    // Points the data folder at the game's directory before opening the effect file, so the
    // sample's effects load. It then installs the engine's exported callbacks for them.
    void SetUp() override {
        Zest::SetDataFolder(TestSupport::GameDir());
        OpenEffectFile();
        SetEffectCallbacks(GetExportedCallbacks());
    }
    // Reverses SetUp; the display is released first, while its effects' file and callbacks are
    // still in place.
    void TearDown() override {
        mHud.reset();
        SetEffectCallbacks({});
        CloseEffectFile();
        Zest::ResetDataFolder();
    }
    void BuildWithBursts() {
        // The board widget covers the screen so the display fills it; the test asserts this before
        // using the picture's bounds as the frame.
        mBoardWidget.Resize(0, 0, KCCandyWidget::kScreenWidth, KCCandyWidget::kScreenHeight);
        const XmlNode root = SampleUi();
        // Both pictures are painted before Build, so the bursts bind to 128-pixel pictures.
        for (const char* id : {"clean_burst", "freeze_flake"}) {
            mHost.SetPicture(std::string(id) + ".png", kBurstSize, kBurstSize, 0xFFC0E0FF);
        }
        Build(root);
        // Non-survival mode, as in the career clock test.
        mHud->SetMode(false);
    }
};

// Eleven frames cover progress 0..1, chosen by rounding down: 0.999 still gives frame 09, and only
// 1.0 reaches 10. The alarm shows on the first update that reaches 1.0. After dropping to 0.5 and
// rising again, it stays hidden.
TEST_F(HudClock, CareerFramesFollowTheProgressAndTheAlarmShowsOnce) {
    BuildSample();
    mHud->SetMode(false);
    ASSERT_EQ(mHud->GetClockFrameCount(), 11u);
    struct Step {
        float progress;
        const char* frame;
        bool alarm;
    };
    const Step steps[] = {
        {0.0f, "hud_watch00", false},   {0.1f, "hud_watch01", false}, {0.7f, "hud_watch07", false},
        {0.999f, "hud_watch09", false}, {1.0f, "hud_watch10", true},  {0.5f, "hud_watch05", false},
        {1.0f, "hud_watch10", false},
    };
    for (const Step& step : steps) {
        mBoard.progress = step.progress;
        mHud->Update();
        EXPECT_EQ(Shown(Part("clock")), step.frame) << step.progress;
        EXPECT_EQ(Visible("alarm"), step.alarm) << step.progress;
    }
    EXPECT_TRUE(Visible("closed"));
    // The clock keeps its full 90x90 source rectangle whichever picture is shown.
    EXPECT_EQ(Part("clock")->GetTexture()->GetSourceRect(), Zest::Rect(0, 0, 90, 90));
}

// Progress 1.5 clamps to the last frame and NaN falls to the first. While upgrades are pending the
// clock hides, and it reappears only when its frame changes. Returning at 0.0, still frame 00,
// keeps it hidden; 0.2 picks frame 02 and shows it again.
TEST_F(HudClock, SurvivalProgressIsClampedAndWaitsForTheUpgradeQueue) {
    BuildSample();
    mHud->SetMode(true);
    KCCandyWidget* clock = Part("survival_clock");
    struct Step {
        float progress;
        bool pending;
        const char* frame;
        bool visible;
    };
    const Step steps[] = {
        {1.5f, false, "hud_upgrade_10", true},
        {std::numeric_limits<float>::quiet_NaN(), false, "hud_upgrade_00", true},
        {0.3f, true, "hud_upgrade_00", false},
        // Back at the next frame change only.
        {0.0f, false, "hud_upgrade_00", false},
        {0.2f, false, "hud_upgrade_02", true},
    };
    for (const Step& step : steps) {
        mBoard.progress = step.progress;
        mBoard.pendingUpgrades = step.pending;
        mHud->Update();
        EXPECT_EQ(Shown(clock), step.frame) << step.progress;
        EXPECT_EQ(clock->mVisible, step.visible) << step.progress;
    }
    // Survival updates leave the career clock at its first frame.
    EXPECT_EQ(Shown(Part("clock")), "hud_watch00");
}

// The clock's frames are counted from the hud_watch pictures present when the display is built.
// With none, the placeholder stays at any progress; with one, that frame is used for every
// progress.
TEST_F(HudClock, OneFrameOrNoneIsSafe) {
    const char* ui = R"(<root><element type="kcdialog" name="hud">
        <element type="kcdialog" name="left_part" visible="1">
          <element type="kctext" name="clock" width="90" height="90" visible="1">
            <texture id="normal" texture="placeholder"/></element>
        </element></element></root>)";
    // Gives the description's own texture something to resolve to.
    AddPicture("placeholder", 8, 8, 0xFF000000);
    for (bool oneFrame : {false, true}) {
        if (oneFrame) {
            // Added on the second pass only, before Build, so that display is built with one frame
            // available.
            AddPicture("hud_watch00", 8, 8, 0xFF000000);
        }
        Build(Parse(ui));
        mHud->SetMode(false);
        mBoard.progress = 0.6f;
        mHud->Update();
        EXPECT_EQ(mHud->GetClockFrameCount(), oneFrame ? 1u : 0u);
        EXPECT_EQ(Shown(Part("clock")), oneFrame ? "hud_watch00" : "?");
    }
}

TEST_F(HudGoal, LivesShowOneAtATime) {
    BuildSample();
    mHud->SetMode(true);
    // {lives asked, life widget shown}; a count outside 0..3 changes nothing.
    const std::pair<int, int> steps[] = {{3, 3}, {2, 2}, {1, 1}, {0, 0}, {0, 0}, {7, 0}};
    // A repeated 0 keeps life_0 shown, and 7 leaves life_0 from the step before.
    for (const auto& [lives, shown] : steps) {
        mHud->ShowLives(lives);
        EXPECT_EQ(mHud->GetShownLife(), shown);
        for (int n = 0; n < 4; ++n) {
            const std::string name = "life_" + std::to_string(n);
            EXPECT_EQ(Visible(name.c_str()), n == shown) << lives << n;
        }
    }
}

// With money at 120, ShowGoalReached swaps the goal display for the expert one. A later Update
// with money back at 80 restores goal_text and the ghost value, hides the expert text and counts
// one revert on the board. The goal sound plays on each ShowGoalReached.
TEST_F(HudGoal, APenaltyBelowTheGoalBringsTheGoalDisplayBack) {
    BuildSample();
    mHud->SetMode(false);
    EXPECT_TRUE(Visible("goal_text"));
    EXPECT_FALSE(Visible("expert_text"));
    mBoard.money = 120;
    mHud->ShowGoalReached();
    EXPECT_TRUE(Visible("goal_splash"));
    EXPECT_TRUE(Visible("expert_text"));
    EXPECT_FALSE(Visible("money_goal_value"));
    mHud->Update();
    // No revert while the money stays at 120.
    EXPECT_EQ(mBoard.goalShownCleared, 0);

    mBoard.money = 80;
    mHud->Update();
    EXPECT_TRUE(Visible("goal_text"));
    EXPECT_TRUE(Visible("money_goal_value_ghost"));
    EXPECT_FALSE(Visible("expert_text"));
    EXPECT_EQ(mBoard.goalShownCleared, 1);

    // Hidden by hand, so the second ShowGoalReached must show the splash again.
    Part("goal_splash")->SetVisible(false);
    mHud->ShowGoalReached();
    EXPECT_TRUE(Visible("goal_splash"));
    EXPECT_EQ(mSounds.mPlayed, (std::vector<std::string>{"goal", "goal"}));

    mHud->ShowExpertReached();
    EXPECT_TRUE(Visible("expert_splash"));
    // Reset hides both splashes, both texts, both side panels and the upgrade button.
    mHud->Reset();
    for (const char* name : {"goal_splash", "expert_splash", "goal_text", "expert_text",
                             "right_part", "left_part", "upgrade_btn"}) {
        EXPECT_FALSE(Visible(name)) << name;
    }
}

// Each button reaches its board handler once, even while the goal splash is up. Clicking the
// splash itself, which is not a button, adds nothing.
TEST_F(HudGoal, ButtonsReachTheBoardEvenDuringASplash) {
    BuildSample();
    mHud->SetMode(false);
    mHud->ShowGoalReached();
    for (const char* name : {"menu_btn", "upgrade_btn", "skip"}) {
        // OnButtonClick takes the widget's address as an integer; the dynamic_cast yields the
        // KCButton's own address for it.
        mHud->OnButtonClick(reinterpret_cast<std::intptr_t>(dynamic_cast<KCButton*>(Part(name))));
    }
    mHud->OnButtonClick(reinterpret_cast<std::intptr_t>(Part("goal_splash")));
    EXPECT_EQ(mBoard.pauseMenus, 1);
    EXPECT_EQ(mBoard.shops, 1);
    EXPECT_EQ(mBoard.tutorialStops, 1);
}

// Bursts are bound at scale 5.12. A freeze of 0.05 runs out within eight clock advances, and
// smile02 gives way to smile01 once its animation has played.
TEST_F(HudGoal, BonusPicturesEndWithTheFreezeAndTheirAnimation) {
    BuildSample();
    mHud->SetMode(false);
    // Starts the game clock afresh so the eight advances alone measure the freeze.
    KCGameClock::Reset();
    EXPECT_FLOAT_EQ(Part("globalclean")->FindChild("globalcleaning")->GetScale(), 5.12f);
    EXPECT_FLOAT_EQ(Part("freeze")->FindChild("step_3")->GetScale(), 5.12f);
    mHud->ShowFreeze(0.05f);
    mHud->ShowSmiles();
    mHud->Update();
    EXPECT_TRUE(Visible("freeze"));
    EXPECT_TRUE(Part("freeze")->FindChild("step_2")->mVisible);
    EXPECT_TRUE(Visible("smile02"));
    for (int i = 0; i < 8; ++i) {
        KCGameClock::Advance();
    }
    // Six frames at ten per second.
    for (int i = 0; i < 70; ++i) {
        Part("smile02")->Update();
    }
    mHud->Update();
    EXPECT_FALSE(Visible("freeze"));
    EXPECT_FALSE(Part("freeze")->FindChild("step_2")->mVisible);
    EXPECT_FALSE(Visible("smile02"));
    EXPECT_TRUE(Visible("smile01"));
}

// A bonus starts from the tray's run, in an update after the display's own: the frame drawn
// next shows each burst where its effect starts it (nothing, at the middle of its place), not at
// the scale it was bound with, and every frame of the growth keeps it about its own size and
// whole inside its picture.
TEST_F(HudBursts, EveryDrawnFrameShowsTheBurstAsItsEffectGrowsIt) {
    struct Bonus {
        const char* picture;
        std::vector<const char*> bursts;
    };
    // globalclean has one burst and freeze three; every burst is checked the same way.
    const Bonus bonuses[] = {{"globalclean", {"globalcleaning"}},
                             {"freeze", {"step_1", "step_2", "step_3"}}};
    for (const Bonus& bonus : bonuses) {
        SCOPED_TRACE(bonus.picture);
        BuildWithBursts();
        KCCandyWidget* picture = Part(bonus.picture);
        ASSERT_NE(picture, nullptr);
        std::vector<KCCandyWidget*> bursts;
        for (const char* name : bonus.bursts) {
            bursts.push_back(picture->FindChild(name));
            ASSERT_NE(bursts.back(), nullptr);
            ASSERT_NE(bursts.back()->GetEffect(), nullptr);
            // Bound at the display's burst scale, which the first drawn frame must not show.
            EXPECT_FLOAT_EQ(bursts.back()->GetScale(), KBoard_Hud::kBurstScale);
        }
        // The updates before the bonus place the hidden bursts at the scale they were bound with.
        for (KCCandyWidget* widget : {static_cast<KCCandyWidget*>(mHud.get()), picture}) {
            widget->Update();
        }
        for (KCCandyWidget* burst : bursts) {
            burst->Update();
        }
        // A five-second freeze outlasts the fifty updates checked, so the bursts stay visible
        // throughout.
        if (std::string(bonus.picture) == "freeze") {
            mHud->ShowFreeze(5.0f);
        } else {
            mHud->ShowCleanBonus();
        }
        const Zest::Rect frame = picture->GetBounds();
        ASSERT_EQ(frame, picture->GetRect());  // the display fills the screen
        // The first half second, 50 updates, each followed by a drawn frame; frame 0 is drawn
        // before any update.
        for (int update = 0; update <= 50; ++update) {
            SCOPED_TRACE("frame " + std::to_string(update));
            if (update > 0) {
                picture->Update();
                for (KCCandyWidget* burst : bursts) {
                    burst->Update();
                }
            }
            for (KCCandyWidget* burst : bursts) {
                ASSERT_TRUE(burst->mVisible);
                // A fresh target per burst, so each draw must produce exactly one blit of its own.
                BlitTarget target;
                Zest::Graphics graphics(&target);
                burst->Draw(graphics);
                ASSERT_EQ(target.blits.size(), 1u);
                const Zest::Matrix3& matrix = target.blits[0].matrix;
                // m[0] and m[4] are the x and y scales on the matrix diagonal; requiring them
                // equal keeps the burst uniformly scaled.
                const float scale = matrix.m[0];
                if (update == 0) {
                    // Frame 0 comes before any update, so the bonus start itself must already have
                    // set the scale to zero.
                    EXPECT_FLOAT_EQ(scale, 0.0f);
                }
                EXPECT_LE(scale, 1.06f);  // the recoil peaks at about 1.052
                EXPECT_FLOAT_EQ(matrix.m[4], scale);
                // Its middle stays at the middle of its place; its corners inside the clip, and
                // the clip inside the picture's frame.
                const Zest::Rect place = burst->GetRect();
                const Zest::Point2F middle =
                    matrix.TransformPoint(kBurstSize / 2.0f, kBurstSize / 2.0f);
                EXPECT_NEAR(middle.x, frame.mX + place.mX + place.mWidth / 2.0f, 0.5f);
                EXPECT_NEAR(middle.y, frame.mY + place.mY + place.mHeight / 2.0f, 0.5f);
                const Zest::Rect clip = target.blits[0].clip;
                for (const Zest::Point2F corner :
                     {matrix.TransformPoint(0, 0), matrix.TransformPoint(kBurstSize, kBurstSize)}) {
                    EXPECT_GE(corner.x, clip.mX - 1.0f);
                    EXPECT_GE(corner.y, clip.mY - 1.0f);
                    EXPECT_LE(corner.x, clip.mX + clip.mWidth + 1.0f);
                    EXPECT_LE(corner.y, clip.mY + clip.mHeight + 1.0f);
                }
                EXPECT_EQ(clip.Intersection(frame), clip);
            }
        }
        // Destroyed before the next bonus builds its own display.
        mHud.reset();
    }
}

// Only kinds with a task count above zero get a slot, packed so the last used one ends at 752, 60
// apart. Two used slots sit at 512 + 3*60 = 692 and 752, and five fill 512..752. Ghosts share the
// slot's x and start hidden, and survival mode hides the row.
TEST_F(HudAchievements, UsedSlotsPackToTheRight) {
    BuildSample();
    struct Case {
        const char* counts;
        std::array<int, 5> x;  // -1: hidden
    };
    const Case cases[] = {
        {R"(coin="1" happy="0" clean="0" speed="0" ice="2")", {692, -1, -1, -1, 752}},
        {R"(coin="1" happy="1" clean="1" speed="1" ice="1")", {512, 572, 632, 692, 752}},
        {R"(coin="0" happy="0" clean="0" speed="0" ice="0")", {-1, -1, -1, -1, -1}},
        {R"(coin="0" happy="0" clean="3" speed="0" ice="0")", {-1, -1, 752, -1, -1}},
        {R"(coin="2" happy="0" clean="3" speed="0" ice="0")", {692, -1, 752, -1, -1}},
    };
    for (const Case& c : cases) {
        // SetMode(false) re-lays the slots after SetTasks, so each case starts from its own
        // counts.
        SetTasks(c.counts);
        mHud->SetMode(false);
        EXPECT_TRUE(Visible("achievments"));
        for (int kind = 0; kind < kBonusKindCount; ++kind) {
            KCCandyWidget* slot = mHud->GetSlotWidget(kind);
            EXPECT_EQ(slot->mVisible, c.x[kind] >= 0) << c.counts << kind;
            EXPECT_FALSE(mHud->GetGhostWidget(kind)->mVisible);
            if (c.x[kind] >= 0) {
                EXPECT_EQ(slot->mX, c.x[kind]) << c.counts << kind;
                EXPECT_EQ(mHud->GetGhostWidget(kind)->mX, c.x[kind]) << c.counts << kind;
                EXPECT_EQ(slot->mY, 0);
            }
        }
    }
    mHud->SetMode(true);
    EXPECT_FALSE(Visible("achievments"));
}

// The slots' start comes from the effects' constants and their width from the description: the
// places stop at the ends of the int range.
TEST_F(HudAchievements, ExtremeNumbersStopAtTheEndsOfTheIntRange) {
    BuildSample();
    // All five kinds are used, so every slot is placed.
    SetTasks(R"(coin="1" happy="1" clean="1" speed="1" ice="1")");
    const int sampleWidth = mHud->GetSlotWidget(0)->mWidth;
    struct Case {
        const char* what;
        int width;
        float start;
        std::array<int, 5> x;
    };
    // With width INT_MAX, the second slot's 512 + INT_MAX stops at INT_MAX. A start of 3e9 or -3e9
    // lies beyond int and lands on the nearest end, and the slots after it stay there.
    const Case cases[] = {
        {"the widest slots", INT_MAX, 512.0f, {512, INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {"a start far right", sampleWidth, 3e9f, {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
        {"a start far left", sampleWidth, -3e9f, {INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN}},
    };
    for (const Case& c : cases) {
        // Only slot 0's width is changed; the cases show it sets the spacing of all five slots.
        mHud->GetSlotWidget(0)->mWidth = c.width;
        gMatch3PosX = c.start;
        mHud->SetMode(false);
        for (int kind = 0; kind < kBonusKindCount; ++kind) {
            EXPECT_EQ(mHud->GetSlotWidget(kind)->mX, c.x[kind]) << c.what << kind;
        }
    }
    // Restores the effect constants that gMatch3PosX changed, for later tests.
    ResetEffectConstants();
}

// Each completion moves the number cell one column left on row y=90: 3 at x=120, 2 at 60, 1 at 0.
// The last completion moves it to the check mark at (0, 720). The ghost shows the same cells as
// the slot.
TEST_F(HudAchievements, AThreeRunTaskCountsDownToTheCheckMark) {
    BuildSample();
    SetTasks(R"(coin="0" happy="3" clean="0" speed="0" ice="0")");
    mHud->SetMode(false);
    struct Step {
        Zest::Rect number;
        Zest::Rect progress;
    };
    const Step steps[] = {
        {{120, 90, 60, 90}, {60, 630, 60, 90}},  // 3, row 7
        {{60, 90, 60, 90}, {60, 450, 60, 90}},   // 2, row 5
        {{0, 90, 60, 90}, {60, 360, 60, 90}},    // 1, row 4
        {{0, 720, 60, 90}, {60, 180, 60, 90}},   // check mark, row 2
    };
    for (const Step& step : steps) {
        for (bool ghost : {false, true}) {
            EXPECT_EQ(Cell(kBonusHappy, "achiev_nm", ghost), step.number);
            EXPECT_EQ(Cell(kBonusHappy, "achiev_pr", ghost), step.progress);
        }
        gAchTasks.CompleteTask(kBonusHappy);
    }
    // A count above the sheet's five numbers shows as 5.
    SetTasks(R"(coin="9" happy="0" clean="0" speed="0" ice="0")");
    mHud->RefreshAchievements();
    // A count of 9 clamps to 5, whose column is 4*60 = 240.
    EXPECT_EQ(Cell(kBonusCoin, "achiev_nm"), Zest::Rect(240, 90, 60, 90));
}

// Three coins pushed into a tray under the display start one flying group aimed at the coin slot's
// x. Halfway through the flight the widget is at the midpoint. Once the group lands, the coin
// ghost flashes but the ice ghost does not, and the coin's single task shows the check mark.
TEST_F(HudAchievements, ARunFliesFromTheTrayToItsSlotAndFlashesTheGhosts) {
    BuildSample();
    SetTasks(R"(coin="1" happy="0" clean="0" speed="0" ice="1")");
    mHud->SetMode(false);
    // A tray built from the same sample description; the display owns it after AddChild, while
    // tray keeps a plain pointer.
    auto game = std::make_unique<KCMiniGame>(&mBoardWidget, SampleUi());
    KCMiniGame* tray = game.get();
    mHud->AddChild("minigame", game.release());
    tray->LoadParams(Parse(R"(<level><partparams bonus_coin="1" speed="100000"/></level>)"));
    for (int i = 0; i < 3; ++i) {
        tray->PushKind(kBonusCoin, true, false);
    }
    for (int i = 0; i < 3; ++i) {
        tray->Update();
    }
    ASSERT_EQ(tray->GetFlyGroups().size(), 1u);
    // Copied, so x0 and x1 stay readable after the group is removed.
    const KCFlyEntry entry = tray->GetFlyGroups().front().entries.front();
    EXPECT_EQ(entry.x1, mHud->GetSlotWidget(kBonusCoin)->mX);
    for (int i = 0; i < 50; ++i) {
        tray->Update();
    }
    EXPECT_NEAR(entry.widget->mX, (entry.x0 + entry.x1) / 2, 1);
    for (int i = 0; i < 51; ++i) {
        tray->Update();
    }
    EXPECT_TRUE(tray->GetFlyGroups().empty());
    EXPECT_TRUE(mHud->GetGhostWidget(kBonusCoin)->mVisible);
    EXPECT_FALSE(mHud->GetGhostWidget(kBonusIce)->mVisible);
    EXPECT_EQ(Cell(kBonusCoin, "achiev_nm"), Zest::Rect(0, 720, 60, 90));
}

// Missing parts are gathered into one warning line and named by path within their parent, such as
// right_part/goal_bkg. Parts that are present, like right_part itself, are not listed. Every
// public call then runs in both modes without the missing parts.
TEST_F(HudParts, ADescriptionLackingPartsWarnsOnceAndStaysSafe) {
    Zest::LogCapture log;
    Build(Parse(R"(<root><element type="kcdialog" name="hud">
        <element type="kcdialog" name="right_part" visible="0"/>
        <element type="kcdialog" name="tutorial1" visible="0"/>
        <element type="kcdialog" name="tutorial1" visible="0"/>
      </element></root>)"));
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains("WARNING:"));
    EXPECT_TRUE(log.Contains("menu_btn"));
    EXPECT_TRUE(log.Contains("right_part/goal_bkg"));
    EXPECT_FALSE(log.Contains("right_part,"));
    SetTasks(R"(coin="1" happy="1" clean="1" speed="1" ice="1")");
    for (bool survival : {false, true}) {
        mHud->SetMode(survival);
        mBoard.progress = 1.0f;
        mHud->Update();
        mHud->ShowGoalReached();
        mHud->ShowExpertReached();
        mHud->ShowLives(2);
        mHud->ShowUpgradeButton(true);
        mHud->ShowCleanBonus();
        mHud->ShowFreeze(1.0f);
        mHud->ShowSmiles();
        mHud->RefreshAchievements();
        mHud->FlashGhost(kBonusCoin);
        mHud->Reset();
    }
    // The later of two hints of one name is the one shown.
    mHud->ShowTutorialWidget("tutorial1", true);
    // Called only to run with a name no widget has.
    mHud->ShowTutorialWidget("tutorial9", true);
    EXPECT_TRUE(mHud->GetTutorialWidget("tutorial1")->mVisible);
    mHud->RaiseTutorialWidgets();
}

}  // namespace
