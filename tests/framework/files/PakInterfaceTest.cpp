/*
 * Exercises PakInterface, which serves files from opened archives first and from the disk folder
 * otherwise. It does so through a stdio-like API of open, read, seek, character and line reads,
 * and wildcard search. Archives are built in memory with PakWriter, written into a temporary
 * folder and opened by name. StoreUnscrambled edits single bytes to produce foreign or corrupt
 * archives. Later tests check that only the first constructed PakInterface is published for the
 * free Pak functions, and that without one those functions work on the disk alone.
 */
#include "framework/files/PakInterface.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/app/Log.h"
#include "framework/files/PakFileHooks.h"
#include "framework/files/PakFormat.h"
#include "framework/files/PakPath.h"
#include "framework/files/PakWriter.h"
#include "framework/files/TestFolder.h"

namespace Zest {
namespace {

struct FileSpec {
    std::string mName;
    std::string mContent;
};

// Every entry gets the same fixed write time, which the search test reads back.
std::vector<uint8_t> BuildPak(const std::vector<FileSpec>& files) {
    PakWriter writer;
    for (const FileSpec& file : files) {
        EXPECT_TRUE(writer.AddFile(file.mName, Bytes(file.mContent), 0x01D0000012345678));
    }
    return writer.Build();
}

// Flips bytes of a built archive as if they had been stored otherwise.
void StoreUnscrambled(std::vector<uint8_t>& archive, size_t offset, uint8_t value) {
    // Storing value XOR kPakScrambleKey means the byte unscrambles to value at that offset.
    archive[offset] = static_cast<uint8_t>(value ^ kPakScrambleKey);
}

std::string ReadAll(PakInterfaceBase& pak, const char* path, const char* mode = "rb") {
    PakHandle* handle = pak.FOpen(path, mode);
    if (handle == nullptr) {
        return "<none>";
    }
    std::string text;
    char buffer[64];
    while (size_t n = pak.FRead(buffer, 1, sizeof buffer, handle)) {
        text.append(buffer, n);
    }
    pak.FClose(handle);
    return text;
}

class PakInterfaceTest : public DataFolderTest {
protected:
    void AddArchive(const char* name, const std::vector<FileSpec>& files) {
        mFolder.Write(name, BuildPak(files));
    }
    // One archive holding a single entry with the given content, opened.
    PakHandle* OpenSingle(const std::string& content) {
        AddArchive("data.pak", {{"f.bin", content}});
        EXPECT_TRUE(mPak.OpenPakArchive("data.pak"));
        return mPak.FOpen("f.bin", "rb");
    }

