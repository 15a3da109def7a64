/*
 * Runs one simulated level without a window and reports it. The constructor sets up the
 * process-wide state the game expects: a temporary data home, the data folder and archives,
 * effects, localisation, a fresh profile, the one-button confirm box and the board. The destructor
 * resets that state again. Load reads the level on this thread or on the loading thread, then
 * closes the opening strip, the briefing and, if asked, the tutorial. Step lets the player act,
 * advances one update and traces tasks, bonus pictures and frames; Run steps until a stop
 * condition, then fills a SimResult that PrintSimResult writes out. SimRulesBoard wraps the game's
 * board to count and trace arrivals, departures, lost lives, tray drops and bonuses.
 */
#include "tools/level-sim/SimSession.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <thread>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/ExportedCallbacks.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/app/CrtRandom.h"
#include "framework/app/Strings.h"
#include "framework/files/DataPath.h"
#include "framework/graphics/PngWriter.h"
#include "game/screens/Briefing.h"
#include "game/screens/ComixDialog.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/ProfileStore.h"
#include "game/world/Client.h"
#include "game/world/Hud.h"
#include "game/world/Item.h"
#include "game/world/MiniGame.h"
#include "game/world/PickItem.h"
#include "game/world/RulesScreens.h"
#include "game/world/SceneGlobals.h"
#include "game/world/Tutorial.h"
#include "game/world/UpgradeShop.h"
#include "tools/level-sim/SimHints.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

// The update the simulator steps, in game seconds.
constexpr double kUpdateSeconds = 0.01;
// The longest run, in game seconds: the update count is a long, and a run of more seconds (or of
// infinitely many) would overflow it and stop at once while reporting success.
constexpr double kMaxSeconds = 1e9;

// Each archive is opened only when it exists in the game folder, and by its bare name, relative to
// the data folder set just before.
constexpr const char* kArchives[] = {"loc.pak", "data.pak"};

// The report's name of each bonus kind.
constexpr const char* kBonusNames[kBonusKindCount] = {"coin", "happy", "clean", "speed", "ice"};

// mkdtemp replaces the trailing XXXXXX in place in the pattern's buffer, so pattern then holds the
// created folder's path; on failure the empty result makes the destructor skip the removal.
std::string MakeTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "level-sim-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

// Only clients the base board really spawned are counted and traced; the line gives the type, a
// vip mark, the non-empty person names and the wished products.
bool SimRulesBoard::SpawnClient(const std::shared_ptr<KCClientEvent>& event) {
    if (!KCBoard_Game3::SpawnClient(event)) {
        return false;
    }
    ++mArrivals;
    if (mTrace == nullptr) {
        return true;
    }
    std::fprintf(mTrace, "arrival %7.2f s %s%s", mGameTime, event->type.c_str(),
                 event->isVip ? " vip" : "");
    for (const std::string& person : event->persons) {
        if (!person.empty()) {
            std::fprintf(mTrace, " %s", person.c_str());
        }
    }
    std::fprintf(mTrace, " wishes");
    for (const std::string& product : event->products) {
        std::fprintf(mTrace, " %s", product.c_str());
    }
    std::fprintf(mTrace, "\n");
    return true;
}

// With a carried state, the load draws from it and stores the state it ends with, so whichever
// thread loads continues the same sequence; Load sets it before the load and reseeds the main
// thread from it after a threaded load.
bool SimRulesBoard::LoadLevelFile(int level, bool survival) {
    if (!mCarriedRandom) {
        return KCBoard_Game3::LoadLevelFile(level, survival);
    }
    Zest::CrtSrand(*mCarriedRandom);
    const bool loaded = KCBoard_Game3::LoadLevelFile(level, survival);
    mCarriedRandom = Zest::CrtRandState();
    return loaded;
}

void SimRulesBoard::LoseLife() {
    ++mLost;
    KCBoard_Game3::LoseLife();
}

// The clock advances before the rules run, so every trace printed during this update carries the
// new time; departures are checked after the rules, so a guest who left in this update is seen in
// it.
void SimRulesBoard::UpdateRules() {
    mGameTime += gGameStep;
    KCBoard_Game3::UpdateRules();
    CountDepartures();
}

