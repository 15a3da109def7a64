// The tutorial: a small rule engine that runs a script over the live game. A script is a list of
// rules; the current rule waits for one game event (or for the delay of the rule before it to
// pass), and applying it shows or hides hint widgets, blocks or unblocks game events and
// clickable objects, may make one mini-game item clickable and may call a callback. While a
// script runs the game asks the tutorial before it lets clients arrive, patience fall, work
// progress, clicks through and the tray slide; whatever the script has not unblocked stands
// still. Without a script everything is allowed.
//
// One controller exists, gTutorial, a static object. InstallTutorial makes it the engine's
// tutorial hook (the game clock, the hint dialogs) and the receiver of the tutorial events of
// the game world (RulesHooks). It reaches the display, the tray, the chain and the clients
// through a KCTutorialHost. Tests call ResetTutorial. Main thread only.
#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/GameClock.h"

class KCTutorial;
class KCTutorialHost;

// Event keys. The same number is raised by one part of the game and asked by another; while a
// key is blocked, what it stands for stands still (see each key).
namespace TutorialEvent {
enum Key : int {
    kDelayPassed = 0,    // raised internally: a script starts, or the current delay has passed
    kClientArrived = 1,  // blocked: clients lose no patience
    kObjectClicked = 2,  // blocked: workers' tidiness does not rise
    kClientLeft = 3,     // blocked: workers' tidiness does not fall
    kWishShown = 4,      // blocked: a working worker's production does not progress
    kTrayUsed = 5,       // blocked: no client arrives
    kBonusApplied = 6,   // blocked: the mini-game tray neither slides nor forms runs
    kWorkStarted = 7,    // blocked: every key counts as blocked, and the game stands still
    kProductReady = 8,   // the keys from here on are raised only, never asked
    kChainBroken = 9,
    kBossInteracted = 10,
    kHintClicked = 11,
    kFadedIn = 12,
    kFadedOut = 13,
};
// The key whose blocking blocks every key.
inline constexpr int kAll = kWorkStarted;
}  // namespace TutorialEvent

// Checks of the scene that a rule may add to its trigger. Each is true once what it names is so,
// and true for an object the level lacks, so that a level without it holds nothing up.
namespace TutorialCheck {
using Test = bool (*)(const std::string& object);
// The worker's product waits at its table, or its work has just run out (a worker raises the
// product's event before it takes the ready state).
bool ProductReady(const std::string& worker);
// The boss holds what the object gives in one hand: a worker's product, the wash stand's brush.
bool ProductInHand(const std::string& object);
// The boss holds in one hand what the guest at the place wishes for; false while the guest has
// no wish.
bool WishInHand(const std::string& place);
// The worker's table is clean through and through.
bool WorkerClean(const std::string& worker);
}  // namespace TutorialCheck

// One rule of a script. The builders return the rule, so that a table reads one rule a line.
class KCTutorialRule {
public:
    using Callback = void (KCTutorial::*)();
    // Up to five event keys; 0 is no key.
    using Keys = std::array<int, 5>;

    // Waits for the key; 0 waits for the delay of the rule before.
    explicit KCTutorialRule(int trigger) : trigger(trigger) {}

    // Lists of names are single texts separated by ';'.
    KCTutorialRule& SetShow(const char* names);
    KCTutorialRule& SetHide(const char* names);
    KCTutorialRule& SetUnblockEvents(int a, int b = 0, int c = 0, int d = 0, int e = 0);
    KCTutorialRule& SetBlockEvents(int a, int b = 0, int c = 0, int d = 0, int e = 0);
    KCTutorialRule& SetUnblockNames(const char* names);
    KCTutorialRule& SetBlockNames(const char* names);
    // Seconds set on the tutorial's delay timer once the rule has been applied.
    KCTutorialRule& SetDelay(float seconds);
    // The 1-based position of the tray item made clickable; 0 is none.
    KCTutorialRule& SetTrayItem(int position);
    // The index of the rule that follows; -1 is the next one in the script.
    KCTutorialRule& SetNext(int index);
    KCTutorialRule& SetCallback(Callback function);
    // Appends a copy of a rule that may fire instead of this one.
    KCTutorialRule& AddAlternative(const KCTutorialRule& rule);
    // The rule matches only while the check holds for the named object, so that a rule moves on
    // at what its step teaches (a product ready, a product in hand, a table cleaned), whatever
    // clicks led there. Under trigger 0 the check is asked in every update once the delay has
    // passed, so the rule fires as soon as the scene shows it.
    KCTutorialRule& SetCheck(TutorialCheck::Test test, const char* object);
    // The rule matches only once the script has handed out every scripted bonus kind, so that a
    // hint pointing at the tray waits until the tray holds what it points at.
    KCTutorialRule& SetAfterSequence();

