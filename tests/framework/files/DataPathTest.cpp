/*
 * Checks the data path helpers against a temporary game folder. ResolveDataPath maps a path
 * written with either separator and in any case onto the spelling of the file on disk, and refuses
 * paths that leave the folder or name nothing. MatchWildcardNoCase matches '*' and '?' patterns
 * without regard to case, and UnixTimeToFileTime converts Unix time into 100-nanosecond ticks
 * counted from 1601.
 */
#include "framework/files/DataPath.h"

#include <gtest/gtest.h>

#include "framework/files/DiskSearch.h"
#include "framework/files/TestFolder.h"

namespace Zest {
namespace {

class DataPathTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        mFolder.Write("Cfg/UI.xml", "ui");
        mFolder.Write("images/Sub/a.PNG", "a");
    }
    // Strips the folder prefix so expectations read as relative paths such as "/Cfg/UI.xml"; a
    // refused path becomes "<refused>".
    std::string Resolve(const std::string& path) {
        std::string resolved;
        return ResolveDataPath(path, resolved) ? resolved.substr(mFolder.Path().size())
                                               : "<refused>";
    }
};

TEST_F(DataPathTest, MatchesSeparatorsAndCaseOfTheFilesOnDisk) {
    struct Case {
        std::string mPath;
        std::string mResolved;
    };
    const Case cases[] = {
        {"cfg\\ui.xml", "/Cfg/UI.xml"},
        {"CFG/UI.XML", "/Cfg/UI.xml"},
        {".\\cfg//ui.xml", "/Cfg/UI.xml"},
        {"images\\x\\..\\sub\\A.png", "/images/Sub/a.PNG"},
        {"images\\sub", "/images/Sub"},
        {mFolder.Path() + "\\cfg\\ui.xml", "/Cfg/UI.xml"},
        {mFolder.Path() + "/Cfg/UI.xml", "/Cfg/UI.xml"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resolve(c.mPath), c.mResolved) << c.mPath;
    }
}

TEST_F(DataPathTest, RefusesPathsThatLeaveTheGameFolder) {
    mFolder.Write("../escaped.txt", "outside");
    // The refused paths are parent steps out of the folder, root and drive paths, a sibling folder
    // whose name only starts with the folder's path, "" and ".", a missing file, and a file used
    // as a directory.
    for (const std::string& path :
         {std::string("../escaped.txt"), std::string("cfg\\..\\..\\escaped.txt"),
          std::string("/etc/passwd"), std::string("\\cfg\\ui.xml"), std::string("C:\\cfg\\ui.xml"),
          mFolder.Path() + "/../escaped.txt", mFolder.Path() + "x/cfg/ui.xml", std::string(""),
          std::string("."), std::string("cfg\\missing.xml"), std::string("cfg\\ui.xml\\more")}) {
        EXPECT_EQ(Resolve(path), "<refused>") << path;
    }
    std::filesystem::remove(std::filesystem::path(mFolder.Path()) / "../escaped.txt");
}

// With no exact spelling on disk, "uI.xml" picks "UI.xml", because 'U' (0x55) followed by 'I'
// (0x49) sorts before both "Ui.xml" and "ui.xml" in byte order.
TEST_F(DataPathTest, PrefersTheExactSpellingThenTheFirstInByteOrder) {
    mFolder.Write("Cfg/ui.xml", "lower");
    mFolder.Write("Cfg/Ui.xml", "mixed");
    EXPECT_EQ(Resolve("cfg/ui.xml"), "/Cfg/ui.xml");
    EXPECT_EQ(Resolve("cfg/UI.xml"), "/Cfg/UI.xml");
    EXPECT_EQ(Resolve("cfg/uI.xml"), "/Cfg/UI.xml");
}

TEST(DataPath, WildcardsMatchIgnoringCase) {
    struct Case {
        const char* mPattern;
        const char* mName;
        bool mMatches;
    };
    // "*.*" also matches a name with no dot, and an empty pattern matches nothing.
    constexpr Case kCases[] = {
        {"*.png", "a.PNG", true}, {"*.png", "a.png.bak", false}, {"*", "anything", true},
        {"*.*", "noext", true},   {"a?c", "abc", true},          {"a?c", "ac", false},
        {"*b*b", "abxbb", true},  {"*.png", ".png", true},       {"x*", "y", false},
        {"", "a", false},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(MatchWildcardNoCase(c.mPattern, c.mName), c.mMatches)
            << c.mPattern << " " << c.mName;
    }
}

TEST(DataPath, FileTimesCountFrom1601) {
    // Zero seconds gives the offset from 1601 to 1970. One second adds 10,000,000 ticks and the
    // 500 adds 5, so the second argument counts one tick per 100 units.
    EXPECT_EQ(UnixTimeToFileTime(0, 0), 116444736000000000u);
    EXPECT_EQ(UnixTimeToFileTime(1, 500), 116444736010000005u);
}

}  // namespace
}  // namespace Zest
