// The briefing (dialog "briefing_dialog") shown over the game board before a level starts: the
// level's picture, its briefing text (through the text variable "level_briefing") and the goal,
// expert and start texts, career or endless. The board stays paused while it is shown; "start"
// closes it and the level runs.
#pragma once

#include <string>

#include "game/screens/LevelDialog.h"

class KCButton;
class KCText;

class KCBoard_Briefing : public KCLevelDialog {
public:
    static constexpr const char* kNodeName = "briefing_dialog";
    // The picture of a level without its own.
    static constexpr const char* kFallbackPicture = "briefing_00";

    using KCLevelDialog::KCLevelDialog;

    void OnShow() override;
    void OnHide() override;
    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void OnButtonClick(std::intptr_t id) override;

    const std::string& GetPictureName() const { return mPictureName; }

private:
    void ShowPicture();

    KCButton* mStart = nullptr;
    KCText* mGoalText = nullptr;
    KCText* mExpertText = nullptr;
    KCText* mSettingsText = nullptr;
    std::string mPictureName;
};