    PakInterface mPak;
};

// Archives opened later shadow earlier ones, names match without regard to case, and a loose file
// is read only when no archive has its name. That is why both.txt comes from mod.pak, even though
// loc.pak, data.pak and the disk also hold it.
TEST_F(PakInterfaceTest, LastOpenedArchiveWinsAndDiskComesLast) {
    AddArchive("loc.pak", {{"cfg\\loc.xml", "from loc"}, {"both.txt", "loc"}});
    AddArchive("data.pak", {{"both.txt", "data"}, {"Images\\A.png", "data image"}});
    AddArchive("mod.pak", {{"BOTH.TXT", "mod"}});
    mFolder.Write("disk.txt", "from disk");
    mFolder.Write("both.txt", "loose");
    for (const char* name : {"loc.pak", "data.pak", "mod.pak"}) {
        EXPECT_TRUE(mPak.OpenPakArchive(name)) << name;
    }
    EXPECT_EQ(ReadAll(mPak, "both.txt"), "mod");
    EXPECT_EQ(ReadAll(mPak, "cfg\\loc.xml"), "from loc");
    EXPECT_EQ(ReadAll(mPak, "images/a.PNG"), "data image");
    EXPECT_EQ(ReadAll(mPak, "disk.txt"), "from disk");
    EXPECT_EQ(ReadAll(mPak, "missing.txt"), "<none>");
}

TEST_F(PakInterfaceTest, OnlyReadingModesLookInTheArchives) {
    AddArchive("data.pak", {{"a.txt", "archive"}});
    mFolder.Write("a.txt", "disk");
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    // Every reading mode here finds the archive copy. "r+" goes to the disk file, and "ab" opens a
    // disk file with no archive entry.
    for (const char* mode : {"r", "rb", "rt", "RB", "Rt"}) {
        EXPECT_EQ(ReadAll(mPak, "a.txt", mode), "archive") << mode;
    }
    EXPECT_EQ(ReadAll(mPak, "a.txt", "r+"), "disk");
    const std::string path = mFolder.Path() + "/a.txt";
    PakHandle* written = mPak.FOpen(path.c_str(), "ab");
    ASSERT_NE(written, nullptr);
    ASSERT_NE(written->mFile, nullptr);
    EXPECT_EQ(written->mEntry, nullptr);
    mPak.FClose(written);
}

TEST_F(PakInterfaceTest, FindsAnEntryUnderEverySpellingOfItsPath) {
    AddArchive("data.pak", {{"cfg\\ui.xml", "ui"}});
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    // The folder's absolute path, parent steps and doubled separators all normalize to the same
    // entry key.
    const std::string inFolder = mFolder.Path() + "\\cfg\\ui.xml";
    for (const std::string& path :
         {std::string("cfg/ui.xml"), std::string("CFG\\UI.XML"), std::string("cfg//ui.xml"),
          inFolder, std::string("x\\..\\cfg\\ui.xml"), std::string("cfg\\sub\\..\\ui.xml")}) {
        EXPECT_EQ(ReadAll(mPak, path.c_str()), "ui") << path;
    }
}

TEST(PakPath, NormalizesSeparatorsCaseAndParentComponents) {
    struct Case {
        const char* mPath;
        const char* mKey;
    };
    // Keys are upper-cased and use single backslashes, and ".." removes the component before it. A
    // leading "..", a "." and a name such as "..x" stay as they are, and the byte 0xE4 is left
    // unchanged.
    constexpr Case kCases[] = {
        {"cfg/ui.xml", "CFG\\UI.XML"},
        {"a//b\\/\\c", "A\\B\\C"},
        {"x\\..\\cfg", "CFG"},
        {"a\\b\\..\\c", "A\\C"},
        {"\\x\\..\\a", "\\A"},
        {"..\\a", "..\\A"},
        {"a\\.\\b", "A\\.\\B"},
        {"a\\..x\\b", "A\\..X\\B"},
        {"\xe4gypten.txt", "\xe4GYPTEN.TXT"},
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(NormalizePakPath(c.mPath), c.mKey) << c.mPath;
    }
    // A 600-character path is upper-cased whole.
    const std::string longPath(600, 'a');
    EXPECT_EQ(NormalizePakPath(longPath), std::string(600, 'A'));
}

TEST_F(PakInterfaceTest, ArchivesThatAreNotOursContributeNothing) {
    // Foreign archives are refused quietly, unlike corrupt ones. A wrong first byte, a version
    // byte of 1, a 5-byte file, an empty file and a missing file each return false with no log
    // line, and none of them supplies a.txt.
    std::vector<uint8_t> badMagic = BuildPak({{"a.txt", "bad magic"}});
    StoreUnscrambled(badMagic, 0, 0xC1);
    std::vector<uint8_t> version1 = BuildPak({{"a.txt", "version 1"}});
    StoreUnscrambled(version1, 4, 1);
    mFolder.Write("bad.pak", badMagic);
    mFolder.Write("v1.pak", version1);
    mFolder.Write("short.pak", std::vector<uint8_t>(5, 0));
    mFolder.Write("empty.pak", std::vector<uint8_t>());
    AddArchive("good.pak", {{"b.txt", "good"}});

    LogCapture log;
    EXPECT_TRUE(mPak.OpenPakArchive("good.pak"));
    for (const char* name : {"bad.pak", "v1.pak", "short.pak", "empty.pak", "none.pak"}) {
        EXPECT_FALSE(mPak.OpenPakArchive(name)) << name;
    }
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(ReadAll(mPak, "a.txt"), "<none>");
    EXPECT_EQ(ReadAll(mPak, "b.txt"), "good");
}

// Corrupt archives are refused whole, with a log line, and the others are read on.
TEST_F(PakInterfaceTest, CorruptArchivesAreRefusedWhole) {
    const std::vector<uint8_t> archive = BuildPak({{"first.txt", "first"}, {"second.txt", "2"}});
    // Header, then the first record's flags, name length, name, size and time.
    const size_t firstSize = kPakHeaderSize + 2 + std::strlen("first.txt");
    struct Case {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    std::vector<Case> cases;
    cases.push_back({"cut in a name.pak", {archive.begin(), archive.begin() + 12}});
    cases.push_back({"cut in a size.pak", {archive.begin(), archive.begin() + firstSize + 2}});
    cases.push_back({"cut in the data.pak", {archive.begin(), archive.end() - 1}});
    std::vector<uint8_t> oversize = archive;
    StoreUnscrambled(oversize, firstSize + 3, 0x10);  // size gains 0x10000000
    cases.push_back({"oversize.pak", oversize});

    AddArchive("data.pak", {{"first.txt", "kept"}});
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    // Each refused archive must leave data.pak's first.txt in place and add none of its own
    // entries.
    for (const Case& c : cases) {
        mFolder.Write(c.mName, c.mBytes);
        LogCapture log;
        EXPECT_FALSE(mPak.OpenPakArchive(c.mName)) << c.mName;
        EXPECT_TRUE(log.Contains("PakInterface::OpenPakArchive failed. Corrupt archive"))
            << c.mName;
        EXPECT_EQ(ReadAll(mPak, "first.txt"), "kept") << c.mName;
        EXPECT_EQ(ReadAll(mPak, "second.txt"), "<none>") << c.mName;
    }
}

TEST_F(PakInterfaceTest, DirectoryWithoutEndMarkEndsWithTheFile) {
    // Records of empty entries and no end mark: nothing reaches past the end, so it is sound.
    std::vector<uint8_t> archive = BuildPak({{"empty.txt", ""}});
    // Dropping the last byte removes the end mark. The only entry is empty, so no data runs past
    // the file.
    archive.pop_back();
    mFolder.Write("data.pak", archive);
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    EXPECT_EQ(ReadAll(mPak, "empty.txt"), "");
}

TEST_F(PakInterfaceTest, SeekClampsToTheEntry) {
    struct Case {
        long mOffset;
        int mOrigin;
        long mExpected;
    };
    // Each case seeks from position 2 in a 5-byte entry. Results clamp to 0..5, LONG_MAX and
    // LONG_MIN do not overflow, and the unknown origin 7 leaves the position at 2 while still
    // returning 0.
    constexpr Case kCases[] = {
        {0, SEEK_END, 5},  {-4, SEEK_END, 1},       {10, SEEK_SET, 5},
        {-3, SEEK_SET, 0}, {2, SEEK_CUR, 4},        {-9, SEEK_CUR, 0},
        {1, 7, 2},         {LONG_MAX, SEEK_CUR, 5}, {LONG_MIN, SEEK_END, 0},
    };
    PakHandle* handle = OpenSingle("12345");
    ASSERT_NE(handle, nullptr);
    for (const Case& c : kCases) {
        mPak.FSeek(handle, 2, SEEK_SET);
        EXPECT_EQ(mPak.FSeek(handle, c.mOffset, c.mOrigin), 0);
        EXPECT_EQ(mPak.FTell(handle), c.mExpected) << c.mOffset << " from " << c.mOrigin;
    }
    mPak.FClose(handle);
}

TEST_F(PakInterfaceTest, ReadCountsWholeElements) {
    PakHandle* handle = OpenSingle("0123456789");
    ASSERT_NE(handle, nullptr);
    char buffer[16] = {};
    // Ten bytes make two whole 4-byte elements, yet all ten are copied and the position reaches
    // the end.
    EXPECT_EQ(mPak.FRead(buffer, 4, 3, handle), 2u);
    EXPECT_EQ(std::string(buffer, 10), "0123456789");
    EXPECT_EQ(mPak.FTell(handle), 10);
    EXPECT_NE(mPak.FEof(handle), 0);
    EXPECT_EQ(mPak.FRead(buffer, 1, 1, handle), 0u);
    mPak.FSeek(handle, 0, SEEK_SET);
    // A size of 0 returns 0, and SIZE_MAX elements, whose total overflows, also return 0. After
    // these reads the position stands at the entry's end, 10.
    EXPECT_EQ(mPak.FRead(buffer, 0, 5, handle), 0u);
    EXPECT_EQ(mPak.FRead(buffer, SIZE_MAX, 2, handle), 0u);
    EXPECT_EQ(mPak.FTell(handle), 10);
    mPak.FClose(handle);
}

// A large read is copied a piece at a time, letting go of the archive's pages as it goes: read
// whole (with elements that straddle the pieces), in uneven reads, and again after both, an entry
// that starts off a page's edge gives its own bytes.
TEST_F(PakInterfaceTest, LargeReadsGiveTheEntrysBytesPieceByPiece) {
    std::string content((size_t{5} << 19) + 12347, '\0');  // whole elements of 3 bytes
    for (size_t i = 0; i < content.size(); ++i) {
        // The byte pattern depends on position, so a piece copied from the wrong place fails the
        // comparison.
        content[i] = static_cast<char>(i * 7 + i / 4099);
    }
    // The one-byte entry ahead of f.bin is what shifts its data off a page edge.
    AddArchive("data.pak", {{"first.txt", "x"}, {"f.bin", content}});
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    PakHandle* handle = mPak.FOpen("f.bin", "rb");
    ASSERT_NE(handle, nullptr);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        std::string whole(content.size(), '\0');
        mPak.FSeek(handle, 0, SEEK_SET);
        EXPECT_EQ(mPak.FRead(whole.data(), 3, content.size() / 3, handle), content.size() / 3);
        EXPECT_TRUE(whole == content);
        std::string pieces;
        mPak.FSeek(handle, 0, SEEK_SET);
        // An odd buffer of 99991 bytes makes the reads end at uneven offsets.
        std::vector<char> buffer(99991);
        while (size_t n = mPak.FRead(buffer.data(), 1, buffer.size(), handle)) {
            pieces.append(buffer.data(), n);
        }
        EXPECT_TRUE(pieces == content);
    }
    mPak.FClose(handle);
}

TEST_F(PakInterfaceTest, CharacterReadsSkipCarriageReturns) {
    PakHandle* handle = OpenSingle("a\r\nb");
    ASSERT_NE(handle, nullptr);
    // Character reads from archive entries drop the CR of a CRLF pair.
    EXPECT_EQ(mPak.FGetC(handle), 'a');
    EXPECT_EQ(mPak.FGetC(handle), '\n');
    EXPECT_EQ(mPak.FGetC(handle), 'b');
    EXPECT_EQ(mPak.FGetC(handle), -1);
    // At the end, UnGetC returns its argument but steps back one byte, so the next read gives the
    // entry's 'b' rather than 'x'. At position 0 it leaves the position at 0.
    EXPECT_EQ(mPak.UnGetC('x', handle), 'x');
    EXPECT_EQ(mPak.FGetC(handle), 'b');
    mPak.FSeek(handle, 0, SEEK_SET);
    EXPECT_EQ(mPak.UnGetC('x', handle), 'x');
    EXPECT_EQ(mPak.FTell(handle), 0);
    mPak.FClose(handle);
}

TEST_F(PakInterfaceTest, WideReadsTakeLittleEndianUnitsAndStopAtAnOddLastByte) {
    // 'A', CR, LF, U+20AC, then one stray byte.
    PakHandle* handle = OpenSingle(std::string("A\0\r\0\n\0\xAC\x20Z", 9));
    ASSERT_NE(handle, nullptr);
    // Each unit is two little-endian bytes, and the CR unit is skipped just as in byte reads.
    EXPECT_EQ(mPak.FGetWC(handle), 'A');
    EXPECT_EQ(mPak.FGetWC(handle), '\n');
    EXPECT_EQ(mPak.FGetWC(handle), 0x20AC);
    // EOF is not set yet while the stray byte remains. Reading it yields 0xFFFF and sets EOF, and
    // further reads keep giving 0xFFFF.
    EXPECT_EQ(mPak.FEof(handle), 0);
    EXPECT_EQ(mPak.FGetWC(handle), 0xFFFF);
    EXPECT_NE(mPak.FEof(handle), 0);
    EXPECT_EQ(mPak.FGetWC(handle), 0xFFFF);
    mPak.FClose(handle);
}

TEST_F(PakInterfaceTest, LineReadsStopAfterNewlineOrAFullBuffer) {
    PakHandle* handle = OpenSingle("one\r\ntwo three\nx");
    ASSERT_NE(handle, nullptr);
    char line[8];
    // An 8-byte buffer holds at most 7 characters plus the terminator. So "two three\n" comes back
    // as "two thr" and then "ee\n", and the CR of the first line is dropped.
    EXPECT_STREQ(mPak.FGetS(line, sizeof line, handle), "one\n");
    EXPECT_STREQ(mPak.FGetS(line, sizeof line, handle), "two thr");
    EXPECT_STREQ(mPak.FGetS(line, sizeof line, handle), "ee\n");
    EXPECT_STREQ(mPak.FGetS(line, sizeof line, handle), "x");
    // FGetS returns null at the end of the entry and for a buffer size of 0.
    EXPECT_EQ(mPak.FGetS(line, sizeof line, handle), nullptr);
    EXPECT_EQ(mPak.FGetS(line, 0, handle), nullptr);
    mPak.FClose(handle);

    handle = mPak.FOpen("f.bin", "rb");
    mFolder.Write("wide.pak", BuildPak({{"w.txt", std::string("h\0i\0\r\0\n\0z\0", 10)}}));
    ASSERT_TRUE(mPak.OpenPakArchive("wide.pak"));
    PakHandle* wide = mPak.FOpen("w.txt", "rb");
    char16_t units[8];
    // FGetWS counts in 16-bit units and drops the CR unit the same way.
    EXPECT_EQ(std::u16string(mPak.FGetWS(units, 8, wide)), u"hi\n");
    EXPECT_EQ(std::u16string(mPak.FGetWS(units, 8, wide)), u"z");
    EXPECT_EQ(mPak.FGetWS(units, 8, wide), nullptr);
    mPak.FClose(wide);
    mPak.FClose(handle);
}

// A '*' pattern lists matching archive entries in archive order, then matching disk files. Each
// entry is reported by its last path component, so Images\Sub\C.PNG appears as C.PNG, while d.jpg,
// e.png and skip.gif are left out.
TEST_F(PakInterfaceTest, SearchListsArchiveEntriesThenDisk) {
    AddArchive("data.pak", {{"images\\b.png", "b"},
                            {"Images\\Sub\\C.PNG", "c"},
                            {"images\\d.jpg", "d"},
                            {"other\\e.png", "e"}});
    mFolder.Write("images/disk.png", "disk");
    mFolder.Write("images/skip.gif", "no");
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));

