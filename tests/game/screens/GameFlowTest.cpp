// The whole game on the staged sample with its real rules board, driven by mouse and key events
// through the widget manager: the menus, a new profile, the career map, a day loaded through the
// load screen, its briefing, the day played to its end, the debriefing and the map again; the
// career through its three cafes to its end; the pause menu of a running day with each of its
// buttons; the improvements shop; and a won day kept however the run ends before its debriefing.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/core/TextVars.h"
#include "engine/fx/AnmFile.h"
#include "engine/ui/EditWidget.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/app/Strings.h"
#include "framework/graphics/ImageLib.h"
#include "framework/graphics/MemoryImage.h"
#include "game/screens/Briefing.h"
#include "game/screens/ComixDialog.h"
#include "game/screens/Debriefing.h"
#include "game/screens/EscapeMenu.h"
#include "game/screens/Help.h"
#include "game/screens/HiScores.h"
#include "game/screens/Options.h"
#include "game/screens/PrefFile.h"
#include "game/screens/PrefFormat.h"
#include "game/screens/Survival.h"
#include "game/world/ActiveClients.h"
#include "game/world/Hud.h"
#include "game/world/RulesBoard.h"
#include "game/world/UpgradeShop.h"
#include "platform/Events.h"
#include "platform/Log.h"
#include "tests/game/screens/BookTurnFrames.h"
#include "tests/game/screens/GameAppFixture.h"
#include "tools/level-sim/SimPlayer.h"

namespace GameAppTest {
namespace {

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;
// Widget updates run every 10 ms of game time.
constexpr int kFiveSecondsOfUpdates = 500;
constexpr double kUpdateSeconds = 0.01;

// The first widget of that name below the widget, depth first.
KCCandyWidget* FindBelow(Zest::Widget* widget, const std::string& name) {
    if (auto* candy = dynamic_cast<KCCandyWidget*>(widget)) {
        if (KCCandyWidget* found = candy->FindChild(name)) {
            return found;
        }
    }
    for (Zest::Widget* child : widget->mChildren) {
        if (KCCandyWidget* found = FindBelow(child, name)) {
            return found;
        }
    }
    return nullptr;
}

class GameFlow : public GameAppFixture {
protected:
    ~GameFlow() override {
        if (!mFolder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(mFolder, error);
        }
    }

    // The application with the rules board the program builds, not the fixture's stand-in, on
    // the game folder given (the staged sample by default).
    void StartWithRulesBoard(const std::string& folder = {}) {
        Make(folder);
        mApp->mBoardSeam = mApp->RulesBoardSeam();
        Load();
        mApp->LoadingThreadCompleted();
        ASSERT_NE(gRulesBoard, nullptr);
        ASSERT_EQ(mApp->mGameBoard, gRulesBoard);
    }

    // A game folder that is the staged sample but for one file of cfg, made of links to it.
    std::string SampleWithout(const std::string& cfgFile) {
        namespace fs = std::filesystem;
        const fs::path staged = TestSupport::GameDir();
        EXPECT_TRUE(fs::is_directory(staged)) << staged;
        if (!fs::is_directory(staged)) {
            return {};
        }
        std::string pattern = (fs::temp_directory_path() / "game-flow-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "no temporary folder";
            return {};
        }
        mFolder = pattern;
        for (const fs::directory_entry& entry : fs::directory_iterator(staged)) {
            if (entry.path().filename() != "cfg") {
                fs::create_symlink(entry.path(), mFolder / entry.path().filename());
            }
        }
        fs::create_directory(mFolder / "cfg");
        for (const fs::directory_entry& entry : fs::directory_iterator(staged / "cfg")) {
            if (entry.path().filename() != cfgFile) {
                fs::create_symlink(entry.path(), mFolder / "cfg" / entry.path().filename());
            }
        }
        return mFolder.string();
    }

    KCBoard_Game3& Board() { return *gRulesBoard; }
    Zest::WidgetManager& Manager() { return *mApp->mWidgetManager; }

    // Presses and releases the left button over the middle of the widget.
    void ClickAt(KCCandyWidget* widget) {
        ASSERT_NE(widget, nullptr);
        ASSERT_TRUE(widget->IsVisibleInTree());
        const Zest::Rect rect = widget->GetAbsRect();
        const int x = rect.mX + rect.mWidth / 2;
        const int y = rect.mY + rect.mHeight / 2;
        int localX = 0;
        int localY = 0;
        // Nothing else (a closing box, a page in front) may take the click.
        ASSERT_EQ(Manager().GetWidgetAt(x, y, &localX, &localY), widget);
        Manager().MouseMove(x, y);
        Manager().MouseDown(x, y, Zest::kClickLeft);
        Manager().MouseUp(x, y, Zest::kClickLeft);
    }
    void ClickNamed(Zest::Widget* screen, const std::string& name) {
        ClickAt(FindBelow(screen, name));
    }
    void PressKey(int vk) {
        Manager().KeyDown(vk);
        Manager().KeyUp(vk);
    }

    // The main loop's level hand-over: the level thread ends, then the board starts the day.
    void FinishLoading() {
        while (Board().IsLevelLoadPending() && !Board().IsLoadDone()) {
            std::this_thread::yield();
        }
        mApp->mLoaderDone = true;
        if (Board().IsLevelLoadPending()) {
            Board().OnLoadFinished();
        }
        Updates(40);
    }

    // Splash, first start's create page, a name typed and Enter: the new player on the menu.
    void NewPlayer(const std::wstring& name) {
        SkipSplash();
        Updates(40);
        KCBoard_MainMenu& menu = *mApp->mMainMenu;
        ASSERT_TRUE(menu.mCreateProfile->mVisible);
        Manager().SetFocus(menu.mNameField);
        for (wchar_t c : name) {
            Manager().KeyChar(c);
        }
        PressKey(kVkReturn);
        Updates(80);
        ASSERT_TRUE(gProfileStore.IsProfileLoaded());
    }

    // From the main menu through the career map to the newest day, loaded and its briefing up.
    void PlayNewestDay() {
        ClickAt(mApp->mMainMenu->mCareerButton);
        Updates(80);
        ASSERT_TRUE(mApp->mCareer->mVisible);
        ClickNamed(mApp->mCareer, "play_button");
        EXPECT_TRUE(mApp->mLoadScreen->mVisible);
        FinishLoading();
        ASSERT_TRUE(Board().IsLevelRunning());
        EXPECT_FALSE(mApp->mLoadScreen->mVisible);
        ASSERT_TRUE(Board().GetBriefing()->mVisible);
        EXPECT_EQ(Board().GetPauseCount(), 1);
    }

    // From the main menu through the survival choice to a survival run, its briefing closed.
    void StartSurvivalRun() {
        ClickAt(mApp->mMainMenu->mSurvivalButton);
        Updates(80);
        ClickNamed(mApp->mSurvival, "play_button");
        FinishLoading();
        ASSERT_TRUE(Board().IsSurvival());
        CloseBriefing();
    }

    void CloseBriefing() {
        ClickNamed(Board().GetBriefing(), "start");
        Updates(80);
        ASSERT_FALSE(Board().GetBriefing()->mVisible);
        EXPECT_EQ(Board().GetPauseCount(), 0);
        EXPECT_EQ(Manager().mFocusWidget, gRulesBoard);
    }

    // The running day's expert goal made and the day ended, as the board ends it once its guests
    // are gone: the won day's debriefing shows.
    void WinRunningDay() {
        Board().AddMoney(Board().GetLevelParams().expertGoal);
        Board().FinishLevel();
        Updates(10);
        ASSERT_TRUE(Board().GetDebriefing()->mVisible);
    }

