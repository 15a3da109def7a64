// Day 1's tutorial as a player meets it on the sample's first day: the hint that the cake is
// ready comes when the cook's cake is ready, though the barista's tea, started later but made
// faster, is ready first; and a chain that broke while the boss was on her way to a guest, tried
// again quickly, still leads to the tray's lesson and the tutorial's end; and a player who
// double-clicks still goes through every lesson to the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/Board.h"
#include "game/world/BonusChain.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/MiniGame.h"
#include "game/world/PickItem.h"
#include "game/world/Tutorial.h"
#include "game/world/Worker.h"
#include "tests/support/TestPaths.h"
#include "tools/level-sim/SimHints.h"
#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/SimSession.h"

namespace {

// The sample's day 1 at one seed for the given seconds of game time, its widgets updated as the
// game updates them, so that the hints' buttons can be pressed.
SimOptions Day1(double seconds) {
    SimOptions options;
    options.level = 1;
    options.seed = 7;
    options.game = TestSupport::GameDir();
    options.seconds = seconds;
    options.trace = nullptr;
    options.updateWidgets = true;
    return options;
}

TEST(SampleTutorial, TheCakeHintWaitsForTheCake) {
    SimSession session(Day1(15.0));
    ASSERT_TRUE(session.Load());
    const std::unique_ptr<SimPlayer> player = MakeTutorialPlayer({});
    // Rule 8 shows "The cake is ready!" and opens the cook's table.
    constexpr int kCakeHintRule = 8;
    bool teaFirst = false;
    bool shown = false;
    while (!shown && session.Step(player.get())) {
        const KCWorker* cook = FindWorker("worker01");
        const KCWorker* barista = FindWorker("worker02");
        ASSERT_NE(cook, nullptr);
        ASSERT_NE(barista, nullptr);
        if (barista->GetState() == KCWorker::kReady && cook->GetState() != KCWorker::kReady) {
            teaFirst = true;
        }
        if (gTutorial.GetRuleIndex() > kCakeHintRule) {
            shown = true;
            EXPECT_EQ(cook->GetState(), KCWorker::kReady);
        } else if (gTutorial.GetRuleIndex() == kCakeHintRule) {
            EXPECT_NE(cook->GetState(), KCWorker::kReady);
        }
    }
    EXPECT_TRUE(shown);
    // The day as it stands: the tea is ready before the cake, so the hint had to wait.
    EXPECT_TRUE(teaFirst);
}

// The chain of day 1's tutorial (rules 34-41) as a player who reads each hint: a click every
// 2.5 s, but one link clicked so late that the boss is still on her way when the chain breaks,
// and reaches that guest in the second before the scene is reset; then the "chain broke" hint
// read for 10 s and the chain clicked again quickly, a click every 0.8 s while the boss walks.
// Before the chain and after it the tutorial player plays on.
constexpr int kFirstChainRule = 34;
constexpr int kLastChainRule = 41;
constexpr int kChainBrokenRule = 42;
constexpr int kResetRule = 43;
constexpr int kRetryRule = 45;
constexpr int kTrayHintRule = 46;
constexpr const char* kChainObjects[] = {"table01",
                                         "table02",
                                         "table03",
                                         "client_place01",
                                         "client_place02",
                                         "client_place03",
                                         "client_sit_place02",
                                         "client_sit_place01"};
constexpr const char* kGuests[] = {"client01", "client02", "client03", "client_sit01",
                                   "client_sit02"};

class ChainRetryPlayer : public SimPlayer {
public:
    // The link (1-8) clicked late, and how long before the chain breaks its click comes.
    ChainRetryPlayer(int lateLink, double lead) : mLateLink(lateLink), mLead(lead) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        const int rule = gTutorial.GetRuleIndex();
        if (rule >= kChainBrokenRule && rule <= kRetryRule && !mBroken) {
            mBroken = true;
            mBrokenAt = mLastRule;
        }
        mLastRule = rule;
        const bool chain =
            gTutorial.IsRunning() && ((rule > kFirstChainRule && rule <= kRetryRule) ||
                                      (rule == kFirstChainRule && mBroken));
        if (!chain) {
            mTutorial->BeforeUpdate(board, gameTime);
            mLastClick = gameTime;
            return;
        }
        mReader.Press(gameTime);
        ClickChain(board, gameTime);
    }

