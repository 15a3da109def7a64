/*
 * Checks the clickable item with a polygon region: parsing of the rgn text, hit testing with cover
 * items, lighting of paired items, checkmark parts driven by clicks, pick points for movers, and
 * the global name map. The fixture creates items through the same factory path a level uses, gives
 * each a level state and activates them. Pick then finds an item by name through FindPickItem.
 * kSquare is a 100-pixel square at the origin and kInner a 20-pixel square at its centre. A point
 * such as (50,50) therefore lies in both, while (10,10) lies only in the square.
 */
#include <string>
#include <vector>

#include "engine/fx/AnmFile.h"
#include "game/world/PickItem.h"
#include "platform/Log.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

constexpr const char* kSquare = "0 0 100 0 100 100 0 100";
constexpr const char* kInner = "40 40 60 40 60 60 40 60";

class PickItem : public SceneTest::SceneTestBase {
protected:
    // The scene's items, plain and pickable, each given a state by the level (so active), then
    // activated (so visible).
    void Load(const std::string& objects) {
        // Class "item" maps to plain items, and the pickable row handles the rest; the table has
        // static storage.
        static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem}, kPickItemFactoryRow};
        const XmlNode root = Parse("<root><objects>" + objects + "</objects></root>");
        CreateItemsFromXml(root, kFactory);
        std::string states;
        for (const auto& item : gItemList) {
            states += "<object name=\"" + item->Name() + "\"/>";
        }
        LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
        ActivateItems();
    }
    // children is placed inside the object element, for picks, select_block, part or point
    // entries.
    static std::string Pickable(const std::string& name, const std::string& rgn,
                                const std::string& children = "") {
        return "<object class=\"pickable\" name=\"" + name + "\" rgn=\"" + rgn + "\">" + children +
               "</object>";
    }
    static KCPickItem& Pick(const std::string& name) {
        KCPickItem* item = FindPickItem(name);
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
};

using Points = std::vector<std::pair<int, int>>;

// Turns the parsed region into plain pairs so a whole list compares in one expectation.
Points PointsOf(const KCPickItem& item) {
    Points points;
    for (const Plat::RegionPoint& p : item.GetRegionPoints()) {
        points.emplace_back(p.x, p.y);
    }
    return points;
}

// Parsing reads whole signed integers separated by any whitespace and stops at the first token
// that is not one, such as x, 4.5, 4x, an out-of-range number or +-3. A trailing lone number is
// dropped. So "1 2 3 4.5 6 7" keeps only (1,2), because the pair (3, 4.5) never completes. Two
// points already count as a region.
TEST_F(PickItem, RegionText) {
    struct Case {
        const char* object;
        Points points;
        bool region;
    };
    const Case cases[] = {
        {R"(<object rgn="10 20 30"/>)", {{10, 20}}, false},
        {R"(<object rgn="1 2 3 4 5"/>)", {{1, 2}, {3, 4}}, true},
        {R"(<object rgn="1 2 3 4 x 5 6 7"/>)", {{1, 2}, {3, 4}}, true},
        {R"(<object rgn="1 2 3 4.5 6 7"/>)", {{1, 2}}, false},
        {R"(<object rgn="1 2 3 4x 6 7"/>)", {{1, 2}}, false},
        {"<object rgn=\" \t\n-5 +6&#10;7   8 \"/>", {{-5, 6}, {7, 8}}, true},
        {R"(<object rgn="1 2 99999999999 4"/>)", {{1, 2}}, false},
        {R"(<object rgn="1 2 +-3 4"/>)", {{1, 2}}, false},
        {R"(<object rgn=""/>)", {}, false},
        {R"(<object/>)", {}, false},
    };
    for (const Case& c : cases) {
        KCPickItem item;
        item.LoadFromXml(Parse(c.object));
        EXPECT_EQ(PointsOf(item), c.points) << c.object;
        EXPECT_EQ(item.HasRegion(), c.region) << c.object;
        // A region of one line or fewer points has no pixel.
        EXPECT_FALSE(item.HitTest({1, 2})) << c.object;
    }
}

TEST_F(PickItem, LongRegionKeepsEveryPoint) {
    // Hundreds of points along the top edge, then the two that give the polygon its area: a
    // text cut anywhere short of its end leaves a line that nothing hits.
    Points expected;
    std::string rgn;
    // The text grows by "x 0 " pairs until it reaches 3000 characters, so the point count depends
    // on digit widths and right is read back afterwards.
    for (int x = 0; rgn.size() < 3000; x += 2) {
        expected.emplace_back(x, 0);
        rgn += std::to_string(x) + " 0 ";
    }
    const int right = expected.back().first;
    expected.emplace_back(right, 100);
    expected.emplace_back(0, 100);
    rgn += std::to_string(right) + " 100 0 100";

    Load(Pickable("long", rgn));
    EXPECT_EQ(PointsOf(Pick("long")), expected);
    // The left and top edges count as inside and the right edge at x = right does not. So
    // (right-1, 99) and (0,0) hit, and (right, 50) misses.
    EXPECT_TRUE(Pick("long").HitTest({right - 1, 99}));
    EXPECT_TRUE(Pick("long").HitTest({0, 0}));
    EXPECT_FALSE(Pick("long").HitTest({right, 50}));
}

