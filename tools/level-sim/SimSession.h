// A whole day (or survival run) on the rules board without a window: the board built from the
// root of "cfg\ui.xml" with the game's configuration, a new profile whose newest day is the day
// played, kept in a temporary data folder, and a level loaded and begun with its opening strip
// and its briefing closed, as the player would. The session steps 10 ms updates without pacing,
// answers what the board asks when the day ends (a notice such as "upgrade" shows in the one-button
// box and is closed at once by the session's modal loop; the shop's first offer is taken and the
// shop closed), and counts arrivals, served and lost guests. The level simulator and the screen
// tests build on it. Main thread only; one session at a time (the board and the profile store are
// process-wide).
#pragma once

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/ImageRegistry.h"
#include "engine/core/LocTable.h"
#include "engine/core/TextVars.h"
#include "engine/core/Xml.h"
#include "engine/ui/UiServices.h"
#include "framework/files/PakInterface.h"
#include "framework/widgets/WidgetManager.h"
#include "game/world/AchTasks.h"
#include "game/world/RulesBoard.h"
#include "tools/level-sim/SimImages.h"

class KCClient;
class SimPlayer;

// The rules board with counters for the simulator.
class SimRulesBoard : public KCBoard_Game3 {
public:
    SimRulesBoard(XmlNode uiRoot, std::FILE* trace) : KCBoard_Game3(uiRoot), mTrace(trace) {}

    bool SpawnClient(const std::shared_ptr<KCClientEvent>& event) override;
    void LoseLife() override;
    void UpdateRules() override;
    // Prints each item a link of the chain drops into the tray: its kind and whether the player
    // may click it.
    void SpawnBonusItem() override;
    // Counts the bonus of each kind the mini-game's runs apply, and prints each with whether it
    // holds the game (a first bonus of a kind explains itself on a hint).
    void ApplyBonus(int kind, int strength) override;
    // Also prints the stage and the machines that serve from now on.
    void OnSurvivalStage() override;
    void OnLevelFinished() override;
    void OnLevelLoadFailed() override { mLoadFailed = true; }
    // With a state carried in, the load draws from the generator starting at that state on
    // whichever thread it runs, and carries out the state it ends with.
    bool LoadLevelFile(int level, bool survival) override;
    void CarryRandomState(unsigned int state) { mCarriedRandom = state; }
    std::optional<unsigned int> CarriedRandomState() const { return mCarriedRandom; }

    int GetArrivals() const { return mArrivals; }
    // Guests who left content, and guests who left unhappy.
    int GetServed() const { return mLeft - mLost; }
    int GetLost() const { return mLost; }
    double GetGameTime() const { return mGameTime; }
    bool IsFinished() const { return mFinished; }
    bool HasLoadFailed() const { return mLoadFailed; }
    // The shop was opened when the day ended.
    bool WasShopShown() const { return mShopShown; }
    const std::array<int, kBonusKindCount>& GetBonusesApplied() const { return mBonuses; }

private:
    int mArrivals = 0;
    // Guests who left, counted when a present guest is found away after an update.
    void CountDepartures();

    std::FILE* mTrace;
    std::map<const KCClient*, bool> mPresent;
    int mLeft = 0;
    int mLost = 0;
    double mGameTime = 0.0;
    bool mFinished = false;
    bool mLoadFailed = false;
    std::optional<unsigned int> mCarriedRandom;
    bool mShopShown = false;
    std::array<int, kBonusKindCount> mBonuses{};
};

struct SimOptions {
    int level = 0;
    bool survival = false;
    // Game seconds after which the run stops if the level is not over.
    double seconds = 300.0;
    // Below 0: the seeds stay as they are.
    long seed = -1;
    // The staged game folder; its "loc.pak" and "data.pak" are opened when present.
    std::string game = ".";
    // Load on the loading thread and hand over as the game does.
    bool thread = false;
    // Stop at the start of this survival stage (0: never).
    int untilStage = 0;
    // Draw every K-th update into a 1024 x 768 memory image (0: never).
    long drawEvery = 0;
    // Or draw a frame whenever this many per game second are due (0: never).
    double framesPerSecond = 0.0;
    // Where the drawn frames go as PNG files; empty: they are only drawn.
    std::string pngDir;
    // Leave the scene's items inactive after loading (the board, the clock and the plan alone).
    bool itemsInactive = false;
    // Press the display's "skip" button when the level starts the tutorial.
    bool skipTutorial = false;
    // Update the board's widgets each step as the widget manager would (the display's hints and
    // effects, the mini-game's tray), not only the game.
    bool updateWidgets = false;
    // Where arrivals, departures and stages are printed; null prints nothing.
    std::FILE* trace = stdout;
};