// The tray's back button is noted before the spawn: if it is the same afterwards, nothing came in
// and nothing is traced, and a full tray that lets its leftmost go still shows a new back.
void SimRulesBoard::SpawnBonusItem() {
    const std::list<KCTrayItem>& items = GetMiniGame()->GetTrayItems();
    // A new item comes in at the right end (a full tray lets its leftmost go first).
    const KCButton* last = items.empty() ? nullptr : items.back().button;
    KCBoard_Game3::SpawnBonusItem();
    if (mTrace == nullptr || items.empty() || items.back().button == last) {
        return;
    }
    const KCTrayItem& item = items.back();
    std::fprintf(mTrace, "drop    %7.2f s kind %d %s\n", mGameTime, item.kind,
                 item.button->mDisabled ? "unclickable" : "clickable");
}

// The bonus is always applied, but only kinds the task counters know are counted and traced, which
// keeps kind a valid index into mBonuses and kBonusNames.
void SimRulesBoard::ApplyBonus(int kind, int strength) {
    KCBoard_Game3::ApplyBonus(kind, strength);
    if (!KCAchTasks::IsKind(kind)) {
        return;
    }
    ++mBonuses[kind];
    if (mTrace != nullptr) {
        std::fprintf(mTrace, "bonus   %7.2f s %s strength %d, game %s\n", mGameTime,
                     kBonusNames[kind], strength,
                     gTutorial.IsEventAllowed(TutorialEvent::kAll) ? "runs" : "held");
    }
}

// Traced after the base board has moved on, so the stage number, its target and the active,
// visible pick items listed are those of the new stage.
void SimRulesBoard::OnSurvivalStage() {
    KCBoard_Game3::OnSurvivalStage();
    if (mTrace == nullptr) {
        return;
    }
    std::fprintf(mTrace, "stage %d at %.2f s, target %d, active:", GetSurvivalStage(), mGameTime,
                 GetStageTarget());
    for (const auto& [name, item] : gPickItemMap) {
        if (item->IsActive() && item->IsVisible()) {
            std::fprintf(mTrace, " %s", name.c_str());
        }
    }
    std::fprintf(mTrace, "\n");
}

// A guest leaves on the update its presence turns from true to false; mPresent starts false for a
// guest first seen, so one already absent then is never counted, and each departure counts once.
void SimRulesBoard::CountDepartures() {
    for (const auto& item : gItemList) {
        const auto* client = dynamic_cast<const KCClient*>(item.get());
        if (client == nullptr) {
            continue;
        }
        bool& present = mPresent[client];
        const bool left = present && !client->IsPresent();
        present = client->IsPresent();
        if (!left) {
            continue;
        }
        ++mLeft;
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "left    %7.2f s %s%s %s\n", mGameTime, client->Name().c_str(),
                         client->IsVip() ? " vip" : "",
                         client->IsSatisfied() ? "content" : "unhappy");
        }
    }
}

// The shop is read right after the base board ends the level; AnswerDayEnd later reports and
// answers it.
void SimRulesBoard::OnLevelFinished() {
    mFinished = true;
    KCBoard_Game3::OnLevelFinished();
    mShopShown = IsWidgetUp(*GetUpgradeShop());
}

// One step of the modal loop: while the one-button box exists, its text is kept as a notice and
// its only button is pressed, so no box ever waits; false when there is no box.
bool SimBoxAnswers::StepApp() {
    if (gConfirm1 == nullptr) {
        return false;
    }
    mNotices.push_back(gConfirm1->mText1 != nullptr ? gConfirm1->mText1->GetLabel()
                                                    : std::wstring());
    gConfirm1->OnButtonClick(0);
    return true;
}

