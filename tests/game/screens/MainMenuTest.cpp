// The main menu with its profiles (first start, create, duplicate names, keys, select, delete,
// the profile tabs clicked as a player clicks them) and the book's page turn (its geometry, a
// level started while a page turns, the help texts within their pages and the heroine behind
// the book through the turns).
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "engine/core/TextVars.h"
#include "engine/ui/EditWidget.h"
#include "engine/ui/List.h"
#include "framework/graphics/Graphics.h"
#include "platform/Events.h"
#include "platform/Utf.h"
#include "tests/game/screens/BookTurnFrames.h"
#include "tests/game/screens/GameAppFixture.h"
#include "tests/game/screens/ProfileStoreFixture.h"

namespace GameAppTest {
namespace {

constexpr int kVkReturn = 0x0D;
constexpr int kVkEscape = 0x1B;

class MainMenu : public GameAppFixture {
protected:
    KCBoard_MainMenu& Menu() { return *mApp->mMainMenu; }
    std::vector<uint32_t> DrawnScreen() { return GameAppTest::DrawnScreen(*mApp->mWidgetManager); }
    void Type(const std::wstring& text) {
        for (wchar_t c : text) {
            Menu().mNameField->KeyChar(c);
        }
    }
    bool CreatePageOpen() { return Menu().mCreateProfile->mVisible; }
    int MapDay() { return mApp->mCareer->GetOffset() + mApp->mCareer->GetSelectedDay(); }
    void OpenMap() {
        Updates(80);
        Click(Menu().mCareerButton);
        Updates(80);
    }

    // Bea at day 3, then Ann at day 21, the current profile, whose day 21 is selected on the
    // map; back at the menu.
    void PickDay21OfAnn() {
        gProfileStore.GetProfile().highestLevel = 3;
        gProfileStore.NewProfile(L"Ann");
        gProfileStore.GetProfile().highestLevel = 21;
        OpenMap();
        ASSERT_EQ(MapDay(), 21);
        Menu().TurnBookPage(nullptr, true, kBookTargetMainMenu);
        Updates(80);
    }

    // After a profile change the map opens at the current profile's newest day, and "Play"
    // (like any request above that day) starts no later day.
    void ExpectTheMapAndPlayAtDay(int day) {
        OpenMap();
        EXPECT_EQ(MapDay(), day);
        mApp->mCareer->PlayLevel(21);
        EXPECT_EQ(mBoard.mStarted, std::vector<int>{day});
    }
};

TEST_F(MainMenu, FirstStartCreatesAProfileFromTheNameAndEnter) {
    Start();
    SkipSplash();
    Updates(40);
    KCBoard_MainMenu& menu = Menu();
    ASSERT_TRUE(CreatePageOpen());
    EXPECT_TRUE(menu.mCancelButton->mDisabled);
    EXPECT_TRUE(menu.mProfileOpen->mDisabled);
    EXPECT_TRUE(gBgDialog->mVisible);

    menu.mNameField->KeyDown(kVkEscape);  // reaches the menu, which ignores it
    EXPECT_TRUE(CreatePageOpen());
    menu.KeyDown('A');  // the name field is empty: nothing
    EXPECT_TRUE(CreatePageOpen());

    Type(L"Ann");
    menu.mNameField->KeyDown(kVkReturn);
    Updates(40);
    EXPECT_FALSE(CreatePageOpen());
    EXPECT_FALSE(gBgDialog->mVisible);
    EXPECT_TRUE(gProfileStore.IsProfileLoaded());
    ASSERT_EQ(menu.mList->GetLines().size(), 1u);
    EXPECT_EQ(menu.mList->GetLines()[0], L"Ann");
    EXPECT_TRUE(menu.mDeleteButton->mDisabled);
    EXPECT_FALSE(menu.mProfileOpen->mDisabled);
    EXPECT_EQ(GetTextVars()->Get("profile_name"), L"Ann");
}

// A place in a box as the player reads it: the path without the line breaks of its layout.
std::wstring Place(const char* variable) {
    std::wstring place = GetTextVars()->Get(variable);
    std::erase(place, L'\n');
    return place;
}

// A path (UTF-8) as the game spells it for the player.
std::wstring Wide(const std::string& path) {
    const std::u16string units = Plat::Utf8ToUtf16(path);
    return std::wstring(units.begin(), units.end());
}

// Whether a box shows the path as its layout promises at any length: the path whole, or its two
// ends around the ellipses that stand for the folders left out, the end holding the file name
// whole. The test's folder lies below the temporary folder, whose name and length are the
// machine's, and a long or wide one is shortened in the box.
::testing::AssertionResult ShowsPath(const std::wstring& shown, const std::string& path) {
    const std::wstring whole = Wide(path);
    if (shown == whole) {
        return ::testing::AssertionSuccess();
    }
    const auto failure = [&] {
        return ::testing::AssertionFailure()
               << "shows \"" << Plat::WideToUtf8(shown) << "\" for \"" << path << "\"";
    };
    std::vector<std::wstring> parts;
    for (size_t start = 0;;) {
        const size_t ellipsis = shown.find(L'\u2026', start);
        parts.push_back(shown.substr(start, ellipsis - start));
        if (ellipsis == std::wstring::npos) {
            break;
        }
        start = ellipsis + 1;
    }
    const std::wstring file = whole.substr(whole.rfind(L'/'));
    if (parts.size() < 2 || shown.size() >= whole.size() || !whole.starts_with(parts.front()) ||
        !whole.ends_with(parts.back()) || !parts.back().ends_with(file)) {
        return failure();
    }
    // What is kept of the middle stands in the path in its order, between the two ends.
    size_t at = parts.front().size();
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        at = whole.find(parts[i], at);
        if (at == std::wstring::npos) {
            return failure();
        }
        at += parts[i].size();
    }
    return at <= whole.size() - parts.back().size() ? ::testing::AssertionSuccess() : failure();
}

// "pref.dat" is a folder, so nothing can be saved. Once the splash is over the player is told,
// once per run, in the game's own box, with the place the file should be; a new player plays on
// and the list shows the player the store holds.
TEST_F(MainMenu, WhenNothingCanBeSavedThePlayerIsToldOnceAndTheListShowsTheHeldPlayer) {
    const std::string pref = mUserData.Path() + "/Korvel Games/Pralin2/pref.dat";
    std::filesystem::create_directories(pref);
    Start();
    Updates(2);
    EXPECT_TRUE(mAnswers.mNotices.empty());  // not over the splash
    SkipSplash();
    const std::vector<std::string> told = {"nosave"};
    EXPECT_EQ(mAnswers.mNotices, told);
    EXPECT_TRUE(ShowsPath(Place("save_place"), pref));

    ASSERT_TRUE(CreatePageOpen());
    Type(L"Ann");
    Menu().mNameField->KeyDown(kVkReturn);
    Updates(40);
    EXPECT_FALSE(CreatePageOpen());
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Ann");
    EXPECT_EQ(Menu().mList->GetLines(), std::vector<std::wstring>{L"Ann"});
    EXPECT_EQ(Menu().mList->GetCheckedLine(), 0);
    EXPECT_EQ(GetTextVars()->Get("profile_name"), L"Ann");
    // A name the store holds is in use, even unsaved.
    EXPECT_FALSE(Menu().IsNameFree(L"Ann"));
    // Closing the window asks without promising that the progress is kept.
    mAnswers.mAnswers = {0};
    mApp->Shutdown();
    ASSERT_NE(gConfirm2, nullptr);
    EXPECT_EQ(gConfirm2->GetKey(), "quitunsaved");

    mApp->SaveAndShutdown();
    EXPECT_EQ(mAnswers.mNotices, told);
    EXPECT_TRUE(std::filesystem::is_directory(pref));
}

// The quit question says what the last save did: a failure is told once, a later save that
// writes ends it (the question promises the progress again), and a failure after that is told
// again, once, and makes the question say that the progress is lost.
TEST_F(MainMenu, TheQuitQuestionAndTheNoticeFollowTheLastSave) {
    StartWithProfile(L"Ann");
    const std::string tmp = gProfileStore.GetFilePath() + ".tmp";
    const struct {
        bool blocked;
        const char* question;
        size_t told;  // the notices so far
    } steps[] = {{true, "quitunsaved", 1},
                 {false, "quit", 1},
                 {true, "quitunsaved", 2},
                 {true, "quitunsaved", 2}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.blocked);
        if (step.blocked) {
            ProfileTest::BlockWithFolder(tmp);
        } else {
            std::filesystem::remove_all(tmp);
        }
        EXPECT_NE(gProfileStore.Save(), step.blocked);
        Updates(2);
        EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>(step.told, "nosave"));
        mAnswers.mAnswers = {0};
        mApp->Shutdown();
        EXPECT_EQ(gConfirm2->GetKey(), step.question);
        EXPECT_FALSE(mApp->mShuttingDown);
    }
}

