// The values of the font description language: a single text as written in the file, or a list
// of values that may nest. The parser builds them and the description commands read them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Zest {

class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    DataElement(const DataElement&) = default;
    DataElement& operator=(const DataElement&) = delete;
    virtual ~DataElement() = default;

    // A deep copy.
    virtual DataElement* Duplicate() const = 0;

    bool mIsList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::wstring value) : DataElement(false), mValue(std::move(value)) {}

    DataElement* Duplicate() const override { return new SingleDataElement(mValue); }

    // The text exactly as written (quotes included), or as produced by a conversion.
    std::wstring mValue;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    // Deletes the own elements, then holds duplicates of the other list's elements.
    ListDataElement& operator=(const ListDataElement& other);
    ~ListDataElement() override = default;

    DataElement* Duplicate() const override { return new ListDataElement(*this); }

    // Takes ownership of the element.
    void Append(DataElement* element) { mElementVector.emplace_back(element); }

    std::vector<std::unique_ptr<DataElement>> mElementVector;
};

// The number of elements in the value, the value itself included.
size_t CountElements(const DataElement& element);
// The value as text: a single value as written, a list as "(" + its elements joined by ", " + ")".
std::wstring ToDisplayText(const DataElement& element);
// How many lists nest in the value: 0 for a single element, 1 for a flat list.
int ListDepth(const DataElement& element);

}  // namespace Zest
