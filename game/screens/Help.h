// The help screen (dialog "help"): a book of pages turned with "prev_btn" and "next_btn" and
// left with "close", opened from the main menu or from the pause menu. The pages are the direct
// children whose name contains "page_", in the order they were added. Without any page the
// screen hides its two paging buttons and only "close" works.
#pragma once

#include <vector>

#include "game/screens/ScreenHost.h"

class KCButton;

class KCBoard_Help : public KCScreen {
public:
    static constexpr const char* kNodeName = "help";

    using KCScreen::KCScreen;

    void OnShow() override;
    void OnHide() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    // Page n becomes current and, when it exists, turns into view; the paging buttons follow.
    void ShowPage(int n);
    void NextPage();
    void PrevPage();
    // Hides every page (before the main menu shows the screen).
    void HidePages();

    int GetPage() const { return mPage; }
    int GetPageCount() const { return static_cast<int>(mPages.size()); }

private:
    void UpdatePagingButtons();
    void Close();

    KCButton* mPrev = nullptr;
    KCButton* mNext = nullptr;
    KCButton* mClose = nullptr;
    std::vector<KCCandyWidget*> mPages;
    int mPage = -1;
    bool mBackward = false;
};
