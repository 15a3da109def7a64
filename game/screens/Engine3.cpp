#include "game/screens/Engine3.h"

#include <algorithm>
#include <iterator>

#include "engine/audio/Music.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/ui/PathLayout.h"
#include "engine/ui/Text.h"
#include "framework/app/Log.h"
#include "framework/files/DataPath.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Career.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/GameScreenHost.h"
#include "game/screens/Help.h"
#include "game/screens/HiScores.h"
#include "game/screens/MainMenu.h"
#include "game/screens/MenuScreens.h"
#include "game/screens/Options.h"
#include "game/screens/RulesBoardSeam.h"
#include "game/screens/Survival.h"
#include "game/world/AchTasks.h"
#include "platform/EndSignals.h"
#include "platform/MainThread.h"
#include "platform/System.h"
#include "platform/Utf.h"

KCEngine3* gEngine3 = nullptr;

KCEngine3::KCEngine3(KCInstanceHandle instance)
    : KCEngine(instance), mRulesBoardSeam(std::make_unique<KCRulesBoardSeam>()) {
    gEngine3 = this;
    mBoardSeam = mRulesBoardSeam.get();
    mProductName = "Pralin Cafe";
    mTitle.clear();
    mProductVersion = "1.0";
    mRegistryKey = "Korvel Games\\Pralin Cafe";
    gProfileStore.SetLocTable(GetLocTable());
    gProfileStore.SetSettingsTarget(this);
}

KCEngine3::~KCEngine3() {
    JoinLoadingThread();
    // Widgets the loading thread queued for the widget manager join it now, so that it deletes
    // them with everything else even when the program ends before the hand-over.
    Plat::RunMainThreadTasks();
    // The level thread must have ended before the board and the screens go.
    if (mGameBoard != nullptr && mBoardSeam != nullptr) {
        mBoardSeam->ShutdownBoard();
    }
    ReleaseScreens();
    if (gRulesScreens == &GameScreenHost()) {
        gRulesScreens = nullptr;
    }
    gProfileStore.SetSettingsTarget(nullptr);
    gProfileStore.SetLocTable(nullptr);
    // The widget manager deletes the boxes with the engine.
    gConfirm2 = nullptr;
    gConfirm1 = nullptr;
    gBgDialog = nullptr;
    gEngine3 = nullptr;
}

void KCEngine3::ReleaseScreens() {
    if (!mScreensHandedOver) {
        // Built but never handed over: the widget manager does not know them.
        delete mGameBoard;
        delete mMenuBackground;
        delete mMainMenu;
        delete mOptions;
        delete mHelp;
        delete mHiScores;
        delete mCareer;
        delete mSurvival;
        delete mSplash;
        delete mLoadScreen;
    }
    mGameBoard = nullptr;
    mMenuBackground = nullptr;
    mMainMenu = nullptr;
    mOptions = nullptr;
    mHelp = nullptr;
    mHiScores = nullptr;
    mCareer = nullptr;
    mSurvival = nullptr;
    mSplash = nullptr;
    mLoadScreen = nullptr;
}

void KCEngine3::InitializeApp() {
    mPaceByRefresh = true;
    mAuto3D = true;
    GetLocTable()->Load();
    mTitle = GetLocTable()->GetText("app_title");
    // A second copy ends before the profile store, whose loading saves, can touch the files;
    // the store writes under the guard's lock.
    if (!TakeInstanceGuard()) {
        return;
    }
    gProfileStore.SetFolderLock(GetInstanceLock());
    gProfileStore.Load();
    KCEngine::InitializeApp();
    mWindowed = gProfileStore.GetHeader().windowed;
}

namespace {

// The fatal error when the screens' description has no root element (opened) or cannot be read
// at all. It names the game folder searched, so that a program started away from its data says
// where it looked, and writes the data path with '/' as the folder is written.
std::string UiErrorText(bool opened) {
    std::string path = KCEngine3::kUiPath;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string folder = "the game folder \"" + Zest::GetDataFolder() + "\"";
    return "The screens cannot be built: \"" + path + "\" " +
           (opened ? "in " + folder + " has no element \"root\"."
                   : "cannot be read from " + folder + ".");
}

}  // namespace