    std::vector<std::string> found;
    PakFindData data;
    PakFindHandle* search = mPak.FindFirstFile("images\\*.png", &data);
    ASSERT_NE(search, nullptr);
    do {
        found.push_back(data.mFileName);
    } while (mPak.FindNextFile(search, &data));
    // FindClose returns 1 for the search it closes.
    EXPECT_EQ(mPak.FindClose(search), 1);
    EXPECT_EQ(found, (std::vector<std::string>{"b.png", "C.PNG", "disk.png"}));

    search = mPak.FindFirstFile("images\\b.png", &data);
    EXPECT_EQ(search, nullptr) << "a pattern without '*' consults only the disk";
    search = mPak.FindFirstFile("IMAGES\\DISK.PNG", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.mFileName, "disk.png");
    EXPECT_EQ(data.mFileSize, 4u);
    EXPECT_FALSE(mPak.FindNextFile(search, &data));
    mPak.FindClose(search);

    search = mPak.FindFirstFile("other\\*.*", &data);
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(data.mFileName, "e.png");
    EXPECT_EQ(data.mFileSize, 1u);
    // Archive entries report the size of their content and the write time that BuildPak stored.
    EXPECT_EQ(data.mLastWriteTime, 0x01D0000012345678u);
    mPak.FindClose(search);
    EXPECT_EQ(mPak.FindFirstFile("nothing\\*.png", &data), nullptr);
}

