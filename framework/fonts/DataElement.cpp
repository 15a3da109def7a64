/*
 * Copies and walks trees of description values. A list copy duplicates each child through its
 * virtual Duplicate, and the free functions recurse through nested lists, checking mIsList before
 * each cast.
 */
#include "framework/fonts/DataElement.h"

#include <algorithm>

namespace Zest {

ListDataElement::ListDataElement(const ListDataElement& other) : DataElement(true) {
    mElementVector.reserve(other.mElementVector.size());
    for (const auto& element : other.mElementVector) {
        Append(element->Duplicate());
    }
}

ListDataElement& ListDataElement::operator=(const ListDataElement& other) {
    // Without this check, clearing the own elements first would also empty the source before it is
    // copied.
    if (&other == this) {
        return *this;
    }
    mElementVector.clear();
    for (const auto& element : other.mElementVector) {
        Append(element->Duplicate());
    }
    return *this;
}

size_t CountElements(const DataElement& element) {
    if (!element.mIsList) {
        return 1;
    }
    size_t count = 1;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElementVector) {
        // Each list counts itself plus its children: (a, (b, c)) gives 1 + 1 + 3 = 5.
        count += CountElements(*child);
    }
    return count;
}

std::wstring ToDisplayText(const DataElement& element) {
    if (!element.mIsList) {
        return static_cast<const SingleDataElement&>(element).mValue;
    }
    std::wstring text = L"(";
    const auto& elements = static_cast<const ListDataElement&>(element).mElementVector;
    for (size_t i = 0; i < elements.size(); ++i) {
        text += (i > 0 ? L", " : L"") + ToDisplayText(*elements[i]);
    }
    return text + L")";
}

int ListDepth(const DataElement& element) {
    if (!element.mIsList) {
        return 0;
    }
    int deepest = 0;
    for (const auto& child : static_cast<const ListDataElement&>(element).mElementVector) {
        deepest = std::max(deepest, ListDepth(*child));
    }
    // An empty list still gives 1; (a, (b)) gives 2.
    return deepest + 1;
}

}  // namespace Zest
