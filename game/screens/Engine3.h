// The game's application: the engine's application with the game's identity ("Pralin Cafe"),
// its start-up (texts, window title, the profile store), the ten screens built on the
// resource-loading thread and handed to the widget manager on the main thread, the quit
// question, the window mode kept in the profile store, and the load screen shown while a level
// loads. Every screen reaches its siblings through the screen slots of gEngine3.
//
// The game board is reached through KCGameBoardSeam only: the application builds it, starts its
// levels, asks whether one runs and shuts it down through that interface. The application makes
// the rules board's seam itself; tests may put another in its place before the loading thread
// runs. Without a seam there is no board: starting a day logs a line and the player stays on the
// career map.
//
// Threads: LoadingThreadProc runs on the framework's resource-loading thread and builds screens
// that are not yet part of the widget tree; everything else runs on the main thread.
#pragma once

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Xml.h"
#include "game/screens/ProfileStore.h"

class KCCandyWidget;
class KCDialog;
class KCBoard_Career;
class KCBoard_Help;
class KCBoard_HiScores;
class KCBoard_LoadScreen;
class KCBoard_MainMenu;
class KCBoard_Menu;
class KCBoard_Options;
class KCBoard_Splash;
class KCBoard_Survival;

// What the application needs of the game board; the rules board provides it.
class KCGameBoardSeam {
public:
    virtual ~KCGameBoardSeam() = default;
    // Builds the board with its configuration (resource-loading thread); null when none.
    virtual KCCandyWidget* CreateBoard(XmlNode uiRoot) = 0;
    // Starts loading the level (career day or survival cafe); the board shows the load screen.
    virtual void StartLevel(int level, bool survival) = 0;
    // A level is loaded and running (paused or not).
    virtual bool IsLevelRunning() = 0;
    // Unloads the level, frees the configuration and joins the level-loading thread.
    virtual void ShutdownBoard() = 0;
    // The run ends: the result of a level that is over and not yet recorded goes into the profile
    // store, which the caller then writes.
    virtual void RecordPendingResult() {}
};

class KCEngine3 : public KCEngine, private KCProfileSettingsTarget {
public:
    // Where the screens are described.
    static constexpr const char* kUiPath = "cfg\\ui.xml";

    explicit KCEngine3(KCInstanceHandle instance);
    ~KCEngine3() override;

    void InitializeApp() override;
    // Builds every screen (resource-loading thread).
    void LoadingThreadProc() override;
    // Adds the screens to the widget manager and shows the splash.
    void LoadingThreadCompleted() override;
    // The quit request: ignored while loading and while the splash shows, else asks "quit" (or
    // "quitunsaved" when the last save failed) and on yes saves and ends (SaveAndShutdown).
    void Shutdown() override;
    // The end of the session: the store is written (SaveAtRunEnd) before the framework stops.
    void ShutdownWithoutAsking() override;
    void SwitchScreenMode(bool wantWindowed, bool want3D, bool force) override;
    // The framework's toggle; the profile store applies its windowed flag through it too.
    void ToggleScreenMode(bool wantWindowed) override;
    void ShowLoadScreen() override;
    void HideLoadScreen() override;

    // Runs the notices of the profile store, then the engine's step.
    bool StepApp(bool* updated = nullptr) override;
    // Writes "pref.dat" (SaveAtRunEnd) and stops the framework. When the save fails after the quit
    // question promised that the progress is saved (it asked "quit"), the one-button box "quit"
    // followed by the key of the failure's cause (SaveFailureKey: "quitnosave", "quitnosavero",
    // ...) says that it could not be saved, why, and where it should have gone ("save_place")
    // before the program ends; the notice of unsaved progress, which offers to play on, is not
    // shown then. When the save put the run's profiles beside a copy into "pref.dat" that is
    // under way, "quitsavedaside" says where they are ("kept_place") and how to play them; the
    // next start tells them again ("prefsavedleft").
    void SaveAndShutdown();
    // The notices of the profile store, each in the one-button box, one per step. For each kept
    // file the store is yet to tell, the one kept first first: a damaged file ("prefbad"), a copy
    // of a mended one ("prefmended"), a file found in place of the one a run wrote and kept
    // ("prefreplaced" when it can be played, saying how and what that costs; "preffoundpart" when
    // it is cut short but holds whole players, saying that they can be played and how;
    // "preffoundcut" when it holds none, cut short or not the game's), the run's profiles saved
    // beside a copy into the file under way ("prefsavedaside"), or those of a run that ended
    // while a copy was under way, found at a start ("prefsavedleft", saying how to play them), and
    // where it is (the text variable "kept_place"); or that more kept files than could be named
    // lie in the folder ("prefkeptmore"); a file found, whose box says that the progress was
    // saved in its place, waits while the saves fail. Then, when the last save of "pref.dat" has
    // failed and that failure is not told yet: "nosave" says that progress cannot be saved and
    // where it should go ("save_place"), "nosavero" or "nosavefull" that the folder cannot be
    // written or the disk is full ("nosavefulllost" when a player the run holds is on no disk,
    // so that leaving loses it), or "nosavebad" that the damaged file left in place stops every
    // save. A save that writes ends a failure, so the
    // next one is told again. Waits while the splash, the load screen or another question is up.
    // A kept file is told of until the player has closed its box, in this run or a later one.
    // After the store read a file found that holds all of the run, the main menu shows the
    // players the store holds at once.
    void NoticeProfileStore();
    // The box that tells of failing saves, from the failure's cause and what the load did with a
    // damaged file held in place: "nosavero", "nosavefull" ("nosavefulllost" when a player the
    // run holds is on no disk), "nosavemoved" (the folder was replaced while the game ran),
    // "nosavebad" or "nosave". The quit's box adds nothing for a player on no disk: it says that
    // the progress could not be saved.
    static const char* SaveFailureKey(KCSaveFailureCause cause, bool heldInPlace,
                                      bool playersOnNoDisk = false);
    // Starts a level through the board seam; false (and a log line) without a board.
    bool StartLevel(int level, bool survival);
    bool IsLevelRunning();
    // The board could not load the level: back to the career map (the survival choice for a
    // survival run) over the menu background, where the box "noday" ("noendless") says so.
    void LevelLoadFailed(bool survival);

