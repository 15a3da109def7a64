// The reader of the font description language: splits a file of 16-bit characters into commands,
// a command into a nested list of values, substitutes the names defined earlier in the file and
// converts values to texts and numbers. A derived class executes the commands and shows errors.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/fonts/DataElement.h"

namespace Zest {

class DescParser {
public:
    // Bit of mCmdSep: a semicolon outside quotes ends a command.
    static constexpr int kCmdSepSemicolon = 1;

    // Bounds that keep a hostile description from exhausting the stack or the memory.
    static constexpr size_t kMaxDescriptionBytes = size_t{1} << 20;
    static constexpr int kMaxListDepth = 16;
    // Elements one converted value may hold, and all defines together.
    static constexpr size_t kMaxValueElements = size_t{1} << 16;
    static constexpr size_t kMaxDefineElements = size_t{1} << 20;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;
    virtual ~DescParser() = default;

    // Stores the message as the error text; always false so that callers can return it.
    virtual bool Error(const std::wstring& message);
    // The define of the name, whatever its case, or null.
    virtual DataElement* FindDefine(const std::wstring& name);
    // Executes one command: its name and its parameters.
    virtual bool HandleCommand(ListDataElement* params) = 0;

    // Reads the whole file and executes its commands; false at the first failing command, or
    // without a message when the file cannot be opened.
    bool LoadDescriptor(const std::string& fileName);
    bool ParseCommand(const std::wstring& command);
    // Splits text into values appended to list. Nested lists share the position, which starts at
    // 0 when none is given.
    bool ParseToList(const std::wstring& text, ListDataElement* list, bool expectListEnd,
                     size_t* position = nullptr);

    // A literal value: first character a digit, a sign or a quote.
    static bool IsImmediate(const std::wstring& text);
    // Drops the enclosing quotes; two quotes in a row stand for one.
    static std::wstring Unquote(const std::wstring& text);

    bool DataToString(const DataElement* source, std::wstring& out);
    // Copies source into dest with every define name replaced by a copy of its value.
    bool DataToList(const ListDataElement* source, ListDataElement* dest);
    // The list itself (converted) or the value of the list define it names.
    bool GetList(const DataElement* source, ListDataElement* dest);
    bool DataToStringVector(const DataElement* source, std::vector<std::wstring>& out);
    bool DataToIntVector(const DataElement* source, std::vector<int>& out);
    bool DataToDoubleVector(const DataElement* source, std::vector<double>& out);

    int mCmdSep = kCmdSepSemicolon;
    std::wstring mError;
    // The line the current command begins on, 1-based; 0 outside loading.
    int mCurrentLineNum = 0;
    std::wstring mCurrentLine;

protected:
    // Stores the value under the upper-cased name, replacing an earlier define. False (after
    // reporting) when the defines would grow beyond their bound.
    bool SetDefine(const std::wstring& name, std::unique_ptr<DataElement> value);
    void RemoveDefine(const std::wstring& name);

private:
    bool ParseToListAt(const std::wstring& text, ListDataElement* list, bool expectListEnd,
                       size_t& position, int depth);
    bool DataToListAt(const ListDataElement* source, ListDataElement* dest, int depth,
                      size_t& elements);
    bool ExecuteCommandText();
    template <typename T, typename Convert>
    bool DataToVector(const DataElement* source, std::vector<T>& out, Convert convert);

    std::map<std::wstring, std::unique_ptr<DataElement>> mDefineMap;
    size_t mDefineElements = 0;
};

}  // namespace Zest