TEST_F(PakInterfaceTest, SearchEndsAfterAnEntryWithAnEmptyName) {
    std::vector<uint8_t> archive = BuildPak({{"x", "1"}, {"y", "2"}});
    // Rename the first entry to nothing: its length byte becomes 0 and its name byte goes.
    StoreUnscrambled(archive, kPakHeaderSize + 1, 0);
    archive.erase(archive.begin() + kPakHeaderSize + 2);
    // One scrambled zero is appended so the archive keeps its length after the erase.
    archive.push_back(kPakScrambleKey);
    mFolder.Write("data.pak", archive);
    ASSERT_TRUE(mPak.OpenPakArchive("data.pak"));
    PakFindData data;
    PakFindHandle* search = mPak.FindFirstFile("*", &data);
    ASSERT_NE(search, nullptr);
    // found starts at 1 for the entry FindFirstFile returned, and the cap of 10 stops the loop if
    // the search never ends.
    int found = 1;
    while (mPak.FindNextFile(search, &data) && found < 10) {
        ++found;
    }
    mPak.FindClose(search);
    EXPECT_EQ(found, 3) << "the two entries, then the archive on disk";
}

TEST_F(PakInterfaceTest, OnlyTheFirstReaderIsPublishedUntilItIsDestroyed) {
    // The first constructed PakInterface stays published while others come and go, and nothing is
    // published once it is destroyed.
    EXPECT_EQ(GetSharedPakInterface(), nullptr) << "the fixture's reader came before the reset";
    {
        PakInterface first;
        EXPECT_EQ(GetSharedPakInterface(), &first);
        {
            PakInterface second;
            EXPECT_EQ(GetSharedPakInterface(), &first);
        }
        EXPECT_EQ(GetSharedPakInterface(), &first);
    }
    EXPECT_EQ(GetSharedPakInterface(), nullptr);
}