// The data home points at a fresh temporary folder so the profile created below is written there;
// the previous value is kept for the destructor to restore.
SimSession::SimSession(const SimOptions& options) : mOptions(options) {
    mDataHome = MakeTempFolder();
    if (const char* old = std::getenv("XDG_DATA_HOME")) {
        mOldDataHome = old;
    }
    setenv("XDG_DATA_HOME", mDataHome.c_str(), 1);

    Zest::SetDataFolder(mOptions.game);
    for (const char* archive : kArchives) {
        const std::filesystem::path path = std::filesystem::path(mOptions.game) / archive;
        if (std::filesystem::exists(path)) {
            mPaks.OpenPakArchive(archive);  // found in the data folder
        }
    }
    // The effects' callbacks as the engine installs them: a tray item's show effect is what
    // makes it visible.
    SetEffectCallbacks(GetExportedCallbacks());
    OpenEffectFile();
    // Pictures are read only when frames are drawn, by count or by rate; otherwise every image
    // record stays empty.
    mImages.SetLoading(mOptions.drawEvery > 0 || mOptions.framesPerSecond > 0.0);
    KCAnimImageHost::Set(&mImages);
    mLoc.Load();
    mServices.mLocTable = &mLoc;
    mServices.mTextVars = &mVars;
    gUiServices = &mServices;
    gRulesScreens = nullptr;
    // Each session plays as a program just started: a survival run keeps the task counters the
    // last career day left, so a day played in an earlier row of a table must not leave its own.
    gAchTasks.ClearTasks();
    CreateProfile();

    // One ui document's root serves the texture registry, the confirm box and the board; a missing
    // document gives an empty node.
    mUi = XmlOpenDocument("cfg\\ui.xml");
    const XmlNode root = mUi != nullptr ? XmlSelectNode(mUi->root(), "root") : XmlNode();
    if (mOptions.drawEvery > 0 || mOptions.framesPerSecond > 0.0) {
        LoadTextureRegistry(mTextures, root);
        mServices.mTextures = &mTextures;
    }
    // The boxes wait in the session's modal loop; the board itself has no widget manager.
    gConfirm1 = new KCBoard_Confirm1();
    gConfirm1->LoadByName(root, "dialogbox_1button");
    mBoxManager.AddWidget(gConfirm1);
    gModalLoopHost = &mBoxAnswers;
    mBoard = std::make_unique<SimRulesBoard>(root, mOptions.trace);
    mBoard->LoadGameConfig();
    // With widget updates on, the box manager drives the board, and Step updates the manager
    // instead of calling the board's game update.
    if (mOptions.updateWidgets) {
        mBoxManager.AddWidget(mBoard.get());
    }
    // A non-negative seed fixes both the main thread's generator and the plan's seed source, so
    // runs with the same seed repeat; a negative seed leaves both alone.
    if (mOptions.seed >= 0) {
        const unsigned int fixed = static_cast<unsigned int>(mOptions.seed);
        Zest::CrtSrand(fixed);
        mBoard->GetPlan().SetSeedSource([fixed] { return fixed; });
    }
}