    int trigger;
    float delay = 0.0f;
    std::string show;
    std::string hide;
    Keys unblockEvents{};
    Keys blockEvents{};
    std::string unblockNames;
    std::string blockNames;
    int trayItem = 0;
    int next = -1;
    Callback callback = nullptr;
    std::vector<KCTutorialRule> alternatives;
    TutorialCheck::Test check = nullptr;
    std::string checkObject;
    bool afterSequence = false;
};

// A list of rules and the scripted kinds of the first bonus items dropped while it runs.
struct KCTutorialScript {
    std::vector<KCTutorialRule> rules;
    std::vector<int> sequence;
};

class KCTutorial : public KCTutorialHook {
public:
    // The hint widgets' fading layer and the dialog with the skip button, children of the
    // head-up display.
    static constexpr const char* kResetLayer = "tutor_reset_widget";
    static constexpr const char* kSkipDialog = "skip_tutorial_dlg";
    // Seconds each fade of the layer takes.
    static constexpr float kFadeTime = 1.0f;

    // A level starts: the skip dialog is shown on day 1 and hidden on any other; day 1 runs the
    // main script.
    void Start(int level);
    // The first bonus of a kind for this player explains itself; it replaces whatever script
    // runs. The clean bonus (kind 2) has no script and starts nothing.
    void StartBonusScript(int kind);
    // Runs the script (which must outlive its run) from its first rule.
    void RunScript(const KCTutorialScript& script);

    // A game event: the current rule, or the first of its alternatives that matches, is applied.
    void OnEvent(int key);
    // KCTutorialHook: true without a script; else false while the key or 7 is blocked.
    bool IsEventAllowed(int key) override;
    // True without a script; else false while the object's name is blocked.
    bool IsObjectAllowed(const std::string& name) const;
    // The next scripted bonus kind, or -1 when no script runs or its sequence is used up.
    int NextSequenceValue();
    // True once every scripted bonus kind of the running script has been handed out.
    bool IsSequenceDone() const;
    // Every board update: the fades of the layer, then event 0 once the delay has passed.
    void Update();

    // The script ran out of rules: every tray item becomes clickable, the skip dialog goes.
    void End();
    // The player skipped: End, the fades and the layer and every hint widget go.
    void Stop();
    // The level stopped: no script and nothing blocked; running fades stop and the layer goes.
    void Clear();
    // KCTutorialHook: a button in a hint was clicked (event 11).
    void OnHintClick() override;

    // The applied rule's effects, in order: events blocked, then unblocked; names blocked, then
    // unblocked; widgets shown, then hidden; the tray item; the callback.
    void ApplyRule(const KCTutorialRule& rule);

    // Callbacks of the main script.
    void CbResetChainTimer();
    void CbFadeIn();
    void CbFadeOut();
    // The day-1 scene back to where the chain first started, under the opaque layer: the boss,
    // the tray and its scripted kinds, the chain with no link, the workers and every guest
    // waiting with no wish, whatever was under way; missing objects are skipped.
    void CbResetScene();
    // The cook's table soiled for the cleaning lesson (never cleaner than it already is);
    // a missing worker is skipped.
    void CbSoilTable();

    // Null restores the default host, which shows nothing and finds nothing.
    void SetHost(KCTutorialHost* host);
    KCTutorialHost& Host() const;

    bool IsRunning() const { return script != nullptr; }
    const KCTutorialScript* GetScript() const { return script; }
    int GetRuleIndex() const { return ruleIndex; }
    int GetSequencePos() const { return sequencePos; }
    bool IsFadingIn() const { return fadeIn; }
    bool IsFadingOut() const { return fadeOut; }
    float GetFadeTimer() const { return fadeTimer; }
    const std::set<int>& GetBlockedEvents() const { return blockedEvents; }
    const std::set<std::string>& GetBlockedNames() const { return blockedNames; }

private:
    friend void ResetTutorial();

    // No script, the first rule, the sequence from its start, nothing blocked.
    void ResetRun();
    // Logs and applies the rule, sets the delay and moves to the rule that follows.
    void Fire(const KCTutorialRule& rule, bool alternative);
    // The layer stops fading and is hidden without its effect.
    void DropLayer();

    bool fadeIn = false;
    bool fadeOut = false;
    float fadeTimer = 0.0f;
    const KCTutorialScript* script = nullptr;
    int ruleIndex = 0;
    int sequencePos = 0;
    KCCountdown delayTimer{false};
    std::set<int> blockedEvents;
    std::set<std::string> blockedNames;
    KCTutorialHost* host = nullptr;
};

extern KCTutorial gTutorial;

// Makes gTutorial the engine's tutorial hook and the receiver of the game world's tutorial
// events.
void InstallTutorial();
// gTutorial back to its state at start-up (no script, nothing blocked, no fades, the default
// host) and no longer installed.
void ResetTutorial();

// Cuts the text at every separator and appends the pieces that are not empty, in order, to the
// emptied output.
void SplitList(const std::string& text, char separator, std::vector<std::string>& out);
