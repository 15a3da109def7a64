/*
 * Reads a font description and turns its text into values for the commands. LoadDescriptor decodes
 * the file's 16-bit characters, drops comments and carriage returns, and splits the text into
 * commands. Each command goes through ExecuteCommandText and ParseCommand to ParseToListAt, which
 * builds a list of single tokens and nested lists, and then to HandleCommand. The DataTo* helpers
 * convert parameters, replacing define names with copies of the values kept in mDefineMap. Nesting
 * depth, element counts and the total size of all defines are bounded, and failures record their
 * message through Error.
 */
#include "framework/fonts/DescParser.h"

#include <cstdint>

#include "framework/app/Strings.h"
#include "framework/fonts/DescFile.h"

namespace Zest {

namespace {

constexpr wchar_t kLineFeed = 10;
constexpr wchar_t kReturn = 13;
// A character of this value ends the text even when more bytes follow.
constexpr wchar_t kEndOfText = 0xFFFF;

// Messages beyond the language's own, for descriptions that exceed the reader's bounds.
constexpr const wchar_t* kTooLarge = L"Description Too Large";
constexpr const wchar_t* kTooDeep = L"List Nesting Too Deep";

bool IsQuote(wchar_t c) {
    return c == L'\'' || c == L'"';
}

// Line feeds separate tokens, so a command continued on later lines keeps its parts apart as
// separate parameters.
bool IsTokenSeparator(wchar_t c) {
    return c == L' ' || c == L'\t' || c == kLineFeed || c == L',';
}

const ListDataElement* AsList(const DataElement* element) {
    return element->mIsList ? static_cast<const ListDataElement*>(element) : nullptr;
}

const std::wstring& TextOf(const DataElement* element) {
    return static_cast<const SingleDataElement*>(element)->mValue;
}

// The state of the command splitter between two characters of the file.
struct CommandSplitter {
    // True after each line feed and each command start: leading spaces and tabs are then skipped,
    // and a '#' there makes the rest of the line a comment.
    bool lineStart = true;
    bool comment = false;
    bool singleQuoted = false;
    bool doubleQuoted = false;
    // A backslash seen inside quotes, held until the next character so that both go into the
    // command together and an escaped quote does not close the quoted text.
    bool pendingBackslash = false;
    // Line feeds passed so far, those inside comments included; gives the line a command starts
    // on.
    int lineFeeds = 0;

