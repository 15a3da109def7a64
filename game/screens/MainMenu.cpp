/*
 * Runs the main menu book. Its buttons open the other screens, and its profile pages list, select,
 * delete and create the stored players through gProfileStore. Every move between book screens goes
 * through TurnBookPage, which records the target, hides the page being turned and shows the target
 * beneath it. Each Update then advances the turn by one step, lays out the page halves from
 * ComputeTurnFrame and moves the page-stack and leaf-edge helpers; once the turn time is reached,
 * EndTurn leaves the target as the only visible book screen. A new turn first settles one still
 * running, and FinishTurnInPlace stops a turn without switching screens.
 */
#include "game/screens/MainMenu.h"

#include <cmath>

#include "engine/audio/Music.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/TextVars.h"
#include "engine/ui/Button.h"
#include "engine/ui/EditWidget.h"
#include "engine/ui/List.h"
#include "engine/ui/Text.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Career.h"
#include "game/screens/ConfirmBoxes.h"
#include "game/screens/Engine3.h"
#include "game/screens/Help.h"
#include "game/screens/HiScores.h"
#include "game/screens/MenuScreens.h"
#include "game/screens/Options.h"
#include "game/screens/ProfileStore.h"
#include "game/screens/Survival.h"

namespace {

// The Windows virtual-key code for Escape, the same value the pause menu uses as 27.
constexpr int kVkEscape = 0x1B;

// Brings the widget to the front of its parent, and each ancestor to the front of its own
// parent, up to the widget manager.
void BringChainToFront(Zest::Widget* widget) {
    while (widget != nullptr && widget->mParent != nullptr) {
        Zest::WidgetContainer* parent = widget->mParent;
        parent->BringToFront(widget);
        // The dynamic_cast gives null for a parent container that is not a widget (the manager),
        // and that ends the climb.
        widget = dynamic_cast<Zest::Widget*>(parent);
    }
}

// The screens a page turn settles, in the order of their target numbers.
KCDialog* TargetScreen(int target) {
    // Any other target, kBookTargetNone among them, gives null, and so does a missing application.
    if (gEngine3 == nullptr) {
        return nullptr;
    }
    switch (target) {
        case kBookTargetMainMenu:
            return gEngine3->mMainMenu;
        case kBookTargetHelp:
            return gEngine3->mHelp;
        case kBookTargetCareer:
            return gEngine3->mCareer;
        case kBookTargetSurvival:
            return gEngine3->mSurvival;
        case kBookTargetHiScores:
            return gEngine3->mHiScores;
        default:
            return nullptr;
    }
}

void ShowScreen(KCCandyWidget* screen) {
    if (screen != nullptr) {
        screen->Show();
    }
}

}  // namespace

KCBoard_MainMenu::KCBoard_MainMenu(XmlNode root) : KCDialog(nullptr) {
    // The menu has no parent widget; its layout is the "main_menu" node of the given XML root.
    LoadByName(root, "main_menu");
}

// Both directions end on the flat spread: left half at 0 and right half at kPageWidth, each
// kPageWidth wide, with no shift. Forward, w shrinks from 2*kPageWidth to 0, and b = (2*kPageWidth
// - w)/2 grows to kPageWidth. Backward, w grows from 0 to kPageWidth and both halves share that
// width. pagesAlpha rises from 0 to 1 at mid-turn and falls back to 0: at a quarter of the turn it
// is 1 - 2*0.25 = 0.5. The widths are truncated to whole pixels.
KCBookTurnFrame KCBoard_MainMenu::ComputeTurnFrame(float t, bool backward) {
    constexpr int kSpread = 2 * kPageWidth;
    KCBookTurnFrame frame{};
    const float phase = t / kTurnSeconds;
    frame.pagesAlpha = 1.0f - 2.0f * std::fabs(0.5f - phase);
    if (backward) {
        const int w = static_cast<int>(t * static_cast<float>(kPageWidth) / kTurnSeconds);
        frame.leftX = 0;
        frame.leftWidth = w;
        frame.rightX = w;
        frame.rightWidth = w;
        frame.rightShiftX = w - kPageWidth;
        frame.pagesX = w - kPagesEdgeOffset;
        return frame;
    }
    const int w = static_cast<int>(static_cast<float>(kSpread) -
                                   t * static_cast<float>(kSpread) / kTurnSeconds);
    const int b = (kSpread - w) / 2;
    frame.leftX = w;
    frame.leftWidth = b;
    frame.rightX = w + b;
    frame.rightWidth = kSpread - w - b;
    frame.rightShiftX = kPageWidth - w - b;
    frame.pagesX = w + b - kPagesEdgeOffset;
    return frame;
}

