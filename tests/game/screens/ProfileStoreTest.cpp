#include "game/screens/ProfileStore.h"

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <gtest/gtest.h>

#include "framework/app/Log.h"
#include "framework/app/Strings.h"
#include "platform/System.h"
#include "tests/game/screens/ProfileStoreFixture.h"
#include "tests/support/Watchdog.h"

namespace ProfileTest {
namespace {

class ProfileStore : public StoreTest {
protected:
    std::string KeptPath(int n) const { return PrefKeptName(PrefPath(), n); }
    std::string FoundPath(int n) const {
        return PrefKeptName(PrefPath(), n, KCPrefKeptFamily::kFound);
    }
    void BlockKeptNames() const { TakeEveryKeptName(PrefPath()); }
    void RemoveKeptFiles() const { FreeEveryKeptName(PrefPath()); }
    // Puts the bytes in place of "pref.dat" by a rename, as a backup moved over it.
    void ReplaceByRename(const Bytes& bytes) const {
        const std::string other = PrefPath() + ".new";
        std::ofstream(other, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        std::filesystem::rename(other, PrefPath());
    }
    // The players the file holds: Ann at highest level 30 (the run's unsaved progress), then Ben.
    void ExpectAnnAt30AndBenStored() const {
        std::vector<KCPlayerProfile> stored;
        mStore.ListProfiles(stored);
        ASSERT_EQ(stored.size(), 2u);
        EXPECT_EQ(stored[0].name, L"Ann");
        EXPECT_EQ(stored[0].highestLevel, 30);
        EXPECT_EQ(stored[1].name, L"Ben");
    }
};

class RecordingTarget : public KCProfileSettingsTarget {
public:
    void SetSoundVolume(int volume) override { calls.push_back("sound " + std::to_string(volume)); }
    void SetMusicVolume(int volume) override { calls.push_back("music " + std::to_string(volume)); }
    void ToggleScreenMode(bool windowed) override {
        calls.push_back(windowed ? "windowed" : "full screen");
    }
    std::vector<std::string> calls;
};

TEST_F(ProfileStore, FirstStartWritesTheDefaultFile) {
    RecordingTarget target;
    mStore.SetSettingsTarget(&target);
    EXPECT_TRUE(mStore.Load());

    Bytes expected = HeaderFile(0, 30, 60, 0, 0, -1);
    const std::u16string survival[] = {u"Anna", u"Boris", u"Clara", u"Dmitri", u"Eva"};
    const std::u16string career[] = {u"Fjodor", u"Greta", u"Hanna", u"Igor", u"Jana"};
    for (int row = 0; row < 5; ++row) {
        PutRecord(expected, true, row, survival[row], 1000 * (5 - row));
        PutRecord(expected, false, row, career[row], 10000 * (9 - row));
    }
    PutRecord(expected, false, 13, u"$record_career_name_14", 0);
    EXPECT_EQ(FileBytes(), expected);

    EXPECT_FALSE(mStore.IsProfileLoaded());
    EXPECT_EQ(mStore.GetProfile().name, L"unknown");
    EXPECT_EQ(target.calls, (std::vector<std::string>{"sound 60", "music 30", "full screen"}));
}

TEST_F(ProfileStore, MutedSettingsSendSilence) {
    WriteBytes(HeaderFile(0, 45, 55, 1, 1, -1));
    RecordingTarget target;
    mStore.SetSettingsTarget(&target);
    mStore.Load();
    EXPECT_EQ(target.calls, (std::vector<std::string>{"sound 0", "music 0", "windowed"}));
    EXPECT_EQ(mStore.GetHeader().musicVolume, 45);
}

TEST_F(ProfileStore, WithoutDataFolderTheStoreRunsInMemory) {
    // The data folder is a file, so the store's folders cannot be made.
    const std::string blocked = mTemp.Path() + "/file";
    mTemp.Write("file", "");
    setenv("XDG_DATA_HOME", blocked.c_str(), 1);
    Zest::LogCapture log;
    EXPECT_TRUE(mStore.Load());
    EXPECT_EQ(mStore.GetHeader().version, 18);
    EXPECT_EQ(mStore.GetRecordTable(1)[0].name, L"Anna");
    EXPECT_TRUE(log.Contains("pref.dat not saved"));
    EXPECT_TRUE(mStore.GetFilePath().empty());
}

// Saves that cannot be written: the store says so, leaves what is stored as it was, and holds a
// new player whose slot could not be written as the current one, after the stored players. Once
// the cause is gone the next save writes everything and the failure is over, except for a
// damaged file that could not be kept: it stays as it is for the whole run.
TEST_F(ProfileStore, AFailedSaveLeavesTheFileAndTheNewPlayerIsHeldInMemory) {
    namespace fs = std::filesystem;
    const std::string blocked = mTemp.Path() + "/file";
    const Bytes file = FullFile({u"Mila", u"Oleg"}, 1);
    Bytes damaged = file;
    damaged[7] ^= 0x01;
    Bytes mended = file;
    PutInt(mended, 20, 250);  // the music volume
    struct Case {
        const char* name;
        std::function<void()> block;
        std::function<void()> unblock;
        std::string intendedPath;
        std::vector<std::wstring> held;
        const Bytes* heldFile;  // the file kept where it is for the run, unchanged
        size_t storedAfter;     // the players listed once the cause is gone
    };
    const Case cases[] = {
        // The old file reads, but no new file can be made beside it.
        {"no file can be made beside it",
         [this] { BlockWithFolder(PrefPath() + ".tmp"); },
         [this] { fs::remove_all(PrefPath() + ".tmp"); },
         PrefPath(),
         {L"Mila", L"Oleg", L"Zoe"},
         nullptr,
         3},
        {"pref.dat is a folder",
         [this] {
             fs::remove(PrefPath());
             fs::create_directories(PrefPath());
         },
         [this] { fs::remove(PrefPath()); },
         PrefPath(),
         {L"Zoe"},
         nullptr,
         1},
        {"pref.dat links to a device",
         [this] {
             fs::remove(PrefPath());
             fs::create_symlink("/dev/null", PrefPath());
         },
         [this] { fs::remove(PrefPath()); },
         PrefPath(),
         {L"Zoe"},
         nullptr,
         1},
        {"pref.dat is a pipe",
         [this] {
             fs::remove(PrefPath());
             ASSERT_EQ(mkfifo(PrefPath().c_str(), 0600), 0);
         },
         [this] { fs::remove(PrefPath()); },
         PrefPath(),
         {L"Zoe"},
         nullptr,
         1},
        {"the data folder is a file",
         [&] {
             mTemp.Write("file", "");
             setenv("XDG_DATA_HOME", blocked.c_str(), 1);
         },
         [&] { fs::remove(blocked); },
         blocked + "/Korvel Games/Pralin2/pref.dat",
         {L"Zoe"},
         nullptr,
         1},
        // The damaged file stays for the player to look at, byte for byte; the players of a
        // mended one are offered, but it is not replaced either.
        {"a damaged pref.dat cannot be kept",
         [&] {
             WriteBytes(damaged);
             BlockKeptNames();
         },
         [this] { RemoveKeptFiles(); },
         PrefPath(),
         {L"Zoe"},
         &damaged,
         0},
        {"a mended pref.dat cannot be copied",
         [&] {
             WriteBytes(mended);
             BlockKeptNames();
         },
         [this] { RemoveKeptFiles(); },
         PrefPath(),
         {L"Mila", L"Oleg", L"Zoe"},
         &mended,
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSupport::Watchdog watchdog(20, c.name);
        fs::remove_all(mTemp.Path() + "/Korvel Games");
        setenv("XDG_DATA_HOME", mTemp.Path().c_str(), 1);
        WriteBytes(file);
        c.block();
        Reload();
        EXPECT_TRUE(mStore.HasSaveFailed());
        EXPECT_EQ(mStore.GetIntendedPath(), c.intendedPath);
        EXPECT_EQ(mStore.GetKept(),
                  c.heldFile != nullptr ? KCPrefKept::kHeldInPlace : KCPrefKept::kNothing);

        mStore.NewProfile(L"Zoe");
        EXPECT_EQ(mStore.GetProfile().name, L"Zoe");
        std::vector<KCPlayerProfile> held;
        const int current = mStore.ListHeldProfiles(held);
        ASSERT_EQ(held.size(), c.held.size());
        for (size_t i = 0; i < held.size(); ++i) {
            EXPECT_EQ(held[i].name, c.held[i]);
        }
        EXPECT_EQ(current, static_cast<int>(held.size()) - 1);
        // Selecting the unsaved row keeps it; deleting a stored one is refused.
        EXPECT_FALSE(mStore.LoadProfile(current));
        EXPECT_FALSE(mStore.DeleteProfile(0));
        EXPECT_EQ(mStore.GetProfile().name, L"Zoe");
        // The file, folder or link in its place is still there as it was.
        if (fs::symlink_status(PrefPath()).type() == fs::file_type::regular) {
            EXPECT_EQ(FileBytes(), c.heldFile != nullptr ? *c.heldFile : file);
        } else {
            EXPECT_NE(fs::symlink_status(PrefPath()).type(), fs::file_type::not_found);
        }

        // The cause goes; the next save writes every held player and ends the failure.
        c.unblock();
        EXPECT_EQ(mStore.Save(), c.heldFile == nullptr);
        EXPECT_EQ(mStore.HasSaveFailed(), c.heldFile != nullptr);
        std::vector<KCPlayerProfile> stored;
        mStore.ListProfiles(stored);
        EXPECT_EQ(stored.size(), c.storedAfter);
        if (c.heldFile != nullptr) {
            EXPECT_EQ(FileBytes(), *c.heldFile);
            EXPECT_EQ(mStore.GetSaveFailureEpisodes(), 1);
        }
    }
    setenv("XDG_DATA_HOME", mTemp.Path().c_str(), 1);
    mStore.Reset();
    EXPECT_FALSE(mStore.HasSaveFailed());
}

// A valid file is changed one way; Load then keeps what is sound and falls back for the rest.
// The file as it was read is kept as "pref.dat.bad" whenever something had to be mended.
struct DamageCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    // kDamagedKept: the defaults are used; kMendedCopied: what is sound is used
    KCPrefKept kept;
    bool profileLoaded;  // slot 0 ("Mila") is the current profile
    size_t savedSize;    // the size of the file the Load's save leaves
    std::function<void(KCProfileStore&)> check;
};

TEST_F(ProfileStore, DamagedFilesKeepWhatIsSoundAndFallBackForTheRest) {
    const auto nothing = [](KCProfileStore&) {};
    const DamageCase cases[] = {
        {"39 bytes", [](Bytes& b) { b.resize(39); }, KCPrefKept::kDamagedKept, false, 7320,
         nothing},
        {"signature byte", [](Bytes& b) { b[7] ^= 0x01; }, KCPrefKept::kDamagedKept, false, 7320,
         nothing},
        {"version 17", [](Bytes& b) { PutInt(b, 16, 17); }, KCPrefKept::kDamagedKept, false, 7320,
         nothing},
        {"cut inside the career table", [](Bytes& b) { b.resize(3680 + 300); },
         KCPrefKept::kMendedCopied, false, 7320,
         [](KCProfileStore& s) {
             EXPECT_EQ(s.GetRecordTable(1)[13].name, L"S14");
             EXPECT_EQ(s.GetRecordTable(0)[0].name, L"C01");
             EXPECT_EQ(s.GetRecordTable(0)[1].name, L"");
             EXPECT_EQ(s.GetRecordTable(0)[1].score, 0);
         }},
        {"cut inside slot 1", [](Bytes& b) { b.resize(7320 + 920 + 500); },
         KCPrefKept::kMendedCopied, true, 8240, nothing},
        {"index past the slots", [](Bytes& b) { PutInt(b, 32, 2); }, KCPrefKept::kMendedCopied,
         false, 9160, [](KCProfileStore& s) { EXPECT_EQ(s.GetHeader().currentProfile, -1); }},
        {"huge index", [](Bytes& b) { PutInt(b, 32, 0x7FFFFFFF); }, KCPrefKept::kMendedCopied,
         false, 9160, [](KCProfileStore& s) { EXPECT_EQ(s.GetHeader().currentProfile, -1); }},
        {"negative index", [](Bytes& b) { PutInt(b, 32, -7); }, KCPrefKept::kMendedCopied, false,
         9160, [](KCProfileStore& s) { EXPECT_EQ(s.GetHeader().currentProfile, -1); }},
        {"highest level 0", [](Bytes& b) { PutInt(b, SlotAt(0) + 292, 0); },
         KCPrefKept::kMendedCopied, true, 9160,
         [](KCProfileStore& s) { EXPECT_EQ(s.GetProfile().highestLevel, 1); }},
        {"highest level 99", [](Bytes& b) { PutInt(b, SlotAt(0) + 292, 99); },
         KCPrefKept::kMendedCopied, true, 9160,
         [](KCProfileStore& s) { EXPECT_EQ(s.GetProfile().highestLevel, 60); }},
        {"volumes 250 and -3",
         [](Bytes& b) {
             PutInt(b, 20, 250);
             PutInt(b, 24, -3);
         },
         KCPrefKept::kMendedCopied, true, 9160,
         [](KCProfileStore& s) {
             EXPECT_EQ(s.GetHeader().musicVolume, 100);
             EXPECT_EQ(s.GetHeader().soundVolume, 0);
         }},
        {"flags 7", [](Bytes& b) { b[28] = b[29] = 7; }, KCPrefKept::kMendedCopied, true, 9160,
         [](KCProfileStore& s) {
             EXPECT_TRUE(s.GetHeader().windowed);
             EXPECT_TRUE(s.GetHeader().muted);
         }},
        {"names of 128 units without terminator",
         [](Bytes& b) {
             PutName(b, SlotAt(0), std::u16string(128, u'M'));
             PutName(b, RecordAt(true, 2), std::u16string(128, u'R'));
         },
         KCPrefKept::kMendedCopied, true, 9160,
         [](KCProfileStore& s) {
             EXPECT_EQ(s.GetProfile().name, std::wstring(127, L'M'));
             EXPECT_EQ(s.GetRecordTable(1)[2].name, std::wstring(127, L'R'));
         }},
        // Two players cut inside the first: no slot is whole, the player creates one anew.
        {"cut at 7780 bytes", [](Bytes& b) { b.resize(7780); }, KCPrefKept::kMendedCopied, false,
         7320, nothing},
        {"cut at 40 bytes", [](Bytes& b) { b.resize(40); }, KCPrefKept::kMendedCopied, false, 7320,
         [](KCProfileStore& s) { EXPECT_EQ(s.GetRecordTable(1)[0].name, L""); }},
        // A slot other than the current one would be mended when it is taken.
        {"highest level 99 in slot 1", [](Bytes& b) { PutInt(b, SlotAt(1) + 292, 99); },
         KCPrefKept::kMendedCopied, true, 9160, nothing},
        {"no current profile", [](Bytes& b) { PutInt(b, 32, -1); }, KCPrefKept::kNothing, false,
         9160, nothing},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveKeptFiles();
        Bytes damaged = FullFile({u"Mila", u"Oleg"}, 0);
        c.damage(damaged);
        WriteBytes(damaged);
        Zest::LogCapture log;
        Reload();

        EXPECT_EQ(mStore.GetKept(), c.kept);
        const bool kept = c.kept != KCPrefKept::kNothing;
        EXPECT_EQ(std::filesystem::exists(KeptPath(0)), kept);
        EXPECT_EQ(mStore.GetKeptPath(), kept ? KeptPath(0) : "");
        if (kept) {
            EXPECT_EQ(ReadBytes(KeptPath(0)), damaged);
        }
        if (c.kept == KCPrefKept::kDamagedKept) {
            EXPECT_EQ(mStore.GetHeader().musicVolume, 30);
            EXPECT_EQ(mStore.GetRecordTable(1)[0].name, L"Anna");
        } else {
            EXPECT_EQ(mStore.GetHeader().windowed, true);
            if (damaged.size() >= RecordAt(true, 1)) {
                EXPECT_EQ(mStore.GetRecordTable(1)[0].name, L"S01");
            }
        }
        // Every mend is logged; a sound file logs nothing.
        EXPECT_EQ(log.Lines().empty(), !kept);
        EXPECT_FALSE(mStore.HasSaveFailed());
        EXPECT_EQ(mStore.IsProfileLoaded(), c.profileLoaded);
        if (!c.profileLoaded) {
            EXPECT_EQ(mStore.GetProfile().name, L"unknown");
        }
        EXPECT_EQ(FileBytes().size(), c.savedSize);
        EXPECT_EQ(GetInt(FileBytes(), 32), mStore.GetHeader().currentProfile);
        c.check(mStore);

        // Every mend reached the file: the next start finds it sound and keeps nothing more. Until
        // the player has been told, each start offers to tell of the kept file; then none does.
        const size_t logged = log.Lines().size();
        Reload();
        EXPECT_EQ(mStore.GetKept(), c.kept);
        EXPECT_EQ(mStore.GetKeptPath(), kept ? KeptPath(0) : "");
        mStore.KeptFileTold();
        Reload();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
        EXPECT_FALSE(std::filesystem::exists(KeptPath(1)));
        EXPECT_EQ(log.Lines().size(), logged);
    }
}

// Each damaged or mended file gets a kept name of its own: an older kept file, the one most
// likely to hold what the player lost, is never replaced.
TEST_F(ProfileStore, KeptFilesAreNeverReplaced) {
    const Bytes older(3000, 0x11);
    std::filesystem::create_directories(Folder());
    std::ofstream(KeptPath(0), std::ios::binary)
        .write(reinterpret_cast<const char*>(older.data()), 3000);
    Bytes damaged(4000, 0x22);
    Bytes cut = FullFile({u"Mila", u"Oleg"}, 1);
    cut.resize(7780);
    Bytes otherVersion = FullFile({u"Mila"}, 0);
    PutInt(otherVersion, 16, 19);
    const struct {
        const char* name;
        const Bytes* file;
        std::string kept;  // its kept name; empty when nothing is kept
    } starts[] = {
        {"a damaged file", &damaged, KeptPath(1)},
        {"a cut file", &cut, KeptPath(2)},
        {"a sound file", nullptr, ""},
        // A start cut short after its copy: the same bytes are kept once.
        {"the same cut file again", &cut, KeptPath(2)},
        {"a file of another version", &otherVersion, KeptPath(3)},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        if (start.file != nullptr) {
            WriteBytes(*start.file);
        }
        Reload();
        EXPECT_EQ(mStore.GetKeptPath(), start.kept);
        if (start.file != nullptr) {
            EXPECT_EQ(ReadBytes(start.kept), *start.file);
        }
        mStore.KeptFileTold();
        EXPECT_FALSE(std::filesystem::exists(PrefPath() + ".bad.tmp"));
    }
    EXPECT_EQ(ReadBytes(KeptPath(0)), older);
    EXPECT_EQ(ReadBytes(KeptPath(1)), damaged);
    EXPECT_EQ(ReadBytes(KeptPath(2)), cut);
    EXPECT_FALSE(std::filesystem::exists(KeptPath(4)));

    // A free name below the taken ones is used first.
    std::filesystem::remove(KeptPath(1));
    WriteBytes(damaged);
    Reload();
    EXPECT_EQ(mStore.GetKeptPath(), KeptPath(1));
}

// Runs the body in a child process in which no hard link can be made, as on a file system
// without them: the body's result is the child's exit code, 2 when links were not refused.
int InChildWithoutLinks(const std::function<int()>& body) {
    return InChildWithSyscallFilter(
        {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
#ifdef SYS_link
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_link, 2, 0),
#else
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 2, 0),
#endif
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_linkat, 1, 0),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        },
        [] { return link("/proc/self/exe", "/nowhere") == -1 && errno == EPERM; }, body);
}

