// Upgrades on the sample: the owned-byte layout and its refusals, the offers of a kind, survival
// stages that earn kinds, the per-level overrides and their undoing, and the shop.
#include <algorithm>
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

#include "game/world/ClientParams.h"
#include "game/world/MoveItem.h"
#include "game/world/PersParams.h"
#include "game/world/WorkerParams.h"
#include "platform/Log.h"
#include "tests/game/world/RulesBoardFixture.h"

namespace {

using RulesTest::RulesFixture;

// The cases are laid out as object, upgrade name, cafe level, worker position, and the expected
// byte, with -1 meaning none. They fit a simple pattern. A functional tidiness upgrade takes byte
// position-1 (cook at 1 gives 0, w6 at 6 gives 5). A functional speed upgrade takes 5+position
// (cook gives 6, w6 gives 11), and positions past 6 get no byte. Boss speed is byte 12 and bonus
// money is byte 13. Visual upgrades take blocks of five bytes from 14, ordered floor,
// worker_table, bar_top, decor, client_table. So client_table at level 3 is 14 + 2*5 + 4 = 28.
TEST(UpgradeFlags, ByteLayout) {
    struct Case {
        int kind;
        const char* object;
        const char* name;
        int minLevel;
        int workerPosition;
        // value_or(-1) below turns an empty optional into -1, so none and a real byte compare in
        // one column.
        int byte;  // -1: none
    };
    const Case cases[] = {
        {kUpgradeFunctional, "cook", "tidiness", 1, 1, 0},
        {kUpgradeFunctional, "cook", "speed", 1, 1, 6},
        {kUpgradeFunctional, "w6", "tidiness", 1, 6, 5},
        {kUpgradeFunctional, "w6", "speed", 1, 6, 11},
        {kUpgradeFunctional, "w7", "speed", 1, 7, -1},
        {kUpgradeFunctional, "ghost", "speed", 1, 0, -1},
        {kUpgradeFunctional, "cook", "money", 1, 1, -1},
        {kUpgradeFunctional, "boss", "speed", 1, 0, 12},
        {kUpgradeFunctional, "boss", "tidiness", 1, 0, -1},
        {kUpgradeFunctional, "bonus", "money", 1, 0, 13},
        {kUpgradeFunctional, "bonus", "speed", 1, 0, -1},
        {kUpgradeVisual, "floor", "tiles", 1, 0, 14},
        {kUpgradeVisual, "floor", "tiles", 2, 0, 19},
        {kUpgradeVisual, "worker_table", "x", 1, 0, 15},
        {kUpgradeVisual, "bar_top", "x", 1, 0, 16},
        {kUpgradeVisual, "decor", "lamps", 1, 0, 17},
        {kUpgradeVisual, "client_table", "x", 3, 0, 28},
        {kUpgradeVisual, "plant", "x", 1, 0, -1},
        {kUpgradeVisual, "floor", "x", 0, 0, -1},
        {kUpgradeVisual, "floor", "x", 4, 0, -1},
        {kUpgradeVisual, "decor", "x", 4, 0, -1},
    };
    // For visual upgrades the name plays no part ("tiles" and "x" both bind). Levels 0 and 4 fall
    // outside the three blocks and get none.
    for (const Case& c : cases) {
        KCUpgradeInfo upgrade;
        upgrade.kind = c.kind;
        upgrade.object = c.object;
        upgrade.name = c.name;
        upgrade.minLevel = c.minLevel;
        // Position 0 is passed for objects that are not workers. "ghost" shows that an unknown
        // object gets no byte even for speed.
        const std::optional<int> byte = UpgradeFlagIndex(upgrade, c.workerPosition);
        // The object, name and level are streamed so that a failing row can be told apart from the
        // others.
        EXPECT_EQ(byte.value_or(-1), c.byte) << c.object << " " << c.name << " " << c.minLevel;
    }
}

using UpgradeBinding = RulesFixture;

// ReapplyUpgrades binds each sample entry's flag. Functional entries are listed first, then visual
// ones.
TEST_F(UpgradeBinding, SampleUpgradesBindToTheirBytes) {
    mBoard->SetLoaded(1, false);
    mBoard->ReapplyUpgrades();
    std::vector<int> bytes;
    for (auto* list : {&mBoard->GetFunctionalUpgrades(), &mBoard->GetVisualUpgrades()}) {
        for (const KCUpgradeInfo& upgrade : *list) {
            bytes.push_back(upgrade.flag.value_or(-1));
        }
    }
    // The floor and decor of cafes 1, 2 and 3 each own a byte of their own.
    EXPECT_EQ(bytes, (std::vector<int>{6, 0, 7, 8, 12, 13, 14, 17, 19, 22, 24, 27}));
    // HasUpgrade reads the profile's flag table through the bound byte. Setting byte 12 alone
    // turns on boss speed but not cook speed (byte 6), and an unknown name finds no entry.
    ProfileFlags()[12] = 1;
    EXPECT_TRUE(mBoard->HasUpgrade("boss", "speed"));
    EXPECT_FALSE(mBoard->HasUpgrade("cook", "speed"));
    EXPECT_FALSE(mBoard->HasUpgrade("boss", "jump"));
}

// Each entry lacks a byte for its own reason: "jump" is not a mapped functional name, "far" sits
// at level 4 and "none" at level 0.
TEST_F(UpgradeBinding, EntriesWithoutByteOwnNothingAndTouchNothing) {
    mBoard->SetLoaded(1, false);
    mBoard->LoadUpgrades(Parse(R"(<root><upgrade>
        <functional name="jump" object="cook" min_level="1" max_level="3"/>
        <visual name="far" object="floor" min_level="4" max_level="4"><object name="floor01"/></visual>
        <visual name="none" object="floor" min_level="0" max_level="3"/>
      </upgrade></root>)"));
    Plat::LogCapture log;
    mBoard->ReapplyUpgrades();
    // The log line is the only trace a byteless entry leaves when binding.
    EXPECT_TRUE(log.Contains("has no owned byte"));
    // highestLevel is set first so that its check at the end can show that owning these entries
    // changed neither it nor any flag.
    gProfileStore.GetProfile().highestLevel = 3;
    const UpgradeFlagTable before = ProfileFlags();
    for (auto* list : {&mBoard->GetFunctionalUpgrades(), &mBoard->GetVisualUpgrades()}) {
        for (KCUpgradeInfo& upgrade : *list) {
            mBoard->SetUpgrade(upgrade, true);
            EXPECT_FALSE(mBoard->IsUpgradeOwned(upgrade)) << upgrade.name;
        }
    }
    EXPECT_EQ(ProfileFlags(), before);
    EXPECT_EQ(gProfileStore.GetProfile().highestLevel, 3);
    EXPECT_FALSE(mBoard->HasUpgrade("cook", "jump"));
    EXPECT_FALSE(mBoard->HasUpgrade("floor", "far"));
}

using UpgradeOffers = RulesFixture;

// Offers are the first six entries that fit the level, in file order. Entries the level excludes
// or that are already owned are skipped, and later ones move up.
TEST_F(UpgradeOffers, FirstSixEligibleInFileOrder) {
    mBoard->LoadUpgrades(Parse(R"(<root><upgrade>
        <visual name="a" object="floor" min_level="1" max_level="3"/>
        <visual name="b" object="bar" min_level="1" max_level="3"/>
        <visual name="c" object="client_table" min_level="1" max_level="3"/>
        <visual name="d" object="worker_table" min_level="1" max_level="3"/>
        <visual name="e" object="decor" min_level="1" max_level="2"/>
        <visual name="f" object="floor" min_level="2" max_level="3"/>
        <visual name="g" object="plant" min_level="1" max_level="3"/>
        <visual name="h" object="rug" min_level="1" max_level="3"/>
        <visual name="i" object="lamp" min_level="1" max_level="3"/>
      </upgrade></root>)"));
    struct Case {
        int level;
        bool ownB;
        const char* offered;
    };
    // At day 1, f (min level 2) is out, so g fills the sixth place. Owning b lets h in. At day 16,
    // f fits and e still does, so g is pushed past six. At day 36, e (max level 2) has dropped out
    // and g returns.
    const Case cases[] = {
        {1, false, "abcdeg"},
        {1, true, "acdegh"},
        {16, false, "abcdef"},
        {36, false, "abcdfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.ownB ? " b owned" : ""));
        mBoard->SetLoaded(c.level, false);
        // The flags are cleared on every pass so that b owned in one case does not carry into the
        // next.
        ProfileFlags().fill(0);
        // upgrade="vis" selects the visual list for this day's offer.
        mBoard->LoadStages(Parse(R"(<level upgrade="vis"/>)"));
        if (c.ownB) {
            // Index 1 is b in the order loaded above.
            mBoard->SetUpgrade(mBoard->GetVisualUpgrades()[1], true);
        }
        std::vector<KCUpgradeInfo*> offers;
        const int count = mBoard->GetUpgradeOffer(offers);
        std::string names;
        for (const KCUpgradeInfo* offer : offers) {
            names += offer->name;
        }
        EXPECT_EQ(names, c.offered);
        // The return value is the number of offers filled.
        EXPECT_EQ(count, static_cast<int>(names.size()));
    }
}

// A functional offer for a worker appears only once that worker is present on the board.
TEST_F(UpgradeOffers, WorkerUpgradesNeedTheWorkerShown) {
    mBoard->SetLoaded(3, false);
    mBoard->LoadStages(Parse(R"(<level upgrade="func"/>)"));
    std::vector<KCUpgradeInfo*> offers;
    auto offered = [&] {
        mBoard->GetUpgradeOffer(offers);
        std::vector<std::string> names;
        for (const KCUpgradeInfo* offer : offers) {
            names.push_back(offer->object + "_" + offer->name);
        }
        return names;
    };
    // No worker items: only the boss and the bonus.
    EXPECT_EQ(offered(), (std::vector<std::string>{"boss_speed", "bonus_money"}));
    // The level hides the cook.
    AddWorkerItems("cook");
    // The sample's two cook entries stay out because the cook is hidden. Only the other workers'
    // speed entries join boss and bonus.
    EXPECT_EQ(offered(), (std::vector<std::string>{"barista_speed", "baker_speed", "boss_speed",
                                                   "bonus_money"}));
}

// A career day without an upgrade attribute offers nothing. So does a survival run whose queue of
// earned kinds is empty, and its offer kind reads none.
TEST_F(UpgradeOffers, CareerDayWithoutKindAndEmptySurvivalQueueOfferNothing) {
    mBoard->SetLoaded(2, false);
    mBoard->LoadStages(Parse("<level/>"));
    std::vector<KCUpgradeInfo*> offers;
    EXPECT_EQ(mBoard->GetUpgradeOffer(offers), 0);
    mBoard->SetLoaded(1, true);
    EXPECT_EQ(mBoard->GetUpgradeOffer(offers), 0);
    EXPECT_EQ(mBoard->GetOfferKind(), kUpgradeNone);
}

using UpgradeSurvival = RulesFixture;

// Stages 3 and 5 carry no kind, and stage 6 is never reached, because the cursor stops at 4.
TEST_F(UpgradeSurvival, TwoStagesBeforeTheShopTakeOneKindPerOpening) {
    ASSERT_TRUE(mBoard->LoadLevelFile(1, true));
    mBoard->LoadStages(Parse(R"(<level><stages>
        <stage num="2" upgrade="vis"/><stage num="3"/><stage num="4" upgrade="func"/>
        <stage num="6" upgrade="vis"/></stages></level>)"));
    Begin();
    for (int stage : {2, 3, 5, 6}) {
        mBoard->SetStage(stage);
        mBoard->OnSurvivalStage();
    }
    // Stage 4 was passed without an exact match; the cursor waits at it.
    EXPECT_EQ(mBoard->GetPendingUpgradeKinds(), std::deque<int>{kUpgradeVisual});
    // Reaching stage 4 exactly appends its kind after the visual one already queued.
    mBoard->SetStage(4);
    mBoard->OnSurvivalStage();
    EXPECT_EQ(mBoard->GetPendingUpgradeKinds(),
              (std::deque<int>{kUpgradeVisual, kUpgradeFunctional}));

    // Each opening takes the kind at the front of the queue. Visual comes first here, giving two
    // offers, with floor_tiles selected.
    mBoard->ShowUpgradeShop();
    EXPECT_EQ(Shop().GetOfferCount(), 2);
    EXPECT_EQ(Shop().GetSelected()->name, "floor_tiles");
    // In a survival run, selecting an offer sets the board's own flag table (byte 14, floor level
    // 1) and leaves the profile's table untouched.
    EXPECT_EQ(mBoard->GetUpgradeFlags()[14], 1);
    EXPECT_EQ(ProfileFlags()[14], 0);
    // The first opening, with the functional kind still queued behind it, shows the button. The
    // second opening, taking that last kind, does not.
    EXPECT_TRUE(IsUpgradeButtonShown());
    ClickClose();
    // Closing mid-run opens no screen and leaves the game unpaused, so survival goes on.
    EXPECT_TRUE(mScreens.mOpened.empty());
    EXPECT_EQ(mBoard->GetPauseCount(), 0);

    mBoard->ShowUpgradeShop();
    EXPECT_EQ(mBoard->GetOfferKind(), kUpgradeFunctional);
    EXPECT_FALSE(IsUpgradeButtonShown());
    ClickClose();
}

using UpgradeOverrides = RulesFixture;

// Overrides change the shared parameter records in place. Fields an entry does not name keep their
// defaults (girl's money01_y stays 20), and an unknown worker is skipped.
TEST_F(UpgradeOverrides, AppliedAndRestored) {
    mBoard->SetLoaded(3, false);
    mBoard->LoadOverrides(Parse(R"(<level override_boss_speed="340">
        <override_workers>
          <worker name="baker" work_time="3.0" tidiness_down="14" worker_start_stamina="60"/>
          <worker name="baker" work_time="5.0"/>
          <worker name="nobody" work_time="1"/>
          <worker name="cook" tidiness_up="9"/>
        </override_workers>
        <override_clients>
          <client name="girl" client_patience_speed="2.0" client_money01_g="90"/>
        </override_clients></level>)"));
    const WorkerParams* baker = FindWorkerParams("baker");
    const WorkerParams* cook = FindWorkerParams("cook");
    const ClientParams* girl = FindClientParams("girl");
    // Of the two baker entries, the later one's work_time wins, while the earlier one's
    // tidiness_down stays.
    EXPECT_FLOAT_EQ(baker->work_time, 5.0f);
    EXPECT_FLOAT_EQ(baker->tidiness_up, 4.0f);
    EXPECT_FLOAT_EQ(baker->tidiness_down, 14.0f);
    EXPECT_FLOAT_EQ(baker->startTidiness, 100.0f);
    EXPECT_FLOAT_EQ(cook->tidiness_up, 9.0f);
    EXPECT_FLOAT_EQ(cook->startTidiness, 100.0f);
    EXPECT_FLOAT_EQ(girl->client_patience_speed, 2.0f);
    EXPECT_EQ(girl->client_money01_g, 90);
    EXPECT_EQ(girl->client_money01_y, 20);
    EXPECT_FLOAT_EQ(girl->startPatience, 100.0f);
    EXPECT_FLOAT_EQ(FindMoveParams("boss")->moveSpeed, 340.0f);

    // Restoring puts every overridden field back to its default and clears each record's
    // overridden mark, boss move speed included.
    mBoard->RestoreOverrides();
    EXPECT_FALSE(baker->overridden);
    EXPECT_FLOAT_EQ(baker->work_time, 4.0f);
    EXPECT_FLOAT_EQ(baker->tidiness_down, 10.0f);
    EXPECT_FLOAT_EQ(cook->tidiness_up, 5.0f);
    EXPECT_FALSE(girl->overridden);
    EXPECT_FLOAT_EQ(girl->client_patience_speed, 1.5f);
    EXPECT_EQ(girl->client_money01_g, 30);
    EXPECT_FALSE(FindPersParams("boss")->overridden);
    EXPECT_FLOAT_EQ(FindMoveParams("boss")->moveSpeed, 300.0f);
}

// A start tidiness is a gauge reading from 0 to 100 and a client's loss a positive amount: values
// outside are brought into range when read, before a worker or a client computes with them.
TEST_F(UpgradeOverrides, OutOfRangeValuesAreBroughtIntoRange) {
    // Each value is fed to a baker's start stamina and to a girl's losses money. The start
    // tidiness is held within 0 to 100. The loss only loses its negative side, so 2000000000 stays
    // as it is while -1 and the smallest int both become 0.
    const struct {
        const char* value;
        float startTidiness;
        int lossesMoney;
    } cases[] = {
        {"2000000000", 100.0f, 2000000000},
        {"-2147483648", 0.0f, 0},
        {"-1", 0.0f, 0},
        {"60", 60.0f, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string value = c.value;
        mBoard->LoadOverrides(
            Parse("<level><override_workers><worker name='baker' "
                  "worker_start_stamina='" +
                  value +
                  "'/></override_workers>"
                  "<override_clients><client name='girl' client_losses_money='" +
                  value + "'/></override_clients></level>"));
        EXPECT_EQ(FindWorkerParams("baker")->startTidiness, c.startTidiness);
        EXPECT_EQ(FindClientParams("girl")->client_losses_money, c.lossesMoney);
        // Restoring after each case makes every case start from the defaults.
        mBoard->RestoreOverrides();
    }
}

// The day-3 file carries overrides. Loading it twice still gives 340, since an override sets a
// value rather than adding to it. Loading day 1 restores every default.
TEST_F(UpgradeOverrides, SampleDayThreeLastsUntilTheNextLoad) {
    ASSERT_TRUE(mBoard->LoadLevelFile(3, false));
    EXPECT_FLOAT_EQ(FindMoveParams("boss")->moveSpeed, 340.0f);
    EXPECT_FLOAT_EQ(FindWorkerParams("baker")->startTidiness, 60.0f);
    EXPECT_FLOAT_EQ(FindClientParams("vip")->client_patience_speed, 2.0f);
    ASSERT_TRUE(mBoard->LoadLevelFile(3, false));
    EXPECT_FLOAT_EQ(FindMoveParams("boss")->moveSpeed, 340.0f);
    ASSERT_TRUE(mBoard->LoadLevelFile(1, false));
    EXPECT_FLOAT_EQ(FindMoveParams("boss")->moveSpeed, 300.0f);
    EXPECT_FALSE(FindWorkerParams("baker")->overridden);
    EXPECT_FLOAT_EQ(FindWorkerParams("baker")->work_time, 4.0f);
}

TEST_F(UpgradeOverrides, BossSpeedWithoutBossRecordsIsSkipped) {
    // With the move records freed, the boss speed override has nowhere to go. It logs a line
    // naming the attribute and leaves the boss record unmarked.
    FreeMoveParams();
    Plat::LogCapture log;
    mBoard->LoadOverrides(Parse(R"(<level override_boss_speed="340"/>)"));
    EXPECT_TRUE(log.Contains("override_boss_speed"));
    EXPECT_FALSE(FindPersParams("boss")->overridden);
    mBoard->RestoreOverrides();
}

using UpgradeShop = RulesFixture;

// In a career day, opening the shop selects offer 0 (cook speed, byte 6) and writes it straight
// into the profile.
TEST_F(UpgradeShop, OpeningOwnsTheFirstOfferAndSwitchingGivesItBack) {
    mBoard->SetLoaded(3, false);
    mBoard->LoadStages(Parse(R"(<level upgrade="func"/>)"));
    AddWorkerItems();
    gProfileStore.NewProfile(L"tester");
    Begin();
    mBoard->ShowUpgradeShop();
    SettleShop();
    EXPECT_TRUE(Shop().mVisible);
    ASSERT_EQ(Shop().GetOfferCount(), 6);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);
    EXPECT_EQ(Shop().GetSelectedIndex(), 0);
    EXPECT_EQ(ProfileFlags()[6], 1);
    EXPECT_EQ(Shop().GetDescription()->GetLabel(), L"The cook works faster.");
    // Picking tray 4 gives back the previous offer's byte and owns the fifth offer, boss speed at
    // byte 12, and the description follows the selection.
    ClickTray(4);
    EXPECT_EQ(ProfileFlags()[6], 0);
    EXPECT_EQ(ProfileFlags()[12], 1);
    EXPECT_TRUE(mBoard->HasUpgrade("boss", "speed"));
    EXPECT_EQ(Shop().GetDescription()->GetLabel(), L"You walk faster.");
    // The selected offer again: removed and re-applied.
    ClickTray(4);
    EXPECT_EQ(ProfileFlags()[12], 1);
    // The single pause that remains after closing belongs to the debriefing screen that closing
    // opens.
    ClickClose();
    SettleShop();
    EXPECT_FALSE(Shop().mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 1);  // the debriefing covers the level now
    EXPECT_EQ(mScreens.mOpened.size(), 1u);
    // The profile was saved with the upgrade.
    gProfileStore.GetProfile().upgrades.fill(0);
    ASSERT_TRUE(gProfileStore.LoadProfile(0));
    EXPECT_EQ(ProfileFlags()[12], 1);
}

// With every byte owned nothing qualifies. The selection is null and the description is empty, yet
// closing still opens the one following screen.
TEST_F(UpgradeShop, NoOfferSelectsNothingAndClosesAsUsual) {
    mBoard->SetLoaded(3, false);
    mBoard->LoadStages(Parse(R"(<level upgrade="func"/>)"));
    ProfileFlags().fill(1);
    Begin();
    mBoard->ShowUpgradeShop();
    EXPECT_EQ(Shop().GetOfferCount(), 0);
    EXPECT_EQ(Shop().GetSelected(), nullptr);
    EXPECT_EQ(Shop().GetDescription()->GetLabel(), L"");
    ClickClose();
    SettleShop();
    EXPECT_FALSE(Shop().mVisible);
    EXPECT_EQ(mScreens.mOpened.size(), 1u);
}

// If the day is abandoned while the shop is open, closing opens no screen, leaves the debriefing
// hidden and drops the pause to 0.
TEST_F(UpgradeShop, AbandonedDayReportsNothingWhenTheShopCloses) {
    mBoard->SetLoaded(3, false);
    mBoard->LoadStages(Parse(R"(<level upgrade="func"/>)"));
    Begin();
    mBoard->ShowUpgradeShop();
    mBoard->SetLevelAbandoned(true);
    ClickClose();
    EXPECT_TRUE(mScreens.mOpened.empty());
    EXPECT_FALSE(mBoard->GetDebriefing()->mVisible);
    EXPECT_EQ(mBoard->GetPauseCount(), 0);
}

TEST_F(UpgradeShop, SampleShopHasItsTraysTextsAndPictures) {
    EXPECT_NE(Shop().GetCloseButton(), nullptr);
    EXPECT_NE(Shop().GetDescription(), nullptr);
    // Each tray's selection frame rings its picture by the same few pixels on every side.
    for (int i = 0; i < KCBoard_Upgrade::kMaxOffers; ++i) {
        SCOPED_TRACE(i);
        KCButton* button = Shop().GetTrayButton(i);
        ASSERT_NE(button, nullptr);
        KCCandyWidget* frame = button->GetParentWidget()->FindChild("select");
        ASSERT_NE(frame, nullptr);
        const int left = button->mX - frame->mX;
        const int top = button->mY - frame->mY;
        EXPECT_GT(left, 0);
        EXPECT_LE(left, 6);
        EXPECT_EQ(top, left);
        EXPECT_EQ(frame->mX + frame->mWidth - (button->mX + button->mWidth), left);
        EXPECT_EQ(frame->mY + frame->mHeight - (button->mY + button->mHeight), left);
    }
    // Asking for the tray one past kMaxOffers yields null.
    EXPECT_EQ(Shop().GetTrayButton(KCBoard_Upgrade::kMaxOffers), nullptr);
    std::vector<std::string> pictures;
    for (XmlNode texture : mUi->child("root").children("texture")) {
        pictures.push_back(texture.attribute("id").as_string());
    }
    for (auto* list : {&mBoard->GetFunctionalUpgrades(), &mBoard->GetVisualUpgrades()}) {
        for (const KCUpgradeInfo& upgrade : *list) {
            const std::string id = upgrade.object + "_" + upgrade.name;
            // A description text that starts with '$' fails the check, so each upgrade needs a
            // real mn09_desc_ text.
            EXPECT_NE(mLoc.GetText("mn09_desc_" + id).front(), L'$') << id;
            EXPECT_NE(std::find(pictures.begin(), pictures.end(), "mn09_char_small_" + id),
                      pictures.end())
                << id;
            // Sample upgrades may switch only the floor01 and decor01 items.
            for (const std::string& item : upgrade.itemNames) {
                EXPECT_TRUE(item == "floor01" || item == "decor01") << item;
            }
        }
    }
}

using UpgradeHooks = RulesFixture;

TEST_F(UpgradeHooks, CharactersAskTheBoard) {
    // The client pause is read through the rules before any level is loaded.
    EXPECT_FLOAT_EQ(Rules().ClientPause(), 1.5f);
    mBoard->SetLoaded(1, false);
    Begin();
    EXPECT_FALSE(Rules().IsFreezeRunning());
    // Setting the board's freeze timer is enough for the rules to see a freeze running.
    mBoard->GetFreezeTimer().Set(4.0f);
    EXPECT_TRUE(Rules().IsFreezeRunning());
    mBoard->ReapplyUpgrades();
    // Byte 13 is bonus money from the layout above. The rules answer from the profile's table in a
    // career day.
    ProfileFlags()[13] = 1;
    EXPECT_TRUE(Rules().HasUpgrade("bonus", "money"));
    // A survival run owns its upgrades apart from the profile.
    mBoard->SetLoaded(1, true);
    EXPECT_FALSE(Rules().HasUpgrade("bonus", "money"));
}

}  // namespace
