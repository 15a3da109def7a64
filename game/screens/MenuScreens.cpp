/*
 * Builds the menu background, the load screen and the splash sequence, and gives null-tolerant
 * helpers for visibility, enabling and raising widgets. The splash hides every child as it is
 * added and keeps those with a non-empty texture as its steps, in the order they arrive. Activate
 * shows the current step; each Update waits until that step has been seen visible and is then
 * hidden before NextStep shows the next one. After the last step the splash hides itself, and its
 * Deactivate turns the cursors back on, drops focus and shows the menu background and main menu
 * held by gEngine3.
 */
#include "game/screens/MenuScreens.h"

#include "engine/core/CursorManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Texture.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/screens/Engine3.h"
#include "game/screens/MainMenu.h"

void SetWidgetVisible(KCCandyWidget* widget, bool visible) {
    if (widget != nullptr) {
        widget->SetVisible(visible);
    }
}

void SetWidgetEnabled(Zest::Widget* widget, bool enabled) {
    if (widget != nullptr) {
        widget->SetDisabled(!enabled);
    }
}

void BringWidgetToFront(Zest::Widget* widget) {
    if (widget != nullptr && widget->mParent != nullptr) {
        widget->mParent->BringToFront(widget);
    }
}

KCBoard_Menu::KCBoard_Menu(XmlNode root) : KCDialog(nullptr) {
    LoadByName(root, "global_bkg");
    LoadByName(root, "menu_bg");
}

KCBoard_LoadScreen::KCBoard_LoadScreen(XmlNode root) : KCDialog(nullptr) {
    LoadByName(root, "load_screen");
}

KCBoard_Splash::KCBoard_Splash(XmlNode root) : KCDialog(nullptr) {
    LoadByName(root, "splash");
}

void KCBoard_Splash::AddChild(const std::string& name, KCCandyWidget* child) {
    KCDialog::AddChild(name, child);
    if (child == nullptr) {
        return;
    }
    // Every child starts hidden, even one without a picture; only a child whose texture exists and
    // is not empty becomes a step.
    child->SetVisible(false);
    const KCTexture* texture = child->GetTexture();
    if (texture == nullptr || texture->IsEmpty()) {
        return;
    }
    mSteps.push_back(child);
    if (KCDialog* dialog = child->AsDialog()) {
        dialog->mMouseForwardTarget = this;
    }
}

void KCBoard_Splash::Update() {
    KCDialog::Update();
    if (!mVisible) {
        return;
    }
    if (mSteps.empty()) {
        // Nothing to show: straight to the menus.
        Hide();
        return;
    }
    // mStarted marks that the current step has been seen visible, so a step that has not yet
    // appeared is not mistaken for one that has ended; only visible-then-hidden moves on.
    KCCandyWidget* step = mSteps[mCurrent];
    if (step->mVisible) {
        mStarted = true;
    } else if (mStarted) {
        NextStep();
    }
}

void KCBoard_Splash::Draw(Zest::Graphics& graphics) {
    graphics.SetColor(Zest::Color(0, 0, 0, 255));
    graphics.FillRect(0, 0, mWidth, mHeight);
}

void KCBoard_Splash::NextStep() {
    // With three steps and mCurrent at 2, there is no next step, so the splash hides instead of
    // indexing past the end.
    if (mCurrent + 1 >= mSteps.size()) {
        Hide();
        return;
    }
    ++mCurrent;
    mSteps[mCurrent]->Show();
    mStarted = false;
}

void KCBoard_Splash::SkipStep() {
    if (mCurrent >= mSteps.size()) {
        return;
    }
    // Setting mStarted lets the next Update see a started step that is now hidden and call
    // NextStep, even if the step was never drawn.
    mSteps[mCurrent]->SetVisible(false);
    mStarted = true;
}

void KCBoard_Splash::KeyDown(int) {
    SkipStep();
}

void KCBoard_Splash::MouseButtonDown(int, int, int, int) {
    SkipStep();
}

void KCBoard_Splash::Activate() {
    KCDialog::Activate();
    if (KCCursorManager* cursors = GetCursorManager()) {
        cursors->Disable();
    }
    if (mManager != nullptr) {
        mManager->SetFocus(this);
    }
    if (mCurrent < mSteps.size()) {
        mSteps[mCurrent]->Show();
    }
}

void KCBoard_Splash::Deactivate() {
    KCDialog::Deactivate();
    if (KCCursorManager* cursors = GetCursorManager()) {
        cursors->Enable();
    }
    if (mManager != nullptr) {
        mManager->SetFocus(nullptr);
    }
    if (gEngine3 == nullptr) {
        return;
    }
    if (gEngine3->mMenuBackground != nullptr) {
        gEngine3->mMenuBackground->Show();
    }
    if (gEngine3->mMainMenu != nullptr) {
        gEngine3->mMainMenu->Show();
    }
}