    // The comic strip of that name shown, played to its last episode and closed by its button.
    void PlayStripToItsEnd(const std::string& name) {
        KCComixDialog& strip = *Board().GetComix();
        ASSERT_TRUE(strip.mVisible);
        KCComix& player = strip.GetPlayer();
        ASSERT_EQ(player.GetName(), name);
        ASSERT_GT(player.GetEpisodeCount(), 0) << name;
        for (int i = 0; i < 6000 && player.GetCurrentEpisode() < player.GetEpisodeCount(); ++i) {
            Updates(1);
        }
        ASSERT_EQ(player.GetCurrentEpisode(), player.GetEpisodeCount()) << name;
        ClickNamed(&strip, "next");
    }

    // Back to the main menu from the pause menu of the running day.
    void QuitToMenu() {
        OpenPauseMenu();
        mAnswers.mAnswers = {1};
        ClickNamed(Board().GetPauseMenu(), "quit");
        Updates(80);
        ASSERT_TRUE(mApp->mMainMenu->mVisible);
    }

    // The career map opened from the main menu.
    void OpenMap() {
        ClickAt(mApp->mMainMenu->mCareerButton);
        Updates(80);
        ASSERT_TRUE(mApp->mCareer->mVisible);
    }
    // The career map opened from the main menu, at the newest day.
    void OpenMapAtNewestDay() {
        OpenMap();
        ClickNamed(mApp->mCareer, "current_day");
        Updates(80);
    }

    // The day's goal or expert mark ("expert_02") shows on the map's page.
    void ExpectMarkShown(const char* name) {
        KCCandyWidget* mark = KCScreen::FindPath(mApp->mCareer, {"career_dlg", "left_page", name});
        ASSERT_NE(mark, nullptr);
        EXPECT_TRUE(mark->mVisible) << name;
    }

    // Quit answered yes writes "pref.dat"; the store is read back from it.
    const KCPlayerProfile& QuitAndReadBack() {
        mAnswers.mAnswers = {1};
        mApp->Shutdown();
        gProfileStore.Reset();
        gProfileStore.Load();
        EXPECT_TRUE(gProfileStore.IsProfileLoaded());
        return gProfileStore.GetProfile();
    }

    // The briefing of a career day shows the day's cafe, its day within the cafe and its text.
    void ExpectBriefing(int level) {
        const int cafe = KCBoard_Career::CafeOfLevel(level);
        ASSERT_TRUE(Board().GetBriefing()->mVisible);
        EXPECT_EQ(GetTextVars()->Get("cafe"), std::to_wstring(cafe));
        EXPECT_EQ(GetTextVars()->Get("day"),
                  std::to_wstring(level - KCBoard_Career::CafeOffset(cafe)));
        EXPECT_EQ(GetTextVars()->Get("level_briefing"),
                  mApp->GetLocTable()->GetText(Zest::FormatString("breif_text_l%02d", level)));
    }

    // The map's selected day, the newest, played from its "play" button and won.
    void PlayAndWinNewestDay(int level) {
        ClickNamed(mApp->mCareer, "play_button");
        FinishLoading();
        ASSERT_EQ(Board().GetLevel(), level);
        ExpectBriefing(level);
        CloseBriefing();
        WinRunningDay();
        EXPECT_EQ(gProfileStore.GetProfile().highestLevel, level + 1);
    }

    // The won day's "start" loads the next day, the first of a cafe: its opening strip, then
    // its briefing.
    void StartCafeAfterWonDay(int level, const std::string& strip) {
        ClickNamed(Board().GetDebriefing(), "start");
        FinishLoading();
        ASSERT_EQ(Board().GetLevel(), level);
        PlayStripToItsEnd(strip);
        Updates(80);
        ExpectBriefing(level);
        CloseBriefing();
    }

    // Opens the pause menu with Esc on the board.
    void OpenPauseMenu() {
        PressKey(kVkEscape);
        Updates(40);
        ASSERT_TRUE(Board().GetPauseMenu()->mVisible);
        EXPECT_EQ(Board().GetPauseCount(), 1);
    }

