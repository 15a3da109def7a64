/*
 * Runs a tutorial script as a small state machine over game events. RunScript resets the run,
 * points at the script and at once raises event 0 so its first rule can fire. OnEvent matches the
 * current rule or one of its alternatives, and Fire applies it, arms the delay timer and advances
 * ruleIndex, ending the run once the index leaves the rule list. Update drives the layer fades and
 * raises event 0 whenever no delay runs, which is how trigger-0 rules and their checks are polled.
 * The blocked key and name sets, filled only by ApplyRule, answer IsEventAllowed and
 * IsObjectAllowed.
 */
#include "game/world/Tutorial.h"

#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/RulesHooks.h"
#include "game/world/TutorialHost.h"
#include "game/world/TutorialScripts.h"
#include "game/world/Worker.h"

// The single controller; SendToTutorial, InstallTutorial and ResetTutorial below reach it
// directly.
KCTutorial gTutorial;

namespace {

// The host while none is installed: nothing shown, nothing found.
KCTutorialHost gNoHost;

// Where the boss stands after the scene has been reset, and the objects that are reset.
constexpr const char* kBossResetPoint = "client_place02";
constexpr const char* kResetWorkers[] = {"worker01", "worker02", "worker03"};
constexpr const char* kResetClients[] = {"client01", "client02", "client03", "client_sit01",
                                         "client_sit02"};

// The cook's table, which the player cleans first, and how dirty it is then: one cake soils it
// too little to be seen, so the table is shown well soiled (the gauge red but not yet blinking).
constexpr const char* kSoiledWorker = "worker01";
constexpr float kSoiledTidiness = 25.0f;

// The plain function handed to InstallTutorialEvents, forwarding each world event to gTutorial.
void SendToTutorial(int event) {
    gTutorial.OnEvent(event);
}

KCTutorialRule::Keys MakeKeys(int a, int b, int c, int d, int e) {
    return {a, b, c, d, e};
}

}  // namespace

namespace TutorialCheck {

// While working, a time left of 0.0 or below passes, but 0.1 does not.
bool ProductReady(const std::string& worker) {
    const KCWorker* found = FindWorker(worker);
    if (found == nullptr) {
        return true;
    }
    return found->GetState() == KCWorker::kReady ||
           (found->GetState() == KCWorker::kWorking && found->GetWorkTimeLeft() <= 0.0f);
}

// The object is looked up first as a worker, then as an item; an empty product code never matches,
// so a worker with no product keeps the check false.
bool ProductInHand(const std::string& object) {
    ProductCode product;
    if (const KCWorker* worker = FindWorker(object)) {
        product = worker->GetWorkProduct();
    } else if (const KCItem* item = FindItem(object)) {
        product = item->productCode;
    } else {
        return true;
    }
    if (gBoss == nullptr) {
        return true;
    }
    const Hands hands = gBoss->GetHands();
    return !product.empty() && (hands.first == product || hands.second == product);
}

bool WishInHand(const std::string& place) {
    // A place with no client owner gives a null cast, and the check then passes.
    const auto* guest = dynamic_cast<const KCClient*>(FindPlaceOwner(FindItem(place)));
    if (guest == nullptr || gBoss == nullptr) {
        return true;
    }
    const Hands hands = gBoss->GetHands();
    return !guest->productCode.empty() && guest->WantsProduct(hands.first, hands.second);
}

bool WorkerClean(const std::string& worker) {
    const KCWorker* found = FindWorker(worker);
    return found == nullptr || found->GetTidiness() >= KCWorker::kFullTidiness;
}

}  // namespace TutorialCheck