// A damaged file is kept by a copy, which needs no hard link: where none can be made, it is kept
// all the same, "pref.dat" stays in place until the save replaces it, and the start tells of the
// kept file.
TEST_F(ProfileStore, WhereNoLinkCanBeMadeADamagedFileIsKeptByACopy) {
    const Bytes damaged(4000, 0x22);
    WriteBytes(damaged);
    const int code = InChildWithoutLinks([&] {
        Reload();
        return mStore.GetKept() != KCPrefKept::kDamagedKept       ? 3
               : mStore.GetKeptPath() != KeptPath(0)              ? 4
               : ReadBytes(KeptPath(0)) != damaged                ? 5
               : !HasPrefHeader(FileBytes())                      ? 6
               : std::filesystem::exists(PrefPath() + ".bad.tmp") ? 7
                                                                  : 0;
    });
    EXPECT_EQ(code, 0);
}

// A damaged file stays "pref.dat" while no save can replace it: its bytes are never offered as
// slots, neither before nor after the player has closed its box, as a row of the list or as the
// player chosen there.
TEST_F(ProfileStore, ADamagedFileNotYetReplacedOffersNoSlots) {
    Bytes damaged = FullFile({u"Mila", u"Oleg"}, 0);
    damaged[7] ^= 0x01;
    WriteBytes(damaged);
    BlockWithFolder(PrefPath() + ".tmp");
    Reload();
    ASSERT_EQ(mStore.GetKept(), KCPrefKept::kDamagedKept);
    EXPECT_TRUE(mStore.HasSaveFailed());
    EXPECT_EQ(FileBytes(), damaged);
    EXPECT_FALSE(mStore.LoadProfile(0));
    EXPECT_FALSE(mStore.IsProfileLoaded());

    mStore.NewProfile(L"Bob");
    mStore.GetProfile().highestLevel = 12;
    mStore.KeptFileTold();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    EXPECT_EQ(FileBytes(), damaged);
    std::vector<KCPlayerProfile> held;
    EXPECT_EQ(mStore.ListHeldProfiles(held), 0);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].name, L"Bob");
    mStore.LoadProfile(0);
    EXPECT_EQ(mStore.GetProfile().name, L"Bob");
    EXPECT_EQ(mStore.GetProfile().highestLevel, 12);
    std::filesystem::remove_all(PrefPath() + ".tmp");
}