void KCBoard_MainMenu::AddChild(const std::string& name, KCCandyWidget* child) {
    // The base class gets every child, null included; only non-null children are inspected for the
    // book's parts.
    KCDialog::AddChild(name, child);
    if (child == nullptr) {
        return;
    }
    // The buttons are looked up once, inside the named page of each spread, and stay bound for the
    // menu's life.
    if (name == "main_menu_dlg") {
        mMainDlg = child->AsDialog();
        KCCandyWidget* right = child->FindChild("right_page");
        mCareerButton = FindChildAs<KCButton>(right, "career");
        mSurvivalButton = FindChildAs<KCButton>(right, "survival");
        mScoresButton = FindChildAs<KCButton>(right, "scores");
        mSettingsButton = FindChildAs<KCButton>(right, "settings");
        mHelpButton = FindChildAs<KCButton>(right, "help");
        mQuitButton = FindChildAs<KCButton>(right, "quit");
    } else if (name == "profile_open") {
        mProfileOpen = dynamic_cast<KCButton*>(child);
    } else if (name == "profile_close") {
        mProfileClose = dynamic_cast<KCButton*>(child);
    } else if (name == "select_profile") {
        mSelectProfile = child->AsDialog();
        KCCandyWidget* left = child->FindChild("left_page");
        mNewButton = FindChildAs<KCButton>(left, "create");
        mSelectButton = FindChildAs<KCButton>(left, "select");
        mDeleteButton = FindChildAs<KCButton>(left, "delete");
        mList = FindChildAs<KCList>(left, "list");
    } else if (name == "create_profile") {
        mCreateProfile = child->AsDialog();
        KCCandyWidget* page = child->FindChild("create_profile2");
        mCreateButton = FindChildAs<KCButton>(page, "create");
        mCancelButton = FindChildAs<KCButton>(page, "cancel");
        mNameField = FindChildAs<KCEditWidget>(page, "entername_text");
    }
}

bool KCBoard_MainMenu::IsButton(std::intptr_t id, const KCButton* button) const {
    // An unbound button matches no id, so a missing button never fires.
    return button != nullptr && button->GetId() == id;
}

void KCBoard_MainMenu::OnButtonClick(std::intptr_t id) {
    KCEngine3* app = gEngine3;
    if (IsButton(id, mCareerButton)) {
        ShowScreen(app != nullptr ? app->mCareer : nullptr);
    } else if (IsButton(id, mSurvivalButton)) {
        ShowScreen(app != nullptr ? app->mSurvival : nullptr);
    } else if (IsButton(id, mScoresButton)) {
        ShowScreen(app != nullptr ? app->mHiScores : nullptr);
    } else if (IsButton(id, mSettingsButton)) {
        ShowScreen(app != nullptr ? app->mOptions : nullptr);
    } else if (IsButton(id, mHelpButton)) {
        if (app != nullptr && app->mHelp != nullptr) {
            // Pages left visible from an earlier visit are hidden first; Help's OnShow then turns
            // the book to page 0.
            app->mHelp->HidePages();
            app->mHelp->Show();
        }
    } else if (IsButton(id, mQuitButton)) {
        if (app != nullptr) {
            // Quit ends the application through Shutdown and needs no confirmation here.
            app->Shutdown();
        }
    } else if (IsButton(id, mProfileOpen)) {
        OpenProfilePages();
    } else if (IsButton(id, mProfileClose)) {
        // Leaving the profile pages is a forward turn back to the menu's main spread.
        CloseProfilePages();
        TurnBookPage(mMainDlg, false, kBookTargetMainMenu);
    } else if (IsButton(id, mSelectButton)) {
        SelectProfile();
    } else if (IsButton(id, mDeleteButton)) {
        DeleteProfile();
    } else if (IsButton(id, mNewButton)) {
        OpenCreateProfile(false);
    } else if (IsButton(id, mCancelButton)) {
        CloseCreateProfile();
    } else if (IsButton(id, mCreateButton)) {
        CreateFromPage();
    }
}

void KCBoard_MainMenu::KeyDown(int vk) {
    // Keys matter here only while the create page is visible.
    if (mCreateProfile == nullptr || !mCreateProfile->mVisible) {
        return;
    }
    if (vk == kVkEscape) {
        // Escape respects a disabled Cancel, so the create page that forces a first profile cannot
        // be escaped.
        if (mCancelButton == nullptr || !mCancelButton->mDisabled) {
            CloseCreateProfile();
        }
        return;
    }
    CreateFromPage();
}

