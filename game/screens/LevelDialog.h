// The base of the dialogs that open and close a level (briefing and debriefings): modal while
// visible, in front of the game board with the keyboard focus, handing the focus back to the
// board when they go, and publishing the level's cafe and day numbers to the texts.
#pragma once

#include <string>

#include "game/screens/ScreenHost.h"

class KCLevelDialog : public KCScreen {
public:
    // Career days 1-15 are cafe 1, 16-35 cafe 2, the rest cafe 3.
    static constexpr int kLastDayOfCafe1 = 15;
    static constexpr int kLastDayOfCafe2 = 35;

    struct CafeAndDay {
        int cafe;
        int day;
    };
    // A survival run's level is its cafe, and both numbers show it.
    static CafeAndDay GetCafeAndDay(int level, bool survival);

    using KCScreen::KCScreen;

    void Activate() override;
    void Deactivate() override;

protected:
    // The id made from a printf format with one number ("breif_text_l%02d").
    static std::string NumberedId(const char* format, int n);
    // The text variables "currentcafe", "cafe", "currentday" and "day" of the loaded level: the
    // localised texts whose ids are the numbers in decimal.
    void PublishCafeAndDay();
};
