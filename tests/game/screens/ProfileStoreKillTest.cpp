// Saves that are cut short: a child process is killed in the middle of its saves, and a save
// into a folder that cannot be written fails. Either way the file on disk is a whole file.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

#include <gtest/gtest.h>

#include "framework/app/Log.h"
#include "game/screens/PrefFile.h"
#include "game/screens/ProfileStore.h"
#include "tests/game/screens/ProfileStoreFixture.h"

namespace ProfileTest {
namespace {

// The file as it stands at each step of the reference run.
std::vector<Bytes>* gSteps = nullptr;
std::string gReferenceFile;
// The child's step to stop at, its step count and the pipe it reports on.
int gStopAt = 0;
int gStepCount = 0;
int gReportPipe = -1;

void RecordStep() {
    std::ifstream in(gReferenceFile, std::ios::binary);
    gSteps->emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void StopAtChosenStep() {
    if (++gStepCount != gStopAt) {
        return;
    }
    const char ready = 'k';
    if (write(gReportPipe, &ready, 1) != 1) {
        _exit(4);
    }
    for (;;) {
        pause();
    }
}

class ProfileStoreKill : public StoreTest {
protected:
    // Hundreds of saves each flush their file; in memory the flushes cost nothing.
    static void SetUpTestSuite() {
        if (std::filesystem::is_directory("/dev/shm")) {
            setenv("TMPDIR", "/dev/shm", 1);
        }
    }

    // Runs the saves in a child that stops at step gStopAt and is killed there.
    void KillAtChosenStep(const std::function<void(KCProfileStore&)>& saves) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(report[0]);
            gReportPipe = report[1];
            gStepCount = 0;
            gPrefSaveProbe = StopAtChosenStep;
            KCProfileStore store;
            saves(store);
            _exit(3);  // the chosen step never came
        }
        close(report[1]);
        char ready = 0;
        const bool reported = read(report[0], &ready, 1) == 1;
        close(report[0]);
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(reported);
        ASSERT_TRUE(WIFSIGNALED(status));
    }