    Plat::LogCapture mLog;
    // The game folder SampleWithout made, removed with the fixture.
    std::filesystem::path mFolder;
};

TEST_F(GameFlow, ADayFromTheMenuThroughTheBriefingAndDebriefingToTheNextDay) {
    StartWithRulesBoard();
    NewPlayer(L"Ann");
    // Day 1 teaches the game; this player has been there.
    gProfileStore.GetProfile().highestLevel = 2;
    PlayNewestDay();
    EXPECT_EQ(Board().GetLevel(), 2);
    EXPECT_FALSE(Board().IsSurvival());
    CloseBriefing();

    // Five seconds of the day run; then its expert goal is made and the day ends, as the board
    // ends it once its guests are gone.
    Updates(kFiveSecondsOfUpdates);
    EXPECT_FALSE(ActiveClients().Empty());
    Board().AddMoney(Board().GetLevelParams().expertGoal);
    Board().FinishLevel();
    Updates(10);
    KCBoard_Debriefing& won = *Board().GetDebriefing();
    ASSERT_TRUE(won.mVisible);
    EXPECT_FALSE(Board().GetFailDebriefing()->mVisible);
    EXPECT_FALSE(Board().IsLevelRunning());
    EXPECT_EQ(Board().GetPauseCount(), 1);
    const KCPlayerProfile& profile = gProfileStore.GetProfile();
    EXPECT_EQ(profile.highestLevel, 3);
    EXPECT_EQ(profile.bestScores[2], Board().GetMoney());
    EXPECT_EQ(profile.expert[2], 1);

    // No guest was lost and no worker broke: the awards are recorded and revealed one by one.
    EXPECT_EQ(profile.awards[2][0], 1);
    EXPECT_EQ(profile.awards[2][1], 1);
    EXPECT_GE(won.GetEarnedCount(), 2);
    Updates(650);
    EXPECT_EQ(won.GetRevealedCount(), won.GetEarnedCount());

    // The day names a finishing strip, so "menu" waits for it; "start" plays the strip, and its
    // button goes on to day 3.
    EXPECT_TRUE(FindBelow(&won, "menu")->mDisabled);
    ClickNamed(&won, "start");
    KCComixDialog& strip = *Board().GetComix();
    ASSERT_TRUE(strip.mVisible);
    KCComix& player = strip.GetPlayer();
    for (int i = 0; i < 6000 && player.GetCurrentEpisode() < player.GetEpisodeCount(); ++i) {
        Updates(1);
    }
    ASSERT_EQ(player.GetCurrentEpisode(), player.GetEpisodeCount());
    ClickNamed(&strip, "next");
    FinishLoading();
    EXPECT_FALSE(won.mVisible);
    ASSERT_TRUE(Board().IsLevelRunning());
    EXPECT_EQ(Board().GetLevel(), 3);
    ASSERT_TRUE(Board().GetBriefing()->mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 1);
    CloseBriefing();

    // Back to the menu from the pause menu, and the map at day 3 with day 2 marked.
    OpenPauseMenu();
    mAnswers.mAnswers = {1};
    ClickNamed(Board().GetPauseMenu(), "quit");
    Updates(80);
    EXPECT_FALSE(Board().mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    ASSERT_TRUE(mApp->mMainMenu->mVisible);
    OpenMap();
    EXPECT_EQ(mApp->mCareer->GetLastOpenDay(), 3);
    ExpectMarkShown("expert_02");

    // Quit with yes writes the profile.
    const KCPlayerProfile& saved = QuitAndReadBack();
    EXPECT_EQ(saved.name, L"Ann");
    EXPECT_EQ(saved.highestLevel, 3);
    EXPECT_GT(saved.bestScores[2], 0);
    EXPECT_EQ(saved.awards[2][0], 1);
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

// A new player's first day, its tutorial played through by the simulator's tutorial player on the
// application's board, each of its turns before an update of the widget manager.
TEST_F(GameFlow, ANewPlayersFirstDayPlayedThroughItsTutorialIsSavedOnQuit) {
    StartWithRulesBoard();
    NewPlayer(L"Gus");
    ClickAt(mApp->mMainMenu->mCareerButton);
    Updates(80);
    ASSERT_TRUE(mApp->mCareer->mVisible);
    EXPECT_EQ(mApp->mCareer->GetLastOpenDay(), 1);
    ClickNamed(mApp->mCareer, "play_button");
    EXPECT_TRUE(mApp->mLoadScreen->mVisible);
    FinishLoading();
    ASSERT_TRUE(Board().IsLevelRunning());
    EXPECT_EQ(Board().GetLevel(), 1);

    // The opening strip comes first; its button closes it and the briefing follows.
    KCComixDialog& strip = *Board().GetComix();
    ASSERT_TRUE(strip.mVisible);
    EXPECT_FALSE(Board().GetBriefing()->mVisible);
    ClickNamed(&strip, "next");
    Updates(80);
    EXPECT_FALSE(strip.mVisible);
    ASSERT_TRUE(Board().GetBriefing()->mVisible);
    CloseBriefing();

    // Played to the end of the day; the board ends it once its last guest has gone.
    std::unique_ptr<SimPlayer> player = MakeTutorialPlayer({});
    KCBoard_Debriefing& won = *Board().GetDebriefing();
    const int updateLimit = 300 * 100;
    double gameTime = 0.0;
    int update = 0;
    for (; update < updateLimit && !won.mVisible && !Board().GetFailDebriefing()->mVisible;
         ++update) {
        player->BeforeUpdate(Board(), gameTime);
        Updates(1);
        gameTime += kUpdateSeconds;
    }
    ASSERT_LT(update, updateLimit);
    // The tutorial was followed to its end, not skipped.
    std::FILE* report = std::tmpfile();
    ASSERT_NE(report, nullptr);
    player->Report(report);
    std::rewind(report);
    std::string said;
    for (int c = std::fgetc(report); c != EOF; c = std::fgetc(report)) {
        said += static_cast<char>(c);
    }
    std::fclose(report);
    EXPECT_NE(said.find("tutorial: ended at"), std::string::npos) << said;
    ASSERT_TRUE(won.mVisible);
    EXPECT_FALSE(Board().IsLevelRunning());
    const int money = Board().GetMoney();
    EXPECT_GE(money, Board().GetLevelParams().moneyGoal);
    KCPlayerProfile& profile = gProfileStore.GetProfile();
    EXPECT_EQ(profile.highestLevel, 2);
    EXPECT_EQ(profile.bestScores[1], money);

    // The day has no closing strip: "menu" leads back, and the map opens day 2.
    Updates(650);
    ClickNamed(&won, "menu");
    Updates(80);
    ASSERT_TRUE(mApp->mMainMenu->mVisible);
    ClickAt(mApp->mMainMenu->mCareerButton);
    Updates(80);
    ASSERT_TRUE(mApp->mCareer->mVisible);
    EXPECT_EQ(mApp->mCareer->GetLastOpenDay(), 2);

    // Quit with yes writes "pref.dat"; the file holds the player as the day left her.
    mAnswers.mAnswers = {1};
    mApp->Shutdown();
    std::string path;
    ASSERT_TRUE(GetPrefFilePath(path));
    std::vector<uint8_t> bytes;
    ASSERT_EQ(ReadPrefFile(path, bytes), KCPrefRead::kRead);
    int found = 0;
    for (size_t slot = 0; slot < PrefSlotCount(bytes.size()); ++slot) {
        std::vector<std::string> problems;
        const KCPlayerProfile saved = DecodeProfile(bytes.data() + PrefSlotOffset(slot), &problems);
        if (saved.name != L"Gus") {
            continue;
        }
        ++found;
        EXPECT_TRUE(problems.empty());
        EXPECT_EQ(saved.highestLevel, 2);
        EXPECT_EQ(saved.bestScores[1], money);
    }
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

// The career through the map: the last day of each cafe won opens the next cafe with its opening
// strip, and the last day of the career, won, plays the closing strip and leads to the main menu
// with every day open; the profile is saved on quit and read back.
TEST_F(GameFlow, TheCareerRunsThroughItsThreeCafesToItsEnd) {
    StartWithRulesBoard();
    NewPlayer(L"Eve");
    KCBoard_Career& map = *mApp->mCareer;
    KCPlayerProfile& profile = gProfileStore.GetProfile();

    // Cafe 1 played up to its last day. Day 15 has no closing strip: "menu" is open, and "start"
    // loads day 16, the first of cafe 2.
    profile.highestLevel = 15;
    OpenMapAtNewestDay();
    EXPECT_EQ(map.GetPage(), 1);
    EXPECT_TRUE(map.FindChild("cafe2_button")->mDisabled);
    PlayAndWinNewestDay(15);
    EXPECT_FALSE(FindBelow(Board().GetDebriefing(), "menu")->mDisabled);
    StartCafeAfterWonDay(16, "intro_cafe2");
    QuitToMenu();
    OpenMap();
    EXPECT_EQ(map.GetPage(), 2);
    EXPECT_EQ(map.GetSelectedDay(), 1);
    EXPECT_EQ(map.GetLastOpenDay(), 1);
    EXPECT_TRUE(KCScreen::FindPath(&map, {"career_dlg", "left_page", "day_button_02"})->mDisabled);
    EXPECT_TRUE(map.FindChild("cafe3_button")->mDisabled);
    EXPECT_FALSE(map.FindChild("cafe1_button")->mDisabled);

    // Cafe 2 played up to its last day: winning it opens cafe 3.
    profile.highestLevel = 35;
    ClickNamed(&map, "current_day");
    Updates(80);
    EXPECT_EQ(map.GetSelectedDay(), 20);
    PlayAndWinNewestDay(35);
    StartCafeAfterWonDay(36, "intro_cafe3");
    QuitToMenu();

    // Cafe 3 played up to the last day of the career.
    profile.highestLevel = 59;
    OpenMapAtNewestDay();
    EXPECT_EQ(map.GetPage(), 3);
    EXPECT_EQ(map.GetSelectedDay(), 24);
    PlayAndWinNewestDay(59);
    const int money = profile.bestScores[59];
    EXPECT_GT(money, 0);
    EXPECT_EQ(profile.expert[59], 1);
    // The closing strip waits behind "start"; its end is the end of the career: the main menu.
    EXPECT_TRUE(FindBelow(Board().GetDebriefing(), "menu")->mDisabled);
    ClickNamed(Board().GetDebriefing(), "start");
    PlayStripToItsEnd("outro_career");
    Updates(80);
    EXPECT_FALSE(Board().mVisible);
    EXPECT_FALSE(Board().IsLevelRunning());
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    ASSERT_TRUE(mApp->mMainMenu->mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);

    // The map reopens on the career's last day, every day of cafe 3 open and the last one won.
    EXPECT_EQ(map.GetSelectedDay(), KCBoard_Career::kNoDay);
    OpenMap();
    EXPECT_EQ(map.GetPage(), 3);
    EXPECT_EQ(map.GetSelectedDay(), 24);
    EXPECT_EQ(map.GetLastOpenDay(), 24);
    EXPECT_EQ(GetTextVars()->Get("brief_debrief"), mApp->GetLocTable()->GetText("breif_l59"));
    ExpectMarkShown("expert_24");

    // Quit with yes writes "pref.dat"; read back, it holds the finished career.
    const KCPlayerProfile& saved = QuitAndReadBack();
    EXPECT_EQ(saved.name, L"Eve");
    EXPECT_EQ(saved.highestLevel, 60);
    EXPECT_EQ(saved.bestScores[59], money);
    EXPECT_GT(saved.bestScores[15], 0);
    EXPECT_GT(saved.bestScores[35], 0);
    EXPECT_EQ(saved.expert[59], 1);
    // Every picture of the three strips was found.
    EXPECT_FALSE(mLog.Contains("Can not load")) << ::testing::PrintToString(mLog.Lines());
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

TEST_F(GameFlow, ThePauseMenuOfARunningDay) {
    StartWithRulesBoard();
    NewPlayer(L"Bo");
    gProfileStore.GetProfile().highestLevel = 2;
    PlayNewestDay();
    CloseBriefing();
    KCBoard_EscapeMenu& pause = *Board().GetPauseMenu();

    // Esc opens and closes it; so does "resume".
    OpenPauseMenu();
    EXPECT_EQ(Manager().mFocusWidget, &pause);
    PressKey(kVkEscape);
    Updates(40);
    EXPECT_FALSE(pause.mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);
    OpenPauseMenu();
    ClickNamed(&pause, "resume");
    Updates(40);
    EXPECT_FALSE(pause.mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);

    // Options and help open over it and give the keys back to it when they close.
    OpenPauseMenu();
    ClickNamed(&pause, "settings");
    Updates(40);
    ASSERT_TRUE(mApp->mOptions->mVisible);
    ClickNamed(mApp->mOptions, "cancel");
    Updates(80);
    EXPECT_FALSE(mApp->mOptions->mVisible);
    EXPECT_TRUE(pause.mVisible);
    EXPECT_EQ(Manager().mFocusWidget, &pause);
    ClickNamed(&pause, "help");
    Updates(80);
    ASSERT_TRUE(mApp->mHelp->mVisible);
    ClickNamed(mApp->mHelp, "close");
    Updates(80);
    EXPECT_TRUE(pause.mVisible);
    EXPECT_EQ(Manager().mFocusWidget, &pause);
    EXPECT_EQ(Board().GetPauseCount(), 1);

    // Restart: "no" keeps the menu; "yes" loads the day again through the load screen.
    mAnswers.mAnswers = {0};
    ClickNamed(&pause, "restart");
    Updates(80);
    EXPECT_TRUE(pause.mVisible);
    EXPECT_TRUE(Board().IsLevelRunning());
    mAnswers.mAnswers = {1};
    ClickNamed(&pause, "restart");
    EXPECT_FALSE(pause.mVisible);
    EXPECT_TRUE(mApp->mLoadScreen->mVisible);
    FinishLoading();
    ASSERT_TRUE(Board().IsLevelRunning());
    EXPECT_TRUE(Board().GetBriefing()->mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 1);
    CloseBriefing();

    // Quit to the menu: the level stops first, the main menu shows, nothing stays paused.
    OpenPauseMenu();
    mAnswers.mAnswers = {1};
    ClickNamed(&pause, "quit");
    Updates(80);
    EXPECT_FALSE(pause.mVisible);
    EXPECT_FALSE(Board().IsLevelRunning());
    EXPECT_TRUE(Board().IsLevelAbandoned());
    EXPECT_FALSE(Board().mVisible);
    EXPECT_TRUE(mApp->mMainMenu->mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);
    EXPECT_EQ(gProfileStore.GetProfile().highestLevel, 2);
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

// Help opened again from the pause menu turns its first page in over the page last read there:
// in every frame each page's texts are seen only where the turn shows that page, the leaf shows
// its edge between its texts and those of the page it uncovers, and Close is drawn whole.
TEST_F(GameFlow, HelpFromThePauseMenuShowsEachTextOnlyOnItsPage) {
    StartWithRulesBoard();
    NewPlayer(L"Bo");
    gProfileStore.GetProfile().highestLevel = 2;  // a day without an opening strip
    PlayNewestDay();
    CloseBriefing();
    KCBoard_EscapeMenu& pause = *Board().GetPauseMenu();
    KCBoard_Help& help = *mApp->mHelp;
    KCCandyWidget* first = help.FindChild("page_1");
    KCCandyWidget* second = help.FindChild("page_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    OpenPauseMenu();
    ClickNamed(&pause, "help");
    Updates(80);
    ClickNamed(&help, "next_btn");
    Updates(80);
    ClickNamed(&help, "close");
    Updates(80);
    ASSERT_TRUE(pause.mVisible);
    ASSERT_TRUE(second->mVisible);  // left open under the book's next turn
    BookTurnFrames frames(Manager(), *mApp->mMainMenu);
    ClickNamed(&pause, "help");
    frames.ExpectEveryFrameReadable(first, second, false, [this](int count) { Updates(count); });
}

// The options and the help opened from the pause menu leave with it by any of its buttons (the
// options as "cancel"), and whatever left them open, a strip or a briefing opening over the day
// closes them: none covers the day's opening strip, its briefing or the running day.
TEST_F(GameFlow, NoBoxOpenedFromThePauseMenuStaysOverTheDay) {
    StartWithRulesBoard();
    NewPlayer(L"Di");
    OpenMapAtNewestDay();
    ClickNamed(mApp->mCareer, "play_button");
    FinishLoading();
    ASSERT_EQ(Board().GetLevel(), 1);
    KCComixDialog& strip = *Board().GetComix();
    KCBoard_Options& options = *mApp->mOptions;
    KCBoard_Help& help = *mApp->mHelp;
    KCBoard_EscapeMenu& pause = *Board().GetPauseMenu();
    const auto nothingOver = [&] {
        EXPECT_FALSE(options.mVisible);
        EXPECT_FALSE(help.mVisible);
    };
    // The pause menu's button clicked as the widget manager would; in the sample's layout the
    // options lie over some of the buttons, which a smaller box would leave free.
    const auto press = [&](const char* name) {
        pause.OnButtonClick(dynamic_cast<KCButton*>(FindBelow(&pause, name))->GetId());
    };
    const auto throughStripAndBriefing = [&] {
        ASSERT_TRUE(strip.mVisible);
        nothingOver();
        ClickNamed(&strip, "next");
        Updates(80);
        ASSERT_TRUE(Board().GetBriefing()->mVisible);
        nothingOver();
        CloseBriefing();
    };
    throughStripAndBriefing();

    // "Restart" with the options open: the strip and the briefing show alone, and the volume
    // moved in the options is back where it was.
    const int volume = gProfileStore.GetHeader().soundVolume;
    OpenPauseMenu();
    ClickNamed(&pause, "settings");
    Updates(40);
    ASSERT_TRUE(options.mVisible);
    auto* slider = dynamic_cast<KCSlider*>(FindBelow(&options, "sndvol_slider"));
    ASSERT_NE(slider, nullptr);
    slider->SetValue(volume / 2);
    Updates(1);
    ASSERT_EQ(gProfileStore.GetHeader().soundVolume, volume / 2);
    mAnswers.mAnswers = {1};
    press("restart");
    EXPECT_EQ(gProfileStore.GetHeader().soundVolume, volume);
    FinishLoading();
    throughStripAndBriefing();

    // "Resume" while the book still turns to the help's first page: the turn's end does not
    // bring the help back.
    OpenPauseMenu();
    press("help");
    Updates(10);
    ASSERT_TRUE(help.mVisible);
    press("resume");
    Updates(80);
    EXPECT_FALSE(pause.mVisible);
    nothingOver();
    EXPECT_EQ(Board().GetPauseCount(), 0);

    // Left open over the running day by any other way, they close when the strip opens, and
    // again when the briefing does.
    options.Show();
    help.Show();
    Board().RestartLevel();
    FinishLoading();
    ASSERT_TRUE(strip.mVisible);
    nothingOver();
    // The options lie over the strip's button: its click goes to the strip as it would beside
    // a smaller box.
    options.Show();
    strip.ButtonReleased(dynamic_cast<KCButton*>(FindBelow(&strip, "next"))->GetId());
    Updates(80);
    ASSERT_TRUE(Board().GetBriefing()->mVisible);
    nothingOver();
}

TEST_F(GameFlow, ADayWithoutItsLevelFileSaysSoOnTheCareerMap) {
    StartWithRulesBoard(SampleWithout("l004.xml"));
    NewPlayer(L"Cy");
    gProfileStore.GetProfile().highestLevel = 4;
    ClickAt(mApp->mMainMenu->mCareerButton);
    Updates(80);
    ClickNamed(mApp->mCareer, "play_button");
    FinishLoading();
    EXPECT_FALSE(Board().IsLevelRunning());
    EXPECT_FALSE(Board().mVisible);
    EXPECT_FALSE(mApp->mLoadScreen->mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    EXPECT_TRUE(mApp->mCareer->mVisible);
    // The player is told, over the map.
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"noday"});
    EXPECT_EQ(gProfileStore.GetProfile().highestLevel, 4);
}

// The improvements shop of each cafe's looks, and of a survival run, drawn frame after frame as
// the application draws them: only what changed is drawn again over the last frame.
class UpgradeShopScreen : public GameFlow {
protected:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;
    // A colour that nothing of the game draws: what still shows it was never drawn over.
    static constexpr uint32_t kBackdrop = 0xFFFF00FFu;

    UpgradeShopScreen() { mScreen.Create(kWidth, kHeight); }
    ~UpgradeShopScreen() override {
        if (mApp != nullptr && mApp->mWidgetManager->mScreenImage == &mScreen) {
            mApp->mWidgetManager->mScreenImage = nullptr;
        }
    }

    // The application's frames: an update, then the widgets marked dirty drawn over the screen.
    void Frames(int count) {
        Manager().mScreenImage = &mScreen;
        for (int i = 0; i < count; ++i) {
            Updates(1);
            Manager().DrawScreen(nullptr);
        }
    }

    // The whole screen drawn afresh over the backdrop colour.
    std::vector<uint32_t> DrawnAfresh() {
        Zest::MemoryImage canvas;
        canvas.Create(kWidth, kHeight);
        uint32_t* bits = canvas.GetArgbBits();
        std::fill(bits, bits + kWidth * kHeight, kBackdrop);
        Manager().mScreenImage = &canvas;
        Manager().MarkAllDirty();
        Manager().DrawScreen(nullptr);
        Manager().mScreenImage = &mScreen;
        return {bits, bits + kWidth * kHeight};
    }

    // The frames drawn one over the other show what a whole fresh drawing shows, and every
    // pixel of it is drawn: nothing of an earlier frame is left nor drawn again over itself.
    void ExpectAsDrawnAfresh(const std::string& when) {
        SCOPED_TRACE(when);
        const uint32_t* bits = mScreen.GetArgbBits();
        const std::vector<uint32_t> shown(bits, bits + kWidth * kHeight);
        const std::vector<uint32_t> fresh = DrawnAfresh();
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), kBackdrop), 0) << "pixels never drawn";
        int stale = 0;
        for (int i = 0; i < kWidth * kHeight; ++i) {
            stale += shown[i] != fresh[i];
        }
        EXPECT_EQ(stale, 0) << "pixels that differ from a fresh drawing";
    }

    // Equal but for what a screen of fewer bits per channel rounds away.
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 8) {
                return false;
            }
        }
        return true;
    }

