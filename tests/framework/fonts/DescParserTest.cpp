/*
 * Tests the descriptor parser through RecordingParser, a subclass that logs each command it is
 * handed, with text fed from in-memory files registered through MemoryDescFiles. LoadDescriptor
 * reads a file, splits it at semicolons that are outside quotes and comments, and hands each
 * command to HandleCommand as a parsed list. ParseToList and ParseCommand are also tested directly
 * on text. A fixture seeds defines with SetDefine so that the DataTo* converters and GetList can
 * be checked for substitution, unquoting and failure, including the bounds on nesting depth and on
 * growth from defines that repeat each other.
 */
#include "framework/fonts/DescParser.h"

#include <gtest/gtest.h>

#include "FontTestSupport.h"

namespace Zest {
namespace {

using Testing::MemoryDescFiles;

// Formats an element as the parenthesised, comma-separated text the expectations compare against;
// for example, a list holding a and 1 shows as "(a, 1)".
std::wstring Show(const DataElement& element) {
    return ToDisplayText(element);
}

// Records every command it is handed, with its line; "Fail" fails, "Define name value" defines.
class RecordingParser : public DescParser {
public:
    // Logs the whole command and mCurrentLineNum, which holds the line the command began on. The
    // first element is cast to SingleDataElement without a check, and ACommandMustStartWithAName
    // shows ParseCommand refusing a leading list before it gets here.
    bool HandleCommand(ListDataElement* params) override {
        mCommands.push_back(Show(*params));
        mLines.push_back(mCurrentLineNum);
        const auto& p = params->mElementVector;
        const std::wstring& name = static_cast<const SingleDataElement&>(*p[0]).mValue;
        if (name == L"Fail") {
            return Error(L"failed");
        }
        // Only Define with exactly two arguments stores anything; the value is duplicated because
        // params belongs to the caller. Any other Define is just recorded.
        if (name == L"Define" && p.size() == 3) {
            return SetDefine(static_cast<const SingleDataElement&>(*p[1]).mValue,
                             std::unique_ptr<DataElement>(p[2]->Duplicate()));
        }
        return true;
    }
    using DescParser::SetDefine;

    std::vector<std::wstring> mCommands;
    std::vector<int> mLines;
};

// One file's text, with the commands it should yield and the line each one starts on, in order.
struct SplitCase {
    const wchar_t* file;
    std::vector<std::wstring> commands;
    std::vector<int> lines;
};

TEST(DescParserLoad, SplitsCommandsAtSemicolonsAndKeepsTheirFirstLine) {
    const SplitCase cases[] = {
        {L"a 1; b 2;", {L"(a, 1)", L"(b, 2)"}, {1, 1}},
        {L"\n\n  a\n 1\n 2;\nb", {L"(a, 1, 2)", L"(b)"}, {3, 6}},
        {L"# comment\na; # also a comment\nb #x;", {L"(a)", L"(b, #x)"}, {2, 3}},
        {L"a 'x;y' \"p;q\";", {L"(a, 'x;y', \"p;q\")"}, {1}},
        {L"a \"x\\\";y\";", {L"(a, \"x\";y\")"}, {1}},
        {L"a\r\n1;\r\n", {L"(a, 1)"}, {1}},
        {L"\t\t;;  ;", {}, {}},
        {L"", {}, {}},
        {L"a; b \xFFFF c;", {L"(a)", L"(b)"}, {1, 1}},
    };
    // Each case gets its own files and parser, so recorded commands and defines never carry over;
    // after every load the line counter is back to 0 and the line buffer is empty.
    for (const SplitCase& c : cases) {
        MemoryDescFiles files;
        files.Add("f.txt", c.file);
        RecordingParser parser;
        EXPECT_TRUE(parser.LoadDescriptor("f.txt")) << c.file;
        EXPECT_EQ(parser.mCommands, c.commands) << c.file;
        EXPECT_EQ(parser.mLines, c.lines) << c.file;
        EXPECT_EQ(parser.mCurrentLineNum, 0);
        EXPECT_TRUE(parser.mCurrentLine.empty());
    }
}

// The mark is not stripped: it becomes part of the name of the first command.
TEST(DescParserLoad, AByteOrderMarkBelongsToTheFirstCommand) {
    MemoryDescFiles files;
    files.Add("f.txt",
              L"\xFEFF"
              L"a;");
    RecordingParser parser;
    ASSERT_TRUE(parser.LoadDescriptor("f.txt"));
    EXPECT_EQ(parser.mCommands, std::vector<std::wstring>{L"(\xFEFF"
                                                          L"a)"});
}

TEST(DescParserLoad, StopsAtTheFirstFailingCommand) {
    MemoryDescFiles files;
    files.Add("f.txt", L"a;\nFail 1\n 2;\nc;");
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadDescriptor("f.txt"));
    EXPECT_EQ(parser.mCommands.size(), 2u);
    EXPECT_EQ(parser.mLines.back(), 2);
    EXPECT_EQ(parser.mError, L"failed");
    EXPECT_TRUE(parser.mCurrentLine.empty());
}

// A file that can't be opened gives false with mError left empty, which tells it apart from a file
// that was read but is broken.
TEST(DescParserLoad, AFileThatCannotBeOpenedLoadsNothingAndReportsNothing) {
    MemoryDescFiles files;
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadDescriptor("missing.txt"));
    EXPECT_TRUE(parser.mError.empty());
    EXPECT_TRUE(parser.mCommands.empty());
}