void KCEngine3::LoadingThreadProc() {
    KCEngine::LoadingThreadProc();
    XmlDocumentPtr document = XmlOpenDocument(kUiPath);
    const XmlNode root = document != nullptr ? document->child("root") : XmlNode();
    if (!root) {
        mUiError = UiErrorText(document != nullptr);
        return;
    }
    CreateConfirmDialogs(root);
    BuildScreens(root);
}

namespace {

// A screen of the application with the shared host, loaded from its node.
template <typename Screen>
Screen* MakeScreen(XmlNode root) {
    auto* screen = new Screen(nullptr);
    screen->SetHost(&GameScreenHost());
    screen->LoadByName(root, Screen::kNodeName);
    return screen;
}

}  // namespace

void KCEngine3::BuildScreens(XmlNode root) {
    gRulesScreens = &GameScreenHost();
    if (mBoardSeam != nullptr) {
        mGameBoard = mBoardSeam->CreateBoard(root);
    }
    mLoadScreen = new KCBoard_LoadScreen(root);
    mMenuBackground = new KCBoard_Menu(root);
    mMainMenu = new KCBoard_MainMenu(root);
    mOptions = MakeScreen<KCBoard_Options>(root);
    mHelp = MakeScreen<KCBoard_Help>(root);
    mHiScores = MakeScreen<KCBoard_HiScores>(root);
    mCareer = new KCBoard_Career(root);
    mCareer->mAwardTest = [](int award) { return gAchTasks.IsGoalReached(award); };
    mSurvival = MakeScreen<KCBoard_Survival>(root);
    mSplash = new KCBoard_Splash(root);
}

void KCEngine3::LoadingThreadCompleted() {
    KCEngine::LoadingThreadCompleted();
    if (!mUiError.empty()) {
        mFatalError = true;
        ShowFatalError(mUiError);
        ZestAppBase::Shutdown();
        return;
    }
    // The confirmation boxes and their backdrop, queued by the loading thread, come first.
    Plat::RunMainThreadTasks();
    Zest::Widget* const order[] = {mMenuBackground, mLoadScreen, mMainMenu, mOptions,   mHelp,
                                   mHiScores,       mCareer,     mSurvival, mGameBoard, mSplash};
    for (Zest::Widget* screen : order) {
        if (screen != nullptr) {
            mWidgetManager->AddWidget(screen);
        }
    }
    mScreensHandedOver = true;
    mSplash->Show();
}

void KCEngine3::Shutdown() {
    if (mMainThreadId != 0 && Plat::CurrentThreadId() != mMainThreadId) {
        // Recorded; the main loop asks on the main thread.
        ZestAppBase::Shutdown();
        return;
    }
    if (!mLoaderDone || mFatalError) {
        if (mFatalError) {
            ZestAppBase::Shutdown();
        }
        return;
    }
    if (mSplash != nullptr && mSplash->mVisible) {
        return;
    }
    // A question already open answers this one with "no" at once. While the last save has
    // failed the question must not promise that the progress is kept.
    mQuitPromisedSave = !gProfileStore.HasSaveFailed();
    if (AskConfirm(mQuitPromisedSave ? "quit" : "quitunsaved") == 1) {
        SaveAndShutdown();
    }
}

void KCEngine3::ShutdownWithoutAsking() {
    SaveAtRunEnd();
    KCEngine::ShutdownWithoutAsking();
}

bool KCEngine3::SaveAtRunEnd() {
    // Before the hand-over no level can have run.
    if (mScreensHandedOver && mBoardSeam != nullptr && mGameBoard != nullptr) {
        mBoardSeam->RecordPendingResult();
    }
    return gProfileStore.SaveAtEnd();
}

void KCEngine3::SaveAndShutdown() {
    // No other box may follow the one that ends the game: the notice offers to play on.
    mNoticesOver = true;
    const bool saved = SaveAtRunEnd();
    const bool canTell = mScreensHandedOver && !mFatalError;
    if (!saved && mQuitPromisedSave && canTell) {
        // The box of the failure's cause, as the notice of a failing save chooses it.
        const std::string key =
            std::string("quit") +
            SaveFailureKey(gProfileStore.GetSaveFailureCause(), gProfileStore.IsHeldInPlace());
        SetPlace("save_place", key, gProfileStore.GetIntendedPath());
        ShowMessage(key);
    } else if (saved && canTell && !gProfileStore.GetSavedAsidePath().empty()) {
        // Said now, as the last thing the game does; the next start tells it again from the
        // file saved aside, "pref.dat" holding what the copy brings.
        SetPlace("kept_place", "quitsavedaside", gProfileStore.GetSavedAsidePath());
        ShowMessage("quitsavedaside");
    }
    ZestAppBase::Shutdown();
}

