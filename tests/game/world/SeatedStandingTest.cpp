/*
 * Drives standing guests and a seated family through whole visits on a scene built from inline
 * XML. At each step it checks state, animation, visibility, money and free-list membership. SetUp
 * writes one animation file per guest kind, binds the fixture's boss as gBoss and loads the scene.
 * TearDown unbinds gBoss before the base teardown runs. Tests start guests with
 * StartStandingClient or StartSeatedClient, which take a visit of product codes plus optional
 * person skins, and advance time with Run over the listed guests. Tests that reload mid-run first
 * reset the scene globals and the game clock.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/world/Board.h"
#include "game/world/ClientSit.h"
#include "game/world/ClientStand.h"
#include "game/world/ClientStart.h"
#include "game/world/ItemPart.h"
#include "platform/Log.h"
#include "tests/game/world/ClientFixture.h"

using SceneTest::Sequence;

namespace {

// Tutorial event read back through mRules.Count; most tests compare the count before and after an
// action rather than its absolute value.
constexpr int kEventWishShown = 4;

// Animation suffixes built for every skin. A sequence name joins the part name, skin, orientation
// letter and one of these, so a guest in any listed skin finds every animation the tests ask for.
constexpr const char* kAnimations[] = {
    "direct_green", "direct_yellow", "idle_green", "idle_yellow",   "discontent",
    "scandal",      "go_happy",      "go_unhappy", "idle_thinking", "eating_process"};

// Two bar places (the second without bar and shadow parts), two guests, one table for a family.
constexpr const char* kScene = R"(<root><objects>
  <object class="pickable" name="client_place01">
    <part name="bar"/><part name="bar01_shadow01"/><part name="client_money"/></object>
  <object class="pickable" name="client_place02"><part name="client_money"/></object>
  <object class="client" name="client01" orient="t">
    <part name="client_stand_up"/><part name="cash"/></object>
  <object class="client" name="client02" orient="t">
    <part name="client_stand_up"/><part name="cash"/></object>
  <object class="pickable" name="client_sit_place01">
    <part name="client_table01_shadow01"/><part name="client_table01_shadow02"/>
    <part name="client_table01_shadow03"/><part name="client_table01_shadow04"/>
    <part name="client_money"/></object>
  <object class="client_sit" name="client_sit01" orient="b">
    <part name="client_sitting_up"/><part name="client_sitting_up"/>
    <part name="client_sitting_up"/><part name="client_sitting_up"/>
    <part name="client_sitting_down"/><part name="client_sitting_down"/>
    <part name="client_sitting_down"/><part name="client_sitting_down"/>
    <part name="client_sitting_head"/><part name="client_sitting_head"/>
    <part name="client_sitting_head"/><part name="client_sitting_head"/>
    <part name="cash"/></object>
</objects></root>)";

// Names every scene object, so LoadItemStates gives each item created from kScene a state before
// ActivateItems runs.
constexpr const char* kLevel = R"(<level><objects><object name="client_place01"/>
  <object name="client_place02"/><object name="client01"/><object name="client02"/>
  <object name="client_sit_place01"/><object name="client_sit01"/></objects></level>)";

class SeatedStanding : public ClientTest::ClientTestBase {
protected:
    // The animation files must exist before LoadScene creates the items, and gBoss must be bound
    // before any test calls TakeProduct with it.
    void SetUp() override {
        ClientTest::ClientTestBase::SetUp();
        std::vector<KCAnmSequence> standing;
        std::vector<KCAnmSequence> sitting;
        // Five skins times ten suffixes give fifty sequences per file. The letters t and b match
        // the orient attributes of the standing guests and the family in kScene.
        for (const char* skin : {"girl", "calm", "a", "b", "fast"}) {
            for (const char* animation : kAnimations) {
                standing.push_back(
                    Sequence(std::string("client_stand_up") + skin + "t" + animation, 2, 10, 0));
                sitting.push_back(
                    Sequence(std::string("client_sitting_up") + skin + "b" + animation, 2, 10, 0));
            }
        }
        WriteAnm("client_stand_up", standing);
        WriteAnm("client_sitting_up", sitting);
        mBoss.LoadFromXml(Parse(R"(<object name="boss"/>)"));
        gBoss = &mBoss;
        LoadScene();
    }
    void TearDown() override {
        // Cleared first so the global never points at mBoss once the fixture is destroyed.
        gBoss = nullptr;
        ClientTest::ClientTestBase::TearDown();
    }
    void LoadScene() {
        // Creation, then level states, then activation; the later steps work on the items the
        // earlier ones made.
        CreateItemsFromXml(Parse(kScene), ItemFactory, ItemSingletons);
        LoadItemStates(Parse(kLevel));
        ActivateItems();
    }
    KCClientStand& Stand(const char* name) {
        // Callers pass only names of class "client" objects from kScene; the cast is not checked.
        return *static_cast<KCClientStand*>(FindClient(name));
    }
    KCClientSit& Family() { return *static_cast<KCClientSit*>(FindClient("client_sit01")); }
    // A missing part counts as hidden; client_place02 has no bar part, so its guest returns null
    // here.
    bool Shown(KCItemPart* part) { return part != nullptr && part->IsVisible(); }
    // The boss visits, the client thinks for its decision time and tells its wish.
    void TakeOrder(KCClient& client) {
        // Precondition: the guest is waiting with no wish. With these skins the decision ends just
        // after one second, so 1.01 s crosses it. A failed ASSERT here only returns from this
        // helper, not from the calling test.
        client.TakeProduct(gBoss, false);
        ASSERT_EQ(client.GetState(), KCClient::kThinking);
        Run(1.01f, {&client});
        ASSERT_EQ(client.GetState(), KCClient::kWaiting);
    }
    void Serve(KCClient& client) {
        // Puts the wished product in the first hand and leaves the second empty. The same
        // TakeProduct call that took the order then delivers it.
        mBoss.SetHands({client.productCode, ""});
        client.TakeProduct(gBoss, false);
    }

    KCBoss mBoss;
};

TEST_F(SeatedStanding, AStandingGuestArrivesOrdersIsServedAndLeaves) {
    KCClientStand& client = Stand("client01");
    EXPECT_FALSE(client.IsVisible());
    EXPECT_FALSE(Shown(client.GetBarPart()));
    EXPECT_FALSE(Shown(client.GetShadowPart()));
    // Each place knows its guest: the first bar place belongs to client01, and the table place
    // belongs to the family.
    EXPECT_EQ(FindPlaceOwner(FindItem("client_place01")), &client);
    EXPECT_EQ(FindPlaceOwner(FindItem("client_sit_place01")), &Family());

    ASSERT_TRUE(StartStandingClient(Visit({"0503", "0300"}), 0, 100.0f));
    EXPECT_EQ(client.GetState(), KCClient::kWaiting);
    EXPECT_TRUE(client.IsVisible());
    EXPECT_TRUE(Shown(client.GetBarPart()));
    EXPECT_TRUE(Shown(client.GetShadowPart()));
    EXPECT_EQ(client.GetSkin(), "girl");
    EXPECT_EQ(client.GetCurrentAnimation(), "direct_green");
    // Three idle animations for this skin; the visit gave no skins, yet the guest shows as girl.
    EXPECT_EQ(client.GetIdleAnimations().size(), 3u);
    EXPECT_TRUE(client.IsInActiveSet());
    EXPECT_FALSE(client.IsInFreeList());
    EXPECT_TRUE(client.productCode.empty());

    client.TakeProduct(gBoss, false);
    EXPECT_EQ(client.GetCurrentAnimation(), "idle_thinking");
    // The decision has not ended at 0.99 s; the next 0.02 s crosses one second and the first wish,
    // 0503, appears.
    Run(0.99f, {&client});
    EXPECT_EQ(client.GetState(), KCClient::kThinking);
    Run(0.02f, {&client});
    EXPECT_EQ(client.productCode, "0503");
    EXPECT_EQ(client.GetCurrentAnimation(), "idle_green");
    std::string style;
    client.GetBubbleStyle(style);
    // While a further order remains the bubble is "multi_client"; the wish for the last product
    // below shows "client".
    EXPECT_EQ(style, "multi_client");

    // Hovering the place lights the guest.
    FindItem("client_place01")->SetHighlight({}, true);
    // Lighting the place selects the guest and switches it to the direct animation until the light
    // goes off.
    EXPECT_TRUE(client.IsSelected());
    EXPECT_EQ(client.GetCurrentAnimation(), "direct_green");
    FindItem("client_place01")->SetHighlight({}, false);

    // At patience 40 the guest is yellow: serving pays 20, then the bonus lifts patience to 50,
    // which still idles yellow.
    client.SetPatience(40.0f);
    Serve(client);
    EXPECT_EQ(mBoard->GetMoney(), 20);             // paid while yellow
    EXPECT_FLOAT_EQ(client.GetPatience(), 50.0f);  // then gained its bonus
    EXPECT_EQ(client.GetState(), KCClient::kThinking);
    Run(1.01f, {&client});
    EXPECT_EQ(client.productCode, "0300");
    EXPECT_EQ(client.GetCurrentAnimation(), "idle_yellow");
    client.GetBubbleStyle(style);
    EXPECT_EQ(style, "client");

    // A pause of 1.5 s keeps the guest's reuse pending after it leaves on the last product.
    mRules.mClientPause = 1.5f;
    Serve(client);
    EXPECT_EQ(client.GetState(), KCClient::kAway);
    EXPECT_FALSE(client.IsVisible());
    EXPECT_FALSE(Shown(client.GetBarPart()));
    EXPECT_FALSE(Shown(client.GetShadowPart()));
    EXPECT_TRUE(client.productCode.empty());
    EXPECT_EQ(client.GetVisit(), nullptr);
    EXPECT_FALSE(client.IsInActiveSet());
    EXPECT_TRUE(client.IsInFreeList());
    EXPECT_TRUE(client.IsReusePending());
}

TEST_F(SeatedStanding, AnOverriddenRecordGivesItsStartPatience) {
    ClientParams* record = FindClientParams("girl");
    ASSERT_NE(record, nullptr);
    record->overridden = true;
    record->startPatience = 45.0f;
    // The overridden record replaces the 100 passed at start with 45.
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    EXPECT_EQ(Stand("client01").GetPatience(), 45.0f);
}

TEST_F(SeatedStanding, AFamilySkinsItsPersonsAndShowsTheirShadows) {
    // The third person's empty skin leaves the persons a, b and a.
    ASSERT_TRUE(StartSeatedClient(Visit({"0503"}, {"a", "b", "", "a"}), 0, 100.0f));
    KCClientSit& family = Family();
    EXPECT_EQ(family.GetPersonSkins(), (std::vector<std::string>{"a", "b", "a"}));
    // Parts of an empty seat take the skin "empty" rather than being skipped, so the indexes still
    // follow the four seats.
    const char* expected[] = {"a", "b", "empty", "a"};
    for (const char* name : {"client_sitting_up", "client_sitting_down", "client_sitting_head"}) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(family.FindPart(name, i)->GetSkin(), expected[i]) << name << i;
        }
    }
    ASSERT_EQ(family.GetShadowParts().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        // Three shadows show for the three named persons, counted from the first index; seat 3
        // keeps a person yet its shadow is hidden.
        EXPECT_EQ(Shown(family.GetShadowParts()[i]), i < 3) << i;
    }
    // Payments 20 and 35 while green give 35; losses 10 and 25 give -25.
    EXPECT_EQ(family.GetPayment(), 35);
    EXPECT_EQ(family.GetPenalty(), -25);
    family.SetPatience(50.0f);
    // Lower patience lowers the payment: at 50 it falls to 6.
    EXPECT_EQ(family.GetPayment(), 6);
}

TEST_F(SeatedStanding, AFamilyEatsBeforeItPaysAndThinksAboutItsNextOrder) {
    ASSERT_TRUE(StartSeatedClient(Visit({"0503", "0300"}, {"a", "b"}), 0, 100.0f));
    KCClientSit& family = Family();
    std::string style;
    EXPECT_EQ(family.GetCurrentAnimation(), "direct_green");
    TakeOrder(family);
    EXPECT_EQ(family.productCode, "0503");

    family.SetPatience(55.0f);
    // Served at 55, the family starts eating and pays nothing yet.
    Serve(family);
    EXPECT_EQ(family.GetState(), KCClient::kEating);
    EXPECT_EQ(mBoard->GetMoney(), 0);
    // The bonus carries the patience over the green level; the refresh is swallowed.
    EXPECT_FLOAT_EQ(family.GetPatience(), 65.0f);
    EXPECT_EQ(family.GetCurrentAnimation(), "eating_process");
    EXPECT_FALSE(family.GetBubbleText(style));
    // The meal lasts three seconds: at 2.99 s the family still eats, and past 3.0 s it pays 35 and
    // starts thinking about the next order.
    Run(2.99f, {&family});
    EXPECT_EQ(family.GetState(), KCClient::kEating);
    Run(0.02f, {&family});
    EXPECT_EQ(mBoard->GetMoney(), 35);
    EXPECT_EQ(family.GetState(), KCClient::kThinking);
    Run(1.01f, {&family});
    EXPECT_EQ(family.productCode, "0300");

    Serve(family);
    // The last product: after the meal the money reaches 70. The family leaves happy, hides every
    // shadow and returns to its free list.
    Run(3.01f, {&family});
    EXPECT_EQ(mBoard->GetMoney(), 70);
    EXPECT_EQ(family.GetState(), KCClient::kAway);
    EXPECT_EQ(family.GetCurrentAnimation(), "go_happy");
    EXPECT_FALSE(family.IsVisible());
    for (KCItemPart* shadow : family.GetShadowParts()) {
        EXPECT_FALSE(Shown(shadow));
    }
    EXPECT_TRUE(family.IsInFreeList());
    EXPECT_TRUE(NoActiveClients());
}

// A visit restarted in the middle of whatever the guest was doing (deciding after the boss took
// the order, eating, showing a wish) leaves the guest waiting with no wish: no decision runs
// out into an order later and no meal into a payment, and the next visit of the boss takes the
// first order again.
TEST_F(SeatedStanding, ARestartedVisitWaitsWithNoWishWhateverWasUnderWay) {
    // Where the restart lands: after TakeProduct only (still deciding), after a wish is shown, or
    // while a family eats after being served.
    enum Stage { kDeciding, kEating, kWishing };
    struct Case {
        bool family;
        Stage stage;
    };
    for (const Case c : {Case{false, kDeciding}, Case{false, kWishing}, Case{true, kDeciding},
                         Case{true, kEating}, Case{true, kWishing}}) {
        SCOPED_TRACE(testing::Message() << "family " << c.family << ", stage " << c.stage);
        // Each case starts from a fresh scene and clock, so money, event counts and lists from the
        // previous case cannot leak in.
        ResetSceneGlobals();
        KCGameClock::Reset();
        LoadScene();
        ASSERT_TRUE(c.family ? StartSeatedClient(Visit({"0503", "0300"}, {"a"}), 0, 100.0f)
                             : StartStandingClient(Visit({"0503", "0300"}), 0, 100.0f));
        KCClient& guest = c.family ? static_cast<KCClient&>(Family()) : Stand("client01");
        if (c.stage == kDeciding) {
            guest.TakeProduct(gBoss, false);
        } else {
            TakeOrder(guest);
            if (c.stage == kEating) {
                Serve(guest);
            }
        }
        // Half a second stays inside both the one-second decision and the three-second meal, so
        // the restart interrupts the stage.
        Run(0.5f, {&guest});
        const int wishes = mRules.Count(kEventWishShown);

        guest.RestartVisit();
        EXPECT_EQ(guest.GetState(), KCClient::kWaiting);
        EXPECT_TRUE(guest.productCode.empty());
        EXPECT_EQ(guest.GetCurrentAnimation(), "idle_green");
        // Five seconds outlasts both the decision and the meal, so any pending timer would have
        // fired by now.
        Run(5.0f, {&guest});
        EXPECT_EQ(guest.GetState(), KCClient::kWaiting);
        EXPECT_TRUE(guest.productCode.empty());
        EXPECT_EQ(mRules.Count(kEventWishShown), wishes);
        EXPECT_EQ(mBoard->GetMoney(), 0);

        TakeOrder(guest);
        // The visit starts over from its first product.
        EXPECT_EQ(guest.productCode, "0503");
    }

    // A guest who is away stays away.
    KCClientStand& away = Stand("client02");
    // client02 is never started in this test, so it is still away when restarted.
    away.RestartVisit();
    EXPECT_EQ(away.GetState(), KCClient::kAway);
    EXPECT_FALSE(away.IsVisible());
}

TEST_F(SeatedStanding, AFamilyWithoutThinkingTimeShowsItsNextWishAtOnce) {
    // The "fast" skin has no thinking time; its wish appears after a single 0.01 s step.
    ASSERT_TRUE(StartSeatedClient(Visit({"0503", "0300"}, {"fast"}), 0, 100.0f));
    KCClientSit& family = Family();
    family.TakeProduct(gBoss, false);
    Run(0.01f, {&family});
    ASSERT_EQ(family.productCode, "0503");
    EXPECT_EQ(mRules.Count(kEventWishShown), 1);
    Serve(family);
    // After the meal the family pays 30 and goes straight to waiting on 0300, with no second wish
    // event counted.
    Run(3.01f, {&family});
    EXPECT_EQ(mBoard->GetMoney(), 30);
    EXPECT_EQ(family.GetState(), KCClient::kWaiting);
    EXPECT_EQ(family.productCode, "0300");
    EXPECT_EQ(mRules.Count(kEventWishShown), 1);  // no "client_ready" either
}

TEST_F(SeatedStanding, AnUnhappyFamilyPaysTheLargestLoss) {
    mBoard->AddMoney(100);
    ASSERT_TRUE(StartSeatedClient(Visit({"0503"}, {"a", "b"}), 0, 100.0f));
    KCClientSit& family = Family();
    // Patience below zero takes effect through ChangePatience, and the next update sends the
    // family away unhappy.
    family.SetPatience(-1.0f);
    family.ChangePatience(0.0f);
    Run(0.01f, {&family});
    EXPECT_EQ(family.GetState(), KCClient::kAway);
    EXPECT_EQ(family.GetCurrentAnimation(), "go_unhappy");
    // Starting from 100, the family pays 25, the larger of its two losses (10 and 25), and one
    // life is lost.
    EXPECT_EQ(mBoard->GetMoney(), 75);
    EXPECT_EQ(mRules.mLivesLost, 1);
}

TEST_F(SeatedStanding, GuestsWhoLeftAreReusedInOrderAfterTheirPause) {
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    // Only two standing guests exist, so a third start finds no free guest.
    EXPECT_FALSE(StartStandingClient(Visit({"0503"}), 0, 100.0f));  // none free
    EXPECT_EQ(Stand("client01").GetState(), KCClient::kWaiting);
    EXPECT_EQ(Stand("client02").GetState(), KCClient::kWaiting);
    // The bar place without "bar" and shadow parts is skipped.
    EXPECT_EQ(Stand("client02").GetBarPart(), nullptr);

    // client01 leaves at 0 with a 5 s pause, and client02 leaves at 0.5 with a 1 s pause. At 2.5
    // client02 would be free at 1.5 but client01 not until 5.0, and starting follows list order.
    // After 2.51 more seconds (5.01) client01 starts, then client02.
    mRules.mClientPause = 5.0f;
    Stand("client01").SetState(KCClient::kAway);
    Run(0.5f, {});
    mRules.mClientPause = 1.0f;
    Stand("client02").SetState(KCClient::kAway);
    Run(2.0f, {});
    // The second is ready, but the first in the list still waits: nobody is started.
    EXPECT_FALSE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    Run(2.51f, {});
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    EXPECT_EQ(Stand("client01").GetState(), KCClient::kWaiting);
    EXPECT_EQ(Stand("client02").GetState(), KCClient::kAway);
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    EXPECT_EQ(Stand("client02").GetState(), KCClient::kWaiting);
}

TEST_F(SeatedStanding, AClientIsInItsFreeListAtMostOnce) {
    EXPECT_EQ(StandingFreeList().Size(), 2u);
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    KCClientStand& client = Stand("client01");
    // Repeated hiding and reactivation must not add client01 a second time; the size stays 2 and
    // each guest is taken once.
    client.SetVisible(false);
    client.SetVisible(false);
    client.Activate(true);
    EXPECT_EQ(StandingFreeList().Size(), 2u);
    EXPECT_EQ(TakeFreeStandingClient(), &Stand("client02"));
    EXPECT_EQ(TakeFreeStandingClient(), &client);
    EXPECT_EQ(TakeFreeStandingClient(), nullptr);
    // Taken out of play, a client is in no list.
    client.Activate(false);
    EXPECT_FALSE(client.IsInActiveSet());
    EXPECT_FALSE(client.IsInFreeList());
    EXPECT_EQ(StandingFreeList().Size(), 0u);
}

TEST_F(SeatedStanding, UnloadingForgetsTheFreeClientsAndALaterLevelStartsAgain) {
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    Stand("client01").SetState(KCClient::kAway);
    // Clears both free lists, the active set and the item lookup, so starts fail until the scene
    // is loaded again.
    ResetSceneGlobals();
    EXPECT_EQ(StandingFreeList().Size(), 0u);
    EXPECT_EQ(SeatedFreeList().Size(), 0u);
    EXPECT_TRUE(NoActiveClients());
    EXPECT_EQ(FindClient("client01"), nullptr);
    EXPECT_FALSE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    EXPECT_FALSE(StartSeatedClient(Visit({"0503"}), 0, 100.0f));

    LoadScene();
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}), 0, 100.0f));
    ASSERT_TRUE(StartSeatedClient(Visit({"0503"}, {"a"}), 0, 100.0f));
    EXPECT_EQ(Stand("client01").GetState(), KCClient::kWaiting);
}

TEST_F(SeatedStanding, AnArrivalWithoutSkinIsLoggedAndStillStarts) {
    Plat::LogCapture log;
    // A visit whose only skin is empty logs a warning but still starts the guest.
    ASSERT_TRUE(StartStandingClient(Visit({"0503"}, {""}), 0, 100.0f));
    EXPECT_TRUE(log.Contains("WARNING: Client skin not defined!"));
    EXPECT_EQ(Stand("client01").GetState(), KCClient::kWaiting);
    // A null visit starts no one.
    EXPECT_FALSE(StartStandingClient(nullptr, 0, 100.0f));
}

}  // namespace
