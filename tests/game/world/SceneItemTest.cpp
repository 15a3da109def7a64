/*
 * Tests scene items on the shared fixture. They cover reading an item from its object element, the
 * factory and singleton binding, level states that decide which items take part, and the
 * 127-character cut of names and every reference to them. Also covered are position sums clamped
 * to the int range, the effect part table, scheduled events, idle cycles, skins, and showing
 * through an effect. Items are either owned by the test or created into gItemList, which
 * ResetSceneGlobals clears between rounds and the fixture's TearDown also resets. Time moves only
 * through Update, one fixed step of 0.01 seconds set by the fixture, so delays and timer positions
 * are counted in updates.
 */
#include <climits>
#include <string>
#include <vector>

#include "engine/fx/EffectTimer.h"
#include "game/world/MoveItem.h"
#include "game/world/PickItem.h"
#include "tests/game/world/SceneFixture.h"

using SceneTest::Sequence;

namespace {

// Adds nothing to the shared fixture.
class SceneItem : public SceneTest::SceneTestBase {};

// Counts the timed events that fall due.
class TimedItem : public KCItem {
public:
    // Records each due code in the order it fires.
    void OnTimedEvent(int code) override { mCodes.push_back(code); }
    std::vector<int> mCodes;
};

// An element without attributes leaves every default in place. A later load without "orient" keeps
// the orientation already set, while "pos" and "offs" take signed values.
TEST_F(SceneItem, ReadingKeepsDefaultsAndTakesOrientOnlyWhenPresent) {
    auto bare = ReadItem(R"(<object class="item"/>)");
    EXPECT_EQ(bare->Name(), "");
    EXPECT_EQ(bare->GetPosition(), (KCPoint{0, 0}));
    EXPECT_EQ(bare->GetOffset(), (KCPoint{0, 0}));
    EXPECT_EQ(bare->GetEffect(), nullptr);
    EXPECT_FALSE(bare->IsVisible());
    EXPECT_FALSE(bare->IsActive());

    KCItem item;
    item.SetOrientation("tr", false);
    item.LoadFromXml(Parse(R"(<object name="a" pos_x="5" pos_y="-6" offs_x="7" offs_y="8"/>)"));
    EXPECT_EQ(item.GetOrientation(), "tr");
    EXPECT_EQ(item.GetPosition(), (KCPoint{5, -6}));
    EXPECT_EQ(item.GetOffset(), (KCPoint{7, 8}));
    item.LoadFromXml(Parse(R"(<object name="a" orient="l"/>)"));
    EXPECT_EQ(item.GetOrientation(), "l");

    // Names are cut to 127 characters, as every reference to an item is.
    const std::string longName(200, 'x');
    EXPECT_EQ(ReadItem("<object name=\"" + longName + "\"/>")->Name(), longName.substr(0, 127));

    // An effect name absent from the effect file leaves the item without an effect instead of
    // failing.
    auto unknown = ReadItem(R"(<object name="b" effect="no_such_effect"/>)");
    EXPECT_EQ(unknown->GetEffect(), nullptr);
    auto known = ReadItem(R"(<object name="c" effect="showing"/>)");
    ASSERT_NE(known->GetEffect(), nullptr);
    // A known effect is owned by the item, and its part-table parameter points at the item's own
    // effect block.
    EXPECT_EQ(known->GetEffect()->GetOwner(), known.get());
    EXPECT_EQ(known->GetEffect()->GetParam(kParamPartTable), &known->GetEffectBlock());
}

// Class names match case by case, so "Item" makes no item. The asserts require two items in the
// list, the name lookup to reach the "boss" with pos_x 1, and the boss singleton to be bound to
// the list's second entry.
TEST_F(SceneItem, FactoryKeepsTheFirstItemOfANameAndSkipsUnknownClasses) {
    // Static, because the singleton lambda in the constexpr table captures nothing.
    static KCItem* sBound = nullptr;
    static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem}};
    static constexpr ItemSingletonEntry kSingletons[] = {
        {"boss", [](KCItem* item) { sBound = item; }}};
    CreateItemsFromXml(Parse(R"(<root><objects>
        <object class="item" name="boss" pos_x="1"/>
        <object class="Item" name="x"/>
        <object class="item" name="boss" pos_x="2"/>
      </objects></root>)"),
                       kFactory, kSingletons);
    ASSERT_EQ(gItemList.size(), 2u);
    EXPECT_EQ(FindItem("boss")->GetPosition().mX, 1);
    EXPECT_EQ(sBound, gItemList[1].get());
    EXPECT_EQ(FindItem("x"), nullptr);
    DeleteAllItems();
    // DeleteAllItems empties the list and also clears lookups by name.
    EXPECT_TRUE(gItemList.empty());
    EXPECT_EQ(FindItem("boss"), nullptr);
}

