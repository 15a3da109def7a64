/*
 * Runs the upgrade shop dialog. As the layout loads, AddChild collects the panel, the close
 * button, the description and the trays with their buttons and marks. OnShow gets the offers from
 * the rules board, fills as many trays as exist, selects offer 0 and pauses the board. Clicking a
 * tray gives the current offer back to the board and owns the clicked one. OnHide settles the
 * looks, resumes the board and may report the day's result. Each use of gRulesBoard checks it for
 * null.
 */
#include "game/world/UpgradeShop.h"

#include <cstdint>

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiServices.h"
#include "game/world/RulesBoard.h"

namespace {

// Joins the prefix, the upgrade's object, an underscore and its name; e.g. prefix "mn09_desc_",
// object "a" and name "b" give "mn09_desc_a_b".
std::string UpgradeId(const char* prefix, const KCUpgradeInfo& upgrade) {
    return prefix + upgrade.object + "_" + upgrade.name;
}

// Longer than any change of look of an upgraded item.
constexpr float kSettleSeconds = 60.0f;

// Clicks arrive as the button's address, so a button is matched by comparing its pointer as an
// integer.
std::intptr_t IdOf(const KCButton* button) {
    return reinterpret_cast<std::intptr_t>(button);
}

// Show is called even on a shown widget, Hide only on a visible one; a null widget is skipped so a
// layout lacking a part is tolerated.
void ShowOrHide(KCCandyWidget* widget, bool show) {
    if (widget == nullptr) {
        return;
    }
    if (show) {
        widget->Show();
    } else if (widget->mVisible) {
        widget->Hide();
    }
}

}  // namespace

KCBoard_Upgrade::KCBoard_Upgrade(XmlNode uiRoot) : KCDialog(nullptr) {
    mOffers.reserve(kMaxOffers);
    LoadByName(uiRoot, "upgrade_menu");
}

void KCBoard_Upgrade::AddChild(const std::string& name, KCCandyWidget* child) {
    KCDialog::AddChild(name, child);
    // Only the first child named upgrade_dialog becomes the panel; a later one is added to the
    // dialog but not kept here.
    if (name == "upgrade_dialog" && mPanel == nullptr) {
        mPanel = child;
        mCloseButton = dynamic_cast<KCButton*>(child->FindChild("upgrade"));
        mDescription = dynamic_cast<KCText*>(child->FindChild("upgrade_description"));
    } else if (name.starts_with("upgrade_tray")) {
        mTrays.push_back(child);
        mButtons.push_back(dynamic_cast<KCButton*>(child->FindChild("button")));
        mMarks.push_back(child->FindChild("select"));
    }
}

// Null for an index out of range or a tray without a button.
KCButton* KCBoard_Upgrade::GetTrayButton(int i) const {
    return i >= 0 && i < static_cast<int>(mButtons.size()) ? mButtons[i] : nullptr;
}

void KCBoard_Upgrade::SetMarkShown(int index, bool shown) {
    if (index >= 0 && index < static_cast<int>(mMarks.size())) {
        ShowOrHide(mMarks[index], shown);
    }
}

void KCBoard_Upgrade::Update() {
    KCDialog::Update();
    // The board stands still behind the shop; the change of look of the offer selected plays.
    if (mVisible && gRulesBoard != nullptr) {
        gRulesBoard->UpdateUpgradeEffects(KCBoard_Game::UpdatePeriodSeconds());
    }
}

void KCBoard_Upgrade::OnShow() {
    mSelectedIndex = -1;
    mSelected = nullptr;
    ShowOrHide(mPanel, true);
    if (mDescription != nullptr) {
        mDescription->SetLabel(L"");
    }
    mOffers.clear();
    // The board fills mOffers and returns how many; without a board the shop shows no offers.
    mOfferCount = gRulesBoard != nullptr ? gRulesBoard->GetUpgradeOffer(mOffers) : 0;
    KCImageRegistry* images = gUiServices != nullptr ? gUiServices->mTextures : nullptr;
    // Offers beyond the trays the description has are not shown.
    const int trays = static_cast<int>(mTrays.size());
    if (mOfferCount > trays) {
        mOfferCount = trays;
    }
    // Each shown tray takes its picture under mn09_char_small_<object>_<name> and starts unmarked;
    // Select marks one.
    for (int i = 0; i < mOfferCount; ++i) {
        if (KCButton* button = mButtons[i]) {
            if (images != nullptr) {
                button->SetImageAll(images->GetHandle(UpgradeId("mn09_char_small_", *mOffers[i])));
            }
            button->Show();
        }
        SetMarkShown(i, false);
        mTrays[i]->Show();
    }
    // With no offer nothing is selected; the close button closes the shop as usual.
    Select(0);
    if (gRulesBoard != nullptr) {
        gRulesBoard->Pause();
    }
    if (mParent != nullptr) {
        mParent->BringToFront(this);
    }
}

// Only an index below mOfferCount is taken, so with no offers mSelected stays null. The earlier
// selection is not given back here; OnButtonClick does that before calling.
void KCBoard_Upgrade::Select(int index) {
    if (index < 0 || index >= mOfferCount) {
        return;
    }
    mSelectedIndex = index;
    mSelected = mOffers[index];
    if (gRulesBoard != nullptr) {
        gRulesBoard->SetUpgrade(*mSelected, true);
    }
    if (mDescription != nullptr && gUiServices != nullptr && gUiServices->mLocTable != nullptr) {
        mDescription->SetLabel(
            gUiServices->mLocTable->GetText(UpgradeId("mn09_desc_", *mSelected)));
    }
    SetMarkShown(index, true);
}

// An id matching neither the close button nor a shown tray is ignored. Clicking the tray already
// selected gives its offer back and owns it again at once.
void KCBoard_Upgrade::OnButtonClick(std::intptr_t id) {
    if (mCloseButton != nullptr && id == IdOf(mCloseButton)) {
        Hide();
        return;
    }
    for (int i = 0; i < mOfferCount; ++i) {
        if (mButtons[i] == nullptr || id != IdOf(mButtons[i])) {
            continue;
        }
        if (mSelected != nullptr && gRulesBoard != nullptr) {
            gRulesBoard->SetUpgrade(*mSelected, false);
        }
        // With no earlier selection the index is -1, which SetMarkShown ignores.
        SetMarkShown(mSelectedIndex, false);
        Select(i);
        return;
    }
}

// Only the first mOfferCount trays are hidden, the ones OnShow showed; marks are reset on the next
// OnShow.
void KCBoard_Upgrade::OnHide() {
    ShowOrHide(mPanel, false);
    for (int i = 0; i < mOfferCount; ++i) {
        ShowOrHide(mButtons[i], false);
        ShowOrHide(mTrays[i], false);
    }
    if (gRulesBoard == nullptr) {
        return;
    }
    // What shows next (the day's result, or the run) shows the looks chosen as they stay, even
    // when the shop closed before their change had played to its end.
    gRulesBoard->UpdateUpgradeEffects(kSettleSeconds);
    gRulesBoard->Resume();
    // A survival run or an abandoned level gets no day result from here.
    if (!gRulesBoard->IsLevelAbandoned() && !gRulesBoard->IsSurvival()) {
        gRulesBoard->ReportDayResult();
    }
}