TEST_F(PickItem, CoversTakeTheClickOnlyWhenVisibleAndActive) {
    // The cover is listed after the item it covers and still found.
    Load(Pickable("base", kSquare, R"(<picks pick="lid"/><picks pick="missing"/><picks/>)") +
         Pickable("lid", kInner));
    KCPickItem& base = Pick("base");
    KCPickItem& lid = Pick("lid");
    // Of the three picks entries only lid is kept; a name with no item and an entry with no name
    // add nothing.
    ASSERT_EQ(base.GetCoverItems(), std::vector<KCPickItem*>{&lid});

    struct Case {
        bool visible;
        bool active;
        bool baseHitUnderLid;
    };
    // The lid takes (50,50) from base only when it is both visible and active; in the other three
    // cases the click falls through to base. (10,10) lies outside the lid, and the lid's own test
    // ignores its state.
    for (const Case c : {Case{true, true, false}, Case{false, true, true}, Case{true, false, true},
                         Case{false, false, true}}) {
        lid.SetVisible(c.visible);
        lid.SetActive(c.active);
        EXPECT_EQ(base.HitTest({50, 50}), c.baseHitUnderLid) << c.visible << c.active;
        EXPECT_TRUE(base.HitTest({10, 10}));
        EXPECT_TRUE(lid.HitTest({50, 50}));
    }

    // Resetting the parts forgets the covers.
    lid.SetVisible(true);
    lid.SetActive(true);
    base.ResetParts();
    EXPECT_TRUE(base.GetCoverItems().empty());
    EXPECT_TRUE(base.HitTest({50, 50}));
}

TEST_F(PickItem, CoverCyclesStillAnswer) {
    Load(Pickable("a", kSquare, R"(<picks pick="b"/>)") +
         Pickable("b", kSquare, R"(<picks pick="c"/>)") +
         Pickable("c", kInner, R"(<picks pick="a"/>)") +
         Pickable("self", kSquare, R"(<picks pick="self"/>)"));
    // The cycle is cut at the item the test began with: its last cover in the cycle is not
    // taken from it, so that cover is hit, the one below it is not, and so on round.
    for (const char* name : {"a", "b", "c"}) {
        EXPECT_TRUE(Pick(name).HitTest({50, 50})) << name;
    }
    // At (10,10), outside c: a's cover b is a full square and takes the click. b's cover c does
    // not reach that point, so b is hit. An item that names itself as its cover still answers for
    // its own region.
    EXPECT_FALSE(Pick("a").HitTest({10, 10}));
    EXPECT_TRUE(Pick("b").HitTest({10, 10}));
    EXPECT_TRUE(Pick("self").HitTest({10, 10}));
}

TEST_F(PickItem, HighlightWithoutOwnerLightsTheItemAndItsPairs) {
    // Pairs naming each other, the item itself and a missing name; the lamp is a pair of the
    // chair only.
    Load(Pickable("table", kSquare,
                  R"(<select_block pair_item="chair"/><select_block pair_item="table"/>)"
                  R"(<select_block pair_item="missing"/><select_block/>)"
                  R"(<select_block pair_item="rug"/>)") +
         Pickable("chair", kInner,
                  R"(<select_block pair_item="table"/><select_block pair_item="lamp"/>)") +
         R"(<object class="item" name="rug"/><object class="item" name="lamp"/>)"
         R"(<object class="item" name="other"/>)");
    // With no place owner, lighting follows the item's own pair list. Names with no item and empty
    // entries are dropped, while the item naming itself stays in the list.
    ASSERT_EQ(FindPlaceOwner(&Pick("table")), nullptr);
    EXPECT_EQ(Pick("table").GetPairedItems(),
              (std::vector<KCItem*>{&Pick("chair"), &Pick("table"), FindItem("rug")}));

    // Collects lit names in gItemList order, so the order checked is the load order, not the pair
    // order.
    auto lit = [] {
        std::vector<std::string> names;
        for (const auto& item : gItemList) {
            if (item->IsHighlighted()) {
                names.push_back(item->Name());
            }
        }
        return names;
    };
    Pick("table").SetHighlight({50, 50}, true);
    EXPECT_EQ(lit(), (std::vector<std::string>{"table", "chair", "rug"}));
    Pick("table").SetHighlight({50, 50}, false);
    EXPECT_TRUE(lit().empty());
    // Lamp lights through the chair's pairs, and the table through the chair's pair back to it.
    // rug, a pair of the table only, stays dark.
    Pick("chair").SetHighlight({50, 50}, true);
    EXPECT_EQ(lit(), (std::vector<std::string>{"table", "chair", "lamp"}));
}