    // The saves of a growing store: the start's save, then for each new player the two saves of
    // NewProfile and one after a day's result.
    void RunSaves(KCProfileStore& store) {
        store.SetLocTable(&mLoc);
        store.Load();
        for (int player = 0; player < 4; ++player) {
            const std::wstring name = L"Player" + std::to_wstring(player);
            store.NewProfile(name);
            KCPlayerProfile& profile = store.GetProfile();
            profile.highestLevel = 2 + player;
            profile.bestScores.fill(1000 + player);
            profile.awards[1].fill(1);
            store.InsertRecord(1, name, 5000 + player);
            store.Save();
        }
    }
};

// From a sound file; from one with a value to mend in a slot that is not the current one, so that
// the copy kept of it is cut short too; and from a damaged file, which stays "pref.dat" until the
// start's save replaces it: a kill before then leaves it to be kept and told again, once.
TEST_F(ProfileStoreKill, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    Bytes mended = FullFile({u"Mila", u"Oleg"}, 0);
    PutInt(mended, SlotAt(1) + 292, 99);
    const struct {
        const char* name;
        Bytes start;
        KCPrefKept kept;  // what every next start tells
        int32_t music;
        int randomMoments;  // after the start's save the damaged row runs as the sound one
    } starts[] = {
        {"a sound file", FullFile({u"Mila"}, 0), KCPrefKept::kNothing, 77, 200},
        {"a mended file", mended, KCPrefKept::kMendedCopied, 77, 200},
        {"a damaged file", Bytes(4000, 0x22), KCPrefKept::kDamagedKept, 30, 60},
    };
    const std::string kept = PrefKeptName(PrefPath(), 0);
    std::mt19937 random(20261214);
    for (const auto& start : starts) {
        SCOPED_TRACE(start.name);
        std::vector<Bytes> steps;
        gSteps = &steps;
        gReferenceFile = PrefPath();
        // The stores below lock the folder, so the fixture's lets go of it.
        mStore.Reset();
        FreeEveryKeptName(PrefPath());
        WriteBytes(start.start);
        {
            KCProfileStore reference;
            gPrefSaveProbe = RecordStep;
            RunSaves(reference);
            gPrefSaveProbe = nullptr;
        }
        // Between any two steps the file is whole (or still the damaged one), and it changes at
        // most once per save (the start's, then three per player).
        ASSERT_GT(steps.size(), 100u);
        size_t changes = 0;
        for (size_t step = 0; step < steps.size(); ++step) {
            if (steps[step] == start.start && !HasPrefHeader(start.start)) {
                continue;
            }
            ASSERT_TRUE(HasPrefHeader(steps[step]));
            ASSERT_GE(steps[step].size(), 7320u);
            ASSERT_EQ((steps[step].size() - 7320) % 920, 0u);
            changes += step > 0 && steps[step] != steps[step - 1];
        }
        EXPECT_LE(changes, 13u);

        // Every step up to the start's save replacing the file, then moments at random.
        std::vector<int> moments;
        for (size_t step = 0; step < steps.size() && (step == 0 || steps[step - 1] == steps[0]);
             ++step) {
            moments.push_back(static_cast<int>(step) + 1);
        }
        std::uniform_int_distribution<int> moment(1, static_cast<int>(steps.size()));
        for (int run = 0; run < start.randomMoments; ++run) {
            moments.push_back(moment(random));
        }
        for (const int stopAt : moments) {
            gStopAt = stopAt;
            SCOPED_TRACE("killed at step " + std::to_string(gStopAt));
            mStore.Reset();
            FreeEveryKeptName(PrefPath());
            WriteBytes(start.start);
            ASSERT_NO_FATAL_FAILURE(
                KillAtChosenStep([this](KCProfileStore& store) { RunSaves(store); }));

            // The file is exactly the one the uninterrupted run had at that step.
            ASSERT_EQ(FileBytes(), steps[static_cast<size_t>(gStopAt - 1)]);
            Reload();
            EXPECT_TRUE(mStore.IsProfileLoaded() || start.kept == KCPrefKept::kDamagedKept);
            EXPECT_EQ(mStore.GetHeader().musicVolume, start.music);
            // The file as it was read is kept once, whether the killed start's keeping was whole,
            // cut short or never begun, and the start tells of it.
            EXPECT_EQ(mStore.GetKept(), start.kept);
            const bool keeps = start.kept != KCPrefKept::kNothing;
            EXPECT_EQ(std::filesystem::exists(kept), keeps);
            EXPECT_EQ(mStore.GetKeptPath(), keeps ? kept : "");
            if (keeps) {
                EXPECT_EQ(ReadBytes(kept), start.start);
            }
            EXPECT_FALSE(std::filesystem::exists(PrefKeptName(PrefPath(), 1)));
            // The next save goes over what the killed one left behind, its temporary included: a
            // save has one temporary name, so kills never pile up files.
            EXPECT_TRUE(mStore.Save());
            EXPECT_FALSE(std::filesystem::exists(PrefPath() + ".tmp"));
            EXPECT_FALSE(std::filesystem::exists(PrefPath() + ".bad.tmp"));
        }
    }
}

TEST_F(ProfileStoreKill, ASaveThatCannotWriteKeepsTheOldFile) {
    const Bytes file = FullFile({u"Mila"}, 0);
    WriteBytes(file);
    Reload();
    mStore.GetProfile().highestLevel = 30;

    // The temporary name is taken by a folder that is not empty.
    BlockWithFolder(PrefPath() + ".tmp");
    {
        Zest::LogCapture log;
        EXPECT_FALSE(mStore.Save());
        EXPECT_EQ(log.Lines().size(), 1u);
    }
    EXPECT_EQ(FileBytes(), file);
    std::filesystem::remove_all(PrefPath() + ".tmp");

    // The folder is read-only; the save runs in a child that cannot override permissions.
    const int code = InChildWithReadOnlyFolder(Folder(), [this] {
        Zest::LogCapture log;
        const bool saved = mStore.Save();
        // The player is told that the folder cannot be written.
        const bool told = mStore.GetSaveFailureCause() == KCSaveFailureCause::kFolderReadOnly;
        return saved ? 3 : log.Lines().size() != 1 ? 4 : told ? 0 : 5;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(FileBytes(), file);
    EXPECT_EQ(mStore.GetProfile().highestLevel, 30);  // the store goes on in memory

    EXPECT_TRUE(mStore.Save());
    EXPECT_EQ(GetInt(FileBytes(), SlotAt(0) + 292), 30);
}

// The game's folder cannot be made, its parent being read-only: the cause the player is told is
// the folder that cannot be written, and the log says which folder could not be made.
TEST_F(ProfileStoreKill, AFolderThatCannotBeMadeIsAFolderThatCannotBeWritten) {
    const int code = InChildWithReadOnlyFolder(mTemp.Path(), [this] {
        Zest::LogCapture log;
        mStore.Load();
        const bool told = mStore.GetSaveFailureCause() == KCSaveFailureCause::kFolderReadOnly;
        const bool named = log.Contains("cannot make " + mTemp.Path() + "/Korvel Games");
        return !mStore.HasSaveFailed() ? 3 : !told ? 4 : !named ? 5 : 0;
    });
    EXPECT_EQ(code, 0);
}

// A copy into "pref.dat" is under way (the file empty) through three saves of a run that is killed
// at any step of them; the copy lands afterwards. The run's one file saved aside is at every step
// exactly the one the uninterrupted run had then: none yet, or a whole one, which the next start
// tells. No kill leaves a second one.
TEST_F(ProfileStoreKill, AKillBesideACopyLeavesTheFileSavedAsideWholeAndTold) {
    const std::string saved = PrefKeptName(PrefPath(), 0, KCPrefKeptFamily::kSaved);
    const Bytes start = FullFile({u"Ann", u"Ben"}, 0);
    const auto saves = [this](KCProfileStore& store) {
        store.SetLocTable(&mLoc);
        store.Load();
        WriteBytes({});
        for (int level = 11; level <= 13; ++level) {
            store.GetProfile().highestLevel = level;
            store.Save();
        }
    };
    std::vector<Bytes> steps;
    gSteps = &steps;
    gReferenceFile = saved;
    mStore.Reset();
    WriteBytes(start);
    {
        KCProfileStore reference;
        gPrefSaveProbe = RecordStep;
        saves(reference);
        gPrefSaveProbe = nullptr;
    }
    ASSERT_EQ(GetInt(ReadBytes(saved), SlotAt(0) + 292), 13);
    for (gStopAt = 1; gStopAt <= static_cast<int>(steps.size()); ++gStopAt) {
        SCOPED_TRACE("killed at step " + std::to_string(gStopAt));
        mStore.Reset();
        std::filesystem::remove(saved);
        WriteBytes(start);
        ASSERT_NO_FATAL_FAILURE(KillAtChosenStep(saves));
        const Bytes aside = ReadBytes(saved);
        ASSERT_EQ(aside, steps[static_cast<size_t>(gStopAt - 1)]);

        WriteBytes(FullFile({u"Carol"}, 0));  // the copy lands
        Reload();
        EXPECT_EQ(mStore.GetKept(), aside.empty() ? KCPrefKept::kNothing : KCPrefKept::kSavedLeft);
        EXPECT_EQ(mStore.GetKeptPath(), aside.empty() ? "" : saved);
        if (!aside.empty()) {
            ASSERT_EQ(aside.size(), SlotAt(2));
            EXPECT_EQ(aside[SlotAt(1)], 'B');
        }
        EXPECT_FALSE(
            std::filesystem::exists(PrefKeptName(PrefPath(), 1, KCPrefKeptFamily::kSaved)));
    }
}

}  // namespace
}  // namespace ProfileTest