    bool IsBroken() const { return mBroken; }
    // The rule that waited when the chain broke.
    int BrokenAt() const { return mBrokenAt; }

private:
    void ClickChain(KCBoard_Game& board, double gameTime) {
        const KCBonusChain* chain = KCBonusChain::GetBonusChain();
        ASSERT_NE(chain, nullptr);
        for (int link = 1; link <= 8; ++link) {
            const char* name = kChainObjects[link - 1];
            if (!gTutorial.IsObjectAllowed(name) || gameTime < mLastClick + Pace()) {
                continue;
            }
            if (!mBroken && link == mLateLink &&
                chain->GetTimer() < chain->GetRushTimeout() - mLead) {
                continue;
            }
            board.QueueClick(FindPickItem(name));
            mLastClick = gameTime;
        }
    }
    double Pace() const { return mBroken ? 0.8 : 2.5; }

    int mLateLink;
    double mLead;
    bool mBroken = false;
    int mBrokenAt = -1;
    int mLastRule = -1;
    double mLastClick = -1.0e9;
    const std::unique_ptr<SimPlayer> mTutorial = MakeTutorialPlayer({});
    // Reads the "chain broke" hint for 10 s before its button.
    SimHintPresser mReader{nullptr, 10.0};
};

struct LateLink {
    int link;
    const char* guest;
    double lead;
};

class SampleTutorialChain : public ::testing::TestWithParam<LateLink> {};

TEST_P(SampleTutorialChain, ABrokenChainTriedAgainQuicklyReachesTheEnd) {
    const LateLink late = GetParam();
    SimSession session(Day1(240.0));
    ASSERT_TRUE(session.Load());
    ChainRetryPlayer player(late.link, late.lead);
    const KCClient* lateGuest = FindClient(late.guest);
    ASSERT_NE(lateGuest, nullptr);

    int lateStateAtReset = -1;
    int lastRule = -1;
    std::vector<int> trayAtHint;
    bool guestsWaited = true;
    while (gTutorial.IsRunning() && session.Step(&player)) {
        const int rule = gTutorial.GetRuleIndex();
        if (rule == kResetRule) {
            lateStateAtReset = lateGuest->GetState();
        }
        // From the reset until the retry starts, every guest waits with no wish: none orders.
        if (rule > kResetRule && rule <= kRetryRule) {
            for (const char* name : kGuests) {
                const KCClient* guest = FindClient(name);
                guestsWaited = guestsWaited && guest->GetState() == KCClient::kWaiting &&
                               guest->productCode.empty();
            }
        }
        if (rule == kTrayHintRule + 1 && lastRule == kTrayHintRule && player.IsBroken()) {
            for (const KCTrayItem& item : session.Board().GetMiniGame()->GetTrayItems()) {
                trayAtHint.push_back(item.kind);
            }
        }
        lastRule = rule;
    }
    // The recipe did what it says: the chain broke with the boss on her way to the late guest,
    // who had just begun to decide when the scene was reset. The late click had been counted:
    // the script waited for the next link, or for the tray's items after the last one.
    ASSERT_TRUE(player.IsBroken());
    EXPECT_EQ(player.BrokenAt(), late.link < 8 ? kFirstChainRule + late.link : kTrayHintRule);
    EXPECT_EQ(lateStateAtReset, KCClient::kThinking);
    EXPECT_TRUE(guestsWaited);
    // The retry dropped every scripted item, the fourth closed a clean run, and the script ran
    // out of rules.
    EXPECT_EQ(trayAtHint, (std::vector<int>{0, 2, 2, 1, 2, 0}));
    EXPECT_FALSE(gTutorial.IsRunning()) << "stuck at rule " << gTutorial.GetRuleIndex();
    EXPECT_GE(session.Board().GetBonusesApplied()[2], 1);
}

INSTANTIATE_TEST_SUITE_P(
    LateClick, SampleTutorialChain,
    ::testing::Values(LateLink{8, "client_sit01", 0.2}, LateLink{7, "client_sit02", 1.0},
                      LateLink{4, "client01", 0.4}, LateLink{5, "client02", 0.2}),
    [](const ::testing::TestParamInfo<LateLink>& info) { return std::string(info.param.guest); });

