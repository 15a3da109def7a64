// A path of the file system laid out for a box of text, where it follows a sentence (the lead,
// "... It should be saved in <path>"). The box wraps its text at spaces and, where a word is wider
// than a line, inside the word; a path has neither the one nor the other where it may be broken.
// So the path is broken here only after its slashes, and every line fits the box: the box never
// has to break it again. The path begins on the lead's last line as far as it fits there, so
// that the lead's last words ("in") never stand alone above it, and goes on on lines of its own.
// When the whole text cannot fit the box's height, folders in the middle of the path give way to
// an ellipsis, never the file name, so the box shows where the path begins and which file it
// names. Any screen's text widget can use it.
#pragma once

#include <string>

namespace Zest {
class Font;
}

struct KCTextBox {
    Zest::Font* font;
    int width;
    int height;
    int lineSpacing;  // -1 for the font's
};

// The text to put after the lead: the path's first pieces when they fit on the lead's last line
// (the lead must end with a space for that), then a line feed before each further line (but the
// first, after an empty lead).
// Removing the line feeds gives the path back whenever no folder had to be left out.
std::wstring LayOutPath(const KCTextBox& box, const std::wstring& lead, const std::wstring& path);
