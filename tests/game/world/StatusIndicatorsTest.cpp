/*
 * Tests the indicators that follow clients and workers on the board: the client mood meter with
 * points, tint and face, the worker tidiness meter, and the wish bubble with its production
 * picture. Before each test the fixture installs effect callbacks that record message names,
 * rewrites the effect file so the "status" effect calls them, loads the client and worker levels
 * from kLevels, installs a freeze hook and writes an animation file for every part. Build creates
 * the scene from XML, using FakeOwner for the clients and workers, gives every object a level
 * state and activates it. Tests then change the owner's fields or the freeze flag, call
 * UpdateItems and read back animations, tints and the recorded messages.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/fx/EffectCallbacks.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/ClientParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/StatDetail.h"
#include "game/world/StatSrc.h"
#include "game/world/StatusIndicators.h"
#include "game/world/WorkerParams.h"
#include "platform/Log.h"
#include "tests/game/world/SceneFixture.h"

namespace {

// A client or worker as its indicators see it.
class FakeOwner : public KCItem, public KIStatSrc, public KIStatDetail {
public:
    bool IsPresent() const override { return present; }
    bool IsBusy() const override { return false; }
    bool IsFlagged() const override { return false; }
    // Leaves out untouched and returns false when hasGauge is off, so a test can drop the gauge
    // without changing its value.
    bool GetGauge(float& out) const override {
        if (hasGauge) {
            out = gauge;
        }
        return hasGauge;
    }
    // An empty text counts as no text, which keeps the bubble closed until a test sets one.
    bool GetBubbleText(std::string& out) const override {
        if (!text.empty()) {
            out = text;
        }
        return !text.empty();
    }
    // Always succeeds, so the bubble part's animation is whatever style the test sets.
    bool GetBubbleStyle(std::string& out) const override {
        out = style;
        return true;
    }
    bool GetProductCode(std::string&) const override { return false; }
    bool IsVip() const override { return vip; }
    float GetWorkProgress() const override { return progress; }

    // The defaults give a present client with a full gauge of 100, no bubble text, the client
    // bubble style, no VIP flag and a negative work progress.
    bool present = true;
    bool hasGauge = true;
    float gauge = 100.0f;
    std::string text;
    std::string style = "client";
    bool vip = false;
    float progress = -1.0f;
};

// Used by the "owner" row of the factory in Build.
std::unique_ptr<KCItem> CreateFakeOwner() {
    return std::make_unique<FakeOwner>();
}

// The effect messages the indicators sent, in order.
std::vector<std::string> gMessages;

// Indexed by RecordMessage's template argument, so the order here must match the order in
// kRecorders.
constexpr const char* kMessageNames[] = {"shake_start",       "shake_stop",
                                         "product_highlight", "hide_product_highlight",
                                         "on_blink_hp",       "off_blink_hp"};
// One instantiation per message, so each callback pointer appends its own name to gMessages and
// returns 1.
template <int I>
int RecordMessage(KCEffect*) {
    gMessages.push_back(kMessageNames[I]);
    return 1;
}
// Pairs each effect message name with its recorder; SetUp installs the table and TearDown replaces
// it with an empty one.
constexpr KCEffectCallback kRecorders[] = {
    EffectCallback("shake_start", &RecordMessage<0>),
    EffectCallback("shake_stop", &RecordMessage<1>),
    EffectCallback("product_highlight", &RecordMessage<2>),
    EffectCallback("hide_product_highlight", &RecordMessage<3>),
    EffectCallback("on_blink_hp", &RecordMessage<4>),
    EffectCallback("off_blink_hp", &RecordMessage<5>),
};

// The "status" effect named by the indicators in the scenes below, with one message per recorder,
// each sent as a call.
const char* const kStatusEffect = R"(<?xml version="1.0"?>
<effects><effect name="status"><messages>
  <message name="shake_start" timer_id="shake_start" command="call"/>
  <message name="shake_stop" timer_id="shake_stop" command="call"/>
  <message name="product_highlight" timer_id="product_highlight" command="call"/>
  <message name="hide_product_highlight" timer_id="hide_product_highlight" command="call"/>
  <message name="on_blink_hp" timer_id="on_blink_hp" command="call"/>
  <message name="off_blink_hp" timer_id="off_blink_hp" command="call"/>
</messages></effect></effects>
)";

// Clients use 70, 40 and 20 and workers use 60, 30 and 20; the test tables take their thresholds
// from these numbers.
const char* const kLevels = R"(<game>
  <clients patience_g_level="70" patience_y_level="40" patience_r_level="20"/>
  <workers tidiness_g_level="60" tidiness_y_level="30" tidiness_r_level="20"/>
</game>)";

// Lets each test switch the freeze on and off through mRules.frozen.
class FreezeRules : public RulesHooks {
public:
    bool IsFreezeRunning() const override { return frozen; }
    bool frozen = false;
};

class StatusIndicators : public SceneTest::SceneTestBase {
protected:
    // The effect file is closed, rewritten in the test folder and opened again, so the indicators
    // read the status effect above and not one left by an earlier test.
    void SetUp() override {
        SceneTest::SceneTestBase::SetUp();
        SetEffectCallbacks(kRecorders);
        CloseEffectFile();
        mFolder.Write("cfg/effect.xml", std::string(kStatusEffect));
        OpenEffectFile();
        InstallRulesHooks(&mRules);
        LoadClientParams(Parse(kLevels));
        LoadWorkerParams(Parse(kLevels));
        // gMessages is a global, so anything recorded during setup or by an earlier test is
        // dropped here.
        gMessages.clear();
        WriteSequences();
    }
    void TearDown() override {
        // Tests point gBoss at a local KCBoss that is destroyed when the test ends, so the pointer
        // is cleared here.
        gBoss = nullptr;
        // Loads both parameter sets from an empty game element, in place of the kLevels load in
        // SetUp.
        LoadClientParams(Parse("<game/>"));
        LoadWorkerParams(Parse("<game/>"));
        InstallRulesHooks(nullptr);
        SetEffectCallbacks({});
        SceneTest::SceneTestBase::TearDown();
    }

    // Each part's sequences, named after the part and the animation.
    void WriteSequences() {
        // Gives each part one looping sequence per name, named part plus name, for example
        // "status_bubble" plus "client_active", with one frame unless a count is passed.
        auto write = [this](const std::string& part, const std::vector<std::string>& names,
                            int frames = 1) {
            std::vector<KCAnmSequence> sequences;
            for (const std::string& name : names) {
                sequences.push_back(SceneTest::Sequence(part + name, frames, 10, kAnmLoop));
            }
            WriteAnm(part, sequences);
        };
        std::vector<std::string> points;
        // Writes the point names 0 to 12 with two digits: 3 gives "point03idle" and 12 gives
        // "point12idle".
        for (int i = 0; i <= 12; ++i) {
            points.push_back((i < 10 ? "point0" : "point") + std::to_string(i) + "idle");
        }
        write("status_hp_client", points);
        write("status_hp_worker", points);
        write("status_hp_client_back", {"idle"});
        write("status_hp_worker_back", {"idle"});
        write("status_hp_client_smile",
              {"greenidle", "yellowidle", "redidle", "freezeidle", "vip_greenidle",
               "vip_yellowidle", "vip_redidle", "vip_freezeidle"});
        write("status_bubble", {"client", "client_active", "worker", "worker_active"});
        // Eleven frames let the worker test stage the production picture over frames 0 to 10.
        write("status_production", {"ready", "think", "0400", "0500", "scandal", "working", "tea"},
              11);
    }

    // The scene of these objects, each with a state in the level, activated.
    void Build(const std::string& objects) {
        // Maps the class attribute in the scene XML to a creator; "owner" makes a FakeOwner and
        // "item" makes an object that is not a status source.
        static constexpr ItemFactoryEntry kFactory[] = {
            {"owner", &CreateFakeOwner},
            {"item", &CreateItem},
            {"status_bubble", &CreateStatusBubble},
            {"status_hp_worker", &CreateStatusHpWorker},
            {"status_hp_client", &CreateStatusHpClient}};
        CreateItemsFromXml(Parse("<root><objects>" + objects + "</objects></root>"), kFactory);
        // Gives every created item an empty state keyed by its name, so LoadItemStates finds one
        // for each item before ActivateItems.
        std::string states;
        for (auto& item : gItemList) {
            states += "<object name=\"" + item->Name() + "\"/>";
        }
        LoadItemStates(Parse("<level><objects>" + states + "</objects></level>"));
        ActivateItems();
    }
    // Finds an item by name and casts it to the expected type, with the name in the failure
    // message.
    template <class T>
    T& Item(const std::string& name) {
        T* item = dynamic_cast<T*>(FindItem(name));
        EXPECT_NE(item, nullptr) << name;
        return *item;
    }
    FakeOwner& Owner(const std::string& name) { return Item<FakeOwner>(name); }
    // Returns the recorded messages and empties the list, so each step checks only the messages of
    // its own update.
    std::vector<std::string> TakeMessages() { return std::exchange(gMessages, {}); }
    // The one message expected, or none for null.
    static std::vector<std::string> Messages(const char* message) {
        return message != nullptr ? std::vector<std::string>{message} : std::vector<std::string>{};
    }

    // Installed as the rules hooks in SetUp and removed in TearDown.
    FreezeRules mRules;
};

// A client, its mood meter and its wish bubble; each indicator's name ends in the owner's name,
// and both use the status effect.
const char* const kClientScene =
    R"(<object class="owner" name="client01" pos_x="120" pos_y="340"/>
    <object class="status_hp_client" name="status_hp_client01" effect="status">
      <part name="status_hp_client"/><part name="status_hp_client_back"/>
      <part name="status_hp_client_smile"/></object>
    <object class="status_bubble" name="status_bubble_client01" effect="status">
      <part name="status_bubble"/><part name="status_production"/></object>)";

// A worker with its tidiness meter and its bubble, built like the client scene but without a face
// part.
const char* const kWorkerScene =
    R"(<object class="owner" name="worker01" pos_x="500" pos_y="260"/>
    <object class="status_hp_worker" name="status_hp_worker01" effect="status">
      <part name="status_hp_worker"/><part name="status_hp_worker_back"/></object>
    <object class="status_bubble" name="status_bubble_worker01" effect="status">
      <part name="status_bubble"/><part name="status_production"/></object>)";

// Searches the global ItemFactory rows by class name and checks each indicator class creates the
// matching type.
TEST_F(StatusIndicators, FactoryRowsMakeTheIndicators) {
    auto make = [](const char* className) -> std::unique_ptr<KCItem> {
        for (const ItemFactoryEntry& row : ItemFactory) {
            if (std::string(row.mClassName) == className) {
                return row.mCreate();
            }
        }
        return nullptr;
    };
    EXPECT_NE(dynamic_cast<KCStatus_Bubble*>(make("status_bubble").get()), nullptr);
    EXPECT_NE(dynamic_cast<KCStatus_HP_Worker*>(make("status_hp_worker").get()), nullptr);
    EXPECT_NE(dynamic_cast<KCStatus_HP_Client*>(make("status_hp_client").get()), nullptr);
}

// The expected owners follow each indicator's name after its prefix, so
// "status_bubble_client_sit02" belongs to "client_sit02"; the source is the owner's KIStatSrc side
// and the position is the owner's.
TEST_F(StatusIndicators, OwnersAreFoundByNameAndFollowed) {
    Build(std::string(kClientScene) + kWorkerScene +
          R"(<object class="owner" name="client_sit02" pos_x="7" pos_y="9"/>
          <object class="status_bubble" name="status_bubble_client_sit02"/>)");
    struct Case {
        const char* indicator;
        const char* owner;
    };
    const Case cases[] = {{"status_hp_client01", "client01"},
                          {"status_bubble_client01", "client01"},
                          {"status_hp_worker01", "worker01"},
                          {"status_bubble_worker01", "worker01"},
                          {"status_bubble_client_sit02", "client_sit02"}};
    for (const Case& c : cases) {
        auto& indicator = Item<KCStatusItem>(c.indicator);
        EXPECT_EQ(indicator.GetOwner(), FindItem(c.owner)) << c.indicator;
        EXPECT_EQ(indicator.GetSource(), dynamic_cast<KIStatSrc*>(FindItem(c.owner)));
        EXPECT_EQ(indicator.GetPosition(), FindItem(c.owner)->GetPosition()) << c.indicator;
    }
}

// Covers an owner that does not exist, an owner that is not a status source and a name that leaves
// no owner name; three updates, a second activation and a LoadState still produce one error line
// each.
TEST_F(StatusIndicators, WithoutOwnerStaysHiddenAndLogsOnce) {
    Plat::LogCapture log;
    // client05 and worker05 are missing; client06 is no status source; the last names none.
    Build(R"(<object class="item" name="client06"/>
        <object class="status_hp_client" name="status_hp_client05">
          <part name="status_hp_client"/><part name="status_hp_client_smile"/></object>
        <object class="status_hp_client" name="status_hp_client06"/>
        <object class="status_hp_worker" name="status_hp_worker05">
          <part name="status_hp_worker"/></object>
        <object class="status_bubble" name="status_bubble_client05">
          <part name="status_production"/></object>
        <object class="status_bubble" name="status_bubble_other"/>)");
    for (int i = 0; i < 3; ++i) {
        UpdateItems();
    }
    // Activating again retries the owner lookup, which must still fail without logging again.
    ActivateItems();
    UpdateItems();
    const char* const names[] = {"status_hp_client05", "status_hp_client06", "status_hp_worker05",
                                 "status_bubble_client05", "status_bubble_other"};
    for (const char* name : names) {
        KCItem* item = FindItem(name);
        EXPECT_FALSE(item->IsVisible()) << name;
        EXPECT_EQ(dynamic_cast<KCStatusItem*>(item)->GetOwner(), nullptr) << name;
        item->LoadState(Parse("<object/>"));  // a second miss is not logged again
    }
    const std::vector<std::string> lines = log.Lines();
    auto count = [&lines](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(), [&text](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    };
    EXPECT_EQ(count("ERROR: Status item 'status_hp_client05' has no owner 'client05'"), 1);
    EXPECT_EQ(count("ERROR: Status item 'status_hp_client06' has no owner 'client06'"), 1);
    EXPECT_EQ(count("ERROR: Status item 'status_hp_worker05' has no owner 'worker05'"), 1);
    EXPECT_EQ(count("ERROR: Status item 'status_bubble_client05' has no owner 'client05'"), 1);
    EXPECT_EQ(count("ERROR: Status item 'status_bubble_other' has no owner ''"), 1);
    // An indicator without an owner sends no effect messages and leaves its HP part without an
    // animation.
    EXPECT_TRUE(gMessages.empty());
    EXPECT_EQ(FindItem("status_hp_client05")->GetParts()[0]->GetCurrentAnimation(), "");
}

TEST_F(StatusIndicators, MoodPointsColoursAndFacesFollowThePatience) {
    Build(kClientScene);
    auto& hp = Item<KCStatus_HP_Client>("status_hp_client01");
    FakeOwner& client = Owner("client01");
    EXPECT_TRUE(hp.IsVisible());
    struct Case {
        float p;
        int points;
        const char* mood;
        uint32_t colour;
    };
    // g = 70, y = 40, r = 20: green from 70 (6 from 90, 5 from 80), yellow from 40 (3 from 55).
    const Case cases[] = {
        {100.0f, 6, "greenidle", kStatusGreen},  {90.0f, 6, "greenidle", kStatusGreen},
        {89.9f, 5, "greenidle", kStatusGreen},   {80.0f, 5, "greenidle", kStatusGreen},
        {79.9f, 4, "greenidle", kStatusGreen},   {70.0f, 4, "greenidle", kStatusGreen},
        {69.9f, 3, "yellowidle", kStatusYellow}, {55.0f, 3, "yellowidle", kStatusYellow},
        {54.9f, 2, "yellowidle", kStatusYellow}, {40.0f, 2, "yellowidle", kStatusYellow},
        {39.9f, 1, "redidle", kStatusRed},       {20.0f, 1, "redidle", kStatusRed},
        {19.9f, 0, "redidle", kStatusRed},       {-3.0f, 0, "redidle", kStatusRed},
    };
    // Each case sets the gauge and updates once; the points, the points animation, the face and
    // the tint are all read after that single update.
    for (const Case& c : cases) {
        client.gauge = c.p;
        UpdateItems();
        // The client's points stay below 10, so one leading zero gives names such as
        // "point06idle".
        const std::string points = "point0" + std::to_string(c.points) + "idle";
        EXPECT_EQ(hp.GetLastPoints(), c.points) << c.p;
        EXPECT_EQ(hp.GetHpPart()->GetCurrentAnimation(), points) << c.p;
        EXPECT_EQ(hp.GetMoodPart()->GetCurrentAnimation(), c.mood) << c.p;
        EXPECT_EQ(hp.GetHpPart()->GetTint(), c.colour) << c.p;
    }
}

// Freezing turns the tint to kStatusIce and the face to its freeze form, while the points still
// follow the gauge: 95 gives 6 and 10 gives 0 even when frozen; VIP adds the "vip_" prefix to
// every face.
TEST_F(StatusIndicators, VipAndFreezeMoods) {
    Build(kClientScene);
    auto& hp = Item<KCStatus_HP_Client>("status_hp_client01");
    FakeOwner& client = Owner("client01");
    struct Case {
        bool vip;
        bool frozen;
        float p;
        const char* mood;
        uint32_t colour;
        int points;
    };
    const Case cases[] = {
        {true, false, 95.0f, "vip_greenidle", kStatusGreen, 6},
        {true, false, 50.0f, "vip_yellowidle", kStatusYellow, 2},
        {true, false, 10.0f, "vip_redidle", kStatusRed, 0},
        {true, true, 10.0f, "vip_freezeidle", kStatusIce, 0},
        {false, true, 95.0f, "freezeidle", kStatusIce, 6},
        {false, false, 95.0f, "greenidle", kStatusGreen, 6},
    };
    for (const Case& c : cases) {
        client.vip = c.vip;
        mRules.frozen = c.frozen;
        client.gauge = c.p;
        UpdateItems();
        EXPECT_EQ(hp.GetMoodPart()->GetCurrentAnimation(), c.mood) << c.mood;
        EXPECT_EQ(hp.GetHpPart()->GetTint(), c.colour) << c.mood;
        EXPECT_EQ(hp.GetLastPoints(), c.points) << c.mood;
    }
}

// The meter is visible only while the client is present, is not shown while the client has no
// gauge, and is hidden at once when activated with the client away.
TEST_F(StatusIndicators, MoodShowsOnlyWhileTheClientIsPresentWithAGauge) {
    Build(kClientScene);
    FakeOwner* client = &Owner("client01");
    auto& hp = Item<KCStatus_HP_Client>("status_hp_client01");
    client->present = false;
    UpdateItems();
    EXPECT_FALSE(hp.IsVisible());
    client->present = true;
    UpdateItems();
    EXPECT_TRUE(hp.IsVisible());
    client->hasGauge = false;
    UpdateItems();
    EXPECT_FALSE(hp.IsShown());
    // Activation with the client away hides it at once.
    client->hasGauge = true;
    UpdateItems();
    client->present = false;
    hp.Activate(true);
    EXPECT_FALSE(hp.IsVisible());
}

TEST_F(StatusIndicators, MoodBlinksWhileBelowTheRedLevel) {
    Build(kClientScene);
    FakeOwner& client = Owner("client01");
    struct Step {
        float p;
        const char* message;  // null: none
    };
    // r = 20; landing exactly on the level counts as leaving the zone below it.
    const Step steps[] = {{50.0f, nullptr},        {19.9f, "on_blink_hp"}, {10.0f, nullptr},
                          {25.0f, "off_blink_hp"}, {20.0f, nullptr},       {19.99f, "on_blink_hp"},
                          {20.0f, "off_blink_hp"}, {20.0f, nullptr}};
    // Messages go out only when the gauge crosses the level: 50 sends nothing, 19.9 turns the
    // blink on, 10 stays inside, 25 turns it off, 20 is already outside, 19.99 turns it on, and
    // the first 20 turns it off.
    for (const Step& step : steps) {
        client.gauge = step.p;
        UpdateItems();
        EXPECT_EQ(TakeMessages(), Messages(step.message)) << step.p;
    }
}

TEST_F(StatusIndicators, WorkerPointsUseASinglePrecisionQuotient) {
    Build(kWorkerScene);
    auto& hp = Item<KCStatus_HP_Worker>("status_hp_worker01");
    FakeOwner& worker = Owner("worker01");
    EXPECT_TRUE(hp.IsVisible());
    struct Case {
        float t;
        int points;
    };
    const Case cases[] = {{100.0f, 12}, {75.0f, 9}, {50.0f, 6}, {25.0f, 3},
                          {50.1f, 7},   {0.5f, 1},  {0.0f, 0}};
    for (const Case& c : cases) {
        worker.gauge = c.t;
        UpdateItems();
        char name[16];
        // %02d pads to two digits, matching the names written for point00 to point12.
        std::snprintf(name, sizeof(name), "point%02didle", c.points);
        EXPECT_EQ(hp.GetLastPoints(), c.points) << c.t;
        EXPECT_EQ(hp.GetHpPart()->GetCurrentAnimation(), name) << c.t;
        EXPECT_EQ(TidinessPoints(c.t), c.points) << c.t;
    }
}

TEST_F(StatusIndicators, WorkerColoursAndBlinks) {
    Build(kWorkerScene);
    auto& hp = Item<KCStatus_HP_Worker>("status_hp_worker01");
    FakeOwner& worker = Owner("worker01");
    struct Step {
        float t;
        bool frozen;
        uint32_t colour;
        const char* message;
    };
    // g = 60, y = 30, r = 20: the colours are strictly above their levels; the blink zone is
    // at or below r.
    const Step steps[] = {
        {61.0f, false, kStatusGreen, nullptr},     {60.0f, false, kStatusYellow, nullptr},
        {30.5f, false, kStatusYellow, nullptr},    {30.0f, false, kStatusRed, nullptr},
        {20.0f, false, kStatusRed, "on_blink_hp"}, {15.0f, false, kStatusRed, nullptr},
        {20.0f, false, kStatusRed, nullptr},       {25.0f, false, kStatusRed, "off_blink_hp"},
        {15.0f, true, kStatusIce, "on_blink_hp"},  {90.0f, true, kStatusIce, "off_blink_hp"},
    };
    // Unlike the client meter, the worker blink zone includes the level itself, so landing on 20
    // turns the blink on, and the freeze turns the tint to kStatusIce in any zone.
    for (const Step& step : steps) {
        worker.gauge = step.t;
        mRules.frozen = step.frozen;
        UpdateItems();
        EXPECT_EQ(hp.GetHpPart()->GetTint(), step.colour) << step.t;
        EXPECT_EQ(TakeMessages(), Messages(step.message)) << step.t;
    }
    // Without a gauge (an inactive worker) nothing changes.
    worker.hasGauge = false;
    worker.gauge = 0.0f;
    UpdateItems();
    // The last gauge applied was 90, which gives 10.8 rounded up to 11; a gauge of 0 would have
    // given 0 points.
    EXPECT_EQ(hp.GetLastPoints(), 11);
}

// The first text opens the bubble in the same update; each later change closes it for one update
// and reopens it with the new text on the next.
TEST_F(StatusIndicators, BubbleClosesForOneUpdateAtEachChange) {
    Build(kClientScene);
    auto& bubble = Item<KCStatus_Bubble>("status_bubble_client01");
    FakeOwner& client = Owner("client01");
    EXPECT_FALSE(bubble.IsVisible());
    UpdateItems();  // no text yet
    EXPECT_FALSE(bubble.IsVisible());
    // Each text is also an animation name of status_production, so the picture follows the text.
    for (const char* text : {"ready", "think", "0400"}) {
        client.text = text;
        UpdateItems();
        if (std::string(text) != "ready") {
            EXPECT_FALSE(bubble.IsVisible()) << text;
            EXPECT_FALSE(bubble.IsOpen()) << text;
            UpdateItems();
        }
        EXPECT_TRUE(bubble.IsVisible()) << text;
        EXPECT_TRUE(bubble.IsOpen()) << text;
        EXPECT_EQ(bubble.GetLastText(), text);
        EXPECT_EQ(bubble.GetProductionPart()->GetCurrentAnimation(), text);
        EXPECT_EQ(bubble.GetBubblePart()->GetCurrentAnimation(), "client");
        UpdateItems();
        EXPECT_TRUE(bubble.IsOpen()) << text;
    }
    // Each close tells the effect to stop the highlight and the shaking.
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"hide_product_highlight", "shake_stop",
                                                        "hide_product_highlight", "shake_stop"}));
    // Once the client leaves, the bubble is hidden within two updates.
    client.present = false;
    UpdateItems();
    UpdateItems();
    EXPECT_FALSE(bubble.IsVisible());
}

// The bubble turns "client_active" and sends "product_highlight" when the boss's product code or
// second hand matches the wish: 0500 does not match, 0400 does, a second hand of 0400 keeps it
// active without a new message, and clearing both hides the highlight.
TEST_F(StatusIndicators, BubbleIsActiveWhileTheBossHoldsTheWish) {
    Build(kClientScene);
    auto& bubble = Item<KCStatus_Bubble>("status_bubble_client01");
    FakeOwner& client = Owner("client01");
    // A local boss; TearDown clears gBoss before it is destroyed.
    KCBoss boss;
    gBoss = &boss;
    client.text = "0400";
    UpdateItems();
    EXPECT_EQ(bubble.GetBubblePart()->GetCurrentAnimation(), "client");
    struct Step {
        const char* first;
        const char* second;
        const char* style;
        const char* message;
    };
    const Step steps[] = {
        {"0500", "", "client", nullptr},
        {"0400", "", "client_active", "product_highlight"},
        {"0500", "0400", "client_active", nullptr},
        {"", "", "client", "hide_product_highlight"},
    };
    for (const Step& step : steps) {
        boss.productCode = step.first;
        boss.SetSecondHand(step.second);
        UpdateItems();
        EXPECT_EQ(bubble.GetBubblePart()->GetCurrentAnimation(), step.style) << step.first;
        EXPECT_EQ(bubble.GetProductionPart()->GetCurrentAnimation(), "0400");
        EXPECT_EQ(TakeMessages(), Messages(step.message)) << step.first << "," << step.second;
    }
    // The wish leaving with the client closes the bubble without a highlight.
    boss.productCode = "0400";
    UpdateItems();
    client.text.clear();
    UpdateItems();
    EXPECT_FALSE(bubble.IsVisible());
    EXPECT_FALSE(bubble.IsHighlightOn());
    // A new text while the boss still holds "0400" matches nothing, so the bubble opens plain and
    // sends no message.
    client.text = "think";
    // Drops the messages sent by the close, so only the reopening is checked.
    TakeMessages();
    UpdateItems();
    EXPECT_EQ(bubble.GetBubblePart()->GetCurrentAnimation(), "client");
    EXPECT_TRUE(TakeMessages().empty());
}

TEST_F(StatusIndicators, ScandalShakesWithoutChangingTheText) {
    Build(kClientScene);
    auto& bubble = Item<KCStatus_Bubble>("status_bubble_client01");
    FakeOwner& client = Owner("client01");
    KCBoss boss;
    gBoss = &boss;
    boss.productCode = "0400";
    client.text = "0400";
    // Two updates leave the bubble open and highlighted, which the assert checks before the
    // messages are dropped.
    UpdateItems();
    UpdateItems();
    ASSERT_TRUE(bubble.IsHighlightOn());
    TakeMessages();
    // The scandal shakes the open bubble and shows its picture, but the last text stays "0400" and
    // the highlight is hidden.
    client.text = "scandal";
    UpdateItems();
    EXPECT_TRUE(bubble.IsOpen());
    EXPECT_TRUE(bubble.IsShaking());
    EXPECT_FALSE(bubble.IsHighlightOn());
    EXPECT_EQ(bubble.GetLastText(), "0400");
    EXPECT_EQ(bubble.GetProductionPart()->GetCurrentAnimation(), "scandal");
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"shake_start", "hide_product_highlight"}));
    // A second update with the same scandal sends nothing more.
    UpdateItems();
    EXPECT_TRUE(TakeMessages().empty());
    // The wish is back: the shaking stops, the bubble stays open and is highlighted again.
    client.text = "0400";
    UpdateItems();
    EXPECT_TRUE(bubble.IsOpen());
    EXPECT_FALSE(bubble.IsShaking());
    EXPECT_TRUE(bubble.IsHighlightOn());
    EXPECT_EQ(bubble.GetProductionPart()->GetCurrentAnimation(), "0400");
    EXPECT_EQ(TakeMessages(), (std::vector<std::string>{"shake_stop", "product_highlight"}));
}

TEST_F(StatusIndicators, WorkerProductionPictureFillsUp) {
    Plat::LogCapture log;
    Build(kWorkerScene);
    auto& bubble = Item<KCStatus_Bubble>("status_bubble_worker01");
    FakeOwner& worker = Owner("worker01");
    worker.style = "worker";
    worker.text = "working";
    worker.progress = 1.0f;
    UpdateItems();
    ASSERT_TRUE(bubble.IsOpen());
    EXPECT_EQ(bubble.GetBubblePart()->GetCurrentAnimation(), "worker");
    // Held across the loop, so the same controller is checked at every stage.
    KCAnimController* animation = bubble.GetProductionPart()->GetAnimation();
    ASSERT_NE(animation, nullptr);
    struct Case {
        float progress;
        float stage;
        int frame;  // of 11
    };
    const Case cases[] = {{1.0f, 0.00011f, 0},
                          {0.75f, 0.25f, 2},
                          {0.5f, 0.5f, 5},
                          {0.0f, 1.0f, 10},
                          {-0.5f, 1.0f, 10}};
    for (const Case& c : cases) {
        worker.progress = c.progress;
        UpdateItems();  // stages
        UpdateItems();  // the part shows the stage
        EXPECT_TRUE(animation->IsManualStaging()) << c.progress;
        EXPECT_FLOAT_EQ(animation->GetStage(), c.stage) << c.progress;
        EXPECT_EQ(animation->GetCurrentFrameIndex(), c.frame) << c.progress;
    }
    // The staged value is logged with the worker's name on each staging.
    EXPECT_TRUE(log.Contains("worker 'worker01', animStage = 0.000110"));
    // The product is ready: the text changes, the bubble closes for one update and the picture
    // runs by itself again.
    worker.progress = -1.0f;
    worker.text = "tea";
    UpdateItems();
    EXPECT_FALSE(bubble.IsVisible());
    UpdateItems();
    EXPECT_EQ(bubble.GetProductionPart()->GetCurrentAnimation(), "tea");
    // A third update leaves the picture running by its own timing again.
    UpdateItems();
    EXPECT_FALSE(animation->IsManualStaging());
}

// Removing the production animation file leaves the part without an animation; the bubble still
// opens, and nothing is staged.
TEST_F(StatusIndicators, ProductionPartWithoutAnimationIsNotStaged) {
    std::filesystem::remove(std::filesystem::path(mFolder.Path()) / "anm/status_production.anm");
    Build(R"(<object class="owner" name="worker03"/>
        <object class="status_bubble" name="status_bubble_worker03">
          <part name="status_production"/></object>)");
    auto& bubble = Item<KCStatus_Bubble>("status_bubble_worker03");
    FakeOwner& worker = Owner("worker03");
    worker.text = "working";
    worker.progress = 0.5f;
    UpdateItems();
    UpdateItems();
    EXPECT_TRUE(bubble.IsOpen());
    ASSERT_NE(bubble.GetProductionPart(), nullptr);
    EXPECT_EQ(bubble.GetProductionPart()->GetAnimation(), nullptr);
}

}  // namespace
