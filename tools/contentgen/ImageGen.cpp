// imagegen: draws the pictures of the sample content from a manifest.
//   imagegen MANIFEST OUTDIR [STAGEDIR]
// Each <image> gives a file (a content path), its size, a shape with fill and line colours and
// an optional label; a <series> draws numbered frames from..to with "%02d" in the file name and
// one parameter varying over the frames; a "grid" image holds <cell> children drawn like images
// into the cells. Pictures marked staged="1" (the comic pictures that the atlas packer takes in)
// go below STAGEDIR instead of OUTDIR. Everything is a function of the manifest: two runs write
// identical files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "GenCommon.h"

using ContentGen::Canvas;

namespace {

enum class Shape { kRect, kRound, kCircle, kStar, kHeartRow, kPie, kGrid, kEmpty };

struct ShapeName {
    const char* mName;
    Shape mShape;
};

constexpr std::array kShapes{
    ShapeName{"rect", Shape::kRect},          ShapeName{"round", Shape::kRound},
    ShapeName{"circle", Shape::kCircle},      ShapeName{"star", Shape::kStar},
    ShapeName{"heart_row", Shape::kHeartRow}, ShapeName{"pie", Shape::kPie},
    ShapeName{"grid", Shape::kGrid},          ShapeName{"empty", Shape::kEmpty},
};

enum class Vary { kNone, kFraction, kCount, kAngle, kAlpha, kScale };

struct VaryName {
    const char* mName;
    Vary mVary;
};

constexpr std::array kVaries{
    VaryName{"fraction", Vary::kFraction}, VaryName{"count", Vary::kCount},
    VaryName{"angle", Vary::kAngle},       VaryName{"alpha", Vary::kAlpha},
    VaryName{"scale", Vary::kScale},
};

struct Style {
    Shape mShape = Shape::kRect;
    uint32_t mFill = 0xFFFFFFFF;
    uint32_t mLine = 0x00000000;
    uint32_t mFill2 = 0xFF000000;  // the sector of a pie
    uint32_t mText = 0xFF000000;
    float mLineWidth = 2.0f;
    float mRadius = -1.0f;  // corner radius of "round"; negative: a quarter of the smaller side
    float mScale = 1.0f;    // the shape's size within its box
    float mAngle = 0.0f;    // degrees clockwise
    float mFraction = 0.0f;
    float mAlpha = 1.0f;
    float mMargin = 0.0f;  // a transparent border around the shape and its label
    int mPoints = 5;
    int mCount = 1;
    bool mSoft = false;
    std::string mLabel;
    std::string mLabelPos = "center";
    int mLabelSize = 0;  // 0: chosen from the box
    bool mLabelBold = false;
};

struct Box {
    float x, y, w, h;
};

bool ReadStyle(const pugi::xml_node& node, Style& style) {
    const char* shape = node.attribute("shape").as_string("rect");
    const auto found = std::find_if(kShapes.begin(), kShapes.end(), [&](const ShapeName& s) {
        return std::strcmp(s.mName, shape) == 0;
    });
    if (found == kShapes.end()) {
        std::fprintf(stderr, "unknown shape '%s'\n", shape);
        return false;
    }
    style.mShape = found->mShape;
    style.mLineWidth = node.attribute("lw").as_float(style.mLineWidth);
    style.mRadius = node.attribute("radius").as_float(style.mRadius);
    style.mScale = node.attribute("scale").as_float(style.mScale);
    style.mAngle = node.attribute("angle").as_float(style.mAngle);
    style.mFraction = node.attribute("fraction").as_float(style.mFraction);
    style.mAlpha = node.attribute("alpha").as_float(style.mAlpha);
    style.mMargin = node.attribute("margin").as_float(style.mMargin);
    style.mPoints = std::clamp(node.attribute("points").as_int(style.mPoints), 3, 32);
    style.mCount = std::clamp(node.attribute("count").as_int(style.mCount), 0, 64);
    style.mSoft = node.attribute("soft").as_int(0) != 0;
    style.mLabel = node.attribute("label").as_string("");
    style.mLabelPos = node.attribute("labelpos").as_string("center");
    style.mLabelSize = node.attribute("labelsize").as_int(0);
    style.mLabelBold = node.attribute("labelbold").as_int(0) != 0;
    return ContentGen::ColorAttr(node, "fill", style.mFill, style.mFill) &&
           ContentGen::ColorAttr(node, "line", style.mLine, style.mLine) &&
           ContentGen::ColorAttr(node, "fill2", style.mFill2, style.mFill2) &&
           ContentGen::ColorAttr(node, "text", style.mText, style.mText);
}

float Length(float x, float y) {
    return std::sqrt(x * x + y * y);
}

float BoxDistance(float px, float py, float halfW, float halfH, float radius) {
    const float qx = std::abs(px) - halfW + radius;
    const float qy = std::abs(py) - halfH + radius;
    return Length(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           radius;
}

float SegmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax;
    const float dy = by - ay;
    const float lengthSq = dx * dx + dy * dy;
    const float t = lengthSq > 0.0f
                        ? std::clamp(((px - ax) * dx + (py - ay) * dy) / lengthSq, 0.0f, 1.0f)
                        : 0.0f;
    return Length(px - ax - t * dx, py - ay - t * dy);
}

using Polygon = std::vector<std::array<float, 2>>;

// Signed distance to a closed polygon: negative inside (even-odd rule).
float PolygonDistance(float px, float py, const Polygon& poly) {
    float distance = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const auto& a = poly[i];
        const auto& b = poly[j];
        distance = std::min(distance, SegmentDistance(px, py, a[0], a[1], b[0], b[1]));
        if ((a[1] > py) != (b[1] > py) && px < (b[0] - a[0]) * (py - a[1]) / (b[1] - a[1]) + a[0]) {
            inside = !inside;
        }
    }
    return inside ? -distance : distance;
}