void KCBoard_MainMenu::OnShow() {
    if (KCMusic* music = GetMusic()) {
        music->Change("main_menu");
    }
    // Without a loaded profile, the create page opens with Cancel disabled, so the player must
    // make a first profile.
    if (gProfileStore.IsProfileLoaded()) {
        CloseProfilePages();
    } else {
        OpenCreateProfile(true);
    }
    // The profile-open tab is shown unless the close tab is showing, which means the profile pages
    // are open.
    if (mProfileClose == nullptr || !mProfileClose->IsVisibleInTree()) {
        SetWidgetVisible(mProfileOpen, true);
    }
}

void KCBoard_MainMenu::Deactivate() {
    KCDialog::Deactivate();
    // The cached rows are dropped on deactivation; RefreshProfiles rebuilds them from the store.
    mProfiles.clear();
}

// Checks that a row index the player picked still names the same profile after a save. If the save
// made the store load nothing new (the found-loads count is unchanged), the rows still stand.
// Otherwise the profiles the store now holds must equal the ones shown, row for row.
bool KCBoard_MainMenu::SaveKeepsTheRowsShown() {
    const std::vector<KCPlayerProfile> shown = mProfiles;
    const int loads = gProfileStore.GetFoundLoads();
    gProfileStore.Save();
    if (gProfileStore.GetFoundLoads() == loads) {
        return true;
    }
    std::vector<KCPlayerProfile> held;
    gProfileStore.ListHeldProfiles(held);
    return held == shown;
}

void KCBoard_MainMenu::SelectProfile() {
    if (mList != nullptr) {
        // Where the row chosen no longer stands for the player shown, the store's current player
        // stays.
        const int row = mList->GetSelected();
        // A row of -1 (nothing selected), or rows that went stale during the save, leave the
        // current profile as it is.
        if (row >= 0 && SaveKeepsTheRowsShown()) {
            gProfileStore.LoadProfile(row);
        }
        RefreshProfiles();
        ForgetCareerDay();
    }
    CloseProfilePages();
    TurnBookPage(mMainDlg, false, kBookTargetMainMenu);
}

void KCBoard_MainMenu::DeleteProfile() {
    // With fewer than two profiles, deleting does nothing, so at least one profile always remains.
    if (mList == nullptr || mProfiles.size() < 2) {
        return;
    }
    // Only a confirmation answer of 1 goes ahead; any other answer leaves the profiles untouched.
    if (AskConfirm("delprof") != 1) {
        return;
    }
    // Where the row chosen no longer stands for the player shown, nothing is deleted; the rows
    // now held are shown.
    const int row = mList->GetSelected();
    if (row >= 0 && SaveKeepsTheRowsShown()) {
        gProfileStore.DeleteProfile(row);
    }
    RefreshProfiles();
    ForgetCareerDay();
}

// The career map's selected day belongs to the profile it was chosen for: after a profile
// change the map opens at the current profile's newest day.
void KCBoard_MainMenu::ForgetCareerDay() {
    if (gEngine3 != nullptr && gEngine3->mCareer != nullptr) {
        gEngine3->mCareer->ForgetSelectedDay();
    }
}

void KCBoard_MainMenu::CreateFromPage() {
    if (mNameField == nullptr || mNameField->GetText().empty()) {
        return;
    }
    const std::wstring name = mNameField->GetText();
    // The four cases: no profile and a taken name keeps the page open; no profile and a free name
    // closes the profile pages and creates; a loaded profile and a taken name closes the create
    // page without creating; a loaded profile and a free name creates.
    const bool free = IsNameFree(name);
    if (!gProfileStore.IsProfileLoaded()) {
        // The player must end up with a profile of their own: a name in use keeps the page
        // open rather than playing on a profile that is never saved.
        if (!free) {
            return;
        }
        CloseProfilePages();
    }
    if (free) {
        gProfileStore.NewProfile(name);
        ForgetCareerDay();
    }
    CloseCreateProfile();
    RefreshProfiles();
}

