// The application's screens that the rules board opens when a level ends: the menu background,
// the hi-scores, the survival choice and the career map's record of a day. The game application
// installs them; without an installation (tests, the level runner) each is skipped.
#pragma once

class KCRulesScreens {
public:
    virtual ~KCRulesScreens() = default;

    virtual void ShowMenuBackground() {}
    virtual void ShowHiScores() {}
    virtual void ShowSurvivalChoice() {}
    // The career map records the day's money and result and opens the next day when it is won.
    virtual void RecordLevelResult(int money, int result, int level) {
        (void)money;
        (void)result;
        (void)level;
    }
    // The level file could not be loaded: back to the career map (the survival choice for a
    // survival run).
    virtual void LevelLoadFailed(bool survival) { (void)survival; }
};

// The installed screens (not owned), or null.
extern KCRulesScreens* gRulesScreens;
