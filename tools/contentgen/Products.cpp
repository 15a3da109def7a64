// The product pictures: each single product drawn in a unit square mapped onto the box, with a
// thin darker outline so that it reads at the size of a held item (28 pixels).
#include <algorithm>
#include <cmath>

#include "Paint.h"

namespace ContentGen {

namespace {

// Unit coordinates (0-1 across the square) to canvas pixels.
struct Unit {
    // Left edge, in canvas pixels, of the square that the unit coordinates cover.
    float ox;
    // Top edge, in canvas pixels, of that square.
    float oy;
    // Side of the square in pixels; every unit length is multiplied by it.
    float s;
    float X(float u) const { return ox + u * s; }
    float Y(float v) const { return oy + v * s; }
    float L(float d) const { return d * s; }
    Vec2 P(float u, float v) const { return {X(u), Y(v)}; }
    // Outline width grows with the picture but never drops below 0.9 pixels: at the held size of
    // 28 it is 28 × 0.035 = 0.98, and at 20 pixels it stays at 0.9.
    float Ink() const { return std::max(0.9f, s * 0.035f); }
};

// Centres the largest square that fits in the box, so pictures keep their shape: a 40 × 28 box
// gives a side of 28 with the square starting 6 pixels in from the left.
Unit SquareIn(const Box& box) {
    const float s = std::min(box.w, box.h);
    return {box.x + (box.w - s) / 2.0f, box.y + (box.h - s) / 2.0f, s};
}

// Fills with the shading amount first and strokes the outline after it, so the darker edge, at
// 0.55 of the fill colour, lies on top of the fill's rim.
void Outlined(Canvas& c, const Unit& u, const Path& path, uint32_t color, float shade = 0.25f) {
    FillShaded(c, path, color, shade);
    Stroke(c, path, u.Ink(), Darker(color, 0.55f));
}

// Parts are painted back to front: the cup, its stripes, then the frosting over the cup's top
// edge, then the cherry and its stem on top.
void Cake(Canvas& c, const Unit& u) {
    // A cupcake: a striped paper cup, a pink frosting dome, a cherry.
    Path cup;
    // The cup is a trapezoid, 0.56 wide at the rim and 0.40 at the base.
    cup.Polygon({u.P(0.22f, 0.52f), u.P(0.78f, 0.52f), u.P(0.70f, 0.92f), u.P(0.30f, 0.92f)});
    Outlined(c, u, cup, 0xFF7FB8E0u);
    for (float x : {0.36f, 0.50f, 0.64f}) {
        // Each stripe leans a fifth of the way towards the middle at its foot, following the
        // tapering sides: the stripe at 0.36 ends at 0.388.
        Line(c, u.X(x), u.Y(0.56f), u.X(x + (0.5f - x) * 0.2f), u.Y(0.88f), u.Ink(), 0xFF5A90C0u);
    }
    Path cream;
    cream.MoveTo(u.X(0.16f), u.Y(0.56f))
        .CubicTo(u.X(0.10f), u.Y(0.40f), u.X(0.22f), u.Y(0.28f), u.X(0.36f), u.Y(0.30f))
        .CubicTo(u.X(0.40f), u.Y(0.14f), u.X(0.62f), u.Y(0.14f), u.X(0.64f), u.Y(0.30f))
        .CubicTo(u.X(0.80f), u.Y(0.28f), u.X(0.90f), u.Y(0.42f), u.X(0.84f), u.Y(0.56f))
        .Close();
    // Drawn after the stripes so that the frosting hides their upper ends and the cup's rim.
    Outlined(c, u, cream, 0xFFF58CB8u, 0.3f);
    Path cherry;
    cherry.Circle(u.X(0.52f), u.Y(0.15f), u.L(0.09f));
    Outlined(c, u, cherry, 0xFFD8202Au, 0.35f);
    // The stem rises from the cherry's upper right edge to the very top of the square.
    Line(c, u.X(0.55f), u.Y(0.08f), u.X(0.62f), u.Y(0.0f), u.Ink(), 0xFF3C6A20u);
}

// The saucer and the handle ring go first, so the cup body covers the inner half of the handle and
// the saucer's middle.
void Tea(Canvas& c, const Unit& u) {
    // A wide white cup on a saucer, amber tea, the tag of a tea bag over the rim.
    Path saucer;
    saucer.Ellipse(u.X(0.48f), u.Y(0.84f), u.L(0.42f), u.L(0.10f));
    Outlined(c, u, saucer, 0xFFF4F4F0u, 0.2f);
    Path handle;
    handle.Ellipse(u.X(0.80f), u.Y(0.55f), u.L(0.13f), u.L(0.12f));
    // Stroked only, never filled, so the ellipse reads as a ring; its left part is later hidden
    // under the cup.
    Stroke(c, handle, u.L(0.07f), 0xFFD8D8D0u);
    Path cup;
    // The cup is a flat rim line at 0.40 closed by two cubics meeting at the bottom centre (0.48,
    // 0.84), matching the saucer's centre.
    cup.MoveTo(u.X(0.14f), u.Y(0.40f))
        .LineTo(u.X(0.82f), u.Y(0.40f))
        .CubicTo(u.X(0.82f), u.Y(0.70f), u.X(0.70f), u.Y(0.84f), u.X(0.48f), u.Y(0.84f))
        .CubicTo(u.X(0.26f), u.Y(0.84f), u.X(0.14f), u.Y(0.70f), u.X(0.14f), u.Y(0.40f))
        .Close();
    Outlined(c, u, cup, 0xFFFAFAF6u, 0.2f);
    // A wide green band across the cup at 0.55, inset a little from the rim corners.
    Line(c, u.X(0.17f), u.Y(0.55f), u.X(0.79f), u.Y(0.55f), u.L(0.06f), 0xFF4CA860u);
    Path tea;
    tea.Ellipse(u.X(0.48f), u.Y(0.40f), u.L(0.34f), u.L(0.07f));
    // The tea surface lies exactly on the rim line; the radial brush is centred slightly up and to
    // the left so it lightens towards there.
    Fill(c, tea, Brush::Radial(u.P(0.44f, 0.39f), u.L(0.34f), 0xFFE0A040u, 0xFFA8601Cu));
    Stroke(c, tea, u.Ink(), 0xFF8A8A80u);
    // The string runs from the tea surface up to the tag, ending at 0.16, inside the tag's box
    // from 0.04 to 0.18.
    Line(c, u.X(0.62f), u.Y(0.40f), u.X(0.70f), u.Y(0.16f), u.Ink(), 0xFF707070u);
    Path tag;
    tag.RoundRect(u.X(0.64f), u.Y(0.04f), u.L(0.14f), u.L(0.14f), u.L(0.02f));
    Outlined(c, u, tag, 0xFF58B848u);
}

// Each roll's centre lies on an ellipse around (0.5, 0.80) with half-axes 0.30 and 0.40; the
// angles sit between π and 2π, the half where sine is negative, so the rolls arch above that
// centre.
void Croissant(Canvas& c, const Unit& u) {
    // A crescent of five rolls, the middle one largest.
    const float angles[] = {3.75f, 4.2f, 4.71f, 5.22f, 5.67f};
    const float sizes[] = {0.11f, 0.15f, 0.19f, 0.15f, 0.11f};
    // Outermost rolls are painted first and the largest middle one last, so each inner roll
    // overlaps its neighbours.
    const int order[] = {0, 4, 1, 3, 2};
    for (int i : order) {
        const float cx = 0.5f + 0.30f * std::cos(angles[i]);
        const float cy = 0.80f + 0.40f * std::sin(angles[i]);
        Path roll;
        // Each roll is 1.1 times as wide as it is high.
        roll.Ellipse(u.X(cx), u.Y(cy), u.L(sizes[i] * 1.1f), u.L(sizes[i]));
        Fill(c, roll,
             Brush::Radial(u.P(cx - 0.04f, cy - 0.05f), u.L(sizes[i] * 1.3f), 0xFFF6C870u,
                           0xFFB86A20u));
        Stroke(c, roll, u.Ink(), 0xFF7A4210u);
    }
}

// The handle ring is stroked before the mug so the mug covers its inner half.
void Coffee(Canvas& c, const Unit& u) {
    // A tall red mug, dark coffee with crema, steam above.
    Path handle;
    handle.Ellipse(u.X(0.74f), u.Y(0.62f), u.L(0.13f), u.L(0.15f));
    Stroke(c, handle, u.L(0.08f), 0xFFA02828u);
    Path mug;
    mug.RoundRect(u.X(0.24f), u.Y(0.34f), u.L(0.50f), u.L(0.60f), u.L(0.08f));
    Outlined(c, u, mug, 0xFFC83A32u, 0.3f);
    Path top;
    top.Ellipse(u.X(0.49f), u.Y(0.37f), u.L(0.22f), u.L(0.06f));
    // The coffee surface sits near the mug's top edge; the brush turns from a light crema tone in
    // the middle to dark brown at the rim.
    Fill(c, top, Brush::Radial(u.P(0.47f, 0.36f), u.L(0.22f), 0xFFC08850u, 0xFF4A2810u));
    // Two wisps of steam, each an S-curve from just above the mug at 0.28 up to 0.02, in a colour
    // with alpha 0xC0 so the background shows through.
    for (float x : {0.38f, 0.58f}) {
        Path steam;
        steam.MoveTo(u.X(x), u.Y(0.28f))
            .CubicTo(u.X(x - 0.08f), u.Y(0.20f), u.X(x + 0.08f), u.Y(0.12f), u.X(x), u.Y(0.02f));
        Stroke(c, steam, u.L(0.05f), 0xC0D8D8D8u, false);
    }
}

// The paper goes first, then each ball with its shading, outline and drizzle, so the top ball,
// painted last, overlaps the two below.
void Pralines(Canvas& c, const Unit& u) {
    // Three chocolates on a golden paper: two below, one on top.
    Path paper;
    // The paper's top edge at 0.62 is the height of the lower balls' centres, so they sit half on
    // it.
    paper.RoundRect(u.X(0.08f), u.Y(0.62f), u.L(0.84f), u.L(0.30f), u.L(0.08f));
    Outlined(c, u, paper, 0xFFE8B830u, 0.3f);
    const Vec2 centres[] = {{0.32f, 0.62f}, {0.68f, 0.62f}, {0.50f, 0.36f}};
    for (const Vec2& p : centres) {
        Path ball;
        ball.Circle(u.X(p.x), u.Y(p.y), u.L(0.19f));
        // The highlight centre is offset 0.07 up and left of each ball's centre, and the brush
        // radius of 0.26 reaches past the ball's own 0.19.
        Fill(c, ball,
             Brush::Radial(u.P(p.x - 0.07f, p.y - 0.07f), u.L(0.26f), 0xFF9A5A34u, 0xFF3A1A0Cu));
        Stroke(c, ball, u.Ink(), 0xFF24100Au);
        Path drizzle;
        // A two-bump wave of light icing across the upper part of each ball.
        drizzle.MoveTo(u.X(p.x - 0.10f), u.Y(p.y - 0.02f))
            .QuadTo(u.X(p.x - 0.03f), u.Y(p.y - 0.10f), u.X(p.x + 0.02f), u.Y(p.y - 0.02f))
            .QuadTo(u.X(p.x + 0.06f), u.Y(p.y + 0.05f), u.X(p.x + 0.11f), u.Y(p.y - 0.04f));
        Stroke(c, drizzle, u.Ink(), 0xFFF0E6D8u, false);
    }
}

// The green scrubbing side, painted after the body, overlaps its top from 0.46 to 0.52.
void Sponge(Canvas& c, const Unit& u) {
    // A yellow sponge with a green scrubbing side and soap bubbles.
    Path body;
    body.RoundRect(u.X(0.14f), u.Y(0.46f), u.L(0.72f), u.L(0.40f), u.L(0.08f));
    Outlined(c, u, body, 0xFFF2D040u);
    Path scrub;
    scrub.RoundRect(u.X(0.14f), u.Y(0.38f), u.L(0.72f), u.L(0.14f), u.L(0.05f));
    Outlined(c, u, scrub, 0xFF3AA850u);
    // Three pores in a darker yellow on the body's face.
    for (const Vec2& p : {Vec2{0.34f, 0.64f}, Vec2{0.62f, 0.72f}, Vec2{0.52f, 0.58f}}) {
        Path hole;
        hole.Circle(u.X(p.x), u.Y(p.y), u.L(0.035f));
        Fill(c, hole, 0xFFC8A020u);
    }
    // Each row is centre x, centre y and radius, in unit shares.
    const float bubbles[][3] = {
        {0.30f, 0.22f, 0.10f}, {0.56f, 0.16f, 0.13f}, {0.78f, 0.26f, 0.07f}};
    for (const auto& b : bubbles) {
        Path bubble;
        bubble.Circle(u.X(b[0]), u.Y(b[1]), u.L(b[2]));
        // Semi-transparent bubbles: white at alpha 0xE0 near the highlight fading to a pale blue
        // at 0x80, with the highlight shifted up-left by 0.4 of the radius.
        Fill(c, bubble,
             Brush::Radial(u.P(b[0] - b[2] * 0.4f, b[1] - b[2] * 0.4f), u.L(b[2] * 1.4f),
                           0xE0FFFFFFu, 0x8098D0F0u));
        Stroke(c, bubble, u.Ink() * 0.8f, 0xFF70A8D8u);
    }
}

// Builds a star of 2 × points corners, alternating outer and inner radius, each π / points apart;
// the first corner is at -π/2, straight above the centre in screen coordinates where y grows
// downward. Five points give ten corners 36° apart.
Path StarPath(Vec2 centre, float outer, float inner, int points) {
    std::vector<Vec2> star;
    for (int i = 0; i < points * 2; ++i) {
        const float a =
            -1.5707963f + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        star.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    Path path;
    path.Polygon(star);
    return path;
}

void SuperJar(Canvas& c, const Unit& u) {
    // A glass jar with a golden lid and a golden star shining in front.
    Path jar;
    jar.RoundRect(u.X(0.18f), u.Y(0.26f), u.L(0.64f), u.L(0.68f), u.L(0.16f));
    // The jar's colours carry alpha 0xC0, so whatever lies beneath shows faintly through the
    // glass.
    Fill(c, jar, Brush::Linear(u.P(0.18f, 0.3f), 0xC0E8F6FFu, u.P(0.82f, 0.9f), 0xC088B8D8u));
    Stroke(c, jar, u.Ink(), 0xFF5A88A8u);
    Path lid;
    lid.RoundRect(u.X(0.24f), u.Y(0.12f), u.L(0.52f), u.L(0.16f), u.L(0.04f));
    Outlined(c, u, lid, 0xFFE0A820u, 0.35f);
    // The star is painted after the jar and stroked in a darker gold so it reads in front of the
    // glass.
    const Path star = StarPath(u.P(0.5f, 0.60f), u.L(0.26f), u.L(0.11f), 5);
    Fill(c, star, Brush::Radial(u.P(0.46f, 0.54f), u.L(0.28f), 0xFFFFF4A0u, 0xFFF0B000u));
    Stroke(c, star, u.Ink(), 0xFFA06C00u);
}

// The picture for code "0000": an empty tray with a lighter inner rim.
void Tray(Canvas& c, const Unit& u) {
    Path tray;
    tray.Ellipse(u.X(0.5f), u.Y(0.80f), u.L(0.46f), u.L(0.14f));
    Fill(c, tray, Brush::Linear(u.P(0.5f, 0.66f), 0xFFE4E8EEu, u.P(0.5f, 0.94f), 0xFF98A0AAu));
    Stroke(c, tray, u.Ink() * 1.4f, 0xFF68707Au);
    Path inner;
    inner.Ellipse(u.X(0.5f), u.Y(0.79f), u.L(0.36f), u.L(0.09f));
    // A half-transparent white ring inside the rim gives the tray its lip.
    Stroke(c, inner, u.Ink(), 0x80FFFFFFu);
}

// A flat white plate near the bottom; also the base under pairs of products and under the cloche.
void Plate(Canvas& c, const Unit& u) {
    Path plate;
    plate.Ellipse(u.X(0.5f), u.Y(0.82f), u.L(0.48f), u.L(0.13f));
    Fill(c, plate, Brush::Radial(u.P(0.45f, 0.80f), u.L(0.48f), 0xFFFFFFFFu, 0xFFC8CCD4u));
    Stroke(c, plate, u.Ink(), 0xFF8890A0u);
}

// The neutral picture for any code not drawn otherwise: a covered dish on the plate.
void Cloche(Canvas& c, const Unit& u) {
    Plate(c, u);
    Path dome;
    // The dome is one cubic from the left base to the right base, both at 0.78, so the path needs
    // closing along its base.
    dome.MoveTo(u.X(0.14f), u.Y(0.78f))
        .CubicTo(u.X(0.14f), u.Y(0.28f), u.X(0.86f), u.Y(0.28f), u.X(0.86f), u.Y(0.78f));
    dome.Close();
    Outlined(c, u, dome, 0xFFC8CED8u, 0.35f);
    Path knob;
    knob.Circle(u.X(0.5f), u.Y(0.36f), u.L(0.06f));
    Outlined(c, u, knob, 0xFFB0B8C4u);
}

// A single product by its two digits; false when the digits name none.
bool Single(Canvas& c, const Unit& u, const std::string& half) {
    // Must name the same halves as IsSingle; any half missing here draws nothing while DrawProduct
    // still treats it as drawn.
    if (half == "01") {
        Cake(c, u);
    } else if (half == "02") {
        Tea(c, u);
    } else if (half == "03") {
        Croissant(c, u);
    } else if (half == "04") {
        Coffee(c, u);
    } else if (half == "05") {
        Pralines(c, u);
    } else {
        return false;
    }
    return true;
}

// The halves that have a picture of their own; kept in step with Single's branches.
bool IsSingle(const std::string& half) {
    return half == "01" || half == "02" || half == "03" || half == "04" || half == "05";
}

}  // namespace

// Codes are checked in order: the three whole-word codes first, then four-character codes split
// into two halves. A single product is a known half followed by "00"; two different known halves
// make a pair on a plate; every other code, including the empty string, "0606" and a half repeated
// twice, falls through to the cloche.
void DrawProduct(Canvas& canvas, const std::string& code, const Box& box) {
    const Unit u = SquareIn(box);
    if (code == "0000") {
        Tray(canvas, u);
        return;
    }
    if (code == "wash") {
        Sponge(canvas, u);
        return;
    }
    if (code == "super") {
        SuperJar(canvas, u);
        return;
    }
    // Any code not exactly four characters long leaves both halves empty, which IsSingle rejects,
    // so it ends at the cloche.
    const std::string first = code.size() == 4 ? code.substr(0, 2) : "";
    const std::string second = code.size() == 4 ? code.substr(2) : "";
    if (IsSingle(first) && second == "00") {
        Single(canvas, u, first);
        return;
    }
    // "0101" fails the last test and gets the cloche, not a pair.
    if (IsSingle(first) && IsSingle(second) && first != second) {
        // Both halves on one plate, the smaller half on the left whatever the order of the code.
        Plate(canvas, u);
        // Two-digit halves compare as strings in the same order as numbers, so "0201" and "0102"
        // both put "01" left and "02" right and give the same pixels.
        const std::string left = std::min(first, second);
        const std::string right = std::max(first, second);
        // Each half is drawn in a square of 0.6 of the side: the left one from 0 to 0.60 and lower
        // at 0.22, the right one from 0.40 to 1.0 and higher at 0.16, so the right half, painted
        // second, overlaps the left in the middle fifth.
        Single(canvas, {u.X(0.0f), u.Y(0.22f), u.L(0.60f)}, left);
        Single(canvas, {u.X(0.40f), u.Y(0.16f), u.L(0.60f)}, right);
        return;
    }
    Cloche(canvas, u);
}

}  // namespace ContentGen