    // True once the description could not be opened and the program is ending.
    bool HasFatalError() const { return mFatalError; }

    // The ten screen slots, in the order they are declared.
    KCCandyWidget* mGameBoard = nullptr;
    KCBoard_Menu* mMenuBackground = nullptr;
    KCBoard_MainMenu* mMainMenu = nullptr;
    KCBoard_Options* mOptions = nullptr;
    KCBoard_Help* mHelp = nullptr;
    KCBoard_HiScores* mHiScores = nullptr;
    KCBoard_Career* mCareer = nullptr;
    KCBoard_Survival* mSurvival = nullptr;
    KCBoard_Splash* mSplash = nullptr;
    KCBoard_LoadScreen* mLoadScreen = nullptr;

    // The rules board's seam by default; a replacement set before RunApp is not owned.
    KCGameBoardSeam* mBoardSeam = nullptr;
    // The seam this application made for the rules board.
    KCGameBoardSeam* RulesBoardSeam() const { return mRulesBoardSeam.get(); }

    // The application's own volume setter stays callable beside the profile's.
    using KCEngine::SetMusicVolume;

private:
    void SetSoundVolume(int volume) override;
    void SetMusicVolume(int volume) override;

    // The guard is on the game's own folder that holds "pref.dat", so that a copy reaching it
    // from another data folder (through a link) is refused too.
    std::string InstanceFolder() override;
    // Sets the text variable to the path, laid out for the one-button box with the text of the
    // key, or to the text for no data folder when there is no path.
    void SetPlace(const char* variable, const std::string& key, const std::string& path);
    // The main menu follows a read of a file found that holds all of the run.
    void FollowFoundLoads();
    // The notices of NoticeProfileStore; true when one was shown.
    bool NoticeKeptFile();
    bool NoticeSaveFailure();

    // The last save of the run: the board records the result that a level that is over still
    // owes (a won day whose improvements shop is up or yet to open), then the store is written
    // (KCProfileStore::SaveAtEnd). Every way the run ends saves through it.
    bool SaveAtRunEnd();

    void BuildScreens(XmlNode root);
    // Deletes the screens the widget manager does not own yet, and empties every slot.
    void ReleaseScreens();

    std::unique_ptr<KCGameBoardSeam> mRulesBoardSeam;
    // Why the screens cannot be built (set by the loading thread); empty when they can.
    std::string mUiError;
    bool mFatalError = false;
    bool mScreensHandedOver = false;
    // Set by the save at quit: no notice may follow the box that ends the game.
    bool mNoticesOver = false;
    // A kept file's box ended without being closed (the run ends): no more are told in this run.
    bool mKeptFileTold = false;
    // The store's count of failure episodes when the last one was told.
    int mSaveEpisodesTold = 0;
    // The store's count of reads of a file found that the menu shows.
    int mFoundLoadsShown = 0;
    // What the open or last quit question said: that the progress is saved.
    bool mQuitPromisedSave = false;
};

// The one application; null while none exists.
extern KCEngine3* gEngine3;

// Lets the application go once its run is over (and saved), and gives the program's exit code:
// 1 after a fatal error, else 0. The end signals are ignored from before the application goes to
// the exit, so that one that comes while the program ends changes nothing, not its exit code.
int EndRun(std::unique_ptr<KCEngine3> app);