    // The first frame of the part's sequence in that skin, cut from its sheet in the game folder.
    struct Picture {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        std::vector<uint32_t> bits;
        uint32_t At(int px, int py) const { return bits[static_cast<size_t>(py) * width + px]; }
    };
    static Picture PictureOf(const std::string& part, const std::string& skin) {
        Picture picture;
        std::ifstream in(TestSupport::GameDir() + "/anm/" + part + ".anm", std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        std::vector<KCAnmSequence> sequences;
        EXPECT_TRUE(ParseAnmFile(bytes.data(), bytes.size(), sequences)) << part;
        const std::string name = part + skin + "idle";
        const auto it = std::find_if(sequences.begin(), sequences.end(),
                                     [&](const KCAnmSequence& s) { return s.mName == name; });
        if (it == sequences.end() || it->mFrameData.mFrames.empty()) {
            ADD_FAILURE() << "no sequence " << name;
            return picture;
        }
        const KCAnmFrame& frame = it->mFrameData.mFrames[0];
        const std::unique_ptr<Zest::ImageLib::Image> sheet =
            Zest::ImageLib::GetPNGImage(it->mImageName);
        if (sheet == nullptr) {
            ADD_FAILURE() << "no sheet " << it->mImageName;
            return picture;
        }
        picture = {frame.mOffsetX, frame.mOffsetY, frame.mWidth, frame.mHeight, {}};
        for (int y = 0; y < frame.mHeight; ++y) {
            const uint32_t* row = &sheet->mBits[static_cast<size_t>(frame.mY + y) * sheet->mWidth];
            picture.bits.insert(picture.bits.end(), row + frame.mX, row + frame.mX + frame.mWidth);
        }
        return picture;
    }

    // Behind the dialog (the screen drawn afresh without it) the part shows its picture in the
    // skin: most of the picture's solid pixels that tell it from the other skin's are on the
    // screen as they are in the picture. Both parts stand at the screen's corner in every cafe.
    void ExpectPictureBehind(KCCandyWidget& dialog, const std::string& part,
                             const std::string& skin, const std::string& otherSkin) {
        SCOPED_TRACE(part + skin);
        const Picture picture = PictureOf(part, skin);
        const Picture other = PictureOf(part, otherSkin);
        ASSERT_FALSE(picture.bits.empty());
        ASSERT_FALSE(other.bits.empty());
        ASSERT_TRUE(dialog.mVisible);
        dialog.mVisible = false;
        const std::vector<uint32_t> screen = DrawnAfresh();
        dialog.mVisible = true;
        int telling = 0, shown = 0;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                const uint32_t pixel = picture.At(x, y);
                const int sx = picture.x + x;
                const int sy = picture.y + y;
                if ((pixel >> 24) != 0xFF || pixel == other.At(x, y) || sx < 0 || sy < 0 ||
                    sx >= kWidth || sy >= kHeight) {
                    continue;
                }
                ++telling;
                shown += Near(screen[static_cast<size_t>(sy) * kWidth + sx], pixel);
            }
        }
        ASSERT_GT(telling, 100);
        EXPECT_GT(shown * 2, telling) << shown << " of " << telling << " pixels shown";
    }

