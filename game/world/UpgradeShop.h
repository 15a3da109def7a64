// The upgrade shop: up to six offers of one kind in trays, each a picture button with a selection
// mark, a description of the selected offer and a close button. The selected offer is owned at
// once, so the player sees it behind the shop (the board stands still, but the items' change of
// look plays on); choosing another gives the first one back.
// Showing the shop pauses the board; hiding it resumes the board and, after a career day that
// was not abandoned, reports the day's result: the debriefing follows, and the result is recorded
// unless the end of the run recorded it already with the shop up. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/Dialog.h"
#include "game/world/LevelParams.h"

class KCButton;
class KCText;

class KCBoard_Upgrade : public KCDialog {
public:
    static constexpr int kMaxOffers = 6;

    // Loads the dialog description "upgrade_menu" below the node.
    explicit KCBoard_Upgrade(XmlNode uiRoot);

    void Update() override;
    void OnShow() override;
    void OnHide() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    // Makes offer i the selected one and owns it; nothing when there is no such offer.
    void Select(int index);

    int GetOfferCount() const { return mOfferCount; }
    int GetSelectedIndex() const { return mSelectedIndex; }
    KCUpgradeInfo* GetSelected() const { return mSelected; }
    const std::vector<KCUpgradeInfo*>& GetOffers() const { return mOffers; }
    KCButton* GetTrayButton(int i) const;
    KCButton* GetCloseButton() const { return mCloseButton; }
    KCText* GetDescription() const { return mDescription; }

private:
    void SetMarkShown(int index, bool shown);

    KCCandyWidget* mPanel = nullptr;
    KCButton* mCloseButton = nullptr;
    KCText* mDescription = nullptr;
    std::vector<KCCandyWidget*> mTrays;
    std::vector<KCButton*> mButtons;
    std::vector<KCCandyWidget*> mMarks;
    std::vector<KCUpgradeInfo*> mOffers;
    int mOfferCount = 0;
    int mSelectedIndex = -1;
    KCUpgradeInfo* mSelected = nullptr;
};
