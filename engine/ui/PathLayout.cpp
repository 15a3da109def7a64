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
    int Height(const std::wstring& text) {
        return mGraphics.GetWordWrappedHeight(mBox.width, text, mBox.lineSpacing);
    }
    bool FitsBox(const std::wstring& text) { return Height(text) <= mBox.height; }

private:
    const KCTextBox& mBox;
    Zest::Graphics mGraphics;
};

// The path cut after each slash: folders keep their slash, the last piece is the file name. The
// root's slash stays with the first folder: a line never ends with the root alone.
std::vector<std::wstring> SplitAfterSlashes(const std::wstring& path) {
    std::vector<std::wstring> pieces;
    size_t start = 0;
    for (size_t slash = path.find(L'/', path.starts_with(L'/') ? 1 : 0);
         slash != std::wstring::npos; slash = path.find(L'/', start)) {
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

// The pieces from the front that the box keeps on the lead's last line: as many as it holds
// without moving anything to a new line. None unless the lead ends with a space, where the box
// may break the line.
size_t PiecesOnLeadLine(Measure& measure, const std::wstring& lead,
                        const std::vector<std::wstring>& pieces) {
    if (lead.empty() || lead.back() != L' ') {
        return 0;
    }
    const int height = measure.Height(lead);
    std::wstring line = lead;
    size_t count = 0;
    while (count < pieces.size() && measure.Height(line + pieces[count]) == height) {
        line += pieces[count++];
    }
    return count;
}

// The pieces after the lead: those that fit on its last line, then lines that each fit the box,
// each on a line feed of its own.
std::wstring BreakIntoLines(Measure& measure, const std::wstring& lead,
                            const std::vector<std::wstring>& pieces) {
    const size_t onLead = PiecesOnLeadLine(measure, lead, pieces);
    std::wstring text;
    for (size_t i = 0; i < onLead; ++i) {
        text += pieces[i];
    }
    // Each further line begins with a line feed, but for a first line with nothing before it.
    const auto addLine = [&](const std::wstring& line) {
        if (!text.empty() || !lead.empty()) {
            text += L'\n';
        }
        text += line;
    };
    std::wstring line;
    for (size_t i = onLead; i < pieces.size(); ++i) {
        if (!line.empty() && !measure.FitsLine(line + pieces[i])) {
            addLine(line);
            line.clear();
        }
        line += pieces[i];
    }
    if (!line.empty()) {
        addLine(line);
    }
    return text;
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
        laidOut = BreakIntoLines(measure, lead, pieces);
        if (measure.FitsBox(lead + laidOut)) {
            break;
        }
    }
    return laidOut;
}