class PickItemCheckmarks : public PickItem {
protected:
    // table gets two checkmark parts and bare gets none; the animation file gives the checkmark
    // parts their idle and go sequences.
    void SetUp() override {
        PickItem::SetUp();
        WriteAnm("checkmark", {Sequence("checkmarkidle", 2, 4, kAnmLoop),
                               Sequence("checkmarkgo", 2, 4, kAnmLoop)});
        Load(Pickable("table", kSquare,
                      R"(<part name="table"/><part name="checkmark"/><part name="checkmark"/>)") +
             Pickable("bare", kSquare));
    }
    // GetCheckmark(i) is the i-th part named checkmark, as the activation test confirms through
    // FindPart.
    KCItemPart& Mark(int i) { return *Pick("table").GetCheckmark(i); }
    // Shown reads each part's own state and Marked reads the item's flags, so a test can check
    // that both agree.
    std::vector<bool> Shown() { return {Mark(0).IsShown(), Mark(1).IsShown()}; }
    std::vector<bool> Marked() {
        return {Pick("table").IsCheckmarkShown(0), Pick("table").IsCheckmarkShown(1)};
    }
    using Flags = std::vector<bool>;
};

// Activation leaves the table part shown while both marks stay hidden on the idle animation.
// Activating again after a mark was shown and set to go hides it and restores idle.
TEST_F(PickItemCheckmarks, ActivationHidesBothAndPlaysIdle) {
    KCPickItem& table = Pick("table");
    ASSERT_NE(table.GetCheckmark(0), nullptr);
    ASSERT_NE(table.GetCheckmark(1), nullptr);
    EXPECT_EQ(table.GetCheckmark(0), table.FindPart("checkmark", 0));
    EXPECT_EQ(table.GetCheckmark(1), table.FindPart("checkmark", 1));
    EXPECT_TRUE(table.FindPart("table", 0)->IsShown());
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(Mark(i).IsVisible());
        EXPECT_EQ(Mark(i).GetCurrentAnimation(), "idle");
    }

    // Activating again resets marks that were shown.
    table.ShowCheckmark();
    Mark(0).Play("go", false);
    table.Activate(true);
    EXPECT_EQ(Shown(), (Flags{false, false}));
    EXPECT_EQ(Marked(), (Flags{false, false}));
    EXPECT_EQ(Mark(0).GetCurrentAnimation(), "idle");
}

// Marks are shown in the order 0 then 1 and hidden last-shown first, and a Hide with none shown
// changes nothing. In the final sequence mark 1 is hidden, then shown again, leaving both up.
TEST_F(PickItemCheckmarks, QueuedClicksShowThenExchangesHide) {
    KCPickItem& table = Pick("table");
    table.ShowCheckmark();
    EXPECT_EQ(Shown(), (Flags{true, false}));
    table.ShowCheckmark();
    EXPECT_EQ(Shown(), (Flags{true, true}));
    EXPECT_EQ(Marked(), (Flags{true, true}));

    table.HideCheckmark();
    EXPECT_EQ(Shown(), (Flags{true, false}));
    EXPECT_EQ(Marked(), (Flags{true, false}));
    table.HideCheckmark();
    EXPECT_EQ(Shown(), (Flags{false, false}));
    table.HideCheckmark();
    EXPECT_EQ(Marked(), (Flags{false, false}));

    // A second mark shown while the first is hidden is the one hidden first.
    table.ShowCheckmark();
    table.ShowCheckmark();
    table.HideCheckmark();
    table.ShowCheckmark();
    EXPECT_EQ(Shown(), (Flags{true, true}));
}

