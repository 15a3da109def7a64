/*
 * Paints the game's scene pieces onto a Canvas with the Fill, Stroke and Line calls of the
 * painter: a small repeatable random source, stars, sparkles and soft shadows, greying, and
 * compositing of a separately painted canvas. People are assembled from a Dress chosen by who they
 * are, cafe fronts from windows, doors, awnings and signs in one of three looks, and named icons
 * in a unit square. Within each function the order of calls is the layering, since every later
 * shape is painted over the earlier ones. IconPicture is the entry for icons: it checks the name
 * against IconNames, paints the icon on a canvas of its own, greys it and lays it over the target.
 */
#include "SceneArt.h"

#include <algorithm>
#include <cmath>

#include "CafeFloors.h"

namespace ContentGen::Art {

namespace {

// Unit coordinates over a square of the box: (0, 0) its top left, (1, 1) its bottom right, the
// square centred in the box.
struct Unit {
    // Left edge of the centred square in canvas pixels.
    float ox;
    // Top edge of the centred square in canvas pixels.
    float oy;
    // Side of the square, the shorter of the box's two sides.
    float s;

    // A 60 × 40 box at the origin gives a square of side 40 starting at x = 10, y = 0.
    explicit Unit(const Box& box)
        : ox(box.x + (box.w - std::min(box.w, box.h)) / 2),
          oy(box.y + (box.h - std::min(box.w, box.h)) / 2),
          s(std::min(box.w, box.h)) {}
    float X(float u) const { return ox + u * s; }
    float Y(float v) const { return oy + v * s; }
    // Scales a unit length, such as a radius or a line width, to pixels.
    float D(float d) const { return d * s; }
    Vec2 P(float u, float v) const { return {X(u), Y(v)}; }
};

}  // namespace

// The state is the only thing that changes, so two generators started from the same state give the
// same sequence on every run.
uint32_t Rng::Next() {
    // xorshift32: small, fast and the same everywhere.
    mState ^= mState << 13;
    mState ^= mState >> 17;
    mState ^= mState << 5;
    return mState;
}

// Returns a value from low to high inclusive: Range(1, 3) takes Next() % 3, which is 0 to 2, and
// adds 1. An empty or reversed range returns low without drawing a number.
int Rng::Range(int low, int high) {
    return high <= low ? low
                       : low + static_cast<int>(Next() % static_cast<uint32_t>(high - low + 1));
}

// Uses 10000 steps, so results run from low up to low + 0.9999 × (high − low); high itself is
// never returned.
float Rng::Uniform(float low, float high) {
    return low + (high - low) * static_cast<float>(Next() % 10000u) / 10000.0f;
}

// Corner i lies at angle + i·π/points with x from the sine and y from minus the cosine, so an
// angle of 0 puts the first outer corner straight above the centre and growing angles turn
// clockwise on the screen. Even corners take the outer radius and odd ones the inner.
Path Star(float cx, float cy, float outer, float inner, int points, float angle) {
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        const float radius = i % 2 == 0 ? outer : inner;
        const float a = angle + kPi * static_cast<float>(i) / static_cast<float>(points);
        corners.push_back({cx + radius * std::sin(a), cy - radius * std::cos(a)});
    }
    Path path;
    path.Polygon(corners);
    return path;
}

// Three layers: a glow disc of radius 0.55 × size fading from 45% of the colour's alpha to none, a
// slender four-pointed star whose waist is 0.18 of its reach, and a white core of 0.12 × size.
void Sparkle(Canvas& canvas, float cx, float cy, float size, uint32_t color) {
    Fill(canvas, Path().Circle(cx, cy, size * 0.55f),
         Brush::Radial({cx, cy}, size * 0.55f, WithAlpha(color, 0.45f), WithAlpha(color, 0.0f)));
    Fill(canvas, Star(cx, cy, size, size * 0.18f, 4), color);
    Fill(canvas, Path().Circle(cx, cy, size * 0.12f), 0xFFFFFFFFu);
}

// The largest ring is painted first and the smallest last; each adds a quarter of alpha, so the
// box's own area is covered four times and the outermost band only once, which makes the strength
// fall off towards the edge. Every ring is shifted down by half the spread so the shadow falls
// below the box, and its radius grows with it to keep the corners concentric.
void BoxShadow(Canvas& canvas, const Box& box, float radius, float spread, float alpha) {
    // Rings of growing size and falling strength make a soft edge.
    for (int i = 4; i >= 1; --i) {
        // With a spread of 8 the rings grow by 8, 6, 4 and 2 pixels on each side.
        const float grow = spread * static_cast<float>(i) / 4.0f;
        Fill(canvas,
             Path().RoundRect(box.x - grow, box.y - grow + spread * 0.5f, box.w + 2 * grow,
                              box.h + 2 * grow, radius + grow),
             WithAlpha(0xFF000000u, alpha / 4.0f));
    }
}

// Copies part onto the canvas with its top left at (left, top), one pixel at a time. The mask,
// when given, is read at the same x and y as part using its own width, so it has to be at least as
// large as part; its alpha multiplies part's alpha.
void Overlay(Canvas& canvas, const Canvas& part, int left, int top, const Canvas* mask) {
    for (int y = 0; y < part.Height(); ++y) {
        for (int x = 0; x < part.Width(); ++x) {
            const uint32_t pixel = part.Pixels()[static_cast<size_t>(y) * part.Width() + x];
            // The pixel's alpha is taken out as the blend amount and the colour is then passed
            // fully opaque, so transparency is applied once, through the amount.
            float alpha = static_cast<float>(pixel >> 24) / 255.0f;
            if (mask != nullptr) {
                alpha *= static_cast<float>(
                             mask->Pixels()[static_cast<size_t>(y) * mask->Width() + x] >> 24) /
                         255.0f;
            }
            canvas.Blend(left + x, top + y, pixel | 0xFF000000u, alpha);
        }
    }
}

// Computes a weighted grey with weights summing to 1.0, lightens it by a quarter and mixes towards
// it by amount clamped to 0–1; 0 leaves the colour as it is. Pure red 0xFFFF0000 gives a grey of
// 0.3 × 255 = 76.5, stored as 76, before lightening.
uint32_t Greyed(uint32_t color, float amount) {
    const float r = static_cast<float>(color >> 16 & 0xFF);
    const float g = static_cast<float>(color >> 8 & 0xFF);
    const float b = static_cast<float>(color & 0xFF);
    const auto grey =
        static_cast<uint32_t>(std::clamp(0.3f * r + 0.55f * g + 0.15f * b, 0.0f, 255.0f));
    // The grey keeps the colour's own alpha.
    const uint32_t flat = (color & 0xFF000000u) | grey << 16 | grey << 8 | grey;
    return Mix(color, Lighter(flat, 0.25f), std::clamp(amount, 0.0f, 1.0f));
}

// --- people ---