std::string KCEngine3::InstanceFolder() {
    return PrefFolderPath();
}

namespace {

// A path of the file system (UTF-8) as the player reads it.
std::wstring PlaceText(const std::string& path) {
    const std::u16string place = Plat::Utf8ToUtf16(path);
    return std::wstring(place.begin(), place.end());
}

}  // namespace

void KCEngine3::SetPlace(const char* variable, const std::string& key, const std::string& path) {
    KCTextVars* vars = GetTextVars();
    if (vars == nullptr) {
        return;
    }
    if (path.empty()) {
        vars->Set(variable, GetLocTable()->GetText("nosave_no_folder"));
        return;
    }
    const KCText* text = gConfirm1 != nullptr ? gConfirm1->mText2 : nullptr;
    if (text == nullptr) {
        vars->Set(variable, PlaceText(path));
        return;
    }
    // The path follows the text before its placeholder.
    std::wstring lead = GetLocTable()->GetText("db01_text2_" + key);
    lead.resize(std::min(lead.size(), lead.find(L'%')));
    const KCTextBox box{text->GetFont(), text->mWidth, text->mHeight, text->mLineSpacing};
    vars->Set(variable, LayOutPath(box, lead, PlaceText(path)));
}

bool KCEngine3::StepApp(bool* updated) {
    NoticeProfileStore();
    return KCEngine::StepApp(updated);
}

void KCEngine3::NoticeProfileStore() {
    FollowFoundLoads();
    if (mNoticesOver || !mScreensHandedOver || mFatalError || IsQuestionOpen() ||
        gConfirm1 == nullptr) {
        return;
    }
    for (const KCCandyWidget* cover :
         {static_cast<KCCandyWidget*>(mSplash), static_cast<KCCandyWidget*>(mLoadScreen)}) {
        if (cover != nullptr && cover->mVisible) {
            return;
        }
    }
    if (!NoticeKeptFile()) {
        NoticeSaveFailure();
    }
}

void KCEngine3::FollowFoundLoads() {
    const int loads = gProfileStore.GetFoundLoads();
    if (loads == mFoundLoadsShown || !mScreensHandedOver || mMainMenu == nullptr) {
        return;
    }
    // The store read a file found that holds all of the run: its rows may stand in another
    // order, and its current player is played when the run had none. The menu follows at once,
    // whatever box waits to be shown.
    mFoundLoadsShown = loads;
    mMainMenu->FollowStore();
}

bool KCEngine3::NoticeKeptFile() {
    // The box of each kind of kept file.
    static constexpr struct {
        KCPrefKept kind;
        const char* key;
    } kBoxes[] = {
        {KCPrefKept::kDamagedKept, "prefbad"},          {KCPrefKept::kMendedCopied, "prefmended"},
        {KCPrefKept::kFoundKept, "prefreplaced"},       {KCPrefKept::kFoundPart, "preffoundpart"},
        {KCPrefKept::kFoundUnplayable, "preffoundcut"}, {KCPrefKept::kSavedAside, "prefsavedaside"},
        {KCPrefKept::kSavedLeft, "prefsavedleft"},      {KCPrefKept::kMoreKept, "prefkeptmore"},
    };
    const KCPrefKept kind = gProfileStore.GetKept();
    const auto box = std::find_if(std::begin(kBoxes), std::end(kBoxes),
                                  [kind](const auto& entry) { return entry.kind == kind; });
    const char* key = box == std::end(kBoxes) ? nullptr : box->key;
    // A file found is told with the progress saved in its place: only once a save has written it.
    const bool found = kind == KCPrefKept::kFoundKept || kind == KCPrefKept::kFoundPart ||
                       kind == KCPrefKept::kFoundUnplayable;
    if (mKeptFileTold || key == nullptr || (found && gProfileStore.HasSaveFailed())) {
        return false;
    }
    SetPlace("kept_place", key, gProfileStore.GetKeptPath());
    // Recorded only once the player has closed the box: a run that ends with the box up (or
    // before it) tells of it at the next start.
    if (ShowMessage(key) == 1) {
        // The next kept file, if any, is told at the next step.
        gProfileStore.KeptFileTold();
    } else {
        mKeptFileTold = true;
    }
    return true;
}