TEST_F(SceneItem, LevelStateDecidesWhoTakesPart) {
    struct Case {
        const char* stop;  // null: no attribute
        bool active;
    };
    // An absent stop or "0" lets the item take part; "1", "true" and an empty value all keep it
    // out.
    const Case cases[] = {{nullptr, true}, {"0", true}, {"1", false}, {"true", false}, {"", false}};
    std::string objects;
    std::string states;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "item" + std::to_string(i);
        objects += "<object class=\"item\" name=\"" + name + "\"/>";
        states += "<object name=\"" + name + "\"" +
                  (cases[i].stop ? std::string(" stop=\"") + cases[i].stop + "\"" : "") + "/>";
    }
    objects += R"(<object class="item" name="unlisted"/>)";
    // The entity parses to a double quote, so the stored name is odd"]name and holds characters
    // that a naive path query would treat as syntax.
    objects += R"(<object class="item" name="odd&quot;]name"/>)";
    // A name longer than 127 characters matches its state, and its references, by its first 127.
    const std::string longName = std::string(127, 'n') + "abc";
    objects += "<object class=\"item\" name=\"" + longName + "\"/>";
    states += "<object name=\"" + longName.substr(0, 127) + "\"/>";
    // Nested below objects, and a second state of the same name that must not win.
    states +=
        R"(<group><object name="odd&quot;]name"/></group><object name="odd&quot;]name" stop="1"/>)";
    CreateScene(objects);
    // Making every item visible first shows that LoadItemStates actively hides the items it leaves
    // out, rather than merely leaving them hidden.
    for (auto& item : gItemList) {
        item->SetVisible(true);
    }
    LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Index i matches case i because the case items are created first, in that order; the
        // extra items follow them.
        EXPECT_EQ(gItemList[i]->IsActive(), cases[i].active) << i;
        EXPECT_EQ(gItemList[i]->IsVisible(), cases[i].active) << i;
    }
    // An item with no level state stays inactive and hidden.
    EXPECT_FALSE(FindItem("unlisted")->IsActive());
    EXPECT_FALSE(FindItem("unlisted")->IsVisible());
    EXPECT_TRUE(FindItem("odd\"]name")->IsActive());
    ASSERT_NE(FindItem(longName.substr(0, 127)), nullptr);
    EXPECT_TRUE(FindItem(longName.substr(0, 127))->IsActive());
}

// Content names an item by its whole name, however long; the item and every reference to it are
// cut to 127 characters, so that each reference still finds it: the item's level state, a pick
// item's cover and paired item, and another item's part naming one of its parts as z-parent.
TEST_F(SceneItem, EveryReferenceFindsALongNameByItsFirst127Characters) {
    static constexpr ItemFactoryEntry kFactory[] = {{"item", &CreateItem}, kPickItemFactoryRow};
    for (const size_t length : {127u, 128u, 200u, 259u, 260u, 300u}) {
        SCOPED_TRACE(length);
        // The name starts with "lid" and is exactly length characters long.
        const std::string name = "lid" + std::string(length - 3, 'n');
        // The lid's region is the square from 40 to 60 inside the base's square from 0 to 100. The
        // base names the lid by its whole name as its cover, as its paired item, and as the
        // z-parent of its cloth.
        const std::string objects =
            "<object class=\"pickable\" name=\"" + name + "\" rgn=\"40 40 60 40 60 60 40 60\">" +
            "<part name=\"table\"/></object>" +
            "<object class=\"pickable\" name=\"base\" rgn=\"0 0 100 0 100 100 0 100\">" +
            "<picks pick=\"" + name + "\"/><select_block pair_item=\"" + name + "\"/>" +
            "<part name=\"cloth\" parent_z=\"" + name + ":table\"/></object>";
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), kFactory);
        LoadItemStates(Parse("<level><objects><object name=\"" + name +
                             "\"/><object name=\"base\"/></objects></level>"));

        KCPickItem* lid = FindPickItem(name.substr(0, 127));
        KCPickItem* base = FindPickItem("base");
        ASSERT_NE(lid, nullptr);
        ASSERT_NE(base, nullptr);
        EXPECT_TRUE(lid->IsActive());
        EXPECT_EQ(base->GetCoverItems(), std::vector<KCPickItem*>{lid});
        EXPECT_EQ(base->GetPairedItems(), std::vector<KCItem*>{lid});
        EXPECT_EQ(base->GetParts().front()->GetZParent(), lid->GetParts().front().get());
        // The cover takes the clicks inside its region.
        lid->SetVisible(true);
        EXPECT_FALSE(base->HitTest({50, 50}));
        EXPECT_TRUE(base->HitTest({10, 10}));
        // Clears the round's items and references before the next length reuses the same names.
        ResetSceneGlobals();
    }
}

