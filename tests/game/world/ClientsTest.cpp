/*
 * Exercises the client actors of the game world through a fixture that builds each client from an
 * XML object, gives it a skin, patience and a visit, and leaves it waiting. SetUp writes one
 * animation file holding every skin and animation the tests play, and installs the fixture's own
 * boss as gBoss so that TakeProduct has someone to be served by; TearDown clears that global
 * before the boss is destroyed with the fixture. Tests drive time with the base's Step and Run.
 * They read results from the client, from mBoard's money and from the counters mRules keeps: lives
 * and clients lost, the VIP flag and raised events.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/Board.h"
#include "game/world/ItemPart.h"
#include "platform/Log.h"
#include "tests/game/world/ClientFixture.h"

using ClientTest::FixtureClient;
using SceneTest::Sequence;

namespace {

// Event numbers as counted by mRules.Count. Event 3 is raised by Pay and also once by the penalty
// paid when a client leaves unhappy; event 4 is raised each time a client shows its wish.
constexpr int kEventPaid = 3;
constexpr int kEventWishShown = 4;

// The factory entry for the "client" class builds FixtureClients, so Arrive can downcast the new
// item.
std::unique_ptr<KCItem> CreateFixtureClient() {
    return std::make_unique<FixtureClient>();
}

class Clients : public ClientTest::ClientTestBase {
protected:
    void SetUp() override {
        ClientTest::ClientTestBase::SetUp();
        // Builds 27 sequences (3 skins by 9 animations), each named as part name + skin + "t" +
        // animation. They are written under client_stand_up, the part every client's XML names, so
        // any skin and animation a test sets has a sequence to play.
        std::vector<KCAnmSequence> sequences;
        for (const char* skin : {"girl", "calm", "eight"}) {
            for (const char* animation :
                 {"direct_green", "direct_yellow", "idle_green", "idle_yellow", "discontent",
                  "scandal", "go_happy", "go_unhappy", "idle_thinking"}) {
                sequences.push_back(
                    Sequence(std::string("client_stand_up") + skin + "t" + animation, 2, 10, 0));
            }
        }
        WriteAnm("client_stand_up", sequences);
        // Tests compare this object by pointer. A second KCBoss loaded from the same XML is
        // refused by TakeProduct in OnlyTheBossServesAWaitingClient.
        mBoss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
        gBoss = &mBoss;
    }
    void TearDown() override {
        // Cleared first because mBoss dies with the fixture, and nothing after this test may reach
        // it through gBoss.
        gBoss = nullptr;
        ClientTest::ClientTestBase::TearDown();
    }

    // A client of the fixture kind in the scene, waiting with its wish list and patience.
    FixtureClient& Arrive(const std::string& name, const std::string& skin, float patience,
                          std::vector<std::string> orders = {"0503"}) {
        static constexpr ItemFactoryEntry kFactory[] = {{"client", &CreateFixtureClient}};
        CreateItemsFromXml(Parse("<root><objects><object class=\"client\" name=\"" + name +
                                 R"(" orient="t" pos_x="100" pos_y="200">
            <part name="client_stand_up"/><part name="cash" offs_x="-10" offs_y="-20"/>
            </object></objects></root>)"),
                           kFactory);
        // Relies on CreateItemsFromXml appending the new client last to gItemList, which keeps
        // owning it; the returned reference lives as long as that list entry.
        auto& client = static_cast<FixtureClient&>(*gItemList.back());
        client.SetActive(true);
        client.Activate(true);
        client.SetSkin(skin, true);
        client.StartAnimation("");
        client.SetPatience(patience);
        // The default visit has a single order, so a client served its wish with no order left
        // goes away; a longer list makes it think again instead.
        client.SetVisit(Visit(std::move(orders), {skin}), 0);
        // Joining the active set is what makes NoActiveClients false; hiding the client takes it
        // out again.
        client.JoinActiveSet();
        client.SetState(KCClient::kWaiting);
        return client;
    }
    // The client takes its first order as its wish: the boss visits, it thinks, it tells.
    void TakeOrder(FixtureClient& client) {
        // With no wish yet, being served by the boss starts the thinking rather than taking a
        // product. The ASSERT stops the test if that changes.
        client.TakeProduct(gBoss, false);
        ASSERT_EQ(client.GetState(), KCClient::kThinking);
        // Ending the thinking by hand shows the wish and raises event 4. NextOrder(false) then
        // loads the first order into productCode.
        client.SetState(KCClient::kWaiting);
        client.NextOrder(false);
    }

    KCBoss mBoss;
};

TEST_F(Clients, PatienceColoursFollowTheLevels) {
    struct Case {
        float patience;
        PatienceColour colour;
    };
    // Each bound belongs to the lower colour: 61 is green but 60 yellow, 31 yellow but 30 red, so
    // green is above 60 and red is 30 or below.
    const Case cases[] = {{61.0f, PatienceColour::kGreen},  {60.0f, PatienceColour::kYellow},
                          {31.0f, PatienceColour::kYellow}, {30.0f, PatienceColour::kRed},
                          {0.0f, PatienceColour::kRed},     {100.0f, PatienceColour::kGreen}};
    for (const Case& c : cases) {
        EXPECT_EQ(ColourOfPatience(c.patience), c.colour) << c.patience;
    }
}

TEST_F(Clients, ArrivalLooksUpParamsAndRegistersTheClient) {
    Plat::LogCapture log;
    FixtureClient& client = Arrive("client01", "girl", 100.0f);
    // FindClient looks clients up by name; an unregistered name gives null.
    EXPECT_EQ(FindClient("client01"), &client);
    EXPECT_EQ(FindClient("client02"), nullptr);
    // The "girl" record's money at full patience is 30, the sum Pay adds in PayingShowsThePopUp.
    EXPECT_EQ(client.Params().client_money01_g, 30);
    EXPECT_TRUE(client.IsSatisfied());
    EXPECT_FALSE(NoActiveClients());
    // A skin without a record logs once and plays on with an all-zero record.
    FixtureClient& stranger = Arrive("client02", "nobody", 100.0f);
    EXPECT_EQ(stranger.Params().client_money01_g, 0);
    EXPECT_TRUE(log.Contains("ERROR: Undefined client skin name: 'nobody'"));
    // Unloading removes the client from the name lookup.
    client.Unload();
    EXPECT_EQ(FindClient("client01"), nullptr);
}

TEST_F(Clients, ZeroPatienceWaitsAndBelowZeroPaysThePenaltyAndLeavesAtOnce) {
    gGameStep = 0.125f;  // "eight" loses exactly 1 a step
    mBoard->AddMoney(100);
    FixtureClient& client = Arrive("client01", "eight", 1.0f);
    // Patience 1 minus the step's 1 lands exactly on 0. That still counts as waiting and
    // satisfied: only falling below zero ends the wait.
    Step(client);
    EXPECT_EQ(client.GetPatience(), 0.0f);
    EXPECT_EQ(client.GetState(), KCClient::kWaiting);
    EXPECT_TRUE(client.IsSatisfied());
    EXPECT_EQ(mRules.mLivesLost, 0);

    // This step would take patience to -1. It is held at 0 and the client leaves at once: 100
    // money less a penalty of 15 gives 85, one life and one client are lost, event 3 is raised
    // once and the visit is dropped.
    Step(client);
    EXPECT_EQ(client.GetPatience(), 0.0f);
    EXPECT_FALSE(client.IsSatisfied());
    EXPECT_EQ(client.GetState(), KCClient::kAway);
    EXPECT_EQ(client.GetCurrentAnimation(), "go_unhappy");
    EXPECT_EQ(client.GetVisit(), nullptr);
    EXPECT_EQ(mBoard->GetMoney(), 85);
    EXPECT_EQ(mRules.mLivesLost, 1);
    EXPECT_EQ(mRules.mClientsLost, 1);
    EXPECT_FALSE(mRules.mVipFailed);
    EXPECT_EQ(mRules.Count(kEventPaid), 1);
    Step(client);  // away: nothing more
    EXPECT_EQ(mRules.mLivesLost, 1);
}

TEST_F(Clients, AVipLeavingUnhappyFailsTheDay) {
    gGameStep = 0.125f;
    // Patience 0.5 falls below zero within the first step, so the VIP leaves unhappy straight
    // away.
    FixtureClient& client = Arrive("client01", "eight", 0.5f);
    client.SetVip(true);
    Step(client);
    EXPECT_EQ(client.GetState(), KCClient::kAway);
    EXPECT_TRUE(mRules.mVipFailed);
}

TEST_F(Clients, TheIceFreezeHoldsPatienceAndTheScandalCountdown) {
    FixtureClient& scandalous = Arrive("client01", "girl", 10.0f);
    FixtureClient& other = Arrive("client02", "calm", 80.0f);
    // While frozen, neither patience moves in 7 s. ChangePatience applies a rise (10 + 5 = 15) but
    // ignores a fall.
    mRules.mFreeze = true;
    Run(7.0f, {&scandalous, &other});
    EXPECT_EQ(scandalous.GetPatience(), 10.0f);
    EXPECT_EQ(other.GetPatience(), 80.0f);  // no scandal: its countdown was held
    EXPECT_EQ(scandalous.ChangePatience(5.0f), 15.0f);
    EXPECT_EQ(scandalous.ChangePatience(-5.0f), 15.0f);

    // After the thaw, the girl's scandal countdown goes on from where it was held. 5.9 s later the
    // other client still has 80; 0.2 s more (6.1 s in all) costs it 10.
    mRules.mFreeze = false;
    Run(5.9f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 80.0f);
    Run(0.2f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 70.0f);
}

TEST_F(Clients, PatienceDoesNotFallWhileTheTutorialBlocksItsEvent) {
    // While the hook blocks, patience neither drains nor falls through ChangePatience. Rises still
    // apply and are capped at 100: 70 + 200 gives 100.
    ClientTest::BlockingTutorial tutorial(1);
    gTutorialHook = &tutorial;
    FixtureClient& client = Arrive("client01", "girl", 50.0f);
    Run(2.0f, {&client});
    EXPECT_EQ(client.GetPatience(), 50.0f);
    EXPECT_EQ(client.ChangePatience(-20.0f), 50.0f);
    EXPECT_EQ(client.ChangePatience(20.0f), 70.0f);
    EXPECT_EQ(client.ChangePatience(200.0f), 100.0f);
    client.SetPatience(70.0f);
    gTutorialHook = nullptr;
    // Unblocked, a "girl" loses 1.5 a second: 70 - 2 × 1.5 = 67.
    Run(2.0f, {&client});
    EXPECT_NEAR(client.GetPatience(), 67.0f, 0.01f);
}

TEST_F(Clients, AScandalCostsTheOthersAndRepeatsAfterItsTimeout) {
    FixtureClient& scandalous = Arrive("client01", "girl", 20.0f);
    FixtureClient& other = Arrive("client02", "calm", 80.0f);
    FixtureClient& away = Arrive("client03", "calm", 80.0f);
    away.SetState(KCClient::kAway);
    std::string text;
    std::string style;

    // The scandal fires between 5.9 s and 6.1 s of waiting. Each other present client loses 10
    // when it does.
    Run(5.9f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 80.0f);
    Run(0.2f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 70.0f);
    EXPECT_EQ(away.GetPatience(), 80.0f);                               // not present
    // The scandalous client itself only drains at its own rate, 1.5 × 6.1 ≈ 9.15 over the run.
    EXPECT_NEAR(scandalous.GetPatience(), 20.0f - 1.5f * 6.1f, 0.05f);  // not itself
    EXPECT_EQ(scandalous.GetCurrentAnimation(), "scandal");
    ASSERT_TRUE(scandalous.GetBubbleText(text));
    EXPECT_EQ(text, "scandal");
    ASSERT_TRUE(scandalous.GetBubbleStyle(style));
    EXPECT_EQ(style, "aggro");

    Run(2.0f, {&scandalous, &other});  // the bubble shows the scandal for 2 s
    ASSERT_TRUE(scandalous.GetBubbleText(text));
    EXPECT_EQ(text, "ready");
    // The next scandal comes about 6 s after the first: 2 + 3.8 = 5.8 s costs nothing more, and
    // 0.2 s further costs another 10.
    Run(3.8f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 70.0f);
    Run(0.2f, {&scandalous, &other});
    EXPECT_EQ(other.GetPatience(), 60.0f);
}

TEST_F(Clients, ServingTakesTheWishFromEitherHand) {
    struct Case {
        Hands before;
        bool agreed;
        Hands afterTest;
        Hands afterPerform;
    };
    // Each case first checks a test call (true), which reports whether the client would agree and
    // shows the hands it leaves. A perform call (false) on freshly set hands then always returns
    // false and takes the wish. A "super" product is taken in place of the wish from either hand.
    const Case cases[] = {
        {{"0300", "0503"}, true, {"0300", "0503"}, {"0300", ""}},  // the first hand stays
        {{"0503", "0300"}, true, {"0503", "0300"}, {"0300", ""}},  // the second moves up
        {{"", "0300"}, false, {"0300", ""}, {"0300", ""}},         // moved up even by a failed test
        {{"super", ""}, true, {"super", ""}, {"", ""}},
        {{"0100", "super"}, true, {"0100", "super"}, {"0100", ""}},
        {{"0100", "0200"}, false, {"0100", "0200"}, {"0100", "0200"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case needs a new client with a unique name, since the previous one has left or is
        // still waiting.
        FixtureClient& client = Arrive("client" + std::to_string(++n), "calm", 100.0f);
        TakeOrder(client);
        ASSERT_EQ(client.productCode, "0503");
        mBoss.SetHands(c.before);
        EXPECT_EQ(client.TakeProduct(&mBoss, true), c.agreed) << n;
        EXPECT_EQ(mBoss.GetHands().first, c.afterTest.first) << n;
        EXPECT_EQ(mBoss.GetHands().second, c.afterTest.second) << n;
        mBoss.SetHands(c.before);
        EXPECT_FALSE(client.TakeProduct(&mBoss, false)) << n;
        EXPECT_EQ(mBoss.GetHands().first, c.afterPerform.first) << n;
        EXPECT_EQ(mBoss.GetHands().second, c.afterPerform.second) << n;
        // Agreement sends the client away; otherwise it keeps waiting.
        EXPECT_EQ(client.GetState(), c.agreed ? KCClient::kAway : KCClient::kWaiting) << n;
    }
    // The four agreeing cases each pay 25, the "calm" sum at full patience.
    EXPECT_EQ(mBoard->GetMoney(), 4 * 25);
}

TEST_F(Clients, OnlyTheBossServesAWaitingClient) {
    FixtureClient& client = Arrive("client01", "calm", 100.0f);
    KCBoss stranger;
    stranger.LoadFromXml(Parse(R"(<object name="boss"/>)"));
    // A different boss object or null is refused whatever the hands hold.
    EXPECT_FALSE(client.TakeProduct(&stranger, true));
    EXPECT_FALSE(client.TakeProduct(nullptr, true));
    // No wish yet: the test agrees, performing starts the thinking.
    EXPECT_TRUE(client.TakeProduct(&mBoss, true));
    EXPECT_FALSE(client.TakeProduct(&mBoss, false));
    EXPECT_EQ(client.GetState(), KCClient::kThinking);
    EXPECT_TRUE(client.IsBusy());
    EXPECT_FALSE(client.TakeProduct(&mBoss, true));  // not waiting
}

TEST_F(Clients, AServedClientThinksAboutItsNextOrder) {
    FixtureClient& client = Arrive("client01", "calm", 100.0f, {"0503", "0300"});
    TakeOrder(client);
    std::string style;
    // The style is multi_client while another order remains in the visit.
    client.GetBubbleStyle(style);
    EXPECT_EQ(style, "multi_client");
    mBoss.SetHands({"0503", ""});
    // Serving the first order sends the client back to thinking, because one more order remains.
    client.TakeProduct(&mBoss, false);
    EXPECT_EQ(client.GetState(), KCClient::kThinking);
    EXPECT_EQ(client.productCode, "0503");  // the next order comes when the thinking ends
    // The first wish was shown in TakeOrder; ending this thinking shows the second.
    EXPECT_EQ(mRules.Count(kEventWishShown), 1);
    client.SetState(KCClient::kWaiting);
    EXPECT_EQ(mRules.Count(kEventWishShown), 2);
    // With two orders, NextOrder(false) returns 1 and loads the second code. NextOrder(true) then
    // returns 0, and the bubble style falls back to "client".
    EXPECT_EQ(client.NextOrder(false), 1);
    EXPECT_EQ(client.productCode, "0300");
    EXPECT_EQ(client.NextOrder(true), 0);
    client.GetBubbleStyle(style);
    EXPECT_EQ(style, "client");
}

TEST_F(Clients, PayingShowsThePopUpAddsTheMoneyAndRaisesTheEvent) {
    static constexpr ItemFactoryEntry kFactory[] = {{"item_bonus", &CreateItemBonus}};
    // The bonus item is built as a singleton, which sets gBonusItem; its first part shows Pay's
    // pop-up.
    CreateItemsFromXml(Parse(R"(<root><objects><object class="item_bonus" name="bonus">
        <part name="cash"/></object></objects></root>)"),
                       kFactory, ItemSingletons);
    ASSERT_NE(gBonusItem, nullptr);
    gBonusItem->Activate(true);
    // The place client_place01 carries the client_money part that the client finds as its money
    // part.
    CreateItemsFromXml(Parse(R"(<root><objects><object class="item" name="client_place01">
        <part name="client_money"/></object></objects></root>)"),
                       ItemFactory);
    FixtureClient& client = Arrive("client01", "girl", 100.0f);
    ASSERT_NE(client.GetMoneyPart(), nullptr);
    // Hidden first, so that the test can see Pay show it.
    client.GetMoneyPart()->SetVisible(false);

    client.Pay();
    EXPECT_EQ(mBoard->GetMoney(), 30);
    EXPECT_EQ(mRules.Count(kEventPaid), 1);
    EXPECT_TRUE(client.GetMoneyPart()->IsVisible());
    const KCItemPart* pop = gBonusItem->GetParts()[0].get();
    EXPECT_TRUE(pop->IsVisible());
    EXPECT_EQ(pop->GetText(), L"$+30");
    // The client's position (100, 200) plus its cash part's offset (-10, -20) gives (90, 180).
    EXPECT_EQ(pop->GetOffset(), (KCPoint{90, 180}));
    EXPECT_EQ(mRules.mLivesLost, 0);
}

TEST_F(Clients, APlaceWithoutMoneyPartAndALevelWithoutPopUpStillPay) {
    CreateItemsFromXml(Parse(R"(<root><objects><object class="item" name="client_place01"/>
        </objects></root>)"),
                       ItemFactory);
    FixtureClient& client = Arrive("client01", "girl", 50.0f);
    EXPECT_EQ(client.GetPlace(), FindItem("client_place01"));
    // With no client_money part on the place and no bonus item, Pay skips both displays.
    EXPECT_EQ(client.GetMoneyPart(), nullptr);
    ASSERT_EQ(gBonusItem, nullptr);
    client.Pay();
    // At patience 50 a "girl" pays 20 instead of the full 30.
    EXPECT_EQ(mBoard->GetMoney(), 20);  // yellow
}

TEST_F(Clients, TheHighlightPlaysTheDirectAnimationOfTheColour) {
    FixtureClient& green = Arrive("client01", "calm", 50.0f);
    FixtureClient& yellow = Arrive("client02", "calm", 30.0f);
    // The highlight's colour split differs from ColourOfPatience: 50 plays direct_green and 30
    // plays direct_yellow.
    for (FixtureClient* client : {&green, &yellow}) {
        client->SetAnimation("idle_green", false);
        client->SetHighlight({}, true);
        EXPECT_TRUE(client->IsSelected());
    }
    EXPECT_EQ(green.GetCurrentAnimation(), "direct_green");
    EXPECT_EQ(yellow.GetCurrentAnimation(), "direct_yellow");
    // Already lit, or not waiting: nothing is played.
    green.SetAnimation("idle_green", false);
    green.SetHighlight({}, true);
    EXPECT_EQ(green.GetCurrentAnimation(), "idle_green");
    // Unlit before thinking, so that the next SetHighlight is refused because of the state and not
    // because the client is already lit.
    green.SetHighlight({}, false);
    green.SetState(KCClient::kThinking);
    green.SetAnimation("idle_thinking", false);
    green.SetHighlight({}, true);
    EXPECT_EQ(green.GetCurrentAnimation(), "idle_thinking");
}

TEST_F(Clients, StatusAnswersFollowTheState) {
    FixtureClient& client = Arrive("client01", "calm", 70.0f);
    std::string text;
    float gauge = 0.0f;
    EXPECT_TRUE(client.IsPresent());
    EXPECT_FALSE(client.IsFlagged());
    EXPECT_FALSE(client.GetProductCode(text));
    ASSERT_TRUE(client.GetGauge(gauge));
    // The gauge reports the patience value itself.
    EXPECT_EQ(gauge, 70.0f);
    ASSERT_TRUE(client.GetBubbleText(text));
    // The bubble text follows the state: "ready" with no wish, "think" while thinking, then the
    // wish's product code.
    EXPECT_EQ(text, "ready");
    client.TakeProduct(gBoss, false);
    ASSERT_TRUE(client.GetBubbleText(text));
    EXPECT_EQ(text, "think");
    client.SetState(KCClient::kWaiting);
    client.NextOrder(false);
    ASSERT_TRUE(client.GetBubbleText(text));
    EXPECT_EQ(text, "0503");
    // Once away, the client is not present and answers none of the status queries.
    client.SetState(KCClient::kAway);
    EXPECT_FALSE(client.IsPresent());
    EXPECT_FALSE(client.GetGauge(gauge));
    EXPECT_FALSE(client.GetBubbleText(text));
}

TEST_F(Clients, ApplyingPatienceReachesPresentClientsByMode) {
    FixtureClient& a = Arrive("client01", "calm", 50.0f);
    FixtureClient& b = Arrive("client02", "calm", 50.0f);
    // Mode 1 adds the amount to every present client.
    ApplyPatienceToClients(1, 10.0f, nullptr);
    EXPECT_EQ(a.GetPatience(), 60.0f);
    EXPECT_EQ(b.GetPatience(), 60.0f);
    // Mode 2 takes the amount from every present client except the one passed: b drops from 60 to
    // 45 and a keeps 60.
    ApplyPatienceToClients(2, 15.0f, &a);
    EXPECT_EQ(a.GetPatience(), 60.0f);
    EXPECT_EQ(b.GetPatience(), 45.0f);
    // Mode 3 leaves the present clients' patience as it was.
    ApplyPatienceToClients(3, 15.0f, nullptr);
    EXPECT_EQ(b.GetPatience(), 45.0f);
    // Hiding a client in play takes it out of the active set.
    a.SetVisible(false);
    b.SetVisible(false);
    EXPECT_TRUE(NoActiveClients());
}

TEST_F(Clients, ANestedStateChangeOfTheSameClassIsIgnored) {
    FixtureClient& client = Arrive("client01", "calm", 100.0f);
    FixtureClient& other = Arrive("client02", "calm", 100.0f);
    other.SetState(KCClient::kAway);
    client.TakeProduct(gBoss, false);
    // Showing the wish raises event 4 while the first SetState still runs.
    mRules.mOnEvent = [&other](int event) {
        if (event == kEventWishShown) {
            other.SetState(KCClient::kWaiting);
        }
    };
    client.SetState(KCClient::kWaiting);
    EXPECT_EQ(client.GetState(), KCClient::kWaiting);
    // The nested call was ignored, so other stays away.
    EXPECT_EQ(other.GetState(), KCClient::kAway);
    mRules.mOnEvent = nullptr;
    other.SetState(KCClient::kWaiting);  // the guard was released
    EXPECT_EQ(other.GetState(), KCClient::kWaiting);
}

}  // namespace
