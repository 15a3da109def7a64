#include "game/world/TutorialScripts.h"

#include <iterator>
#include <string>

namespace {

using Rule = KCTutorialRule;
using namespace TutorialEvent;

// The objects of the day-1 level the player may be asked to click.
constexpr const char* kAllObjects =
    "table01;table02;table03;client_place01;client_place02;client_place03;client_sit_place01;"
    "client_sit_place02;trash_bin;wash_stand";

// The worker at "table01", who makes the first guest's cake, and the barista at "table02", whose
// tea the second guest, at "client_place02", wants with a croissant.
constexpr const char* kCook = "worker01";
constexpr const char* kBarista = "worker02";
constexpr const char* kSecondGuestPlace = "client_place02";

// The rule the broken chain jumps to: the layer fades in and the scene is reset under it.
constexpr int kChainBrokenRule = 42;

// While the player clicks along the chain: when the chain breaks, the hint w goes, the object n
// is closed and the script goes on at the reset of the scene.
Rule ChainBroken(const char* hint, const char* object) {
    return Rule(kChainBroken).SetHide(hint).SetBlockNames(object).SetNext(kChainBrokenRule);
}

// The objects of the chain in the order it opens them; link k shows the hint ChainHint(k) and
// waits for a click on kChain[k - 1].
constexpr const char* kChain[] = {"table01",
                                  "table02",
                                  "table03",
                                  "client_place01",
                                  "client_place02",
                                  "client_place03",
                                  "client_sit_place02",
                                  "client_sit_place01"};

std::string ChainHint(int link) {
    return "tutorial20a" + std::to_string(link);
}

KCTutorialScript BuildMainScript() {
    KCTutorialScript script;
    std::vector<Rule>& rules = script.rules;
    // Everything stands still and nothing can be clicked.
    rules.push_back(Rule(kDelayPassed)
                        .SetBlockEvents(kClientArrived, kBonusApplied, kWishShown, kClientLeft)
                        .SetBlockNames(kAllObjects));
    // The first client: its place, then the three tables in turn.
    rules.push_back(Rule(kClientArrived)
                        .SetShow("tutorial1")
                        .SetBlockEvents(kTrayUsed)
                        .SetUnblockNames("client_place01"));
    rules.push_back(Rule(kObjectClicked).SetHide("tutorial1").SetBlockNames("client_place01"));
    rules.push_back(Rule(kWishShown).SetDelay(0.5f).SetShow("tutorial2"));
    rules.push_back(Rule(kDelayPassed).SetShow("tutorial3").SetUnblockNames("table01"));
    rules.push_back(Rule(kObjectClicked)
                        .SetShow("tutorial4")
                        .SetHide("tutorial2;tutorial3")
                        .SetBlockNames("table01")
                        .SetUnblockNames("table02"));
    rules.push_back(Rule(kObjectClicked)
                        .SetShow("tutorial5")
                        .SetHide("tutorial4")
                        .SetBlockNames("table02")
                        .SetUnblockNames("table03"));
    // The third table starts production and tidiness.
    rules.push_back(Rule(kObjectClicked)
                        .SetDelay(5.0f)
                        .SetShow("tutorial6")
                        .SetHide("tutorial5")
                        .SetUnblockEvents(kWishShown, kClientLeft, kObjectClicked)
                        .SetBlockNames("table03"));
    // The guest wants the cook's cake: the hint that it is ready waits for the cook, whichever
    // worker finishes first.
    rules.push_back(Rule(kProductReady)
                        .SetCheck(TutorialCheck::ProductReady, kCook)
                        .SetShow("tutorial7")
                        .SetHide("tutorial6")
                        .SetUnblockNames("table01"));
    rules.push_back(Rule(kObjectClicked)
                        .SetShow("tutorial8")
                        .SetHide("tutorial7")
                        .SetBlockNames("table01")
                        .SetUnblockNames("client_place01"));
    rules.push_back(Rule(kObjectClicked).SetHide("tutorial8").SetBlockNames("client_place01"));
    // Paid: the wash stand and a table, then arrivals go on. The cook's table shows its dirt
    // while the lesson runs: soiled, and no table gets cleaner by itself until it is cleaned.
    // Each step moves on at what it teaches, the brush in hand, then the table clean, however
    // many visits led there.
    rules.push_back(Rule(kClientLeft)
                        .SetDelay(3.0f)
                        .SetShow("tutorial9")
                        .SetBlockEvents(kObjectClicked)
                        .SetCallback(&KCTutorial::CbSoilTable));
    rules.push_back(Rule(kHintClicked)
                        .SetShow("tutorial10")
                        .SetHide("tutorial9")
                        .SetUnblockNames("wash_stand"));
    rules.push_back(Rule(kDelayPassed)
                        .SetCheck(TutorialCheck::ProductInHand, "wash_stand")
                        .SetShow("tutorial11")
                        .SetHide("tutorial10")
                        .SetBlockNames("wash_stand")
                        .SetUnblockNames("table01"));
    rules.push_back(Rule(kDelayPassed)
                        .SetCheck(TutorialCheck::WorkerClean, kCook)
                        .SetHide("tutorial11")
                        .SetUnblockEvents(kTrayUsed, kObjectClicked)
                        .SetBlockNames("table01"));
    // The second client: the tea in hand, then tea and croissant joined as he wants them, then
    // the guest served and gone, so that every place is free for the arrivals that follow.
    rules.push_back(Rule(kClientArrived)
                        .SetShow("tutorial12")
                        .SetBlockEvents(kTrayUsed)
                        .SetUnblockNames("client_place02"));
    rules.push_back(Rule(kWishShown)
                        .SetDelay(0.5f)
                        .SetShow("tutorial13")
                        .SetHide("tutorial12")
                        .SetBlockNames("client_place02"));
    rules.push_back(
        Rule(kDelayPassed).SetDelay(0.1f).SetShow("tutorial14").SetUnblockNames("table02"));
    rules.push_back(Rule(kDelayPassed)
                        .SetCheck(TutorialCheck::ProductInHand, kBarista)
                        .SetShow("tutorial15")
                        .SetHide("tutorial14")
                        .SetBlockNames("table02")
                        .SetUnblockNames("table03"));
    rules.push_back(Rule(kDelayPassed)
                        .SetCheck(TutorialCheck::WishInHand, kSecondGuestPlace)
                        .SetShow("tutorial16")
                        .SetHide("tutorial15;tutorial13")
                        .SetBlockNames("table03")
                        .SetUnblockNames("client_place02"));
    rules.push_back(Rule(kClientLeft).SetShow("tutorial17").SetHide("tutorial16"));
    rules.push_back(Rule(kHintClicked)
                        .SetShow("tutorial18")
                        .SetHide("tutorial16;tutorial17")
                        .SetBlockNames("client_place02"));
    rules.push_back(
        Rule(kHintClicked).SetShow("tutorial19").SetHide("tutorial18").SetUnblockEvents(kTrayUsed));
    // Five arrivals at least half a second apart.
    rules.push_back(Rule(kClientArrived).SetDelay(0.5f).SetBlockEvents(kTrayUsed));
    rules.push_back(Rule(kDelayPassed).SetUnblockEvents(kTrayUsed));
    rules.push_back(Rule(kClientArrived).SetDelay(0.5f).SetBlockEvents(kTrayUsed));
    rules.push_back(Rule(kDelayPassed).SetUnblockEvents(kTrayUsed));
    rules.push_back(Rule(kClientArrived).SetDelay(0.5f).SetBlockEvents(kTrayUsed));
    rules.push_back(Rule(kDelayPassed).SetUnblockEvents(kTrayUsed));
    rules.push_back(Rule(kClientArrived).SetDelay(0.5f).SetBlockEvents(kTrayUsed));
    rules.push_back(Rule(kDelayPassed).SetUnblockEvents(kTrayUsed));
    rules.push_back(Rule(kClientArrived).SetDelay(0.5f));
    rules.push_back(Rule(kDelayPassed).SetShow("tutorial20"));
    // The chain: eight clicks in a row, each opening the next object.
    rules.push_back(Rule(kHintClicked)
                        .SetShow("tutorial20a;tutorial20a1")
                        .SetHide("tutorial19;tutorial20")
                        .SetUnblockEvents(kBonusApplied)
                        .SetUnblockNames("table01"));
    rules.push_back(Rule(kObjectClicked)
                        .SetShow("tutorial20a2")
                        .SetHide("tutorial20a1")
                        .SetBlockNames("table01")
                        .SetUnblockNames("table02")
                        .SetCallback(&KCTutorial::CbResetChainTimer));
    // The middle links: each click shows the next hint and opens the next object of the chain;
    // a chain that breaks meanwhile goes to the reset of the scene.
    for (int link = 2; link <= 7; ++link) {
        rules.push_back(
            Rule(kObjectClicked)
                .SetShow(ChainHint(link + 1).c_str())
                .SetHide(ChainHint(link).c_str())
                .SetBlockNames(kChain[link - 1])
                .SetUnblockNames(kChain[link])
                .AddAlternative(ChainBroken(ChainHint(link).c_str(), kChain[link - 1])));
    }
    rules.push_back(Rule(kObjectClicked)
                        .SetDelay(4.0f)
                        .SetShow("tutorial21a")
                        .SetHide("tutorial20a8;tutorial20a")
                        .SetBlockNames("client_sit_place01")
                        .SetNext(46)
                        .AddAlternative(ChainBroken("tutorial20a8", "client_sit_place01")));
    // The chain broke: the scene is reset under the layer, then the chain starts again.
    rules.push_back(Rule(kDelayPassed).SetHide("tutorial20a").SetCallback(&KCTutorial::CbFadeIn));
    rules.push_back(Rule(kFadedIn).SetShow("tutorial21b").SetCallback(&KCTutorial::CbResetScene));
    rules.push_back(Rule(kHintClicked).SetHide("tutorial21b").SetCallback(&KCTutorial::CbFadeOut));
    rules.push_back(
        Rule(kFadedOut).SetShow("tutorial20a;tutorial20a1").SetUnblockNames("table01").SetNext(34));
    // The tray: the fourth item closes a clean run. The hint waits until the links the player
    // clicked have dropped every scripted item. When a link never comes, the chain breaks and
    // is tried again rather than the hint pointing at an item the tray will never get: most
    // often the last link was clicked so late that the chain ran out before the boss got there;
    // more rarely the boss was refused somewhere and dropped the clicks queued after it.
    rules.push_back(
        Rule(kDelayPassed)
            .SetShow("tutorial22")
            .SetTrayItem(4)
            .SetAfterSequence()
            .AddAlternative(Rule(kChainBroken).SetHide("tutorial21a").SetNext(kChainBrokenRule)));
    rules.push_back(
        Rule(kBonusApplied).SetDelay(3.0f).SetShow("tutorial23").SetHide("tutorial22;tutorial21a"));
    rules.push_back(Rule(kHintClicked).SetDelay(3.0f).SetShow("tutorial24").SetHide("tutorial23"));
    rules.push_back(Rule(kHintClicked).SetHide("tutorial24"));
    script.sequence.assign(std::begin(TutorialSequence), std::end(TutorialSequence));
    return script;
}

// The game stands still on the hint until its button is clicked.
KCTutorialScript BuildBonusScript(const char* hint) {
    KCTutorialScript script;
    script.rules.push_back(Rule(kDelayPassed).SetShow(hint).SetBlockEvents(kAll));
    script.rules.push_back(Rule(kHintClicked).SetHide(hint).SetUnblockEvents(kAll));
    return script;
}

}  // namespace

const KCTutorialScript& MainTutorialScript() {
    static const KCTutorialScript script = BuildMainScript();
    return script;
}

const std::array<KCTutorialScript, 5>& BonusTutorialScripts() {
    static const std::array<KCTutorialScript, 5> scripts = {
        BuildBonusScript("tutorial_bonus_coin"),
        BuildBonusScript("tutorial_bonus_happy"),
        KCTutorialScript{},
        BuildBonusScript("tutorial_bonus_speed"),
        BuildBonusScript("tutorial_bonus_ice"),
    };
    return scripts;
}

const KCTutorialScript* BonusTutorialScript(int kind) {
    if (kind < 0 || kind >= static_cast<int>(BonusTutorialScripts().size())) {
        return nullptr;
    }
    const KCTutorialScript& script = BonusTutorialScripts()[kind];
    return script.rules.empty() ? nullptr : &script;
}
