// The game's application: its identity, the hand-over of the screens, the quit question, the
// window mode kept in "pref.dat", the fatal error without the screens' description, an end
// before the hand-over, the load screen; and the splash sequence.
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "engine/audio/Music.h"
#include "engine/core/CursorManager.h"
#include "platform/Instance.h"
#include "tests/game/screens/GameAppFixture.h"

namespace GameAppTest {
namespace {

std::vector<uint8_t> ReadPref(const std::string& path = gProfileStore.GetFilePath()) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using GameApp = GameAppFixture;

TEST_F(GameApp, IdentityAndEmptySlotsBeforeLoading) {
    Zest::SetDataFolder(mUserData.Path());
    KCEngine3 app(nullptr);
    EXPECT_EQ(gEngine3, &app);
    EXPECT_EQ(app.mProductName, "Pralin Cafe");
    EXPECT_EQ(app.mProductVersion, "1.0");
    EXPECT_EQ(app.mRegistryKey, "Korvel Games\\Pralin Cafe");
    EXPECT_TRUE(app.mTitle.empty());
    const KCCandyWidget* slots[] = {
        app.mGameBoard, app.mMenuBackground, app.mMainMenu, app.mOptions, app.mHelp,
        app.mHiScores,  app.mCareer,         app.mSurvival, app.mSplash,  app.mLoadScreen};
    for (const KCCandyWidget* slot : slots) {
        EXPECT_EQ(slot, nullptr);
    }
}

TEST_F(GameApp, HandOverAddsTheBoxesThenTheScreensInDrawingOrder) {
    Start();
    const auto& children = mApp->mWidgetManager->mChildren;
    std::vector<Zest::Widget*> order(children.begin(), children.end());
    const std::vector<Zest::Widget*> expected = {
        gConfirm2,       gConfirm1,        gBgDialog,    mApp->mMenuBackground, mApp->mLoadScreen,
        mApp->mMainMenu, mApp->mOptions,   mApp->mHelp,  mApp->mHiScores,       mApp->mCareer,
        mApp->mSurvival, mApp->mGameBoard, mApp->mSplash};
    ASSERT_GE(order.size(), expected.size());
    // The root dialog of the engine lies below everything the game adds.
    order.erase(order.begin(), order.end() - static_cast<long>(expected.size()));
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(mApp->mSplash->mVisible);
    EXPECT_FALSE(mApp->mMainMenu->mVisible);
}

TEST_F(GameApp, QuitIsIgnoredWhileLoadingAndDuringTheSplashAndAskedAfterwards) {
    Make();
    mApp->GetLocTable()->Load();
    gProfileStore.Load();
    mApp->Shutdown();  // the loader has not finished
    EXPECT_EQ(mAnswers.mSteps, 0);
    std::thread loader([this] { mApp->LoadingThreadProc(); });
    loader.join();
    mApp->mLoaderDone = true;
    mApp->LoadingThreadCompleted();

    mApp->Shutdown();  // the splash is up
    EXPECT_EQ(mAnswers.mSteps, 0);
    SkipSplash();
    gProfileStore.NewProfile(L"Ann");

    mAnswers.mAnswers = {0};
    mBoard.mRunning = true;
    mApp->Shutdown();
    EXPECT_EQ(mAnswers.mSteps, 1);
    EXPECT_FALSE(mApp->mShuttingDown);
    EXPECT_TRUE(mApp->IsLevelRunning());

    // A quit asked while a question is open is ignored; the open question keeps its answer.
    mAnswers.mDuringQuestion = [this] { mApp->Shutdown(); };
    mAnswers.mAnswers = {1};
    EXPECT_EQ(AskConfirm("delprof"), 1);
    EXPECT_FALSE(mApp->mShuttingDown);

    std::filesystem::remove(gProfileStore.GetFilePath());
    mAnswers.mAnswers = {1};
    mApp->Shutdown();
    EXPECT_TRUE(mApp->mShuttingDown);
    const std::vector<uint8_t> pref = ReadPref();
    EXPECT_EQ(pref.size(), 7320u + 920u);
}

TEST_F(GameApp, TheEndOfTheSessionSavesWithoutAsking) {
    Start();
    SkipSplash();
    gProfileStore.NewProfile(L"Ann");
    std::filesystem::remove(gProfileStore.GetFilePath());
    mApp->ShutdownWithoutAsking();
    EXPECT_EQ(mAnswers.mSteps, 0);
    EXPECT_TRUE(mApp->mShuttingDown);
    EXPECT_EQ(ReadPref().size(), 7320u + 920u);
}

// Runs the body in a child process and gives its exit code (-1 when it did not exit).
int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// The exit code of a child that cannot enter a network namespace of its own.
constexpr int kCannotUnshare = 77;

// A second start whose game folder (the one that holds "pref.dat") is the running copy's under
// another spelling (a link to the data folder, a doubled '/', a ".." that goes back over a missing
// folder, another data folder whose game folder links to it), under another name altogether
// (moved while the first copy runs, as a bind mount shows it elsewhere) or from a sandbox without
// network (another network namespace, where the first copy's socket is out of reach) ends at once
// with code 0 and says why, before the profile store can load or save: the game folder stays as
// the first copy left it, and nothing is made on the way.
TEST_F(GameApp, ASecondStartThroughAnotherSpellingOfTheGameFolderWritesNothing) {
    namespace fs = std::filesystem;
    const std::string kGameFolder = "/Korvel Games/Pralin2";
    std::string data = mUserData.Path();
    const TestSupport::TempFolder links;
    fs::create_directory_symlink(data, links.Path() + "/data");
    std::string doubled = data;
    doubled.insert(doubled.rfind('/'), "/");
    Plat::InstanceGuard first("Pralin CafeMutex", data + kGameFolder);
    ASSERT_TRUE(first.Acquire());
    const std::string other = links.Path() + "/other";
    fs::create_directories(other + "/Korvel Games");
    fs::create_directory_symlink(data + kGameFolder, other + kGameFolder);
    const std::string moved = links.Path() + "/moved";
    const struct {
        std::string data;
        bool otherNetwork;
    } rows[] = {
        {links.Path() + "/data", false},
        {doubled, false},
        {links.Path() + "/y/../data", false},
        {other, false},
        {data, true},
        {moved, false},
    };
    std::string skipped;
    for (const auto& row : rows) {
        if (row.data == moved) {
            fs::rename(mUserData.Path(), moved);
            data = moved;
        }
        SCOPED_TRACE(row.data + (row.otherNetwork ? " in another network namespace" : ""));
        setenv("XDG_DATA_HOME", row.data.c_str(), 1);
        Make();
        const auto refused = [this] {
            ::testing::internal::CaptureStderr();
            mApp->InitializeApp();
            return ::testing::internal::GetCapturedStderr().find(
                       "Pralin Cafe is already running") != std::string::npos &&
                   mApp->mExitCodes == std::vector<int>{0} && !mApp->mInitialized;
        };
        if (!row.otherNetwork) {
            EXPECT_TRUE(refused());
        } else if (const int code = InChild([&] {
                       return unshare(CLONE_NEWNET) != 0 ? kCannotUnshare : refused() ? 0 : 1;
                   });
                   code == kCannotUnshare) {
            skipped = "the start from another network namespace: this machine cannot unshare it";
        } else {
            EXPECT_EQ(code, 0);
        }
        // Only the first copy's entry naming it as the holder.
        EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(data + kGameFolder), {}),
                  std::vector<fs::path>{data + kGameFolder + "/.holder"});
        mApp.reset();
    }
    EXPECT_FALSE(fs::exists(links.Path() + "/y"));
    fs::rename(moved, mUserData.Path());
    setenv("XDG_DATA_HOME", mUserData.Path().c_str(), 1);
    if (!skipped.empty()) {
        GTEST_SKIP() << "skipped " << skipped;
    }
}

