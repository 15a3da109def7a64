// A path laid out after a lead sentence in a box of text, with a font of 10 px per character:
// folders too wide for a line keep their start and end, the path begins on the lead's last line
// where it fits, and folders in the middle give way to an ellipsis when the box is too short.
#include "engine/ui/PathLayout.h"

#include <sstream>

#include "framework/graphics/Graphics.h"
#include "tests/framework/fonts/FontTestSupport.h"

namespace EngineTest {
namespace {

using Zest::Testing::FixedFont;

class PathLayout : public ::testing::Test {
protected:
    // A box of that many characters by that many lines.
    KCTextBox Box(int characters, int lines = 20) {
        std::wstring text = L"x";
        for (int line = 1; line < lines; ++line) {
            text += L"\nx";
        }
        KCTextBox box{&mFont, 10 * characters, 0, -1};
        box.height = Height(box, text);
        return box;
    }
    int Height(const KCTextBox& box, const std::wstring& text) {
        Zest::Graphics measure(nullptr);
        measure.SetFont(&mFont);
        return measure.GetWordWrappedHeight(box.width, text, box.lineSpacing);
    }

    FixedFont mFont;
};

// A folder wider than a line keeps as much of its start and end as the line holds around an
// ellipsis (one more character at the start when they differ; the root's slash counts as one);
// where not even one character fits beside the ellipsis, the ellipsis stands for the whole folder.
TEST_F(PathLayout, AFolderTooWideForALineKeepsItsStartAndEnd) {
    const struct {
        int characters;  // the line's width
        const wchar_t* path;
        const wchar_t* laidOut;
    } rows[] = {
        {10, L"/abcdefgh/x", L"/abcdefgh/\nx"},
        {10, L"/abcdefghijklmnop/x", L"/abc\u2026mnop/\nx"},
        {10, L"/abcdefghijk/x", L"/abc\u2026hijk/\nx"},
        {11, L"/abcdefghijk/x", L"/abcd\u2026hijk/\nx"},
        {3, L"/abc/x", L"/\u2026/\nx"},
        {2, L"/abc/x", L"\u2026/\nx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.path)) + " in " +
                     std::to_string(row.characters));
        EXPECT_EQ(LayOutPath(Box(row.characters), L"", row.path), row.laidOut);
    }
}

// The path begins on the lead's last line as far as it fits there, so "in" never stands alone
// above it; a lead that does not end with a space (where the box could break) puts it below.
TEST_F(PathLayout, ThePathBeginsOnTheLeadsLastLine) {
    const KCTextBox box = Box(20);
    const std::wstring lead = L"It should be saved in ";
    const std::wstring laidOut = LayOutPath(box, lead, L"/home/ann/pref.dat");
    EXPECT_EQ(laidOut, L"/home/ann/\npref.dat");
    EXPECT_EQ(Height(box, lead + laidOut), Box(20, 3).height);
    EXPECT_EQ(LayOutPath(box, L"Saved in:", L"/home/ann/pref.dat"), L"\n/home/ann/pref.dat");
    EXPECT_EQ(LayOutPath(box, L"In ", L"/a/b"), L"/a/b");
}

// A box too short for the whole path leaves out ever more folders from the middle (one more kept
// at the start than at the end), keeping the file name, until the text fits; at the last only the
// file name is left.
TEST_F(PathLayout, FoldersInTheMiddleGiveWayWhenTheBoxIsShort) {
    const std::wstring path = L"/aaaaaaa/bbbbbbb/ccccccc/ddddddd/eeeeeee/f.dat";
    const struct {
        int characters;
        int lines;
        const wchar_t* laidOut;
    } rows[] = {
        {10, 6, L"/aaaaaaa/\nbbbbbbb/\nccccccc/\nddddddd/\neeeeeee/\nf.dat"},
        {10, 4, L"/aaaaaaa/\nbbbbbbb/\u2026/\neeeeeee/\nf.dat"},
        {10, 2, L"/aaaaaaa/\n\u2026/f.dat"},
        {10, 1, L"\u2026/f.dat"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines);
        const KCTextBox box = Box(row.characters, row.lines);
        const std::wstring laidOut = LayOutPath(box, L"", path);
        EXPECT_EQ(laidOut, row.laidOut);
        EXPECT_LE(Height(box, laidOut), box.height);
    }
}

TEST_F(PathLayout, WithoutAFontThePathStaysAsItIs) {
    EXPECT_EQ(LayOutPath({nullptr, 100, 100, -1}, L"In ", L"/a/b"), L"/a/b");
}

}  // namespace
}  // namespace EngineTest