// A damaged file is kept as a file of its own before anything else is written: a backup copied
// into "pref.dat" in place (as cp writes into the file it finds) never reaches the kept one,
// whether the run goes on with failing saves and the damaged file's box up, or was killed before
// its first save replaced the file.
TEST_F(ProfileStore, AKeptDamagedFileIsAFileOfItsOwn) {
    const Bytes damaged(4000, 0x22);
    const Bytes backup = FullFile({u"Ann"}, 0);
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed before its first save" : "saves failing");
        std::filesystem::remove_all(Folder());
        WriteBytes(damaged);
        BlockWithFolder(PrefPath() + ".tmp");
        Reload();
        ASSERT_EQ(mStore.GetKeptPath(), KeptPath(0));
        ASSERT_EQ(FileBytes(), damaged);
        std::filesystem::remove_all(PrefPath() + ".tmp");
        if (killed) {
            mStore.Reset();
        }
        WriteBytes(backup);
        EXPECT_EQ(ReadBytes(KeptPath(0)), damaged);
        // The run goes on, or the next start comes: the backup is played, and the damaged file
        // is still where the box says.
        if (killed) {
            Reload();
        } else {
            mStore.Save();
        }
        EXPECT_EQ(mStore.GetProfile().name, L"Ann");
        EXPECT_EQ(ReadBytes(KeptPath(0)), damaged);
        EXPECT_EQ(mStore.GetKeptPath(), killed ? "" : KeptPath(0));
    }
}

// Runs a step once, from within the save's next step of writing a file.
std::function<void()> gOnNextStep;
void RunOnNextStep() {
    if (gOnNextStep) {
        const std::function<void()> step = std::move(gOnNextStep);
        gOnNextStep = nullptr;
        step();
    }
}

// "pref.dat" deleted while the game runs: there is nothing to lose there, and the save writes
// every player this run knows at once, as the list shows them meanwhile.
TEST_F(ProfileStore, ADeletedFileCostsNoPlayer) {
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "the last save" : "a save in the run");
        WriteBytes(FullFile({u"Ann", u"Ben"}, 0));
        Reload();
        mStore.GetProfile().highestLevel = 30;
        std::filesystem::remove(PrefPath());
        std::vector<KCPlayerProfile> held;
        EXPECT_EQ(mStore.ListHeldProfiles(held), 0);
        ASSERT_EQ(held.size(), 2u);
        EXPECT_EQ(held[1].name, L"Ben");
        EXPECT_TRUE(atEnd ? mStore.SaveAtEnd() : mStore.Save());
        ExpectAnnAt30AndBenStored();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    }
}