// Another copy of the game in a child process: it takes the guard on the game folder, loads the
// store (whose save writes "pref.dat"), makes a player of the given name when there is one, and
// holds the folder until Stop.
class OtherCopy {
public:
    explicit OtherCopy(const std::wstring& player = {}) {
        int ready[2];
        if (pipe(ready) != 0 || pipe(mStop) != 0) {
            return;
        }
        mChild = fork();
        if (mChild == 0) {
            close(ready[0]);
            close(mStop[1]);
            Plat::InstanceGuard guard("Pralin CafeMutex", PrefFolderPath());
            gProfileStore.Reset();
            const bool held = guard.Acquire() && guard.Held();
            gProfileStore.SetFolderLock(guard.GetLock());
            if (held) {
                gProfileStore.Load();
            }
            if (held && !player.empty()) {
                gProfileStore.NewProfile(player);
            }
            const char saved = held && !gProfileStore.HasSaveFailed() ? 'y' : 'n';
            char ignored = 0;
            const bool told = write(ready[1], &saved, 1) == 1;
            _exit(told && read(mStop[0], &ignored, 1) == 0 ? 0 : 1);
        }
        close(ready[1]);
        close(mStop[0]);
        char held = 0;
        mHolds = mChild > 0 && read(ready[0], &held, 1) == 1 && held == 'y';
        close(ready[0]);
    }
    ~OtherCopy() { Stop(); }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    bool Holds() const { return mHolds; }
    void Stop() {
        if (mChild > 0) {
            close(mStop[1]);
            waitpid(mChild, nullptr, 0);
            mChild = -1;
        }
    }

private:
    int mStop[2] = {-1, -1};
    pid_t mChild = -1;
    bool mHolds = false;
};

