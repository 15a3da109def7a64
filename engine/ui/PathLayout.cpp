#include "engine/ui/PathLayout.h"

#include <vector>

#include "framework/graphics/Graphics.h"

namespace {

constexpr wchar_t kEllipsis = L'\u2026';
const std::wstring kLeftOut = std::wstring(1, kEllipsis) + L"/";

class Measure {
public:
    explicit Measure(const KCTextBox& box) : mBox(box), mGraphics(nullptr) {
        mGraphics.SetFont(box.font);
    }

    int Width(const std::wstring& text) { return mGraphics.WriteString(text, 0, 0, -1, -1, false); }
    bool FitsLine(const std::wstring& text) { return Width(text) <= mBox.width; }
    bool FitsBox(const std::wstring& text) {
        return mGraphics.GetWordWrappedHeight(mBox.width, text, mBox.lineSpacing) <= mBox.height;
    }

private:
    const KCTextBox& mBox;
    Zest::Graphics mGraphics;
};

// The path cut after each slash: folders keep their slash, the last piece is the file name.
std::vector<std::wstring> SplitAfterSlashes(const std::wstring& path) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t slash = path.find(L'/'); slash != std::wstring::npos;
         slash = path.find(L'/', start)) {
        pieces.push_back(path.substr(start, slash + 1 - start));
        start = slash + 1;
    }
    pieces.push_back(path.substr(start));
    return pieces;
}

// A folder too wide for a line of its own keeps its start and its end around an ellipsis.
std::wstring ShortenFolder(Measure& measure, const std::wstring& folder) {
    if (measure.FitsLine(folder)) {
        return folder;
    }
    const std::wstring name = folder.substr(0, folder.size() - 1);
    for (size_t keep = name.size(); keep-- > 1;) {
        const size_t front = (keep + 1) / 2;
        std::wstring shortened =
            name.substr(0, front) + kEllipsis + name.substr(name.size() - (keep - front)) + L'/';
        if (measure.FitsLine(shortened)) {
            return shortened;
        }
    }
    return kLeftOut;
}

// The pieces on lines that each fit the box, each line on a line feed of its own.
std::wstring BreakIntoLines(Measure& measure, const std::vector<std::wstring>& pieces) {
    std::wstring text;
    std::wstring line;
    for (const std::wstring& piece : pieces) {
        if (!line.empty() && !measure.FitsLine(line + piece)) {
            text += L'\n' + line;
            line.clear();
        }
        line += piece;
    }
    return text + L'\n' + line;
}

}  // namespace

std::wstring LayOutPath(const KCTextBox& box, const std::wstring& lead, const std::wstring& path) {
    if (box.font == nullptr) {
        return path;
    }
    Measure measure(box);
    std::vector<std::wstring> folders = SplitAfterSlashes(path);
    const std::wstring file = folders.back();
    folders.pop_back();
    for (std::wstring& folder : folders) {
        folder = ShortenFolder(measure, folder);
    }
    // Leave out ever more folders from the middle, keeping one more at the start than at the
    // end, until the whole text fits; at the last only the file name is left.
    const size_t count = folders.size();
    std::wstring laidOut;
    for (size_t leftOut = 0; leftOut <= count; ++leftOut) {
        const size_t front = (count - leftOut + 1) / 2;
        std::vector<std::wstring> pieces(folders.begin(),
                                         folders.begin() + static_cast<ptrdiff_t>(front));
        if (leftOut > 0) {
            pieces.push_back(kLeftOut);
        }
        pieces.insert(pieces.end(), folders.begin() + static_cast<ptrdiff_t>(front + leftOut),
                      folders.end());
        pieces.push_back(file);
        laidOut = BreakIntoLines(measure, pieces);
        if (measure.FitsBox(lead + laidOut)) {
            break;
        }
    }
    return laidOut;
}