Polygon StarPolygon(float cx, float cy, float outer, int points, float angleDeg) {
    Polygon poly;
    const float inner = outer * 0.45f;
    for (int i = 0; i < points * 2; ++i) {
        const float radius = (i % 2 == 0) ? outer : inner;
        const float angle =
            (angleDeg / 180.0f + static_cast<float>(i) / points) * std::numbers::pi_v<float>;
        poly.push_back({cx + radius * std::sin(angle), cy - radius * std::cos(angle)});
    }
    return poly;
}

float HeartDistance(float px, float py, float cx, float cy, float size) {
    const float r = 0.26f * size;
    const float left = Length(px - (cx - 0.22f * size), py - (cy - 0.12f * size)) - r;
    const float right = Length(px - (cx + 0.22f * size), py - (cy - 0.12f * size)) - r;
    const Polygon tip{{cx - 0.46f * size, cy - 0.06f * size},
                      {cx + 0.46f * size, cy - 0.06f * size},
                      {cx, cy + 0.44f * size}};
    return std::min({left, right, PolygonDistance(px, py, tip)});
}

// The shape's signed distance at a pixel centre of the box.
float ShapeDistance(const Style& style, const Box& box, float px, float py, const Polygon& star) {
    const float cx = box.x + box.w / 2;
    const float cy = box.y + box.h / 2;
    const float halfW = box.w / 2 * style.mScale;
    const float halfH = box.h / 2 * style.mScale;
    switch (style.mShape) {
        case Shape::kRect:
        case Shape::kGrid:
            return BoxDistance(px - cx, py - cy, halfW, halfH, 0.0f);
        case Shape::kRound: {
            const float radius = style.mRadius >= 0 ? style.mRadius : std::min(halfW, halfH) / 2;
            return BoxDistance(px - cx, py - cy, halfW, halfH, std::min({radius, halfW, halfH}));
        }
        case Shape::kCircle:
        case Shape::kPie: {
            const float rx = std::max(halfW - 0.5f, 0.5f);
            const float ry = std::max(halfH - 0.5f, 0.5f);
            return (Length((px - cx) / rx, (py - cy) / ry) - 1.0f) * std::min(rx, ry);
        }
        case Shape::kStar:
            return PolygonDistance(px, py, star);
        case Shape::kHeartRow: {
            const float size = box.h * 0.9f * style.mScale;
            float distance = 1e9f;
            for (int i = 0; i < style.mCount; ++i) {
                const float hx = box.x + box.h * (static_cast<float>(i) + 0.5f);
                distance = std::min(distance, HeartDistance(px, py, hx, cy, size));
            }
            return distance;
        }
        case Shape::kEmpty:
            break;
    }
    return 1e9f;
}