// The game folder cannot be made at the start ("Korvel Games" is a file): the copy starts without
// the guard, cannot save the player it makes ("Ann") and keeps her in memory. Then the obstacle
// goes, and whoever writes into the folder first locks it.
class GameFolderMadeDuringTheRun : public GameAppFixture {
protected:
    void SetUp() override {
        mUserData.Write("Korvel Games", "");
        Make();
        ASSERT_TRUE(mApp->TakeInstanceGuard());
        gProfileStore.SetFolderLock(mApp->GetInstanceLock());
        Load();
        gProfileStore.NewProfile(L"Ann");
        EXPECT_TRUE(gProfileStore.HasSaveFailed());
        std::filesystem::remove(Company());
    }
    void TearDown() override {
        // "pref.dat" is all the game folder holds, beside the entry naming its lock's holder.
        std::vector<std::filesystem::path> held(
            std::filesystem::directory_iterator(Company() + "/Pralin2"), {});
        std::erase(held, Company() + "/Pralin2/.holder");
        EXPECT_EQ(held, std::vector<std::filesystem::path>{Pref()});
    }

    std::string Company() const { return mUserData.Path() + "/Korvel Games"; }
    std::string Pref() const { return Company() + "/Pralin2/pref.dat"; }
};

// This copy's store locks the folder before its first save, so that a second start is refused
// and writes nothing.
TEST_F(GameFolderMadeDuringTheRun, ThisCopyLocksItBeforeItsFirstWrite) {
    EXPECT_TRUE(gProfileStore.Save());
    const std::vector<uint8_t> written = ReadPref(Pref());
    EXPECT_EQ(written.size(), 7320u + 920u);
    Make();
    ::testing::internal::CaptureStderr();
    mApp->InitializeApp();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("already running"), std::string::npos);
    EXPECT_EQ(mApp->mExitCodes, std::vector<int>{0});
    EXPECT_EQ(ReadPref(Pref()), written);
}

// Another copy started meanwhile holds the folder: this copy never writes over its file, and its
// saves fail for the rest of the run (the player is told), even once the other has ended, whose
// file is newer than anything this copy read.
TEST_F(GameFolderMadeDuringTheRun, AnotherCopyThatHoldsItKeepsItForTheRun) {
    OtherCopy copy;
    ASSERT_TRUE(copy.Holds());
    const std::vector<uint8_t> written = ReadPref(Pref());
    EXPECT_EQ(written.size(), 7320u);
    EXPECT_FALSE(gProfileStore.Save());
    EXPECT_EQ(ReadPref(Pref()), written);
    copy.Stop();
    EXPECT_FALSE(gProfileStore.Save());
    EXPECT_EQ(ReadPref(Pref()), written);
}

