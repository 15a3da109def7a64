/*
 * Tests for KCAtlasPack and KCImageRef. Each test points the data folder at a fresh temporary
 * folder, writes a "<pack>_atlaspack.xml" index into it and builds a pack against HostDouble,
 * which serves pictures from its map and records each requested name. Building a pack requests its
 * numbered pages "<pack>_NN.png" and indexes the cells by name. KCImageRef::Resolve first looks a
 * normalised name up among the pack's cells and otherwise asks the loader for the file of that
 * name. The last test swaps the double for the game's own file loader, to check how names are
 * matched on disk and that they stay inside the folder.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ComixTestSupport.h"
#include "framework/graphics/PngWriter.h"
#include "game/screens/AtlasPack.h"
#include "game/screens/ComixGameHost.h"

using ComixTest::HostDouble;

namespace {

// Every test gets its own empty folder and host double, so requests and pictures never carry over
// from one test to the next.
class AtlasPack : public ::testing::Test {
protected:
    // The data folder is set before any pack is built, because the index is read through it;
    // TearDown puts it back so that later suites see the default folder.
    void SetUp() override { Zest::SetDataFolder(mFolder.Path()); }
    void TearDown() override { Zest::ResetDataFolder(); }

    // An index is found by the pack's name plus "_atlaspack.xml"; "intro" gives
    // "intro_atlaspack.xml".
    void WriteIndex(const std::string& pack, const std::string& content) {
        mFolder.Write(pack + "_atlaspack.xml", content);
    }

    TestSupport::TempFolder mFolder;
    HostDouble mHost;
};

TEST_F(AtlasPack, LoadsEveryPageInOrderAndTheCells) {
    // Each picture is width, height and fill colour. Page "intro_01.png" is deliberately left out
    // of the map, so loading it fails.
    mHost.pictures["intro_00.png"] = {64, 32, 0xFF0000FF};
    mHost.pictures["intro_02.png"] = {16, 16, 0xFF00FF00};
    WriteIndex("intro",
               "<atlas_content atlas_count='3'>"
               "<image name='a.png' atlas='2' offsetX='1' offsetY='2' atlasX='3' atlasY='4' "
               "W='5' H='6' origW='7' origH='8'/>"
               "<image name='b.png' atlas='0' W='9'/>"
               "<image name='b.png' atlas='1' W='10'/>"
               "</atlas_content>");
    // The constructor reads the index and requests every page at once; nothing later in the test
    // triggers a load.
    KCAtlasPack pack("intro", mHost);

    // Pages are numbered from zero with two digits and requested in order, including the one that
    // has no picture.
    EXPECT_EQ(mHost.requested,
              (std::vector<std::string>{"intro_00.png", "intro_01.png", "intro_02.png"}));
    ASSERT_EQ(pack.GetPageCount(), 3);
    EXPECT_EQ(pack.GetPage(0)->GetWidth(), 64);
    // A failed page still counts toward GetPageCount, so the page indices of the cells keep their
    // meaning.
    EXPECT_EQ(pack.GetPage(1), nullptr);  // failed to load: the entry stays, empty
    EXPECT_EQ(pack.GetPage(2)->GetWidth(), 16);
    EXPECT_EQ(pack.GetPage(3), nullptr);
    EXPECT_EQ(pack.GetPage(-1), nullptr);

    const KCAtlasCell* a = pack.FindCell("a.png");
    ASSERT_NE(a, nullptr);
    // Each attribute lands in the field of the same name; a cell without offsets, such as "b.png",
    // leaves them unset.
    EXPECT_EQ((std::vector<int>{a->mAtlas, a->mOffsetX, a->mOffsetY, a->mAtlasX, a->mAtlasY, a->mW,
                                a->mH, a->mOrigW, a->mOrigH}),
              (std::vector<int>{2, 1, 2, 3, 4, 5, 6, 7, 8}));
    // A later cell of a name replaces the earlier one.
    ASSERT_EQ(pack.GetCellCount(), 2u);
    EXPECT_EQ(pack.FindCell("b.png")->mAtlas, 1);
    EXPECT_EQ(pack.FindCell("b.png")->mW, 10);
    // Cell lookup compares names exactly: a name differing only in case is not found.
    EXPECT_EQ(pack.FindCell("A.png"), nullptr);
}

// "foreign" has the wrong root element, "broken" is never closed, and "uncounted" lacks
// atlas_count.
TEST_F(AtlasPack, MissingOrForeignIndexGivesAnEmptyPack) {
    WriteIndex("foreign", "<atlas atlas_count='2'><image name='x'/></atlas>");
    WriteIndex("broken", "<atlas_content atlas_count='2'>");
    WriteIndex("uncounted", "<atlas_content><image name='x' atlas='0'/></atlas_content>");
    struct Case {
        const char* pack;
        size_t cells;
    } cases[] = {{"missing", 0}, {"foreign", 0}, {"broken", 0}, {"uncounted", 1}};
    for (const Case& c : cases) {
        mHost.requested.clear();
        KCAtlasPack pack(c.pack, mHost);
        EXPECT_EQ(pack.GetPageCount(), 0) << c.pack;
        // A pack with no pages must not ask the host for any picture.
        EXPECT_TRUE(mHost.requested.empty()) << c.pack;
        EXPECT_EQ(pack.GetCellCount(), c.cells) << c.pack;
    }
}

TEST_F(AtlasPack, PageCountFromDataIsCapped) {
    // The capture collects what is logged while it lives, so the warning about the oversized count
    // can be checked below.
    Zest::LogCapture log;
    WriteIndex("huge", "<atlas_content atlas_count='1000000000'/>");
    KCAtlasPack huge("huge", mHost);
    EXPECT_EQ(huge.GetPageCount(), kAtlasMaxPages);
    EXPECT_EQ(mHost.requested.size(), size_t{kAtlasMaxPages});
    // The cap is kAtlasMaxPages pages numbered from 00. Because the last requested name is
    // "huge_255.png", the cap here is 256, and numbers past 99 take three digits.
    EXPECT_EQ(mHost.requested.back(), "huge_255.png");
    EXPECT_TRUE(log.Contains("huge"));

    mHost.requested.clear();
    WriteIndex("negative", "<atlas_content atlas_count='-4'/>");
    KCAtlasPack negative("negative", mHost);
    // A negative count is treated like a missing one: no pages and no requests.
    EXPECT_EQ(negative.GetPageCount(), 0);
    EXPECT_TRUE(mHost.requested.empty());
}

TEST_F(AtlasPack, NamesAreNormalisedAndLookedUpAmongTheCellsFirst) {
    // Backslashes become slashes and only the letters A to Z are lowered; any other byte passes
    // through unchanged.
    EXPECT_EQ(NormalizeImageName("Comix\\Panel1.PNG"), "comix/panel1.png");
    EXPECT_EQ(NormalizeImageName("\xC4Z_09/a"), "\xC4z_09/a");  // only A-Z change

    mHost.pictures["comix/big.png"] = {3, 3, 0xFFFFFFFF};
    WriteIndex("p",
               "<atlas_content atlas_count='1'>"
               "<image name='comix/panel1.png' atlas='0' origW='200' origH='100'/>"
               "<image name='Comix/Big.png' atlas='0' origW='50' origH='50'/>"
               "</atlas_content>");
    // The page picture only has to exist before the pack is built, not before the index is
    // written.
    mHost.pictures["p_00.png"] = {8, 8, 0xFFFFFFFF};
    KCAtlasPack pack("p", mHost);
    // Requests made while building the pack are cleared, so the checks below see only what Resolve
    // asks for.
    mHost.requested.clear();

    KCImageRef cell;
    cell.Resolve(&pack, "Comix\\Panel1.PNG", mHost);
    ASSERT_NE(cell.GetCell(), nullptr);
    EXPECT_EQ(cell.GetCell()->mPack, &pack);
    // A cell reports its size from origW and origH, not from W and H.
    EXPECT_EQ(cell.GetWidth(), 200);
    EXPECT_EQ(cell.GetHeight(), 100);
    EXPECT_EQ(cell.GetImage(), pack.GetPage(0));
    // A name found among the cells is served from its page without loading any file.
    EXPECT_TRUE(mHost.requested.empty());

    // An upper-case cell name is never found: the file of the normalised name is used.
    KCImageRef upper;
    upper.Resolve(&pack, "Comix/Big.png", mHost);
    EXPECT_EQ(upper.GetCell(), nullptr);
    ASSERT_TRUE(upper.IsSet());
    EXPECT_EQ(upper.GetWidth(), 3);
    // The cell "Comix/Big.png" is stored as written, so the normalised name "comix/big.png" misses
    // it and the file of that name is loaded instead.
    EXPECT_EQ(mHost.requested, std::vector<std::string>{"comix/big.png"});

    KCImageRef nothing;
    // With no pack, only the loader is asked; the host has no such picture, so the reference stays
    // unset and reports zero size and no image.
    nothing.Resolve(nullptr, "Missing.png", mHost);
    EXPECT_FALSE(nothing.IsSet());
    EXPECT_EQ(nothing.GetWidth(), 0);
    EXPECT_EQ(nothing.GetImage(), nullptr);
}

// The three cells point past the page count, at a page that failed to load, and at no page at all.
TEST_F(AtlasPack, CellOnAMissingPageHasNoImage) {
    WriteIndex("p",
               "<atlas_content atlas_count='2'>"
               "<image name='beyond' atlas='2'/><image name='failed' atlas='1'/>"
               "<image name='unpaged'/></atlas_content>");
    mHost.pictures["p_00.png"] = {8, 8, 0xFFFFFFFF};
    KCAtlasPack pack("p", mHost);
    for (const char* name : {"beyond", "failed", "unpaged"}) {
        KCImageRef ref;
        ref.Resolve(&pack, name, mHost);
        // A cell that is found counts as set even without an image. "unpaged" gets no page, even
        // though page 0 loaded.
        EXPECT_TRUE(ref.IsSet()) << name;
        EXPECT_EQ(ref.GetImage(), nullptr) << name;
    }
}

// The game's loader over real files: names go through the data-path resolver, which matches
// them whatever their case on disk and keeps them inside the game's folder.
class FileLoader : public KCImageLoader {
public:
    // The name is passed on unchanged; all matching and checking happens in LoadComixImage.
    std::unique_ptr<Zest::Image> GetImage(const std::string& fileName) override {
        return LoadComixImage(fileName);
    }
};

TEST_F(AtlasPack, FileNamesGoThroughTheDataPathResolver) {
    const std::vector<uint32_t> pixels(4 * 3, 0xFF102030);
    std::filesystem::create_directories(mFolder.Path() + "/Comix");
    // The file on disk uses different case and a different separator from the name resolved below.
    ASSERT_TRUE(
        Zest::WritePngFile(mFolder.Path() + "/Comix/Panel1.png", pixels.data(), 4, 3, 4, true));
    TestSupport::TempFolder outside;
    // A picture outside the data folder, to check that paths cannot leave it.
    ASSERT_TRUE(Zest::WritePngFile(outside.Path() + "/escape.png", pixels.data(), 4, 3, 4, true));
    FileLoader loader;

    KCImageRef found;
    found.Resolve(nullptr, "Comix\\Panel1.PNG", loader);
    ASSERT_TRUE(found.IsSet());
    EXPECT_EQ(found.GetWidth(), 4);
    EXPECT_EQ(found.GetHeight(), 3);

    KCImageRef escaped;
    // An absolute path outside the data folder loads nothing.
    escaped.Resolve(nullptr, outside.Path() + "/escape.png", loader);
    EXPECT_FALSE(escaped.IsSet());
    KCImageRef climbing;
    // A relative path that climbs out with "..\" and backslash separators is refused as well.
    climbing.Resolve(
        nullptr,
        "..\\" + std::filesystem::path(outside.Path()).filename().string() + "\\escape.png",
        loader);
    EXPECT_FALSE(climbing.IsSet());
}

}  // namespace