namespace {

// The colours and cut of one person's clothes, filled in by DressOf.
struct Dress {
    uint32_t skin;
    uint32_t hair;
    uint32_t top;
    // For a skirt this colour goes unused by Person, which draws skin-coloured legs instead.
    uint32_t bottom;  // skirt or trousers
    uint32_t shoes;
    // True makes Person draw a dress flaring to the knees and bare legs; false draws a short top
    // over trousers.
    bool skirt;
    // Only true adds the white apron and its pocket over the body.
    bool apron;
};

// A seedColor of 0 keeps the default top colour for Girl, Boy and Child; Heroine, Granny and Vip
// ignore it.
Dress DressOf(Who who, uint32_t seedColor) {
    switch (who) {
        case Who::Heroine:
            // The clothes she wears in the cafe (the figures of tools/anim-gen): a teal top, a
            // navy skirt, a white apron and red shoes.
            return {0xFFF6D2B8, 0xFFA0461E, 0xFF2FA39A, 0xFF2E4A6A, 0xFFB03030, true, true};
        case Who::Girl:
            return {0xFFF3CCAE, 0xFFE8C060, seedColor ? seedColor : 0xFF3AA39C,
                    0xFF2F6E8E, 0xFF5A3A2A, true,
                    false};
        case Who::Boy:
            return {0xFFD9A47E, 0xFF3A2A20, seedColor ? seedColor : 0xFF4A78C8,
                    0xFF3C4456, 0xFF2A2A2A, false,
                    false};
        case Who::Granny:
            return {0xFFF1D0BA, 0xFFD8D8DC, 0xFFA684C4, 0xFF7A5A4A, 0xFF4A3028, true, false};
        case Who::Vip:
            return {0xFFE9C2A2, 0xFF2A2018, 0xFF262B40, 0xFF262B40, 0xFF101010, false, false};
        case Who::Child:
            return {0xFFF0C8A8, 0xFFB0602C, seedColor ? seedColor : 0xFFF2B93A,
                    0xFF4A6AA8, 0xFFC04030, false,
                    false};
    }
    // Reached only by a value outside the enumerators, giving an all-zero dress.
    return {};
}

// hy is the head's centre height and r its radius; everything on the face is placed in shares of
// r. Both eyes, cheeks, brows and lenses are drawn in one loop with side −1 for the left and +1
// for the right.
void Face(Canvas& canvas, float cx, float hy, float r, Mood mood, bool glasses) {
    const uint32_t ink = 0xFF3A2418;
    const float ex = r * 0.36f;
    const float ey = hy + r * 0.05f;
    for (const float side : {-1.0f, 1.0f}) {
        Fill(canvas, Path().Ellipse(cx + side * ex, ey, r * 0.11f, r * 0.16f), ink);
        // The white catch-light sits up and to the right of each pupil, on the same side for both
        // eyes.
        Fill(canvas, Path().Circle(cx + side * ex + r * 0.04f, ey - r * 0.06f, r * 0.04f),
             0xFFFFFFFFu);
        // Cheeks sit out at 0.55 r and below the eyes; an angry face gets a stronger, redder
        // blush.
        Fill(canvas, Path().Ellipse(cx + side * r * 0.55f, hy + r * 0.36f, r * 0.16f, r * 0.09f),
             mood == Mood::Angry ? 0x80E03020u : 0x60F07070u);
        if (mood == Mood::Angry) {
            // Angry brows run from high at the outside (ey − 0.38 r) down to low near the nose (ey
            // − 0.22 r), a frown.
            Line(canvas, cx + side * r * 0.55f, ey - r * 0.38f, cx + side * r * 0.16f,
                 ey - r * 0.22f, r * 0.09f, ink);
        } else {
            // Other brows are almost level, the inner end slightly higher, drawn thinner and at
            // 80% alpha.
            Line(canvas, cx + side * r * 0.52f, ey - r * 0.3f, cx + side * r * 0.2f, ey - r * 0.34f,
                 r * 0.06f, WithAlpha(ink, 0.8f));
        }
        if (glasses) {
            Stroke(canvas, Path().Circle(cx + side * ex, ey, r * 0.22f), r * 0.06f, 0xFF5A4A40);
        }
    }
    Path mouth;
    const float my = hy + r * 0.5f;
    // Arcs from 0 to π are the lower half of the ellipse, as in the awning scallops, so Happy and
    // Calm curve into a smile; Angry uses the upper half, shifted down by 0.12 r, for a downturned
    // mouth.
    switch (mood) {
        case Mood::Happy:
            mouth.Arc(cx, my - r * 0.12f, r * 0.26f, r * 0.18f, 0.15f * kPi, 0.85f * kPi);
            break;
        case Mood::Calm:
            mouth.Arc(cx, my - r * 0.2f, r * 0.16f, r * 0.14f, 0.3f * kPi, 0.7f * kPi);
            break;
        case Mood::Angry:
            mouth.Arc(cx, my + r * 0.12f, r * 0.22f, r * 0.14f, 1.15f * kPi, 1.85f * kPi);
            break;
    }
    // Every mood passes through this one stroke; a mood without a case above would leave the path
    // empty.
    Stroke(canvas, mouth, r * 0.08f, 0xFF8A3A2A, false);
}

// Called twice by Person: with back true before the body and head, for hair that hangs behind, and
// with back false after the head, for the fringe and hats on top. Each look chooses which of the
// two layers it uses.
void Hair(Canvas& canvas, Who who, float cx, float hy, float r, uint32_t hair, bool back) {
    switch (who) {
        case Who::Heroine:
            if (back) {
                // A ponytail swinging out behind the right ear.
                FillShaded(canvas,
                           Path()
                               .MoveTo(cx + r * 0.6f, hy - r * 0.6f)
                               .CubicTo(cx + r * 1.7f, hy - r * 0.6f, cx + r * 1.6f, hy + r * 1.2f,
                                        cx + r * 1.1f, hy + r * 1.7f)
                               .CubicTo(cx + r * 1.2f, hy + r * 0.8f, cx + r * 0.9f, hy,
                                        cx + r * 0.7f, hy - r * 0.1f),
                           hair, 0.2f);
                // The red tie sits where the ponytail leaves the head.
                Fill(canvas, Path().Circle(cx + r * 0.85f, hy - r * 0.5f, r * 0.2f), 0xFFE2574F);
            } else {
                // The fringe runs across the crown from ear to ear and comes back in three curves,
                // leaving a parted edge over the forehead.
                FillShaded(canvas,
                           Path()
                               .MoveTo(cx - r * 1.02f, hy + r * 0.1f)
                               .CubicTo(cx - r * 1.1f, hy - r * 1.3f, cx + r * 1.1f, hy - r * 1.3f,
                                        cx + r * 1.02f, hy + r * 0.1f)
                               .CubicTo(cx + r * 0.6f, hy - r * 0.45f, cx - r * 0.1f, hy - r * 0.2f,
                                        cx - r * 0.4f, hy - r * 0.55f)
                               .CubicTo(cx - r * 0.6f, hy - r * 0.2f, cx - r * 0.9f, hy,
                                        cx - r * 1.02f, hy + r * 0.1f),
                           hair, 0.2f);
            }
            break;
        case Who::Girl:
            if (back) {
                // Long hair as one rounded block behind the head, wider than it and reaching below
                // the chin.
                FillShaded(
                    canvas,
                    Path().RoundRect(cx - r * 1.15f, hy - r * 0.9f, r * 2.3f, r * 2.0f, r * 0.9f),
                    hair, 0.2f);
            } else {
                FillShaded(canvas,
                           Path()
                               .MoveTo(cx - r * 1.05f, hy + r * 0.2f)
                               .CubicTo(cx - r * 1.2f, hy - r * 1.35f, cx + r * 1.2f,
                                        hy - r * 1.35f, cx + r * 1.05f, hy + r * 0.2f)
                               .CubicTo(cx + r * 0.7f, hy - r * 0.5f, cx - r * 0.7f, hy - r * 0.5f,
                                        cx - r * 1.05f, hy + r * 0.2f),
                           hair, 0.2f);
            }
            break;
        case Who::Boy:
        case Who::Child:
            // Boys and children have no hair behind the head, only a crown ending in a jagged
            // fringe.
            if (!back) {
                FillShaded(canvas,
                           Path()
                               .MoveTo(cx - r * 1.0f, hy - r * 0.05f)
                               .CubicTo(cx - r * 1.1f, hy - r * 1.25f, cx + r * 1.1f,
                                        hy - r * 1.25f, cx + r * 1.0f, hy - r * 0.05f)
                               .LineTo(cx + r * 0.7f, hy - r * 0.45f)
                               .LineTo(cx + r * 0.2f, hy - r * 0.35f)
                               .LineTo(cx - r * 0.3f, hy - r * 0.5f)
                               .LineTo(cx - r * 0.75f, hy - r * 0.35f),
                           hair, 0.2f);
                if (who == Who::Child) {
                    // A cap with its peak to the side.
                    FillShaded(
                        canvas,
                        Path().Arc(cx, hy - r * 0.35f, r * 1.02f, r * 0.8f, kPi, 2 * kPi).Close(),
                        0xFFD04838, 0.2f);
                    Fill(canvas,
                         Path().Ellipse(cx + r * 0.85f, hy - r * 0.38f, r * 0.55f, r * 0.14f),
                         0xFFA03028);
                }
            }
            break;
        case Who::Granny:
            if (back) {
                // A bun above and behind the crown.
                FillShaded(canvas, Path().Circle(cx, hy - r * 1.05f, r * 0.45f), hair, 0.2f);
            } else {
                FillShaded(canvas,
                           Path()
                               .MoveTo(cx - r * 1.05f, hy + r * 0.15f)
                               .CubicTo(cx - r * 1.2f, hy - r * 1.3f, cx + r * 1.2f, hy - r * 1.3f,
                                        cx + r * 1.05f, hy + r * 0.15f)
                               .CubicTo(cx + r * 0.8f, hy - r * 0.6f, cx - r * 0.8f, hy - r * 0.6f,
                                        cx - r * 1.05f, hy + r * 0.15f),
                           hair, 0.15f);
            }
            break;
        case Who::Vip:
            // The hat replaces hair entirely: the Vip has nothing behind the head either.
            if (!back) {
                // A bowler hat.
                FillShaded(
                    canvas,
                    Path().Arc(cx, hy - r * 0.5f, r * 0.85f, r * 0.85f, kPi, 2 * kPi).Close(),
                    0xFF1A1A22, 0.3f);
                // The brim is drawn after the crown so it covers its lower edge, and the gold band
                // after that.
                Fill(canvas, Path().Ellipse(cx, hy - r * 0.5f, r * 1.3f, r * 0.2f), 0xFF1A1A22);
                Fill(canvas, Path().Rect(cx - r * 0.85f, hy - r * 0.72f, r * 1.7f, r * 0.16f),
                     0xFFD8B040);
            }
            break;
    }
}

}  // namespace

