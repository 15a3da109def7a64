#include "AnimGen.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/fx/AnmFile.h"
#include "framework/graphics/PngWriter.h"

namespace AnimGen {

namespace {

// A 3 x 5 pixel font for the labels: five rows of three bits, the top row first.
struct Glyph {
    char mChar;
    uint16_t mRows;
};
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
constexpr int kAdvance = 4;
constexpr int kLineHeight = 6;

class Canvas {
public:
    Canvas(int width, int height)
        : mWidth(width), mHeight(height), mPixels(static_cast<size_t>(width) * height, 0) {}

    void Put(int x, int y, uint32_t color) {
        if (x >= 0 && x < mWidth && y >= 0 && y < mHeight) {
            mPixels[static_cast<size_t>(y) * mWidth + x] = color;
        }
    }
    void Fill(int x, int y, int w, int h, uint32_t color) {
        for (int j = y; j < y + h; ++j) {
            for (int i = x; i < x + w; ++i) {
                Put(i, j, color);
            }
        }
    }
    void Frame(int x, int y, int w, int h, uint32_t color) {
        Fill(x, y, w, 1, color);
        Fill(x, y + h - 1, w, 1, color);
        Fill(x, y, 1, h, color);
        Fill(x + w - 1, y, 1, h, color);
    }
    // A disc whose left half has one colour and right half another, with a dark rim.
    void Disc(int cx, int cy, int r, uint32_t left, uint32_t right) {
        for (int y = -r; y <= r; ++y) {
            for (int x = -r; x <= r; ++x) {
                const int d = x * x + y * y;
                if (d <= r * r) {
                    Put(cx + x, cy + y,
                        d > (r - 1) * (r - 1) ? Darker(left)
                        : x < 0               ? left
                                              : right);
                }
            }
        }
    }
    void Line(int x0, int y0, int x1, int y1, uint32_t color) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
        for (int i = 0; i <= steps; ++i) {
            const int x = steps == 0 ? x0 : x0 + (x1 - x0) * i / steps;
            const int y = steps == 0 ? y0 : y0 + (y1 - y0) * i / steps;
            Fill(x - 1, y - 1, 2, 2, color);
        }
    }
    // Writes the text in lines that fit the width, starting at (x, y).
    void Text(int x, int y, int width, const std::string& text, uint32_t color) {
        const int perLine = std::max(1, (width - 2) / kAdvance);
        for (size_t start = 0; start < text.size(); start += static_cast<size_t>(perLine)) {
            int pen = x;
            for (char c : text.substr(start, static_cast<size_t>(perLine))) {
                DrawGlyph(pen, y, c, color);
                pen += kAdvance;
            }
            y += kLineHeight;
        }
    }

    static uint32_t Darker(uint32_t color) {
        return (color & 0xFF000000u) | ((color >> 1) & 0x7F7F7Fu);
    }

    int mWidth;
    int mHeight;
    std::vector<uint32_t> mPixels;

private:
    void DrawGlyph(int x, int y, char c, uint32_t color) {
        for (const Glyph& glyph : kGlyphs) {
            if (glyph.mChar != c) {
                continue;
            }
            for (int row = 0; row < 5; ++row) {
                for (int col = 0; col < 3; ++col) {
                    if (glyph.mRows >> ((4 - row) * 3 + (2 - col)) & 1) {
                        Put(x + col, y + row, color);
                    }
                }
            }
        }
    }
};

constexpr uint32_t kInk = 0xFF101010u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

// Dark ink on light colours, white on dark ones.
uint32_t InkOn(uint32_t color) {
    const uint32_t luma =
        ((color >> 16 & 0xFF) * 3 + (color >> 8 & 0xFF) * 6 + (color & 0xFF)) / 10;
    return luma < 96 ? kWhite : kInk;
}

// The arrow's direction for each compass name, in steps of x and y.
void Arrow(Canvas& canvas, int cx, int cy, int length, const std::string& orientation) {
    static const std::map<std::string, std::pair<int, int>> kDirections = {
        {"t", {0, -1}}, {"tr", {1, -1}}, {"r", {1, 0}},  {"br", {1, 1}},
        {"b", {0, 1}},  {"bl", {-1, 1}}, {"l", {-1, 0}}, {"tl", {-1, -1}}};
    auto it = kDirections.find(orientation);
    if (it == kDirections.end()) {
        return;
    }
    const auto [dx, dy] = it->second;
    canvas.Line(cx, cy, cx + dx * length, cy + dy * length, kInk);
    canvas.Fill(cx + dx * length - 2, cy + dy * length - 2, 4, 4, kWhite);
}

void ProgressBar(Canvas& canvas, const Picture& picture) {
    if (picture.mSteps <= 0) {
        return;
    }
    const int width = picture.mWidth * (picture.mStep + 1) / picture.mSteps;
    canvas.Fill(0, picture.mHeight - 3, width, 3, kWhite);
}

void DrawFigure(Canvas& canvas, const Picture& picture) {
    const int w = picture.mWidth;
    const int h = picture.mHeight;
    const int r = std::max(4, w / 5);
    const int bodyTop = 2 * r + 2;
    canvas.Fill(w / 5, bodyTop, w - 2 * (w / 5), h - bodyTop, picture.mColor);
    canvas.Frame(w / 5, bodyTop, w - 2 * (w / 5), h - bodyTop, Canvas::Darker(picture.mColor));
    canvas.Disc(w / 2, r + 1, r, 0xFFF0D0B0u, 0xFFF0D0B0u);
    Arrow(canvas, w / 2, r + 1, r, picture.mOrientation);
    canvas.Text(w / 5 + 2, bodyTop + 3, w - 2 * (w / 5) - 2, picture.mLabel, InkOn(picture.mColor));
    ProgressBar(canvas, picture);
}

void DrawBox(Canvas& canvas, const Picture& picture) {
    canvas.Fill(0, 0, picture.mWidth, picture.mHeight, picture.mColor);
    canvas.Frame(0, 0, picture.mWidth, picture.mHeight, Canvas::Darker(picture.mColor));
    canvas.Text(2, 2, picture.mWidth, picture.mLabel, InkOn(picture.mColor));
    ProgressBar(canvas, picture);
}

void DrawFloor(Canvas& canvas, const Picture& picture) {
    canvas.Fill(0, 0, picture.mWidth, picture.mHeight, picture.mColor);
    const uint32_t tile = Canvas::Darker(picture.mColor);
    for (int x = 0; x < picture.mWidth; x += 64) {
        canvas.Fill(x, 0, 1, picture.mHeight, tile);
    }
    for (int y = 0; y < picture.mHeight; y += 64) {
        canvas.Fill(0, y, picture.mWidth, 1, tile);
    }
    canvas.Text(4, 4, picture.mWidth, picture.mLabel, kInk);
}

void DrawDisc(Canvas& canvas, const Picture& picture) {
    const int r = std::min(picture.mWidth, picture.mHeight) / 2 - 1;
    canvas.Disc(picture.mWidth / 2, picture.mHeight / 2, r, picture.mColor, picture.mSecondColor);
    const int textWidth = static_cast<int>(picture.mLabel.size()) * kAdvance;
    canvas.Text(std::max(0, (picture.mWidth - textWidth) / 2), picture.mHeight / 2 - 2,
                picture.mWidth + 2, picture.mLabel, kInk);
}

struct Cell {
    int mX = 0;
    int mY = 0;
    const Picture* mPicture = nullptr;
};

constexpr int kSheetWidth = 1024;
constexpr int kGap = 1;

// Places every distinct picture on shelves of the sheet, in the order of first use.
std::map<std::string, Cell> PlaceCells(const FileSpec& file, int& width, int& height) {
    std::map<std::string, Cell> cells;
    int x = 0;
    int y = 0;
    int shelf = 0;
    width = 1;
    for (const SequenceSpec& sequence : file.mSequences) {
        for (const FrameSpec& frame : sequence.mFrames) {
            const Picture& picture = frame.mPicture;
            auto [it, added] = cells.try_emplace(picture.Key());
            if (!added) {
                continue;
            }
            if (x > 0 && x + picture.mWidth > kSheetWidth) {
                x = 0;
                y += shelf + kGap;
                shelf = 0;
            }
            it->second = {x, y, &picture};
            x += picture.mWidth + kGap;
            shelf = std::max(shelf, picture.mHeight);
            width = std::max(width, std::min(kSheetWidth, x));
        }
    }
    height = std::max(1, y + shelf);
    return cells;
}

}  // namespace