    // The career day played from the map and won, which opens the shop of the cafe's looks.
    void PlayTheDayToItsShop(int day) {
        gProfileStore.GetProfile().highestLevel = day;
        OpenMapAtNewestDay();
        ClickNamed(mApp->mCareer, "play_button");
        FinishLoading();
        ASSERT_EQ(Board().GetLevel(), day);
        CloseBriefing();
        Frames(50);
        Board().AddMoney(Board().GetLevelParams().expertGoal);
        Board().FinishLevel();
    }

    // The shop of the looks is open over the stilled cafe, its first offer the floor, its second
    // the lamps.
    void ExpectTheFloorAndTheLampsOffered() {
        const KCBoard_Upgrade& shop = *Board().GetUpgradeShop();
        ASSERT_TRUE(shop.mVisible);
        ASSERT_GE(shop.GetOfferCount(), 2);
        ASSERT_EQ(shop.GetOffers()[0]->object, "floor");
        ASSERT_EQ(shop.GetOffers()[1]->object, "decor");
    }

    // The shop open, its first offer (the floor) chosen: three seconds of frames, then the lamps
    // chosen: three seconds more, then the floor again, and at once OK.
    void ChooseTheFloorTheLampsAndTheFloorAgain(const std::string& plain,
                                                const std::string& upgraded) {
        KCBoard_Upgrade& shop = *Board().GetUpgradeShop();
        ASSERT_NO_FATAL_FAILURE(ExpectTheFloorAndTheLampsOffered());
        Frames(300);
        ExpectAsDrawnAfresh("the floor chosen");
        ExpectPictureBehind(shop, "floor", upgraded, plain);
        ClickAt(shop.GetTrayButton(1));
        Frames(300);
        ExpectAsDrawnAfresh("the lamps chosen");
        ExpectPictureBehind(shop, "lamps", upgraded, plain);
        ExpectPictureBehind(shop, "floor", plain, upgraded);
        ClickAt(shop.GetTrayButton(0));
        Frames(10);
        ClickAt(shop.GetCloseButton());
        Frames(20);
        EXPECT_FALSE(shop.mVisible);
    }