// The figure is laid out on a grid 100 units tall scaled by u = height / 100: foot line at footY,
// head of radius 12 whose top reaches about 100 units up. With height 100 and footY 200, r = 12,
// the head centre is at 112, shoulders at 127.5 and hips at 160. Parts are painted back to front:
// shadow, legs, back hair, arms, trousers, body, apron and extras, neck, ears, head, face and
// front hair.
void Person(Canvas& canvas, Who who, float cx, float footY, float height, Mood mood,
            uint32_t seedColor) {
    const Dress dress = DressOf(who, seedColor);
    const float u = height / 100.0f;
    const float r = 12.0f * u;
    // Places the head's centre one radius below the top of the figure.
    const float hy = footY - 100.0f * u + r;
    const float shoulderY = hy + r + 3.5f * u;
    const float hipY = footY - 40.0f * u;
    SoftShadow(canvas, cx, footY, 20.0f * u, 4.0f * u, 0.3f);
    // Legs and shoes.
    const uint32_t legColor = dress.skirt ? dress.skin : dress.bottom;
    for (const float side : {-1.0f, 1.0f}) {
        // Legs splay slightly, from 5 units out at the hips to 6 at the ankles, and are drawn
        // before the body so the body covers their tops.
        Line(canvas, cx + side * 5.0f * u, hipY, cx + side * 6.0f * u, footY - 4.0f * u, 7.0f * u,
             Darker(legColor, 0.05f));
        Fill(canvas, Path().Ellipse(cx + side * 7.5f * u, footY - 2.5f * u, 5.0f * u, 2.8f * u),
             dress.shoes);
    }
    Hair(canvas, who, cx, hy, r, dress.hair, true);
    // Arms behind the body's edge, hands at the hips.
    for (const float side : {-1.0f, 1.0f}) {
        // Arms go from just inside the shoulders out to the hips and are painted before the body,
        // so the body's edge covers where they join.
        Line(canvas, cx + side * 11.0f * u, shoulderY + 2.0f * u, cx + side * 16.0f * u,
             hipY - 2.0f * u, 6.5f * u, Darker(dress.top, 0.12f));
        Fill(canvas, Path().Circle(cx + side * 16.5f * u, hipY, 3.4f * u), dress.skin);
    }
    // The body: a dress flares to the knees, a shirt stops at the hips above trousers.
    const float hemY = dress.skirt ? footY - 22.0f * u : hipY + 4.0f * u;
    const float hemHalf = dress.skirt ? 19.0f * u : 12.5f * u;
    Path body;
    // The body's outline: a slightly domed shoulder line, sides narrowing to 9.5 units at the
    // waist, then out to the hem, which bows downward.
    body.MoveTo(cx - 11.5f * u, shoulderY)
        .QuadTo(cx, shoulderY - 3.0f * u, cx + 11.5f * u, shoulderY)
        .LineTo(cx + 9.5f * u, hipY - 10.0f * u)
        .LineTo(cx + hemHalf, hemY)
        .QuadTo(cx, hemY + 3.0f * u, cx - hemHalf, hemY)
        .LineTo(cx - 9.5f * u, hipY - 10.0f * u)
        .Close();
    if (!dress.skirt) {
        // Trousers are painted before the body so the shirt's hem overlaps their waistband.
        FillShaded(
            canvas,
            Path().RoundRect(cx - 11.0f * u, hipY - 4.0f * u, 22.0f * u, 12.0f * u, 3.0f * u),
            dress.bottom, 0.2f);
    }
    FillShaded(canvas, body, dress.top, 0.22f);
    if (dress.apron) {
        // The apron's bib starts 7 units below the shoulders and widens to 11 units just above the
        // hem.
        FillShaded(canvas,
                   Path()
                       .MoveTo(cx - 7.0f * u, shoulderY + 7.0f * u)
                       .LineTo(cx + 7.0f * u, shoulderY + 7.0f * u)
                       .LineTo(cx + 11.0f * u, hemY - 3.0f * u)
                       .QuadTo(cx, hemY, cx - 11.0f * u, hemY - 3.0f * u)
                       .Close(),
                   0xFFFFF8F0, 0.12f);
        // The pocket is only outlined, not filled.
        Stroke(canvas,
               Path().RoundRect(cx - 4.0f * u, hipY - 6.0f * u, 8.0f * u, 6.0f * u, 1.5f * u),
               0.8f * u, 0xFFE0B0A8);
    }
    if (who == Who::Vip) {
        // A white shirt front, a gold tie and a flower in the buttonhole.
        Fill(canvas,
             Path()
                 .MoveTo(cx - 4.0f * u, shoulderY - 1.0f * u)
                 .LineTo(cx + 4.0f * u, shoulderY - 1.0f * u)
                 .LineTo(cx, shoulderY + 12.0f * u)
                 .Close(),
             0xFFF8F8F8);
        Fill(canvas,
             Path()
                 .MoveTo(cx - 1.3f * u, shoulderY)
                 .LineTo(cx + 1.3f * u, shoulderY)
                 .LineTo(cx + 1.8f * u, shoulderY + 9.0f * u)
                 .LineTo(cx, shoulderY + 11.0f * u)
                 .LineTo(cx - 1.8f * u, shoulderY + 9.0f * u)
                 .Close(),
             0xFFD8A830);
        Fill(canvas, Path().Circle(cx - 7.0f * u, shoulderY + 5.0f * u, 1.8f * u), 0xFFE04050);
    }
    if (who == Who::Granny) {
        // Cardigan buttons.
        for (int i = 0; i < 3; ++i) {
            Fill(canvas,
                 Path().Circle(cx, shoulderY + (5.0f + 6.0f * static_cast<float>(i)) * u, 1.1f * u),
                 0xFFF0E8D0);
        }
    }
    // Neck and head.
    Fill(canvas, Path().Rect(cx - 3.0f * u, hy + r * 0.7f, 6.0f * u, shoulderY - hy - r * 0.5f),
         Darker(dress.skin, 0.1f));
    Fill(canvas, Path().Ellipse(cx - r * 0.98f, hy + r * 0.1f, r * 0.18f, r * 0.26f), dress.skin);
    Fill(canvas, Path().Ellipse(cx + r * 0.98f, hy + r * 0.1f, r * 0.18f, r * 0.26f), dress.skin);
    // The head's brush is lit from the upper left, lighter skin there and darker towards the lower
    // right.
    Fill(canvas, Path().Ellipse(cx, hy, r, r * 1.02f),
         Brush::Radial({cx - r * 0.3f, hy - r * 0.35f}, r * 1.6f, Lighter(dress.skin, 0.2f),
                       Darker(dress.skin, 0.12f)));
    // Only Granny wears glasses.
    Face(canvas, cx, hy, r, mood, who == Who::Granny);
    Hair(canvas, who, cx, hy, r, dress.hair, false);
}

// Picks the height so that Person's head radius equals r and the head's centre lands on (cx, cy):
// height = r × 100 / 12 and footY = cy − r + height, so hy = footY − height + r = cy. For r = 12
// the height is 100 and the feet fall 88 below cy.
void Bust(Canvas& canvas, Who who, float cx, float cy, float r, Mood mood) {
    const float height = r * 100.0f / 12.0f;
    Person(canvas, who, cx, cy - r + height, height, mood);
}

// --- cafe fronts ---

uint32_t CafeWall(int cafe) {
    // Any cafe number other than 2 or 3 takes the colours of the first cafe; CafeTrim follows the
    // same rule.
    switch (cafe) {
        case 2:
            return 0xFFB6CBE0;
        case 3:
            return 0xFF2F5D4A;
        default:
            return 0xFFF2E0C0;
    }
}

uint32_t CafeTrim(int cafe) {
    switch (cafe) {
        case 2:
            return 0xFF2E5A8C;
        case 3:
            return 0xFFD8B060;
        default:
            return 0xFF9A3A2A;
    }
}