    // Every command begins at the start of a line, outside quotes.
    void StartCommand() {
        lineStart = true;
        singleQuoted = false;
        doubleQuoted = false;
        pendingBackslash = false;
    }
    bool Quoted() const { return singleQuoted || doubleQuoted; }
};

}  // namespace

bool DescParser::Error(const std::wstring& message) {
    mError = message;
    return false;
}

DataElement* DescParser::FindDefine(const std::wstring& name) {
    // Define names match without regard to case, keyed by their upper-cased form.
    const auto found = mDefineMap.find(ToUpperWide(name));
    return found != mDefineMap.end() ? found->second.get() : nullptr;
}

bool DescParser::LoadDescriptor(const std::string& fileName) {
    mError.clear();
    mCurrentLineNum = 0;
    mCurrentLine.clear();

    std::string bytes;
    // A file that cannot be read returns false without setting mError, which was cleared above.
    if (!ReadDescFile(fileName, kMaxDescriptionBytes, bytes)) {
        return false;
    }
    // The reader hands back up to one byte more than the limit, so a larger size means the file
    // exceeded it rather than just filling it.
    if (bytes.size() > kMaxDescriptionBytes) {
        return Error(kTooLarge);
    }

    CommandSplitter split;
    auto append = [&](wchar_t c) {
        if (mCurrentLine.empty()) {
            // A command's line number is that of its first kept character: after two line feeds it
            // is 3.
            mCurrentLineNum = 1 + split.lineFeeds;
        }
        mCurrentLine += c;
    };

    bool ok = true;
    // Characters are 16-bit little-endian; a lone last byte is not a character.
    for (size_t i = 0; ok && i + 1 < bytes.size(); i += 2) {
        const wchar_t c = static_cast<wchar_t>(static_cast<uint8_t>(bytes[i]) |
                                               (static_cast<uint8_t>(bytes[i + 1]) << 8));
        if (c == kEndOfText) {
            break;
        }
        if (c == kReturn) {
            continue;
        }
        // Inside a comment everything up to the line feed is dropped.
        if (split.comment) {
            if (c == kLineFeed) {
                ++split.lineFeeds;
                split.comment = false;
                split.lineStart = true;
            }
            continue;
        }
        if (c == kLineFeed) {
            ++split.lineFeeds;
            // A line feed is kept only inside a command's text; one at a line start, as on blank
            // lines or right after a ';', is dropped.
            if (!split.lineStart) {
                // A held backslash just before the line feed is kept as written.
                if (split.pendingBackslash) {
                    append(L'\\');
                    split.pendingBackslash = false;
                }
                append(c);
                split.lineStart = true;
            }
            continue;
        }
        if (split.lineStart) {
            if (c == L' ' || c == L'\t') {
                continue;
            }
            split.lineStart = false;
            if (c == L'#') {
                split.comment = true;
                continue;
            }
        }
        // The held backslash and this character go in as a pair, and this character is not taken
        // as a quote or ';'.
        if (split.pendingBackslash) {
            append(L'\\');
            append(c);
            split.pendingBackslash = false;
            continue;
        }
        if (c == L'\\' && split.Quoted()) {
            split.pendingBackslash = true;
            continue;
        }
        // A quote mark toggles its state only when the other kind is not open, and stays in the
        // text for the token parser.
        if (c == L'\'' && !split.doubleQuoted) {
            split.singleQuoted = !split.singleQuoted;
        } else if (c == L'"' && !split.singleQuoted) {
            split.doubleQuoted = !split.doubleQuoted;
        } else if (c == L';' && !split.Quoted() && (mCmdSep & kCmdSepSemicolon) != 0) {
            ok = ExecuteCommandText();
            // The next command starts under line-start rules, so blanks and a '#' after the ';'
            // are handled as at a new line.
            split.StartCommand();
            continue;
        }
        append(c);
    }
    if (ok) {
        // Runs the text after the last separator, or all of it; an empty rest does nothing.
        ok = ExecuteCommandText();
    }
    // Cleared on failure too, so no text of a failed command stays held after the call.
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    return ok;
}

bool DescParser::ExecuteCommandText() {
    if (mCurrentLine.empty()) {
        return true;
    }
    if (!ParseCommand(mCurrentLine)) {
        return false;
    }
    mCurrentLine.clear();
    return true;
}

bool DescParser::ParseCommand(const std::wstring& command) {
    ListDataElement params;
    if (!ParseToList(command, &params, false)) {
        return false;
    }
    // A command made only of separators has no parameters and succeeds doing nothing.
    if (params.mElementVector.empty()) {
        return true;
    }
    // The first parameter names the command, so it must be a single text: "(a) b" fails.
    if (params.mElementVector.front()->mIsList) {
        return Error(L"Missing Command");
    }
    return HandleCommand(&params);
}

bool DescParser::ParseToList(const std::wstring& text, ListDataElement* list, bool expectListEnd,
                             size_t* position) {
    size_t start = 0;
    // Without a position the parse starts at 0 in a local; with one, the caller sees where it
    // stopped. The top level counts as depth 1.
    return ParseToListAt(text, list, expectListEnd, position != nullptr ? *position : start, 1);
}

bool DescParser::ParseToListAt(const std::wstring& text, ListDataElement* list, bool expectListEnd,
                               size_t& position, int depth) {
    bool singleQuoted = false;
    bool doubleQuoted = false;
    bool escaped = false;
    SingleDataElement* token = nullptr;  // the open token, null after a separator
    // Creates the token on its first character, so separators in a row add no empty tokens; the
    // raw pointer stays valid because the list owns the element through a unique_ptr, and the
    // vector moves the pointer, not the element.
    auto addChar = [&](wchar_t c) {
        if (token == nullptr) {
            token = new SingleDataElement();
            list->Append(token);
        }
        token->mValue += c;
    };

    while (position < text.size()) {
        const wchar_t c = text[position++];
        // The backslash is dropped and the character after it is taken as text, even a quote,
        // separator or parenthesis.
        if (escaped) {
            addChar(c);
            escaped = false;
            continue;
        }
        if (c == L'\\') {
            escaped = true;
            continue;
        }
        // Quote marks stay in the token, so 'a b' is one token of five characters, and text right
        // after a closing quote joins the same token.
        if (c == L'\'' && !doubleQuoted) {
            singleQuoted = !singleQuoted;
            addChar(c);
            continue;
        }
        if (c == L'"' && !singleQuoted) {
            doubleQuoted = !doubleQuoted;
            addChar(c);
            continue;
        }
        if (singleQuoted || doubleQuoted) {
            addChar(c);
            continue;
        }
        if (IsTokenSeparator(c)) {
            token = nullptr;
            continue;
        }
        if (c == L'(') {
            // A list must follow a separator: "a(b)" fails, while "a (b)" gives a token and a
            // nested list.
            if (token != nullptr) {
                return Error(L"Unexpected List Start");
            }
            // With depth starting at 1, at most kMaxListDepth lists nest, the command's own list
            // included.
            if (depth >= kMaxListDepth) {
                return Error(kTooDeep);
            }
            auto nested = std::make_unique<ListDataElement>();
            // The nested call moves the shared position past its ')', so this loop resumes after
            // the list.
            if (!ParseToListAt(text, nested.get(), true, position, depth + 1)) {
                return false;
            }
            // Appended only after a complete parse; on failure the unique_ptr frees the partial
            // list.
            list->Append(nested.release());
            continue;
        }
        if (c == L')') {
            if (expectListEnd) {
                return true;
            }
            return Error(L"Unexpected List End");
        }
        addChar(c);
    }
    if (singleQuoted) {
        return Error(L"Unterminated Single Quotes");
    }
    if (doubleQuoted) {
        return Error(L"Unterminated Double Quotes");
    }
    // Reaching the end inside a nested list means its ')' never came.
    if (expectListEnd) {
        return Error(L"Unterminated List");
    }
    return true;
}

bool DescParser::IsImmediate(const std::wstring& text) {
    if (text.empty()) {
        return false;
    }
    const wchar_t c = text[0];
    // Text starting with a digit, sign or quote is a value as written, not a define name.
    return (c >= L'0' && c <= L'9') || c == L'-' || c == L'+' || IsQuote(c);
}

std::wstring DescParser::Unquote(const std::wstring& text) {
    if (text.empty() || !IsQuote(text[0])) {
        return text;
    }
    const wchar_t quote = text[0];
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Each quote of the opening kind is dropped unless the character before it is that quote
        // too, so 'it''s' becomes it's; the other kind of quote stays.
        if (text[i] != quote || (i > 0 && text[i - 1] == quote)) {
            out += text[i];
        }
    }
    return out;
}