    // The cafe behind the open shop: the screen drawn afresh without the shop.
    std::vector<uint32_t> BehindTheShop() {
        KCBoard_Upgrade& shop = *Board().GetUpgradeShop();
        shop.mVisible = false;
        std::vector<uint32_t> screen = DrawnAfresh();
        shop.mVisible = true;
        return screen;
    }

    // The cafe with a look, once its change has played, and the pixels that the open shop
    // covers or shades on the screen (those that drawing it changes).
    struct Look {
        std::vector<uint32_t> cafe;
        std::vector<bool> shop;
    };
    Look SettledLook() {
        Look look{BehindTheShop(), {}};
        const std::vector<uint32_t> withShop = DrawnAfresh();
        for (size_t i = 0; i < withShop.size(); ++i) {
            look.shop.push_back(withShop[i] != look.cafe[i]);
        }
        return look;
    }

    // Per pixel the lowest and the highest value of each channel among the looks; anything,
    // where the shop lies in any of them.
    struct LookRange {
        std::vector<uint32_t> low;
        std::vector<uint32_t> high;
    };
    static LookRange RangeOf(const std::vector<const Look*>& looks) {
        LookRange range{looks.front()->cafe, looks.front()->cafe};
        for (const Look* look : looks) {
            for (size_t i = 0; i < look->cafe.size(); ++i) {
                uint32_t low = 0, high = 0;
                for (int shift : {0, 8, 16}) {
                    const uint32_t value = (look->cafe[i] >> shift) & 0xFF;
                    low |= std::min(value, (range.low[i] >> shift) & 0xFF) << shift;
                    high |= std::max(value, (range.high[i] >> shift) & 0xFF) << shift;
                }
                range.low[i] = look->shop[i] ? 0 : low;
                range.high[i] = look->shop[i] ? 0xFFFFFFu : high;
            }
        }
        return range;
    }

    // The pixels of the application's screen that no mix of the looks shows, out by more than
    // rounding: those the looks agree on that show something else, and those the looks differ
    // on that go beyond all of them in a channel (as black goes beyond a lighter wall and floor).
    struct Departures {
        int kept = 0;
        int changing = 0;
    };
    Departures DeparturesFrom(const LookRange& range) {
        constexpr int kSlack = 2;
        const uint32_t* screen = mScreen.GetArgbBits();
        const uint32_t* low = range.low.data();
        const uint32_t* high = range.high.data();
        const auto channel = [](uint32_t pixel, int shift) {
            return static_cast<int>((pixel >> shift) & 0xFF);
        };
        Departures departures;
        for (size_t i = 0; i < range.low.size(); ++i) {
            if (((screen[i] ^ low[i]) & 0xFFFFFFu) == 0) {
                continue;
            }
            bool beyond = false;
            for (int shift = 0; shift < 24; shift += 8) {
                const int shown = channel(screen[i], shift);
                beyond = beyond || shown < channel(low[i], shift) - kSlack ||
                         shown > channel(high[i], shift) + kSlack;
            }
            if (beyond) {
                ++(low[i] == high[i] ? departures.kept : departures.changing);
            }
        }
        return departures;
    }

    Zest::MemoryImage mScreen;
};

TEST_F(UpgradeShopScreen, EachCafesLooksAreChosenOverTheCafeAsItIsDrawnInPlay) {
    StartWithRulesBoard();
    NewPlayer(L"Flo");
    // The first improvements of the looks of cafes 1, 2 and 3.
    const struct {
        int day;
        const char* plain;
        const char* upgraded;
    } kDays[] = {{6, "def", "up"}, {22, "cafe2", "cafe2up"}, {44, "cafe3", "cafe3up"}};
    for (const auto& day : kDays) {
        SCOPED_TRACE(day.day);
        ASSERT_NO_FATAL_FAILURE(PlayTheDayToItsShop(day.day));
        ChooseTheFloorTheLampsAndTheFloorAgain(day.plain, day.upgraded);
        // "Closing time" over the cafe with its new floor, closed before the floor's change had
        // played to its end, and nothing of the shop left around the box.
        KCCandyWidget& result = *Board().GetDebriefing();
        ASSERT_TRUE(result.mVisible);
        ExpectAsDrawnAfresh("the day's result");
        ExpectPictureBehind(result, "floor", day.upgraded, day.plain);
        ClickNamed(Board().GetDebriefing(), "menu");
        Updates(80);
        ASSERT_TRUE(mApp->mMainMenu->mVisible);
    }
}

TEST_F(UpgradeShopScreen, ASurvivalRunsLooksAreChosenOverTheRunAsItIsDrawnInPlay) {
    StartWithRulesBoard();
    NewPlayer(L"Gus");
    StartSurvivalRun();
    Frames(50);
    // The run's second stage earns an improvement of the looks; the button opens the shop.
    for (int i = 0; i < 1000 && Board().GetPendingUpgradeKinds().empty(); ++i) {
        Board().AddMoney(50);
    }
    ASSERT_EQ(Board().GetPendingUpgradeKinds(), std::deque<int>{kUpgradeVisual});
    Board().ShowUpgradeShop();
    ChooseTheFloorTheLampsAndTheFloorAgain("def", "up");
    EXPECT_TRUE(Board().IsRunning());
    ExpectAsDrawnAfresh("the run going on");
}