namespace {

// A shop window: a frame, warm light inside with a counter, cups and a lamp, a glint on the glass.
// The outline of a window or a door: round-topped when arched, else a rounded rectangle whose
// corner radius is the given share of the width.
Path Opening(const Box& b, bool arched, float cornerShare) {
    // Both shapes span exactly the box's width.
    Path path;
    if (arched) {
        // The straight sides rise to one half-width below the top, where a semicircle of radius w
        // / 2 closes the arch; the top of the arch meets the box's top edge.
        path.MoveTo(b.x, b.y + b.h)
            .LineTo(b.x, b.y + b.w / 2)
            .Arc(b.x + b.w / 2, b.y + b.w / 2, b.w / 2, b.w / 2, kPi, 2 * kPi)
            .LineTo(b.x + b.w, b.y + b.h)
            .Close();
    } else {
        path.RoundRect(b.x, b.y, b.w, b.h, b.w * cornerShare);
    }
    return path;
}

// Paints the warm interior first, then the frame over its edge, then the bar and the glint on the
// glass, so the frame hides the interior's outer rim.
void ShopWindow(Canvas& canvas, const Box& w, uint32_t frame, bool night, bool arched) {
    const Path glass = Opening(w, arched, 0.04f);
    const uint32_t inside = night ? 0xFFFFD98A : 0xFFF6DDB0;
    // Lights from the top and darkens by a quarter towards the bottom.
    Fill(canvas, glass, Brush::Linear({w.x, w.y}, inside, {w.x, w.y + w.h}, Darker(inside, 0.25f)));
    // Inside: a lamp, a counter with cups.
    const float lampX = w.x + w.w * 0.5f;
    Line(canvas, lampX, w.y + w.h * 0.05f, lampX, w.y + w.h * 0.25f, std::max(1.0f, w.w * 0.015f),
         0xFF5A4030);
    // The lamp shade is the upper half of a small ellipse closed along its base, hanging from the
    // cord at 0.3 of the height.
    Fill(canvas, Path().Arc(lampX, w.y + w.h * 0.3f, w.w * 0.1f, w.h * 0.07f, kPi, 2 * kPi).Close(),
         0xFFE09A40);
    Fill(canvas, Path().Circle(lampX, w.y + w.h * 0.32f, w.w * 0.16f),
         Brush::Radial({lampX, w.y + w.h * 0.32f}, w.w * 0.16f, 0x80FFF4C0, 0x00FFF4C0));
    const float counterY = w.y + w.h * 0.68f;
    // The counter fills the bottom 32% of the window.
    FillShaded(canvas, Path().Rect(w.x, counterY, w.w, w.h * 0.32f), 0xFF8A5A3A, 0.2f);
    for (int i = 0; i < 3; ++i) {
        // Three cups centred at 0.22, 0.50 and 0.78 of the width, standing on the counter's top
        // edge.
        const float cupX = w.x + w.w * (0.22f + 0.28f * static_cast<float>(i));
        const float cw = w.w * 0.09f;
        FillShaded(canvas,
                   Path().RoundRect(cupX - cw / 2, counterY - cw * 0.9f, cw, cw * 0.9f, cw * 0.2f),
                   0xFFFFFFFF, 0.15f);
    }
    // The frame is at least 1.5 pixels wide so it still shows on small fronts.
    Stroke(canvas, glass, std::max(1.5f, w.w * 0.05f), frame);
    // Glazing bars and a glint.
    Line(canvas, w.x + w.w / 2, w.y + (arched ? w.w * 0.1f : 0.0f), w.x + w.w / 2, counterY,
         std::max(1.0f, w.w * 0.025f), frame);
    Fill(canvas,
         Path()
             .MoveTo(w.x + w.w * 0.12f, w.y + w.h * 0.5f)
             .LineTo(w.x + w.w * 0.3f, w.y + w.h * 0.12f)
             .LineTo(w.x + w.w * 0.38f, w.y + w.h * 0.12f)
             .LineTo(w.x + w.w * 0.2f, w.y + w.h * 0.5f)
             .Close(),
         0x50FFFFFF);
    if (night) {
        // At night a faint glow twice the window's width spills over the wall around it.
        Fill(canvas, Path().Ellipse(w.x + w.w / 2, w.y + w.h / 2, w.w, w.h * 0.8f),
             Brush::Radial({w.x + w.w / 2, w.y + w.h / 2}, w.w, 0x30FFD070, 0x00FFD070));
    }
}

void Door(Canvas& canvas, const Box& d, uint32_t color, bool arched) {
    // Painted in the same order as a window: the door body, its darker edge, then the glass pane,
    // knob and lower panel on top.
    const Path door = Opening(d, arched, 0.06f);
    FillShaded(canvas, door, color, 0.25f);
    Stroke(canvas, door, std::max(1.0f, d.w * 0.05f), Darker(color, 0.4f));
    // An arched door starts its pane lower, at 0.2 of its height, to clear the arch.
    const Box pane{d.x + d.w * 0.18f, d.y + d.h * (arched ? 0.2f : 0.1f), d.w * 0.64f, d.h * 0.4f};
    Fill(canvas, Path().RoundRect(pane.x, pane.y, pane.w, pane.h, d.w * 0.06f),
         Brush::Linear({pane.x, pane.y}, 0xFFFFE6A8, {pane.x, pane.y + pane.h}, 0xFFE0B070));
    Fill(canvas, Path().Circle(d.x + d.w * 0.8f, d.y + d.h * 0.6f, std::max(1.0f, d.w * 0.06f)),
         0xFFE8C050);
    // Panels below the glass.
    Stroke(canvas,
           Path().RoundRect(d.x + d.w * 0.18f, d.y + d.h * 0.66f, d.w * 0.64f, d.h * 0.26f,
                            d.w * 0.04f),
           std::max(1.0f, d.w * 0.03f), Darker(color, 0.25f));
}

// A striped awning from x0 to x1 hanging from y; scalloped edges for the grander cafes.
void Awning(Canvas& canvas, float x0, float x1, float y, float depth, uint32_t a, uint32_t b,
            int stripes, bool scallops) {
    // With x0 = 0, x1 = 70 and 7 stripes each stripe is 10 pixels wide.
    const float w = (x1 - x0) / static_cast<float>(stripes);
    for (int i = 0; i < stripes; ++i) {
        const float sx = x0 + w * static_cast<float>(i);
        Path stripe;
        // Each stripe is a trapezoid, narrower at the top (0.15 to 0.85 of its width) and full
        // width at the bottom, so the awning seems to slope outward.
        stripe.MoveTo(sx + w * 0.15f, y)
            .LineTo(sx + w * 0.85f, y)
            .LineTo(sx + w, y + depth)
            .LineTo(sx, y + depth)
            .Close();
        // Even stripes take colour a and odd ones b, each lit at the top and darkened at the hem.
        Fill(canvas, stripe,
             Brush::Linear({sx, y}, Lighter(i % 2 == 0 ? a : b, 0.1f), {sx, y + depth},
                           Darker(i % 2 == 0 ? a : b, 0.12f)));
        if (scallops) {
            // The scallop is the lower half of an ellipse hanging under each stripe, a little
            // darker than the stripe.
            Fill(canvas, Path().Arc(sx + w / 2, y + depth, w / 2, w * 0.35f, 0, kPi).Close(),
                 Darker(i % 2 == 0 ? a : b, 0.1f));
        }
    }
    // The rail is painted after the stripes so it covers their tops, and reaches 2 pixels past
    // both ends.
    Fill(canvas, Path().Rect(x0 - 2, y - depth * 0.08f, x1 - x0 + 4, depth * 0.12f),
         Darker(a, 0.3f));
    // The shadow falls a quarter of the depth below the hem, a little wider than the awning.
    SoftShadow(canvas, (x0 + x1) / 2, y + depth * 1.25f, (x1 - x0) * 0.55f, depth * 0.25f, 0.25f);
}

// y is the box's top line; six bushes sit along it at 0.10 to 0.90 of the width, with odd ones
// flowering in the given colour and even ones in a pale pink-white.
void FlowerBox(Canvas& canvas, float x, float y, float w, uint32_t flower) {
    const float h = w * 0.22f;
    for (int i = 0; i < 6; ++i) {
        const float fx = x + w * (0.1f + 0.16f * static_cast<float>(i));
        Fill(canvas, Path().Circle(fx, y - h * 0.3f, h * 0.55f), 0xFF4E8A3A);
        Fill(canvas, Path().Circle(fx + h * 0.2f, y - h * 0.7f, h * 0.32f),
             i % 2 ? flower : 0xFFFFF0F0);
    }
    // The box is painted last so it covers the lower part of each bush.
    FillShaded(canvas, Path().RoundRect(x, y - h * 0.2f, w, h, h * 0.2f), 0xFF8A5A32, 0.2f);
}

// The hanging sign over the door: a cup on a board.
void CupSign(Canvas& canvas, float cx, float cy, float size, int cafe) {
    // The board's shape and colour follow the cafe's look: a disc for 2, a wide oval on a dark
    // board for 3, and a rounded rectangle for any other number.
    const uint32_t trim = CafeTrim(cafe);
    Path board;
    if (cafe == 2) {
        board.Circle(cx, cy, size / 2);
    } else if (cafe == 3) {
        board.Ellipse(cx, cy, size * 0.6f, size * 0.45f);
    } else {
        board.RoundRect(cx - size * 0.55f, cy - size * 0.38f, size * 1.1f, size * 0.76f,
                        size * 0.1f);
    }
    FillShaded(canvas, board, cafe == 3 ? 0xFF1E3A2E : 0xFFF8EEDC, 0.2f);
    Stroke(canvas, board, std::max(1.0f, size * 0.07f), trim);
    // The coffee picture fills the middle 60% of the sign's size.
    DrawProduct(canvas, "0400", {cx - size * 0.3f, cy - size * 0.3f, size * 0.6f, size * 0.6f});
}

// Where each cafe hangs its cup sign on its front: the centre and the size, in shares of the
// front's width (x, size) and height (y).
struct SignPlace {
    // Shares of the front: mX and mSize of its width, mY of its height.
    float mX, mY, mSize;
};
// Indexed by the front's look minus one: cafe 1, cafe 2, then the grand front.
constexpr SignPlace kSignPlaces[] = {
    {0.75f, 0.36f, 0.13f}, {0.5f, 0.255f, 0.11f}, {0.5f, 0.05f, 0.1f}};

// Courses are half a brick high, with a horizontal joint at the bottom of each and vertical joints
// a brick apart, odd courses shifted by half a brick. With a brick of 8 the joints lie at y 4, 8,
// 12…, with verticals at x 0, 8, 16… in even courses and 4, 12, 20… in odd ones.
void Bricks(Canvas& canvas, const Box& b, uint32_t wall, float brick) {
    // Joints are a darker wall colour at 35% alpha, so they tint whatever wall lies below.
    const uint32_t joint = WithAlpha(Darker(wall, 0.25f), 0.35f);
    int row = 0;
    for (float y = b.y + brick * 0.5f; y < b.y + b.h; y += brick * 0.5f, ++row) {
        Line(canvas, b.x, y, b.x + b.w, y, std::max(0.6f, brick * 0.05f), joint);
        for (float x = b.x + (row % 2 ? brick * 0.5f : 0.0f); x < b.x + b.w; x += brick) {
            // Each vertical joint spans the course just above the current horizontal line.
            Line(canvas, x, y - brick * 0.5f, x, y, std::max(0.6f, brick * 0.05f), joint);
        }
    }
}

}  // namespace

