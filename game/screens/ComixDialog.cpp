#include "game/screens/ComixDialog.h"

#include "engine/ui/Button.h"
#include "game/screens/ComixHost.h"
#include "game/screens/ScreenHost.h"

KCComixDialog::KCComixDialog(KCCandyWidget* parent, std::unique_ptr<KCComixHost> host)
    : KCDialog(parent), mHost(std::move(host)), mPlayer(*mHost) {
    Resize(0, 0, mHost->GetAppWidth(), mHost->GetAppHeight());
}

KCComixDialog::~KCComixDialog() = default;

void KCComixDialog::Load(const std::string& name, KCComixPurpose purpose) {
    mPlayer.Load(name, purpose);
    ShowWhatAClickDoes();
}

void KCComixDialog::ShowWhatAClickDoes() {
    const bool next = mPlayer.GetCurrentEpisode() + 1 < mPlayer.GetEpisodeCount();
    if (KCCandyWidget* hint = FindChild("click_hint"); hint != nullptr && hint->mVisible != next) {
        hint->SetVisible(next);
    }
    // The button closes the strip either way: before its last episode that skips the rest, on
    // the last one it is the only way on. Its label is looked up when that changes, not at
    // every update.
    if (mLabelledForNext == next) {
        return;
    }
    if (auto* button = dynamic_cast<KCButton*>(FindChild("next"))) {
        button->SetLabel(KCScreen::Localised(next ? "ui_btn_skip_strip" : "ui_btn_continue"));
        mLabelledForNext = next;
    }
}

void KCComixDialog::Update() {
    mPlayer.Update();
    ShowWhatAClickDoes();
    if (mVisible) {
        MarkDirty();
    }
}

void KCComixDialog::Draw(Zest::Graphics& graphics) {
    mPlayer.Draw(graphics);
}

void KCComixDialog::MouseButtonDown(int x, int y, int button, int clickCount) {
    mPlayer.MouseButtonDown(x, y, button, clickCount);
    ShowWhatAClickDoes();
}

// The widget's visibility and the player's go together: showing the dialog shows the player
// (music off, board paused), hiding it hides the player (board resumed, play begins).
void KCComixDialog::OnShow() {
    mPlayer.Show();
}

void KCComixDialog::OnHide() {
    mPlayer.Hide();
}

void KCComixDialog::ButtonReleased(std::intptr_t id) {
    const KCComixPurpose purpose = mPlayer.GetPurpose();
    mPlayer.ButtonDepress(id);
    if (mPlayer.IsVisible() || !mVisible) {
        return;
    }
    // The player has closed the strip and done its hide steps; the dialog follows. After the
    // opening strip through the hide hook (which finds the player hidden already), after the
    // closing strip at once.
    if (purpose == KCComixPurpose::Opening) {
        Hide();
    } else {
        SetVisible(false);
    }
}
