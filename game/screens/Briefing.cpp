/*
 * Fills the briefing dialog each time it is shown, choosing career or endless text ids and the
 * picture from the host's mode and level, and holds the board pause until it is hidden. Named
 * children are bound as the description adds them, and the start button's click hides the dialog.
 */
#include "game/screens/Briefing.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiServices.h"

namespace {

void SetLocalised(KCText* text, const std::wstring& label) {
    if (text != nullptr) {
        text->SetLabel(label);
    }
}

}  // namespace

void KCBoard_Briefing::OnShow() {
    Host().CloseBoxesOverTheLevel();
    const int level = Host().GetLevel();
    const bool survival = Host().IsSurvival();
    // The picture name is stored before ShowPicture reads it; both ids carry the level number
    // through NumberedId's format.
    mPictureName = NumberedId(survival ? "ebriefing_%02d" : "briefing_%02d", level);
    const std::string briefing =
        NumberedId(survival ? "ebreif_text_l%02d" : "breif_text_l%02d", level);
    SetLocalised(mGoalText, Localised(survival ? "mn04_endless_goal" : "mn04_goal"));
    SetLocalised(mExpertText, Localised(survival ? "mn04_endless_expert" : "mn04_expert"));
    SetLocalised(mSettingsText, Localised(survival ? "mn04_endless_ready" : "mn04_ready"));
    SetTextVar("level_briefing", Localised(briefing));
    ShowPicture();
    PublishCafeAndDay();
    HoldBoardPause();
}

void KCBoard_Briefing::ShowPicture() {
    auto* picture = dynamic_cast<KCText*>(FindChild("picture"));
    // Without the picture child or a texture registry nothing is set; a level without its own
    // picture shows kFallbackPicture.
    if (picture == nullptr || gUiServices == nullptr || gUiServices->mTextures == nullptr) {
        return;
    }
    KCImageHandle handle = gUiServices->mTextures->GetHandle(mPictureName);
    if (handle.IsEmpty()) {
        handle = gUiServices->mTextures->GetHandle(kFallbackPicture);
    }
    picture->SetImageAll(handle);
}

void KCBoard_Briefing::OnHide() {
    ReleaseBoardPause();
}

void KCBoard_Briefing::AddChild(const std::string& name, KCCandyWidget* child) {
    // Every child still reaches the base dialog; the matching ones are also kept here.
    if (name == "start") {
        Bind(mStart, child);
    } else if (name == "goal_text") {
        Bind(mGoalText, child);
    } else if (name == "expert_text") {
        Bind(mExpertText, child);
    } else if (name == "settings_text") {
        Bind(mSettingsText, child);
    }
    KCLevelDialog::AddChild(name, child);
}

void KCBoard_Briefing::OnButtonClick(std::intptr_t id) {
    if (IsButton(mStart, id)) {
        // Start only hides the dialog; every other button goes to the base dialog.
        Hide();
    } else {
        KCLevelDialog::OnButtonClick(id);
    }
}