// Every part is placed in shares of the box's width and height, so the front scales with the box.
// cafe 1 and 2 have their own fronts; any other number draws the grand one, and the sign below
// follows the same choice.
void CafeFacade(Canvas& canvas, int cafe, const Box& box, bool night, bool withSign) {
    const float W = box.w;
    const float H = box.h;
    const float x = box.x;
    const float y = box.y;
    // Only the wall darkens at night; trim keeps its colour.
    const uint32_t wall = night ? Darker(CafeWall(cafe), 0.35f) : CafeWall(cafe);
    const uint32_t trim = CafeTrim(cafe);
    if (cafe == 1) {
        // A cottage: a tiled roof over cream walls, a striped awning, flower boxes.
        const float roofY = y + H * 0.28f;
        FillShaded(canvas, Path().Rect(x + W * 0.05f, roofY, W * 0.9f, y + H - roofY), wall, 0.18f);
        Bricks(canvas, {x + W * 0.05f, roofY, W * 0.9f, y + H - roofY}, wall, W * 0.08f);
        Path roof;
        // The roof is a triangle with its apex at the box's top centre and eaves a little below
        // the wall's top.
        roof.MoveTo(x, roofY + H * 0.02f)
            .LineTo(x + W * 0.5f, y)
            .LineTo(x + W, roofY + H * 0.02f)
            .Close();
        FillShaded(canvas, roof, night ? 0xFF5A2A22 : 0xFFA8443A, 0.25f);
        // Four tile lines at t = 0.2 to 0.8 down the roof; the triangle's half-width there is 0.5
        // W × t, so each line runs from 0.5 W (1 − t) to W (0.5 + 0.5 t), edge to edge.
        for (int i = 1; i < 5; ++i) {
            const float t = static_cast<float>(i) / 5.0f;
            Line(canvas, x + W * 0.5f * (1 - t), y + (roofY - y) * t, x + W * (0.5f + 0.5f * t),
                 y + (roofY - y) * t, std::max(0.8f, W * 0.006f), 0x40000000);
        }
        Fill(canvas, Path().Circle(x + W * 0.5f, y + H * 0.16f, W * 0.045f), 0xFFFFE6A0);
        Stroke(canvas, Path().Circle(x + W * 0.5f, y + H * 0.16f, W * 0.045f), W * 0.01f,
               0xFF5A3020);
        ShopWindow(canvas, {x + W * 0.12f, y + H * 0.5f, W * 0.42f, H * 0.34f}, 0xFF6A3A22, night,
                   false);
        // The awning spans 0.09 to 0.57, a little wider than the window below it at 0.12 to 0.54.
        Awning(canvas, x + W * 0.09f, x + W * 0.57f, y + H * 0.4f, H * 0.12f, 0xFFD8483A,
               0xFFFFF4EA, 7, false);
        FlowerBox(canvas, x + W * 0.11f, y + H * 0.88f, W * 0.44f, 0xFFE85A7A);
        Door(canvas, {x + W * 0.64f, y + H * 0.46f, W * 0.22f, H * 0.54f}, 0xFF3E7A4E, false);
    } else if (cafe == 2) {
        // A city corner house: two floors, a blue and white awning over a wide front.
        FillShaded(canvas, Path().Rect(x + W * 0.03f, y, W * 0.94f, H), wall, 0.15f);
        Fill(canvas, Path().Rect(x, y, W, H * 0.06f), Darker(trim, 0.1f));
        Fill(canvas, Path().Rect(x + W * 0.03f, y + H * 0.42f, W * 0.94f, H * 0.04f), trim);
        // Three upper windows at 0.12, 0.40 and 0.68 of the width, each with a white sill and a
        // flower box.
        for (int i = 0; i < 3; ++i) {
            const float wx = x + W * (0.12f + 0.28f * static_cast<float>(i));
            ShopWindow(canvas, {wx, y + H * 0.1f, W * 0.2f, H * 0.22f}, 0xFFF8F8F8, night, false);
            Fill(canvas, Path().Rect(wx - W * 0.02f, y + H * 0.32f, W * 0.24f, H * 0.03f),
                 0xFFF0F0F0);
            FlowerBox(canvas, wx, y + H * 0.375f, W * 0.2f, 0xFFF0A030);
        }
        ShopWindow(canvas, {x + W * 0.08f, y + H * 0.6f, W * 0.3f, H * 0.32f}, trim, night, false);
        ShopWindow(canvas, {x + W * 0.62f, y + H * 0.6f, W * 0.3f, H * 0.32f}, trim, night, false);
        Door(canvas, {x + W * 0.42f, y + H * 0.56f, W * 0.16f, H * 0.44f}, trim, false);
        // Painted after the ground floor so the awning and its shadow lie over the tops of the
        // door and windows.
        Awning(canvas, x + W * 0.05f, x + W * 0.95f, y + H * 0.47f, H * 0.09f, 0xFF2E6AB0,
               0xFFF4F8FF, 12, true);
    } else {
        // A grand cafe: dark green with gold trim, arched windows, columns and lanterns.
        FillShaded(canvas, Path().Rect(x + W * 0.02f, y + H * 0.12f, W * 0.96f, H * 0.88f), wall,
                   0.2f);
        Fill(canvas, Path().Rect(x, y + H * 0.06f, W, H * 0.08f),
             Brush::Linear({x, y + H * 0.06f}, Lighter(trim, 0.2f), {x, y + H * 0.14f},
                           Darker(trim, 0.2f)));
        // A low half-ellipse pediment centred over the entablature.
        Fill(canvas,
             Path().Arc(x + W * 0.5f, y + H * 0.08f, W * 0.16f, H * 0.08f, kPi, 2 * kPi).Close(),
             trim);
        // Four columns, each with a trim capital wider than the shaft.
        for (const float cx : {0.06f, 0.36f, 0.64f, 0.94f}) {
            FillShaded(canvas,
                       Path().Rect(x + W * (cx - 0.025f), y + H * 0.14f, W * 0.05f, H * 0.86f),
                       Lighter(wall, 0.15f), 0.3f);
            Fill(canvas, Path().Rect(x + W * (cx - 0.035f), y + H * 0.14f, W * 0.07f, H * 0.03f),
                 trim);
        }
        ShopWindow(canvas, {x + W * 0.12f, y + H * 0.36f, W * 0.2f, H * 0.5f}, trim, night, true);
        ShopWindow(canvas, {x + W * 0.68f, y + H * 0.36f, W * 0.2f, H * 0.5f}, trim, night, true);
        Door(canvas, {x + W * 0.41f, y + H * 0.4f, W * 0.18f, H * 0.6f}, 0xFF6A2A2A, true);
        Awning(canvas, x + W * 0.1f, x + W * 0.34f, y + H * 0.26f, H * 0.08f, 0xFF8A2438,
               0xFFE8D0B0, 4, true);
        Awning(canvas, x + W * 0.66f, x + W * 0.9f, y + H * 0.26f, H * 0.08f, 0xFF8A2438,
               0xFFE8D0B0, 4, true);
        // Two lanterns flank the door, glowing brighter at night.
        for (const float lx : {0.37f, 0.63f}) {
            const float cx = x + W * lx;
            const float cy = y + H * 0.45f;
            Fill(canvas, Path().Circle(cx, cy, W * 0.05f),
                 Brush::Radial({cx, cy}, W * 0.05f, night ? 0xA0FFE090 : 0x60FFE090, 0x00FFE090));
            FillShaded(canvas,
                       Path().RoundRect(cx - W * 0.012f, cy - H * 0.03f, W * 0.024f, H * 0.06f,
                                        W * 0.006f),
                       0xFFFFE8A0, 0.3f);
            Stroke(canvas,
                   Path().RoundRect(cx - W * 0.012f, cy - H * 0.03f, W * 0.024f, H * 0.06f,
                                    W * 0.006f),
                   std::max(0.8f, W * 0.004f), trim);
        }
    }
    if (withSign) {
        // Maps any cafe number other than 1 and 2 to the grand look, the same choice as the
        // branches above, so the index into kSignPlaces stays in range.
        const int look = cafe == 1 || cafe == 2 ? cafe : 3;  // the front drawn above
        const SignPlace& sign = kSignPlaces[look - 1];
        CupSign(canvas, x + W * sign.mX, y + H * sign.mY, W * sign.mSize, look);
    }
    // The step in front of the door line.
    Fill(canvas, Path().Rect(x, y + H - H * 0.015f, W, H * 0.015f), 0x50000000);
}

// --- icons ---

namespace {

// A zig-zag bolt of six corners filling most of the unit square.
void Bolt(Canvas& canvas, const Unit& u, uint32_t color) {
    Path bolt;
    bolt.Polygon({u.P(0.58f, 0.08f), u.P(0.26f, 0.55f), u.P(0.48f, 0.55f), u.P(0.4f, 0.92f),
                  u.P(0.76f, 0.4f), u.P(0.54f, 0.4f)});
    FillShaded(canvas, bolt, color, 0.25f);
    Stroke(canvas, bolt, u.D(0.03f), Darker(color, 0.45f));
}

// cx, cy and r are unit shares. The face shades diagonally from light gold at the upper left to
// deep gold at the lower right, then gets an inner ring at 0.78 r, a small star and the rim on
// top.
void CoinFace(Canvas& canvas, const Unit& u, float cx, float cy, float r) {
    Fill(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r)),
         Brush::Linear(u.P(cx - r, cy - r), 0xFFFFE680, u.P(cx + r, cy + r), 0xFFC88A10));
    Stroke(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r * 0.78f)), u.D(r * 0.08f), 0xA0A86A08);
    Fill(canvas, Star(u.X(cx), u.Y(cy), u.D(r * 0.45f), u.D(r * 0.2f), 5), 0xFFB07A10);
    Stroke(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r)), u.D(r * 0.08f), 0xFF8A5A08);
}

// Adds a closed heart to path: its point at cy + 0.42 s, its cleft at cy − 0.22 s, and the lobes
// bulging out to about 0.45 s on either side.
void HeartShape(Path& path, float cx, float cy, float s) {
    path.MoveTo(cx, cy + s * 0.42f)
        .CubicTo(cx - s * 0.6f, cy + s * 0.0f, cx - s * 0.55f, cy - s * 0.5f, cx, cy - s * 0.22f)
        .CubicTo(cx + s * 0.55f, cy - s * 0.5f, cx + s * 0.6f, cy + s * 0.0f, cx, cy + s * 0.42f)
        .Close();
}

void Heart(Canvas& canvas, float cx, float cy, float s, uint32_t color) {
    Path heart;
    HeartShape(heart, cx, cy, s);
    FillShaded(canvas, heart, color, 0.3f);
    // The outline is at least one pixel wide.
    Stroke(canvas, heart, std::max(1.0f, s * 0.05f), Darker(color, 0.45f));
    Fill(canvas, Path().Ellipse(cx - s * 0.2f, cy - s * 0.12f, s * 0.09f, s * 0.06f), 0xA0FFFFFF);
}

// A red disc with a white diagonal cross; cx, cy and r are unit shares.
void Cross(Canvas& canvas, const Unit& u, float cx, float cy, float r) {
    Fill(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r)), 0xFFD83A30);
    Stroke(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r)), u.D(0.025f), 0xFF801810);
    Line(canvas, u.X(cx - r * 0.45f), u.Y(cy - r * 0.45f), u.X(cx + r * 0.45f), u.Y(cy + r * 0.45f),
         u.D(r * 0.25f), 0xFFFFFFFF);
    Line(canvas, u.X(cx + r * 0.45f), u.Y(cy - r * 0.45f), u.X(cx - r * 0.45f), u.Y(cy + r * 0.45f),
         u.D(r * 0.25f), 0xFFFFFFFF);
}

// The career book: a leather cover with its label and the edge of its pages.
void CareerBook(Canvas& canvas, const Unit& u) {
    // The cover, a cream strip for the pages' edge near its foot, and a gold label outline near
    // its top.
    FillShaded(canvas, Path().RoundRect(u.X(0.16f), u.Y(0.14f), u.D(0.56f), u.D(0.7f), u.D(0.05f)),
               0xFF7A3A22, 0.25f);
    Fill(canvas, Path().Rect(u.X(0.2f), u.Y(0.78f), u.D(0.5f), u.D(0.05f)), 0xFFF6ECD6);
    Stroke(canvas, Path().RoundRect(u.X(0.28f), u.Y(0.26f), u.D(0.32f), u.D(0.16f), u.D(0.02f)),
           u.D(0.02f), 0xFFE8C050);
}

// A yellow warning triangle with an exclamation mark, centred on (cx, cy).
void Warning(Canvas& canvas, const Unit& u, float cx, float cy, float r) {
    // cx, cy and r are unit shares; the triangle's apex is r above the centre and its base 0.8 r
    // below it, 1.1 r to either side.
    const Path sign = Path().Polygon(
        {u.P(cx, cy - r), u.P(cx + r * 1.1f, cy + r * 0.8f), u.P(cx - r * 1.1f, cy + r * 0.8f)});
    FillShaded(canvas, sign, 0xFFFFC830, 0.25f);
    Stroke(canvas, sign, u.D(0.025f), 0xFF8A5A08);
    Line(canvas, u.X(cx), u.Y(cy - r * 0.45f), u.X(cx), u.Y(cy + r * 0.25f), u.D(r * 0.22f),
         0xFF4A2A10);
    Fill(canvas, Path().Circle(u.X(cx), u.Y(cy + r * 0.55f), u.D(r * 0.12f)), 0xFF4A2A10);
}

