/*
 * Loads localized texts from cfg/loc.xml in a temporary data folder and checks lookups by id. Load
 * reports success even when the file is missing or unusable. Such a table is empty and answers
 * each id with "$" followed by the id.
 */
#include "engine/core/LocTable.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/framework/files/TestFolder.h"

namespace {

class LocTable : public Zest::DataFolderTest {
protected:
    KCLocTable Loaded(const std::string& text) {
        mFolder.Write("cfg/loc.xml", text);
        KCLocTable table;
        EXPECT_TRUE(table.Load());
        return table;
    }
};

TEST_F(LocTable, FirstTextOfAnIdWinsAndMissingIdsShowThemselves) {
    const KCLocTable table = Loaded(
        "<root>"
        "<loc id='app_title' text='Caf\xC3\xA9'/>"
        "<loc id='app_title' text='second'/>"
        "<loc text='no id'/>"
        "<loc id='blank'/>"
        "<loc id='long' text='" +
        std::string(2048, 'x') +
        "'/>"
        "<loc id='longest' text='" +
        std::string(2047, 'y') +
        "'/>"
        "<loc id='" +
        std::string(200, 'i') +
        "' text='cut id'/>"
        "<other id='other' text='not a loc'/>"
        "</root>");
    // UTF-8 text is decoded to wide characters, and the first element of an id wins over the
    // second.
    EXPECT_EQ(table.GetText("app_title"), L"Caf\u00e9");
    EXPECT_EQ(table.GetText("blank"), L"");
    // A 2048-character text is dropped to empty, while 2047 characters are kept whole. Ids are cut
    // to 127 characters.
    EXPECT_EQ(table.GetText("long"), L"");
    EXPECT_EQ(table.GetText("longest"), std::wstring(2047, L'y'));
    EXPECT_EQ(table.GetText(std::string(127, 'i')), L"cut id");
    EXPECT_EQ(table.GetText("other"), L"$other");
    // A missing id's bytes are widened one by one, so byte 0xE9 comes back as U+00E9 after the
    // "$".
    EXPECT_EQ(table.GetText("missing\xE9"), L"$missing\u00e9");
    EXPECT_EQ(table.GetText(""), L"$");
}

TEST_F(LocTable, WithoutFileOrRootTheTableIsEmpty) {
    KCLocTable missing;
    EXPECT_TRUE(missing.Load());
    EXPECT_EQ(missing.GetText("app_title"), L"$app_title");

    // A root of another name and a file that does not parse both leave the table empty.
    for (const char* text : {"<texts><loc id='a' text='x'/></texts>", "<root><loc id='a'"}) {
        EXPECT_EQ(Loaded(text).GetText("a"), L"$a") << text;
    }
}

}  // namespace