// Another copy made the folder, wrote its player and ended before this copy's next save: this
// copy keeps that file under a name of its own before it writes its own player, so that neither
// is lost.
TEST_F(GameFolderMadeDuringTheRun, AFileAnotherCopyLeftThereIsKeptBeforeTheFirstWrite) {
    OtherCopy copy(L"Oleg");
    ASSERT_TRUE(copy.Holds());
    copy.Stop();
    const std::vector<uint8_t> written = ReadPref(Pref());
    EXPECT_EQ(written.size(), 7320u + 920u);
    EXPECT_TRUE(gProfileStore.Save());
    EXPECT_FALSE(gProfileStore.HasSaveFailed());
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Ann");
    EXPECT_EQ(gProfileStore.GetKept(), KCPrefKept::kFoundKept);
    EXPECT_EQ(ReadPref(Pref() + ".found"), written);
    const std::vector<uint8_t> ours = ReadPref(Pref());
    ASSERT_EQ(ours.size(), 7320u + 920u);
    EXPECT_EQ(ours[7320], 'A');
    std::filesystem::remove(Pref() + ".found");
}

TEST_F(GameApp, FirstStartIsFullScreenAndTheModeIsKeptForTheNextStart) {
    Make();
    gProfileStore.Load();
    EXPECT_FALSE(mApp->mWindowed);
    EXPECT_EQ(gProfileStore.GetHeader().musicVolume, 30);
    EXPECT_EQ(gProfileStore.GetHeader().soundVolume, 60);
    EXPECT_FALSE(gProfileStore.GetHeader().muted);

    mApp->SwitchScreenMode(true, false, false);  // Alt+Enter
    EXPECT_TRUE(gProfileStore.GetHeader().windowed);
    mApp->mLoaderDone = true;
    mApp->SaveAndShutdown();
    EXPECT_EQ(ReadPref().at(28), 1);

    mApp.reset();
    gProfileStore.Reset();
    Make();
    gProfileStore.Load();
    EXPECT_TRUE(mApp->mWindowed);
}

// A folder without the game's data (the program started away from it) or with a description
// that has no root: the error names the description and the folder searched, with '/'.
TEST_F(GameApp, WithoutTheScreensDescriptionTheProgramEndsWithAFatalError) {
    TestSupport::TempFolder game;
    const std::string folder = "the game folder \"" + game.Path() + "\"";
    const struct {
        const char* content;  // null: no file
        std::string error;
    } cases[] = {
        {nullptr,
         "The screens cannot be built: \"cfg/ui.xml\" cannot be read from " + folder + "."},
        {"<other/>",
         "The screens cannot be built: \"cfg/ui.xml\" in " + folder + " has no element \"root\"."},
    };
    for (const auto& c : cases) {
        if (c.content != nullptr) {
            std::filesystem::create_directories(std::filesystem::path(game.Path()) / "cfg");
            std::ofstream(std::filesystem::path(game.Path()) / "cfg" / "ui.xml") << c.content;
        }
        Make(game.Path());
        Load();
        mApp->LoadingThreadCompleted();
        EXPECT_EQ(mApp->mFatalTexts, std::vector<std::string>{c.error});
        EXPECT_TRUE(mApp->HasFatalError());
        EXPECT_TRUE(mApp->mShuttingDown);
        EXPECT_EQ(mApp->mSplash, nullptr);
        mApp.reset();
    }
}

TEST_F(GameApp, AnEndBeforeTheHandOverDeletesEverythingBuilt) {
    Make();
    Load();
    EXPECT_NE(mApp->mCareer, nullptr);
    EXPECT_NE(mApp->mGameBoard, nullptr);
    mApp.reset();  // LeakSanitizer reports whatever stays behind
    EXPECT_EQ(mBoard.mShutdowns, 1);
    EXPECT_EQ(gEngine3, nullptr);
}

