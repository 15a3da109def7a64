/*
 * Draws every distinct picture of a part's sequences once, packs the pictures on a shared sheet,
 * and writes that sheet as a PNG beside a sequence file whose frames point into it. BuildSheet
 * walks the sequences in order and calls DrawPicture for each picture key it has not met yet. It
 * merges pictures whose pixels come out identical into one cell and places new cells left to right
 * on shelves up to 1024 pixels wide. WriteAnimFiles copies the cells into one pixel buffer, writes
 * it, then looks up each frame's cell by its picture key to fill the frame positions.
 */
#include "AnimGen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "Drawing.h"
#include "engine/fx/AnmFile.h"
#include "framework/graphics/PngWriter.h"

namespace AnimGen {

namespace {

// A 3 x 5 pixel font for the labels: five rows of three bits, the top row first.
struct Glyph {
    char mChar;
    // Bits 14..12 hold the top row and bits 2..0 the bottom row; within a row the highest bit is
    // the leftmost pixel.
    uint16_t mRows;
};
// Each argument is one row of three bits; for example G(2, 6, 2, 2, 7) for '1' puts 010 on top, so
// only the middle pixel of the first row is lit.
constexpr uint16_t G(unsigned a, unsigned b, unsigned c, unsigned d, unsigned e) {
    return static_cast<uint16_t>(a << 12 | b << 9 | c << 6 | d << 3 | e);
}
constexpr Glyph kGlyphs[] = {
    {'0', G(7, 5, 5, 5, 7)}, {'1', G(2, 6, 2, 2, 7)}, {'2', G(7, 1, 7, 4, 7)},
    {'3', G(7, 1, 7, 1, 7)}, {'4', G(5, 5, 7, 1, 1)}, {'5', G(7, 4, 7, 1, 7)},
    {'6', G(7, 4, 7, 5, 7)}, {'7', G(7, 1, 1, 1, 1)}, {'8', G(7, 5, 7, 5, 7)},
    {'9', G(7, 5, 7, 1, 7)}, {'a', G(2, 5, 7, 5, 5)}, {'b', G(6, 5, 6, 5, 6)},
    {'c', G(3, 4, 4, 4, 3)}, {'d', G(6, 5, 5, 5, 6)}, {'e', G(7, 4, 6, 4, 7)},
    {'f', G(7, 4, 6, 4, 4)}, {'g', G(3, 4, 5, 5, 3)}, {'h', G(5, 5, 7, 5, 5)},
    {'i', G(7, 2, 2, 2, 7)}, {'j', G(1, 1, 1, 5, 2)}, {'k', G(5, 5, 6, 5, 5)},
    {'l', G(4, 4, 4, 4, 7)}, {'m', G(5, 7, 7, 5, 5)}, {'n', G(6, 5, 5, 5, 5)},
    {'o', G(2, 5, 5, 5, 2)}, {'p', G(6, 5, 6, 4, 4)}, {'q', G(2, 5, 5, 6, 3)},
    {'r', G(6, 5, 6, 5, 5)}, {'s', G(3, 4, 2, 1, 6)}, {'t', G(7, 2, 2, 2, 2)},
    {'u', G(5, 5, 5, 5, 7)}, {'v', G(5, 5, 5, 5, 2)}, {'w', G(5, 5, 7, 7, 5)},
    {'x', G(5, 5, 2, 5, 5)}, {'y', G(5, 5, 2, 2, 2)}, {'z', G(7, 1, 2, 4, 7)},
    {'_', G(0, 0, 0, 0, 7)},
};
// Three columns of glyph plus one blank column between characters.
constexpr int kAdvance = 4;
// Five glyph rows plus one blank row between lines.
constexpr int kLineHeight = 6;

// Writes the text in lines that fit the width, starting at (x, y), with a light halo so that it
// reads on any picture (labels are for debugging only).
void Text(ContentGen::Canvas& canvas, int x, int y, int width, const std::string& text) {
    // The text is cut every perLine characters with no regard for words; a 130 pixel wide picture
    // gives (130 - 2) / 4 = 32 characters per line, and a very narrow one still gets one.
    const int perLine = std::max(1, (width - 2) / kAdvance);
    // The white pass with a one pixel halo goes first and the dark pass lands on top of it, so
    // every dark stroke has a white border.
    for (uint32_t color : {0xFFFFFFFFu, 0xFF101010u}) {
        const int halo = color == 0xFFFFFFFFu ? 1 : 0;
        int lineY = y;
        for (size_t start = 0; start < text.size(); start += static_cast<size_t>(perLine)) {
            int pen = x;
            for (char c : text.substr(start, static_cast<size_t>(perLine))) {
                for (const Glyph& glyph : kGlyphs) {
                    if (glyph.mChar != c) {
                        continue;
                    }
                    for (int row = 0; row < 5; ++row) {
                        for (int col = 0; col < 3; ++col) {
                            // Row 0, column 0 reads bit (4 - 0) * 3 + 2 = 14, matching the layout
                            // G packs.
                            if ((glyph.mRows >> ((4 - row) * 3 + (2 - col)) & 1) == 0) {
                                continue;
                            }
                            // With halo 1 this lights a plus shape around the pixel; with halo 0
                            // both calls hit the pixel itself.
                            for (int d = -halo; d <= halo; ++d) {
                                canvas.Blend(pen + col + d, lineY + row, color, 1.0f);
                                canvas.Blend(pen + col, lineY + row + d, color, 1.0f);
                            }
                        }
                    }
                }
                // Characters with no glyph, such as capitals, leave a blank but still take up
                // their place.
                pen += kAdvance;
            }
            lineY += kLineHeight;
        }
    }
}

struct Cell {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
};

constexpr int kSheetWidth = 1024;
constexpr int kGap = 1;

// The sheet of one file: every distinct picture drawn once, pictures that come out with the same
// pixels sharing one cell, placed on shelves in the order of first use.
struct Sheet {
    // Both sizes start at 1, so a part with no pictures still yields a 1 x 1 sheet.
    int mWidth = 1;
    int mHeight = 1;
    // Maps each Picture::Key to an index into mCells and mPixels, which grow together; several
    // keys can share one index.
    std::map<std::string, size_t> mCellOfKey;
    std::vector<Cell> mCells;
    std::vector<std::vector<uint32_t>> mPixels;
};

// Cells are placed in the order pictures are first met, which follows the manifest, so the sheet
// layout is the same on every run.
Sheet BuildSheet(const FileSpec& file, bool labels) {
    Sheet sheet;
    std::map<std::vector<uint32_t>, size_t> cellOfPixels;
    int x = 0;
    int y = 0;
    int shelf = 0;
    for (const SequenceSpec& sequence : file.mSequences) {
        for (const FrameSpec& frame : sequence.mFrames) {
            const Picture& picture = frame.mPicture;
            // A key already placed needs no drawing again; only the first occurrence pays for
            // DrawPicture.
            if (sheet.mCellOfKey.contains(picture.Key())) {
                continue;
            }
            std::vector<uint32_t> pixels = DrawPicture(picture, labels);
            // Pixels of a different size never compare equal: the size is part of the key.
            pixels.push_back(static_cast<uint32_t>(picture.mWidth));
            // When identical pixels were drawn before, the new key is pointed at that earlier cell
            // and nothing is placed.
            auto [it, added] = cellOfPixels.try_emplace(std::move(pixels), sheet.mCells.size());
            sheet.mCellOfKey[picture.Key()] = it->second;
            if (!added) {
                continue;
            }
            // A cell that would pass the right edge starts a new shelf one gap below the tallest
            // cell of the current one; widths 600 then 500 put the second at x 0, y = first height
            // + 1. The x > 0 test keeps a 1024 wide picture from opening an empty shelf.
            if (x > 0 && x + picture.mWidth > kSheetWidth) {
                x = 0;
                y += shelf + kGap;
                shelf = 0;
            }
            sheet.mCells.push_back({x, y, picture.mWidth, picture.mHeight});
            sheet.mPixels.push_back(it->first);
            x += picture.mWidth + kGap;
            shelf = std::max(shelf, picture.mHeight);
            // x already counts the gap after the cell, so a single 64 wide cell gives a sheet 65
            // wide; the min keeps a full shelf at 1024.
            sheet.mWidth = std::max(sheet.mWidth, std::min(kSheetWidth, x));
        }
    }
    sheet.mHeight = std::max(1, y + shelf);
    return sheet;
}

}  // namespace

std::vector<uint32_t> DrawPicture(const Picture& picture, bool labels) {
    ContentGen::Canvas canvas(picture.mWidth, picture.mHeight);
    switch (picture.mShape) {
        case Shape::Figure:
            DrawPerson(canvas, picture);
            break;
        case Shape::Box:
            DrawThing(canvas, picture);
            break;
        case Shape::Floor:
            DrawRoom(canvas, picture);
            break;
        case Shape::Product:
            // Products are drawn into the picture's rectangle shrunk by one pixel on every side.
            ContentGen::DrawProduct(canvas, picture.mAnim,
                                    {1.0f, 1.0f, static_cast<float>(picture.mWidth) - 2.0f,
                                     static_cast<float>(picture.mHeight) - 2.0f});
            break;
        case Shape::Clear:
            break;
    }
    // Clear pictures get no label, so transparent frames stay fully empty even with labels on.
    if (labels && picture.mShape != Shape::Clear) {
        Text(canvas, 2, 2, picture.mWidth, picture.mAnim);
    }
    return canvas.Pixels();
}

bool WriteAnimFiles(const std::vector<FileSpec>& files, const std::string& folder,
                    std::string& error, bool labels) {
    const std::filesystem::path anmFolder = std::filesystem::path(folder) / "anm";
    std::error_code made;
    // The error code is not checked here; a folder that cannot be made shows up as the first
    // failed write below.
    std::filesystem::create_directories(anmFolder, made);
    for (const FileSpec& file : files) {
        const Sheet built = BuildSheet(file, labels);
        const int width = built.mWidth;
        // Zero is 0x00000000, so every pixel outside a cell stays transparent.
        std::vector<uint32_t> sheet(static_cast<size_t>(width) * built.mHeight, 0);
        for (size_t i = 0; i < built.mCells.size(); ++i) {
            const Cell& cell = built.mCells[i];
            for (int row = 0; row < cell.mHeight; ++row) {
                // Each cell's pixels are copied one row at a time: row r of the cell starts at r *
                // cell width in its own buffer and at (cell y + r) * sheet width + cell x in the
                // sheet. The trailing width entry that BuildSheet appended is never copied.
                std::copy_n(
                    built.mPixels[i].begin() + static_cast<ptrdiff_t>(row) * cell.mWidth,
                    cell.mWidth,
                    sheet.begin() + static_cast<ptrdiff_t>(cell.mY + row) * width + cell.mX);
            }
        }
        const std::string sheetPath = (anmFolder / (file.mPart + ".png")).string();
        if (!Zest::WritePngFile(sheetPath, sheet.data(), width, built.mHeight, width, true)) {
            error = "cannot write " + sheetPath;
            return false;
        }

        std::vector<KCAnmSequence> sequences;
        for (const SequenceSpec& spec : file.mSequences) {
            KCAnmSequence sequence;
            // The frames name their sheet with a backslash path relative to the output folder.
            sequence.mImageName = "anm\\" + file.mPart + ".png";
            sequence.mName = spec.mName;
            sequence.mFrameBoxWidth = spec.mBoxWidth;
            sequence.mFrameData.mPlayMode = spec.mPlayMode;
            sequence.mFrameData.mFrameRate = spec.mFrameRate;
            for (const FrameSpec& frame : spec.mFrames) {
                // Every frame's key was seen by BuildSheet, so the lookup always finds a cell.
                const Cell& cell = built.mCells[built.mCellOfKey.at(frame.mPicture.Key())];
                sequence.mFrameData.mFrames.push_back({cell.mX, cell.mY, frame.mPicture.mWidth,
                                                       frame.mPicture.mHeight, frame.mOffsetX,
                                                       frame.mOffsetY});
            }
            sequences.push_back(std::move(sequence));
        }
        const std::vector<uint8_t> bytes = WriteAnmFile(sequences);
        const std::filesystem::path anmPath = anmFolder / (file.mPart + ".anm");
        // Truncating keeps a longer old file from leaving trailing bytes, and the stream check
        // after the write catches both a failed open and a failed write. Files of earlier parts
        // stay written when a later one fails.
        std::ofstream out(anmPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + anmPath.string();
            return false;
        }
    }
    return true;
}

}  // namespace AnimGen
