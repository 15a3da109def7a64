/*
 * Paths are flattened into point contours as they are built. Fill turns their edges into signed
 * area coverage in a CoverageBuffer sized to the path's pixel bounds, then blends the brush into
 * each covered pixel. Stroke builds a second path of one quad per segment plus circles at joins
 * and ends, and fills it. The colour helpers mix the four bytes of 0xAARRGGBB linearly. Blur works
 * on a premultiplied float copy of the canvas and writes it back.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>

namespace ContentGen {

namespace {

float Length(Vec2 a, Vec2 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Pieces for a curve whose control polygon has the given length: about one per two pixels.
int CurvePieces(float length) {
    // A control polygon 50 pixels long gives 25 pieces. Under 6 pixels it gets 2, and from 128
    // pixels on it gets 64.
    return std::clamp(static_cast<int>(length / 2.0f), 2, 64);
}

int EllipsePieces(float rx, float ry) {
    // One piece per two pixels of the circumference of the larger radius: r = 10 gives ceil(31.4)
    // = 32 pieces, clamped to 12..160.
    return std::clamp(static_cast<int>(std::ceil(2.0f * kPi * std::max(rx, ry) / 2.0f)), 12, 160);
}

// Shoelace formula in screen coordinates (y down). The non-reversed Rect order gives a positive
// area, 1 for the unit square; the opposite winding gives a negative one.
float SignedArea(const std::vector<Vec2>& points) {
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        const Vec2& a = points[i];
        const Vec2& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

// Signed coverage of the pixels of a box of the canvas: every edge adds, row by row, the area it
// encloses towards the right; a running sum along each row gives how much of a pixel is inside.
class CoverageBuffer {
public:
    // Each row holds width + 2 cells, because AddSpan can write up to column width + 1 for an edge
    // clamped to the right side. Paint never sums those spare cells.
    CoverageBuffer(int left, int top, int width, int height)
        : mLeft(left),
          mTop(top),
          mWidth(width),
          mHeight(height),
          mCells(static_cast<size_t>(width + 2) * height, 0.0f) {}

    void AddEdge(Vec2 a, Vec2 b) {
        a.x -= static_cast<float>(mLeft);
        b.x -= static_cast<float>(mLeft);
        a.y -= static_cast<float>(mTop);
        b.y -= static_cast<float>(mTop);
        if (a.y == b.y) {
            return;
        }
        // Edges are always walked top to bottom. direction keeps the original sense, +1 going down
        // and -1 going up, so contours of opposite winding cancel.
        float direction = 1.0f;
        if (a.y > b.y) {
            std::swap(a, b);
            direction = -1.0f;
        }
        const float dxdy = (b.x - a.x) / (b.y - a.y);
        // Only rows the edge crosses inside the box are visited; parts above or below it add
        // nothing.
        const int first = std::max(0, static_cast<int>(std::floor(a.y)));
        const int last = std::min(mHeight, static_cast<int>(std::ceil(b.y)));
        const float right = static_cast<float>(mWidth);
        for (int y = first; y < last; ++y) {
            const float top = std::max(static_cast<float>(y), a.y);
            const float bottom = std::min(static_cast<float>(y + 1), b.y);
            const float dy = bottom - top;
            if (dy <= 0.0f) {
                continue;
            }
            // x is clamped to the box. An edge left of it puts its whole share in column 0, so
            // every pixel of the row counts as right of it. An edge right of it lands in cells
            // Paint never reaches.
            const float xs = std::clamp(a.x + (top - a.y) * dxdy, 0.0f, right);
            const float xe = std::clamp(a.x + (bottom - a.y) * dxdy, 0.0f, right);
            AddSpan(&mCells[static_cast<size_t>(y) * (mWidth + 2)], xs, xe, dy * direction);
        }
    }

    // Lays the brush over the canvas where the coverage is not zero.
    void Paint(Canvas& canvas, const Brush& brush) const {
        const bool solid = brush.kind == Brush::Kind::Solid;
        for (int y = 0; y < mHeight; ++y) {
            const float* row = &mCells[static_cast<size_t>(y) * (mWidth + 2)];
            float sum = 0.0f;
            for (int x = 0; x < mWidth; ++x) {
                sum += row[x];
                // The running sum along the row is the pixel's signed coverage. Capping its
                // magnitude at 1 gives the nonzero rule, so overlapping contours wound the same
                // way never exceed full coverage.
                const float coverage = std::min(1.0f, std::fabs(sum));
                // 1/512 is less than half of one 8-bit step at full alpha.
                if (coverage < 1.0f / 512.0f) {
                    continue;
                }
                const int px = mLeft + x;
                const int py = mTop + y;
                // Gradients are sampled at pixel centres in canvas coordinates; a solid brush
                // skips At.
                const uint32_t color =
                    solid ? brush.from
                          : brush.At(static_cast<float>(px) + 0.5f, static_cast<float>(py) + 0.5f);
                canvas.Blend(px, py, color, coverage);
            }
        }
    }

private:
    // The part of an edge within one row, from x0 to x1 (either order), covering d of the row's
    // height (negative when the edge goes up).
    static void AddSpan(float* row, float x, float xNext, float d) {
        const float x0 = std::min(x, xNext);
        const float x1 = std::max(x, xNext);
        const float x0Floor = std::floor(x0);
        const int x0i = static_cast<int>(x0Floor);
        const float x1Ceil = std::ceil(x1);
        const int x1i = static_cast<int>(x1Ceil);
        // Narrow case: the span lies within one pixel. That pixel gets the part of d right of the
        // span's mean x, and the next cell gets the rest. Example: x = xNext = 2.25 and d = 1 give
        // middle 0.25, so row[2] += 0.75 and row[3] += 0.25.
        if (x1i <= x0i + 1) {
            const float middle = 0.5f * (x + xNext) - x0Floor;
            row[x0i] += d - d * middle;
            row[x0i + 1] += d * middle;
            return;
        }
        // Wide case: s is the share of d per unit of x, and a0 and am are the triangle areas in
        // the first and last partial pixels. The additions always sum to d. Example: x0 = 0.5, x1
        // = 2.5, d = 1 give s = 0.5 and a0 = am = 0.0625. Cells 0 to 3 get 0.0625, 0.4375, 0.4375
        // and 0.0625, so the running sums are 0.0625, 0.5, 0.9375 and 1.
        const float s = 1.0f / (x1 - x0);
        const float x0f = x0 - x0Floor;
        const float a0 = 0.5f * s * (1.0f - x0f) * (1.0f - x0f);
        const float x1f = x1 - x1Ceil + 1.0f;
        const float am = 0.5f * s * x1f * x1f;
        row[x0i] += d * a0;
        // With exactly one pixel between the partial ends, that pixel takes whatever a0 and am
        // leave.
        if (x1i == x0i + 2) {
            row[x0i + 1] += d * (1.0f - a0 - am);
        } else {
            const float a1 = s * (1.5f - x0f);
            row[x0i + 1] += d * (a1 - a0);
            for (int xi = x0i + 2; xi < x1i - 1; ++xi) {
                row[xi] += d * s;
            }
            // a2 is the share accumulated through the last full middle pixel; the last partial
            // pixel gets the remainder less am.
            const float a2 = a1 + static_cast<float>(x1i - x0i - 3) * s;
            row[x1i - 1] += d * (1.0f - a2 - am);
        }
        row[x1i] += d * am;
    }

    int mLeft;
    int mTop;
    int mWidth;
    int mHeight;
    std::vector<float> mCells;
};

uint8_t Channel(uint32_t color, int shift) {
    return static_cast<uint8_t>(color >> shift & 0xFF);
}

}  // namespace

// --- paths ---

std::vector<Vec2>& Path::Current() {
    // A contour is started lazily. After Close, the next point begins a new contour, so a LineTo
    // after Close does not connect to the previous one.
    if (!mOpen) {
        mContours.emplace_back();
        mOpen = true;
    }
    return mContours.back();
}

Vec2 Path::Last() const {
    // With no points yet the origin is returned, so a curve added before any MoveTo starts from
    // (0, 0).
    return mContours.empty() || mContours.back().empty() ? Vec2{} : mContours.back().back();
}

Path& Path::MoveTo(float x, float y) {
    // Closing first makes every MoveTo begin a new contour.
    Close();
    Current().push_back({x, y});
    return *this;
}

Path& Path::LineTo(float x, float y) {
    Current().push_back({x, y});
    return *this;
}

Path& Path::QuadTo(float cx, float cy, float x, float y) {
    const Vec2 p0 = Last();
    // The start point is already in the contour, so only the points for t = 1/pieces through 1 are
    // appended. At t = 1 the point lands exactly on (x, y).
    const int pieces = CurvePieces(Length(p0, {cx, cy}) + Length({cx, cy}, {x, y}));
    for (int i = 1; i <= pieces; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(pieces);
        const float u = 1.0f - t;
        LineTo(u * u * p0.x + 2 * u * t * cx + t * t * x,
               u * u * p0.y + 2 * u * t * cy + t * t * y);
    }
    return *this;
}

Path& Path::CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    const Vec2 p0 = Last();
    const int pieces = CurvePieces(Length(p0, {c1x, c1y}) + Length({c1x, c1y}, {c2x, c2y}) +
                                   Length({c2x, c2y}, {x, y}));
    for (int i = 1; i <= pieces; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(pieces);
        const float u = 1.0f - t;
        // Cubic Bernstein weights; they sum to 1 for every t.
        const float a = u * u * u;
        const float b = 3 * u * u * t;
        const float c = 3 * u * t * t;
        const float d = t * t * t;
        LineTo(a * p0.x + b * c1x + c * c2x + d * x, a * p0.y + b * c1y + c * c2y + d * y);
    }
    return *this;
}

Path& Path::Close() {
    mOpen = false;
    return *this;
}

Path& Path::Ellipse(float cx, float cy, float rx, float ry, bool reversed) {
    Close();
    const int pieces = EllipsePieces(rx, ry);
    std::vector<Vec2>& points = Current();
    for (int i = 0; i < pieces; ++i) {
        // Reversed walks k from pieces down to 1. k = pieces gives angle 2π, the same point as
        // angle 0, so both windings use the same points. With y down, growing angles run clockwise
        // on screen.
        const int k = reversed ? pieces - i : i;
        const float a = 2.0f * kPi * static_cast<float>(k) / static_cast<float>(pieces);
        points.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    // Closing after the points keeps later LineTo calls from extending the ellipse.
    return Close();
}

Path& Path::Rect(float x, float y, float w, float h, bool reversed) {
    if (reversed) {
        // Listing the corners anticlockwise on screen gives the opposite winding, which cuts a
        // hole in a clockwise shape.
        return Polygon({{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}});
    }
    return Polygon({{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
}

Path& Path::RoundRect(float x, float y, float w, float h, float r, bool reversed) {
    // The radius is held between 0 and half the shorter side so that neighbouring corner arcs
    // never cross.
    r = std::clamp(r, 0.0f, std::min(w, h) / 2.0f);
    Close();
    // Corner centres run clockwise from the top right. Corner k's quarter starts at angle (k -
    // 1)·π/2, so the top right one runs from -π/2 (up) to 0 (right).
    const Vec2 centres[4] = {
        {x + w - r, y + r}, {x + w - r, y + h - r}, {x + r, y + h - r}, {x + r, y + r}};
    // A quarter of a full circle's pieces, at least 2. Each corner adds pieces + 1 points, and a
    // straight side joins consecutive corners.
    const int pieces = std::max(2, EllipsePieces(r, r) / 4);
    std::vector<Vec2> points;
    for (int corner = 0; corner < 4; ++corner) {
        const float start = (static_cast<float>(corner) - 1.0f) * kPi / 2.0f;
        for (int i = 0; i <= pieces; ++i) {
            const float a = start + kPi / 2.0f * static_cast<float>(i) / static_cast<float>(pieces);
            points.push_back(
                {centres[corner].x + r * std::cos(a), centres[corner].y + r * std::sin(a)});
        }
    }
    if (reversed) {
        std::reverse(points.begin(), points.end());
    }
    return Polygon(points);
}

Path& Path::Polygon(const std::vector<Vec2>& points) {
    Close();
    // The fresh contour takes the points as given, so their order decides the winding. An empty
    // list leaves an empty contour.
    Current() = points;
    return Close();
}

Path& Path::Arc(float cx, float cy, float rx, float ry, float a0, float a1) {
    // Pieces are in proportion to the share of a full turn, at least 2: a half turn with r = 10
    // gets 16 pieces and 17 points.
    const int pieces = std::max(2, static_cast<int>(static_cast<float>(EllipsePieces(rx, ry)) *
                                                    std::fabs(a1 - a0) / (2.0f * kPi)));
    for (int i = 0; i <= pieces; ++i) {
        const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(pieces);
        const float x = cx + rx * std::cos(a);
        const float y = cy + ry * std::sin(a);
        // The first point starts a new contour only when none is open. After a MoveTo, such as to
        // the centre of a pie slice, the arc continues that contour.
        if (i == 0 && !mOpen) {
            MoveTo(x, y);
        } else {
            LineTo(x, y);
        }
    }
    return *this;
}

Box Bounds(const Path& path) {
    // The sentinels shrink to fit the points. With no point at all, x1 stays below x0 and an empty
    // Box is returned.
    float x0 = 1e9f;
    float y0 = 1e9f;
    float x1 = -1e9f;
    float y1 = -1e9f;
    for (const std::vector<Vec2>& contour : path.Contours()) {
        for (const Vec2& p : contour) {
            x0 = std::min(x0, p.x);
            y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x);
            y1 = std::max(y1, p.y);
        }
    }
    return x1 < x0 ? Box{} : Box{x0, y0, x1 - x0, y1 - y0};
}

// --- colours and brushes ---

uint32_t Mix(uint32_t a, uint32_t b, float t) {
    // Every channel, alpha included, is mixed linearly and rounded. Mix(0xFF000000, 0xFFFFFFFF,
    // 0.5) gives 0xFF808080, since 127.5 rounds to 128.
    t = std::clamp(t, 0.0f, 1.0f);
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const float v = static_cast<float>(Channel(a, shift)) * (1.0f - t) +
                        static_cast<float>(Channel(b, shift)) * t;
        out |= static_cast<uint32_t>(std::lround(v)) << shift;
    }
    return out;
}

uint32_t Lighter(uint32_t color, float t) {
    // The target is white with the colour's own alpha, so only red, green and blue move.
    return Mix(color, (color & 0xFF000000u) | 0xFFFFFFu, t);
}

uint32_t Darker(uint32_t color, float t) {
    return Mix(color, color & 0xFF000000u, t);
}

uint32_t WithAlpha(uint32_t color, float alpha) {
    // The existing alpha is scaled, not replaced: alpha 0x80 with 0.5 becomes 0x40.
    const float a = static_cast<float>(color >> 24) * std::clamp(alpha, 0.0f, 1.0f);
    return (color & 0xFFFFFFu) | static_cast<uint32_t>(std::lround(a)) << 24;
}

Brush Brush::Solid(uint32_t color) {
    Brush brush;
    brush.from = color;
    brush.to = color;
    return brush;
}

Brush Brush::Linear(Vec2 a, uint32_t colorA, Vec2 b, uint32_t colorB) {
    Brush brush;
    brush.kind = Kind::Linear;
    brush.from = colorA;
    brush.to = colorB;
    brush.p0 = a;
    brush.p1 = b;
    return brush;
}

Brush Brush::Radial(Vec2 centre, float radius, uint32_t inner, uint32_t outer) {
    Brush brush;
    brush.kind = Kind::Radial;
    brush.from = inner;
    brush.to = outer;
    brush.p0 = centre;
    // The floor on the radius keeps At from dividing by zero.
    brush.radius = std::max(radius, 1e-3f);
    return brush;
}

uint32_t Brush::At(float x, float y) const {
    switch (kind) {
        case Kind::Solid:
            return from;
        case Kind::Linear: {
            const float dx = p1.x - p0.x;
            const float dy = p1.y - p0.y;
            const float length2 = dx * dx + dy * dy;
            // t is the point's projection onto p0 to p1, 0 at p0 and 1 at p1. Mix clamps it, so
            // the end colours hold beyond the ends. A zero-length line gives the from colour
            // everywhere.
            const float t = length2 > 0.0f ? ((x - p0.x) * dx + (y - p0.y) * dy) / length2 : 0.0f;
            return Mix(from, to, t);
        }
        case Kind::Radial:
            // Distance from the centre over the radius; from the radius outward the outer colour
            // holds.
            return Mix(from, to, std::hypot(x - p0.x, y - p0.y) / radius);
    }
    return from;
}

// --- painting ---

void Fill(Canvas& canvas, const Path& path, const Brush& brush) {
    const Box bounds = Bounds(path);
    // The box is the path's bounds widened to whole pixels, plus one extra column and row, and
    // clipped to the canvas. An empty path, or a box entirely off the canvas, paints nothing.
    const int left = std::max(0, static_cast<int>(std::floor(bounds.x)));
    const int top = std::max(0, static_cast<int>(std::floor(bounds.y)));
    const int right =
        std::min(canvas.Width(), static_cast<int>(std::ceil(bounds.x + bounds.w)) + 1);
    const int bottom =
        std::min(canvas.Height(), static_cast<int>(std::ceil(bounds.y + bounds.h)) + 1);
    if (path.Empty() || right <= left || bottom <= top) {
        return;
    }
    CoverageBuffer buffer(left, top, right - left, bottom - top);
    for (const std::vector<Vec2>& contour : path.Contours()) {
        for (size_t i = 0; i < contour.size(); ++i) {
            // The modulo adds the edge from the last point back to the first, so every contour
            // fills as closed.
            buffer.AddEdge(contour[i], contour[(i + 1) % contour.size()]);
        }
    }
    buffer.Paint(canvas, brush);
}

void Fill(Canvas& canvas, const Path& path, uint32_t color) {
    Fill(canvas, path, Brush::Solid(color));
}

void FillShaded(Canvas& canvas, const Path& path, uint32_t color, float amount) {
    const Box b = Bounds(path);
    // The gradient runs from 20% across the top edge of the bounds to 80% across the bottom edge.
    Fill(canvas, path,
         Brush::Linear({b.x + b.w * 0.2f, b.y}, Lighter(color, amount),
                       {b.x + b.w * 0.8f, b.y + b.h}, Darker(color, amount)));
}

void Stroke(Canvas& canvas, const Path& path, float width, uint32_t color, bool closed) {
    const float r = width / 2.0f;
    Path outline;
    for (const std::vector<Vec2>& contour : path.Contours()) {
        const size_t n = contour.size();
        // An open contour has one segment fewer than points. The n > 0 test stops the loop for an
        // empty contour, where n - 1 would wrap around.
        const size_t segments = closed ? n : n - 1;
        for (size_t i = 0; n > 0 && i < segments; ++i) {
            const Vec2 a = contour[i];
            const Vec2 b = contour[(i + 1) % n];
            const float length = Length(a, b);
            // A zero-length segment has no direction for a normal and is skipped.
            if (length < 1e-4f) {
                continue;
            }
            // (nx, ny) is the segment's normal scaled to half the width; the quad reaches that far
            // on both sides of the segment.
            const float nx = -(b.y - a.y) / length * r;
            const float ny = (b.x - a.x) / length * r;
            std::vector<Vec2> quad = {{a.x + nx, a.y + ny},
                                      {b.x + nx, b.y + ny},
                                      {b.x - nx, b.y - ny},
                                      {a.x - nx, a.y - ny}};
            // Every quad is made positively wound so that overlapping quads add up instead of
            // cancelling in the signed coverage.
            if (SignedArea(quad) < 0.0f) {
                std::reverse(quad.begin(), quad.end());
            }
            outline.Polygon(quad);
        }
        // Round joins where the line turns, and round caps at the ends of an open line.
        for (size_t i = 0; i < n; ++i) {
            // Interior points whose heading changes by less than 0.25 radians get no circle. Ends
            // of open lines always get one, and so does every point of a contour with one or two
            // points.
            const bool end = !closed && (i == 0 || i + 1 == n);
            if (!end && n > 2) {
                const Vec2 prev = contour[(i + n - 1) % n];
                const Vec2 next = contour[(i + 1) % n];
                const Vec2 p = contour[i];
                // remainder folds the difference of the two headings into [-π, π], so a change
                // across ±π is measured the short way.
                const float turn = std::fabs(std::remainder(
                    std::atan2(next.y - p.y, next.x - p.x) - std::atan2(p.y - prev.y, p.x - prev.x),
                    2.0f * kPi));
                if (turn < 0.25f) {
                    continue;
                }
            }
            // Circles are wound like the quads, so they unite with them. A single-point contour
            // gets no quad and becomes a dot.
            outline.Circle(contour[i].x, contour[i].y, r);
        }
    }
    // The outline is filled in one pass with coverage capped at 1, so a translucent colour is laid
    // once even where pieces overlap.
    Fill(canvas, outline, color);
}

void Line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, uint32_t color) {
    // A two-point open contour: one quad plus round caps at both ends.
    Stroke(canvas, Path().MoveTo(x0, y0).LineTo(x1, y1), width, color, false);
}

void SoftShadow(Canvas& canvas, float cx, float cy, float rx, float ry, float alpha) {
    const int left = std::max(0, static_cast<int>(cx - rx));
    const int right = std::min(canvas.Width(), static_cast<int>(cx + rx) + 1);
    const int top = std::max(0, static_cast<int>(cy - ry));
    const int bottom = std::min(canvas.Height(), static_cast<int>(cy + ry) + 1);
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f - cx) / rx;
            const float dy = (static_cast<float>(y) + 0.5f - cy) / ry;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.0f) {
                // The falloff (1 - d²)² runs from full alpha at the centre to 0 at the rim; at d =
                // 0.5 it is 0.5625.
                const float soft = 1.0f - d * d;
                canvas.Blend(x, y, 0xFF000000u, alpha * soft * soft);
            }
        }
    }
}

void MirrorX(Canvas& canvas) {
    for (int y = 0; y < canvas.Height(); ++y) {
        for (int x = 0; x < canvas.Width() / 2; ++x) {
            // Each pixel swaps with its mirror; on an odd width the middle column stays put.
            std::swap(canvas.At(x, y), canvas.At(canvas.Width() - 1 - x, y));
        }
    }
}

namespace {

// One box blur of the radius along a line of count premultiplied pixels (four channels each),
// stride floats apart; pixels beyond the ends count as clear.
void BoxBlurLine(float* line, int count, size_t stride, int radius, std::vector<float>& scratch) {
    // Results go to scratch first so the window still reads unblurred values.
    scratch.assign(static_cast<size_t>(count) * 4, 0.0f);
    const float scale = 1.0f / static_cast<float>(2 * radius + 1);
    for (int c = 0; c < 4; ++c) {
        // The running sum of the window [i - radius, i + radius].
        float sum = 0.0f;
        // Primes the window with samples 0 to radius - 1. The loop below adds sample i + radius
        // before each output, so output 0 covers [0, radius] and the missing samples on the left
        // count as zero. Example: radius 1 gives output 0 = (line[0] + line[1]) / 3.
        for (int i = 0; i < std::min(radius, count); ++i) {
            sum += line[static_cast<size_t>(i) * stride + c];
        }
        for (int i = 0; i < count; ++i) {
            const int in = i + radius;
            // out is the sample leaving the window, one past its left end.
            const int out = i - radius - 1;
            if (in < count) {
                sum += line[static_cast<size_t>(in) * stride + c];
            }
            if (out >= 0) {
                sum -= line[static_cast<size_t>(out) * stride + c];
            }
            scratch[static_cast<size_t>(i) * 4 + c] = sum * scale;
        }
    }
    for (int i = 0; i < count; ++i) {
        for (int c = 0; c < 4; ++c) {
            line[static_cast<size_t>(i) * stride + c] = scratch[static_cast<size_t>(i) * 4 + c];
        }
    }
}

}  // namespace

void Blur(Canvas& canvas, int radius) {
    const int w = canvas.Width();
    const int h = canvas.Height();
    if (radius <= 0 || w == 0 || h == 0) {
        return;
    }
    // Premultiplied alpha, channels alpha, red, green, blue, 0-1.
    std::vector<float> pixels(static_cast<size_t>(w) * h * 4);
    // Multiplying colour by alpha means a clear pixel adds no colour to its neighbours when
    // averaged.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t p = canvas.At(x, y);
            const float a = static_cast<float>(p >> 24) / 255.0f;
            float* out = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            out[0] = a;
            out[1] = static_cast<float>((p >> 16) & 0xFF) / 255.0f * a;
            out[2] = static_cast<float>((p >> 8) & 0xFF) / 255.0f * a;
            out[3] = static_cast<float>(p & 0xFF) / 255.0f * a;
        }
    }
    std::vector<float> scratch;
    // Two rounds of rows then columns. Two box blurs in a row give a tent-shaped falloff, so an
    // edge fades over about twice the radius.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y) {
            BoxBlurLine(&pixels[static_cast<size_t>(y) * w * 4], w, 4, radius, scratch);
        }
        for (int x = 0; x < w; ++x) {
            // A column starts at float x·4 and steps a whole row, w·4 floats, per pixel.
            BoxBlurLine(&pixels[static_cast<size_t>(x) * 4], h, static_cast<size_t>(w) * 4, radius,
                        scratch);
        }
    }
    const auto byte = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const float* in = &pixels[(static_cast<size_t>(y) * w + x) * 4];
            const float a = in[0];
            // A fully clear result is written as 0 instead of being divided by zero alpha.
            if (a <= 0.0f) {
                canvas.At(x, y) = 0;
                continue;
            }
            // Dividing by alpha undoes the premultiplication; byte clamps each value to 0..1
            // before scaling to 255.
            canvas.At(x, y) =
                byte(a) << 24 | byte(in[1] / a) << 16 | byte(in[2] / a) << 8 | byte(in[3] / a);
        }
    }
}

}  // namespace ContentGen