// The save at quit is the first to fail after the question promised that the progress is saved:
// one box says only that it could not be saved and where it should have gone, then the game
// ends; the stored file is as it was.
TEST_F(MainMenu, AFailedSaveAtQuitSaysWhereTheProgressShouldHaveGoneAndEnds) {
    StartWithProfile(L"Ann");
    const std::string pref = gProfileStore.GetFilePath();
    std::ifstream in(pref, std::ios::binary);
    const std::string before{std::istreambuf_iterator<char>(in), {}};
    gProfileStore.GetProfile().highestLevel = 9;
    ProfileTest::BlockWithFolder(pref + ".tmp");
    mAnswers.mAnswers = {1};
    mApp->Shutdown();
    EXPECT_EQ(gConfirm2->GetKey(), "quit");
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"quitnosave"});
    EXPECT_TRUE(ShowsPath(Place("save_place"), pref));
    EXPECT_TRUE(mApp->mShuttingDown);
    std::ifstream after(pref, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), before);
}

// The save at quit fails because the folder cannot be written (a child process that cannot
// override the folder's permissions quits): its box says why.
TEST_F(MainMenu, AFailedSaveAtQuitSaysWhy) {
    StartWithProfile(L"Ann");
    const int code =
        ProfileTest::InChildWithReadOnlyFolder(mUserData.Path() + "/Korvel Games/Pralin2", [this] {
            mAnswers.mAnswers = {1};
            mApp->Shutdown();
            return mAnswers.mNotices == std::vector<std::string>{"quitnosavero"} ? 0 : 1;
        });
    EXPECT_EQ(code, 0);
}

// The box that tells of failing saves follows the error of the failed write; a damaged file left
// in place is the cause only when the error names none the player can act on. A full disk with a
// player on no disk says that leaving loses that player.
TEST(SaveFailureBox, IsChosenByTheErrorOfTheFailedWrite) {
    const struct {
        int error;
        bool heldInPlace;
        bool playersOnNoDisk;
        const char* key;
    } rows[] = {
        {EACCES, false, false, "nosavero"},
        {EPERM, false, false, "nosavero"},
        {EROFS, false, false, "nosavero"},
        {ENOSPC, false, false, "nosavefull"},
        {EDQUOT, false, false, "nosavefull"},
        {EIO, false, false, "nosave"},
        {EFBIG, false, false, "nosave"},
        {ENOTEMPTY, false, false, "nosave"},
        {0, false, false, "nosave"},
        {EIO, true, false, "nosavebad"},
        {0, true, false, "nosavebad"},
        {EROFS, true, false, "nosavero"},
        {ENOSPC, true, false, "nosavefull"},
        {ENOSPC, false, true, "nosavefulllost"},
        {EDQUOT, true, true, "nosavefulllost"},
        {EIO, false, true, "nosave"},
        {EROFS, false, true, "nosavero"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.error);
        EXPECT_STREQ(KCEngine3::SaveFailureKey(SaveFailureCauseOf(row.error), row.heldInPlace,
                                               row.playersOnNoDisk),
                     row.key);
    }
}

// The game's folder could not be made at the start, so "Zed", made in this run, is held in memory
// only; meanwhile another copy made the folder and left its players there, Alice current. The
// next save keeps that file under a name of its own and writes Zed: the menu still names Zed,
// and the player is told where the other file is kept. A player chosen from the rows shown
// before that save is the one played.
TEST_F(MainMenu, AnotherCopysFileIsKeptAndTheRunsPlayerWritten) {
    namespace fs = std::filesystem;
    const std::string company = mUserData.Path() + "/Korvel Games";
    const ProfileTest::Bytes written = ProfileTest::FullFile({u"Mila", u"Alice"}, 1);
    const struct {
        const char* name;
        std::function<void()> save;
    } cases[] = {
        {"a save of the options", [] { gProfileStore.Save(); }},
        {"Zed chosen again in the list",
         [this] {
             Click(Menu().mProfileOpen);
             Updates(80);
             ASSERT_EQ(Menu().mList->GetLines(), std::vector<std::wstring>{L"Zed"});
             Menu().mList->SetSelected(0);
             Click(Menu().mSelectButton);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mApp.reset();
        gProfileStore.Reset();
        mAnswers.mNotices.clear();
        fs::remove_all(company);
        mUserData.Write("Korvel Games", "");
        StartWithProfile(L"Zed");
        EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"nosave"});

        fs::remove(company);
        mUserData.Write("Korvel Games/Pralin2/pref.dat", written);
        c.save();
        Updates(80);
        EXPECT_EQ(gProfileStore.GetProfile().name, L"Zed");
        EXPECT_EQ(GetTextVars()->Get("profile_name"), L"Zed");
        EXPECT_EQ(mAnswers.mNotices, (std::vector<std::string>{"nosave", "prefreplaced"}));
        const std::string pref = company + "/Pralin2/pref.dat";
        EXPECT_TRUE(ShowsPath(Place("kept_place"), pref + ".found"));
        EXPECT_FALSE(gProfileStore.HasSaveFailed());
        std::ifstream in(pref + ".found", std::ios::binary);
        EXPECT_EQ(ProfileTest::Bytes(std::istreambuf_iterator<char>(in), {}), written);
        std::vector<KCPlayerProfile> stored;
        gProfileStore.ListProfiles(stored);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].name, L"Zed");
    }
}

