// imagegen: draws the pictures of the sample content from a manifest.
//   imagegen [--labels] MANIFEST OUTDIR [STAGEDIR]
// Each <image> gives a file (a content path) and its size, and either a drawn scene
// (draw="NAME" with the scene's parameters, see ImageScenes.h) or a plain shape (shape="rect",
// "round", "circle", "star", "grid" or "empty" with fill and line colours). A <series> draws
// numbered frames from..to with "%02d" in the file name: a scene sees the frame number and the
// frame's place in the run, a shape varies one parameter (vary="angle", "alpha" or "scale"). A
// "grid" image holds <cell> children drawn like images into the cells. A label attribute writes
// text that is part of the picture (a counter's digit); nothing else is written on a picture
// unless --labels is given, which writes each picture's name on it for debugging. Pictures marked
// staged="1" (the comic pictures that the atlas packer takes in) go below STAGEDIR instead of
// OUTDIR. Everything is a function of the manifest: two runs write identical files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "GenCommon.h"
#include "ImageScenes.h"
#include "Paint.h"
#include "SceneArt.h"

using ContentGen::Box;
using ContentGen::Canvas;
using ContentGen::Path;

namespace {

enum class Shape { kRect, kRound, kCircle, kStar, kGrid, kEmpty };

struct ShapeName {
    const char* mName;
    Shape mShape;
};

constexpr std::array kShapes{
    ShapeName{"rect", Shape::kRect},     ShapeName{"round", Shape::kRound},
    ShapeName{"circle", Shape::kCircle}, ShapeName{"star", Shape::kStar},
    ShapeName{"grid", Shape::kGrid},     ShapeName{"empty", Shape::kEmpty},
};

enum class Vary { kNone, kAngle, kAlpha, kScale };

struct VaryName {
    const char* mName;
    Vary mVary;
};

constexpr std::array kVaries{
    VaryName{"", Vary::kNone},
    VaryName{"angle", Vary::kAngle},
    VaryName{"alpha", Vary::kAlpha},
    VaryName{"scale", Vary::kScale},
};

struct Style {
    Shape mShape = Shape::kRect;
    uint32_t mFill = 0xFFFFFFFF;
    uint32_t mLine = 0x00000000;
    uint32_t mText = 0xFF000000;
    float mLineWidth = 2.0f;
    float mRadius = -1.0f;  // corner radius of "round"; negative: a quarter of the smaller side
    float mScale = 1.0f;    // the shape's size within its box
    float mAngle = 0.0f;    // degrees clockwise
    float mAlpha = 1.0f;
    float mMargin = 0.0f;  // a transparent border around the shape
    float mShade = 0.0f;   // soft shading: lighter top left, darker bottom right
    int mPoints = 5;
    bool mSoft = false;  // the fill fades out from the centre to the rim
    std::string mLabel;  // text that is part of the picture
    std::string mLabelPos = "center";
    int mLabelSize = 0;  // 0: chosen from the box
    bool mLabelBold = false;
};

bool LookupShape(const char* name, Shape& out) {
    for (const ShapeName& entry : kShapes) {
        if (std::strcmp(entry.mName, name) == 0) {
            out = entry.mShape;
            return true;
        }
    }
    std::fprintf(stderr, "unknown shape '%s'\n", name);
    return false;
}

bool LookupVary(const char* name, Vary& out) {
    for (const VaryName& entry : kVaries) {
        if (std::strcmp(entry.mName, name) == 0) {
            out = entry.mVary;
            return true;
        }
    }
    std::fprintf(stderr, "unknown vary '%s'\n", name);
    return false;
}

bool ReadStyle(const pugi::xml_node& node, Style& style) {
    if (!LookupShape(node.attribute("shape").as_string("rect"), style.mShape)) {
        return false;
    }
    style.mLineWidth = node.attribute("lw").as_float(style.mLineWidth);
    style.mRadius = node.attribute("radius").as_float(style.mRadius);
    style.mScale = node.attribute("scale").as_float(style.mScale);
    style.mAngle = node.attribute("angle").as_float(style.mAngle);
    style.mAlpha = node.attribute("alpha").as_float(style.mAlpha);
    style.mMargin = node.attribute("margin").as_float(style.mMargin);
    style.mShade = std::clamp(node.attribute("shade").as_float(0.0f), 0.0f, 1.0f);
    style.mPoints = std::clamp(node.attribute("points").as_int(style.mPoints), 3, 32);
    style.mSoft = node.attribute("soft").as_int(0) != 0;
    style.mLabel = node.attribute("label").as_string("");
    style.mLabelPos = node.attribute("labelpos").as_string("center");
    style.mLabelSize = node.attribute("labelsize").as_int(0);
    style.mLabelBold = node.attribute("labelbold").as_int(0) != 0;
    return ContentGen::ColorAttr(node, "fill", style.mFill, style.mFill) &&
           ContentGen::ColorAttr(node, "line", style.mLine, style.mLine) &&
           ContentGen::ColorAttr(node, "text", style.mText, style.mText);
}

// The shape's outline in the box, drawn inside it so that the line stays on the picture.
Path ShapePath(const Style& style, const Box& box) {
    const float inset = std::max(style.mLineWidth, 0.0f) / 2;
    const float cx = box.x + box.w / 2;
    const float cy = box.y + box.h / 2;
    const float halfW = std::max(box.w / 2 * style.mScale - inset, 0.5f);
    const float halfH = std::max(box.h / 2 * style.mScale - inset, 0.5f);
    Path path;
    switch (style.mShape) {
        case Shape::kRect:
        case Shape::kGrid:
            path.Rect(cx - halfW, cy - halfH, 2 * halfW, 2 * halfH);
            break;
        case Shape::kRound: {
            const float radius = style.mRadius >= 0 ? style.mRadius : std::min(halfW, halfH) / 2;
            path.RoundRect(cx - halfW, cy - halfH, 2 * halfW, 2 * halfH, radius);
            break;
        }
        case Shape::kCircle:
            path.Ellipse(cx, cy, halfW, halfH);
            break;
        case Shape::kStar: {
            const float outer = std::min(halfW, halfH);
            path = ContentGen::Art::Star(cx, cy, outer, outer * 0.45f, style.mPoints,
                                         style.mAngle * 3.14159265f / 180.0f);
            break;
        }
        case Shape::kEmpty:
            break;
    }
    return path;
}

void DrawShape(Canvas& canvas, const Style& style, const Box& box) {
    if (style.mShape == Shape::kEmpty) {
        return;
    }
    const Path path = ShapePath(style, box);
    const uint32_t fill =
        ContentGen::WithAlpha(style.mFill, std::clamp(style.mAlpha, 0.0f, 1.0f) *
                                               static_cast<float>(style.mFill >> 24) / 255.0f);
    if (style.mSoft) {
        const float radius = std::min(box.w, box.h) / 2 * style.mScale;
        ContentGen::Fill(canvas, path,
                         ContentGen::Brush::Radial({box.x + box.w / 2, box.y + box.h / 2}, radius,
                                                   fill, ContentGen::WithAlpha(fill, 0.0f)));
    } else if (style.mShade > 0) {
        ContentGen::FillShaded(canvas, path, fill, style.mShade);
    } else {
        ContentGen::Fill(canvas, path, fill);
    }
    if (style.mLineWidth > 0 && (style.mLine >> 24) != 0) {
        ContentGen::Stroke(
            canvas, path, style.mLineWidth,
            ContentGen::WithAlpha(style.mLine, std::clamp(style.mAlpha, 0.0f, 1.0f) *
                                                   static_cast<float>(style.mLine >> 24) / 255.0f));
    }
}

// Writes text centred in the box, or in its lower right quarter, top or bottom strip.
bool DrawText(Canvas& canvas, const std::string& text, const Style& style, const Box& box) {
    if (text.empty()) {
        return true;
    }
    const int size =
        style.mLabelSize > 0 ? style.mLabelSize : std::clamp(static_cast<int>(box.h / 4), 9, 14);
    Box area = box;
    if (style.mLabelPos == "br") {
        area = {box.x + box.w / 2, box.y + box.h / 2, box.w / 2, box.h / 2};
    } else if (style.mLabelPos == "top") {
        area = {box.x, box.y, box.w, static_cast<float>(size) * 2};
    } else if (style.mLabelPos == "bottom") {
        area = {box.x, box.y + box.h - static_cast<float>(size) * 2, box.w,
                static_cast<float>(size) * 2};
    }
    return canvas.DrawLabel(ContentGen::Widen(text), static_cast<int>(area.x),
                            static_cast<int>(area.y), static_cast<int>(area.w),
                            static_cast<int>(area.h), size, style.mLabelBold, style.mText);
}

// The debugging label: the picture's name (its file name without folder and extension) on a
// light plate, so that it reads over any picture.
bool DrawDebugLabel(Canvas& canvas, const std::string& name) {
    const int size = std::clamp(canvas.Height() / 5, 8, 16);
    const float plateH = static_cast<float>(size) * 1.5f;
    const float top = (static_cast<float>(canvas.Height()) - plateH) / 2;
    ContentGen::Fill(canvas, Path().Rect(0, top, static_cast<float>(canvas.Width()), plateH),
                     0xC0FFFFFFu);
    return canvas.DrawLabel(ContentGen::Widen(name), 0, static_cast<int>(top), canvas.Width(),
                            static_cast<int>(plateH), size, false, 0xFF000000u);
}

std::string PictureName(const std::string& file) {
    const size_t slash = file.find_last_of("\\/");
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return name.substr(0, name.rfind('.'));
}

// Paints the entry's content into the canvas: a scene, or a shape with its text and cells.
bool Paint(Canvas& canvas, const pugi::xml_node& node, const Style& style, int frame, float t,
           int depth);

bool DrawCells(Canvas& canvas, const pugi::xml_node& image, int cols, int rows, int depth) {
    const int cellW = std::max(1, canvas.Width() / cols);
    const int cellH = std::max(1, canvas.Height() / rows);
    for (const pugi::xml_node& cell : image.children("cell")) {
        const int col = cell.attribute("col").as_int(-1);
        const int row = cell.attribute("row").as_int(-1);
        if (col < 0 || row < 0 || col >= cols || row >= rows) {
            std::fprintf(stderr, "cell (%d, %d) lies outside the %d x %d grid\n", col, row, cols,
                         rows);
            return false;
        }
        Style style;
        style.mLine = 0;
        if (!ReadStyle(cell, style) || style.mShape == Shape::kGrid) {
            std::fprintf(stderr, "a cell cannot hold a grid\n");
            return false;
        }
        Canvas part(cellW, cellH);
        if (!Paint(part, cell, style, 0, 1.0f, depth + 1)) {
            return false;
        }
        ContentGen::Art::Overlay(canvas, part, col * cellW, row * cellH);
    }
    return true;
}

bool Paint(Canvas& canvas, const pugi::xml_node& node, const Style& style, int frame, float t,
           int depth) {
    const float margin = std::clamp(
        style.mMargin, 0.0f, static_cast<float>(std::min(canvas.Width(), canvas.Height())) / 2 - 1);
    const Box box{margin, margin, canvas.Width() - 2 * margin, canvas.Height() - 2 * margin};
    if (ContentGen::IsScene(node)) {
        ContentGen::SceneArgs args(node, frame, t);
        if (!ContentGen::DrawScene(canvas, args, node.attribute("draw").as_string())) {
            std::fprintf(stderr, "%s\n", args.Error().c_str());
            return false;
        }
    } else {
        DrawShape(canvas, style, box);
        if (style.mShape == Shape::kGrid && depth == 0) {
            const int cols = std::clamp(node.attribute("cols").as_int(1), 1, canvas.Width());
            const int rows = std::clamp(node.attribute("rows").as_int(1), 1, canvas.Height());
            if (!DrawCells(canvas, node, cols, rows, depth)) {
                return false;
            }
        }
    }
    return DrawText(canvas, style.mLabel, style, box);
}

// Where the pictures go and whether each carries its name for debugging.
struct Output {
    std::string mGameDir;
    std::string mStageDir;
    bool mLabels = false;
};

bool DrawImage(const pugi::xml_node& image, const Style& style, int frame, float t,
               const Output& output, const std::string& file) {
    const int width = image.attribute("width").as_int();
    const int height = image.attribute("height").as_int();
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "%s: bad size %dx%d\n", file.c_str(), width, height);
        return false;
    }
    Canvas canvas(width, height);
    if (!Paint(canvas, image, style, frame, t, 0)) {
        return false;
    }
    if (output.mLabels && !DrawDebugLabel(canvas, PictureName(file))) {
        return false;
    }
    const std::string& outDir =
        image.attribute("staged").as_int(0) != 0 ? output.mStageDir : output.mGameDir;
    const std::string path = ContentGen::OutputFile(outDir, file);
    if (path.empty() || !canvas.Save(path)) {
        std::fprintf(stderr, "cannot write %s\n", file.c_str());
        return false;
    }
    return true;
}

