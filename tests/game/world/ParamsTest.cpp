/*
 * Checks the per-name parameter tables read from a game section (pers, client, worker and period
 * item records) and the global rules hooks. Each table is filled by its Load function from one
 * section, searched with its Find function, and emptied with its Clear function. The OrZero
 * lookups return a zero record for an unknown name and log that name once. The fixture parses one
 * shared section holding full, partial, nameless and repeated records. It clears all four tables
 * after each test, so no test sees another's records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "framework/app/Log.h"
#include "game/world/ClientParams.h"
#include "game/world/PeriodItemParams.h"
#include "game/world/PersParams.h"
#include "game/world/RulesHooks.h"
#include "game/world/WorkerParams.h"

namespace {

// A game section with records of every table: full ones, ones missing attributes, ones
// without a name and repeated names.
constexpr const char* kGameSection = R"(
<game>
  <perses>
    <pers name="boss" wash_time="1.5" speed_add_upgrade="20" speed_add_bonus="40"
          bonus_speed_time3="5" bonus_speed_time4="8" idle_rastart_time_min="2"
          idle_rastart_time_max="6" idle_stop_frame="12"/>
    <pers wash_time="9"/>
    <pers name="boss" wash_time="99"/>
    <pers name="bare"/>
  </perses>
  <clients patience_g_level="60" patience_y_level="30" scandal_effect="5">
    <client name="girl" idle_restart_time_min="1" idle_restart_time_max="3"
            idle_stop_frame="4" client_patience_speed="2.5" client_decision_timeout="1.25"
            client_eating_time="7" client_money01_g="25" client_money01_y="15"
            client_money01_r="5" client_losses_money="40" client_scandal_level="20"
            client_scandal_timeout="6" client_bonus_timeout="3" client_bonus_time_effect="10"/>
    <client name="girl" client_money01_g="1"/>
    <client name="old_man" client_money01_g="30"/>
  </clients>
  <workers tidiness_g_level="70" tidiness_r_level="20" brush_effect="3">
    <worker name="cook" work_time="4" tidiness_up="2" tidiness_down="10"
            idle_rastart_time_min="1" idle_rastart_time_max="2" idle_stop_frame="3"
            direct_character_break_frame="8" direct_character_break_time="0.5"
            upgrade_tidiness_down="0.5" upgrade_work_speed="0.75"
            snd_worker_begin="work_cook" product="0300" product_type="mn_tea"/>
    <worker work_time="1"/>
    <worker name="baker" product="5"/>
    <worker name="cook" work_time="99"/>
    <worker name="barista"/>
  </workers>
  <period_items>
    <period_item name="praline_box" timeout_min="10" timeout_max="20"/>
    <period_item name="candy" timeout_max="4"/>
  </period_items>
</game>)";

class ParamsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDocument.load_string(kGameSection));
        // mSection is the game element that every Load call reads.
        mSection = mDocument.child("game");
    }
    // The tables are global, so the document going away does not empty them; they are cleared
    // explicitly here.
    void TearDown() override {
        ClearPersParams();
        ClearClientParams();
        ClearWorkerParams();
        ClearPeriodItemParams();
    }

    // Counts each captured line that contains the text, so a message logged twice counts 2.
    static long CountLines(const Zest::LogCapture& log, const std::string& text) {
        std::vector<std::string> lines = log.Lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(text) != std::string::npos;
        });
    }

    pugi::xml_document mDocument;
    XmlNode mSection;
};

// The nameless record is skipped rather than filed under an empty name. The repeated boss record
// with wash_time 99 is ignored, leaving the first record's values.
TEST_F(ParamsFixture, PersRecordsFirstNameWinsMissingAttributesReadZero) {
    LoadPersParams(mSection);
    const PersParams* boss = FindPersParams("boss");
    ASSERT_NE(boss, nullptr);
    EXPECT_FLOAT_EQ(boss->wash_time, 1.5f);
    EXPECT_FLOAT_EQ(boss->speed_add_upgrade, 20.0f);
    EXPECT_FLOAT_EQ(boss->speed_add_bonus, 40.0f);
    EXPECT_FLOAT_EQ(boss->bonus_speed_time3, 5.0f);
    EXPECT_FLOAT_EQ(boss->bonus_speed_time4, 8.0f);
    EXPECT_FLOAT_EQ(boss->idle_rastart_time_min, 2.0f);
    EXPECT_FLOAT_EQ(boss->idle_rastart_time_max, 6.0f);
    EXPECT_EQ(boss->idle_stop_frame, 12);
    EXPECT_FALSE(boss->overridden);

    const PersParams* bare = FindPersParams("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->wash_time, 0.0f);
    EXPECT_EQ(bare->idle_stop_frame, 0);
    EXPECT_EQ(FindPersParams(""), nullptr);

    ClearPersParams();
    EXPECT_EQ(FindPersParams("boss"), nullptr);
}

// Reloading replaces rather than merges: boss is gone, and barista gets id 1 again instead of
// continuing the earlier numbering. Worker settings fall back to 0 because the new workers element
// has no attributes.
TEST_F(ParamsFixture, LoadingAgainEmptiesTheTablesFirst) {
    LoadPersParams(mSection);
    LoadWorkerParams(mSection);
    pugi::xml_document other;
    ASSERT_TRUE(other.load_string(
        R"(<game><perses><pers name="maid"/></perses><workers><worker name="barista"/></workers></game>)"));
    LoadPersParams(other.child("game"));
    LoadWorkerParams(other.child("game"));
    EXPECT_EQ(FindPersParams("boss"), nullptr);
    EXPECT_NE(FindPersParams("maid"), nullptr);
    ASSERT_NE(FindWorkerParams("barista"), nullptr);
    EXPECT_EQ(FindWorkerParams("barista")->id, 1);
    EXPECT_EQ(GetWorkerSettings().tidiness_g_level, 0.0f);
}

// Settings come from attributes of the clients element itself, and absent ones read 0. Of the two
// girl records the first is kept (money 25, not 1). old_man keeps the one attribute it gives and
// reads 0 for the rest.
TEST_F(ParamsFixture, ClientRecordsAndSettings) {
    LoadClientParams(mSection);
    const ClientSettings& settings = GetClientSettings();
    EXPECT_FLOAT_EQ(settings.patience_g_level, 60.0f);
    EXPECT_FLOAT_EQ(settings.patience_y_level, 30.0f);
    EXPECT_FLOAT_EQ(settings.scandal_effect, 5.0f);
    EXPECT_EQ(settings.patience_r_level, 0.0f);
    EXPECT_EQ(settings.client_scandal_bubble_present, 0.0f);

    const ClientParams* girl = FindClientParams("girl");
    ASSERT_NE(girl, nullptr);
    EXPECT_FLOAT_EQ(girl->idle_restart_time_min, 1.0f);
    EXPECT_FLOAT_EQ(girl->idle_restart_time_max, 3.0f);
    EXPECT_EQ(girl->idle_stop_frame, 4);
    EXPECT_FLOAT_EQ(girl->client_patience_speed, 2.5f);
    EXPECT_FLOAT_EQ(girl->client_decision_timeout, 1.25f);
    EXPECT_FLOAT_EQ(girl->client_eating_time, 7.0f);
    EXPECT_EQ(girl->client_money01_g, 25);
    EXPECT_EQ(girl->client_money01_y, 15);
    EXPECT_EQ(girl->client_money01_r, 5);
    EXPECT_EQ(girl->client_losses_money, 40);
    EXPECT_FLOAT_EQ(girl->client_scandal_level, 20.0f);
    EXPECT_FLOAT_EQ(girl->client_scandal_timeout, 6.0f);
    EXPECT_FLOAT_EQ(girl->client_bonus_timeout, 3.0f);
    EXPECT_FLOAT_EQ(girl->client_bonus_time_effect, 10.0f);

    const ClientParams* oldMan = FindClientParams("old_man");
    ASSERT_NE(oldMan, nullptr);
    EXPECT_EQ(oldMan->client_money01_g, 30);
    EXPECT_EQ(oldMan->client_patience_speed, 0.0f);
    EXPECT_EQ(oldMan->client_losses_money, 0);
}

// ClientParamsOrZero hands back a zero record but does not add it to the table, since the later
// Find still returns null. Each unknown name gets its own error line, and a known name logs
// nothing.
TEST_F(ParamsFixture, UnknownClientSkinIsLoggedOnceAndReadsAsZero) {
    LoadClientParams(mSection);
    Zest::LogCapture log;
    EXPECT_EQ(FindClientParams("ghost"), nullptr);
    const ClientParams& zero = ClientParamsOrZero("ghost");
    EXPECT_EQ(zero.client_money01_g, 0);
    EXPECT_EQ(zero.client_patience_speed, 0.0f);
    EXPECT_EQ(FindClientParams("ghost"), nullptr);
    ClientParamsOrZero("phantom");
    EXPECT_EQ(CountLines(log, "ERROR: Undefined client skin name: 'ghost'"), 1);
    EXPECT_EQ(CountLines(log, "ERROR: Undefined client skin name: 'phantom'"), 1);
    EXPECT_EQ(CountLines(log, "'girl'"), 0);
    ClientParamsOrZero("girl");
    EXPECT_EQ(CountLines(log, "'girl'"), 0);
}

// Two rounds of lookups write one line per unknown name, three in all. The known boss lookup adds
// none, which the total of 3 confirms.
TEST_F(ParamsFixture, EveryTableLogsAMissingNameOnceAndGivesZero) {
    LoadPersParams(mSection);
    LoadWorkerParams(mSection);
    LoadPeriodItemParams(mSection);
    Zest::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PersParamsOrZero("maid").wash_time, 0.0f);
        EXPECT_EQ(WorkerParamsOrZero("florist").work_time, 0.0f);
        EXPECT_EQ(WorkerParamsOrZero("florist").id, 0);
        EXPECT_EQ(PeriodItemParamsOrZero("cake_stand").timeout_max, 0.0f);
    }
    EXPECT_EQ(CountLines(log, "ERROR: Undefined pers name: 'maid'"), 1);
    EXPECT_EQ(CountLines(log, "ERROR: Undefined worker skin name: 'florist'"), 1);
    EXPECT_EQ(CountLines(log, "ERROR: Undefined period item name: 'cake_stand'"), 1);
    EXPECT_FLOAT_EQ(PersParamsOrZero("boss").wash_time, 1.5f);
    EXPECT_EQ(log.Lines().size(), 3u);
}

// Ids follow reading order over kept records only: cook 1, baker 2, barista 3. The nameless worker
// and the repeated cook take no number. barista reads 0 and empty strings for everything it leaves
// out.
TEST_F(ParamsFixture, WorkerRecordsNumberedInReadingOrder) {
    Zest::LogCapture log;
    LoadWorkerParams(mSection);
    const WorkerSettings& settings = GetWorkerSettings();
    EXPECT_FLOAT_EQ(settings.tidiness_g_level, 70.0f);
    EXPECT_EQ(settings.tidiness_y_level, 0.0f);
    EXPECT_FLOAT_EQ(settings.tidiness_r_level, 20.0f);
    EXPECT_FLOAT_EQ(settings.brush_effect, 3.0f);

    const WorkerParams* cook = FindWorkerParams("cook");
    ASSERT_NE(cook, nullptr);
    EXPECT_EQ(cook->id, 1);
    EXPECT_FLOAT_EQ(cook->work_time, 4.0f);
    EXPECT_FLOAT_EQ(cook->tidiness_up, 2.0f);
    EXPECT_FLOAT_EQ(cook->tidiness_down, 10.0f);
    EXPECT_FLOAT_EQ(cook->idle_rastart_time_min, 1.0f);
    EXPECT_FLOAT_EQ(cook->idle_rastart_time_max, 2.0f);
    EXPECT_EQ(cook->idle_stop_frame, 3);
    EXPECT_EQ(cook->direct_character_break_frame, 8);
    EXPECT_FLOAT_EQ(cook->direct_character_break_time, 0.5f);
    EXPECT_FLOAT_EQ(cook->upgrade_tidiness_down, 0.5f);
    EXPECT_FLOAT_EQ(cook->upgrade_work_speed, 0.75f);
    EXPECT_EQ(cook->snd_worker_begin, "work_cook");
    EXPECT_EQ(cook->product, "0300");
    EXPECT_EQ(cook->product_type, "mn_tea");

    ASSERT_NE(FindWorkerParams("baker"), nullptr);
    EXPECT_EQ(FindWorkerParams("baker")->id, 2);
    const WorkerParams* barista = FindWorkerParams("barista");
    ASSERT_NE(barista, nullptr);
    EXPECT_EQ(barista->id, 3);
    EXPECT_EQ(barista->work_time, 0.0f);
    EXPECT_EQ(barista->snd_worker_begin, "");

    // Products not of the form AA00 are reported as they are read, the good one is not.
    EXPECT_EQ(CountLines(log, "'5'"), 1);
    // An empty product is reported too, on a single line, although three records in the section
    // lack a product.
    EXPECT_EQ(CountLines(log, "''"), 1);
    EXPECT_EQ(CountLines(log, "'0300'"), 0);
}

// Passing a worker to FindWorkerParams binds it to the record found, and later lookups without one
// still see it until ForgetWorkers clears it. A name with no record gives null.
TEST_F(ParamsFixture, WorkerRecordsKeepTheirWorkerUntilForgotten) {
    LoadWorkerParams(mSection);
    auto* worker = reinterpret_cast<KCWorker*>(&mDocument);
    EXPECT_EQ(FindWorkerParams("cook", worker)->worker, worker);
    EXPECT_EQ(FindWorkerParams("cook")->worker, worker);
    EXPECT_EQ(FindWorkerParams("nobody", worker), nullptr);
    ForgetWorkers();
    EXPECT_EQ(FindWorkerParams("cook")->worker, nullptr);
}

// A record without timeout_min reads it as 0 and still keeps the timeout_max it gives.
TEST_F(ParamsFixture, PeriodItemRecords) {
    LoadPeriodItemParams(mSection);
    const PeriodItemParams* box = FindPeriodItemParams("praline_box");
    ASSERT_NE(box, nullptr);
    EXPECT_FLOAT_EQ(box->timeout_min, 10.0f);
    EXPECT_FLOAT_EQ(box->timeout_max, 20.0f);
    const PeriodItemParams* candy = FindPeriodItemParams("candy");
    ASSERT_NE(candy, nullptr);
    EXPECT_EQ(candy->timeout_min, 0.0f);
    EXPECT_FLOAT_EQ(candy->timeout_max, 4.0f);
}

// A game element with no child sections and a null node both leave every table empty and the
// client settings at 0.
TEST_F(ParamsFixture, SectionsMissingOrNullLeaveEmptyTables) {
    pugi::xml_document empty;
    ASSERT_TRUE(empty.load_string("<game/>"));
    for (XmlNode section : {empty.child("game"), XmlNode()}) {
        LoadPersParams(section);
        LoadClientParams(section);
        LoadWorkerParams(section);
        LoadPeriodItemParams(section);
        EXPECT_EQ(FindPersParams("boss"), nullptr);
        EXPECT_EQ(FindWorkerParams("cook"), nullptr);
        EXPECT_EQ(FindPeriodItemParams("candy"), nullptr);
        EXPECT_EQ(GetClientSettings().patience_g_level, 0.0f);
    }
}

// A loss is given as a positive amount; a negative one (and -2^31 cannot even be negated into a
// penalty) costs nothing.
TEST_F(ParamsFixture, ANegativeLossCostsNothing) {
    pugi::xml_document doc;
    XmlNode clients = doc.append_child("game").append_child("clients");
    for (const char* name : {"least", "minus"}) {
        clients.append_child("client").append_attribute("name") = name;
    }
    // The first client gets the lowest 32-bit value and the last gets -1; both must read as a loss
    // of 0.
    clients.first_child().append_attribute("client_losses_money") = "-2147483648";
    clients.last_child().append_attribute("client_losses_money") = "-1";
    LoadClientParams(doc.child("game"));
    EXPECT_EQ(FindClientParams("least")->client_losses_money, 0);
    EXPECT_EQ(FindClientParams("minus")->client_losses_money, 0);
}

// Names are cut when loaded, so the record is found under its first 127 characters and not under
// the full 200-character name.
TEST_F(ParamsFixture, LongNamesAreCutTo127Characters) {
    const std::string longName(200, 'n');
    pugi::xml_document doc;
    XmlNode pers = doc.append_child("game").append_child("perses").append_child("pers");
    pers.append_attribute("name") = longName.c_str();
    pers.append_attribute("wash_time") = 3;
    LoadPersParams(doc.child("game"));
    EXPECT_EQ(FindPersParams(longName), nullptr);
    ASSERT_NE(FindPersParams(longName.substr(0, 127)), nullptr);
    EXPECT_FLOAT_EQ(FindPersParams(longName.substr(0, 127))->wash_time, 3.0f);
}

// Hooks that record what the cafe's items report.
class RecordingHooks : public RulesHooks {
public:
    // Only some hooks are overridden; IsFreezeRunning keeps the base answer.
    void OnTutorialEvent(int event) override { events.push_back(event); }
    void LoseLife() override { ++livesLost; }
    bool HasUpgrade(const std::string& object, const std::string& name) const override {
        return object == "boss" && name == "speed";
    }
    float ClientPause() const override { return 2.5f; }

    std::vector<int> events;
    int livesLost = 0;
};

// With no hooks installed, Rules() answers false and 0, and the event and life calls have no
// effect. That is why hooks.events holds only the one call made after installing. hooks lives on
// the stack, so it is uninstalled before the test returns, and the defaults come back.
TEST(ParamsRulesHooks, DefaultsUntilInstalledAndAfterRemoval) {
    EXPECT_FALSE(Rules().HasUpgrade("boss", "speed"));
    EXPECT_FALSE(Rules().IsFreezeRunning());
    EXPECT_EQ(Rules().ClientPause(), 0.0f);
    Rules().OnTutorialEvent(10);
    Rules().LoseLife();

    RecordingHooks hooks;
    InstallRulesHooks(&hooks);
    Rules().OnTutorialEvent(10);
    Rules().LoseLife();
    EXPECT_TRUE(Rules().HasUpgrade("boss", "speed"));
    EXPECT_EQ(Rules().ClientPause(), 2.5f);
    EXPECT_EQ(hooks.events, std::vector<int>{10});
    EXPECT_EQ(hooks.livesLost, 1);

    InstallRulesHooks(nullptr);
    EXPECT_FALSE(Rules().HasUpgrade("boss", "speed"));
    EXPECT_EQ(Rules().ClientPause(), 0.0f);
}

}  // namespace