// Three horizontal streaks on the left edge, alternately starting at 0.04 and 0.08, all ending at
// 0.24.
void SpeedLines(Canvas& canvas, const Unit& u) {
    for (int i = 0; i < 3; ++i) {
        const float y = 0.35f + 0.15f * static_cast<float>(i);
        Line(canvas, u.X(0.04f + 0.04f * static_cast<float>(i % 2)), u.Y(y), u.X(0.24f), u.Y(y),
             u.D(0.045f), 0xFFF08020);
    }
}

// width is a unit share.
void CheckMark(Canvas& canvas, const Unit& u, uint32_t color, float width) {
    Stroke(canvas,
           Path()
               .MoveTo(u.X(0.22f), u.Y(0.52f))
               .LineTo(u.X(0.42f), u.Y(0.72f))
               .LineTo(u.X(0.8f), u.Y(0.28f)),
           u.D(width), color, false);
}

// An ice cube seen from above a corner: a pale top, a light left face and a deeper right face,
// each edge outlined in a cold blue and a white glint down the front, so that it reads as clear
// ice even at the size of a task icon. (cx, cy) is the front corner of the top, s the cube's size.
void IceCube(Canvas& canvas, const Unit& u, float cx, float cy, float s) {
    // w is the top's half-width, d a quarter of the top's height, so the top runs 2 d from back
    // corner to front corner, and v is how far the faces drop.
    const float w = s * 0.5f;
    const float d = s * 0.27f;
    const float v = s * 0.55f;
    const Vec2 back = u.P(cx, cy - 2 * d);
    const Vec2 left = u.P(cx - w, cy - d);
    const Vec2 right = u.P(cx + w, cy - d);
    const Vec2 front = u.P(cx, cy);
    const float drop = u.D(v);
    const Vec2 leftDown = {left.x, left.y + drop};
    const Vec2 frontDown = {front.x, front.y + drop};
    const Vec2 rightDown = {right.x, right.y + drop};
    // The top is a rhombus back, right, front, left; each face hangs from two of its edges by the
    // drop.
    const Path top = Path().Polygon({back, right, front, left});
    const Path leftFace = Path().Polygon({left, front, frontDown, leftDown});
    const Path rightFace = Path().Polygon({front, right, rightDown, frontDown});
    Fill(canvas, top, Brush::Linear(back, 0xFFE4F6FF, front, 0xFFA8DEFA));
    Fill(canvas, leftFace, Brush::Linear(left, 0xFF8ED4F6, frontDown, 0xFF5AB6E8));
    Fill(canvas, rightFace, Brush::Linear(front, 0xFF3EA2DC, rightDown, 0xFF1E74B4));
    const uint32_t edge = 0xFF2A78A8;
    const float line = std::max(1.0f, u.D(s * 0.05f));
    // The outer silhouette is stroked in full width; the two inner top edges and the front
    // vertical edge get a thinner, slightly transparent line.
    Stroke(canvas, Path().Polygon({back, right, rightDown, frontDown, leftDown, left}), line, edge);
    Stroke(canvas, Path().MoveTo(left.x, left.y).LineTo(front.x, front.y).LineTo(right.x, right.y),
           line * 0.7f, WithAlpha(edge, 0.8f), false);
    Line(canvas, front.x, front.y, frontDown.x, frontDown.y, line * 0.7f, WithAlpha(edge, 0.8f));
    // The glint on the left face, along its front edge.
    Line(canvas, front.x - u.D(w * 0.3f), front.y - u.D(d * 0.1f), front.x - u.D(w * 0.3f),
         front.y + u.D(v * 0.62f), line, 0xE0FFFFFF);
}

// Ice greys towards a pale frost blue rather than to neutral grey, so that a task icon with
// nothing done yet still reads as ice and not as white sugar cubes.
uint32_t Frosted(uint32_t color, float amount) {
    // Channels are scaled from the fully greyed colour: red to 0.7, green to 0.86, blue kept. A
    // grey of 200 becomes 140, 172, 200, which is bluish, and amount then mixes the original
    // towards it.
    const uint32_t grey = Greyed(color, 1.0f);
    const auto scaled = [grey](int shift, float keep) {
        return static_cast<uint32_t>(static_cast<float>(grey >> shift & 0xFF) * keep) << shift;
    };
    const uint32_t frost =
        (grey & 0xFF000000u) | scaled(16, 0.7f) | scaled(8, 0.86f) | scaled(0, 1.0f);
    return Mix(color, frost, std::clamp(amount, 0.0f, 1.0f));
}

// An orange stopwatch with its crown and two hands, centred on (cx, cy), of radius r.
void Stopwatch(Canvas& canvas, const Unit& u, float cx, float cy, float r) {
    // cx, cy and r are unit shares: an orange case, a cream dial of 0.735 r, a crown above the
    // case and two hands from the centre.
    FillShaded(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r)), 0xFFF08020, 0.3f);
    Fill(canvas, Path().Circle(u.X(cx), u.Y(cy), u.D(r * 0.735f)), 0xFFFFF8E8);
    Fill(canvas,
         Path().RoundRect(u.X(cx - r * 0.176f), u.Y(cy - r * 1.35f), u.D(r * 0.353f),
                          u.D(r * 0.294f), u.D(r * 0.059f)),
         0xFF8A4A10);
    Line(canvas, u.X(cx), u.Y(cy), u.X(cx), u.Y(cy - r * 0.53f), u.D(r * 0.147f), 0xFF3A2A1A);
    Line(canvas, u.X(cx), u.Y(cy), u.X(cx + r * 0.41f), u.Y(cy + r * 0.118f), u.D(r * 0.147f),
         0xFF3A2A1A);
}

// The puffs and the band are one path, so FillShaded shades them as one shape; the band's outline
// is stroked over the lower part.
void ChefHat(Canvas& canvas, const Unit& u, float cx, float cy, float s) {
    Path hat;
    hat.Circle(u.X(cx - s * 0.3f), u.Y(cy - s * 0.1f), u.D(s * 0.28f))
        .Circle(u.X(cx), u.Y(cy - s * 0.28f), u.D(s * 0.32f))
        .Circle(u.X(cx + s * 0.3f), u.Y(cy - s * 0.1f), u.D(s * 0.28f))
        .Rect(u.X(cx - s * 0.36f), u.Y(cy - s * 0.05f), u.D(s * 0.72f), u.D(s * 0.4f));
    FillShaded(canvas, hat, 0xFFFFFFFF, 0.15f);
    Stroke(canvas,
           Path().Rect(u.X(cx - s * 0.36f), u.Y(cy + s * 0.2f), u.D(s * 0.72f), u.D(s * 0.15f)),
           u.D(0.02f), 0xFFB0A090);
}

// A square of floor laid as the tiles say, inside the unit square's middle 72%.
void FloorPatch(Canvas& canvas, const Unit& u, const FloorTiles& tiles) {
    // The patch occupies 0.14 to 0.86 of the unit square.
    const float left = u.X(0.14f);
    const float top = u.Y(0.14f);
    const float side = u.D(0.72f);
    // The patch is painted on a canvas of its own, at least one pixel each way, in its own
    // coordinates from 0 to side, and laid over the target afterwards.
    Canvas patch(std::max(1, static_cast<int>(std::ceil(side))),
                 std::max(1, static_cast<int>(std::ceil(side))));
    // Diamonds and Squares divide the patch into 3 × 3 cells; Boards uses four rows of boards
    // instead.
    const float cell = side / 3.0f;
    switch (tiles.pattern) {
        case TilePattern::Boards:
            // Planks in staggered lengths over the dark gaps between them.
            Fill(patch, Path().Rect(0, 0, side, side), 0xFF5A3A24);
            for (int row = 0; row < 4; ++row) {
                const float y = static_cast<float>(row) * side / 4.0f;
                // Even rows start at 0 and odd ones half a board to the left, so with three boards
                // each row covers the patch: even at 0, side/2 and side, odd at −side/2, 0 and
                // side/2.
                const float offset = row % 2 == 0 ? 0.0f : -side / 2.0f;
                for (int board = 0; board < 3; ++board) {
                    const float x = offset + static_cast<float>(board) * side / 2.0f;
                    Fill(patch,
                         Path().Rect(x + 0.5f, y + 0.5f, side / 2.0f - 1.0f, side / 4.0f - 1.0f),
                         (row + board) % 2 == 0 ? tiles.a : tiles.b);
                }
            }
            break;
        case TilePattern::Diamonds:
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    const float x = static_cast<float>(col) * cell;
                    const float y = static_cast<float>(row) * cell;
                    // Cells alternate in a checkerboard; each cell is one colour with a diamond of
                    // the other inscribed in it, touching the midpoints of its sides, and the
                    // colours swap from cell to cell.
                    const bool even = (row + col) % 2 == 0;
                    Fill(patch, Path().Rect(x, y, cell, cell), even ? tiles.b : tiles.a);
                    Fill(patch,
                         Path().Polygon({{x + cell / 2, y},
                                         {x + cell, y + cell / 2},
                                         {x + cell / 2, y + cell},
                                         {x, y + cell / 2}}),
                         even ? tiles.a : tiles.b);
                }
            }
            break;
        case TilePattern::Squares:
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    Fill(patch,
                         Path().Rect(static_cast<float>(col) * cell, static_cast<float>(row) * cell,
                                     cell, cell),
                         (row + col) % 2 == 0 ? tiles.a : tiles.b);
                }
            }
            break;
    }
    // The patch lands at the integer floor of its left and top, dropping any fraction of a pixel.
    Overlay(canvas, patch, static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)));
}

