/*
 * Pins how paths are joined and trimmed: ResolveRelativePath against a base directory, the
 * directory and trailing-separator helpers that accept either slash, and the app data folder,
 * which gains a trailing separator only when it lacks one and is not empty.
 */
#include "framework/app/Paths.h"

#include <gtest/gtest.h>

namespace Zest {
namespace {

struct ResolveCase {
    const char* relative;
    const char* base;
    const char* expected;
};

TEST(Paths, ResolveRelativePath) {
    // An absolute or rooted relative path replaces the base, and '..' drops one base directory but
    // stacks onto a base of '..'. At the root, '..' climbs no higher. With an empty base,
    // backslash becomes the only separator.
    const ResolveCase cases[] = {
        {"fonts\\big.txt", "data\\", "data\\fonts\\big.txt"},
        {"..\\img\\a.png", "c:\\game\\fonts\\", "c:\\game\\img\\a.png"},
        {"./a/../b.png", "x/", "x/a/../b.png"},
        {"d:\\abs.png", "c:\\game\\", "d:\\abs.png"},
        {"a/b\\c.png", "", "a\\b\\c.png"},         // empty base: separators unified
        {"big.txt", "data", "data/big.txt"},       // separator added to the base
        {"../../x.png", "a/b/c/", "a/x.png"},      // two levels up
        {"../../x.png", "../", "../../../x.png"},  // ".." on ".." stacks up
        {"/etc/x.png", "data/", "/etc/x.png"},     // a leading separator restarts at the root
        {"../x.png", "/", "/x.png"},               // never above the root
        {"sub/x.png", "c:", "c:sub/x.png"},        // drive only
    };
    for (const ResolveCase& c : cases) {
        EXPECT_EQ(ResolveRelativePath(c.relative, c.base), c.expected)
            << c.relative << " on " << c.base;
    }
}

TEST(Paths, DirectoriesAndTrailingSlashes) {
    // The flag keeps the final separator, whichever kind it is. AddTrailingSlash uses a backslash
    // only when asked, keeps an existing separator and leaves an empty string empty, while
    // RemoveTrailingSlash strips just one separator.
    EXPECT_EQ(GetFileDir("a/b\\c.txt", false), "a/b");
    EXPECT_EQ(GetFileDir("a/b\\c.txt", true), "a/b\\");
    EXPECT_EQ(GetFileDir("file.txt", false), "");
    EXPECT_EQ(GetFileDir("file.txt", true), "");
    EXPECT_EQ(AddTrailingSlash("dir", true), "dir\\");
    EXPECT_EQ(AddTrailingSlash("dir", false), "dir/");
    EXPECT_EQ(AddTrailingSlash("dir/", true), "dir/");
    EXPECT_EQ(AddTrailingSlash("", true), "");
    EXPECT_EQ(RemoveTrailingSlash("dir\\"), "dir");
    EXPECT_EQ(RemoveTrailingSlash("dir//"), "dir/");
    EXPECT_EQ(RemoveTrailingSlash("dir"), "dir");
}

TEST(Paths, AppDataFolderGetsOneTrailingSeparator) {
    SetAppDataFolder("/home/player/.local/share/Pralin Cafe");
    EXPECT_EQ(GetAppDataFolder(), "/home/player/.local/share/Pralin Cafe/");
    SetAppDataFolder("/tmp/x/");
    EXPECT_EQ(GetAppDataFolder(), "/tmp/x/");
    SetAppDataFolder("");
    EXPECT_EQ(GetAppDataFolder(), "");
}

}  // namespace
}  // namespace Zest