std::vector<uint32_t> DrawPicture(const Picture& picture) {
    Canvas canvas(picture.mWidth, picture.mHeight);
    switch (picture.mShape) {
        case Shape::Figure:
            DrawFigure(canvas, picture);
            break;
        case Shape::Box:
            DrawBox(canvas, picture);
            break;
        case Shape::Floor:
            DrawFloor(canvas, picture);
            break;
        case Shape::Disc:
            DrawDisc(canvas, picture);
            break;
        case Shape::Clear:
            break;
    }
    return canvas.mPixels;
}

bool WriteAnimFiles(const std::vector<FileSpec>& files, const std::string& folder,
                    std::string& error) {
    const std::filesystem::path anmFolder = std::filesystem::path(folder) / "anm";
    std::error_code made;
    std::filesystem::create_directories(anmFolder, made);
    for (const FileSpec& file : files) {
        int width = 0;
        int height = 0;
        const std::map<std::string, Cell> cells = PlaceCells(file, width, height);
        std::vector<uint32_t> sheet(static_cast<size_t>(width) * height, 0);
        for (const auto& [key, cell] : cells) {
            const std::vector<uint32_t> pixels = DrawPicture(*cell.mPicture);
            for (int row = 0; row < cell.mPicture->mHeight; ++row) {
                std::copy_n(
                    pixels.begin() + static_cast<ptrdiff_t>(row) * cell.mPicture->mWidth,
                    cell.mPicture->mWidth,
                    sheet.begin() + static_cast<ptrdiff_t>(cell.mY + row) * width + cell.mX);
            }
        }
        const std::string sheetPath = (anmFolder / (file.mPart + ".png")).string();
        if (!Zest::WritePngFile(sheetPath, sheet.data(), width, height, width, true)) {
            error = "cannot write " + sheetPath;
            return false;
        }

        std::vector<KCAnmSequence> sequences;
        for (const SequenceSpec& spec : file.mSequences) {
            KCAnmSequence sequence;
            sequence.mImageName = "anm\\" + file.mPart + ".png";
            sequence.mName = spec.mName;
            sequence.mFrameBoxWidth = spec.mBoxWidth;
            sequence.mFrameData.mPlayMode = spec.mPlayMode;
            sequence.mFrameData.mFrameRate = spec.mFrameRate;
            for (const FrameSpec& frame : spec.mFrames) {
                const Cell& cell = cells.at(frame.mPicture.Key());
                sequence.mFrameData.mFrames.push_back({cell.mX, cell.mY, frame.mPicture.mWidth,
                                                       frame.mPicture.mHeight, frame.mOffsetX,
                                                       frame.mOffsetY});
            }
            sequences.push_back(std::move(sequence));
        }
        const std::vector<uint8_t> bytes = WriteAnmFile(sequences);
        const std::filesystem::path anmPath = anmFolder / (file.mPart + ".anm");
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