// Draws the icon for name inside the box's centred square; a name with no branch here draws
// nothing. Every name in IconNames needs a branch, or IconPicture reports success for an empty
// icon.
void Icon(Canvas& canvas, const std::string& name, const Box& box) {
    const Unit u(box);
    if (name == "quit") {
        FillShaded(canvas, Path().Rect(u.X(0.22f), u.Y(0.12f), u.D(0.4f), u.D(0.76f)), 0xFF8A5A32,
                   0.2f);
        FillShaded(canvas,
                   Path().Polygon(
                       {u.P(0.22f, 0.12f), u.P(0.46f, 0.2f), u.P(0.46f, 0.94f), u.P(0.22f, 0.88f)}),
                   0xFF5A3A22, 0.2f);
        Fill(canvas, Path().Circle(u.X(0.41f), u.Y(0.52f), u.D(0.03f)), 0xFFE8C050);
        // An arrow, shaft and head, leaving the open door towards the right.
        Stroke(canvas, Path().MoveTo(u.X(0.55f), u.Y(0.5f)).LineTo(u.X(0.88f), u.Y(0.5f)),
               u.D(0.08f), 0xFFD83A30, false);
        Fill(canvas, Path().Polygon({u.P(0.95f, 0.5f), u.P(0.78f, 0.36f), u.P(0.78f, 0.64f)}),
             0xFFD83A30);
    } else if (name == "delprof") {
        // A head and shoulders on the left with the red cross at the lower right, the same corner
        // used by delcareer and nolevel.
        Bust(canvas, Who::Girl, u.X(0.42f), u.Y(0.4f), u.D(0.2f), Mood::Calm);
        Cross(canvas, u, 0.74f, 0.72f, 0.18f);
    } else if (name == "delcareer") {
        CareerBook(canvas, u);
        Cross(canvas, u, 0.74f, 0.72f, 0.18f);
    } else if (name == "nosave") {
        CareerBook(canvas, u);
        Warning(canvas, u, 0.74f, 0.72f, 0.2f);
    } else if (name == "nolevel") {
        // A day's page, folded at a corner, that cannot be read.
        const Path page = Path().Polygon({u.P(0.18f, 0.1f), u.P(0.56f, 0.1f), u.P(0.72f, 0.26f),
                                          u.P(0.72f, 0.88f), u.P(0.18f, 0.88f)});
        FillShaded(canvas, page, 0xFFF6ECD6, 0.15f);
        Stroke(canvas, page, u.D(0.025f), 0xFF8A6A4A);
        Fill(canvas, Path().Polygon({u.P(0.56f, 0.1f), u.P(0.56f, 0.26f), u.P(0.72f, 0.26f)}),
             0xFFD8C4A0);
        for (int i = 0; i < 4; ++i) {
            const float y = 0.36f + 0.1f * static_cast<float>(i);
            Line(canvas, u.X(0.26f), u.Y(y), u.X(i % 2 == 0 ? 0.62f : 0.52f), u.Y(y), u.D(0.03f),
                 0xFFB0A090);
        }
        Cross(canvas, u, 0.74f, 0.72f, 0.18f);
    } else if (name == "restlvl") {
        // An open circle from −0.35π to 1.35π, leaving a gap at the top where the arrowhead is
        // drawn.
        Stroke(canvas,
               Path().Arc(u.X(0.5f), u.Y(0.52f), u.D(0.3f), u.D(0.3f), -0.35f * kPi, 1.35f * kPi),
               u.D(0.1f), 0xFF3A8A4A, false);
        Fill(canvas, Path().Polygon({u.P(0.62f, 0.08f), u.P(0.86f, 0.26f), u.P(0.58f, 0.36f)}),
             0xFF3A8A4A);
    } else if (name == "exitmenu") {
        FillShaded(canvas, Path().Polygon({u.P(0.5f, 0.12f), u.P(0.9f, 0.48f), u.P(0.1f, 0.48f)}),
                   0xFFB8443A, 0.25f);
        FillShaded(canvas, Path().Rect(u.X(0.2f), u.Y(0.46f), u.D(0.6f), u.D(0.42f)), 0xFFF2E0C0,
                   0.2f);
        FillShaded(canvas,
                   Path().RoundRect(u.X(0.42f), u.Y(0.6f), u.D(0.16f), u.D(0.28f), u.D(0.02f)),
                   0xFF5A3A22, 0.2f);
    } else if (name == "upgrade") {
        Fill(canvas,
             Path().Polygon({u.P(0.5f, 0.1f), u.P(0.86f, 0.5f), u.P(0.64f, 0.5f), u.P(0.64f, 0.88f),
                             u.P(0.36f, 0.88f), u.P(0.36f, 0.5f), u.P(0.14f, 0.5f)}),
             Brush::Linear(u.P(0.5f, 0.1f), 0xFF80E070, u.P(0.5f, 0.9f), 0xFF2A8A3A));
        Sparkle(canvas, u.X(0.78f), u.Y(0.22f), u.D(0.14f), 0xFFFFF0A0);
    } else if (name == "flash") {
        Bolt(canvas, u, 0xFFFFD020);
    } else if (name == "clean") {
        Path drop;
        drop.MoveTo(u.X(0.45f), u.Y(0.1f))
            .CubicTo(u.X(0.6f), u.Y(0.4f), u.X(0.75f), u.Y(0.5f), u.X(0.75f), u.Y(0.64f))
            .CubicTo(u.X(0.75f), u.Y(0.86f), u.X(0.15f), u.Y(0.86f), u.X(0.15f), u.Y(0.64f))
            .CubicTo(u.X(0.15f), u.Y(0.5f), u.X(0.3f), u.Y(0.4f), u.X(0.45f), u.Y(0.1f))
            .Close();
        FillShaded(canvas, drop, 0xFF48A8E8, 0.3f);
        Fill(canvas, Path().Ellipse(u.X(0.34f), u.Y(0.6f), u.D(0.05f), u.D(0.1f)), 0xB0FFFFFF);
        Sparkle(canvas, u.X(0.78f), u.Y(0.24f), u.D(0.16f), 0xFFE0F4FF);
    } else if (name == "expert") {
        Fill(canvas,
             Path().Polygon({u.P(0.3f, 0.6f), u.P(0.2f, 0.95f), u.P(0.36f, 0.86f),
                             u.P(0.44f, 0.98f), u.P(0.46f, 0.62f)}),
             0xFFC83040);
        Fill(canvas,
             Path().Polygon({u.P(0.7f, 0.6f), u.P(0.8f, 0.95f), u.P(0.64f, 0.86f),
                             u.P(0.56f, 0.98f), u.P(0.54f, 0.62f)}),
             0xFFC83040);
        // Two ribbon tails are painted first so the star covers their tops.
        const Path star = Star(u.X(0.5f), u.Y(0.44f), u.D(0.38f), u.D(0.17f), 5);
        FillShaded(canvas, star, 0xFFFFC830, 0.3f);
        Stroke(canvas, star, u.D(0.025f), 0xFF9A6A10);
    } else if (name == "match") {
        // Two coffee pictures side by side, with a pink arc and a heart above linking them.
        DrawProduct(canvas, "0400", {u.X(0.02f), u.Y(0.3f), u.D(0.46f), u.D(0.46f)});
        DrawProduct(canvas, "0400", {u.X(0.52f), u.Y(0.3f), u.D(0.46f), u.D(0.46f)});
        Stroke(canvas,
               Path().Arc(u.X(0.5f), u.Y(0.3f), u.D(0.24f), u.D(0.16f), kPi * 1.1f, kPi * 1.9f),
               u.D(0.05f), 0xFFE04070, false);
        Heart(canvas, u.X(0.5f), u.Y(0.16f), u.D(0.2f), 0xFFE04070);
    } else if (name == "mega") {
        const uint32_t gold = 0xFFF2C23A;
        // Two handles: the left half of a circle at the left and the right half at the right,
        // painted before the cup so its rim covers their ends.
        Stroke(canvas,
               Path().Arc(u.X(0.24f), u.Y(0.34f), u.D(0.14f), u.D(0.14f), 0.5f * kPi, 1.5f * kPi),
               u.D(0.05f), Darker(gold, 0.2f), false);
        Stroke(canvas,
               Path().Arc(u.X(0.76f), u.Y(0.34f), u.D(0.14f), u.D(0.14f), -0.5f * kPi, 0.5f * kPi),
               u.D(0.05f), Darker(gold, 0.2f), false);
        FillShaded(canvas,
                   Path()
                       .MoveTo(u.X(0.22f), u.Y(0.14f))
                       .LineTo(u.X(0.78f), u.Y(0.14f))
                       .CubicTo(u.X(0.78f), u.Y(0.5f), u.X(0.6f), u.Y(0.6f), u.X(0.5f), u.Y(0.6f))
                       .CubicTo(u.X(0.4f), u.Y(0.6f), u.X(0.22f), u.Y(0.5f), u.X(0.22f), u.Y(0.14f))
                       .Close(),
                   gold, 0.3f);
        Fill(canvas, Path().Rect(u.X(0.45f), u.Y(0.58f), u.D(0.1f), u.D(0.16f)),
             Darker(gold, 0.15f));
        FillShaded(canvas,
                   Path().RoundRect(u.X(0.3f), u.Y(0.74f), u.D(0.4f), u.D(0.14f), u.D(0.03f)),
                   0xFF7A4A2A, 0.2f);
        Fill(canvas, Star(u.X(0.5f), u.Y(0.33f), u.D(0.11f), u.D(0.05f), 5), 0xFFFFF4C0);
    } else if (name == "coin" || name == "bonus_money") {
        // bonus_money draws two smaller coins, the upper right one over the lower left; coin draws
        // a single large one.
        if (name == "bonus_money") {
            CoinFace(canvas, u, 0.34f, 0.6f, 0.26f);
            CoinFace(canvas, u, 0.62f, 0.42f, 0.26f);
        } else {
            CoinFace(canvas, u, 0.5f, 0.5f, 0.42f);
        }
    } else if (name == "happy") {
        Heart(canvas, u.X(0.5f), u.Y(0.52f), u.D(0.9f), 0xFFF0508A);
        Stroke(canvas,
               Path().Arc(u.X(0.5f), u.Y(0.46f), u.D(0.16f), u.D(0.12f), 0.15f * kPi, 0.85f * kPi),
               u.D(0.05f), 0xFF7A1038, false);
        Fill(canvas, Path().Circle(u.X(0.4f), u.Y(0.38f), u.D(0.04f)), 0xFF7A1038);
        Fill(canvas, Path().Circle(u.X(0.6f), u.Y(0.38f), u.D(0.04f)), 0xFF7A1038);
    } else if (name == "speed" || name == "boss_speed") {
        // The speed lines are added under both variants.
        if (name == "boss_speed") {
            Bust(canvas, Who::Heroine, u.X(0.56f), u.Y(0.36f), u.D(0.2f), Mood::Happy);
        } else {
            Stopwatch(canvas, u, 0.56f, 0.56f, 0.34f);
        }
        SpeedLines(canvas, u);
    } else if (name == "ice") {
        // Two cubes, one behind the other, and the frost's shine.
        IceCube(canvas, u, 0.34f, 0.4f, 0.5f);
        IceCube(canvas, u, 0.6f, 0.58f, 0.56f);
        Sparkle(canvas, u.X(0.8f), u.Y(0.2f), u.D(0.17f), 0xFFE0F4FF);
        Sparkle(canvas, u.X(0.16f), u.Y(0.8f), u.D(0.1f), 0xFFE0F4FF);
    } else if (name == "check") {
        // A green disc lit from the upper left with a white tick over it.
        Fill(canvas, Path().Circle(u.X(0.5f), u.Y(0.5f), u.D(0.42f)),
             Brush::Linear(u.P(0.2f, 0.1f), 0xFF70D060, u.P(0.8f, 0.9f), 0xFF2A8A2A));
        CheckMark(canvas, u, 0xFFFFFFFF, 0.1f);
    } else if (name == "alarm") {
        for (const float side : {-1.0f, 1.0f}) {
            FillShaded(
                canvas,
                Path()
                    .Arc(u.X(0.5f + side * 0.28f), u.Y(0.24f), u.D(0.16f), u.D(0.14f), kPi, 2 * kPi)
                    .Close(),
                0xFFE8C050, 0.3f);
            Line(canvas, u.X(0.5f + side * 0.2f), u.Y(0.8f), u.X(0.5f + side * 0.3f), u.Y(0.92f),
                 u.D(0.06f), 0xFF6A2A10);
        }
        FillShaded(canvas, Path().Circle(u.X(0.5f), u.Y(0.54f), u.D(0.34f)), 0xFFE03020, 0.3f);
        Fill(canvas, Path().Circle(u.X(0.5f), u.Y(0.54f), u.D(0.25f)), 0xFFFFF8E8);
        Line(canvas, u.X(0.5f), u.Y(0.54f), u.X(0.5f), u.Y(0.38f), u.D(0.05f), 0xFF3A2A1A);
        Line(canvas, u.X(0.5f), u.Y(0.54f), u.X(0.63f), u.Y(0.6f), u.D(0.05f), 0xFF3A2A1A);
        for (const float side : {-1.0f, 1.0f}) {
            Line(canvas, u.X(0.5f + side * 0.42f), u.Y(0.46f), u.X(0.5f + side * 0.48f), u.Y(0.42f),
                 u.D(0.03f), 0xFFFFF0A0);
        }
    } else if (name == "closed") {
        // A board across the whole box hung from a nail on two strings, a padlock on it.
        const float top = box.y + box.h * 0.3f;
        // This icon uses the box itself rather than the unit square, so the board spans the box's
        // whole width: it starts at 30% of the height and ends one pixel above the bottom.
        const float bh = box.y + box.h - 1 - top;
        const float cx = box.x + box.w / 2;
        for (const float side : {-1.0f, 1.0f}) {
            // Two strings from the board's top, 0.3 of the width out from the centre, meet at the
            // nail on the box's top edge.
            Line(canvas, cx + side * box.w * 0.3f, top + 1, cx, box.y + 1, 1.2f, 0xFF3A2A1A);
        }
        Fill(canvas, Path().Circle(cx, box.y + 1.5f, 1.5f), 0xFF8A8A8A);
        const Path board = Path().RoundRect(box.x + 1, top, box.w - 2, bh, bh * 0.2f);
        FillShaded(canvas, board, 0xFFB82A24, 0.25f);
        Stroke(canvas, Path().RoundRect(box.x + 3, top + 2, box.w - 6, bh - 4, bh * 0.15f), 1.0f,
               0xC0FFF0D0);
        // The padlock is sized from half the board's height and centred on the board; its shackle
        // is the upper half of an ellipse, stroked open.
        const float s = bh * 0.5f;
        const float ly = top + bh / 2;
        Stroke(canvas, Path().Arc(cx, ly - s * 0.1f, s * 0.32f, s * 0.4f, kPi, 2 * kPi), s * 0.16f,
               0xFFFFF0D0, false);
        Fill(canvas, Path().RoundRect(cx - s * 0.5f, ly - s * 0.1f, s, s * 0.75f, s * 0.12f),
             0xFFFFF0D0);
        Fill(canvas, Path().Circle(cx, ly + s * 0.25f, s * 0.1f), 0xFFB82A24);
    } else if (name == "cook_speed") {
        // The cook's hat hurrying, with the stopwatch of the fast bonus.
        ChefHat(canvas, u, 0.5f, 0.4f, 0.62f);
        SpeedLines(canvas, u);
        Stopwatch(canvas, u, 0.74f, 0.72f, 0.22f);
    } else if (name == "cook_tidiness") {
        // The cook's hat over a table wiped clean: a cloth on a gleaming top.
        ChefHat(canvas, u, 0.5f, 0.3f, 0.5f);
        Line(canvas, u.X(0.24f), u.Y(0.66f), u.X(0.24f), u.Y(0.94f), u.D(0.07f), 0xFF7A5028);
        Line(canvas, u.X(0.76f), u.Y(0.66f), u.X(0.76f), u.Y(0.94f), u.D(0.07f), 0xFF7A5028);
        FillShaded(canvas,
                   Path().RoundRect(u.X(0.08f), u.Y(0.58f), u.D(0.84f), u.D(0.12f), u.D(0.03f)),
                   0xFFB07840, 0.25f);
        FillShaded(canvas,
                   Path().RoundRect(u.X(0.14f), u.Y(0.5f), u.D(0.3f), u.D(0.1f), u.D(0.03f)),
                   0xFF48A8E8, 0.25f);
        Sparkle(canvas, u.X(0.66f), u.Y(0.52f), u.D(0.2f), 0xFFFFFFFF);
        Sparkle(canvas, u.X(0.86f), u.Y(0.42f), u.D(0.12f), 0xFFE0F4FF);
    } else if (name == "barista_speed" || name == "baker_speed") {
        DrawProduct(canvas, name == "barista_speed" ? "0200" : "0300",
                    {u.X(0.2f), u.Y(0.16f), u.D(0.72f), u.D(0.72f)});
        SpeedLines(canvas, u);
    } else if (name == "floor_tiles" || name == "garden_floor" || name == "city_floor") {
        // The floor that the cafe's improvement lays, seen from above, with a gleam.
        const int cafe = name == "garden_floor" ? 2 : name == "city_floor" ? 3 : 1;
        FloorPatch(canvas, u, NewCafeFloorTiles(cafe));
        Sparkle(canvas, u.X(0.78f), u.Y(0.2f), u.D(0.14f), 0xFFFFF0A0);
    } else if (name == "decor_lamps") {
        // A cord from the top, a glow disc, the shade over it and a bright bulb at its lower edge.
        Line(canvas, u.X(0.5f), u.Y(0.05f), u.X(0.5f), u.Y(0.3f), u.D(0.03f), 0xFF5A4030);
        Fill(canvas, Path().Circle(u.X(0.5f), u.Y(0.62f), u.D(0.34f)),
             Brush::Radial(u.P(0.5f, 0.62f), u.D(0.34f), 0xA0FFF0A0, 0x00FFF0A0));
        FillShaded(canvas,
                   Path()
                       .MoveTo(u.X(0.3f), u.Y(0.55f))
                       .LineTo(u.X(0.4f), u.Y(0.3f))
                       .LineTo(u.X(0.6f), u.Y(0.3f))
                       .LineTo(u.X(0.7f), u.Y(0.55f))
                       .Close(),
                   0xFFD8A040, 0.25f);
        Fill(canvas, Path().Circle(u.X(0.5f), u.Y(0.58f), u.D(0.07f)), 0xFFFFF8D0);
    }
}

}  // namespace

