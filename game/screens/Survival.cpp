/*
 * Runs the survival cafe choice. AddChild keeps the "survival_dlg" spread, and LoadFromXml binds
 * each cafe's widgets and the play and cancel buttons under that spread. UpdateCafeButtons locks
 * every cafe, opens cafes by the profile's highest level and details only mSelected. Clicks change
 * mSelected or start the run with it.
 */
#include "game/screens/Survival.h"

#include "engine/ui/Button.h"
#include "game/screens/ProfileStore.h"

void KCBoard_Survival::OnShow() {
    UpdateCafeButtons();
    PlaySound("briefing_show");
    Host().TurnBookPage(mSpread, false, KCBookTarget::kSurvival);
}

void KCBoard_Survival::AddChild(const std::string& name, KCCandyWidget* child) {
    // Only the first child of that name becomes the spread; a later duplicate leaves it unchanged.
    if (name == "survival_dlg" && mSpread == nullptr) {
        mSpread = child;
    }
    KCScreen::AddChild(name, child);
}

void KCBoard_Survival::LoadFromXml(XmlNode node) {
    KCScreen::LoadFromXml(node);
    const auto find = [this](const char* page, const std::string& name) {
        return FindPath(mSpread, {page, name.c_str()});
    };
    // Cafe k reads widgets prefixed "cafek_", e.g. k = 2 looks up "cafe2_button" on the left page;
    // a widget of another type becomes null through dynamic_cast.
    for (int k = 1; k <= kCafes; ++k) {
        const std::string prefix = "cafe" + std::to_string(k) + "_";
        Cafe& cafe = mCafes[k - 1];
        cafe.button = dynamic_cast<KCButton*>(find("left_page", prefix + "button"));
        cafe.text = find("left_page", prefix + "text");
        cafe.smallPhoto = dynamic_cast<KCButton*>(find("left_page", prefix + "small_photo"));
        cafe.locked = find("left_page", prefix + "locked");
        cafe.photo = find("right_page", prefix + "photo");
        cafe.head = find("right_page", prefix + "head");
        cafe.desc = find("right_page", prefix + "desc");
    }
    mPlay = FindPathAs<KCButton>(mSpread, {"right_page", "play_button"});
    mCancel = FindPathAs<KCButton>(mSpread, {"right_page", "cancel_button"});
}

void KCBoard_Survival::OpenCafe(Cafe& cafe) {
    SetEnabled(cafe.button, true);
    SetShown(cafe.smallPhoto, true);
    SetEnabled(cafe.smallPhoto, true);
    SetShown(cafe.locked, false);
}

void KCBoard_Survival::UpdateCafeButtons() {
    const int highest = gProfileStore.GetProfile().highestLevel;
    for (int k = 1; k <= kCafes; ++k) {
        Cafe& cafe = mCafes[k - 1];
        // Reset pass: only cafe 1 keeps its small photo and enabled button, the others show their
        // locked text, and all details and buttons stay hidden until the last loop.
        SetShown(cafe.smallPhoto, k == 1);
        SetEnabled(cafe.smallPhoto, k == 1);
        SetShown(cafe.locked, k != 1);
        SetShown(cafe.photo, false);
        SetShown(cafe.text, false);
        SetShown(cafe.head, false);
        if (cafe.desc != nullptr) {
            cafe.desc->Hide();
        }
        SetShown(cafe.button, false);
        SetEnabled(cafe.button, k == 1);
    }
    // Example: highest 20 opens cafe 2 but not 3, so a selection of 3 falls back to 1; below 16
    // the selection always becomes 1.
    if (highest < kCafe2Level) {
        mSelected = 1;
    } else {
        OpenCafe(mCafes[1]);
    }
    if (highest >= kCafe3Level) {
        OpenCafe(mCafes[2]);
    } else if (mSelected == 3) {
        mSelected = 1;
    }
    // Every cafe but the selected one shows its button, still disabled while locked; the selected
    // one shows its details instead.
    for (int k = 1; k <= kCafes; ++k) {
        Cafe& cafe = mCafes[k - 1];
        if (k != mSelected) {
            SetShown(cafe.button, true);
            continue;
        }
        for (KCCandyWidget* widget : {cafe.photo, cafe.head, cafe.desc}) {
            if (widget != nullptr) {
                widget->Show();
            }
        }
        SetShown(cafe.text, true);
    }
}

void KCBoard_Survival::OnButtonClick(std::intptr_t id) {
    for (int k = 1; k <= kCafes; ++k) {
        const Cafe& cafe = mCafes[k - 1];
        if (IsButton(cafe.button, id) || IsButton(cafe.smallPhoto, id)) {
            mSelected = k;
            UpdateCafeButtons();
            return;
        }
    }
    if (IsButton(mPlay, id)) {
        Hide();
        Host().StartSurvival(mSelected);
    } else if (IsButton(mCancel, id)) {
        Host().TurnBookPage(nullptr, true, KCBookTarget::kMainMenu);
    } else {
        KCScreen::OnButtonClick(id);
    }
}