// The file is read as UTF-16 little-endian, so the lone trailing byte "c" forms no character and
// is dropped; the unterminated b still arrives as a command.
TEST(DescParserLoad, AnOddLastByteIsNoCharacter) {
    MemoryDescFiles files;
    files.AddBytes("f.txt", Testing::ToUtf16Le(L"a;b") + "c");
    RecordingParser parser;
    ASSERT_TRUE(parser.LoadDescriptor("f.txt"));
    EXPECT_EQ(parser.mCommands, (std::vector<std::wstring>{L"(a)", L"(b)"}));
}

// Two bytes over the limit, one UTF-16 unit more than allowed, is refused with this error.
TEST(DescParserLoad, RefusesAnOverlongFile) {
    MemoryDescFiles files;
    files.AddBytes("f.txt", std::string(DescParser::kMaxDescriptionBytes + 2, ' '));
    RecordingParser parser;
    EXPECT_FALSE(parser.LoadDescriptor("f.txt"));
    EXPECT_EQ(parser.mError, L"Description Too Large");
}

struct TokenCase {
    const wchar_t* text;
    const wchar_t* result;  // the list as shown, or the error message
    bool ok;
};

// Whitespace, commas and brackets separate values. Quotes stay in the stored value and hide
// separators, while a backslash is removed and keeps the next character literal. A quote inside a
// bare word starts no quoted text ("x\"y z\"w" is one value). A bracket right after a word is an
// error, but a bracket right after a closing bracket is not.
TEST(DescParserParse, SplitsTextIntoNestedValues) {
    const TokenCase cases[] = {
        {L"1 2 (3)", L"(1, 2, (3))", true},
        {L"1,2,(3)", L"(1, 2, (3))", true},
        {L"1\t2\n(3)", L"(1, 2, (3))", true},
        {L"(1)(2)x", L"((1), (2), x)", true},
        {L"'a b' \"c,d\" 'e(f)'", L"('a b', \"c,d\", 'e(f)')", true},
        {L"'it''s'", L"('it''s')", true},
        {L"\"a\\\"b\"", L"(\"a\"b\")", true},
        {L"a\\ b \\(c\\)", L"(a b, (c))", true},
        {L"x\"y z\"w", L"(x\"y z\"w)", true},
        {L"\"don't\"", L"(\"don't\")", true},
        {L"", L"()", true},
        {L"1 (2", L"Unterminated List", false},
        {L"1 2)", L"Unexpected List End", false},
        {L"a(1)", L"Unexpected List Start", false},
        {L"'abc", L"Unterminated Single Quotes", false},
        {L"\"abc", L"Unterminated Double Quotes", false},
        {L"('abc)", L"Unterminated Single Quotes", false},
    };
    for (const TokenCase& c : cases) {
        RecordingParser parser;
        ListDataElement list;
        EXPECT_EQ(parser.ParseToList(c.text, &list, false), c.ok) << c.text;
        // A success is checked by the list as shown, a failure by the error text alone.
        EXPECT_EQ(c.ok ? Show(list) : parser.mError, c.result) << c.text;
    }
}

// A leading list fails with Missing Command. Text holding only separators is accepted and hands
// nothing to HandleCommand.
TEST(DescParserParse, ACommandMustStartWithAName) {
    RecordingParser parser;
    EXPECT_FALSE(parser.ParseCommand(L"(a) b"));
    EXPECT_EQ(parser.mError, L"Missing Command");
    EXPECT_TRUE(parser.ParseCommand(L"  ,  "));
    EXPECT_TRUE(parser.mCommands.empty());
}

