// What the screens around a level (briefing and debriefing, pause menu, options, help, hi-scores,
// survival choice) ask of the rest of the game: the game board's pause and level control, the
// career map's days, the day's achievement counters, the main menu's book page turn, and the
// other screens they open. The screens never include the application or the rules
// board; the application installs one KCScreenHost into each screen (KCScreen::SetHost) and answers
// these calls. Every operation has a harmless default, so a screen without a host still loads,
// shows and hides.
//
// KCScreen is the base of those screens: a dialog that holds its host, pauses the board at most
// once per show, and offers the small widget chores every screen repeats (sounds, focus, z-order,
// children looked up along a path). Main thread only.
#pragma once

#include <initializer_list>
#include <string>

#include "engine/ui/Dialog.h"

class KCBoard_EscapeMenu;
class KCButton;
class KCBoard_Help;
class KCBoard_Options;

// The screen a page turn of the main menu's book leaves visible at its end.
enum class KCBookTarget : int {
    kNone = 0,  // every book screen hidden (back to the pause menu)
    kMainMenu = 1,
    kHelp = 2,
    kCareer = 3,
    kSurvival = 4,
    kHiScores = 5,
};

class KCScreenHost {
public:
    virtual ~KCScreenHost() = default;

    // The game board's nested pause; true when a board took the pause (and so wants one resume).
    virtual bool PauseBoard() { return false; }
    virtual void ResumeBoard() {}
    // The board's running flag: a level has started and not stopped (paused or not).
    virtual bool IsLevelRunning() { return false; }
    // Gives the keyboard focus to the game board.
    virtual void FocusBoard() {}

    // Marks the running level as left by the player (no result is recorded for it).
    virtual void AbandonLevel() {}
    // Loads the running level again through the load screen.
    virtual void RestartLevel() {}
    // Hides the rules board's upgrade shop when it is visible with all its parents.
    virtual void HideUpgradeShop() {}
    virtual void HideBoard() {}
    // Stops the level without a result and the sound group "game".
    virtual void StopLevel() {}
    // Shows the menu background and the main menu.
    virtual void ShowMainMenu() {}
    // Starts loading the endless run of the cafe (1-3).
    virtual void StartSurvival(int /*cafe*/) {}

    // The loaded level: a career day 1-59, or the survival cafe 1-3.
    virtual int GetLevel() { return 1; }
    virtual bool IsSurvival() { return false; }
    // A VIP client left unhappy in the running level.
    virtual bool IsVipFailed() { return false; }
    // The level names a finishing comic strip.
    virtual bool HasFinishComix() { return false; }
    // Plays the level's finishing strip; its end goes on to the next day
    // (KCBoard_Debriefing::NextDay without replay).
    virtual void PlayFinishComix() {}
    // The day's achievement test of the award (0-4: flash, clean, expert, match, mega) passed.
    virtual bool IsAwardEarned(int /*award*/) { return false; }

    // The career day that was started: the career map's selected day plus its offset.
    virtual int GetCareerLevel() { return 1; }
    // Loads the career day through the career map.
    virtual void PlayLevel(int /*level*/) {}
    // The career map's selected day becomes "none", so that it opens at the newest day.
    virtual void ClearCareerDay() {}

    // The main menu's page turn; a null page turns back to the main menu.
    virtual void TurnBookPage(KCCandyWidget* /*page*/, bool /*backward*/, KCBookTarget /*target*/) {
    }
    // Ends a page turn in progress at its final layout without settling any screen.
    virtual void FinishBookTurn() {}

    // The yes/no question of the key: 1 yes, anything else no. The default asks the shared
    // confirmation box.
    virtual int AskConfirm(const std::string& key);

    // The application's windowed flag; the default reads the engine's, or the stored setting
    // without an engine.
    virtual bool IsWindowed();

    // The other screens; null while the application has none.
    virtual KCBoard_Options* GetOptions() { return nullptr; }
    virtual KCBoard_Help* GetHelp() { return nullptr; }
    virtual KCBoard_EscapeMenu* GetEscapeMenu() { return nullptr; }

    // Closes the options (as "cancel") and the help when they are open: opened from the pause
    // menu, they belong to it and must not stay over the level, a strip or a briefing.
    void CloseBoxesOverTheLevel();
};

class KCScreen : public KCDialog {
public:
    using KCDialog::KCDialog;

    // The host stays owned by the caller; null goes back to the defaults.
    void SetHost(KCScreenHost* host) { mHost = host; }
    KCScreenHost& Host() const;

    // The localised text of the id; the id itself without a table.
    static std::wstring Localised(const std::string& id);

    // True while this screen holds a pause of the board.
    bool HoldsBoardPause() const { return mPausedBoard; }

    // The widget at the end of the path of child names, or null when a name is missing.
    static KCCandyWidget* FindPath(KCCandyWidget* from, std::initializer_list<const char*> path);
    template <typename T>
    static T* FindPathAs(KCCandyWidget* from, std::initializer_list<const char*> path) {
        return dynamic_cast<T*>(FindPath(from, path));
    }

protected:
    // Keeps the first child of the slot's type added under the slot's name.
    template <typename T>
    static void Bind(T*& slot, KCCandyWidget* child) {
        if (slot == nullptr) {
            slot = dynamic_cast<T*>(child);
        }
    }

    // Pauses the board unless this screen already holds a pause; ReleaseBoardPause resumes it
    // only when it does. However often a screen is shown or hidden, the board's pause count
    // goes back to where it was.
    void HoldBoardPause();
    void ReleaseBoardPause();

    // The keys go back to the pause menu while it is open, else to the game board.
    void ReturnFocusToLevel();

    static void PlaySound(const char* name);
    // Sets a text variable; nothing without the engine's variables.
    static void SetTextVar(const std::string& name, const std::wstring& text);
    // Keyboard focus through the widget manager; nothing without one.
    static void GiveFocus(Zest::Widget* widget);
    // To the front of the widget's parent (the widget manager for a top-level widget).
    static void RaiseToFront(Zest::Widget* widget);
    // The click's id is this button's; false for a null button.
    static bool IsButton(const KCButton* button, std::intptr_t id);
    // Null-safe enable and visibility changes.
    static void SetEnabled(Zest::Widget* widget, bool enabled);
    static void SetShown(KCCandyWidget* widget, bool visible);

private:
    KCScreenHost* mHost = nullptr;
    bool mPausedBoard = false;
};