// The board shuts down before it leaves the manager and is destroyed; the global state is then
// reset so a later session in the same process starts fresh, and the temporary data home is
// removed, errors ignored.
SimSession::~SimSession() {
    mBoard->Shutdown();
    if (mOptions.updateWidgets) {
        mBoxManager.RemoveWidget(mBoard.get());
    }
    mBoard.reset();
    DestroyConfirmDialogs();
    gModalLoopHost = nullptr;
    ResetSceneGlobals();
    gProfileStore.Reset();
    gUiServices = nullptr;
    KCAnimImageHost::Set(nullptr);
    CloseEffectFile();
    SetEffectCallbacks({});
    Zest::ResetDataFolder();
    ResetEngineGlobals();
    if (mOldDataHome) {
        setenv("XDG_DATA_HOME", mOldDataHome->c_str(), 1);
    } else {
        unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    if (!mDataHome.empty()) {
        std::filesystem::remove_all(mDataHome, ignored);
    }
}

// The store is reset and loaded from the data home set in the constructor, and the new "sim"
// profile is saved there.
void SimSession::CreateProfile() {
    gProfileStore.Reset();
    gProfileStore.SetLocTable(&mLoc);
    gProfileStore.Load();
    gProfileStore.NewProfile(L"sim");
    // The day played is the newest one, so that winning it offers its upgrade.
    if (!mOptions.survival) {
        gProfileStore.GetProfile().highestLevel = mOptions.level;
    }
    gProfileStore.SaveProfile();
}

bool SimSession::Load() {
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(mOptions.seconds > 0.0 && mOptions.seconds <= kMaxSeconds)) {
        std::fprintf(stderr, "level-sim: --seconds %g is out of range (above 0, at most %g)\n",
                     mOptions.seconds, kMaxSeconds);
        return false;
    }
    SimRulesBoard& board = *mBoard;
    // The generator has one state per thread, and a survival run's plan draws its first guests
    // while it loads. The load takes the main thread's state with it and hands back the one it
    // ends with, so that a load on the loading thread plays the run that a load on the main
    // thread plays.
    board.CarryRandomState(Zest::CrtRandState());
    // The calling thread only yields until the loader is done, then takes the generator state the
    // load ended with and finishes as the game does after its load screen; failure is checked only
    // after OnLoadFinished has run.
    if (mOptions.thread) {
        board.StartLoadThread(mOptions.level, mOptions.survival);
        while (!board.IsLoadDone()) {
            std::this_thread::yield();
        }
        Zest::CrtSrand(*board.CarriedRandomState());
        board.SetVisible(true);  // the load screen's hiding shows the board
        board.OnLoadFinished();
        if (board.HasLoadFailed()) {
            std::fprintf(stderr, "level-sim: the level could not be loaded\n");
            return false;
        }
    } else {
        if (!board.LoadLevelFile(mOptions.level, mOptions.survival)) {
            std::fprintf(stderr, "level-sim: the level could not be loaded\n");
            return false;
        }
        board.SetVisible(true);
        board.BeginLevel();
    }
    // An opening strip pauses the board until the player closes it with one of its buttons;
    // closing it shows the display and the briefing.
    if (KCComixDialog* comix = board.GetComix(); comix != nullptr && IsWidgetUp(*comix)) {
        comix->ButtonReleased(0);
    }
    // The briefing pauses the board until the player closes it.
    if (IsWidgetUp(*board.GetBriefing())) {
        board.GetBriefing()->Hide();
    }
    // A player who does not follow the tutorial skips it with the display's button.
    if (mOptions.skipTutorial && gTutorial.IsRunning()) {
        // The display's click handler takes the widget's address as its id; without a "skip" part
        // nothing is pressed.
        if (KCCandyWidget* skip = board.GetHud()->GetPart("skip")) {
            board.GetHud()->OnButtonClick(reinterpret_cast<std::intptr_t>(skip));
        }
    }
    if (mOptions.itemsInactive) {
        DeactivateItems();
    }
    // The open counts at the start, so TraceTasks traces only the changes after the load.
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        mTasksOpen[kind] = gAchTasks.GetRemainingCount(kind);
    }
    return true;
}

// False once the run should stop: the level is over, the asked seconds are reached, the update
// limit is passed, the asked survival stage is reached, or a frame cannot be written.
bool SimSession::Step(SimPlayer* player) {
    SimRulesBoard& board = *mBoard;
    // A board that stays paused (a dialog nobody closes) must not hold the run forever.
    const long updateLimit = static_cast<long>(2.0 * mOptions.seconds / kUpdateSeconds) + 1000;
    // Half an update absorbs the rounding of summed 0.01 s steps: a 60 s run stops once the time
    // reaches 59.995 s, after its 6000th update.
    if (board.IsFinished() || board.GetGameTime() >= mOptions.seconds - kUpdateSeconds / 2 ||
        mUpdates >= updateLimit ||
        (mOptions.untilStage > 0 && board.GetSurvivalStage() >= mOptions.untilStage)) {
        return false;
    }
    // The player sees the time played so far, before this update's step is added.
    if (player != nullptr) {
        player->BeforeUpdate(board, board.GetGameTime());
    }
    if (mOptions.updateWidgets) {
        mBoxManager.UpdateFrame();  // the board's Update plays the game too
    } else {
        board.UpdateGame();
    }
    ++mUpdates;
    TraceTasks();
    TraceBonusPictures();
    // Frames by count get the display drawn over them and may be written as PNG files named by
    // update count, so the 50th update gives frame_000050.png.
    if (mOptions.drawEvery > 0 && mUpdates % mOptions.drawEvery == 0 && !DrawFrame()) {
        return false;
    }
    // Frames by rate are scene only and never written: a frame is drawn whenever game time times
    // the rate reaches the number drawn so far, so at most one per update; at 25 per second with
    // one drawn, the next comes at 0.04 s.
    if (mOptions.framesPerSecond > 0.0 &&
        board.GetGameTime() * mOptions.framesPerSecond >= static_cast<double>(mFrames)) {
        ++mFrames;
        DrawSimFrame(board, mCanvas);
    }
    return true;
}