// The top-level list counts as a level: kMaxListDepth - 1 brackets give depth kMaxListDepth and
// pass, one more bracket fails. With a limit of 4, "((()))" would parse and "(((())))" would not.
TEST(DescParserParse, BoundsNesting) {
    RecordingParser parser;
    ListDataElement list;
    const std::wstring deep(DescParser::kMaxListDepth, L'(');
    EXPECT_FALSE(
        parser.ParseToList(deep + std::wstring(DescParser::kMaxListDepth, L')'), &list, false));
    EXPECT_EQ(parser.mError, L"List Nesting Too Deep");

    ListDataElement allowed;
    const std::wstring fits(DescParser::kMaxListDepth - 1, L'(');
    EXPECT_TRUE(parser.ParseToList(fits + std::wstring(DescParser::kMaxListDepth - 1, L')'),
                                   &allowed, false));
    EXPECT_EQ(ListDepth(allowed), DescParser::kMaxListDepth);
}

TEST(DescParserValues, ImmediateAndUnquote) {
    // A text is immediate when it starts with a digit, a sign or a quote, so "9x" and a lone "-"
    // count, while empty text, letters, "_" and "#" do not.
    for (const wchar_t* text : {L"0", L"9x", L"-", L"+1", L"'a'", L"\"a\""}) {
        EXPECT_TRUE(DescParser::IsImmediate(text)) << text;
    }
    for (const wchar_t* text : {L"", L"a", L"_1", L"#"}) {
        EXPECT_FALSE(DescParser::IsImmediate(text)) << text;
    }
    // Unquote strips the outer quotes and halves doubled single quotes inside single quotes. An
    // unclosed quote is still stripped, "''" gives one quote, and single quotes inside double
    // quotes stay.
    const std::pair<const wchar_t*, const wchar_t*> unquoted[] = {
        {L"plain", L"plain"}, {L"'it''s'", L"it's"},  {L"\"a\"", L"a"},
        {L"'open", L"open"},  {L"\"it's\"", L"it's"}, {L"''", L"'"},
    };
    for (const auto& [text, result] : unquoted) {
        EXPECT_EQ(DescParser::Unquote(text), result) << text;
    }
}

// Name is a quoted text, Pair a two-number list and Words mixes a bare and a quoted text. Define
// keeps the first parsed element and fails the test if parsing or SetDefine fails.
class DescParserDefines : public ::testing::Test {
protected:
    void SetUp() override {
        Define(L"Name", L"'quoted name'");
        Define(L"Pair", L"(1 2)");
        Define(L"Words", L"(a 'b c')");
    }
    void Define(const std::wstring& name, const std::wstring& text) {
        ListDataElement list;
        ASSERT_TRUE(parser.ParseToList(text, &list, false));
        ASSERT_TRUE(parser.SetDefine(
            name, std::unique_ptr<DataElement>(list.mElementVector.front()->Duplicate())));
    }
    // Returns a duplicate because the parsed list is destroyed on return.
    std::unique_ptr<DataElement> Parse(const std::wstring& text) {
        ListDataElement list;
        EXPECT_TRUE(parser.ParseToList(text, &list, false));
        return std::unique_ptr<DataElement>(list.mElementVector.front()->Duplicate());
    }

    RecordingParser parser;
};

// Lookup ignores case but not length.
TEST_F(DescParserDefines, NamesMatchWhateverTheirCase) {
    EXPECT_NE(parser.FindDefine(L"PAIR"), nullptr);
    EXPECT_NE(parser.FindDefine(L"pair"), nullptr);
    EXPECT_EQ(parser.FindDefine(L"pairs"), nullptr);
}

// A define name turns into its value, unquoted; an unknown bare word comes back as itself. A list,
// given directly or through a define, fails and leaves out empty, so the earlier text is not kept.
TEST_F(DescParserDefines, DataToStringTakesDefinesAndUnquotes) {
    std::wstring out = L"old";
    EXPECT_TRUE(parser.DataToString(Parse(L"name").get(), out));
    EXPECT_EQ(out, L"quoted name");
    EXPECT_TRUE(parser.DataToString(Parse(L"bare").get(), out));
    EXPECT_EQ(out, L"bare");
    EXPECT_TRUE(parser.DataToString(Parse(L"'a''b'").get(), out));
    EXPECT_EQ(out, L"a'b");
    EXPECT_FALSE(parser.DataToString(Parse(L"pair").get(), out));
    EXPECT_FALSE(parser.DataToString(Parse(L"(x)").get(), out));
    EXPECT_TRUE(out.empty());
}