bool KCEngine3::NoticeSaveFailure() {
    const int episodes = gProfileStore.GetSaveFailureEpisodes();
    if (!gProfileStore.HasSaveFailed() || episodes == mSaveEpisodesTold) {
        return false;
    }
    mSaveEpisodesTold = episodes;
    const char* key =
        SaveFailureKey(gProfileStore.GetSaveFailureCause(), gProfileStore.IsHeldInPlace(),
                       gProfileStore.ArePlayersOnNoDisk());
    SetPlace("save_place", key, gProfileStore.GetIntendedPath());
    ShowMessage(key);
    return true;
}

const char* KCEngine3::SaveFailureKey(KCSaveFailureCause cause, bool heldInPlace,
                                      bool playersOnNoDisk) {
    // A folder that cannot be written or a full disk is said as such, whatever it stopped; else a
    // damaged file left in place is why nothing can be saved.
    switch (cause) {
        case KCSaveFailureCause::kFolderReadOnly:
            return "nosavero";
        case KCSaveFailureCause::kDiskFull:
            // What may be lost is more than the latest progress when a player is on no disk.
            return playersOnNoDisk ? "nosavefulllost" : "nosavefull";
        case KCSaveFailureCause::kFolderReplaced:
            return "nosavemoved";
        case KCSaveFailureCause::kOther:
            break;
    }
    return heldInPlace ? "nosavebad" : "nosave";
}

void KCEngine3::SwitchScreenMode(bool wantWindowed, bool want3D, bool force) {
    KCEngine::SwitchScreenMode(wantWindowed, want3D, force);
    gProfileStore.GetHeader().windowed = mWindowed;
}

void KCEngine3::ToggleScreenMode(bool wantWindowed) {
    KCEngine::ToggleScreenMode(wantWindowed);
}

void KCEngine3::ShowLoadScreen() {
    if (mMainMenu != nullptr) {
        mMainMenu->FinishTurnInPlace();
    }
    if (mLoadScreen != nullptr) {
        mWidgetManager->SetFocus(mLoadScreen);
        mWidgetManager->BringToFront(mLoadScreen);
        mLoadScreen->Show();
    }
    KCCandyWidget* const hidden[] = {mMenuBackground, mCareer};
    for (KCCandyWidget* screen : hidden) {
        if (screen != nullptr) {
            screen->Hide();
        }
    }
    if (mGameBoard != nullptr) {
        mGameBoard->Hide();
    }
}

void KCEngine3::HideLoadScreen() {
    if (mLoadScreen != nullptr) {
        mLoadScreen->Hide();
    }
}

bool KCEngine3::StartLevel(int level, bool survival) {
    if (mBoardSeam == nullptr || mGameBoard == nullptr) {
        Zest::LogWrite("No game board: level %d is not started.", level);
        return false;
    }
    mWidgetManager->BringToFront(mGameBoard);
    mBoardSeam->StartLevel(level, survival);
    return true;
}

bool KCEngine3::IsLevelRunning() {
    return mBoardSeam != nullptr && mGameBoard != nullptr && mBoardSeam->IsLevelRunning();
}

void KCEngine3::LevelLoadFailed(bool survival) {
    HideLoadScreen();
    if (mGameBoard != nullptr) {
        mGameBoard->Hide();
    }
    if (mMenuBackground != nullptr) {
        mMenuBackground->Show();
    }
    KCDialog* target = survival ? static_cast<KCDialog*>(mSurvival) : mCareer;
    if (target != nullptr) {
        mWidgetManager->BringToFront(target);
        target->Show();
    }
    ShowMessage(survival ? "noendless" : "noday");
}

void KCEngine3::SetSoundVolume(int volume) {
    GetSoundManager()->SetVolume(volume);
}

void KCEngine3::SetMusicVolume(int volume) {
    GetMusic()->SetVolume(volume);
}

int EndRun(std::unique_ptr<KCEngine3> app) {
    const bool failed = app->HasFatalError();
    // From here the application's handlers would only record a signal nobody reads, and once they
    // are taken away with it a signal would end the program.
    Plat::IgnoreEndSignals();
    app.reset();
    return failed ? 1 : 0;
}