// A copy into "pref.dat" has only begun (cp empties the file first), met by a save in the run, by
// the last save, or while a save writes its new file: the file is left to the copy, and the run's
// players are saved beside it and told. Once the copy has landed, the next save keeps the copied
// file as a file found and writes the run's players as "pref.dat": both are kept, and a later
// start tells the file found, not the file saved aside, whose players "pref.dat" holds.
TEST_F(ProfileStore, AnEmptiedFileIsLeftToTheCopyUnderWay) {
    namespace fs = std::filesystem;
    const Bytes copied = FullFile({u"Carol", u"Dave"}, 1);
    const std::string saved = PrefKeptName(PrefPath(), 0, KCPrefKeptFamily::kSaved);
    const struct {
        const char* name;
        bool atEnd;
        bool whileWriting;
    } rows[] = {
        {"a save in the run", false, false},
        {"the last save", true, false},
        {"emptied while the save writes", false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        fs::remove(saved);
        WriteBytes(FullFile({u"Ann", u"Ben"}, 0));
        Reload();
        mStore.GetProfile().highestLevel = 30;
        if (row.whileWriting) {
            gOnNextStep = [this] { WriteBytes({}); };
            gPrefSaveProbe = RunOnNextStep;
        } else {
            WriteBytes({});
        }
        EXPECT_TRUE(row.atEnd ? mStore.SaveAtEnd() : mStore.Save());
        gPrefSaveProbe = nullptr;
        EXPECT_TRUE(FileBytes().empty());
        EXPECT_EQ(mStore.GetSavedAsidePath(), saved);
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kSavedAside);
        EXPECT_EQ(mStore.GetKeptPath(), saved);
        const Bytes aside = ReadBytes(saved);
        ASSERT_EQ(aside.size(), SlotAt(2));
        EXPECT_EQ(GetInt(aside, SlotAt(0) + 292), 30);
        EXPECT_EQ(aside[SlotAt(1)], 'B');

        // The copy lands; the next save keeps it and writes the run's players.
        WriteBytes(copied);
        EXPECT_TRUE(mStore.Save());
        EXPECT_EQ(ReadBytes(FoundPath(0)), copied);
        ExpectAnnAt30AndBenStored();
        EXPECT_TRUE(mStore.GetSavedAsidePath().empty());
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kFoundKept);
        Reload();
        EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));
        mStore.KeptFileTold();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
        EXPECT_EQ(GetInt(ReadBytes(saved), SlotAt(0) + 292), 30);
    }
}

// Saves meet a copy into "pref.dat" under way: the run keeps one file of its profiles beside it,
// brought up to date by each. A file the run still finds empty kCopyStartMs after it first did is
// no copy (a shell redirect from a missing file leaves it so for good): the next save writes the
// run's players into it, and the file saved aside, whose players "pref.dat" now holds, stays
// but is told neither in the run nor at a later start.
TEST_F(ProfileStore, ARunKeepsOneFileBesideACopyAndWritesAFileLeftEmpty) {
    Plat::ManualClock clock;
    Plat::ScopedClock scoped(clock);
    const std::string saved = PrefKeptName(PrefPath(), 0, KCPrefKeptFamily::kSaved);
    WriteBytes(FullFile({u"Ann", u"Ben"}, 0));
    Reload();
    WriteBytes({});
    for (int save = 0; save < 5; ++save) {
        SCOPED_TRACE(save);
        mStore.GetProfile().highestLevel = 26 + save;
        EXPECT_TRUE(mStore.Save());
        EXPECT_EQ(mStore.GetSavedAsidePath(), saved);
        EXPECT_EQ(GetInt(ReadBytes(saved), SlotAt(0) + 292), 26 + save);
        clock.Advance(KCProfileStore::kCopyStartMs / 5 - 1);
    }
    EXPECT_TRUE(FileBytes().empty());
    EXPECT_FALSE(std::filesystem::exists(PrefKeptName(PrefPath(), 1, KCPrefKeptFamily::kSaved)));
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kSavedAside);

    clock.Advance(5);
    EXPECT_TRUE(mStore.Save());
    ExpectAnnAt30AndBenStored();
    EXPECT_TRUE(mStore.GetSavedAsidePath().empty());
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    Reload();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    EXPECT_EQ(GetInt(ReadBytes(saved), SlotAt(0) + 292), 30);
}

// The run meets a copy into "pref.dat" under way and ends before a save writes "pref.dat": killed
// between two saves, or with a last save that meets the copy too (the end signal). The copy lands
// afterwards, or the file stays empty. Every later start tells the file saved aside, which holds
// the run's players as its last save left them, until its box is closed, and plays what
// "pref.dat" holds meanwhile: no player of either file is lost.
TEST_F(ProfileStore, ProgressSavedBesideACopyIsToldAtEveryLaterStartUntilItsBoxIsClosed) {
    namespace fs = std::filesystem;
    const Bytes copied = FullFile({u"Carol", u"Dave"}, 1);
    const std::string saved = PrefKeptName(PrefPath(), 0, KCPrefKeptFamily::kSaved);
    const struct {
        const char* name;
        bool lastSave;  // a second save, the run's last, meets the copy too
        bool lands;
    } rows[] = {
        {"killed between two saves, the copy lands", false, true},
        {"the last save meets the copy, which lands", true, true},
        {"killed between two saves, the file left empty", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        fs::remove(saved);
        WriteBytes(FullFile({u"Ann", u"Ben"}, 0));
        Reload();
        WriteBytes({});
        mStore.GetProfile().highestLevel = 29;
        ASSERT_TRUE(mStore.Save());
        mStore.GetProfile().highestLevel = 30;
        if (row.lastSave) {
            ASSERT_TRUE(mStore.SaveAtEnd());
        }
        mStore.Reset();  // the run is over: nothing more is saved
        if (row.lands) {
            WriteBytes(copied);
        }
        // A box not closed (the run ends before it) is told at the next start again.
        for (int start = 0; start < 2; ++start) {
            Reload();
            EXPECT_EQ(mStore.GetKept(), KCPrefKept::kSavedLeft);
            EXPECT_EQ(mStore.GetKeptPath(), saved);
            EXPECT_EQ(mStore.GetProfile().name, row.lands ? L"Dave" : L"unknown");
        }
        mStore.KeptFileTold();
        Reload();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
        const Bytes aside = ReadBytes(saved);
        ASSERT_EQ(aside.size(), SlotAt(2));
        EXPECT_EQ(GetInt(aside, SlotAt(0) + 292), row.lastSave ? 30 : 29);
        EXPECT_EQ(aside[SlotAt(1)], 'B');
        std::vector<KCPlayerProfile> stored;
        mStore.ListProfiles(stored);
        EXPECT_EQ(stored.size(), row.lands ? 2u : 0u);
        EXPECT_FALSE(fs::exists(PrefKeptName(PrefPath(), 1, KCPrefKeptFamily::kSaved)));
    }
}

// A damaged file reached through a link at "pref.dat" is kept as a file of its own name, so that
// a start that finds it again, no save having replaced the link, keeps it once.
TEST_F(ProfileStore, ADamagedFileBehindALinkIsKeptOnce) {
    const Bytes damaged(4000, 0x22);
    const std::string elsewhere = mTemp.Path() + "/elsewhere.dat";
    std::ofstream(elsewhere, std::ios::binary)
        .write(reinterpret_cast<const char*>(damaged.data()),
               static_cast<std::streamsize>(damaged.size()));
    std::filesystem::create_directories(Folder());
    std::filesystem::create_symlink(elsewhere, PrefPath());
    BlockWithFolder(PrefPath() + ".tmp");
    for (int start = 0; start < 2; ++start) {
        Reload();
        EXPECT_EQ(mStore.GetKeptPath(), KeptPath(0));
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(KeptPath(0))));
    EXPECT_EQ(ReadBytes(KeptPath(0)), damaged);
    EXPECT_FALSE(std::filesystem::exists(KeptPath(1)));
    std::filesystem::remove_all(PrefPath() + ".tmp");
}