// Day 1's tutorial played by a player who double-clicks: a click of the tutorial player (the
// n-th, or every one) is followed 0.2 s later by a second click on the same object, while the
// boss is still on her way. A double-click is one visit: each step moves on at what it teaches
// (the brush and then the product in hand, the table cleaned, the guest served), and the script
// goes on to its end. The objects before the chain are clicked twelve times in all.
constexpr int kClicksBeforeChain = 12;
constexpr int kEveryClick = 0;
constexpr double kDoubleClickGap = 0.2;

class DoubleClickPlayer : public SimPlayer {
public:
    explicit DoubleClickPlayer(int doubled) : mDoubled(doubled) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        if (mSecond != nullptr && gameTime >= mSecondAt) {
            board.QueueClick(mSecond);
            mSecond = nullptr;
        }
        const bool running = gTutorial.IsRunning();
        const std::size_t queued = board.GetClickQueue().size();
        mTutorial->BeforeUpdate(board, gameTime);
        if (!running || board.GetClickQueue().size() <= queued) {
            return;
        }
        ++mClicks;
        if (mDoubled == kEveryClick || mClicks == mDoubled) {
            mSecond = board.GetClickQueue().back();
            mSecondAt = gameTime + kDoubleClickGap;
            ++mDoubleClicks;
        }
    }

    int DoubleClicks() const { return mDoubleClicks; }

private:
    int mDoubled;
    int mClicks = 0;
    int mDoubleClicks = 0;
    KCPickItem* mSecond = nullptr;
    double mSecondAt = 0.0;
    const std::unique_ptr<SimPlayer> mTutorial = MakeTutorialPlayer({});
};

class SampleTutorialDoubleClick : public ::testing::TestWithParam<int> {};

TEST_P(SampleTutorialDoubleClick, EachStepMovesOnAtWhatItTeachesToTheEnd) {
    SimSession session(Day1(300.0));
    ASSERT_TRUE(session.Load());
    DoubleClickPlayer player(GetParam());
    // The rules after which the scene must show their step done: the brush taken (13), the
    // cook's table cleaned (14), the tea taken (18), tea and croissant joined (19), the second
    // guest served and gone (20).
    constexpr int kBrushRule = 13;
    constexpr int kCleanRule = 14;
    constexpr int kTeaRule = 18;
    constexpr int kOrderRule = 19;
    constexpr int kServedRule = 20;
    // His wish shows with rule 16.
    constexpr int kSecondWishRule = 16;
    const KCWorker* cook = FindWorker("worker01");
    const KCWorker* barista = FindWorker("worker02");
    const KCClient* second = FindClient("client02");
    ASSERT_NE(cook, nullptr);
    ASSERT_NE(barista, nullptr);
    ASSERT_NE(second, nullptr);
    const auto inHand = [](const std::string& code) {
        const Hands hands = gBoss->GetHands();
        return !code.empty() && (hands.first == code || hands.second == code);
    };
    std::string secondWish;
    int lastRule = gTutorial.GetRuleIndex();
    while (gTutorial.IsRunning() && session.Step(&player)) {
        const int rule = gTutorial.GetRuleIndex();
        // The second guest's wish, while his lesson runs.
        if (rule > kSecondWishRule && rule <= kServedRule && !second->productCode.empty()) {
            secondWish = second->productCode;
        }
        if (rule != lastRule) {
            const int fired = lastRule;
            bool done = true;
            if (fired == kBrushRule) {
                done = inHand("wash");
            } else if (fired == kCleanRule) {
                done = cook->GetTidiness() >= 100.0f && !inHand("wash");
            } else if (fired == kTeaRule) {
                done = inHand(barista->GetWorkProduct());
            } else if (fired == kOrderRule) {
                done = inHand(secondWish);
            } else if (fired == kServedRule) {
                done = !second->IsPresent();
            }
            EXPECT_TRUE(done) << "rule " << fired << " moved on before its step was done";
        }
        lastRule = rule;
    }
    EXPECT_GE(player.DoubleClicks(), 1);
    EXPECT_EQ(secondWish, "0302");
    EXPECT_FALSE(gTutorial.IsRunning()) << "stuck at rule " << gTutorial.GetRuleIndex();
    EXPECT_GE(session.Board().GetBonusesApplied()[2], 1);
}

INSTANTIATE_TEST_SUITE_P(DoubleClick, SampleTutorialDoubleClick,
                         ::testing::Range(kEveryClick, kClicksBeforeChain + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == kEveryClick
                                        ? std::string("EveryClick")
                                        : "Click" + std::to_string(info.param);
                         });

}  // namespace