// Traces each fly group of a known bonus kind in the update it was taken, and each change of a
// kind's open task count against the count last seen.
void SimSession::TraceTasks() {
    std::FILE* trace = mOptions.trace;
    const KCMiniGame* tray = mBoard->GetMiniGame();
    if (trace == nullptr || tray == nullptr) {
        return;
    }
    const double time = mBoard->GetGameTime();
    for (const KCFlyGroup& group : tray->GetFlyGroups()) {
        // A run taken in this update has not moved yet.
        if (group.elapsed == 0.0f && KCAchTasks::IsKind(group.kind)) {
            std::fprintf(trace, "fly     %7.2f s %s, %zu item(s)\n", time, kBonusNames[group.kind],
                         group.entries.size());
        }
    }
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        const int open = gAchTasks.GetRemainingCount(kind);
        if (open != mTasksOpen[kind]) {
            mTasksOpen[kind] = open;
            std::fprintf(trace, "task    %7.2f s %s %d open%s\n", time, kBonusNames[kind], open,
                         open <= 0 ? ", done" : "");
        }
    }
}

// Traces each of the two bonus pictures when it turns shown or hidden against its last seen state;
// the static_assert keeps the names and the stored states the same length.
void SimSession::TraceBonusPictures() {
    static constexpr const char* kPictures[] = {"globalclean", "freeze"};
    static_assert(std::size(kPictures) == std::tuple_size_v<decltype(mPicturesShown)>);
    KBoard_Hud* hud = mBoard->GetHud();
    if (mOptions.trace == nullptr || hud == nullptr) {
        return;
    }
    for (size_t i = 0; i < mPicturesShown.size(); ++i) {
        const KCCandyWidget* picture = hud->GetPart(kPictures[i]);
        const bool shown = picture != nullptr && picture->mVisible;
        if (shown != mPicturesShown[i]) {
            mPicturesShown[i] = shown;
            std::fprintf(mOptions.trace, "picture %7.2f s %s %s\n", mBoard->GetGameTime(),
                         kPictures[i], shown ? "shown" : "hidden");
        }
    }
}

// The scene first, then the display over it; without a PNG folder the frame is only drawn.
bool SimSession::DrawFrame() {
    DrawSimFrame(*mBoard, mCanvas);
    DrawSimDisplay(*mBoard, mCanvas);
    if (mOptions.pngDir.empty()) {
        return true;
    }
    char name[32];
    // 32 bytes hold "frame_", at least six digits and ".png"; snprintf cuts a longer name short
    // instead of overflowing.
    std::snprintf(name, sizeof(name), "frame_%06ld.png", mUpdates);
    const std::string path = (std::filesystem::path(mOptions.pngDir) / name).string();
    if (!Zest::WritePngFile(path, mCanvas)) {
        std::fprintf(stderr, "level-sim: cannot write '%s'\n", path.c_str());
        return false;
    }
    return true;
}

// The wall time covers only the stepping, not the load or the gathering of the result.
SimResult SimSession::Run(SimPlayer* player) {
    const auto wallStart = std::chrono::steady_clock::now();
    while (Step(player)) {
    }
    SimResult result;
    result.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    SimRulesBoard& board = *mBoard;
    result.level = board.GetLevel();
    result.survival = board.IsSurvival();
    result.arrivals = board.GetArrivals();
    result.served = board.GetServed();
    result.lost = board.GetLost();
    result.money = board.GetMoney();
    result.goal = board.GetLevelParams().moneyGoal;
    result.expertGoal = board.GetLevelParams().expertGoal;
    // Both goal flags compare money with the day's goals; for a survival run they are filled but
    // not printed.
    result.goalReached = result.money >= result.goal;
    result.expertReached = result.money >= result.expertGoal;
    result.result = board.GetDayResult();
    result.vipFailed = board.IsVipFailed();
    result.stage = board.GetSurvivalStage();
    result.lives = board.GetLives();
    result.finished = board.IsFinished();
    result.updates = mUpdates;
    result.gameSeconds = board.GetGameTime();
    result.bonuses = board.GetBonusesApplied();
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        result.tasksAsked[kind] = gAchTasks.GetInitialCount(kind);
        result.tasksOpen[kind] = gAchTasks.GetRemainingCount(kind);
    }
    // The day-end shop is answered last, after every counter has been read.
    AnswerDayEnd(result);
    return result;
}