KCTutorialRule& KCTutorialRule::SetShow(const char* names) {
    show = names;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetHide(const char* names) {
    hide = names;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetUnblockEvents(int a, int b, int c, int d, int e) {
    unblockEvents = MakeKeys(a, b, c, d, e);
    return *this;
}

KCTutorialRule& KCTutorialRule::SetBlockEvents(int a, int b, int c, int d, int e) {
    blockEvents = MakeKeys(a, b, c, d, e);
    return *this;
}

KCTutorialRule& KCTutorialRule::SetUnblockNames(const char* names) {
    unblockNames = names;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetBlockNames(const char* names) {
    blockNames = names;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetDelay(float seconds) {
    delay = seconds;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetTrayItem(int position) {
    trayItem = position;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetNext(int index) {
    next = index;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetCallback(Callback function) {
    callback = function;
    return *this;
}

KCTutorialRule& KCTutorialRule::AddAlternative(const KCTutorialRule& rule) {
    alternatives.push_back(rule);
    return *this;
}

KCTutorialRule& KCTutorialRule::SetCheck(TutorialCheck::Test test, const char* object) {
    check = test;
    checkObject = object;
    return *this;
}

KCTutorialRule& KCTutorialRule::SetAfterSequence() {
    afterSequence = true;
    return *this;
}

// Leaves the fade state, the delay timer and the host as they are; Clear and ResetTutorial deal
// with those.
void KCTutorial::ResetRun() {
    script = nullptr;
    ruleIndex = 0;
    sequencePos = 0;
    blockedEvents.clear();
    blockedNames.clear();
}

// ResetRun comes first, so a level other than day 1 starts with no script and nothing blocked.
void KCTutorial::Start(int level) {
    ResetRun();
    Host().ShowHudWidget(kSkipDialog, level == 1);
    if (level == 1) {
        RunScript(MainTutorialScript());
    }
}

// A kind out of range or with no rules gives null here, and any running script keeps going.
void KCTutorial::StartBonusScript(int kind) {
    const KCTutorialScript* bonus = BonusTutorialScript(kind);
    if (bonus == nullptr) {
        return;
    }
    RunScript(*bonus);
}

void KCTutorial::RunScript(const KCTutorialScript& newScript) {
    ResetRun();
    script = &newScript;
    // Raising event 0 at once lets a trigger-0 first rule fire without waiting for Update; the
    // delay timer is not touched, so one still running from a replaced script holds that first
    // rule back.
    OnEvent(TutorialEvent::kDelayPassed);
}

void KCTutorial::OnEvent(int key) {
    // A ruleIndex outside the script returns before any rule is read.
    if (script == nullptr || ruleIndex < 0 || ruleIndex >= static_cast<int>(script->rules.size())) {
        return;
    }
    // The timer is read once, so every candidate judges trigger 0 by the same state.
    const bool delayRunning = delayTimer.IsRunning();
    const auto matches = [&](const KCTutorialRule& rule) {
        if (rule.afterSequence && !IsSequenceDone()) {
            return false;
        }
        // Trigger 0 matches any key while no delay runs, so an unrelated event can fire it too;
        // other triggers need their exact key.
        const bool triggered = rule.trigger == 0 ? !delayRunning : rule.trigger == key;
        return triggered && (rule.check == nullptr || rule.check(rule.checkObject));
    };
    const KCTutorialRule& current = script->rules[ruleIndex];
    // The current rule wins over its alternatives, which are tried in the order they were added;
    // only the first match fires.
    if (matches(current)) {
        Fire(current, false);
        return;
    }
    for (const KCTutorialRule& alternative : current.alternatives) {
        if (matches(alternative)) {
            Fire(alternative, true);
            return;
        }
    }
}

void KCTutorial::Fire(const KCTutorialRule& rule, bool alternative) {
    LogWrite("ApplyRule: %d%s", ruleIndex, alternative ? "(alt)" : "");
    // Saved because the rule's callback may call End, Stop or RunScript and change the script.
    const KCTutorialScript* running = script;
    ApplyRule(rule);
    // A callback that ended the script or started another leaves the run to it.
    if (script != running) {
        return;
    }
    // The delay comes from the rule that fired, so it gates the rule that follows.
    delayTimer.Set(rule.delay);
    // An alternative uses this too, so with ruleIndex 7 and next -1 the run moves to 8 whichever
    // of them fired; next 42 jumps to 42.
    ruleIndex = rule.next != -1 ? rule.next : ruleIndex + 1;
    // Running past the last rule, or a next outside the list, ends the run here.
    if (ruleIndex < 0 || ruleIndex >= static_cast<int>(script->rules.size())) {
        End();
    }
}

void KCTutorial::ApplyRule(const KCTutorialRule& rule) {
    // Zero entries are unused slots of the five-key array.
    for (int key : rule.blockEvents) {
        if (key != 0) {
            blockedEvents.insert(key);
        }
    }
    // Unblocking runs after blocking, so a key named in both ends up allowed.
    for (int key : rule.unblockEvents) {
        if (key != 0) {
            blockedEvents.erase(key);
        }
    }
    // One vector is reused; SplitList empties it before each list.
    std::vector<std::string> names;
    SplitList(rule.blockNames, ';', names);
    // A set holds each name once, so a name blocked twice needs only one unblock.
    blockedNames.insert(names.begin(), names.end());
    SplitList(rule.unblockNames, ';', names);
    for (const std::string& name : names) {
        blockedNames.erase(name);
    }
    SplitList(rule.show, ';', names);
    for (const std::string& name : names) {
        Host().ShowTutorialWidget(name, true);
    }
    SplitList(rule.hide, ';', names);
    for (const std::string& name : names) {
        Host().ShowTutorialWidget(name, false);
    }
    if (rule.trayItem != 0) {
        Host().EnableTrayItem(rule.trayItem);
    }
    // The callback runs after every other effect, so it sees the rule's blocks in place and may
    // end or replace the script.
    if (rule.callback != nullptr) {
        (this->*rule.callback)();
    }
}

bool KCTutorial::IsEventAllowed(int key) {
    if (script == nullptr) {
        return true;
    }
    return !blockedEvents.contains(TutorialEvent::kAll) && !blockedEvents.contains(key);
}

bool KCTutorial::IsObjectAllowed(const std::string& name) const {
    return script == nullptr || !blockedNames.contains(name);
}

// Post-increment hands out the kind at sequencePos, then moves on; with three kinds the fourth
// call returns -1.
int KCTutorial::NextSequenceValue() {
    if (script == nullptr || IsSequenceDone()) {
        return -1;
    }
    return script->sequence[sequencePos++];
}

// An empty sequence counts as done from the start of a run.
bool KCTutorial::IsSequenceDone() const {
    return script != nullptr && sequencePos >= static_cast<int>(script->sequence.size());
}

void KCTutorial::Update() {
    if (fadeIn) {
        // Alpha is set before the timer falls, so the layer rises from 0 as fadeTimer counts down
        // from kFadeTime; the last frame pins it at 1.
        Host().SetHudWidgetAlpha(kResetLayer, 1.0f - fadeTimer);
        fadeTimer -= gGameStep;
        if (fadeTimer <= 0.0f) {
            // The flag is cleared before the event, so a callback fired by it can start a new fade
            // without it being cancelled.
            fadeIn = false;
            OnEvent(TutorialEvent::kFadedIn);
            Host().SetHudWidgetAlpha(kResetLayer, 1.0f);
        }
    }
    if (fadeOut) {
        // Alpha follows fadeTimer down from 1 towards 0.
        Host().SetHudWidgetAlpha(kResetLayer, fadeTimer);
        fadeTimer -= gGameStep;
        if (fadeTimer <= 0.0f) {
            fadeOut = false;
            OnEvent(TutorialEvent::kFadedOut);
            // Hidden through its visible flag, so no hide effect plays.
            Host().MarkHudWidgetVisible(kResetLayer, false);
        }
    }
    // Each update with no delay running raises event 0 again, polling trigger-0 rules and their
    // checks every frame.
    if (script != nullptr && !delayTimer.IsRunning()) {
        // A rule fired by this event sets its own delay afterwards in Fire, overriding this zero.
        delayTimer.Set(0.0f);
        OnEvent(TutorialEvent::kDelayPassed);
    }
}

// The blocked sets stay, but with no script IsEventAllowed and IsObjectAllowed allow everything.
void KCTutorial::End() {
    script = nullptr;
    Host().EnableAllTrayItems();
    Host().ShowHudWidget(kSkipDialog, false);
}

// Unlike End, this also cancels fades and hides every hint widget; the blocked sets remain until
// ResetRun.
void KCTutorial::Stop() {
    End();
    DropLayer();
    Host().HideTutorialWidgets();
    Host().ShowHudWidget(kSkipDialog, false);
}

void KCTutorial::Clear() {
    ResetRun();
    // A level stopped during a fade would otherwise start the next one under the layer.
    DropLayer();
}

// Only the flags are cleared; fadeTimer keeps its value until the next CbFadeIn or CbFadeOut.
void KCTutorial::DropLayer() {
    fadeIn = false;
    fadeOut = false;
    Host().MarkHudWidgetVisible(kResetLayer, false);
}

void KCTutorial::OnHintClick() {
    OnEvent(TutorialEvent::kHintClicked);
}

void KCTutorial::CbResetChainTimer() {
    Host().ResetChainTimer();
}

// The layer is made visible at alpha 0, so the first Update fades it in from transparent.
void KCTutorial::CbFadeIn() {
    fadeIn = true;
    fadeTimer = kFadeTime;
    Host().MarkHudWidgetVisible(kResetLayer, true);
    Host().SetHudWidgetAlpha(kResetLayer, 0.0f);
}

// No visibility change: Update sets the alpha from fadeTimer, starting at 1, on its first frame.
void KCTutorial::CbFadeOut() {
    fadeOut = true;
    fadeTimer = kFadeTime;
}

void KCTutorial::CbResetScene() {
    if (gBoss != nullptr) {
        gBoss->ClearTargets();
        gBoss->PlaceAt(kBossResetPoint);
        gBoss->SetAnimMode(0);
        gBoss->StopWalking();
    } else {
        LogWrite("CbResetScene: no boss");
    }
    Host().ResetTray();
    // The scripted bonus kinds are handed out again from the first.
    sequencePos = 0;
    Host().ResetChain();
    for (const char* name : kResetWorkers) {
        KCWorker* worker = FindWorker(name);
        if (worker == nullptr) {
            LogWrite("CbResetScene: no worker %s", name);
            continue;
        }
        worker->SetState(KCWorker::kIdle);
        // Passes kFullTidiness as a change rather than a target, as the difference in CbSoilTable
        // shows.
        worker->ChangeTidiness(KCWorker::kFullTidiness);
        worker->productCode.clear();
    }
    for (const char* name : kResetClients) {
        if (!Host().ResetClient(name)) {
            LogWrite("CbResetScene: no client %s", name);
        }
    }
}

void KCTutorial::CbSoilTable() {
    KCWorker* worker = FindWorker(kSoiledWorker);
    if (worker == nullptr) {
        LogWrite("CbSoilTable: no worker %s", kSoiledWorker);
        return;
    }
    const float tidiness = worker->GetTidiness();
    if (tidiness > kSoiledTidiness) {
        // The change is the difference to the target: at tidiness 80 it passes 25 - 80 = -55,
        // leaving 25; at 20 nothing changes.
        worker->ChangeTidiness(kSoiledTidiness - tidiness);
    }
}

void KCTutorial::SetHost(KCTutorialHost* newHost) {
    host = newHost;
}

KCTutorialHost& KCTutorial::Host() const {
    // Every host call goes through here, so after SetHost(nullptr) calls reach gNoHost's
    // do-nothing defaults.
    return host != nullptr ? *host : gNoHost;
}

void InstallTutorial() {
    gTutorialHook = &gTutorial;
    InstallTutorialEvents(SendToTutorial);
}

void ResetTutorial() {
    // The hook is cleared only while it still points at gTutorial, leaving another installed hook
    // alone.
    if (gTutorialHook == &gTutorial) {
        gTutorialHook = nullptr;
    }
    InstallTutorialEvents(nullptr);
    gTutorial.SetHost(nullptr);
    gTutorial.Clear();
    // Clear leaves fadeTimer and the delay timer as they were, so they are zeroed here.
    gTutorial.fadeTimer = 0.0f;
    gTutorial.delayTimer.Set(0.0f);
}

// With ';' the text "a;;b;" gives a and b, dropping empty pieces; the <= bound lets a last piece
// without a trailing separator be emitted, and an empty text gives nothing.
void SplitList(const std::string& text, char separator, std::vector<std::string>& out) {
    out.clear();
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(separator, begin);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > begin) {
            out.push_back(text.substr(begin, end - begin));
        }
        begin = end + 1;
    }
}