// Scene positions at the ends of the int range: the sums of position, offset and part point, and a
// mover's footprint around its point, stop at the ends of the range.
TEST_F(SceneItem, PositionSumsStopAtTheEndsOfTheIntRange) {
    // Position, offset and point are summed as one wide total and clamped once. For x, 2147483647
    // + 1 + 5 is clamped to INT_MAX, but 2147483647 + 1 - 1 is exactly INT_MAX, which shows the
    // offset is not clamped before the point is added.
    auto item = ReadItem(R"(<object name="far" pos_x="2147483647" offs_x="1" pos_y="-2147483648"
        offs_y="-1"><part name="body"/></object>)");
    KCMoveItem mover;
    mover.LoadFromXml(Parse(R"(<object name="mover"><part name="body"/></object>)"));
    const KCItemPart& body = *mover.GetParts().front();
    // UpdatePartOrderPoints has to follow SetPosition to move the footprint. The left end is taken
    // before the second move because GetOrderPoint reflects only the latest update.
    mover.SetPosition({INT_MIN, 0});
    mover.UpdatePartOrderPoints();
    const KCPoint leftmost = body.GetOrderPoint(0);
    mover.SetPosition({INT_MAX, 0});
    mover.UpdatePartOrderPoints();
    const struct {
        const char* what;
        KCPoint actual;
        KCPoint expected;
    } cases[] = {
        {"a point of the item", item->GetScreenPoint({5, -5}), {INT_MAX, INT_MIN}},
        {"the item's own point", item->GetScreenPoint({-1, 1}), {INT_MAX, INT_MIN}},
        {"a footprint's left end at the left edge", leftmost, {INT_MIN, 0}},
        {"a footprint's left end at the right edge", body.GetOrderPoint(0), {INT_MAX - 20, 0}},
        {"a footprint's right end at the right edge", body.GetOrderPoint(2), {INT_MAX, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

// Of sixteen parts, only the first fifteen get a record in the item's block, while each part keeps
// a block of its own holding its one record.
TEST_F(SceneItem, EffectTableHoldsTheFirstFifteenParts) {
    std::string parts;
    for (int i = 0; i < 16; ++i) {
        parts += "<part name=\"p" + std::to_string(i) + "\"/>";
    }
    auto item = ReadItem("<object name=\"many\">" + parts + "</object>");
    ASSERT_EQ(item->GetParts().size(), 16u);
    const EffectPartBlock& block = item->GetEffectBlock();
    EXPECT_EQ(block.mCount, 15);
    for (int i = 0; i < 15; ++i) {
        const KCItemPart& part = *item->GetParts()[static_cast<size_t>(i)];
        EXPECT_EQ(block.mRecords[i].mAlpha, part.GetEffectRecord().mAlpha);
        EXPECT_EQ(part.GetEffectBlock().mCount, 1);
    }
    // Writing through a record reaches the part.
    *block.mRecords[3].mAlpha = 0.25f;
    block.mRecords[3].mOffset->mY = 9;
    EXPECT_EQ(item->GetParts()[3]->GetAlpha(), 0.25f);
    EXPECT_EQ(item->GetParts()[3]->GetEffectOffset().mY, 9);
}

// Making the item visible drops a highlight set before it.
TEST_F(SceneItem, VisibilityClearsTheHighlight) {
    KCItem item;
    item.SetHighlight({1, 2}, true);
    EXPECT_TRUE(item.IsHighlighted());
    item.SetVisible(true);
    EXPECT_FALSE(item.IsHighlighted());
    EXPECT_TRUE(item.IsVisible());
}

// While the item is inactive, thirty updates move the effect timer 30 × 0.01 = 0.3. That is below
// the cycle's 10, so it does not wrap. The animation stays put and the 0.005 s event stays pending
// although its time has passed. After activation, a single update fires code 3 and advances the
// animation.
TEST_F(SceneItem, InactiveItemAdvancesItsEffectOnly) {
    WriteAnm("body", {Sequence("bodyrun", 4, 8, kAnmLoop)});
    TimedItem item;
    item.LoadFromXml(Parse(R"(<object name="t" effect="ticking"><part name="body"/></object>)"));
    item.SetVisible(true);
    ASSERT_TRUE(item.StartAnimation("run"));
    item.ScheduleEvent(0.005f, 3);
    item.TriggerEffect("go");
    KCTimer* timer = item.GetEffect()->GetTimer(0);
    ASSERT_NE(timer, nullptr);
    KCAnimController* animation = item.GetParts()[0]->GetAnimation();
    const double start = animation->GetTimer().GetPosition();
    for (int i = 0; i < 30; ++i) {
        item.Update();
    }
    EXPECT_NEAR(timer->GetPosition(), 0.3, 1e-4);
    EXPECT_EQ(animation->GetTimer().GetPosition(), start);
    EXPECT_TRUE(item.mCodes.empty());
    EXPECT_TRUE(item.HasScheduledEvent());

    item.SetActive(true);
    item.Update();
    EXPECT_GT(animation->GetTimer().GetPosition(), start);
    EXPECT_EQ(item.mCodes, std::vector<int>{3});
}

TEST_F(SceneItem, ScheduledDelays) {
    struct Case {
        float delay;
        int firesOnUpdate;  // 0: never
    };
    // A negative delay, as a negative wash time gives, fires at once rather than never.
    const Case cases[] = {{0.0f, 0}, {0.015f, 2}, {-1.0f, 1}};
    for (const Case& c : cases) {
        TimedItem item;
        item.SetActive(true);
        item.SetVisible(true);
        item.ScheduleEvent(c.delay, 42);
        // Only a zero delay leaves no event pending.
        EXPECT_EQ(item.HasScheduledEvent(), c.delay != 0.0f);
        int firedOn = 0;
        for (int update = 1; update <= 10; ++update) {
            item.Update();
            // Notes the first update that fires; the size check below makes sure it fires only
            // once.
            if (!item.mCodes.empty() && firedOn == 0) {
                firedOn = update;
            }
        }
        EXPECT_EQ(firedOn, c.firesOnUpdate) << c.delay;
        EXPECT_EQ(item.mCodes.size(), c.firesOnUpdate != 0 ? 1u : 0u) << c.delay;
        EXPECT_FALSE(item.HasScheduledEvent()) << c.delay;
    }
}

// The index counts only parts of the same name, in document order, and names match case by case.
TEST_F(SceneItem, FindPartAndNamePrefix) {
    auto item = ReadItem(R"(<object name="table01">
        <part name="checkmark"/><part name="top"/><part name="checkmark"/></object>)");
    EXPECT_EQ(item->FindPart("checkmark", 0), item->GetParts()[0].get());
    EXPECT_EQ(item->FindPart("checkmark", 1), item->GetParts()[2].get());
    EXPECT_EQ(item->FindPart("checkmark", 2), nullptr);
    EXPECT_EQ(item->FindPart("Checkmark", 0), nullptr);

    struct Case {
        const char* text;
        bool starts;
    };
    // The prefix test is case-sensitive and anchored at the start: an empty prefix and the whole
    // name match, while a longer text or an inner substring do not.
    const Case cases[] = {{"", true},          {"table", true},  {"table01", true},
                          {"table012", false}, {"Table", false}, {"able", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(item->NameStartsWith(c.text), c.starts) << c.text;
    }
}

// The sequence name joins part, skin, orientation and animation: "body" + "red" + "b" + "idle"
// gives "bodyredbidle". That sequence's two frames at rate 4 give the longest length of 0.5 s.
TEST_F(SceneItem, StartAnimationWithoutASequenceStillReskinsTheParts) {
    WriteAnm("body", {Sequence("bodyredbidle", 2, 4, kAnmLoop, "anm\\red.png"),
                      Sequence("bodybluebidle", 2, 4, kAnmLoop, "anm\\blue.png")});
    auto item = ReadItem(R"(<object name="a" orient="b"><part name="body"/></object>)");
    item->SetSkin("red", false);
    float longest = 0.0f;
    ASSERT_TRUE(item->StartAnimation("idle", &longest));
    EXPECT_EQ(longest, 0.5f);
    EXPECT_EQ(item->GetCurrentAnimation(), "idle");

    item->SetSkin("blue", false);
    // A missing or empty animation name fails and keeps "idle" as the current animation. The part
    // still carries skin "blue" and orientation "b", and anm\blue.png has been requested exactly
    // once across both calls.
    for (const char* name : {"missing", ""}) {
        EXPECT_FALSE(item->StartAnimation(name, &longest)) << name;
        EXPECT_EQ(item->GetCurrentAnimation(), "idle");
        EXPECT_EQ(item->GetParts()[0]->GetSkin(), "blue");
        EXPECT_EQ(item->GetParts()[0]->GetOrientation(), "b");
    }
    EXPECT_EQ(mImages.mLoads["anm\\blue.png"], 1);
}

// A second AddIdleAnimation of the same name replaces the record, so the armed pause falls within
// the second range of 0.1 to 0.2.
TEST_F(SceneItem, IdleCyclePausesReplaysAndRearms) {
    WriteAnm("body",
             {Sequence("bodywave01", 4, 8, kAnmOnce), Sequence("bodywave02", 4, 8, kAnmOnce)});
    KCItem item;
    item.LoadFromXml(Parse(R"(<object name="a"><part name="body"/></object>)"));
    item.SetVisible(true);
    item.SetActive(true);
    item.AddIdleAnimation("wave", 1, 0.05f, 0.1f);
    item.AddIdleAnimation("wave", 1, 0.1f, 0.2f);  // replaces the record
    ASSERT_EQ(item.GetIdleAnimations().size(), 1u);
    ASSERT_TRUE(item.StartAnimation("wave"));
    EXPECT_TRUE(item.IsIdleRunning());
    EXPECT_GE(item.GetIdleTimer(), 0.1f);
    EXPECT_LE(item.GetIdleTimer(), 0.2f);

    KCAnimController* animation = item.GetParts()[0]->GetAnimation();
    // The part runs to the idle frame and holds there; the hold re-arms the pause.
    int updates = 0;
    // The update counts of 100, 200 and 300 are bounds that keep a broken cycle from looping
    // forever.
    while (animation->GetState() != kAnimHeld && updates < 100) {
        item.Update();
        ++updates;
    }
    ASSERT_EQ(animation->GetState(), kAnimHeld);
    EXPECT_EQ(animation->GetCurrentFrameIndex(), 1);
    EXPECT_TRUE(item.IsIdleRunning());

    // The pause runs out: the animation plays again from where it held.
    while (item.IsIdleRunning() && updates < 200) {
        item.Update();
        ++updates;
    }
    ASSERT_FALSE(item.IsIdleRunning());
    EXPECT_EQ(animation->GetState(), kAnimPlaying);

    // Its end arms the next pause.
    while (!item.IsIdleRunning() && updates < 300) {
        item.Update();
        ++updates;
    }
    EXPECT_TRUE(item.IsIdleRunning());
    EXPECT_EQ(item.GetCurrentIdle(), "wave");
    EXPECT_GE(item.GetIdleTimer(), 0.1f);
    EXPECT_LE(item.GetIdleTimer(), 0.2f);

    item.RemoveIdleAnimation("wave");
    EXPECT_TRUE(item.GetIdleAnimations().empty());
}

// Without an effect, Show sets the item and its parts visible or hidden directly.
TEST_F(SceneItem, ShowLeavesShowingToAnEffectThatHasIt) {
    auto plain = ReadItem(R"(<object name="a"><part name="p"/></object>)");
    plain->GetParts()[0]->SetVisible(false);
    plain->Show(true);
    EXPECT_TRUE(plain->IsVisible());
    EXPECT_TRUE(plain->GetParts()[0]->IsVisible());
    plain->Show(false);
    EXPECT_FALSE(plain->IsVisible());
    EXPECT_FALSE(plain->GetParts()[0]->IsVisible());

    auto effected = ReadItem(R"(<object name="b" effect="showing"><part name="p"/></object>)");
    effected->GetParts()[0]->SetVisible(false);
    // With an effect that has "onshow", activation starts that effect's timer and leaves the item
    // and its part hidden.
    effected->Activate(true);
    EXPECT_FALSE(effected->IsVisible());
    EXPECT_FALSE(effected->GetParts()[0]->IsVisible());
    EXPECT_TRUE(effected->GetEffect()->GetTimer(0)->IsRunning());
}

// An item without an owner refuses to interact with either value of the flag.
TEST_F(SceneItem, BaseInteractRefusesWithoutAnOwner) {
    KCItem place;
    KCItem mover;
    EXPECT_FALSE(place.Interact(&mover, true));
    EXPECT_FALSE(place.Interact(&mover, false));
}

}  // namespace