TEST_F(PakInterfaceTest, FileFunctionsGoThroughThePublishedReader) {
    AddArchive("data.pak", {{"cfg\\a.txt", "in archive"}});
    mFolder.Write("cfg/b.txt", "on disk");
    PakInterface reader;
    ASSERT_TRUE(reader.OpenPakArchive("data.pak"));
    // PakFOpen goes through the published reader, here reader rather than the fixture's mPak, and
    // finds the archive entry under a different spelling.
    PakHandle* handle = PakFOpen("CFG/A.TXT", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->mEntry, nullptr);
    char buffer[16] = {};
    EXPECT_EQ(PakFRead(buffer, 1, sizeof buffer, handle), 10u);
    EXPECT_NE(PakFEof(handle), 0);
    PakFClose(handle);
    // A path absent from the archive falls back to the disk, matched without regard to case.
    handle = PakFOpen("Cfg\\B.txt", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->mFile, nullptr);
    PakFClose(handle);
}

TEST_F(PakInterfaceTest, WithoutAReaderTheFunctionsAreStandardIo) {
    // With no published reader the Pak functions work on disk files. The path is still matched
    // ignoring case and kept inside the folder, but a CR unit is returned as read.
    mFolder.Write("Cfg/Font.txt", std::string("a\0\r\0b", 5));
    PakHandle* handle = PakFOpen("cfg\\font.TXT", "rb");
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(handle->mEntry, nullptr);
    EXPECT_EQ(PakFSeek(handle, 0, SEEK_END), 0);
    EXPECT_EQ(PakFTell(handle), 5);
    EXPECT_EQ(PakFSeek(handle, 0, SEEK_SET), 0);
    EXPECT_EQ(PakFGetWC(handle), 'a');
    EXPECT_EQ(PakFGetWC(handle), '\r') << "a loose file is read as it is";
    EXPECT_EQ(PakFGetWC(handle), 0xFFFF);
    EXPECT_NE(PakFEof(handle), 0);
    EXPECT_EQ(PakFClose(handle), 0);
    EXPECT_EQ(PakFOpen("..\\outside.txt", "rb"), nullptr);
    EXPECT_EQ(PakFOpen("missing.txt", "rb"), nullptr);
}

TEST(PakWriter, RefusesNamesAndSizesTheFormatCannotHold) {
    PakWriter writer;
    // Names must be 1 to 255 bytes long, which fits the one-byte name length in each record.
    EXPECT_FALSE(writer.AddFile("", {}));
    EXPECT_FALSE(writer.AddFile(std::string(256, 'n'), {}));
    EXPECT_TRUE(writer.AddFile(std::string(255, 'n'), {1, 2}));
}

}  // namespace
}  // namespace Zest