// Takes the offer the shop selected, closes the shop as a player would, then reads the saved
// profiles to see whether the offer's flag was stored for "sim".
void SimSession::AnswerDayEnd(SimResult& result) {
    SimRulesBoard& board = *mBoard;
    result.shopShown = board.WasShopShown();
    result.notices = mBoxAnswers.mNotices;
    KCBoard_Upgrade& shop = *board.GetUpgradeShop();
    if (!IsWidgetUp(shop)) {
        return;
    }
    // Opening the shop selected and owned its first offer; closing it reports the day.
    if (KCUpgradeInfo* taken = shop.GetSelected()) {
        result.upgradeTaken = taken->name;
    }
    // -1 when nothing is selected or the offer has no flag, which leaves upgradeSaved as it was.
    const int flag =
        shop.GetSelected() != nullptr && shop.GetSelected()->flag ? *shop.GetSelected()->flag : -1;
    shop.OnButtonClick(reinterpret_cast<std::intptr_t>(shop.GetCloseButton()));
    std::vector<KCPlayerProfile> saved;
    gProfileStore.ListProfiles(saved);
    for (const KCPlayerProfile& profile : saved) {
        // The flag indexes the saved profile's upgrade list; an index outside it is ignored.
        if (profile.name == L"sim" && flag >= 0 &&
            static_cast<std::size_t>(flag) < profile.upgrades.size()) {
            result.upgradeSaved = profile.upgrades[flag] != 0;
        }
    }
}

namespace {

// " bonuses coin N happy N ... tasks done KIND... open KIND...": a task is one a kind asked for
// on the day; "-" stands for an empty list.
void PrintBonusesAndTasks(std::FILE* out, const SimResult& result) {
    std::fprintf(out, " bonuses");
    for (int kind = 0; kind < kBonusKindCount; ++kind) {
        std::fprintf(out, " %s %d", kBonusNames[kind], result.bonuses[kind]);
    }
    // Two passes over the kinds the day asked for: first those with no open count left, then the
    // rest.
    for (const bool done : {true, false}) {
        std::fprintf(out, done ? " tasks done" : " open");
        bool any = false;
        for (int kind = 0; kind < kBonusKindCount; ++kind) {
            if (result.tasksAsked[kind] > 0 && (result.tasksOpen[kind] <= 0) == done) {
                std::fprintf(out, " %s", kBonusNames[kind]);
                any = true;
            }
        }
        if (!any) {
            std::fprintf(out, " -");
        }
    }
}

}  // namespace

// Notices and the shop line come first, each on a line of its own; the result follows on one line,
// ending with the wall time and speed.
void PrintSimResult(std::FILE* out, const SimResult& result) {
    for (const std::wstring& notice : result.notices) {
        std::fprintf(out, "notice \"%s\"\n", Zest::ToNarrowString(notice).c_str());
    }
    if (result.shopShown) {
        std::fprintf(out, "shop shown, took %s, saved %s\n",
                     result.upgradeTaken.empty() ? "nothing" : result.upgradeTaken.c_str(),
                     result.upgradeSaved ? "yes" : "no");
    }
    std::fprintf(out, "level %d arrivals %d served %d lost %d money %d ", result.level,
                 result.arrivals, result.served, result.lost, result.money);
    if (result.survival) {
        std::fprintf(out, "survival stage %d lives %d ", result.stage, result.lives);
    } else {
        std::fprintf(out,
                     "goal %d expert %d goal_reached %d expert_reached %d result %d vip_failed %d ",
                     result.goal, result.expertGoal, result.goalReached, result.expertReached,
                     result.result, result.vipFailed);
    }
    std::fprintf(out, "%s at %.2f s", result.finished ? "level over" : "stopped",
                 result.gameSeconds);
    PrintBonusesAndTasks(out, result);
    // A zero wall time prints a ratio of 0 instead of dividing by zero; 60 game seconds in 0.5
    // wall seconds prints 120x.
    const double ratio = result.wallSeconds > 0.0 ? result.gameSeconds / result.wallSeconds : 0.0;
    std::fprintf(out, " | wall %.3f s, %.0fx real time\n", result.wallSeconds, ratio);
}