// "pref.dat" is replaced while the game runs (a backup restored by a rename or copied over it),
// before a save or while the save writes its new file. Any save, in the run or at its end, keeps
// the file found under a name that does not call it damaged and writes the run's players; the
// player is told of the kept file in the run, or at the next start when the run ends first.
// Nothing of either file is written over.
TEST_F(ProfileStore, AFileReplacedWhileTheGameRunsIsKeptAndTheRunsPlayersWritten) {
    const Bytes ours = FullFile({u"Ann", u"Ben"}, 0);
    const Bytes found = FullFile({u"Carol", u"Dave"}, 1);
    const struct {
        const char* name;
        bool atEnd;
        bool whileWriting;
        bool byCopy;
    } rows[] = {
        {"a save in the run, by a rename", false, false, false},
        {"a save in the run, by a copy", false, false, true},
        {"a save in the run, replaced while it writes", false, true, false},
        {"the last save, by a copy", true, false, true},
        {"the last save, replaced while it writes", true, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        WriteBytes(ours);
        Reload();
        mStore.GetProfile().highestLevel = 30;
        const auto replace = [&] { row.byCopy ? WriteBytes(found) : ReplaceByRename(found); };
        if (row.whileWriting) {
            gOnNextStep = replace;
            gPrefSaveProbe = RunOnNextStep;
        } else {
            replace();
        }
        Zest::LogCapture log;
        EXPECT_TRUE(row.atEnd ? mStore.SaveAtEnd() : mStore.Save());
        gPrefSaveProbe = nullptr;
        EXPECT_TRUE(log.Contains(PrefPath() + " was replaced while the game ran"));
        EXPECT_EQ(ReadBytes(FoundPath(0)), found);
        EXPECT_FALSE(std::filesystem::exists(KeptPath(0)));
        EXPECT_EQ(mStore.GetProfile().name, L"Ann");
        ExpectAnnAt30AndBenStored();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kFoundKept);
        EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));
        Reload();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kFoundKept);
        EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));
        mStore.KeptFileTold();
        Reload();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    }
}

// A file found cut short (at 40 bytes, inside its tables, inside its first or its second slot, as
// a copy stopped by a full disk leaves it) or not of the game's costs no player of the run: it is
// kept as it is and the run's players are written. It is told as one whose whole players can be
// played when it holds any, and it does: renamed to "pref.dat", a start plays them; else as one
// that cannot be played.
TEST_F(ProfileStore, AFileFoundCutShortIsKeptAsItIsAndCostsNoPlayer) {
    const Bytes two = FullFile({u"Carol", u"Dave"}, 1);
    std::vector<std::u16string> sixteen = {u"Carol", u"Dave"};
    for (char16_t more = u'a'; more < u'a' + 14; ++more) {
        sixteen.push_back(std::u16string(1, more));
    }
    const Bytes many = FullFile(sixteen, 1);
    const struct {
        const char* name;
        const Bytes* whole;  // none: a file not of the game's
        size_t size;
        bool atEnd;
        size_t playable;  // the players a start on it plays
    } rows[] = {
        {"cut at 40 bytes", &two, 40, false, 0},
        {"cut inside the tables", &two, 7000, false, 0},
        {"cut inside the first slot", &two, 8192, false, 0},
        {"cut inside the second slot", &two, SlotAt(1) + 500, false, 1},
        {"cut inside the second slot, the last save", &two, SlotAt(1) + 500, true, 1},
        {"a copy stopped by a full disk", &many, 20480, false, 14},
        {"not of the game's", nullptr, 9000, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        WriteBytes(FullFile({u"Ann", u"Ben"}, 0));
        Reload();
        mStore.GetProfile().highestLevel = 30;
        Bytes cut = row.whole == nullptr ? Bytes(row.size, 0x22) : *row.whole;
        cut.resize(row.size);
        WriteBytes(cut);
        EXPECT_TRUE(row.atEnd ? mStore.SaveAtEnd() : mStore.Save());
        EXPECT_EQ(ReadBytes(FoundPath(0)), cut);
        EXPECT_FALSE(std::filesystem::exists(KeptPath(0)));
        ExpectAnnAt30AndBenStored();
        const KCPrefKept kind =
            row.playable > 0 ? KCPrefKept::kFoundPart : KCPrefKept::kFoundUnplayable;
        EXPECT_EQ(mStore.GetKept(), kind);
        Reload();
        EXPECT_EQ(mStore.GetKept(), kind);
        EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));

        // What the box says of it: renamed to "pref.dat", a start plays its whole players.
        std::filesystem::rename(FoundPath(0), PrefPath());
        Reload();
        std::vector<KCPlayerProfile> stored;
        mStore.ListProfiles(stored);
        ASSERT_EQ(stored.size(), row.playable);
        if (row.playable > 0) {
            EXPECT_EQ(stored[0].name, L"Carol");
        }
    }
}

// A file found in place at the run's end that holds everything the run would write (its players
// and its scores) stays "pref.dat", set aside under no other name: a backup moved in while the
// box of a damaged file is up, or one that holds the run's players as they are. A kept file that
// the run is yet to tell is recorded in it, and the next start tells that one.
TEST_F(ProfileStore, AFileFoundThatHoldsAllOfTheRunStaysInPlace) {
    const struct {
        const char* name;
        Bytes start;
        Bytes found;
        std::string untold;  // the kept file the next start tells
    } rows[] = {
        {"a damaged file's box up", Bytes(4000, 0x22), FullFile({u"Carol"}, 0), KeptPath(0)},
        {"the run's players unchanged", FullFile({u"Ann", u"Ben"}, 0),
         FullFile({u"Ann", u"Ben", u"Cleo"}, 2), ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        WriteBytes(row.start);
        Reload();
        ReplaceByRename(row.found);
        EXPECT_TRUE(mStore.SaveAtEnd());
        EXPECT_FALSE(std::filesystem::exists(FoundPath(0)));
        Bytes recorded = row.found;
        PutInt(recorded, 36, row.untold.empty() ? 0 : -1);
        EXPECT_EQ(FileBytes(), recorded);
        Reload();
        EXPECT_EQ(mStore.GetKeptPath(), row.untold);
        EXPECT_EQ(mStore.GetProfile().name, row.untold.empty() ? L"Cleo" : L"Carol");
    }
}

// A file found at the end that has the game's header but is cut inside its tables is read only as
// far as it goes when the store asks whether it holds all of the run: cut behind the row with the
// run's new score it holds it, and stays; cut inside that row it lacks it, and is kept as found
// while the run's file is written.
TEST_F(ProfileStore, AFileFoundCutInsideItsTablesIsReadAsFarAsItGoes) {
    const struct {
        const char* name;
        size_t size;
        bool stays;
    } rows[] = {
        {"cut behind the row", RecordAt(true, 1) + 10, true},
        {"cut inside the row", RecordAt(true, 0) + 100, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RemoveKeptFiles();
        std::filesystem::remove(PrefPath());
        Reload();
        ASSERT_EQ(mStore.InsertRecord(1, L"Zed", 99999), 0);
        Bytes cut = HeaderFile(0, 30, 60, 0, 0, -1);
        PutRecord(cut, true, 0, u"Zed", 99999);
        cut.resize(row.size);
        ReplaceByRename(cut);
        EXPECT_TRUE(mStore.SaveAtEnd());
        EXPECT_EQ(std::filesystem::exists(FoundPath(0)), !row.stays);
        EXPECT_EQ(FileBytes() == cut, row.stays);
        Reload();
        EXPECT_EQ(mStore.GetRecordTable(1)[0].name, L"Zed");
    }
}

// Four restores at four starts, no box closed: each start keeps the file found at its end, and
// the next start tells all four, the one kept first first. After six, the first four are named
// and the rest told as lying in the folder. A header given more records than it holds keeps the
// first five, and their order.
TEST_F(ProfileStore, EveryUntoldKeptFileIsToldBeyondThree) {
    for (const int restores : {4, 6}) {
        SCOPED_TRACE(restores);
        RemoveKeptFiles();
        WriteBytes(FullFile({u"Ann"}, 0));
        for (int restore = 0; restore < restores; ++restore) {
            Reload();
            mStore.GetProfile().highestLevel = 10 + restore;
            const std::u16string other(1, static_cast<char16_t>(u'a' + restore));
            ReplaceByRename(FullFile({u"Carol", other}, 0));
            ASSERT_TRUE(mStore.SaveAtEnd());
        }
        Reload();
        for (int told = 0; told < 4; ++told) {
            EXPECT_EQ(mStore.GetKeptPath(), FoundPath(told));
            mStore.KeptFileTold();
        }
        if (restores > 4) {
            EXPECT_EQ(mStore.GetKept(), KCPrefKept::kMoreKept);
            EXPECT_EQ(mStore.GetKeptPath(), Folder() + "/");
            Reload();
            EXPECT_EQ(mStore.GetKept(), KCPrefKept::kMoreKept);
            mStore.KeptFileTold();
        }
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
        EXPECT_EQ(mStore.GetProfile().name, L"Ann");
        EXPECT_EQ(mStore.GetProfile().highestLevel, 9 + restores);
    }

    KCPrefHeader header;
    header.untoldKept = {7, 150, 0, 3, 120, 9, 11};
    Bytes bytes;
    EncodePrefHeader(header, bytes);
    ASSERT_EQ(bytes.size(), kPrefHeaderSize);
    EXPECT_EQ(DecodePrefHeader(bytes.data()).untoldKept, (std::vector<int32_t>{7, 150, 0, 3, 120}));
}

// Two kept files untold: a damaged file told (its box up, never closed), then a backup moved in
// while the run holds a player the backup lacks, and the session ends. Every later start tells
// both, the damaged file first, each until its box is closed. A file put in place during the run
// and read mended keeps the one the run was yet to tell too.
TEST_F(ProfileStore, EveryUntoldKeptFileStaysTold) {
    WriteBytes(Bytes(4000, 0x22));
    Reload();
    mStore.NewProfile(L"Bob");
    ReplaceByRename(FullFile({u"Carol"}, 0));
    EXPECT_TRUE(mStore.SaveAtEnd());
    for (int start = 0; start < 2; ++start) {
        Reload();
        EXPECT_EQ(mStore.GetKept(), KCPrefKept::kDamagedKept);
        EXPECT_EQ(mStore.GetKeptPath(), KeptPath(0));
        EXPECT_EQ(mStore.GetProfile().name, L"Bob");
    }
    mStore.KeptFileTold();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kFoundKept);
    EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));
    Reload();
    EXPECT_EQ(mStore.GetKeptPath(), FoundPath(0));
    mStore.KeptFileTold();
    Reload();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);

    RemoveKeptFiles();
    WriteBytes(Bytes(4000, 0x22));
    Reload();
    Bytes mended = FullFile({u"Mila"}, 0);
    PutInt(mended, SlotAt(0) + 292, 99);
    ReplaceByRename(mended);
    mStore.Save();
    EXPECT_EQ(mStore.GetProfile().name, L"Mila");
    EXPECT_EQ(mStore.GetKeptPath(), KeptPath(0));
    mStore.KeptFileTold();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kMendedCopied);
    EXPECT_EQ(mStore.GetKeptPath(), KeptPath(1));
}