TEST_F(UpgradeShopScreen, EveryFrameOfAChangeOfLookShowsTheCafeAsItWasSaveWhatChanges) {
    StartWithRulesBoard();
    NewPlayer(L"Ida");
    ASSERT_NO_FATAL_FAILURE(PlayTheDayToItsShop(6));
    ASSERT_NO_FATAL_FAILURE(ExpectTheFloorAndTheLampsOffered());
    KCBoard_Upgrade& shop = *Board().GetUpgradeShop();
    // The cafe with each look, once its change has played: the new floor (chosen as the shop
    // opens), then the lamps over the old floor.
    Frames(150);
    const Look withFloor = SettledLook();
    ClickAt(shop.GetTrayButton(1));
    Frames(150);
    const Look withLamps = SettledLook();
    // More frames than the longest change of look plays.
    constexpr int kChange = 110;
    const struct {
        const char* what;
        std::vector<std::pair<int, int>> clicks;  // the offer's tray, the frames that follow
        std::vector<const Look*> between;
        const Look* last;
    } kChoices[] = {
        {"the floor over the lamps", {{0, kChange}}, {&withLamps, &withFloor}, &withFloor},
        {"the lamps over the floor", {{1, kChange}}, {&withFloor, &withLamps}, &withLamps},
        {"the lamps chosen again", {{1, kChange}}, {&withLamps}, &withLamps},
        {"each chosen before the other's change has played",
         {{0, 30}, {1, 20}, {0, 5}, {1, kChange}},
         {&withFloor, &withLamps},
         &withLamps},
    };
    for (const auto& choice : kChoices) {
        SCOPED_TRACE(choice.what);
        const LookRange between = RangeOf(choice.between);
        int frame = 0;
        for (const auto& [tray, frames] : choice.clicks) {
            ClickAt(shop.GetTrayButton(tray));
            for (int i = 0; i < frames; ++i, ++frame) {
                Frames(1);
                const Departures off = DeparturesFrom(between);
                ASSERT_EQ(off.kept, 0) << "frame " << frame << ": pixels that no look changes";
                ASSERT_EQ(off.changing, 0) << "frame " << frame << ": pixels beyond the looks";
            }
        }
        EXPECT_EQ(DeparturesFrom(RangeOf({choice.last})).kept, 0) << "once the change has played";
        ExpectAsDrawnAfresh(choice.what);
    }
}

// A won day's result outlives the run however the run ends after the win: day 6, which offers an
// improvement of the looks, won and the run ended during its closing splash, with "A wonderful
// day!" up, or in the shop with either look chosen, by Quit (the window's close and yes) or by the
// end of the session (an end signal); the next start reads "pref.dat". Every start is a first
// start on a data folder of its own.
class RunEndBeforeTheResultShows : public UpgradeShopScreen {
protected:
    // Where the run ends.
    enum class Point {
        kClosed,       // the shop closed with its first look: the day's debriefing shows
        kSplash,       // "Closing time: well done!" over the day that is over
        kNotice,       // "A wonderful day!" up
        kFirstLook,    // the shop open with the look it chose on opening, the floor
        kSecondLook,   // the lamps chosen, their change still playing
        kClosedAfter,  // the end of the run with the first look, then the shop closed as usual
    };
    enum class Way { kQuit, kSignal };

    // The owned byte of each look of cafe 1: the floor 5 + 9, the lamps ("decor") 5 + 12.
    static constexpr int kFloorByte = 14;
    static constexpr int kLampsByte = 17;

    // The run's application goes, as at the end of the program.
    void EndProgram() {
        if (mApp != nullptr && Manager().mScreenImage == &mScreen) {
            Manager().mScreenImage = nullptr;
        }
        mApp.reset();
        gProfileStore.Reset();
    }

    // A first start of the game on an empty data folder, with a player made there.
    void FirstStart() {
        EndProgram();
        mAnswers = ScriptedAnswers();
        mFolders.push_back(std::make_unique<TestSupport::TempFolder>());
        setenv("XDG_DATA_HOME", mFolders.back()->Path().c_str(), 1);
        StartWithRulesBoard();
        NewPlayer(L"Hal");
    }

    // The next start: "pref.dat" read as a new application reads it.
    KCPlayerProfile NextStart() {
        EndProgram();
        gProfileStore.Load();
        EXPECT_TRUE(gProfileStore.IsProfileLoaded());
        return gProfileStore.GetProfile();
    }

    // Day 6, the newest, played from the map and won: the briefing holds the day while its plan
    // is emptied and its expert goal made, so once the briefing closes the day is over at its
    // first update and "Closing time: well done!" shows for its two seconds.
    void WinDaySix() {
        gProfileStore.GetProfile().highestLevel = 6;
        OpenMapAtNewestDay();
        ClickNamed(mApp->mCareer, "play_button");
        FinishLoading();
        ASSERT_EQ(Board().GetLevel(), 6);
        ASSERT_TRUE(ActiveClients().Empty());
        Board().GetPlan().Clear();
        Board().AddMoney(Board().GetLevelParams().expertGoal);
        CloseBriefing();
        ASSERT_TRUE(Board().GetHud()->FindChild("success_splash")->mVisible);
        ASSERT_TRUE(Board().IsLevelRunning());
    }

    // The end of the session as the framework hands it on (an end signal's event), or the
    // window's close answered yes.
    void EndTheRun(Way way) {
        if (way == Way::kQuit) {
            mAnswers.mAnswers = {1};
            mApp->Shutdown();
        } else {
            Plat::Event event;
            event.type = Plat::EventType::EndSession;
            mApp->AppWindowProc(event);
        }
        EXPECT_TRUE(mApp->mShuttingDown);
    }

    // The run from a first start to its end at the point, by the way.
    void RunTo(Point point, Way way) {
        FirstStart();
        ASSERT_NO_FATAL_FAILURE(WinDaySix());
        KCBoard_Upgrade& shop = *Board().GetUpgradeShop();
        if (point == Point::kSplash) {
            EndTheRun(way);
            return;
        }
        if (point == Point::kNotice) {
            // The loop of the notice stops as the application's does once it ends.
            mAnswers.mDuringQuestion = [this, way] { EndTheRun(way); };
            mAnswers.mStopAtNotices = true;
            Updates(150);
            EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"upgrade"});
            // No shop opens behind the notice to give a look of its own.
            EXPECT_FALSE(shop.mVisible);
            return;
        }
        Updates(150);
        EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"upgrade"});
        ASSERT_NO_FATAL_FAILURE(ExpectTheFloorAndTheLampsOffered());
        Frames(20);
        if (point == Point::kClosed) {
            ClickAt(shop.GetCloseButton());
            Updates(20);
            ASSERT_TRUE(Board().GetDebriefing()->mVisible);
            EndTheRun(way);
            return;
        }
        if (point == Point::kSecondLook) {
            ClickAt(shop.GetTrayButton(1));
            Frames(way == Way::kQuit ? 0 : 30);
        }
        EndTheRun(way);
        if (point == Point::kClosedAfter) {
            ClickAt(shop.GetCloseButton());
            Updates(20);
            EXPECT_TRUE(Board().GetDebriefing()->mVisible);
            EXPECT_EQ(Board().GetPauseCount(), 1);
        }
    }

    // What the profile holds of day 6 and of the career.
    static std::string Summary(const KCPlayerProfile& profile) {
        std::string text = "newest day " + std::to_string(profile.highestLevel) + ", day 6 best " +
                           std::to_string(profile.bestScores[6]) + " expert " +
                           std::to_string(profile.expert[6]) + " awards";
        for (const uint8_t award : profile.awards[6]) {
            text += std::to_string(award);
        }
        text += ", looks owned:";
        for (size_t i = 0; i < profile.upgrades.size(); ++i) {
            if (profile.upgrades[i] != 0) {
                text += " " + std::to_string(i);
            }
        }
        return text;
    }

    // The rows of the career table: name and score.
    static std::vector<std::pair<std::wstring, int>> CareerRows() {
        std::vector<std::pair<std::wstring, int>> rows;
        for (const KCHiScoreRecord& row : gProfileStore.GetRecordTable(0)) {
            rows.emplace_back(row.name, row.score);
        }
        return rows;
    }

    std::vector<std::unique_ptr<TestSupport::TempFolder>> mFolders;
};