uint32_t WithAlpha(uint32_t color, float factor) {
    const float alpha = static_cast<float>(color >> 24) * std::clamp(factor, 0.0f, 1.0f);
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(std::lround(alpha)) << 24);
}

// Whether the pixel centre lies in the pie's sector, measured clockwise from twelve o'clock.
bool InSector(float dx, float dy, float fraction) {
    float angle = std::atan2(dx, -dy) / (2 * std::numbers::pi_v<float>);
    if (angle < 0) {
        angle += 1.0f;
    }
    return angle < fraction;
}

void DrawShape(Canvas& canvas, const Style& style, const Box& box) {
    if (style.mShape == Shape::kEmpty) {
        return;
    }
    const float cx = box.x + box.w / 2;
    const float cy = box.y + box.h / 2;
    const Polygon star = style.mShape == Shape::kStar
                             ? StarPolygon(cx, cy, std::min(box.w, box.h) / 2 * style.mScale - 0.5f,
                                           style.mPoints, style.mAngle)
                             : Polygon{};
    const float softRadius = std::min(box.w, box.h) / 2 * style.mScale;
    const uint32_t fill = WithAlpha(style.mFill, style.mAlpha);
    const uint32_t fill2 = WithAlpha(style.mFill2, style.mAlpha);
    const uint32_t line = WithAlpha(style.mLine, style.mAlpha);
    const int x0 = std::max(0, static_cast<int>(box.x));
    const int y0 = std::max(0, static_cast<int>(box.y));
    const int x1 = std::min(canvas.Width(), static_cast<int>(std::ceil(box.x + box.w)));
    const int y1 = std::min(canvas.Height(), static_cast<int>(std::ceil(box.y + box.h)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float py = static_cast<float>(y) + 0.5f;
            const float distance = ShapeDistance(style, box, px, py, star);
            float coverage = std::clamp(0.5f - distance, 0.0f, 1.0f);
            if (coverage <= 0.0f) {
                continue;
            }
            if (style.mSoft) {
                const float falloff = 1.0f - Length(px - cx, py - cy) / softRadius;
                coverage *= std::clamp(falloff, 0.0f, 1.0f);
            }
            uint32_t inner = fill;
            if (style.mShape == Shape::kPie && InSector(px - cx, py - cy, style.mFraction)) {
                inner = fill2;
            }
            // Fill inside the rim, the line colour on it, blended over one pixel between them.
            const float innerWeight = std::clamp(-style.mLineWidth - distance + 0.5f, 0.0f, 1.0f);
            if (style.mLineWidth <= 0.0f || innerWeight >= 1.0f) {
                canvas.Blend(x, y, inner, coverage);
            } else {
                canvas.Blend(x, y, line, coverage * (1.0f - innerWeight));
                canvas.Blend(x, y, inner, coverage * innerWeight);
            }
        }
    }
}

void DrawGridLines(Canvas& canvas, const Style& style, int cols, int rows) {
    if ((style.mLine >> 24) == 0 || cols <= 0 || rows <= 0) {
        return;
    }
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width(); ++x) {
            const bool onColumn = x % (canvas.Width() / cols) == 0 || x == canvas.Width() - 1;
            const bool onRow = y % (canvas.Height() / rows) == 0 || y == canvas.Height() - 1;
            if (onColumn || onRow) {
                canvas.Blend(x, y, style.mLine, 1.0f);
            }
        }
    }
}