// The cause of failing saves changes (a new file cannot be made; then the folder cannot be
// written): the failure of a new cause begins an episode, so that the player is told it; the same
// cause again does not.
TEST_F(ProfileStore, ANewCauseOfFailingSavesIsToldAnew) {
    WriteBytes(FullFile({u"Mila"}, 0));
    Reload();
    BlockWithFolder(PrefPath() + ".tmp");
    EXPECT_FALSE(mStore.Save());
    EXPECT_FALSE(mStore.Save());
    EXPECT_EQ(mStore.GetSaveFailureCause(), KCSaveFailureCause::kOther);
    EXPECT_EQ(mStore.GetSaveFailureEpisodes(), 1);
    std::filesystem::remove_all(PrefPath() + ".tmp");
    const int code = InChildWithReadOnlyFolder(Folder(), [this] {
        const bool saved = mStore.Save() || mStore.Save();
        return saved                                                                 ? 3
               : mStore.GetSaveFailureCause() != KCSaveFailureCause::kFolderReadOnly ? 4
               : mStore.GetSaveFailureEpisodes() != 2                                ? 5
                                                                                     : 0;
    });
    EXPECT_EQ(code, 0);
}

// The game's folder is moved away while the game runs and a copy of it made meanwhile, which
// holds this run's entry, put in its place: no save can be made there in this run, and the cause
// says that the folder was replaced, not merely that the save failed.
TEST_F(ProfileStore, AFolderReplacedWhileTheGameRunsIsTheCauseOfFailingSaves) {
    namespace fs = std::filesystem;
    WriteBytes(FullFile({u"Ann"}, 0));
    Reload();
    ASSERT_TRUE(fs::is_symlink(fs::symlink_status(Folder() + "/.holder")));
    fs::copy(Folder(), Folder() + ".copy",
             fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    fs::rename(Folder(), Folder() + ".moved");
    fs::rename(Folder() + ".copy", Folder());
    EXPECT_FALSE(mStore.Save());
    EXPECT_EQ(mStore.GetSaveFailureCause(), KCSaveFailureCause::kFolderReplaced);
    EXPECT_EQ(FileBytes(), FullFile({u"Ann"}, 0));
}

// The notice of a kept file travels in "pref.dat": the file written after a keep records the
// kept name until the player has been told, so a start tells exactly what its file records. A
// copy of the folder (new file times) tells what the folder itself would; a kept file touched after
// the notice, or a "pref.dat" deleted to start over, tells nothing.
TEST_F(ProfileStore, TheUntoldKeptFileTravelsInTheFile) {
    namespace fs = std::filesystem;
    const std::string copy = mTemp.Path() + "/copy";
    const auto startInCopy = [&] {
        fs::remove_all(copy);
        fs::create_directories(copy);
        // The running store's ".holder" entry names this process: a copy of a folder not in
        // use has none.
        fs::copy(mTemp.Path() + "/Korvel Games", copy + "/Korvel Games",
                 fs::copy_options::recursive | fs::copy_options::skip_symlinks);
        ScopedDataHome home(copy);
        Reload();
        const std::string kept = mStore.GetKeptPath();
        mStore.Reset();
        return kept;
    };
    WriteBytes(Bytes(4000, 0x22));
    Reload();
    ASSERT_EQ(mStore.GetKept(), KCPrefKept::kDamagedKept);
    EXPECT_EQ(GetInt(FileBytes(), 36), -1);  // kept name 0 not yet told
    // A start that ends before the box, in the folder or in a copy of it, tells it again.
    Reload();
    EXPECT_EQ(mStore.GetKeptPath(), KeptPath(0));
    EXPECT_EQ(startInCopy(), PrefKeptName(copy + "/Korvel Games/Pralin2/pref.dat", 0));

    Reload();
    mStore.KeptFileTold();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    EXPECT_EQ(GetInt(FileBytes(), 36), 0);
    fs::permissions(KeptPath(0), fs::perms::owner_read);  // a new status change time
    EXPECT_EQ(startInCopy(), "");
    Reload();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);

    // A file mended and copied aside, then "pref.dat" deleted before the next start.
    Bytes mended = FullFile({u"Mila"}, 0);
    PutInt(mended, SlotAt(0) + 292, 99);
    WriteBytes(mended);
    Reload();
    ASSERT_EQ(mStore.GetKeptPath(), KeptPath(1));
    fs::remove(PrefPath());
    Reload();
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    EXPECT_EQ(GetInt(FileBytes(), 36), 0);
}

// What the header's reserved field says: 0 in files that never used the field, a time of keeping
// in files of earlier versions, both nothing to tell; a record of a kept name tells that file
// while it is there, as damaged or mended by what it holds, or as a file found in place of the
// one a run wrote by the record's range; a second and a third record follow in the field's
// second and third bytes, told in that order. The next save writes the records of files still
// there.
TEST_F(ProfileStore, TheReservedFieldOfOlderFilesTellsNothing) {
    Bytes sound = FullFile({u"Mila"}, 0);
    std::filesystem::create_directories(Folder());
    std::ofstream(KeptPath(0)) << "damaged";
    for (const std::string& name : {KeptPath(3), FoundPath(0), FoundPath(3)}) {
        std::ofstream out(name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sound.data()),
                  static_cast<std::streamsize>(sound.size()));
    }
    const struct {
        int32_t field;
        KCPrefKept kept;
        std::string keptPath;
        int32_t written;
    } rows[] = {
        {0, KCPrefKept::kNothing, "", 0},
        {1767225600, KCPrefKept::kNothing, "", 0},                         // a time of 2026
        {static_cast<int32_t>(0x90000000u), KCPrefKept::kNothing, "", 0},  // beyond 2038
        {-1, KCPrefKept::kDamagedKept, KeptPath(0), -1},
        {-4, KCPrefKept::kMendedCopied, KeptPath(3), -4},
        {-3, KCPrefKept::kNothing, "", 0},  // kept name 2 is gone
        {-101, KCPrefKept::kFoundKept, FoundPath(0), -101},
        {-104, KCPrefKept::kFoundKept, FoundPath(3), -104},
        {-103, KCPrefKept::kNothing, "", 0},  // kept name 2 is gone
        {-201, KCPrefKept::kNothing, "", 0},  // beyond the kept names
        // Records 103 then 0 (bytes 255 - 103, 254 - 0), and 3, 2 (gone), 100 (bytes 252, 252,
        // 154): the first is told first, the gone one drops out.
        {static_cast<int32_t>(0xFFFFFE98u), KCPrefKept::kFoundKept, FoundPath(3),
         static_cast<int32_t>(0xFFFFFE98u)},
        {static_cast<int32_t>(0xFF9AFCFCu), KCPrefKept::kMendedCopied, KeptPath(3),
         static_cast<int32_t>(0xFFFF9AFCu)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        PutInt(sound, 36, row.field);
        WriteBytes(sound);
        Reload();
        EXPECT_EQ(mStore.GetKept(), row.kept);
        EXPECT_EQ(mStore.GetKeptPath(), row.keptPath);
        EXPECT_EQ(GetInt(FileBytes(), 36), row.written);
        EXPECT_FALSE(std::filesystem::exists(KeptPath(1)));  // nothing was mended
    }
}