// Defines inside nested lists are replaced by their stored values, so 'quoted name' keeps its
// quotes, while literal texts are unquoted: '' gives ' and 'x''y' gives x'y. A bare word that is
// neither defined nor immediate fails.
TEST_F(DescParserDefines, DataToListSubstitutesDefines) {
    ListDataElement out;
    auto source = Parse(L"(pair '' 'x''y' -3 (name))");
    ASSERT_TRUE(parser.DataToList(static_cast<ListDataElement*>(source.get()), &out));
    EXPECT_EQ(Show(out), L"((1, 2), ', x'y, -3, ('quoted name'))");

    auto unknown = Parse(L"(1 nothing)");
    EXPECT_FALSE(parser.DataToList(static_cast<ListDataElement*>(unknown.get()), &out));
    EXPECT_EQ(parser.mError, L"Unable to Dereference \"nothing\"");
}

// A define naming a list is copied as stored, with its quotes kept, while a literal list is
// unquoted. A nested list fails and clears the output, and so does a define holding one text.
// Integers accept hex (0x10 gives 16). A define inside a list fails, but a define naming the whole
// list expands. On a bad entry the numbers read before it stay (4, 5).
TEST_F(DescParserDefines, VectorsOfTextsAndNumbers) {
    std::vector<std::wstring> texts;
    EXPECT_TRUE(parser.DataToStringVector(Parse(L"words").get(), texts));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"a", L"'b c'"}));
    EXPECT_TRUE(parser.DataToStringVector(Parse(L"(1 'y z')").get(), texts));
    EXPECT_EQ(texts, (std::vector<std::wstring>{L"1", L"y z"}));
    EXPECT_FALSE(parser.DataToStringVector(Parse(L"(x (y))").get(), texts));
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(parser.DataToStringVector(Parse(L"name").get(), texts));
    EXPECT_FALSE(parser.DataToStringVector(Parse(L"missing").get(), texts));
    EXPECT_EQ(parser.mError, L"Unable to Dereference \"missing\"");

    std::vector<int> ints;
    EXPECT_FALSE(parser.DataToIntVector(Parse(L"(1 -2 0x10 pair)").get(), ints));
    EXPECT_TRUE(parser.DataToIntVector(Parse(L"(1 -2 0x10)").get(), ints));
    EXPECT_EQ(ints, (std::vector<int>{1, -2, 16}));
    EXPECT_TRUE(parser.DataToIntVector(Parse(L"pair").get(), ints));
    EXPECT_EQ(ints, (std::vector<int>{1, 2}));
    EXPECT_FALSE(parser.DataToIntVector(Parse(L"(4 5 '6x' 7)").get(), ints));
    EXPECT_EQ(ints, (std::vector<int>{4, 5}));

    std::vector<double> doubles;
    EXPECT_TRUE(parser.DataToDoubleVector(Parse(L"(1 -0.5 0.25)").get(), doubles));
    EXPECT_EQ(doubles, (std::vector<double>{1, -0.5, 0.25}));
}

// Unlike DataToList, a failing lookup here leaves mError empty; a define of plain text fails just
// like an unknown one.
TEST_F(DescParserDefines, GetListCopiesListDefinesOnly) {
    ListDataElement out;
    EXPECT_TRUE(parser.GetList(Parse(L"pair").get(), &out));
    EXPECT_EQ(Show(out), L"(1, 2)");
    EXPECT_TRUE(parser.GetList(Parse(L"(pair 3)").get(), &out));
    EXPECT_EQ(Show(out), L"((1, 2), 3)");
    EXPECT_FALSE(parser.GetList(Parse(L"name").get(), &out));
    EXPECT_FALSE(parser.GetList(Parse(L"missing").get(), &out));
    EXPECT_TRUE(parser.mError.empty());
}

TEST_F(DescParserDefines, BoundsTheGrowthOfDefinesThatRepeatEachOther) {
    // Each define holds its predecessor twice: without a bound the values double every step.
    Define(L"D0", L"(1 2 3 4 5 6 7 8)");
    bool failed = false;
    // D0 holds 8 numbers, so Di holds 8·2^i of them, and D10 alone would hold 8192. The depth also
    // grows by one each step. The loop stops at the first failure, and either bound may be the one
    // that trips.
    for (int i = 1; i < 40 && !failed; ++i) {
        auto source = Parse(FormatWideString(L"(D%d D%d)", i - 1, i - 1));
        auto value = std::make_unique<ListDataElement>();
        failed = !parser.DataToList(static_cast<ListDataElement*>(source.get()), value.get()) ||
                 !parser.SetDefine(FormatWideString(L"D%d", i), std::move(value));
    }
    EXPECT_TRUE(failed);
    EXPECT_TRUE(parser.mError == L"Description Too Large" ||
                parser.mError == L"List Nesting Too Deep")
        << ToNarrowString(parser.mError);
}

}  // namespace
}  // namespace Zest