// Applies the series' varying parameter for frame number i of from..to.
void VaryStyle(Style& style, Vary vary, int i, int from, int to) {
    const float t = to > from ? static_cast<float>(i - from) / static_cast<float>(to - from) : 1.0f;
    switch (vary) {
        case Vary::kAngle:
            style.mAngle +=
                360.0f * static_cast<float>(i - from) / static_cast<float>(to - from + 1);
            break;
        case Vary::kAlpha:
            style.mAlpha *= 0.4f + 0.6f * t;
            break;
        case Vary::kScale:
            style.mScale *= 0.3f + 0.7f * t;
            break;
        case Vary::kNone:
            break;
    }
}

bool DrawSeries(const pugi::xml_node& series, const Output& output) {
    Style base;
    if (!ReadStyle(series, base)) {
        return false;
    }
    Vary vary = Vary::kNone;
    if (!LookupVary(series.attribute("vary").as_string(""), vary)) {
        return false;
    }
    const int from = series.attribute("from").as_int(0);
    const int to = series.attribute("to").as_int(-1);
    const bool lastEmpty = series.attribute("last_empty").as_int(0) != 0;
    const std::string pattern = series.attribute("file").as_string();
    if (to < from || to - from > 99 || pattern.find("%02d") == std::string::npos) {
        std::fprintf(stderr, "%s: bad series\n", pattern.c_str());
        return false;
    }
    for (int i = from; i <= to; ++i) {
        Style style = base;
        VaryStyle(style, vary, i, from, to);
        const std::string file = ContentGen::FormatSeries(pattern, i);
        const float t =
            to > from ? static_cast<float>(i - from) / static_cast<float>(to - from) : 1.0f;
        bool ok = true;
        if (lastEmpty && i == to) {
            // The closing frame of a one-shot animation: nothing left to see.
            pugi::xml_document blank;
            pugi::xml_node empty = blank.append_child("image");
            empty.append_attribute("shape") = "empty";
            empty.append_attribute("width") = series.attribute("width").as_int();
            empty.append_attribute("height") = series.attribute("height").as_int();
            Style none;
            none.mShape = Shape::kEmpty;
            empty.append_attribute("staged") = series.attribute("staged").as_int(0);
            ok = DrawImage(empty, none, i, t, output, file);
        } else {
            ok = DrawImage(series, style, i, t, output, file);
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Output output;
    int first = 1;
    if (argc > 1 && std::strcmp(argv[1], "--labels") == 0) {
        output.mLabels = true;
        first = 2;
    }
    const int rest = argc - first;
    if (rest != 2 && rest != 3) {
        std::fprintf(stderr, "usage: imagegen [--labels] MANIFEST OUTDIR [STAGEDIR]\n");
        return 2;
    }
    pugi::xml_document manifest;
    if (!ContentGen::LoadManifest(argv[first], manifest)) {
        return 1;
    }
    output.mGameDir = argv[first + 1];
    output.mStageDir = rest == 3 ? argv[first + 2] : output.mGameDir;
    for (const pugi::xml_node& node : manifest.document_element().children()) {
        bool ok = true;
        if (std::strcmp(node.name(), "image") == 0) {
            Style style;
            ok = ReadStyle(node, style) &&
                 DrawImage(node, style, 0, 1.0f, output, node.attribute("file").as_string());
        } else if (std::strcmp(node.name(), "series") == 0) {
            ok = DrawSeries(node, output);
        }
        if (!ok) {
            std::fprintf(stderr, "imagegen: failed at <%s file=\"%s\">\n", node.name(),
                         node.attribute("file").as_string());
            return 1;
        }
    }
    return 0;
}