class MainMenuKept : public MainMenu {
protected:
    std::string Folder() const { return mUserData.Path() + "/Korvel Games/Pralin2"; }
    std::string Pref() const { return Folder() + "/pref.dat"; }
    void Write(const ProfileTest::Bytes& bytes) const {
        std::filesystem::create_directories(Folder());
        std::ofstream(Pref(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // A start of the game on the same data folder, as the next run of the program.
    void Restart() {
        mApp.reset();
        gProfileStore.Reset();
        mAnswers.mNotices.clear();
        Start();
    }
    // The boxes of a start up to the main menu.
    std::vector<std::string> NoticesOfAStart() {
        Restart();
        Updates(2);
        EXPECT_TRUE(mAnswers.mNotices.empty());  // not over the splash
        SkipSplash();
        Updates(20);
        gProfileStore.Save();
        Updates(20);
        return mAnswers.mNotices;
    }
};

// A damaged file kept, or a mended one copied, is told once after the splash with where
// the kept file is, and the next start finds a sound file and tells nothing; a damaged file that
// stays in place makes the notice of unsaved progress say that the file is damaged.
TEST_F(MainMenuKept, AKeptOrHeldDamagedFileIsToldOnce) {
    ProfileTest::Bytes cut = ProfileTest::FullFile({u"Mila", u"Oleg"}, 0);
    cut.resize(7780);
    ProfileTest::Bytes otherSlot = ProfileTest::FullFile({u"Mila", u"Oleg"}, 0);
    ProfileTest::PutInt(otherSlot, ProfileTest::SlotAt(1) + 292, 99);
    const struct {
        const char* name;
        std::function<void()> damage;
        const char* told;
        const char* variable;
        std::string place;
        bool created;  // a player is left to play on
    } cases[] = {
        {"damaged", [&] { Write(ProfileTest::Bytes(4000, 0x22)); }, "prefbad", "kept_place",
         Pref() + ".bad", false},
        {"cut inside the first player", [&] { Write(cut); }, "prefmended", "kept_place",
         Pref() + ".bad", false},
        {"a bad value in another slot", [&] { Write(otherSlot); }, "prefmended", "kept_place",
         Pref() + ".bad", true},
        {"damaged and nowhere to keep it",
         [&] {
             Write(ProfileTest::Bytes(4000, 0x22));
             ProfileTest::TakeEveryKeptName(Pref());
         },
         "nosavebad", "save_place", Pref(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(mUserData.Path() + "/Korvel Games");
        c.damage();
        EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{c.told});
        EXPECT_TRUE(ShowsPath(Place(c.variable), c.place));
        EXPECT_NE(CreatePageOpen(), c.created);
        if (c.created) {
            // One copy, one box; the next start finds the file sound.
            EXPECT_TRUE(NoticesOfAStart().empty());
            EXPECT_FALSE(std::filesystem::exists(Pref() + ".bad.1"));
        }
    }
}

// The notice outlasts a run that ends before it (during the splash, say) or with its box up (the
// end of the session while the player is away): the next start tells of the kept file, and once
// the player has closed the box no later start does, nor one after "pref.dat" was deleted.
TEST_F(MainMenuKept, AKeptFileIsToldUntilThePlayerClosesItsBox) {
    Write(ProfileTest::Bytes(4000, 0x22));
    Start();
    Updates(2);
    mApp->ShutdownWithoutAsking();
    EXPECT_TRUE(mAnswers.mNotices.empty());
    mAnswers.mStopAtNotices = true;
    EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{"prefbad"});
    mAnswers.mStopAtNotices = false;
    EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{"prefbad"});
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".bad"));
    EXPECT_TRUE(NoticesOfAStart().empty());
    // The player deletes "pref.dat" to start over: nothing was damaged in that run.
    std::filesystem::remove(Pref());
    EXPECT_TRUE(NoticesOfAStart().empty());
    EXPECT_TRUE(CreatePageOpen());
}

// "pref.dat" is replaced while the game runs (a backup restored): Ann and Ben played here,
// Carol and Dave are in the file found. The players list shows the run's players, and the one
// chosen there is played; the save keeps the file found under a name of its own, writes the run's
// players, and the box says where the file found is kept and how to play it, or that it cannot
// be played when it was cut short, or that the players it holds whole can. A save in the run whose
// box cannot show before the game ends
// (the quit question is up) leaves the notice to the next start.
TEST_F(MainMenuKept, AFileReplacedWhileTheGameRunsIsKeptAndToldAtAnySave) {
    const ProfileTest::Bytes ours = ProfileTest::FullFile({u"Ann", u"Ben"}, 0);
    const ProfileTest::Bytes found = ProfileTest::FullFile({u"Carol", u"Dave"}, 0);
    const auto replace = [&] {
        std::ofstream(Pref() + ".new", std::ios::binary)
            .write(reinterpret_cast<const char*>(found.data()),
                   static_cast<std::streamsize>(found.size()));
        std::filesystem::rename(Pref() + ".new", Pref());
    };
    const auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return ProfileTest::Bytes(std::istreambuf_iterator<char>(in), {});
    };

    Write(ours);
    EXPECT_TRUE(NoticesOfAStart().empty());
    replace();
    Click(Menu().mProfileOpen);
    Updates(80);
    EXPECT_EQ(Menu().mList->GetLines(), (std::vector<std::wstring>{L"Ann", L"Ben"}));
    Menu().mList->SetSelected(1);
    Click(Menu().mSelectButton);
    Updates(80);
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"prefreplaced"});
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".found"));
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Ben");
    EXPECT_EQ(read(Pref() + ".found"), found);
    ProfileTest::Bytes played = ours;
    ProfileTest::PutInt(played, 32, 1);
    EXPECT_EQ(read(Pref()), played);

    // Cut inside Carol, or inside Dave with Carol whole.
    for (const auto& [size, box] : {std::pair{8192, "preffoundcut"}, {8740, "preffoundpart"}}) {
        SCOPED_TRACE(size);
        std::filesystem::remove_all(Folder());
        Write(ours);
        EXPECT_TRUE(NoticesOfAStart().empty());
        ProfileTest::Bytes cut = found;
        cut.resize(size);
        Write(cut);
        gProfileStore.Save();
        Updates(2);
        EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{box});
        EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".found"));
        EXPECT_EQ(read(Pref() + ".found"), cut);
        EXPECT_EQ(read(Pref()), ours);
    }

    std::filesystem::remove_all(Folder());
    Write(ours);
    EXPECT_TRUE(NoticesOfAStart().empty());
    mAnswers.mDuringQuestion = [&] {
        replace();
        gProfileStore.Save();
    };
    mAnswers.mAnswers = {1};
    mApp->Shutdown();
    EXPECT_TRUE(mApp->mShuttingDown);
    EXPECT_TRUE(mAnswers.mNotices.empty());
    EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{"prefreplaced"});
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".found"));
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Ann");
}

