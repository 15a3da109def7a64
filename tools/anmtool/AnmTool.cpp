// anmtool: writes and inspects animation sequence files.
//   anmtool write DESC OUT.anm   builds a file from a text description
//   anmtool dump FILE.anm        prints a file as a description
//
// The description has one statement a line; '#' starts a comment. "sequence NAME" begins a
// sequence; the statements after it describe it:
//   image FILE          the image the frames are cut from (data path, e.g. images\walk.png)
//   box WIDTH           the frame box width, used to mirror frames
//   mode loop|once|backward
//   rate FPS            frames per second
//   frame X Y W H OX OY one frame: source rectangle and drawing offset
// A dump prints exactly this form, so a dumped file written again gives the same bytes.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/fx/AnmFile.h"

namespace {

// Order matters: a name's index here is the play mode number the sequence stores, so loop is 0,
// once 1 and backward 2. ReadStatement and Dump both index this array and assume exactly three
// entries.
constexpr std::string_view kModes[] = {"loop", "once", "backward"};

// Prints the error with its one-based line number and returns false, so callers can end with
// "return Fail(...)".
bool Fail(int line, const std::string& message) {
    std::cerr << "line " << line << ": " << message << "\n";
    return false;
}

// Reads through a long long so that a number outside the 32-bit range, such as 3000000000, fails
// instead of wrapping; on failure value is left unchanged.
bool ReadInt(std::istringstream& in, int32_t& value) {
    long long number = 0;
    if (!(in >> number) || number < INT32_MIN || number > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(number);
    return true;
}

// Reads one statement about the current sequence.
bool ReadStatement(const std::string& keyword, std::istringstream& in, int line,
                   KCAnmSequence& sequence) {
    // Statements may repeat: a later image, box, rate or mode overwrites the earlier one, while
    // each frame statement appends a frame.
    if (keyword == "image") {
        if (!(in >> sequence.mImageName)) {
            return Fail(line, "image needs a file name");
        }
    } else if (keyword == "box") {
        if (!ReadInt(in, sequence.mFrameBoxWidth)) {
            return Fail(line, "box needs a width");
        }
    } else if (keyword == "rate") {
        if (!ReadInt(in, sequence.mFrameData.mFrameRate)) {
            return Fail(line, "rate needs a number");
        }
    } else if (keyword == "mode") {
        // If nothing follows "mode", the string stays empty, matches no name and fails below.
        std::string mode;
        in >> mode;
        int32_t index = 0;
        // Linear search; index stops at 3 when no name matches.
        while (index < 3 && kModes[index] != mode) {
            ++index;
        }
        if (index == 3) {
            return Fail(line, "mode is loop, once or backward");
        }
        sequence.mFrameData.mPlayMode = index;
    } else if (keyword == "frame") {
        KCAnmFrame frame;
        // The || chain stops at the first value that is missing or out of range, and the half-read
        // frame is dropped.
        if (!ReadInt(in, frame.mX) || !ReadInt(in, frame.mY) || !ReadInt(in, frame.mWidth) ||
            !ReadInt(in, frame.mHeight) || !ReadInt(in, frame.mOffsetX) ||
            !ReadInt(in, frame.mOffsetY)) {
            return Fail(line, "frame needs x y width height offset-x offset-y");
        }
        sequence.mFrameData.mFrames.push_back(frame);
    } else {
        return Fail(line, "unknown statement \"" + keyword + "\"");
    }
    // Any token left after the arguments is an error, so "rate 30 fps" fails on "fps".
    std::string rest;
    if (in >> rest) {
        return Fail(line, "unexpected \"" + rest + "\"");
    }
    return true;
}

bool ReadDescription(std::istream& text, std::vector<KCAnmSequence>& sequences) {
    std::string lineText;
    for (int line = 1; std::getline(text, lineText); ++line) {
        // Cuts everything from the first '#', so a name or file name cannot contain '#'. Without a
        // '#', find returns npos and substr keeps the whole line.
        lineText = lineText.substr(0, lineText.find('#'));
        std::istringstream in(lineText);
        std::string keyword;
        // Blank and comment-only lines give no keyword and are skipped, but they still advance the
        // line count used in messages.
        if (!(in >> keyword)) {
            continue;
        }
        if (keyword == "sequence") {
            // The sequence is appended before its name is checked. On failure main returns without
            // using the vector.
            sequences.emplace_back();
            std::string rest;
            if (!(in >> sequences.back().mName) || (in >> rest)) {
                return Fail(line, "sequence needs one name");
            }
            continue;
        }
        // Every other statement applies to the latest sequence, so none may come before the first
        // "sequence" line.
        if (sequences.empty()) {
            return Fail(line, "\"" + keyword + "\" before the first sequence");
        }
        if (!ReadStatement(keyword, in, line, sequences.back())) {
            return false;
        }
    }
    for (const KCAnmSequence& sequence : sequences) {
        // Lengths are checked only after the whole text is read. A name must be shorter than
        // kAnmNameSize bytes, which is why the message gives the limit as kAnmNameSize - 1.
        if (sequence.mName.size() >= kAnmNameSize || sequence.mImageName.size() >= kAnmNameSize) {
            std::cerr << "sequence " << sequence.mName << ": names are at most " << kAnmNameSize - 1
                      << " bytes\n";
            return false;
        }
    }
    return true;
}

void Dump(const std::vector<KCAnmSequence>& sequences, std::ostream& out) {
    for (const KCAnmSequence& sequence : sequences) {
        const KCAnmFrameData& data = sequence.mFrameData;
        out << "sequence " << sequence.mName << "\n";
        out << "image " << sequence.mImageName << "\n";
        out << "box " << sequence.mFrameBoxWidth << "\n";
        // A play mode outside 0..2 has no name. It is printed as a comment, so the dump still
        // reads back, but reading it again skips this value.
        if (data.mPlayMode >= 0 && data.mPlayMode < 3) {
            out << "mode " << kModes[data.mPlayMode] << "\n";
        } else {
            out << "# mode " << data.mPlayMode << " (plays once forward)\n";
        }
        out << "rate " << data.mFrameRate << "\n";
        for (const KCAnmFrame& f : data.mFrames) {
            out << "frame " << f.mX << " " << f.mY << " " << f.mWidth << " " << f.mHeight << " "
                << f.mOffsetX << " " << f.mOffsetY << "\n";
        }
    }
}

// Exit status 2 marks a usage error; 1 marks a file or content error.
int Usage() {
    std::cerr << "usage: anmtool write DESC OUT.anm\n       anmtool dump FILE.anm\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string command = argv[1];
    // A known command with the wrong argument count falls through to Usage.
    if (command == "write" && argc == 4) {
        std::ifstream in(argv[2]);
        if (!in) {
            std::cerr << "anmtool: cannot read " << argv[2] << "\n";
            return 1;
        }
        std::vector<KCAnmSequence> sequences;
        if (!ReadDescription(in, sequences)) {
            return 1;
        }
        const std::vector<uint8_t> bytes = WriteAnmFile(sequences);
        // Binary mode keeps the bytes unchanged on every platform.
        std::ofstream out(argv[3], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Checked after writing, so both a failed open and a failed write are reported.
        if (!out) {
            std::cerr << "anmtool: cannot write " << argv[3] << "\n";
            return 1;
        }
        return 0;
    }
    if (command == "dump" && argc == 3) {
        std::ifstream in(argv[2], std::ios::binary);
        if (!in) {
            std::cerr << "anmtool: cannot read " << argv[2] << "\n";
            return 1;
        }
        // The extra parentheses keep this a variable definition rather than a function
        // declaration; the iterators read the whole file.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        std::vector<KCAnmSequence> sequences;
        // bad() catches a read error, which the iterators alone would treat as the end of the
        // file.
        if (in.bad() || !ParseAnmFile(bytes.data(), bytes.size(), sequences)) {
            std::cerr << "anmtool: " << argv[2] << " is no valid sequence file\n";
            return 1;
        }
        Dump(sequences, std::cout);
        return 0;
    }
    return Usage();
}