void KCBoard_MainMenu::OpenCreateProfile(bool cancelDisabled) {
    // Both profile tabs are disabled while the create page is open; CloseCreateProfile enables
    // them again.
    SetWidgetEnabled(mProfileOpen, false);
    SetWidgetEnabled(mProfileClose, false);
    mCreatePageOpen = true;
    EnableBookAroundCreatePage();
    if (mNameField != nullptr) {
        mNameField->SetText(L"", true);
        // The field starts empty and is limited to kNameLength characters, and it gets the focus
        // so typing goes straight into it.
        mNameField->mMaxLength = kNameLength;
        if (mManager != nullptr) {
            mManager->SetFocus(mNameField);
        }
    }
    SetWidgetVisible(gBgDialog, true);
    if (mCreateProfile != nullptr) {
        mCreateProfile->Show();
        BringWidgetToFront(mCreateProfile);
    }
    // Set last, after the page is shown: true only for the forced first profile.
    SetWidgetEnabled(mCancelButton, !cancelDisabled);
}

void KCBoard_MainMenu::CloseCreateProfile() {
    SetWidgetVisible(gBgDialog, false);
    if (mCreateProfile != nullptr) {
        mCreateProfile->Hide();
    }
    SetWidgetEnabled(mProfileOpen, true);
    SetWidgetEnabled(mProfileClose, true);
    mCreatePageOpen = false;
    // Must come after mCreatePageOpen changes, because the button states are read from that flag.
    EnableBookAroundCreatePage();
}

// The backdrop lies below the whole menu, so it keeps no click off the book around the create
// page. While the page is open, what would turn the book away from it (the page would stay open
// behind the spread with the tabs disabled) or act on the players is disabled instead, and looks
// it: otherwise a first player could start a career on a profile that is never saved. Options
// and Quit stay usable.
void KCBoard_MainMenu::EnableBookAroundCreatePage() {
    for (KCButton* button :
         {mCareerButton, mSurvivalButton, mScoresButton, mHelpButton, mNewButton, mSelectButton}) {
        SetWidgetEnabled(button, !mCreatePageOpen);
    }
    SetWidgetEnabled(mList, !mCreatePageOpen);
    // Delete follows DeleteAllowed rather than the flag alone, so it also depends on how many
    // profiles there are.
    SetWidgetEnabled(mDeleteButton, DeleteAllowed());
}

void KCBoard_MainMenu::OpenProfilePages() {
    // Opening the profile pages is a backward turn to the select spread, with the main menu as the
    // target.
    TurnBookPage(mSelectProfile, true, kBookTargetMainMenu);
    if (mSelectProfile != nullptr) {
        mSelectProfile->ShowChildren();
    }
    if (mProfileOpen != nullptr && mProfileOpen->mVisible) {
        mProfileOpen->Hide();
    }
    if (mProfileClose != nullptr && !mProfileClose->mVisible) {
        mProfileClose->Show();
    }
    RefreshProfiles();
}

void KCBoard_MainMenu::CloseProfilePages() {
    RefreshProfiles();
    // While a level runs, the menu simply hides instead of going back to its main spread.
    if (gEngine3 != nullptr && gEngine3->IsLevelRunning()) {
        Hide();
        return;
    }
    SetWidgetVisible(mMainDlg, true);
    SetWidgetVisible(mProfileOpen, true);
    SetWidgetVisible(mProfileClose, false);
    if (mSelectProfile != nullptr) {
        mSelectProfile->SetModal(false);
    }
}

void KCBoard_MainMenu::RefreshProfiles() {
    if (mList != nullptr) {
        // What the store holds, so that a player whose creation could not be written still
        // stands in the list as the current one.
        mProfiles.clear();
        // The store's current index is used both as the checked line and as the selected line, so
        // a select with nothing changed keeps the same player.
        const int current = gProfileStore.ListHeldProfiles(mProfiles);
        mList->Clear();
        for (const KCPlayerProfile& profile : mProfiles) {
            mList->AddLine(profile.name);
        }
        mList->SetCheckedLine(current);
        mList->SetSelected(current);
        SetWidgetEnabled(mDeleteButton, DeleteAllowed());
    }
    if (KCTextVars* vars = GetTextVars()) {
        vars->Set("profile_name", gProfileStore.GetProfile().name);
    }
}

// For profile changes made outside this menu: the list and career day follow the store, and once a
// profile exists, Cancel on an open create page is enabled.
void KCBoard_MainMenu::FollowStore() {
    RefreshProfiles();
    ForgetCareerDay();
    if (mCreatePageOpen && gProfileStore.IsProfileLoaded()) {
        SetWidgetEnabled(mCancelButton, true);
    }
}