TEST_F(RunEndBeforeTheResultShows, TheNextStartFindsTheDayWonWithTheLookChosen) {
    // The day played to its debriefing and the game quit there: what every end below must leave.
    ASSERT_NO_FATAL_FAILURE(RunTo(Point::kClosed, Way::kQuit));
    const KCPlayerProfile won = NextStart();
    const auto wonTable = CareerRows();
    EXPECT_EQ(won.highestLevel, 7);
    EXPECT_GT(won.bestScores[6], 0);
    EXPECT_EQ(won.expert[6], 1);
    std::array<uint8_t, kUpgradeCount> floorOnly{};
    floorOnly[kFloorByte] = 1;
    EXPECT_EQ(won.upgrades, floorOnly);
    EXPECT_EQ(std::count(wonTable.begin(), wonTable.end(),
                         std::make_pair(std::wstring(L"Hal"), won.bestScores[6])),
              1);

    const struct {
        Point point;
        Way way;
        int look;
        const char* what;
    } kEnds[] = {
        {Point::kSplash, Way::kQuit, kFloorByte, "closing time, quit"},
        {Point::kSplash, Way::kSignal, kFloorByte, "closing time, end of the session"},
        {Point::kNotice, Way::kSignal, kFloorByte, "a wonderful day, end of the session"},
        {Point::kFirstLook, Way::kQuit, kFloorByte, "the first look, quit"},
        {Point::kFirstLook, Way::kSignal, kFloorByte, "the first look, end of the session"},
        {Point::kSecondLook, Way::kQuit, kLampsByte, "the second look, quit"},
        {Point::kSecondLook, Way::kSignal, kLampsByte, "the second look, end of the session"},
        {Point::kClosedAfter, Way::kSignal, kFloorByte, "the shop closed after the end's save"},
    };
    for (const auto& end : kEnds) {
        SCOPED_TRACE(end.what);
        ASSERT_NO_FATAL_FAILURE(RunTo(end.point, end.way));
        KCPlayerProfile expected = won;
        expected.upgrades.fill(0);
        expected.upgrades[end.look] = 1;
        const KCPlayerProfile next = NextStart();
        EXPECT_TRUE(next == expected) << Summary(next) << "\ninstead of " << Summary(expected);
        EXPECT_EQ(CareerRows(), wonTable);
    }
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

// The day won with the shop up and the session ended: the next start opens day 7, and day 6
// played again and won gives no look of its shop a second time.
TEST_F(RunEndBeforeTheResultShows, TheWonDayPlayedAgainOffersNoSecondLook) {
    ASSERT_NO_FATAL_FAILURE(RunTo(Point::kFirstLook, Way::kSignal));
    EndProgram();
    StartWithRulesBoard();
    SkipSplash();
    Updates(40);
    ASSERT_TRUE(mApp->mMainMenu->mVisible);
    OpenMapAtNewestDay();
    KCBoard_Career& map = *mApp->mCareer;
    EXPECT_EQ(map.GetLastOpenDay(), 7);
    EXPECT_EQ(map.GetSelectedDay(), 7);
    ClickNamed(&map, "day_button_06");
    Updates(40);
    ClickNamed(&map, "play_button");
    FinishLoading();
    ASSERT_EQ(Board().GetLevel(), 6);
    CloseBriefing();
    mAnswers.mNotices.clear();
    WinRunningDay();
    EXPECT_TRUE(mAnswers.mNotices.empty());
    EXPECT_FALSE(Board().GetUpgradeShop()->mVisible);
    std::array<uint8_t, kUpgradeCount> floorOnly{};
    floorOnly[kFloorByte] = 1;
    EXPECT_EQ(gProfileStore.GetProfile().upgrades, floorOnly);
    EXPECT_EQ(gProfileStore.GetProfile().highestLevel, 7);
}

// A survival run that is over keeps its money in the table however the run ends during its
// closing splash.
TEST_F(RunEndBeforeTheResultShows, ASurvivalRunEndedDuringItsSplashKeepsItsScore) {
    for (const Way way : {Way::kQuit, Way::kSignal}) {
        SCOPED_TRACE(way == Way::kQuit ? "quit" : "end of the session");
        FirstStart();
        StartSurvivalRun();
        Board().AddMoney(1234);
        for (int life = 0; life <= KCBoard_Game3::kSurvivalLives; ++life) {
            Board().LoseLife();
        }
        Updates(10);
        ASSERT_TRUE(Board().GetHud()->FindChild("surv_end_splash")->mVisible);
        ASSERT_TRUE(Board().IsLevelRunning());
        EndTheRun(way);
        NextStart();
        const KCHiScoreTable& table = gProfileStore.GetRecordTable(1);
        EXPECT_EQ(std::count_if(table.begin(), table.end(),
                                [](const KCHiScoreRecord& row) {
                                    return row.name == L"Hal" && row.score == 1234;
                                }),
                  1);
    }
}

TEST_F(GameFlow, ASurvivalRunEndsInTheHiScoreTable) {
    StartWithRulesBoard();
    NewPlayer(L"Di");
    ClickAt(mApp->mMainMenu->mSurvivalButton);
    Updates(80);
    ASSERT_TRUE(mApp->mSurvival->mVisible);
    ClickNamed(mApp->mSurvival, "play_button");
    EXPECT_TRUE(mApp->mLoadScreen->mVisible);
    FinishLoading();
    ASSERT_TRUE(Board().IsLevelRunning());
    EXPECT_TRUE(Board().IsSurvival());
    EXPECT_EQ(Board().GetLevel(), 1);
    CloseBriefing();

    Updates(100);
    Board().AddMoney(1234);
    Board().FinishLevel();
    Updates(80);
    EXPECT_FALSE(Board().mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    ASSERT_TRUE(mApp->mHiScores->mVisible);
    int ownRows = 0;
    for (const KCBoard_HiScores::Row& row : mApp->mHiScores->GetSurvivalPage()) {
        ASSERT_NE(row.name, nullptr);
        if (row.name->GetLabel() == L"Di") {
            ++ownRows;
            EXPECT_FALSE(row.name->mDisabled);
            EXPECT_EQ(row.score->GetLabel(), L"1234");
        }
    }
    EXPECT_EQ(ownRows, 1);
    EXPECT_EQ(Board().GetPauseCount(), 0);
}

TEST_F(GameFlow, ASurvivalRunBelowAFullTableEndsInTheSurvivalChoice) {
    StartWithRulesBoard();
    NewPlayer(L"Ed");
    for (int row = 0; row < kHiScoreRows; ++row) {
        gProfileStore.InsertRecord(1, L"Pro" + std::to_wstring(row), 100000);
    }
    StartSurvivalRun();

    Board().AddMoney(10);
    Board().FinishLevel();
    Updates(80);
    EXPECT_FALSE(Board().mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    EXPECT_FALSE(mApp->mHiScores->mVisible);
    EXPECT_TRUE(mApp->mSurvival->mVisible);
    EXPECT_EQ(Board().GetPauseCount(), 0);
}

TEST_F(GameFlow, TheMainMenuButtonsOpenTheirScreensAndTheScreensLeadBack) {
    StartWithRulesBoard();
    NewPlayer(L"Flo");
    KCBoard_MainMenu& menu = *mApp->mMainMenu;
    struct Case {
        KCButton* button;
        KCDialog* screen;
        const char* back;
    };
    const Case cases[] = {{menu.mSurvivalButton, mApp->mSurvival, "cancel_button"},
                          {menu.mScoresButton, mApp->mHiScores, "close"},
                          {menu.mSettingsButton, mApp->mOptions, "cancel"},
                          {menu.mHelpButton, mApp->mHelp, "close"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        ClickAt(c.button);
        Updates(80);
        ASSERT_TRUE(c.screen->IsVisibleInTree());
        ClickNamed(c.screen, c.back);
        Updates(80);
        EXPECT_FALSE(c.screen->IsVisibleInTree());
        EXPECT_TRUE(menu.IsVisibleInTree());
    }
    EXPECT_FALSE(mLog.Contains("Resume without a matching Pause"));
}

}  // namespace
}  // namespace GameAppTest