// Space-separated names, one for each icon Icon can draw; IconPicture accepts only names listed
// here.
const char* IconNames() {
    return "quit delprof delcareer nosave nolevel restlvl exitmenu upgrade flash clean expert "
           "match "
           "mega coin "
           "happy speed ice check alarm closed cook_speed cook_tidiness barista_speed baker_speed "
           "boss_speed bonus_money floor_tiles garden_floor city_floor decor_lamps";
}

bool IconPicture(Canvas& canvas, const std::string& name, const Box& box, float grey) {
    // Padding with spaces on both sides lets a search for " name " match whole names only: "speed"
    // does not match inside "cook_speed", and "cook" is not found at all.
    const std::string names = std::string(" ") + IconNames() + " ";
    if (name.empty() || names.find(" " + name + " ") == std::string::npos) {
        return false;
    }
    // Painted apart and laid over the canvas, so that greying touches the icon alone.
    const int w = std::max(1, static_cast<int>(std::ceil(box.w)));
    const int h = std::max(1, static_cast<int>(std::ceil(box.h)));
    Canvas icon(w, h);
    Icon(icon, name, {0, 0, box.w, box.h});
    // Greyed pixel by pixel before they are laid over the canvas.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t& pixel = icon.At(x, y);
            // Each pixel is greyed as if opaque and then given back its own alpha, so greying
            // changes colour only; a grey of 0 leaves the colours as painted.
            const uint32_t opaque = pixel | 0xFF000000u;
            // The ice icon greys towards frost blue instead of plain grey.
            const uint32_t greyed = name == "ice" ? Frosted(opaque, grey) : Greyed(opaque, grey);
            pixel = (pixel & 0xFF000000u) | (greyed & 0x00FFFFFFu);
        }
    }
    // Laid at the integer floor of the box's position, so any fraction of a pixel in the box's
    // origin is dropped.
    Overlay(canvas, icon, static_cast<int>(std::floor(box.x)), static_cast<int>(std::floor(box.y)));
    return true;
}

}  // namespace ContentGen::Art
