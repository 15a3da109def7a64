/*
 * Tests the pop-up money item bound to gBonusItem. Activating it turns every part into a hidden
 * "$" text. Each client payment then shows its signed amount on the first free "cash" part, placed
 * at the client's position plus the item and part offsets. The fixture builds the bonus item and
 * fixture clients from XML through item factories, and Client reads the newest entry of gItemList.
 * The board receives the money for every payment, whether or not a cash part was free, and a part
 * hidden again becomes free for the next one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "game/world/Board.h"
#include "game/world/ItemBonus.h"
#include "game/world/ItemPart.h"
#include "platform/Log.h"
#include "tests/game/world/ClientFixture.h"

using ClientTest::FixtureClient;

namespace {

// Factory for the "client" class, so every client built by Client is a FixtureClient that can pay.
std::unique_ptr<KCItem> CreateFixtureClient() {
    return std::make_unique<FixtureClient>();
}

class SmallItemsBonus : public ClientTest::ClientTestBase {
protected:
    // The pop-up item with four "cash" parts and another part, bound and activated.
    void CreateBonus() {
        CreateItemsFromXml(Parse(R"(<root><objects><object class="item_bonus" name="bonus">
            <part name="cash"/><part name="cash"/><part name="other"/><part name="cash"/>
            <part name="cash"/></object></objects></root>)"),
                           ItemFactory, ItemSingletons);
        ASSERT_NE(gBonusItem, nullptr);
        gBonusItem->Activate(true);
    }
    // A waiting "calm" client (it pays 25) at (100, 200) whose "cash" part sits at (-10, -20).
    FixtureClient& Client(const std::string& name) {
        static constexpr ItemFactoryEntry kFactory[] = {{"client", &CreateFixtureClient}};
        CreateItemsFromXml(Parse("<root><objects><object class=\"client\" name=\"" + name +
                                 R"(" pos_x="100" pos_y="200" offs_x="1" offs_y="2">
            <part name="client_stand_up"/><part name="cash" offs_x="-10" offs_y="-20"/>
            </object></objects></root>)"),
                           kFactory);
        // The item just created is the last in gItemList; the static_cast relies on the factory
        // entry above having built it.
        auto& client = static_cast<FixtureClient&>(*gItemList.back());
        client.SetSkin("calm", true);
        client.SetState(KCClient::kWaiting);
        return client;
    }
    // Only cash parts currently shown, in part order; the "other" part is never counted.
    std::vector<const KCItemPart*> ShownCash() const {
        std::vector<const KCItemPart*> shown;
        for (const auto& part : gBonusItem->GetParts()) {
            if (part->Name() == "cash" && part->IsShown()) {
                shown.push_back(part.get());
            }
        }
        return shown;
    }
};

// After activation the item is visible but each of its five parts, "other" included, is a hidden
// "$" text.
TEST_F(SmallItemsBonus, ActivationHidesEveryPartWithADollarSign) {
    CreateBonus();
    EXPECT_TRUE(gBonusItem->IsVisible());
    for (const auto& part : gBonusItem->GetParts()) {
        EXPECT_FALSE(part->IsVisible());
        EXPECT_TRUE(part->IsText());
        EXPECT_EQ(part->GetText(), L"$");
    }
    // FindFreePart returns the first hidden part of that name, here parts[0], and null for a name
    // no part has.
    EXPECT_EQ(gBonusItem->FindFreePart("cash"), gBonusItem->GetParts()[0].get());
    EXPECT_EQ(gBonusItem->FindFreePart("none"), nullptr);
}

TEST_F(SmallItemsBonus, PaymentsBorrowFreeCashPartsAndTheMoneyCountsWhenNoneIsLeft) {
    CreateBonus();
    std::vector<FixtureClient*> clients;
    for (int i = 1; i <= 5; ++i) {
        clients.push_back(&Client("client0" + std::to_string(i)));
    }
    clients[0]->Pay();
    clients[1]->Pay();
    std::vector<const KCItemPart*> shown = ShownCash();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    // The offsets add up: 100 + 1 - 10 = 91 and 200 + 2 - 20 = 182.
    EXPECT_EQ(shown[0]->GetOffset(), (KCPoint{91, 182}));

    clients[2]->Pay();
    clients[3]->Pay();
    EXPECT_EQ(ShownCash().size(), 4u);
    EXPECT_FALSE(gBonusItem->GetParts()[2]->IsVisible());  // not a "cash" part
    // The fifth payment finds all four cash parts shown and shows nothing, yet the board still
    // receives all five payments of 25.
    clients[4]->Pay();
    EXPECT_EQ(ShownCash().size(), 4u);
    EXPECT_EQ(mBoard->GetMoney(), 5 * 25);
    // A part its effect has hidden again is free for the next payment.
    gBonusItem->GetParts()[1]->SetVisible(false);
    EXPECT_EQ(gBonusItem->FindFreePart("cash"), gBonusItem->GetParts()[1].get());
}

// A positive amount gets a plus sign and a negative one keeps its minus, both after the "$".
TEST_F(SmallItemsBonus, TheAmountIsShownWithItsSign) {
    CreateBonus();
    FixtureClient& client = Client("client01");
    struct Case {
        int amount;
        const wchar_t* text;
    };
    const Case cases[] = {{25, L"$+25"}, {-40, L"$-40"}};
    for (const Case& c : cases) {
        gBonusItem->ShowMoney(&client, c.amount);
        // Each case takes parts[0], the first free cash part, because the previous case hid it
        // again.
        KCItemPart* pop = ShownCash().empty() ? nullptr : gBonusItem->GetParts()[0].get();
        ASSERT_NE(pop, nullptr);
        EXPECT_EQ(pop->GetText(), c.text);
        // Frees the part so the next case lands on the same part.
        pop->SetVisible(false);
    }
    // Nothing for 0, for no client, or for a client without a "cash" part.
    KCItem plain;
    gBonusItem->ShowMoney(&client, 0);
    gBonusItem->ShowMoney(nullptr, 10);
    gBonusItem->ShowMoney(&plain, 10);
    EXPECT_TRUE(ShownCash().empty());
}

// A client at the end of the int range: its money shows at the end of the range instead of
// wrapping round to the other side.
TEST_F(SmallItemsBonus, MoneyOfAClientAtTheEndOfTheIntRange) {
    CreateBonus();
    FixtureClient& client = Client("client01");
    // The x sum INT_MIN + 1 - 10 would wrap to the far right; it stops at INT_MIN instead, and y
    // does the same.
    client.SetPosition({INT_MIN, INT_MIN});
    gBonusItem->ShowMoney(&client, 25);
    ASSERT_EQ(ShownCash().size(), 1u);
    EXPECT_EQ(ShownCash()[0]->GetOffset(), (KCPoint{INT_MIN, INT_MIN}));
}

// An object named bonus but of the plain item class is not bound, and the warning names it.
// Deleting all items clears the bound pointer rather than leaving it dangling.
TEST_F(SmallItemsBonus, OnlyABonusItemIsBoundAndADeletedOneIsForgotten) {
    Plat::LogCapture log;
    CreateItemsFromXml(Parse(R"(<root><objects><object class="item" name="bonus"/>
        </objects></root>)"),
                       ItemFactory, ItemSingletons);
    EXPECT_EQ(gBonusItem, nullptr);
    EXPECT_TRUE(log.Contains("'bonus'"));
    CreateBonus();
    DeleteAllItems();
    EXPECT_EQ(gBonusItem, nullptr);
}

}  // namespace