// A file found is kept, but the run's players cannot be written in its place (no new file can be
// made beside it): the player is told that the progress cannot be saved, and only once a save has
// written it that the file found is kept and the progress saved.
TEST_F(MainMenuKept, AFileFoundIsToldOnlyOnceTheProgressIsSavedInItsPlace) {
    Write(ProfileTest::FullFile({u"Ann", u"Ben"}, 0));
    EXPECT_TRUE(NoticesOfAStart().empty());
    Write(ProfileTest::FullFile({u"Carol", u"Dave"}, 0));
    ProfileTest::BlockWithFolder(Pref() + ".tmp");
    EXPECT_FALSE(gProfileStore.Save());
    Updates(2);
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"nosave"});
    std::filesystem::remove_all(Pref() + ".tmp");
    EXPECT_TRUE(gProfileStore.Save());
    Updates(2);
    EXPECT_EQ(mAnswers.mNotices, (std::vector<std::string>{"nosave", "prefreplaced"}));
}

// A copy into "pref.dat" has only begun (the file is empty) when the game saves: the player is told
// that the progress is saved beside it, and where; when the quit save meets the copy still under
// way, the last box says so before the game ends. The copy lands afterwards: every next start
// plays the copied file and tells where the progress is and how to play it, until its box is
// closed.
TEST_F(MainMenuKept, ACopyUnderWayIsLeftToFinishAndTheProgressSavedBesideIt) {
    Write(ProfileTest::FullFile({u"Ann", u"Ben"}, 0));
    EXPECT_TRUE(NoticesOfAStart().empty());
    Write({});
    gProfileStore.Save();
    Updates(2);
    EXPECT_EQ(mAnswers.mNotices, std::vector<std::string>{"prefsavedaside"});
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".saved"));
    mAnswers.mAnswers = {1};
    mApp->Shutdown();
    EXPECT_EQ(gConfirm2->GetKey(), "quit");
    EXPECT_EQ(mAnswers.mNotices, (std::vector<std::string>{"prefsavedaside", "quitsavedaside"}));
    EXPECT_TRUE(std::filesystem::is_empty(Pref()));

    Write(ProfileTest::FullFile({u"Carol", u"Dave"}, 0));
    mAnswers.mStopAtNotices = true;
    EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{"prefsavedleft"});
    mAnswers.mStopAtNotices = false;
    EXPECT_EQ(NoticesOfAStart(), std::vector<std::string>{"prefsavedleft"});
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".saved"));
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Carol");
    EXPECT_TRUE(NoticesOfAStart().empty());
}

