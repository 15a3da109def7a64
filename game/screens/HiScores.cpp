/*
 * Fills and shows the hi-score spread. After the dialog loads, each page's row texts are looked up
 * once by their numbered names and kept. Each show writes both record tables from the profile
 * store into those texts, marks the current player's rows, and then turns the book to the spread.
 * Close turns the book back to the main menu.
 */
#include "game/screens/HiScores.h"

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/screens/ProfileStore.h"

void KCBoard_HiScores::OnShow() {
    const std::wstring& player = gProfileStore.GetProfile().name;
    // Record table 1 goes to the survival (right) page and table 0 to the career (left) page.
    FillPage(mSurvival, gProfileStore.GetRecordTable(1), player);
    FillPage(mCareer, gProfileStore.GetRecordTable(0), player);
    Host().TurnBookPage(mSpread, false, KCBookTarget::kHiScores);
    // The turn brings the spread to the front; "close" lies over it and must stay clickable.
    RaiseToFront(mClose);
    GiveFocus(this);
    PlaySound("window_open");
}

void KCBoard_HiScores::AddChild(const std::string& name, KCCandyWidget* child) {
    if (name == "close") {
        Bind(mClose, child);
    } else if (name == "hiscores_dlg" && mSpread == nullptr) {
        mSpread = child;
    }
    KCScreen::AddChild(name, child);
}

void KCBoard_HiScores::LoadFromXml(XmlNode node) {
    // The rows are looked up under mSpread, which AddChild sets as the children are added, so
    // binding must come after the base load. FillPage skips any row text left null.
    KCScreen::LoadFromXml(node);
    BindPage(mCareer, "left_page", 0);
    BindPage(mSurvival, "right_page", 1);
}

void KCBoard_HiScores::BindPage(Page& page, const char* pageName, int digit) {
    for (int r = 0; r < kHiScoreRows; ++r) {
        // Page digit then row number: digit 1 with row 5 gives "line15" and "score15", and row 12
        // gives "line112".
        const std::string suffix = std::to_string(digit) + std::to_string(r);
        const std::string line = "line" + suffix;
        const std::string score = "score" + suffix;
        page[r].name = FindPathAs<KCText>(mSpread, {pageName, line.c_str()});
        page[r].score = FindPathAs<KCText>(mSpread, {pageName, score.c_str()});
    }
}

// An empty row is nobody's, even when the current profile has no name.
void KCBoard_HiScores::FillPage(Page& page, const KCHiScoreTable& table,
                                const std::wstring& player) {
    for (int r = 0; r < kHiScoreRows; ++r) {
        const KCHiScoreRecord& record = table[r];
        if (page[r].name != nullptr) {
            page[r].name->SetLabel(record.name);
            // A row is enabled only when its name equals the player's: for player "Ann", rows
            // "Ann" are enabled and rows "Bob" and "" are disabled.
            page[r].name->SetDisabled(record.name.empty() || record.name != player);
        }
        if (page[r].score != nullptr) {
            // A record without a name shows no score, even if its score is not zero.
            page[r].score->SetLabel(record.name.empty() ? std::wstring()
                                                        : std::to_wstring(record.score));
        }
    }
}

void KCBoard_HiScores::OnButtonClick(std::intptr_t id) {
    if (IsButton(mClose, id)) {
        // A null page turns back to the main menu's own spread.
        Host().TurnBookPage(nullptr, true, KCBookTarget::kMainMenu);
    } else {
        KCScreen::OnButtonClick(id);
    }
}
