// The hi-score screen (dialog "hiscores"): the career table on the left page and the survival
// table on the right page of its spread "hiscores_dlg", fourteen rows of a name text and a score
// text each ("line0R"/"score0R" on the left, "line1R"/"score1R" on the right, R = 0-13). The
// current player's rows are drawn enabled, all others disabled; empty rows show no score.
#pragma once

#include <array>

#include "game/screens/PrefFormat.h"
#include "game/screens/ScreenHost.h"

class KCButton;
class KCText;

class KCBoard_HiScores : public KCScreen {
public:
    static constexpr const char* kNodeName = "hiscores";

    using KCScreen::KCScreen;

    void OnShow() override;
    void OnHide() override {}
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    // Loads the dialog, then binds the rows of both pages.
    void LoadFromXml(XmlNode node) override;
    void OnButtonClick(std::intptr_t id) override;

    struct Row {
        KCText* name = nullptr;
        KCText* score = nullptr;
    };
    using Page = std::array<Row, kHiScoreRows>;

    const Page& GetCareerPage() const { return mCareer; }
    const Page& GetSurvivalPage() const { return mSurvival; }

private:
    void BindPage(Page& page, const char* pageName, int digit);
    static void FillPage(Page& page, const KCHiScoreTable& table, const std::wstring& player);

    KCButton* mClose = nullptr;
    KCCandyWidget* mSpread = nullptr;
    Page mCareer;
    Page mSurvival;
};