// The disk is full. While "pref.dat" holds the run's players, the box says that what is done now
// may be lost; once a player of the run stands in no file (one made since, or all of them when
// "pref.dat" was replaced by another file that cannot be kept), it says that leaving loses them.
TEST_F(MainMenuKept, TheFullDiskBoxSaysWhenLeavingLosesPlayers) {
    const struct {
        const char* name;
        bool replaced;   // "pref.dat" replaced by another file before the save
        bool newPlayer;  // then a player made
        std::vector<std::string> told;
    } cases[] = {
        {"the file holds the run's players", false, false, {"nosavefull"}},
        {"then a player is made", false, true, {"nosavefull", "nosavefulllost"}},
        {"the file replaced by another", true, false, {"nosavefulllost"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Folder());
        Write(ProfileTest::FullFile({u"Ann", u"Ben"}, 0));
        ASSERT_TRUE(NoticesOfAStart().empty());
        if (c.replaced) {
            Write(ProfileTest::FullFile({u"Carol", u"Dave"}, 0));
        }
        const int code = ProfileTest::InChildWithFullDisk([&] {
            gProfileStore.Save();
            Updates(2);
            if (c.newPlayer) {
                gProfileStore.NewProfile(L"Zoe");
                Updates(2);
            }
            return mAnswers.mNotices == c.told ? 0 : 1;
        });
        EXPECT_EQ(code, 0);
    }
}

// Two kept files untold: the session ends with the box of a damaged file up, after a player was
// made and a backup moved in. The next start tells both, one box after the other, the damaged
// file first; once both boxes are closed no later start tells either.
TEST_F(MainMenuKept, TwoUntoldKeptFilesAreToldOneAfterTheOther) {
    Write(ProfileTest::Bytes(4000, 0x22));
    Start();
    Updates(2);
    gProfileStore.NewProfile(L"Bob");
    const ProfileTest::Bytes backup = ProfileTest::FullFile({u"Carol"}, 0);
    std::ofstream(Pref() + ".new", std::ios::binary)
        .write(reinterpret_cast<const char*>(backup.data()),
               static_cast<std::streamsize>(backup.size()));
    std::filesystem::rename(Pref() + ".new", Pref());
    mApp->ShutdownWithoutAsking();
    EXPECT_EQ(NoticesOfAStart(), (std::vector<std::string>{"prefbad", "prefreplaced"}));
    EXPECT_TRUE(ShowsPath(Place("kept_place"), Pref() + ".found"));
    EXPECT_TRUE(NoticesOfAStart().empty());
}

// The path of the place where the progress should be saved stands whole in its box, on lines of
// its own broken only after its slashes; a path too long for the box keeps its start and its file
// name, and the folders in the middle give way to an ellipsis. Each row's path is the test's own,
// of the length it names whatever the temporary folder: the data folder lies below /dev/null,
// where no folder can be made (not even by an administrator), so the box of a start tells that
// nothing can be saved and where it should be.
TEST_F(MainMenuKept, APathOfAnyLengthFitsTheBoxAndKeepsItsFileName) {
    const std::string pref = "/Korvel Games/Pralin2/pref.dat";
    const struct {
        size_t length;
        size_t deepPrefix;  // folders of four characters before the rest, as in a deep data folder
        bool wideFolder;    // one folder of 80 characters, wider than a line
        bool whole;         // up to 120 characters a path fits the box whole; from 250 it cannot
    } rows[] = {{60, 0, false, true},
                {120, 0, false, true},
                {250, 0, true, false},
                {330, 160, false, false}};
    for (const auto& row : rows) {
        // The data folder grows by folders of 20 characters (and the one of 80), then one folder
        // of at least one character makes up the length.
        std::string home = "/dev/null";
        while (home.size() < row.deepPrefix) {
            home += "/tmp";
        }
        if (row.wideFolder) {
            home += "/" + std::string(79, 'w');
        }
        while (home.size() + 21 + 2 + pref.size() <= row.length) {
            home += "/" + std::string(19, 'f') + "g";
        }
        home += "/" + std::string(row.length - home.size() - pref.size() - 1, 'h');
        const std::string path = home + pref;
        ASSERT_EQ(path.size(), row.length);
        SCOPED_TRACE(path);
        setenv("XDG_DATA_HOME", home.c_str(), 1);
        ASSERT_EQ(NoticesOfAStart(), std::vector<std::string>{"nosave"});

        const std::wstring laidOut = GetTextVars()->Get("save_place");
        KCText& text = *gConfirm1->mText2;
        const std::wstring label = text.GetLabel();
        Zest::Graphics measure(nullptr);
        measure.SetFont(text.GetFont());
        const std::wstring lead = label.substr(0, label.find(L'%'));
        const auto height = [&](const std::wstring& shown) {
            return measure.GetWordWrappedHeight(text.mWidth, shown, text.mLineSpacing);
        };
        EXPECT_LE(height(lead + laidOut), text.mHeight);
        // The path's first pieces stay on the lead's last line; each further line fits the box.
        std::wistringstream lines(laidOut);
        std::vector<std::wstring> broken;
        for (std::wstring line; std::getline(lines, line);) {
            broken.push_back(line);
        }
        ASSERT_GE(broken.size(), 2u);
        EXPECT_EQ(height(lead + broken[0]), height(lead));
        for (size_t i = 1; i < broken.size(); ++i) {
            EXPECT_LE(measure.WriteString(broken[i], 0, 0, -1, -1, false), text.mWidth);
        }
        for (size_t i = 0; i + 1 < broken.size(); ++i) {
            EXPECT_TRUE(broken[i].empty() || broken[i].back() == L'/');
        }
        const std::wstring shown = Place("save_place");
        EXPECT_TRUE(shown.starts_with(L"/dev/")) << Plat::WideToUtf8(laidOut);
        EXPECT_TRUE(shown.ends_with(L"/pref.dat")) << Plat::WideToUtf8(laidOut);
        EXPECT_EQ(shown == Wide(path), row.whole) << Plat::WideToUtf8(laidOut);
        EXPECT_EQ(shown.find(L'\u2026') != std::wstring::npos, !row.whole);
    }
}

// Every box title stands in its box whole, descenders included.
TEST_F(MainMenu, EveryBoxTitleFitsItsBox) {
    Start();
    for (KCConfirmBox* box :
         {static_cast<KCConfirmBox*>(gConfirm1), static_cast<KCConfirmBox*>(gConfirm2)}) {
        Zest::Graphics measure(nullptr);
        measure.SetFont(box->mText1->GetFont());
        for (const auto& [id, text] : GetLocTable()->GetTexts()) {
            if (id.starts_with("db01_text1_")) {
                SCOPED_TRACE(id);
                EXPECT_LE(measure.GetWordWrappedHeight(box->mText1->mWidth, text,
                                                       box->mText1->mLineSpacing),
                          box->mText1->mHeight);
            }
        }
    }
}

TEST_F(MainMenu, ANameInUseCreatesNothing) {
    // No loaded profile, but a slot of that name: the page stays open until a free name.
    Start();
    gProfileStore.NewProfile(L"Ann");
    {
        // The header names no slot.
        std::fstream file(gProfileStore.GetFilePath(),
                          std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(32);
        file.write("\xFF\xFF\xFF\xFF", 4);
    }
    gProfileStore.Reset();
    gProfileStore.Load();
    ASSERT_FALSE(gProfileStore.IsProfileLoaded());
    SkipSplash();
    ASSERT_TRUE(CreatePageOpen());
    Type(L"Ann");
    Menu().KeyDown(kVkReturn);
    EXPECT_TRUE(CreatePageOpen());
    EXPECT_FALSE(gProfileStore.IsProfileLoaded());

    // With a loaded profile the page closes and nothing is added.
    Menu().mNameField->SetText(L"Bea", true);
    Menu().KeyDown(kVkReturn);
    EXPECT_FALSE(CreatePageOpen());
    Click(Menu().mNewButton);
    EXPECT_FALSE(Menu().mCancelButton->mDisabled);
    Type(L"Ann");
    Click(Menu().mCreateButton);
    EXPECT_FALSE(CreatePageOpen());
    std::vector<KCPlayerProfile> stored;
    gProfileStore.ListProfiles(stored);
    EXPECT_EQ(stored.size(), 2u);
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Bea");

    // Esc closes a page whose cancel is enabled.
    Click(Menu().mNewButton);
    Menu().KeyDown(kVkEscape);
    EXPECT_FALSE(CreatePageOpen());
}

TEST_F(MainMenu, SelectSavesTheCurrentPlayerAndTheMapOpensAtTheNewPlayersDay) {
    StartWithProfile(L"Ann");
    gProfileStore.GetProfile().highestLevel = 20;
    gProfileStore.NewProfile(L"Bea");  // saves Ann first
    gProfileStore.GetProfile().highestLevel = 3;
    Click(Menu().mCareerButton);
    Updates(80);
    EXPECT_EQ(mApp->mCareer->GetSelectedDay(), 3);
    Menu().TurnBookPage(nullptr, true, kBookTargetMainMenu);  // back to the menu
    Updates(80);

    Click(Menu().mProfileOpen);
    Updates(80);
    ASSERT_EQ(Menu().mList->GetLines().size(), 2u);
    EXPECT_FALSE(Menu().mDeleteButton->mDisabled);
    Menu().mList->SetSelected(0);
    Click(Menu().mSelectButton);
    Updates(80);
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Ann");
    EXPECT_EQ(gProfileStore.GetHeader().currentProfile, 0);

    // Bea's progress was saved before Ann was loaded.
    std::vector<KCPlayerProfile> stored;
    gProfileStore.ListProfiles(stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].highestLevel, 3);

    Click(Menu().mCareerButton);
    Updates(80);
    EXPECT_EQ(mApp->mCareer->GetPage(), 2);
    EXPECT_EQ(mApp->mCareer->GetSelectedDay(), 5);
}

TEST_F(MainMenu, DeleteAsksAndRemovesTheSelectedRow) {
    StartWithProfile(L"Ann");
    gProfileStore.NewProfile(L"Bea");
    Click(Menu().mProfileOpen);
    Updates(80);
    Menu().mList->SetSelected(0);
    mAnswers.mAnswers = {0};
    Click(Menu().mDeleteButton);
    EXPECT_EQ(Menu().mList->GetLines().size(), 2u);
    mAnswers.mAnswers = {1};
    Click(Menu().mDeleteButton);
    ASSERT_EQ(Menu().mList->GetLines().size(), 1u);
    EXPECT_EQ(Menu().mList->GetLines()[0], L"Bea");
    EXPECT_TRUE(Menu().mDeleteButton->mDisabled);
    mAnswers.mAnswers = {1};
    Click(Menu().mDeleteButton);  // the last profile stays
    EXPECT_EQ(Menu().mList->GetLines().size(), 1u);
}

// A file found that holds all of the run is read by the save that select or delete makes first.
// Both take the row chosen by one rule: where the rows it holds are those shown, the player chosen
// is selected or deleted; where they stand in another order, nothing is deleted and the current
// player stays.
TEST_F(MainMenuKept, SelectAndDeleteTakeTheRowChosenWhereItStillStands) {
    const ProfileTest::Bytes ours = ProfileTest::FullFile({u"Ann", u"Ben"}, 0);
    // The same rows, other settings; the same players in other rows, and one more.
    ProfileTest::Bytes sameRows = ours;
    ProfileTest::PutInt(sameRows, 20, 12);
    ProfileTest::Bytes otherRows = ProfileTest::FullFile({u"Ben", u"Ann", u"Cleo"}, 0);
    std::copy_n(ours.begin() + ProfileTest::SlotAt(0), 920,
                otherRows.begin() + ProfileTest::SlotAt(1));
    std::copy_n(ours.begin() + ProfileTest::SlotAt(1), 920,
                otherRows.begin() + ProfileTest::SlotAt(0));
    const struct {
        const char* name;
        bool remove;
        const ProfileTest::Bytes* found;
        std::vector<std::wstring> rows;  // the rows after the action
        const wchar_t* played;
    } cases[] = {
        {"select, the same rows", false, &sameRows, {L"Ann", L"Ben"}, L"Ben"},
        {"select, other rows", false, &otherRows, {L"Ben", L"Ann", L"Cleo"}, L"Ann"},
        {"delete, the same rows", true, &sameRows, {L"Ann"}, L"Ann"},
        {"delete, other rows", true, &otherRows, {L"Ben", L"Ann", L"Cleo"}, L"Ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Folder());
        Write(ours);
        ASSERT_TRUE(NoticesOfAStart().empty());
        Click(Menu().mProfileOpen);
        Updates(80);
        ASSERT_EQ(Menu().mList->GetLines(), (std::vector<std::wstring>{L"Ann", L"Ben"}));
        Menu().mList->SetSelected(1);  // Ben
        const auto replace = [&] {
            std::ofstream(Pref() + ".new", std::ios::binary)
                .write(reinterpret_cast<const char*>(c.found->data()),
                       static_cast<std::streamsize>(c.found->size()));
            std::filesystem::rename(Pref() + ".new", Pref());
        };
        if (c.remove) {
            mAnswers.mDuringQuestion = replace;
            mAnswers.mAnswers = {1};
            Click(Menu().mDeleteButton);
        } else {
            replace();
            Click(Menu().mSelectButton);
        }
        Updates(80);
        std::vector<KCPlayerProfile> stored;
        gProfileStore.ListProfiles(stored);
        std::vector<std::wstring> names;
        for (const KCPlayerProfile& profile : stored) {
            names.push_back(profile.name);
        }
        EXPECT_EQ(names, c.rows);
        EXPECT_EQ(gProfileStore.GetProfile().name, c.played);
    }
}

TEST_F(MainMenu, ANewProfileOpensTheMapAtItsOwnFirstDay) {
    StartWithProfile(L"Bea");
    PickDay21OfAnn();
    Click(Menu().mNewButton);
    Type(L"Cleo");
    Click(Menu().mCreateButton);
    ExpectTheMapAndPlayAtDay(1);
}

TEST_F(MainMenu, DeletingTheCurrentProfileOpensTheMapAtTheRemainingOnesDay) {
    StartWithProfile(L"Bea");
    PickDay21OfAnn();
    Click(Menu().mProfileOpen);
    Updates(80);
    Menu().mList->SetSelected(1);  // Ann
    mAnswers.mAnswers = {1};
    Click(Menu().mDeleteButton);
    ASSERT_EQ(gProfileStore.GetProfile().highestLevel, 3);
    Click(Menu().mProfileClose);
    ExpectTheMapAndPlayAtDay(3);
}

// The profile pages clicked as a player clicks them: every press and release goes through the
// window procedure, which brings the mouse to the event's point first, as the desktop reports a
// click of a mouse that did not move before it.
class ProfileClicks : public MainMenu {
protected:
    void Send(Plat::EventType type, Zest::Point2I at, int clicks) {
        Plat::Event event;
        event.type = type;
        event.button =
            type == Plat::EventType::MouseMove ? Plat::MouseButton::None : Plat::MouseButton::Left;
        event.x = at.x;
        event.y = at.y;
        event.clicks = clicks;
        mApp->AppWindowProc(event);
        while (mApp->HandleQueuedMessages(true)) {
        }
    }
    void MoveTo(Zest::Point2I at) { Send(Plat::EventType::MouseMove, at, 0); }
    // A press and release with no motion before them; a double click is the second such pair.
    void ClickAt(Zest::Point2I at, int clicks = 1) {
        Send(Plat::EventType::MouseDown, at, clicks);
        Send(Plat::EventType::MouseUp, at, 0);
    }
    void MoveAndClick(Zest::Point2I at) {
        MoveTo(at);
        ClickAt(at);
    }
    static Zest::Point2I Centre(Zest::Widget* widget) {
        const Zest::Point2I at = widget->GetAbsPos();
        return {at.x + widget->mWidth / 2, at.y + widget->mHeight / 2};
    }
    Zest::Point2I Row(int row) {
        KCList* list = Menu().mList;
        const Zest::Point2I at = list->GetAbsPos();
        const int height = list->GetLineHeight();
        return {at.x + list->mWidth / 2, at.y + row * height + height / 2};
    }
    // "Players" and "Close" share their place at the top right of the book.
    Zest::Point2I Tab() { return Centre(Menu().mProfileOpen); }
    bool PagesOpen() { return Menu().mProfileClose->IsVisibleInTree(); }
    bool MenuShown() { return Menu().mProfileOpen->IsVisibleInTree(); }
};

// After "Select" the book turns back to the menu; the tabs are hidden while it turns and then
// "Players" stands where "Close" was. The first click on the tab counts, whether the mouse came
// to rest there during the turn or after it, and so does the first click on "Close" of the
// pages it opens.
TEST_F(ProfileClicks, TheFirstClickOnTheTabCountsAfterSelect) {
    enum class Approach { kRestsThereFromTheTurn, kMovesThereAfterTheTurn };
    struct Case {
        const char* what;
        int row;
        bool doubleClick;
        bool newPlayer;
        Approach approach;
    };
    // Ann in row 0, Bea in row 1 and current; Cleo, made on the pages, in row 2.
    const Case cases[] = {
        {"the current player", 1, false, false, Approach::kRestsThereFromTheTurn},
        {"another player", 0, false, false, Approach::kMovesThereAfterTheTurn},
        {"another player by a double click", 1, true, false, Approach::kRestsThereFromTheTurn},
        {"a player made on the pages", 2, false, true, Approach::kMovesThereAfterTheTurn},
    };
    StartWithProfile(L"Ann");
    gProfileStore.NewProfile(L"Bea");
    Updates(80);
    ASSERT_TRUE(MenuShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MoveAndClick(Tab());
        Updates(80);
        ASSERT_TRUE(PagesOpen());
        if (c.newPlayer) {
            MoveAndClick(Centre(Menu().mNewButton));
            Type(L"Cleo");
            MoveAndClick(Centre(Menu().mCreateButton));
            ASSERT_FALSE(CreatePageOpen());
            ASSERT_TRUE(PagesOpen());
        }
        MoveAndClick(Row(c.row));
        if (c.doubleClick) {
            ClickAt(Row(c.row), 2);
        }
        EXPECT_EQ(Menu().mList->GetSelected(), c.row);
        MoveAndClick(Centre(Menu().mSelectButton));
        EXPECT_EQ(gProfileStore.GetHeader().currentProfile, c.row);
        Updates(10);
        EXPECT_FALSE(PagesOpen());
        EXPECT_FALSE(MenuShown());
        if (c.approach == Approach::kRestsThereFromTheTurn) {
            MoveTo(Tab());
        }
        Updates(70);
        ASSERT_TRUE(MenuShown());
        if (c.approach == Approach::kMovesThereAfterTheTurn) {
            MoveTo(Tab());
        }
        ClickAt(Tab());
        EXPECT_TRUE(PagesOpen()) << "the first click on \"Players\" after the turn";
        Updates(80);
        ClickAt(Tab());
        EXPECT_FALSE(PagesOpen()) << "the first click on \"Close\"";
        Updates(80);
        EXPECT_TRUE(MenuShown());
    }
}

// A question brings the transparent backdrop to the front of everything; once answered, the
// backdrop goes back below the menu, so that the create page shown over it later (or already
// open at the first start) takes its clicks.
TEST_F(ProfileClicks, TheCreatePageTakesItsClicksAfterAQuestion) {
    struct Case {
        const char* what;
        bool firstStart;
        const wchar_t* name;
    };
    // The first start leaves "Zoe" for the second case, which then has two players.
    for (const Case c : {Case{"the first start's page after declining to quit", true, L"Zoe"},
                         Case{"\"New player\" after declining to delete one", false, L"Cleo"}}) {
        SCOPED_TRACE(c.what);
        mApp.reset();
        mAnswers.mAnswers = {0};
        if (c.firstStart) {
            Start();
            SkipSplash();
            Updates(40);
            ASSERT_TRUE(CreatePageOpen());
            mApp->Shutdown();
        } else {
            StartWithProfile(L"Ann");
            Updates(80);
            MoveAndClick(Tab());
            Updates(80);
            MoveAndClick(Centre(Menu().mDeleteButton));
        }
        ASSERT_TRUE(mAnswers.mAnswers.empty()) << "the question was asked and declined";
        Updates(80);  // the box fades out
        if (!c.firstStart) {
            MoveAndClick(Centre(Menu().mNewButton));
        }
        ASSERT_TRUE(CreatePageOpen());
        Type(c.name);
        MoveAndClick(Centre(Menu().mCreateButton));
        EXPECT_FALSE(CreatePageOpen());
        EXPECT_EQ(gProfileStore.GetProfile().name, c.name);
    }
}

// The backdrop keeps no click off the book around the create page: what would turn the book
// away from the page or act on the players is disabled while it is open, and looks it.
TEST_F(ProfileClicks, TheBookAroundTheCreatePageIsDisabledWhileItIsOpen) {
    Start();
    SkipSplash();
    Updates(40);
    KCBoard_MainMenu& menu = Menu();
    ASSERT_TRUE(CreatePageOpen());
    const std::vector<Zest::Widget*> turning = {menu.mCareerButton, menu.mSurvivalButton,
                                                menu.mScoresButton, menu.mHelpButton};
    for (Zest::Widget* button : turning) {
        EXPECT_TRUE(button->mDisabled);
    }
    EXPECT_FALSE(menu.mSettingsButton->mDisabled);
    EXPECT_FALSE(menu.mQuitButton->mDisabled);
    MoveAndClick(Centre(menu.mCareerButton));
    Updates(80);
    EXPECT_FALSE(mApp->mCareer->mVisible) << "no career for a player that is never saved";
    EXPECT_TRUE(CreatePageOpen());

    Type(L"Ann");
    MoveAndClick(Centre(menu.mCreateButton));
    ASSERT_FALSE(CreatePageOpen());
    for (Zest::Widget* button : turning) {
        EXPECT_FALSE(button->mDisabled);
    }

    // On the profile pages: a row and "Select" clicked under the page do nothing; Esc gives
    // the pages back, "Delete" as the number of players allows.
    gProfileStore.NewProfile(L"Bea");
    MoveAndClick(Tab());
    Updates(80);
    MoveAndClick(Centre(menu.mNewButton));
    ASSERT_TRUE(CreatePageOpen());
    for (Zest::Widget* widget : std::vector<Zest::Widget*>{
             menu.mList, menu.mNewButton, menu.mSelectButton, menu.mDeleteButton}) {
        EXPECT_TRUE(widget->mDisabled);
    }
    MoveAndClick(Row(0));
    MoveAndClick(Centre(menu.mSelectButton));
    Updates(80);
    EXPECT_TRUE(CreatePageOpen());
    EXPECT_EQ(gProfileStore.GetProfile().name, L"Bea");
    menu.mNameField->KeyDown(kVkEscape);
    EXPECT_FALSE(CreatePageOpen());
    EXPECT_FALSE(menu.mSelectButton->mDisabled);
    EXPECT_FALSE(menu.mDeleteButton->mDisabled);
    EXPECT_TRUE(PagesOpen());
}

TEST(BookTurn, GeometryOfBothDirections) {
    struct Case {
        float t;
        bool backward;
        KCBookTurnFrame frame;
    };
    // w = t 475 / 0.7 (backward), w = 950 - t 950 / 0.7 and b = (950 - w) / 2 (forward).
    const Case cases[] = {
        {0.0f, true, {0, 0, 0, 0, -475, -73, 0.0f}},
        {0.35f, true, {0, 237, 237, 237, -238, 164, 1.0f}},
        {0.69f, true, {0, 468, 468, 468, -7, 395, 0.0285714f}},
        {0.0f, false, {950, 0, 950, 0, -475, 877, 0.0f}},
        {0.35f, false, {475, 237, 712, 238, -237, 639, 1.0f}},
        {0.69f, false, {13, 468, 481, 469, -6, 408, 0.0285714f}},
    };
    for (const Case& c : cases) {
        const KCBookTurnFrame f = KCBoard_MainMenu::ComputeTurnFrame(c.t, c.backward);
        const std::string where = std::to_string(c.t) + (c.backward ? " backward" : " forward");
        EXPECT_EQ(f.leftX, c.frame.leftX) << where;
        EXPECT_EQ(f.leftWidth, c.frame.leftWidth) << where;
        EXPECT_EQ(f.rightX, c.frame.rightX) << where;
        EXPECT_EQ(f.rightWidth, c.frame.rightWidth) << where;
        EXPECT_EQ(f.rightShiftX, c.frame.rightShiftX) << where;
        EXPECT_EQ(f.pagesX, c.frame.pagesX) << where;
        EXPECT_NEAR(f.pagesAlpha, c.frame.pagesAlpha, 1e-4f) << where;
    }
}

using BookTurnScreen = MainMenu;

TEST_F(BookTurnScreen, ATurnLastsSeventyUpdatesAndSettlesTheTarget) {
    StartWithProfile(L"Ann");
    Updates(80);
    KCBoard_MainMenu& menu = Menu();
    menu.TurnBookPage(nullptr, true, kBookTargetCareer);  // without a page: back to the menu
    EXPECT_EQ(menu.GetTurnTarget(), kBookTargetMainMenu);
    EXPECT_FALSE(menu.mMainDlg->mVisible);
    Updates(35);
    KCCandyWidget* pages = menu.FindChild("f_pages");
    EXPECT_TRUE(menu.IsTurning());
    EXPECT_TRUE(pages->mVisible);
    EXPECT_GT(pages->GetAlpha(), 0.95f);
    EXPECT_EQ(menu.mMainDlg->FindChild("left_page")->mWidth, 237);
    Updates(35);
    EXPECT_TRUE(menu.IsTurning());  // 70 steps of 0.01 s add up to a little less than 0.7 s
    Updates(1);
    EXPECT_FALSE(menu.IsTurning());
    EXPECT_FALSE(pages->mVisible);
    EXPECT_FALSE(menu.FindChild("f_cover")->mVisible);
    EXPECT_EQ(menu.mMainDlg->FindChild("right_page")->mX, 475);
    EXPECT_EQ(menu.mMainDlg->FindChild("right_page")->mWidth, 475);
    EXPECT_TRUE(menu.mVisible);
    EXPECT_FALSE(mApp->mCareer->mVisible);
}

TEST_F(BookTurnScreen, PlayClickedDuringTheTurnLeavesTheMapHidden) {
    StartWithProfile(L"Ann");
    Updates(80);
    Click(Menu().mCareerButton);
    Updates(10);
    ASSERT_TRUE(Menu().IsTurning());
    mApp->mCareer->PlayLevel(1);
    Updates(100);
    EXPECT_FALSE(Menu().IsTurning());
    EXPECT_FALSE(mApp->mCareer->mVisible);
    EXPECT_TRUE(mApp->mLoadScreen->mVisible);
    EXPECT_EQ(mBoard.mStarted, std::vector<int>{1});
}

// Help's pages as the book turns: as it opens, to the next page and back. In every frame each
// page's texts are seen only where the turn shows that page: the turning page's on the leaf and
// on the page the leaf uncovers, the page under it beside them. Where the leaf meets the page it
// uncovers it shows its edge between their texts, and Close, across the spine, is drawn whole.
TEST_F(BookTurnScreen, HelpTextsAreDrawnOnlyWhereTheirPageIs) {
    StartWithProfile(L"Ann");
    Updates(80);
    KCBoard_Help& help = *mApp->mHelp;
    KCCandyWidget* first = help.FindChild("page_1");
    KCCandyWidget* second = help.FindChild("page_2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    BookTurnFrames frames(*mApp->mWidgetManager, Menu());
    const auto updates = [this](int count) { Updates(count); };
    {
        SCOPED_TRACE("opening");
        Click(Menu().mHelpButton);
        frames.ExpectEveryFrameReadable(first, nullptr, false, updates);
    }
    {
        SCOPED_TRACE("next page");
        help.NextPage();
        frames.ExpectEveryFrameReadable(second, first, false, updates);
    }
    {
        SCOPED_TRACE("previous page");
        help.PrevPage();
        frames.ExpectEveryFrameReadable(first, second, true, updates);
    }
}

// Help closed while it is still turning in: the turn back to the menu leaves nothing of the
// first turn on the help screen, which shows no turn's helper when it opens again and keeps its
// first page whole under the next turn.
TEST_F(BookTurnScreen, ATurnCutShortLeavesNothingHalfTurned) {
    StartWithProfile(L"Ann");
    Updates(80);
    KCBoard_Help& help = *mApp->mHelp;
    KCCandyWidget* first = help.FindChild("page_1");
    ASSERT_NE(first, nullptr);
    Click(Menu().mHelpButton);
    Updates(30);
    ASSERT_TRUE(Menu().IsTurning());
    ASSERT_LT(first->FindChild("left_page")->mWidth, KCBoard_MainMenu::kPageWidth);
    Click(dynamic_cast<KCButton*>(help.FindChild("close")));
    Updates(80);
    ASSERT_FALSE(Menu().IsTurning());
    for (const char* helper : {"f_pages", "f_edge", "f_cover"}) {
        EXPECT_FALSE(help.FindChild(helper)->mVisible) << helper;
    }
    for (const auto& [side, x] : {std::pair{"left_page", 0}, std::pair{"right_page", 475}}) {
        KCCandyWidget* page = first->FindChild(side);
        EXPECT_EQ(page->mX, x) << side;
        EXPECT_EQ(page->mWidth, KCBoard_MainMenu::kPageWidth) << side;
        EXPECT_EQ(page->GetShiftedTransform().m[2], page->ComputeTransform().m[2]) << side;
    }
}

// The heroine of the main menu stands wholly behind the book: a page turn brings the spread to
// the front of the menu and nothing brings her back, so anything of her drawn over the book at
// first would be gone after the first turn and anything beside it would show under the turning
// pages. Nothing of her may reach the screen, which is drawn with and without her: on the first
// start with the create page open, with a player, half-way through every turn and on every book
// screen.
class Heroine : public MainMenu {
protected:
    void ExpectHidden(const std::string& when) {
        SCOPED_TRACE(when);
        KCCandyWidget* heroine = Menu().FindChild("girl_front");
        ASSERT_NE(heroine, nullptr);
        ASSERT_TRUE(heroine->mVisible);
        const std::vector<uint32_t> with = DrawnScreen();
        heroine->mVisible = false;
        const std::vector<uint32_t> without = DrawnScreen();
        heroine->mVisible = true;
        EXPECT_TRUE(with == without) << "she shows";
    }
    // Half-way through the turn that a click starts, then at its end.
    void ExpectHiddenThroughTheTurn(KCButton* button, const std::string& to) {
        Click(button);
        Updates(35);
        ExpectHidden("turning to " + to);
        Updates(45);
        ExpectHidden(to);
    }
};

TEST_F(Heroine, NothingOfHerIsDrawnOnTheFirstStart) {
    Start();
    SkipSplash();
    Updates(80);
    ASSERT_TRUE(CreatePageOpen());
    ExpectHidden("the create page");
}

TEST_F(Heroine, NothingOfHerIsDrawnOnAnyBookScreenNorThroughItsTurns) {
    StartWithProfile(L"Ann");
    Updates(80);
    ExpectHidden("the menu");
    ExpectHiddenThroughTheTurn(Menu().mProfileOpen, "the players");
    ExpectHiddenThroughTheTurn(Menu().mProfileClose, "the menu from the players");
    struct BookScreen {
        const char* name;
        KCButton* button;
    };
    const BookScreen screens[] = {
        {"the career", Menu().mCareerButton},
        {"the hi-scores", Menu().mScoresButton},
        {"the survival choice", Menu().mSurvivalButton},
        {"the help", Menu().mHelpButton},
    };
    for (const BookScreen& book : screens) {
        ExpectHiddenThroughTheTurn(book.button, book.name);
        Menu().TurnBookPage(nullptr, true, kBookTargetMainMenu);
        Updates(35);
        ExpectHidden(std::string("turning back from ") + book.name);
        Updates(45);
        ExpectHidden(std::string("back from ") + book.name);
    }
    // The comparison sees her wherever she is not covered.
    KCCandyWidget* heroine = Menu().FindChild("girl_front");
    Menu().BringToFront(heroine);
    const std::vector<uint32_t> inFront = DrawnScreen();
    heroine->mVisible = false;
    EXPECT_TRUE(inFront != DrawnScreen());
}

}  // namespace
}  // namespace GameAppTest