bool DescParser::DataToString(const DataElement* source, std::wstring& out) {
    out.clear();
    if (source->mIsList) {
        return false;
    }
    const std::wstring& text = TextOf(source);
    // Any text, quoted or not, is looked up as a define name first, and a define holding a list
    // gives false.
    if (const DataElement* define = FindDefine(text)) {
        if (define->mIsList) {
            return false;
        }
        out = Unquote(TextOf(define));
        return true;
    }
    out = Unquote(text);
    return true;
}

bool DescParser::DataToList(const ListDataElement* source, ListDataElement* dest) {
    size_t elements = 0;
    // elements counts every element made across the whole conversion, nested ones included,
    // against kMaxValueElements.
    return DataToListAt(source, dest, 1, elements);
}

bool DescParser::DataToListAt(const ListDataElement* source, ListDataElement* dest, int depth,
                              size_t& elements) {
    // dest is emptied first, so on failure it holds only what was converted before the error.
    dest->mElementVector.clear();
    for (const auto& element : source->mElementVector) {
        if (const ListDataElement* list = AsList(element.get())) {
            if (depth >= kMaxListDepth) {
                return Error(kTooDeep);
            }
            // A nested list counts as one element before its own children are counted in the
            // recursive call.
            if (++elements > kMaxValueElements) {
                return Error(kTooLarge);
            }
            auto* nested = new ListDataElement();
            dest->Append(nested);
            if (!DataToListAt(list, nested, depth + 1, elements)) {
                return false;
            }
            continue;
        }
        const std::wstring& text = TextOf(element.get());
        if (text.empty()) {
            // Empty texts are skipped and not counted.
            continue;
        }
        // Quoted text becomes its unquoted value, an immediate stays as written, and any other
        // text must name a define.
        if (IsQuote(text[0])) {
            dest->Append(new SingleDataElement(Unquote(text)));
        } else if (IsImmediate(text)) {
            dest->Append(new SingleDataElement(text));
        } else {
            const DataElement* define = FindDefine(text);
            if (define == nullptr) {
                return Error(L"Unable to Dereference \"" + text + L"\"");
            }
            // The copy must fit the remaining depth: at depth 1, a define holding a flat list
            // (ListDepth 1) reaches 2, which must not exceed kMaxListDepth.
            if (depth + ListDepth(*define) > kMaxListDepth) {
                return Error(kTooDeep);
            }
            // The whole value is copied in, so all its elements count, the value itself included.
            elements += CountElements(*define);
            if (elements > kMaxValueElements) {
                return Error(kTooLarge);
            }
            dest->Append(define->Duplicate());
            continue;
        }
        if (++elements > kMaxValueElements) {
            return Error(kTooLarge);
        }
    }
    return true;
}