bool KCBoard_MainMenu::IsNameFree(const std::wstring& name) const {
    // Compares against what the store holds, not against the cached rows, using exact wide-string
    // equality.
    std::vector<KCPlayerProfile> stored;
    gProfileStore.ListHeldProfiles(stored);
    for (const KCPlayerProfile& profile : stored) {
        if (profile.name == name) {
            return false;
        }
    }
    return true;
}

void KCBoard_MainMenu::TurnBookPage(KCDialog* page, bool backward, int target) {
    // A turn cut short by this one leaves nothing of it half-turned: its page is put back in
    // place and its helpers hidden, on the screen this turn may leave.
    if (mTurning && mTurningPage != nullptr) {
        SettleTurningPage();
    }
    mTarget = target;
    if (page != nullptr) {
        SetWidgetVisible(mProfileOpen, false);
        mTurningPage = page;
    } else {
        mTurningPage = mMainDlg;
        mTarget = kBookTargetMainMenu;
        SetWidgetVisible(mSelectProfile, false);
    }
    mTurnTime = 0.0f;
    mTurning = true;
    mBackward = backward;
    // With no page to turn (no main spread bound), the target is shown and the turn ends at once.
    if (mTurningPage == nullptr) {
        ShowTurnTarget(mTarget);
        EndTurn();
        return;
    }
    BringChainToFront(mTurningPage);
    KCCandyWidget* parent = mTurningPage->GetParentWidget();
    if (auto* pages = FindChildAs<KCText>(parent, "f_pages")) {
        BringWidgetToFront(pages);
        if (KCImageRegistry* images = GetImageRegistry()) {
            // The page-stack and edge pictures match the direction of the turn.
            pages->SetImageAll(images->GetHandle(backward ? "pages_b" : "pages_f"));
        }
    }
    if (auto* edge = FindChildAs<KCText>(parent, "f_edge")) {
        BringWidgetToFront(edge);
        if (KCImageRegistry* images = GetImageRegistry()) {
            edge->SetImageAll(images->GetHandle(backward ? "leaf_edge_b" : "leaf_edge_f"));
        }
    }
    // The page stays hidden until the first StepTurn shows it in its first frame; the target is
    // shown beneath it now.
    mTurningPage->SetVisible(false);
    ShowTurnTarget(mTarget);
    if (parent != nullptr) {
        // The cover is raised last so that it lies over the page stack and the edge.
        BringWidgetToFront(parent->FindChild("f_cover"));
    }
}

void KCBoard_MainMenu::ShowTurnTarget(int target) {
    if (target == kBookTargetMainMenu) {
        if (gEngine3 != nullptr) {
            SetWidgetVisible(gEngine3->mMenuBackground, true);
        }
        SetVisible(true);
        BringWidgetToFront(mProfileClose);
        BringWidgetToFront(mProfileOpen);
        return;
    }
    KCDialog* screen = TargetScreen(target);
    if (screen == nullptr) {
        return;
    }
    if (target == kBookTargetHelp) {
        // Help's paging buttons stay hidden for the length of the turn; EndTurn shows them again.
        SetWidgetVisible(screen->FindChild("prev_btn"), false);
        SetWidgetVisible(screen->FindChild("next_btn"), false);
    }
    screen->SetVisible(true);
}

void KCBoard_MainMenu::Update() {
    if (mTurning) {
        // The turn steps before the base update, so the new layout is used in the same frame.
        StepTurn();
    }
    KCDialog::Update();
}

void KCBoard_MainMenu::StepTurn() {
    // mTurningPage is never null here: mTurning stays true only when TurnBookPage had a page to
    // turn, and otherwise EndTurn has already cleared it.
    KCCandyWidget* parent = mTurningPage->GetParentWidget();
    SetWidgetVisible(FindChildAs<KCCandyWidget>(parent, "f_cover"), true);
    // A fixed step each update, so a turn lasts about kTurnSeconds / kUpdateSeconds updates,
    // whatever the real frame time.
    mTurnTime += KCCandyWidget::kUpdateSeconds;
    mTurningPage->SetVisible(true);
    // The last step ends the turn rather than drawing a frame at or past the full time.
    if (mTurnTime >= kTurnSeconds) {
        EndTurn();
        return;
    }
    const KCBookTurnFrame frame = ComputeTurnFrame(mTurnTime, mBackward);
    LayOutTurn(frame);
    if (KCCandyWidget* pages = FindChildAs<KCCandyWidget>(parent, "f_pages")) {
        pages->SetVisible(true);
        pages->SetAlpha(frame.pagesAlpha);
        pages->Move(frame.pagesX, kPagesY);
    }
    // The leaf's edge, at the middle of its picture, lies where the leaf meets the page it
    // uncovers (between the turning spread's pages), whole all through the turn: without it
    // the two pages' texts would run into each other on the same paper.
    if (KCCandyWidget* edge = FindChildAs<KCCandyWidget>(parent, "f_edge")) {
        edge->SetVisible(true);
        edge->Move(mTurningPage->mX + frame.rightX - edge->mWidth / 2, mTurningPage->mY);
    }
    BringWidgetToFront(FindChildAs<KCCandyWidget>(parent, "f_cover"));
    // The spine passes under the screen's own buttons: help's Close stands across it.
    if (parent != nullptr) {
        for (const KCWidgetChild& child : parent->GetChildList()) {
            if (dynamic_cast<KCButton*>(child.mWidget) != nullptr) {
                BringWidgetToFront(child.mWidget);
            }
        }
    }
}