// What a finished run reports.
struct SimResult {
    int level = 0;
    bool survival = false;
    int arrivals = 0;
    int served = 0;
    int lost = 0;
    int money = 0;
    int goal = 0;
    int expertGoal = 0;
    bool goalReached = false;
    bool expertReached = false;
    int result = 0;
    bool vipFailed = false;
    int stage = 0;
    int lives = 0;
    bool finished = false;
    long updates = 0;
    double gameSeconds = 0.0;
    double wallSeconds = 0.0;
    // The upgrade the shop sold at the end of the day, and whether "pref.dat" then owns its byte.
    bool shopShown = false;
    // The first text of each notice the one-button box showed.
    std::vector<std::wstring> notices;
    std::string upgradeTaken;
    bool upgradeSaved = false;
    // The bonuses applied per kind, and the day's achievement tasks: the count each kind asked
    // for and the count still open when the run ended.
    std::array<int, kBonusKindCount> bonuses{};
    std::array<int, kBonusKindCount> tasksAsked{};
    std::array<int, kBonusKindCount> tasksOpen{};
};

// The application's loop while a box waits: each step closes the one-button box and keeps its
// first text.
class SimBoxAnswers : public KCModalLoopHost {
public:
    bool StepApp() override;
    void SetModalLoop(bool) override {}

    std::vector<std::wstring> mNotices;
};

class SimSession {
public:
    explicit SimSession(const SimOptions& options);
    ~SimSession();
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    // Loads and begins the level; false (and a line on stderr) when it cannot be loaded, or when
    // the seconds asked for are not a number from above 0 to 1e9.
    bool Load();
    // One player turn and one game update; false once the level is over or the time is up.
    bool Step(SimPlayer* player);
    // Steps until the end, then answers the end of the day. Draws and writes frames as asked.
    SimResult Run(SimPlayer* player);

    SimRulesBoard& Board() { return *mBoard; }
    const SimOptions& Options() const { return mOptions; }

private:
    void CreateProfile();
    void AnswerDayEnd(SimResult& result);
    bool DrawFrame();
    // Prints the runs that start flying to their achievement slots and each task count that
    // changes when one lands.
    void TraceTasks();
    // Prints each time a bonus picture of the display (clean, ice) shows or hides.
    void TraceBonusPictures();

    SimOptions mOptions;
    std::string mDataHome;
    std::optional<std::string> mOldDataHome;
    // Published to the file functions for the session's life.
    Zest::PakInterface mPaks;
    SimImages mImages;
    // The display's pictures by texture id, while the run draws.
    SimRegistryHost mRegistryHost{mImages};
    KCImageRegistry mTextures{mRegistryHost};
    KCLocTable mLoc;
    KCTextVars mVars;
    KCUiServices mServices;
    XmlDocumentPtr mUi;
    // Holds the message boxes, so that a box can wait in the modal loop.
    Zest::WidgetManager mBoxManager{nullptr};
    SimBoxAnswers mBoxAnswers;
    std::unique_ptr<SimRulesBoard> mBoard;
    Zest::MemoryImage mCanvas;
    long mUpdates = 0;
    long mFrames = 0;
    std::array<int, kBonusKindCount> mTasksOpen{};
    std::array<bool, 2> mPicturesShown{};
};

// The report line: level, arrivals, served, lost, money, goals, result, survival stage and lives,
// simulated seconds, the bonuses applied per kind and the achievement tasks done and open, then
// the wall seconds and their ratio.
void PrintSimResult(std::FILE* out, const SimResult& result);