// What a save cut short leaves at a temporary name (a file, a pipe, a link to a file elsewhere)
// is removed, never waited on or written through: the save and the copy go on as usual.
TEST_F(ProfileStore, LeftoversAtTheTemporaryNamesAreReplaced) {
    namespace fs = std::filesystem;
    const std::string outside = mTemp.Path() + "/outside";
    const Bytes outsideBytes(100, 0x5A);
    Bytes mended = FullFile({u"Mila"}, 0);
    PutInt(mended, SlotAt(0) + 292, 99);
    const std::string names[] = {PrefPath() + ".tmp", PrefPath() + ".bad.tmp"};
    const struct {
        const char* name;
        std::function<void(const std::string&)> leave;
    } leftovers[] = {
        {"a file", [](const std::string& at) { std::ofstream(at) << "half a save"; }},
        {"a pipe", [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
        {"a link", [&](const std::string& at) { fs::create_symlink(outside, at); }},
        {"an empty folder", [](const std::string& at) { fs::create_directory(at); }},
    };
    for (const std::string& at : names) {
        for (const auto& leftover : leftovers) {
            SCOPED_TRACE(at + ": " + leftover.name);
            TestSupport::Watchdog watchdog(20, leftover.name);
            RemoveKeptFiles();
            std::ofstream(outside, std::ios::binary)
                .write(reinterpret_cast<const char*>(outsideBytes.data()), 100);
            WriteBytes(mended);
            leftover.leave(at);
            Reload();
            EXPECT_FALSE(mStore.HasSaveFailed());
            EXPECT_EQ(mStore.GetKeptPath(), KeptPath(0));
            EXPECT_EQ(ReadBytes(KeptPath(0)), mended);
            EXPECT_EQ(GetInt(FileBytes(), SlotAt(0) + 292), 60);
            EXPECT_EQ(ReadBytes(outside), outsideBytes);
            for (const std::string& name : names) {
                EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
            }
        }
    }
}

// A folder that cannot be removed at a temporary name is named in the log as what stops the
// save, or the copy of a mended file (which then stays in place).
TEST_F(ProfileStore, AFolderThatStaysAtATemporaryNameIsNamedAsTheCause) {
    Bytes mended = FullFile({u"Mila"}, 0);
    PutInt(mended, SlotAt(0) + 292, 99);
    for (const std::string& at : {PrefPath() + ".tmp", PrefPath() + ".bad.tmp"}) {
        SCOPED_TRACE(at);
        RemoveKeptFiles();
        WriteBytes(mended);
        BlockWithFolder(at);
        Zest::LogCapture log;
        Reload();
        EXPECT_TRUE(mStore.HasSaveFailed());
        EXPECT_TRUE(log.Contains("cannot remove the folder " + at));
        EXPECT_EQ(FileBytes(), mended);
        std::filesystem::remove_all(at);
    }
}

TEST_F(ProfileStore, AnEmptyFileIsReplacedWithoutBackup) {
    WriteBytes({});
    Reload();
    EXPECT_FALSE(std::filesystem::exists(PrefPath() + ".bad"));
    EXPECT_EQ(FileBytes().size(), 7320u);
}

TEST_F(ProfileStore, AFileThatCannotBeReadIsLeftAlone) {
    std::filesystem::create_directories(PrefPath());
    Zest::LogCapture log;
    Reload();
    EXPECT_EQ(mStore.GetHeader().musicVolume, 30);
    EXPECT_TRUE(log.Contains("cannot read"));
    EXPECT_TRUE(log.Contains("pref.dat not saved"));
    EXPECT_TRUE(std::filesystem::is_directory(PrefPath()));
}

TEST_F(ProfileStore, LoadKeepsTablesAndProfileOfAGoodFile) {
    const Bytes file = FullFile({u"Mila", u"Oleg"}, 1);
    WriteBytes(file);
    Reload();
    EXPECT_EQ(FileBytes(), file);
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kNothing);
    ASSERT_TRUE(mStore.IsProfileLoaded());
    const KCPlayerProfile& profile = mStore.GetProfile();
    EXPECT_EQ(profile.name, L"Oleg");
    EXPECT_EQ(profile.highestLevel, 6);
    EXPECT_EQ(profile.bestScores[5], 500);
    EXPECT_EQ(profile.expert[5], 1);
    EXPECT_EQ(profile.awards[5][0], 1);
    EXPECT_EQ(profile.upgrades[3], 1);
    EXPECT_EQ(profile.bonusHints[4], 1);
    EXPECT_EQ(mStore.GetRecordTable(0)[13].score, 1000);
}

TEST_F(ProfileStore, NewProfileAppendsItsSlotAndBecomesCurrent) {
    mStore.Load();
    mStore.NewProfile(L"");
    EXPECT_EQ(mStore.GetProfile().name, L"unknown");
    EXPECT_TRUE(mStore.IsProfileLoaded());
    EXPECT_EQ(mStore.GetHeader().currentProfile, 0);
    mStore.GetProfile().highestLevel = 4;
    mStore.NewProfile(L"Zoe");

    const Bytes file = FileBytes();
    ASSERT_EQ(file.size(), 7320u + 2 * 920);
    EXPECT_EQ(GetInt(file, 32), 1);
    EXPECT_EQ(GetInt(file, SlotAt(0) + 292), 4);  // the first profile saved before the switch
    EXPECT_EQ(file[SlotAt(1)], 'Z');
    EXPECT_EQ(GetInt(file, SlotAt(1) + 292), 1);

    std::vector<KCPlayerProfile> profiles;
    mStore.ListProfiles(profiles);
    ASSERT_EQ(profiles.size(), 2u);
    EXPECT_EQ(profiles[1], mStore.GetProfile());
}

TEST_F(ProfileStore, LoadProfileSwitchesOnlyToCompleteSlots) {
    WriteBytes(FullFile({u"Mila", u"Oleg"}, 0));
    Reload();
    EXPECT_FALSE(mStore.LoadProfile(-1));
    EXPECT_FALSE(mStore.LoadProfile(2));
    EXPECT_EQ(mStore.GetProfile().name, L"Mila");
    EXPECT_TRUE(mStore.LoadProfile(1));
    EXPECT_EQ(mStore.GetProfile().name, L"Oleg");
    EXPECT_EQ(GetInt(FileBytes(), 32), 1);

    // A file cut behind the store's back costs no player: the rows are the run's, the one chosen
    // is played, and the save that follows keeps the cut file as it is and writes both players.
    Bytes cut = FileBytes();
    cut.resize(SlotAt(1) + 919);
    WriteBytes(cut);
    EXPECT_TRUE(mStore.LoadProfile(0));
    EXPECT_EQ(mStore.GetProfile().name, L"Mila");
    EXPECT_EQ(mStore.GetKept(), KCPrefKept::kFoundPart);  // Mila stands whole in it
    EXPECT_EQ(ReadBytes(FoundPath(0)), cut);
    std::vector<KCPlayerProfile> stored;
    mStore.ListProfiles(stored);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[1].name, L"Oleg");
    EXPECT_EQ(GetInt(FileBytes(), 32), 0);
}

struct DeleteCase {
    const char* name;
    int current;
    int deleted;
    int index;                        // the current index afterwards
    std::vector<std::wstring> slots;  // the names left in the file
};