bool DescParser::GetList(const DataElement* source, ListDataElement* dest) {
    // A list written in the command is converted; a name is looked up and its list copied as
    // stored, with no conversion or bounds applied.
    if (const ListDataElement* list = AsList(source)) {
        return DataToList(list, dest);
    }
    const DataElement* define = FindDefine(TextOf(source));
    // False without a message when the name has no define or the define is a single text.
    if (define == nullptr || !define->mIsList) {
        return false;
    }
    *dest = *static_cast<const ListDataElement*>(define);
    return true;
}

bool DescParser::DataToStringVector(const DataElement* source, std::vector<std::wstring>& out) {
    out.clear();
    ListDataElement converted;
    const ListDataElement* list = AsList(source);
    if (list != nullptr) {
        if (!DataToList(list, &converted)) {
            return false;
        }
        // From here list points at the local converted copy, which lives until the function
        // returns.
        list = &converted;
    } else {
        const std::wstring& name = TextOf(source);
        const DataElement* define = FindDefine(name);
        if (define == nullptr) {
            return Error(L"Unable to Dereference \"" + name + L"\"");
        }
        list = AsList(define);
        // A define holding a single text gives false without a message, unlike an unknown name.
        if (list == nullptr) {
            return false;
        }
    }
    for (const auto& element : list->mElementVector) {
        // Only a flat list converts; a nested list empties out and gives false.
        if (element->mIsList) {
            out.clear();
            return false;
        }
        // For a written list the texts come after conversion; for a name they are taken unchanged
        // from the define.
        out.push_back(TextOf(element.get()));
    }
    return true;
}

template <typename T, typename Convert>
bool DescParser::DataToVector(const DataElement* source, std::vector<T>& out, Convert convert) {
    out.clear();
    std::vector<std::wstring> texts;
    if (!DataToStringVector(source, texts)) {
        return false;
    }
    for (const auto& text : texts) {
        T value{};
        // A text that does not convert ends the call with false; out keeps the values converted
        // before it.
        if (!convert(text, value)) {
            return false;
        }
        out.push_back(value);
    }
    return true;
}

bool DescParser::DataToIntVector(const DataElement* source, std::vector<int>& out) {
    return DataToVector(source, out, &WStringToInt);
}

bool DescParser::DataToDoubleVector(const DataElement* source, std::vector<double>& out) {
    return DataToVector(source, out, &WStringToDouble);
}

bool DescParser::SetDefine(const std::wstring& name, std::unique_ptr<DataElement> value) {
    const std::wstring key = ToUpperWide(name);
    // The running total is checked with the old value's count removed: replacing a define of 3
    // elements by one of 5 adds 2.
    const size_t count = CountElements(*value);
    auto found = mDefineMap.find(key);
    const size_t replaced = found != mDefineMap.end() ? CountElements(*found->second) : 0;
    if (mDefineElements - replaced + count > kMaxDefineElements) {
        // On failure the map and the total are left unchanged.
        return Error(kTooLarge);
    }
    mDefineElements = mDefineElements - replaced + count;
    mDefineMap[key] = std::move(value);
    return true;
}

void DescParser::RemoveDefine(const std::wstring& name) {
    const auto found = mDefineMap.find(ToUpperWide(name));
    if (found == mDefineMap.end()) {
        return;
    }
    // Keeps mDefineElements equal to the elements of all stored defines; an unknown name does
    // nothing.
    mDefineElements -= CountElements(*found->second);
    mDefineMap.erase(found);
}

}  // namespace Zest