// Only the halves that are found are laid out; the left half is never shifted, only the right.
void KCBoard_MainMenu::LayOutTurn(const KCBookTurnFrame& frame) {
    if (KCCandyWidget* left = FindChildAs<KCCandyWidget>(mTurningPage, "left_page")) {
        left->Resize(frame.leftX, 0, frame.leftWidth, kPageHeight);
        left->SetScreenShift(0, 0);
    }
    if (KCCandyWidget* right = FindChildAs<KCCandyWidget>(mTurningPage, "right_page")) {
        right->Resize(frame.rightX, 0, frame.rightWidth, kPageHeight);
        right->SetScreenShift(frame.rightShiftX, 0);
    }
}

void KCBoard_MainMenu::FinishTurnInPlace() {
    // Without a running turn this does nothing.
    if (!mTurning) {
        return;
    }
    mTurning = false;
    // With no target, none of EndTurn's screen switching happens, so the visible screens stay as
    // they are.
    mTarget = kBookTargetNone;
    if (mTurningPage == nullptr) {
        return;
    }
    mTurningPage->SetVisible(true);
    SettleTurningPage();
}

void KCBoard_MainMenu::SettleTurningPage() {
    // The flat spread, the same layout that both turn directions end on.
    LayOutTurn({0, kPageWidth, kPageWidth, kPageWidth, 0, 0, 0.0f});
    KCCandyWidget* parent = mTurningPage->GetParentWidget();
    // Hides the three turn helpers that StepTurn shows during the turn.
    for (const char* helper : {"f_pages", "f_edge", "f_cover"}) {
        SetWidgetVisible(FindChildAs<KCCandyWidget>(parent, helper), false);
    }
}

void KCBoard_MainMenu::EndTurn() {
    mTurning = false;
    if (mTurningPage != nullptr) {
        SettleTurningPage();
    }
    const int target = mTarget;
    mTarget = kBookTargetNone;
    // Walks the target numbers from the main menu to the hi-scores, so every book screen with a
    // slot is visible only when it is the target. If the main menu's own slot is empty, this
    // menu's visibility follows the same rule.
    for (int screen = kBookTargetMainMenu; screen <= kBookTargetHiScores; ++screen) {
        if (KCDialog* dialog = TargetScreen(screen)) {
            dialog->SetVisible(screen == target);
        } else if (screen == kBookTargetMainMenu) {
            SetVisible(target == kBookTargetMainMenu);
        }
    }
    // A kBookTargetNone target leaves every book screen hidden and skips all of the follow-up
    // below.
    if (target == kBookTargetMainMenu) {
        if (mProfileClose == nullptr || !mProfileClose->mVisible) {
            SetWidgetVisible(mProfileOpen, true);
        }
    } else if (target == kBookTargetHelp) {
        KCDialog* help = TargetScreen(kBookTargetHelp);
        for (const char* name : {"prev_btn", "next_btn"}) {
            if (KCCandyWidget* button = help != nullptr ? help->FindChild(name) : nullptr) {
                // The buttons hidden during the turn are rewound before being shown, so they start
                // from their first frame.
                button->RewindTextures();
                button->Show();
            }
        }
    } else if (target == kBookTargetCareer && gEngine3 != nullptr && gEngine3->mCareer) {
        // On arriving at the career, the location is hidden and the cafe tabs are shown.
        gEngine3->mCareer->ShowLocation(false);
        gEngine3->mCareer->ShowCafeTabs();
    }
}
