/*
 * Tests the settings store, which keeps registry-style keys as files below XDG_CONFIG_HOME. Each
 * fixture points that variable at a fresh temporary folder before building its store, then writes
 * values and reads them back through the same store or a new one. The tests cover typed values
 * round-tripping, the mapping from key paths to one .settings file per key and the refusal of bad
 * paths, and whole-file replacement on write. They also cover corrupt files and pipes reading as
 * empty with a log line, unwritable folders, and the removal of temporary files left by writers
 * that have ended.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "PlatformTestSupport.h"
#include "platform/Settings.h"
#include "tests/support/Watchdog.h"

namespace {

using Plat::SettingsStore;
using Plat::SettingType;
using Plat::SettingValue;

// A backslash-separated key whose leading SOFTWARE part is dropped when it is mapped to a file, as
// the FileFor test shows.
constexpr const char* kKey = "SOFTWARE\\Maker\\Product";

class SettingsStoreTest : public ::testing::Test {
protected:
    // Members are built in declaration order (folder, then environment override, then store) and
    // destroyed in reverse, so the store is gone before the variable is restored.
    PlatTest::TempDir mTemp;
    PlatTest::ScopedEnv mConfig{"XDG_CONFIG_HOME", mTemp.Path().c_str()};
    SettingsStore mStore;  // built after the variable is set: its root is the temporary folder
};

TEST_F(SettingsStoreTest, ValuesOfEveryTypeRoundTripThroughANewStore) {
    // The length 21 is one more than the 20 characters written, so the name also carries the
    // literal's terminating zero byte along with the newline, '=', '%' and high byte.
    const std::string awkward("name=with%odd\nbytes\xE9", 21);
    // Binary data holding a zero byte and a high byte, which a text file must encode.
    const SettingValue binary{SettingType::Binary, {0x00, 0xFF, 0x10}};
    const SettingValue text = SettingValue::FromString("line one\nline=two 100%\t\xFF");
    ASSERT_TRUE(mStore.Write(kKey, "Volume", SettingValue::FromDword(85)));
    // 0xFFFFFFFF checks that the whole unsigned 32-bit range survives the file, not just small
    // positive values.
    ASSERT_TRUE(mStore.Write(kKey, "Minus", SettingValue::FromDword(0xFFFFFFFFu)));
    ASSERT_TRUE(mStore.Write(kKey, "Text", text));
    ASSERT_TRUE(mStore.Write(kKey, awkward, binary));
    ASSERT_TRUE(mStore.Write(kKey, "Empty", SettingValue::FromString("")));

    // A store built after the writes has made none of them itself, so each read below goes through
    // the files.
    const SettingsStore fresh;
    EXPECT_EQ(fresh.Read(kKey, "Volume")->AsDword(), 85u);
    EXPECT_EQ(fresh.Read(kKey, "Minus")->AsDword(), 0xFFFFFFFFu);
    EXPECT_EQ(fresh.Read(kKey, "Text"), text);
    EXPECT_EQ(fresh.Read(kKey, awkward), binary);
    EXPECT_EQ(fresh.Read(kKey, "Empty"), SettingValue::FromString(""));
    EXPECT_FALSE(fresh.Read(kKey, "Missing").has_value());
    // AsDword yields an empty optional for a value of another type instead of converting it.
    EXPECT_FALSE(fresh.Read(kKey, "Text")->AsDword().has_value());  // not a dword
}

TEST_F(SettingsStoreTest, KeyPathsMapToOneFilePerKeyBelowTheConfigFolder) {
    // The leading part is matched without regard to case, a trailing separator is ignored and '/'
    // also separates; the last part names the file and the parts between become folders.
    EXPECT_EQ(mStore.FileFor(kKey), mTemp.Path() + "/Maker/Product.settings");
    EXPECT_EQ(mStore.FileFor("SOFTWARE\\Maker\\Product\\"),
              mTemp.Path() + "/Maker/Product.settings");
    EXPECT_EQ(mStore.FileFor("software/Maker/Product\\Test3D"),
              mTemp.Path() + "/Maker/Product/Test3D.settings");
    // Empty paths, a path of only the root part, paths with a '.' or '..' part and paths of only
    // separators map to no file, and writes to them fail.
    for (const char* refused : {"", "SOFTWARE", "SOFTWARE\\..\\x", "Maker\\.\\x", "\\\\"}) {
        EXPECT_EQ(mStore.FileFor(refused), "") << refused;
        EXPECT_FALSE(mStore.Write(refused, "A", SettingValue::FromDword(1))) << refused;
    }
    // A key and its sub-key hold their values apart.
    ASSERT_TRUE(mStore.Write(kKey, "RuntimeError", SettingValue::FromString("outer")));
    // The sub-key maps to Product/Test3D.settings, a file separate from Product.settings, so equal
    // names do not collide.
    ASSERT_TRUE(mStore.Write(std::string(kKey) + "\\Test3D", "RuntimeError",
                             SettingValue::FromString("inner")));
    EXPECT_EQ(mStore.Read(kKey, "RuntimeError"), SettingValue::FromString("outer"));
    EXPECT_EQ(mStore.Read(std::string(kKey) + "\\Test3D", "RuntimeError"),
              SettingValue::FromString("inner"));
}

TEST_F(SettingsStoreTest, WritesReplaceTheFileAndLeaveNoTemporaryFiles) {
    // Five writes of one name leave only the last value, 4.
    for (std::uint32_t i = 0; i < 5; ++i) {
        ASSERT_TRUE(mStore.Write(kKey, "Count", SettingValue::FromDword(i)));
    }
    EXPECT_EQ(mStore.Read(kKey, "Count")->AsDword(), 4u);
    // Only the settings file remains in the folder, so no write has left its temporary file
    // behind.
    EXPECT_EQ(PlatTest::ListFolder(mTemp.Path() + "/Maker"),
              std::vector<std::string>{"Product.settings"});
    // Delete reports true only when the value existed, so a second delete of the same name fails.
    EXPECT_TRUE(mStore.Delete(kKey, "Count"));
    EXPECT_FALSE(mStore.Delete(kKey, "Count"));
    EXPECT_FALSE(mStore.Read(kKey, "Count").has_value());
    // A dword must be four bytes, as the store writes and reads it.
    EXPECT_FALSE(mStore.Write(kKey, "Short", SettingValue{SettingType::Dword, {1, 2}}));
}

TEST_F(SettingsStoreTest, ACorruptFileReadsAsEmptyWithALogLineAndIsReplacedOnWrite) {
    const std::string file = mStore.FileFor(kKey);
    // Each text breaks the format in another way: a line without '=', a dword beyond 32 bits, an
    // unknown type, binary data of odd hex length, a percent escape with a non-hex digit, and
    // bytes that are not this format at all.
    const std::vector<std::string> corrupt = {
        "# zest settings 1\nVolume=dword:85\ngarbage line\n",
        "# zest settings 1\nVolume=dword:99999999999\n",
        "# zest settings 1\nVolume=float:1.5\n",
        "# zest settings 1\nBlob=binary:ABC\n",
        "# zest settings 1\nText=string:bad%G0escape\n",
        "\x89PNG\r\n\x1a\n not a settings file at all",
    };
    // Seeding creates the key's folder and file, which each corrupt text then overwrites.
    ASSERT_TRUE(mStore.Write(kKey, "Seed", SettingValue::FromDword(1)));
    for (const std::string& text : corrupt) {
        PlatTest::WriteFile(file, text);
        // A new capture per case, so each case must produce its own log line.
        PlatTest::LogLines log;
        // Even the first case, whose Volume line is valid, reads as empty: one bad line makes the
        // whole file count as corrupt.
        EXPECT_FALSE(mStore.Read(kKey, "Volume").has_value()) << text;
        EXPECT_TRUE(log.Contains("corrupt")) << text;
    }
    // The write succeeds over the last corrupt file, replacing it rather than failing on its
    // content.
    ASSERT_TRUE(mStore.Write(kKey, "Volume", SettingValue::FromDword(50)));
    EXPECT_EQ(mStore.Read(kKey, "Volume")->AsDword(), 50u);
}

// A pipe at the file's name is never opened to wait for a writer: it reads as empty with a log
// line, and the next write puts a file in its place.
TEST_F(SettingsStoreTest, APipeAtTheFileReadsAsEmptyWithoutWaiting) {
    const std::string file = mStore.FileFor(kKey);
    ASSERT_TRUE(mStore.Write(kKey, "Seed", SettingValue::FromDword(1)));
    // Opening a named pipe for reading blocks until a writer appears, so the store has to see that
    // the path is not a regular file.
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    // The watchdog guards against the read below hanging on the pipe.
    TestSupport::Watchdog watchdog(10, "a settings file that is a pipe");
    {
        PlatTest::LogLines log;
        EXPECT_FALSE(mStore.Read(kKey, "Seed").has_value());
        EXPECT_TRUE(log.Contains("cannot read"));
    }
    ASSERT_TRUE(mStore.Write(kKey, "Volume", SettingValue::FromDword(50)));
    // The write replaced the pipe with a regular file instead of writing into it.
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    EXPECT_EQ(mStore.Read(kKey, "Volume")->AsDword(), 50u);
}

TEST_F(SettingsStoreTest, AnUnwritableFolderFailsTheWriteCleanly) {
    // A file named Maker stands where the key's folder would have to be created.
    PlatTest::WriteFile(mTemp.Path() + "/Maker", "a file where the folder should be");
    PlatTest::LogLines log;
    EXPECT_FALSE(mStore.Write(kKey, "Volume", SettingValue::FromDword(1)));
    EXPECT_FALSE(mStore.Read(kKey, "Volume").has_value());
    EXPECT_TRUE(log.Contains("cannot"));
}

// A process id that no longer exists: a child that has ended and been waited for.
pid_t EndedProcess() {
    // The child exits at once, and waitpid reaps it, so its id names no process afterwards, though
    // the system could hand the id out again.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    waitpid(child, nullptr, 0);
    return child;
}

// A writer killed mid-save leaves its temporary; the next write in the folder removes those of
// ended processes and keeps those of live ones and every name that only looks like one.
TEST_F(SettingsStoreTest, AWriteRemovesTheTemporariesOfEndedWritersOnly) {
    // Three ids: one that has ended, and this process and its parent, both alive while the test
    // runs.
    const std::string dead = std::to_string(EndedProcess());
    const std::string self = std::to_string(getpid());
    const std::string parent = std::to_string(getppid());
    const std::string folder = mTemp.Path() + "/Maker";
    // Names of the exact form <stem>.settings.tmp.<pid>.<counter> with an ended pid count as stale
    // for any key in the folder; the counter may reach 4294967295, the largest 32-bit value.
    const std::vector<std::string> stale = {
        "Product.settings.tmp." + dead + ".0", "Product.settings.tmp." + dead + ".4294967295",
        "Other.settings.tmp." + dead + ".3",  // another key's, in the same folder
    };
    // Each kept name departs from the stale form in one way: a live pid, a missing or extra part,
    // a pid with a leading zero or sign, a counter beyond 32 bits, a pid beyond any process id,
    // another extension or infix, or no stem.
    std::vector<std::string> kept = {
        "Product.settings.tmp." + self + ".7",    // this process's own
        "Product.settings.tmp." + parent + ".0",  // a live copy's
        "Product.settings.tmp." + dead,
        "Product.settings.tmp." + dead + ".",
        "Product.settings.tmp." + dead + ".0.bak",
        "Product.settings.tmp.0" + dead + ".0",
        "Product.settings.tmp.+" + dead + ".0",
        "Product.settings.tmp.-" + dead + ".0",
        "Product.settings.tmp." + dead + ".99999999999999999999999",
        "Product.settings.tmp.0.0",
        "Product.settings.tmp.99999999999.0",  // beyond any process id
        "Product.txt.tmp." + dead + ".0",
        ".settings.tmp." + dead + ".0",
        "Product.settings.bak." + dead + ".0",
        "Product.settings.tmp",
    };
    std::filesystem::create_directories(folder);
    // as_const gives both vectors the same pointer-to-const type so they fit in one initializer
    // list.
    for (const std::vector<std::string>* names : {&stale, &std::as_const(kept)}) {
        for (const std::string& name : *names) {
            PlatTest::WriteFile(folder + "/" + name, "left over");
        }
    }
    // Only files are a save's temporaries: a folder or a link of such a name stays.
    const std::string folderLike = "Sub.settings.tmp." + dead + ".1";
    const std::string linkLike = "Link.settings.tmp." + dead + ".2";
    std::filesystem::create_directory(folder + "/" + folderLike);
    // The link points at the folder, so neither it nor its target is a regular file.
    std::filesystem::create_symlink(folder + "/" + folderLike, folder + "/" + linkLike);

    PlatTest::LogLines log;
    ASSERT_TRUE(mStore.Write(kKey, "Volume", SettingValue::FromDword(1)));
    // After the write, the kept names, the new settings file, and the folder and link of
    // stale-looking names remain.
    kept.insert(kept.end(), {"Product.settings", folderLike, linkLike});
    std::vector<std::string> left = PlatTest::ListFolder(folder);
    std::sort(kept.begin(), kept.end());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, kept);
    // The log names the temporaries it removed; the first stale name stands for them all.
    EXPECT_TRUE(log.Contains(stale.front()));
}

}  // namespace
