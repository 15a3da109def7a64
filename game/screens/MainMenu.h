// The main menu: an open book whose right page holds the main buttons (career, survival,
// scores, settings, help, quit) and whose profile spread lists the players (select, create,
// delete). The create page asks for a name; a first start opens it with cancel disabled, so
// that a player exists before anything else. The menu also owns the book's page turn, which
// the career map and the other book screens use when they open and close.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"
#include "game/screens/PrefFormat.h"

class KCButton;
class KCEditWidget;
class KCList;

// Where a page turn leads when it ends (the numbers of KCBookTarget).
enum : int {
    kBookTargetNone = 0,
    kBookTargetMainMenu = 1,
    kBookTargetHelp = 2,
    kBookTargetCareer = 3,
    kBookTargetSurvival = 4,
    kBookTargetHiScores = 5,
};

// One frame of a page turn: the two pages of the turning spread (in the spread), the right
// page's extra screen shift, and the "f_pages" strip that follows the turning edge.
struct KCBookTurnFrame {
    int leftX, leftWidth;
    int rightX, rightWidth;
    int rightShiftX;
    int pagesX;
    float pagesAlpha;
};

class KCBoard_MainMenu : public KCDialog {
public:
    static constexpr float kTurnSeconds = 0.7f;
    static constexpr int kPageWidth = 475;
    static constexpr int kPageHeight = 727;
    static constexpr int kPagesY = 35;
    static constexpr int kPagesEdgeOffset = 73;
    static constexpr int kNameLength = 12;

    explicit KCBoard_MainMenu(XmlNode root);

    // The layout t seconds into a turn (t < kTurnSeconds).
    static KCBookTurnFrame ComputeTurnFrame(float t, bool backward);

    void Update() override;
    void KeyDown(int vk) override;
    void OnShow() override;
    void Deactivate() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    // Starts a page turn of the page (or, with none, of the main spread back to the menu); the
    // target screen becomes visible at once and is settled when the turn ends.
    void TurnBookPage(KCDialog* page, bool backward, int target);
    // Ends a turn in progress at its final layout without settling any screen (a level starts).
    void FinishTurnInPlace();
    void OpenCreateProfile(bool cancelDisabled);
    void CloseCreateProfile();
    void OpenProfilePages();
    void CloseProfilePages();
    void RefreshProfiles();
    // The store has read a file found in place of its own: the list and the player's name show
    // what it holds now, the career map forgets the day chosen before, and a create page opened
    // for want of a player may be cancelled once the store has one.
    void FollowStore();
    bool IsNameFree(const std::wstring& name) const;

    bool IsTurning() const { return mTurning; }
    float GetTurnTime() const { return mTurnTime; }
    int GetTurnTarget() const { return mTarget; }
    const std::vector<KCPlayerProfile>& GetProfiles() const { return mProfiles; }

    KCDialog* mMainDlg = nullptr;
    KCButton* mCareerButton = nullptr;
    KCButton* mSurvivalButton = nullptr;
    KCButton* mScoresButton = nullptr;
    KCButton* mSettingsButton = nullptr;
    KCButton* mHelpButton = nullptr;
    KCButton* mQuitButton = nullptr;
    KCButton* mProfileOpen = nullptr;
    KCButton* mProfileClose = nullptr;
    KCDialog* mSelectProfile = nullptr;
    KCButton* mNewButton = nullptr;
    KCButton* mSelectButton = nullptr;
    KCButton* mDeleteButton = nullptr;
    KCList* mList = nullptr;
    KCDialog* mCreateProfile = nullptr;
    KCButton* mCreateButton = nullptr;
    KCButton* mCancelButton = nullptr;
    KCEditWidget* mNameField = nullptr;

private:
    void StepTurn();
    void EndTurn();
    void LayOutTurn(const KCBookTurnFrame& frame);
    // The turning page's two pages back in place and the turn's helpers hidden.
    void SettleTurningPage();
    void ShowTurnTarget(int target);
    void CreateFromPage();
    void EnableBookAroundCreatePage();
    // Delete needs a second player to fall back on, and stays off while the create page is open.
    bool DeleteAllowed() const { return !mCreatePageOpen && mProfiles.size() >= 2; }
    // Select and delete act on the row chosen by one rule: the store is saved first, and the row
    // is taken only when it still stands for the player shown there, that is unless that save
    // read a file found (one holding all of the run) whose rows differ from those shown.
    bool SaveKeepsTheRowsShown();
    void SelectProfile();
    void DeleteProfile();
    void ForgetCareerDay();
    bool IsButton(std::intptr_t id, const KCButton* button) const;

    std::vector<KCPlayerProfile> mProfiles;
    bool mCreatePageOpen = false;
    bool mTurning = false;
    bool mBackward = false;
    KCDialog* mTurningPage = nullptr;
    int mTarget = kBookTargetNone;
    float mTurnTime = 0.0f;
};