// The warning comes only from a Show with no hidden mark left, which is the third Show on table.
// bare has no marks, so each of its two Shows warns and its Hide adds nothing, giving a count of
// 2.
TEST_F(PickItemCheckmarks, OverClickIsLogged) {
    const char* const warning = "Warning: object <table> is over clicked... oh... slowly, please!";
    KCPickItem& table = Pick("table");
    {
        Plat::LogCapture log;
        table.ShowCheckmark();
        table.ShowCheckmark();
        EXPECT_FALSE(log.Contains("over clicked"));
        table.ShowCheckmark();
        EXPECT_TRUE(log.Contains(warning));
        EXPECT_EQ(Marked(), (Flags{true, true}));
    }
    Plat::LogCapture log;
    Pick("bare").ShowCheckmark();
    Pick("bare").ShowCheckmark();
    Pick("bare").HideCheckmark();
    const std::string bareWarning =
        "Warning: object <bare> is over clicked... oh... slowly, please!";
    int count = 0;
    for (const std::string& line : log.Lines()) {
        count += line.find(bareWarning) != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(count, 2);
}

// The first point an item gives for an owner wins: boss at (1,2) facing t, not (3,4). Missing
// offsets and direction read 0 and empty. Owner names match case by case, and a failed lookup
// leaves point untouched.
TEST_F(PickItem, PickPoints) {
    Load(Pickable("b_table", kSquare,
                  R"(<point owner="worker" direction="l" offs_x="9" offs_y="9"/>)"
                  R"(<point owner="boss" direction="t" offs_x="1" offs_y="2"/>)"
                  R"(<point owner="boss" direction="b" offs_x="3" offs_y="4"/>)") +
         Pickable("a_shelf", kSquare, R"(<point owner="boss"/>)") +
         Pickable("c_lamp", kSquare, R"(<point owner="worker" offs_x="5"/>)"));

    KCPoint point{-1, -1};
    std::string direction = "x";
    EXPECT_TRUE(Pick("b_table").GetPickPoint("boss", point, direction));
    EXPECT_EQ(point, (KCPoint{1, 2}));
    EXPECT_EQ(direction, "t");
    EXPECT_TRUE(Pick("a_shelf").GetPickPoint("boss", point, direction));
    EXPECT_EQ(point, (KCPoint{0, 0}));
    EXPECT_EQ(direction, "");
    point = {-1, -1};
    EXPECT_FALSE(Pick("c_lamp").GetPickPoint("boss", point, direction));
    EXPECT_FALSE(Pick("c_lamp").GetPickPoint("Worker", point, direction));
    EXPECT_EQ(point, (KCPoint{-1, -1}));

    // The mover's picks by ascending item name, each item's first point.
    const std::vector<KCRoutePick> picks = GatherRoutePicks("boss");
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].name, "a_shelf");
    EXPECT_EQ(picks[1].name, "b_table");
    EXPECT_EQ(picks[1].x, 1);
    EXPECT_EQ(picks[1].y, 2);
    EXPECT_EQ(picks[1].direction, "t");
    // Items with no point for the owner, like c_lamp for boss, are left out, and an owner with no
    // points gives an empty list.
    EXPECT_TRUE(GatherRoutePicks("nobody").empty());
}

TEST_F(PickItem, IsClickable) {
    struct Case {
        bool active;
        bool visible;
        bool inside;
        bool clickable;
    };
    const Case cases[] = {
        {true, true, true, true},   {true, true, false, false},  {false, true, true, false},
        {true, false, true, false}, {false, false, true, false},
    };
    // The item is never loaded, so only its active and visible flags and the inside argument
    // decide; all three must hold.
    KCPickItem item;
    for (const Case& c : cases) {
        item.SetActive(c.active);
        item.SetVisible(c.visible);
        EXPECT_EQ(item.IsClickable(c.inside), c.clickable) << c.active << c.visible << c.inside;
    }
}

TEST_F(PickItem, NameMapAndPendingClicks) {
    Load(Pickable("dup", kSquare) + Pickable("dup", kInner) +
         R"(<object class="item" name="plain"/>)");
    ASSERT_EQ(gItemList.size(), 3u);
    // The first of a name stays; plain items are not pick items.
    EXPECT_EQ(FindPickItem("dup"), gItemList[0].get());
    EXPECT_EQ(FindPickItem("plain"), nullptr);
    EXPECT_EQ(FindPickItem("missing"), nullptr);
    EXPECT_EQ(gPickItemMap.size(), 1u);

    KCPickItem& item = Pick("dup");
    EXPECT_EQ(item.GetPendingClicks(), 0);
    item.AddPendingClick();
    item.AddPendingClick();
    EXPECT_EQ(item.GetPendingClicks(), 2);
    item.ClearPendingClicks();
    EXPECT_EQ(item.GetPendingClicks(), 0);

    // Unloading either item of the name removes the entry.
    gItemList[1]->Unload();
    EXPECT_EQ(FindPickItem("dup"), nullptr);
    DeleteAllItems();
    EXPECT_TRUE(gPickItemMap.empty());

    // An item deleted without unloading leaves no entry behind.
    {
        KCPickItem lone;
        lone.LoadFromXml(Parse(R"(<object name="lone"/>)"));
        // Loading an item outside the list is enough to register its name, and destroying it at
        // the end of the block removes the entry.
        EXPECT_EQ(FindPickItem("lone"), &lone);
    }
    EXPECT_EQ(FindPickItem("lone"), nullptr);
}

}  // namespace