TEST_F(ProfileStore, DeleteMovesTheSlotsAndFollowsTheCurrentProfile) {
    const DeleteCase cases[] = {
        {"before the current slot", 1, 0, 0, {L"Oleg", L"Pia"}},
        {"the current slot", 1, 1, 0, {L"Mila", L"Pia"}},
        {"after the current slot", 1, 2, 1, {L"Mila", L"Oleg"}},
        {"the last slot being current", 2, 2, 0, {L"Mila", L"Oleg"}},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(FullFile({u"Mila", u"Oleg", u"Pia"}, c.current));
        Reload();
        ASSERT_TRUE(mStore.DeleteProfile(c.deleted));

        EXPECT_EQ(mStore.GetHeader().currentProfile, c.index);
        std::vector<KCPlayerProfile> profiles;
        mStore.ListProfiles(profiles);
        ASSERT_EQ(profiles.size(), c.slots.size());
        for (size_t i = 0; i < profiles.size(); ++i) {
            EXPECT_EQ(profiles[i].name, c.slots[i]);
        }
        EXPECT_EQ(mStore.GetProfile(), profiles[static_cast<size_t>(c.index)]);
        EXPECT_EQ(GetInt(FileBytes(), 32), c.index);
        EXPECT_EQ(FileBytes().size(), 7320u + 2 * 920);
    }
}

// A file put in place that holds all of the run, its rows in another order, is read by the save
// that comes first: the row chosen from the run's rows is not deleted from the file's.
TEST_F(ProfileStore, DeleteAfterAFileFoundWithTheRunsPlayersInOtherRowsDeletesNothing) {
    Bytes ours = FullFile({u"Ann", u"Ben"}, 0);
    Bytes found = FullFile({u"Ben", u"Ann", u"Cleo"}, 0);
    // The same two players, slot for slot, in the found file's other rows.
    std::copy_n(ours.begin() + SlotAt(0), 920, found.begin() + SlotAt(1));
    std::copy_n(ours.begin() + SlotAt(1), 920, found.begin() + SlotAt(0));
    WriteBytes(ours);
    Reload();
    ReplaceByRename(found);
    EXPECT_FALSE(mStore.DeleteProfile(1));
    EXPECT_EQ(mStore.GetProfile().name, L"Ann");
    std::vector<KCPlayerProfile> stored;
    mStore.ListProfiles(stored);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1].name, L"Ann");
    EXPECT_EQ(GetInt(FileBytes(), 32), 1);
}

TEST_F(ProfileStore, DeleteKeepsAnUnsavedResetOfTheCurrentProfile) {
    WriteBytes(FullFile({u"Mila", u"Oleg"}, 1));
    Reload();
    mStore.ResetProgress();
    ASSERT_TRUE(mStore.DeleteProfile(0));
    EXPECT_EQ(mStore.GetProfile().name, L"Oleg");
    EXPECT_EQ(mStore.GetProfile().highestLevel, 1);
    EXPECT_EQ(GetInt(FileBytes(), SlotAt(0) + 292), 1);
}

TEST_F(ProfileStore, DeletingTheOnlySlotLeavesNoProfile) {
    WriteBytes(FullFile({u"Mila"}, 0));
    Reload();
    EXPECT_FALSE(mStore.DeleteProfile(-1));
    EXPECT_FALSE(mStore.DeleteProfile(1));
    ASSERT_TRUE(mStore.DeleteProfile(0));
    EXPECT_FALSE(mStore.IsProfileLoaded());
    EXPECT_EQ(mStore.GetProfile().name, L"unknown");
    EXPECT_EQ(mStore.GetHeader().currentProfile, -1);

    mStore.Save();
    const Bytes file = FileBytes();
    EXPECT_EQ(file.size(), 7320u);
    EXPECT_EQ(GetInt(file, 32), -1);
    EXPECT_FALSE(mStore.DeleteProfile(0));
}

TEST_F(ProfileStore, ResetProgressKeepsTheNameAndClearsTheRest) {
    WriteBytes(FullFile({u"Mila"}, 0));
    Reload();
    mStore.GetProfile().reserved2[3] = 9;
    mStore.ResetProgress();
    KCPlayerProfile expected;
    expected.name = L"Mila";
    EXPECT_EQ(mStore.GetProfile(), expected);
}

struct InsertCase {
    const char* name;
    bool survival;
    std::wstring player;
    int score;
    int row;
    // The table's rows afterwards: "*" is the new entry, the others keep their starting scores.
    const char* rows;
};

// The starting tables: "S01" 1400 down to "S14" 100, "C01" 14000 down to "C14" 1000.
KCHiScoreTable StartingRows(bool survival, const std::string& rows, const KCHiScoreRecord& entry) {
    KCHiScoreTable table;
    std::istringstream words(rows);
    std::string word;
    for (KCHiScoreRecord& record : table) {
        words >> word;
        if (word == "*") {
            record = entry;
            continue;
        }
        record.name = Zest::ToWideString(word);
        record.score = (survival ? 100 : 1000) * (15 - std::stoi(word.substr(1)));
    }
    return table;
}

TEST_F(ProfileStore, InsertRecordKeepsOneRowPerName) {
    const char* unchanged = "S01 S02 S03 S04 S05 S06 S07 S08 S09 S10 S11 S12 S13 S14";
    const InsertCase cases[] = {
        {"an equal score goes above", true, L"New", 1000, 4,
         "S01 S02 S03 S04 * S05 S06 S07 S08 S09 S10 S11 S12 S13"},
        {"a score of 0", true, L"New", 0, 14, unchanged},
        {"a negative score", true, L"New", -5, 14, unchanged},
        {"below row 13", true, L"New", 99, 14, unchanged},
        {"equal to row 13", true, L"New", 100, 13,
         "S01 S02 S03 S04 S05 S06 S07 S08 S09 S10 S11 S12 S13 *"},
        {"the same name below the place", true, L"S10", 1250, 2,
         "S01 S02 * S03 S04 S05 S06 S07 S08 S09 S11 S12 S13 S14"},
        {"the same name at the place", false, L"C05", 10500, 4,
         "C01 C02 C03 C04 * C06 C07 C08 C09 C10 C11 C12 C13 C14"},
        {"the same name above the place", true, L"S02", 900, 14, unchanged},
        {"a long name is cut", true, std::wstring(200, L'x'), 5000, 0,
         "* S01 S02 S03 S04 S05 S06 S07 S08 S09 S10 S11 S12 S13"},
    };
    const std::string careerRows = "C01 C02 C03 C04 C05 C06 C07 C08 C09 C10 C11 C12 C13 C14";
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(FullFile({}, -1));
        Reload();
        EXPECT_EQ(mStore.InsertRecord(c.survival ? 1 : 0, c.player, c.score), c.row);

        const KCHiScoreRecord entry{c.player.substr(0, 127), c.score};
        for (const bool survival : {true, false}) {
            const KCHiScoreTable expected =
                survival == c.survival
                    ? StartingRows(survival, c.rows, entry)
                    : StartingRows(survival, survival ? unchanged : careerRows, entry);
            const KCHiScoreTable& table = mStore.GetRecordTable(survival ? 1 : 0);
            for (size_t row = 0; row < expected.size(); ++row) {
                EXPECT_EQ(table[row].name, expected[row].name) << "row " << row;
                EXPECT_EQ(table[row].score, expected[row].score) << "row " << row;
            }
        }
    }
}

TEST_F(ProfileStore, CyrillicNamesRoundTrip) {
    const std::wstring name = L"\u0418\u0432\u0430\u043d_\u041f\u0451\u0442\u0440";
    mStore.Load();
    mStore.NewProfile(name);
    mStore.InsertRecord(1, name, 99999);
    mStore.Save();

    const Bytes file = FileBytes();
    EXPECT_EQ(file[SlotAt(0)], 0x18);
    EXPECT_EQ(file[SlotAt(0) + 1], 0x04);
    EXPECT_EQ(file[RecordAt(true, 0) + 1], 0x04);
    Reload();
    EXPECT_EQ(mStore.GetProfile().name, name);
    EXPECT_EQ(mStore.GetRecordTable(1)[0].name, name);
}

TEST_F(ProfileStore, NamesBeyondTheBasicPlaneAreStoredAsPairsAndNeverSplit) {
    EXPECT_EQ(ToPrefName(L"a\U0001F600"), std::wstring(L"a\xD83D\xDE00"));
    const std::wstring cut = ToPrefName(std::wstring(126, L'a') + L"\U0001F600");
    EXPECT_EQ(cut, std::wstring(126, L'a'));
    EXPECT_EQ(ToPrefName(std::wstring(L"ab\0cd", 5)), L"ab");
}

}  // namespace
}  // namespace ProfileTest