bool DrawLabel(Canvas& canvas, const Style& style, const Box& box) {
    if (style.mLabel.empty()) {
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
    return canvas.DrawLabel(ContentGen::Widen(style.mLabel), static_cast<int>(area.x),
                            static_cast<int>(area.y), static_cast<int>(area.w),
                            static_cast<int>(area.h), size, style.mLabelBold,
                            WithAlpha(style.mText, style.mAlpha));
}

bool DrawCells(Canvas& canvas, const pugi::xml_node& image, int cols, int rows) {
    const float cellW = static_cast<float>(canvas.Width()) / std::max(cols, 1);
    const float cellH = static_cast<float>(canvas.Height()) / std::max(rows, 1);
    for (const pugi::xml_node& cell : image.children("cell")) {
        Style style;
        style.mLine = 0;
        if (!ReadStyle(cell, style)) {
            return false;
        }
        const Box box{cell.attribute("col").as_int() * cellW,
                      cell.attribute("row").as_int() * cellH, cellW, cellH};
        DrawShape(canvas, style, box);
        if (!DrawLabel(canvas, style, box)) {
            return false;
        }
    }
    return true;
}

bool DrawImage(const pugi::xml_node& image, const Style& style, const std::string& outDir,
               const std::string& file) {
    const int width = image.attribute("width").as_int();
    const int height = image.attribute("height").as_int();
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
        std::fprintf(stderr, "%s: bad size %dx%d\n", file.c_str(), width, height);
        return false;
    }
    Canvas canvas(width, height);
    const float margin =
        std::clamp(style.mMargin, 0.0f, static_cast<float>(std::min(width, height)) / 2 - 1);
    const Box box{margin, margin, width - 2 * margin, height - 2 * margin};
    DrawShape(canvas, style, box);
    if (style.mShape == Shape::kGrid) {
        // At least one pixel per cell.
        const int cols = std::clamp(image.attribute("cols").as_int(1), 1, width);
        const int rows = std::clamp(image.attribute("rows").as_int(1), 1, height);
        DrawGridLines(canvas, style, cols, rows);
        if (!DrawCells(canvas, image, cols, rows)) {
            return false;
        }
    }
    if (!DrawLabel(canvas, style, box)) {
        return false;
    }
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
        case Vary::kFraction:
            style.mFraction = t;
            break;
        case Vary::kCount:
            style.mCount = i;
            break;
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

bool DrawSeries(const pugi::xml_node& series, const std::string& outDir) {
    Style base;
    if (!ReadStyle(series, base)) {
        return false;
    }
    const char* varyName = series.attribute("vary").as_string("");
    Vary vary = Vary::kNone;
    for (const VaryName& v : kVaries) {
        if (std::strcmp(v.mName, varyName) == 0) {
            vary = v.mVary;
        }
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
        style.mLabel = ContentGen::FormatSeries(style.mLabel, i);
        if (lastEmpty && i == to) {
            style.mShape = Shape::kEmpty;
            style.mLabel.clear();
        }
        if (!DrawImage(series, style, outDir, ContentGen::FormatSeries(pattern, i))) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: imagegen MANIFEST OUTDIR [STAGEDIR]\n");
        return 2;
    }
    pugi::xml_document manifest;
    if (!ContentGen::LoadManifest(argv[1], manifest)) {
        return 1;
    }
    const std::string gameDir = argv[2];
    const std::string stageDir = argc == 4 ? argv[3] : gameDir;
    for (const pugi::xml_node& node : manifest.document_element().children()) {
        const std::string& outDir = node.attribute("staged").as_int(0) != 0 ? stageDir : gameDir;
        bool ok = true;
        if (std::strcmp(node.name(), "image") == 0) {
            Style style;
            ok = ReadStyle(node, style) &&
                 DrawImage(node, style, outDir, node.attribute("file").as_string());
        } else if (std::strcmp(node.name(), "series") == 0) {
            ok = DrawSeries(node, outDir);
        }
        if (!ok) {
            std::fprintf(stderr, "imagegen: failed at <%s file=\"%s\">\n", node.name(),
                         node.attribute("file").as_string());
            return 1;
        }
    }
    return 0;
}