TEST_F(GameApp, LoadScreenCoversTheMenusWhileALevelLoads) {
    StartWithProfile(L"Ann");
    mApp->mMainMenu->OnButtonClick(mApp->mMainMenu->mCareerButton->GetId());
    Updates(80);
    ASSERT_TRUE(mApp->mCareer->mVisible);

    mApp->ShowLoadScreen();
    Updates(40);
    EXPECT_TRUE(mApp->mLoadScreen->mVisible);
    EXPECT_EQ(mApp->mWidgetManager->mChildren.back(), mApp->mLoadScreen);
    EXPECT_EQ(mApp->mWidgetManager->mFocusWidget, mApp->mLoadScreen);
    EXPECT_FALSE(mApp->mMenuBackground->mVisible);
    EXPECT_FALSE(mApp->mCareer->mVisible);

    mApp->HideLoadScreen();
    Updates(40);
    EXPECT_FALSE(mApp->mLoadScreen->mVisible);
}

TEST_F(GameApp, ALevelThatCannotLoadLeadsBackToTheCareerMap) {
    StartWithProfile(L"Ann");
    gProfileStore.GetProfile().highestLevel = 4;
    mApp->mMainMenu->OnButtonClick(mApp->mMainMenu->mCareerButton->GetId());
    Updates(80);
    mApp->mCareer->PlayLevel(4);
    EXPECT_EQ(mBoard.mStarted, std::vector<int>{4});
    Updates(40);
    EXPECT_FALSE(mApp->mCareer->mVisible);

    mApp->LevelLoadFailed(false);
    Updates(80);
    EXPECT_FALSE(mApp->mLoadScreen->mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    EXPECT_TRUE(mApp->mCareer->mVisible);
}

using Splash = GameAppFixture;

TEST_F(Splash, KeysAndClicksSkipStepsAndTheLastShowsTheMenus) {
    Start();
    KCBoard_Splash& splash = *mApp->mSplash;
    ASSERT_EQ(splash.GetSteps().size(), 2u);
    Updates(1);
    EXPECT_FALSE(GetCursorManager()->IsEnabled());
    EXPECT_TRUE(splash.GetSteps()[0]->mVisible || splash.GetSteps()[0]->IsShowing());

    splash.KeyDown('X');
    Updates(2);
    EXPECT_EQ(splash.GetCurrentStep(), 1u);

    KCCandyWidget* step = splash.GetSteps()[1];
    Updates(5);
    step->MouseButtonDown(10, 10, 1, 1);  // forwarded to the splash
    Updates(2);
    EXPECT_FALSE(splash.mVisible);
    EXPECT_TRUE(mApp->mMenuBackground->mVisible);
    EXPECT_TRUE(mApp->mMainMenu->mVisible);
    EXPECT_EQ(GetMusic()->GetCurrentId(), "main_menu");
    EXPECT_TRUE(GetCursorManager()->IsEnabled());
}

TEST_F(Splash, StepsHideThemselvesThroughTheirEffect) {
    Start();
    Updates(600);  // two steps of 2.5 s
    EXPECT_FALSE(mApp->mSplash->mVisible);
    EXPECT_TRUE(mApp->mMainMenu->mVisible);
}

TEST_F(Splash, WithoutStepsTheSplashGivesWayAtOnce) {
    Start();
    XmlDocument document;
    const char* ui = R"(<root><element type="kcdialog" name="splash" width="1024" height="768">
        <element type="kctext" name="label" width="10" height="10" visible="1"/></element></root>)";
    ASSERT_TRUE(XmlLoadBuffer(ui, std::char_traits<char>::length(ui), document));
    auto* empty = new KCBoard_Splash(document.document_element());
    EXPECT_TRUE(empty->GetSteps().empty());
    mApp->mWidgetManager->RemoveWidget(mApp->mSplash);
    delete mApp->mSplash;
    mApp->mSplash = empty;
    mApp->mWidgetManager->AddWidget(empty);
    empty->Show();
    Updates(2);
    EXPECT_FALSE(empty->mVisible);
    EXPECT_TRUE(mApp->mMainMenu->mVisible);
}

}  // namespace
}  // namespace GameAppTest
