// The scenes of places: the cafe fronts of the career map, the streets and night of the comic
// strips, the splash pictures, the comic panels and the briefing pictures of the days.
#include <algorithm>
#include <array>
#include <cmath>

#include "CafeFloors.h"
#include "ImageScenes.h"
#include "SceneArt.h"

namespace ContentGen::Scenes {

namespace {

// The cafe number a scene is about: 1-3, or 4 for the finale (all three).
int CafeArg(SceneArgs& args) {
    // Reads "cafe" with default 1 and range 1 to 4. The callers treat 4 as the finale, which draws
    // all three cafes or borrows cafe 3's colours.
    return args.Int("cafe", 1, 1, 4);
}

// Paints a vertical gradient over the box. At night it adds stars; by day it adds three clouds.
void Sky(Canvas& canvas, const Box& box, bool night) {
    Fill(canvas, Path().Rect(box.x, box.y, box.w, box.h),
         night ? Brush::Linear({0, box.y}, 0xFF0A1230, {0, box.y + box.h}, 0xFF2A3A6A)
               : Brush::Linear({0, box.y}, 0xFF7AB4E8, {0, box.y + box.h}, 0xFFD8ECF8));
    // The seed comes from the box size (cast to an integer), so skies of the same size always get
    // the same stars or clouds. For example, a 600x300 box seeds 900.
    Art::Rng rng(static_cast<uint32_t>(box.w + box.h));
    if (night) {
        // Star count grows with area: one star per 3000 square pixels. A 600x300 sky gets 60
        // stars.
        for (int i = 0; i < static_cast<int>(box.w * box.h / 3000); ++i) {
            // Each draw sits in its own statement, so the x, y, alpha and radius order stays fixed
            // across compilers (see Rng in SceneArt.h).
            const float x = box.x + rng.Uniform(0, box.w);
            const float y = box.y + rng.Uniform(0, box.h);
            const float alpha = rng.Uniform(0.4f, 1.0f);
            const float r = rng.Uniform(0.6f, 1.8f);
            Fill(canvas, Path().Circle(x, y, r), WithAlpha(0xFFFFF8E0, alpha));
        }
        return;
    }
    // Each cloud is three overlapping circles on a rounded base. Its centre lies in the upper
    // 10-40% of the box, and its size is 5-9% of the box width.
    for (int i = 0; i < 3; ++i) {
        const float x = box.x + rng.Uniform(0.1f, 0.9f) * box.w;
        const float y = box.y + rng.Uniform(0.1f, 0.4f) * box.h;
        const float s = box.w * rng.Uniform(0.05f, 0.09f);
        Path cloud;
        cloud.Circle(x, y, s)
            .Circle(x + s, y + s * 0.2f, s * 0.8f)
            .Circle(x - s, y + s * 0.25f, s * 0.7f)
            .RoundRect(x - s * 1.6f, y, s * 3.3f, s * 0.8f, s * 0.4f);
        Fill(canvas, cloud, 0xD0FFFFFF);
    }
}

// Paving stones seen in perspective: rows closer together towards the houses, joints running
// to a point far behind the middle of the picture.
void Pavement(Canvas& canvas, const Box& box, bool night) {
    // The base tone is shaded from 8% darker at the top to 8% lighter at the bottom, so the near
    // stones look brighter.
    const uint32_t stone = night ? 0xFF3A3A48 : 0xFFD8D0C2;
    Fill(
        canvas, Path().Rect(box.x, box.y, box.w, box.h),
        Brush::Linear({0, box.y}, Darker(stone, 0.08f), {0, box.y + box.h}, Lighter(stone, 0.08f)));
    const uint32_t joint = night ? 0x40000000 : 0x28000000;
    // The row gap starts at a fourteenth of the height, at least 4 px, and grows by 25% per row.
    // Rows are tight near the houses and widen towards the viewer. With h = 140 the lines fall at
    // offsets 5, 15, 27.5, 43.1 and 62.6.
    float gap = std::max(4.0f, box.h / 14);
    for (float y = box.y + gap * 0.5f; y < box.y + box.h; y += gap, gap *= 1.25f) {
        Line(canvas, box.x, y, box.x + box.w, y, 1.0f, joint);
    }
    // The vanishing point lies two box heights above the top edge. Every joint line is aimed at
    // it.
    const float vx = box.x + box.w / 2;
    const float vy = box.y - box.h * 2.0f;
    // Joints are spaced a tenth of the width apart at the bottom edge. Running from -12 to 12
    // spreads them over 2.4 widths, so the lines that enter from outside still reach the lower
    // corners.
    for (int i = -12; i <= 12; ++i) {
        const float x0 = vx + static_cast<float>(i) * box.w / 10;
        // t is the fraction of the way from the vanishing point to the bottom that the top edge
        // lies at. It is always (2h)/(3h) = 2/3, so a joint meeting the bottom 100 px right of
        // centre meets the top about 66.7 px right of centre.
        const float t = (box.y - vy) / (box.y + box.h - vy);
        Line(canvas, vx + (x0 - vx) * t, box.y, x0, box.y + box.h, 1.0f, joint);
    }
    // A dark 4 px band along the top edge marks where the houses meet the pavement.
    Fill(canvas, Path().Rect(box.x, box.y, box.w, 4), 0x50000000);
}

// Every part is sized as a fraction of height, so one call draws the post, base, lantern and cap
// at any scale. The night glow is drawn before the lantern so the lantern sits on top of it.
void StreetLamp(Canvas& canvas, float x, float groundY, float height, bool night) {
    Line(canvas, x, groundY, x, groundY - height, height * 0.03f, 0xFF2A2A30);
    Line(canvas, x - height * 0.05f, groundY, x + height * 0.05f, groundY, height * 0.04f,
         0xFF2A2A30);
    const float ly = groundY - height;
    if (night) {
        Fill(canvas, Path().Circle(x, ly, height * 0.35f),
             Brush::Radial({x, ly}, height * 0.35f, 0x70FFE090, 0x00FFE090));
    }
    FillShaded(canvas,
               Path().Polygon({{x - height * 0.06f, ly - height * 0.06f},
                               {x + height * 0.06f, ly - height * 0.06f},
                               {x + height * 0.04f, ly + height * 0.06f},
                               {x - height * 0.04f, ly + height * 0.06f}}),
               night ? 0xFFFFF0B0 : 0xFFE8E4D0, 0.2f);
    Fill(canvas,
         Path().Polygon({{x - height * 0.08f, ly - height * 0.06f},
                         {x, ly - height * 0.12f},
                         {x + height * 0.08f, ly - height * 0.06f}}),
         0xFF2A2A30);
}

// The trunk fills the lower half of height. The crown is three circles centred between 55% and 70%
// of height above the ground.
void Tree(Canvas& canvas, float x, float groundY, float height, bool night) {
    FillShaded(
        canvas,
        Path().Rect(x - height * 0.04f, groundY - height * 0.5f, height * 0.08f, height * 0.5f),
        0xFF6A4A2A, 0.3f);
    const uint32_t leaf = night ? 0xFF1E3A2A : 0xFF4E9A4A;
    Path crown;
    crown.Circle(x, groundY - height * 0.7f, height * 0.26f)
        .Circle(x - height * 0.18f, groundY - height * 0.55f, height * 0.2f)
        .Circle(x + height * 0.18f, groundY - height * 0.55f, height * 0.2f);
    FillShaded(canvas, crown, leaf, 0.3f);
}

// A plain neighbour house filling the box, its windows lit at night.
void Neighbour(Canvas& canvas, const Box& box, uint32_t wall, bool night, uint32_t seed) {
    // The fixed seed keeps each neighbour's pattern of lit windows the same on every run.
    Art::Rng rng(seed);
    const uint32_t tone = night ? Darker(wall, 0.55f) : wall;
    FillShaded(canvas, Path().Rect(box.x, box.y, box.w, box.h), tone, 0.12f);
    Fill(canvas, Path().Rect(box.x - 4, box.y - 8, box.w + 8, 10), Darker(tone, 0.3f));
    // The window grid uses one column per 70 px of width and one row per 110 px of height, with at
    // least one of each. Each window is 60 px tall, starting 30 px below the roof.
    const int cols = std::max(1, static_cast<int>(box.w / 70));
    const int rows = std::max(1, static_cast<int>(box.h / 110));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const float cw = box.w / static_cast<float>(cols);
            const float wx = box.x + cw * (static_cast<float>(c) + 0.25f);
            const float wy = box.y + 30 + 110 * static_cast<float>(r);
            // Range is inclusive, so this lights about two windows in three. The draw is only made
            // at night because && short-circuits, so daytime pictures take nothing from rng.
            const bool lit = night && rng.Range(0, 2) != 0;
            Fill(canvas, Path().Rect(wx, wy, cw * 0.5f, 60),
                 lit ? 0xFFF8D880 : (night ? 0xFF1A2238 : 0xFF9AB8D0));
            Stroke(canvas, Path().Rect(wx, wy, cw * 0.5f, 60), 3, Darker(tone, 0.35f));
            Line(canvas, wx + cw * 0.25f, wy, wx + cw * 0.25f, wy + 60, 2, Darker(tone, 0.35f));
        }
    }
}

// Bunting strung across the picture.
void Bunting(Canvas& canvas, float x0, float x1, float y, float sag, int flags) {
    Path string;
    // With the control point at twice the sag, the quadratic curve's midpoint hangs exactly sag
    // below y.
    string.MoveTo(x0, y).QuadTo((x0 + x1) / 2, y + sag * 2, x1, y);
    Stroke(canvas, string, 2, 0xFF5A4030, false);
    const uint32_t colors[] = {0xFFE04848, 0xFFF0C030, 0xFF3A9AE0, 0xFF50B050, 0xFFE070C0};
    for (int i = 0; i < flags; ++i) {
        // Flags are centred in equal slices along the string. With 10 flags, t runs 0.05, 0.15 …
        // 0.95.
        const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(flags);
        const float fx = x0 + (x1 - x0) * t;
        // This y is the quadratic curve's own height at parameter t, because the control point's x
        // is midway. Each flag therefore hangs exactly on the drawn string: at t = 0.5 the height
        // is y + sag.
        const float fy = y + sag * 4 * t * (1 - t);
        // Each flag's half-width is 40% of its slice, which leaves a 20% gap between neighbours.
        const float s = (x1 - x0) / static_cast<float>(flags) * 0.4f;
        FillShaded(canvas, Path().Polygon({{fx - s, fy}, {fx + s, fy}, {fx, fy + s * 1.6f}}),
                   colors[i % 5], 0.2f);
    }
}

void Firework(Canvas& canvas, float cx, float cy, float r, uint32_t color) {
    // The burst has 16 rays, 22.5° apart. Each runs from 30% of r out to r, with a white spark
    // just beyond at 1.08r.
    for (int i = 0; i < 16; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 16.0f;
        Line(canvas, cx + std::cos(a) * r * 0.3f, cy + std::sin(a) * r * 0.3f, cx + std::cos(a) * r,
             cy + std::sin(a) * r, r * 0.04f, WithAlpha(color, 0.9f));
        Fill(canvas,
             Path().Circle(cx + std::cos(a) * r * 1.08f, cy + std::sin(a) * r * 1.08f, r * 0.04f),
             0xFFFFFFFF);
    }
    // The soft glow is drawn after the rays and fades to nothing at r.
    Fill(canvas, Path().Circle(cx, cy, r),
         Brush::Radial({cx, cy}, r, WithAlpha(color, 0.35f), WithAlpha(color, 0.0f)));
}

// A photo print: a white border round the picture with a soft shadow. The picture's box inside.
Box PhotoBorder(Canvas& canvas, float border) {
    // The white paper and its outline cover the whole canvas inset by 1 px. border only sets the
    // returned inner box, so a 200x150 canvas with border 6 gives {6, 6, 188, 138}.
    const float w = W(canvas);
    const float h = H(canvas);
    Fill(canvas, Path().RoundRect(1, 1, w - 2, h - 2, 3), 0xFFFBF8F0);
    Stroke(canvas, Path().RoundRect(1, 1, w - 2, h - 2, 3), 1.0f, 0xFFB8A888);
    return {border, border, w - 2 * border, h - 2 * border};
}

// Copies a canvas painted apart into another at (x, y).
void Place(Canvas& canvas, const Canvas& picture, float x, float y) {
    // The position is truncated to whole pixels before the overlay.
    Art::Overlay(canvas, picture, static_cast<int>(x), static_cast<int>(y));
}

// The street before cafe 1-3, or the three cafes side by side for the finale, in the box. The
// houses stand on the ground line (a share of the box's height); the pavement fills the rest.
// Without its sign the cafe's own cup sign is left off its front.
void StreetView(Canvas& canvas, int cafe, const Box& box, bool night, float ground = 0.84f,
                bool withSign = true) {
    // ground is a share of the box height. With the default 0.84 and a 400 px box, the houses
    // stand on y = 336 and the pavement is 64 px tall.
    const float groundY = box.y + box.h * ground;
    const float houses = groundY - box.y;  // the height the houses may take
    Sky(canvas, {box.x, box.y, box.w, groundY - box.y}, night);
    Pavement(canvas, {box.x, groundY, box.w, box.y + box.h - groundY}, night);
    // The finale splits the width into thirds. Each facade takes 92% of its third, starting 4% in,
    // and is two thirds of the house height. withSign is not used on this path.
    if (cafe == 4) {
        const float w = box.w / 3;
        for (int i = 0; i < 3; ++i) {
            Art::CafeFacade(canvas, i + 1,
                            {box.x + w * static_cast<float>(i) + w * 0.04f,
                             groundY - houses * 0.66f, w * 0.92f, houses * 0.66f},
                            night);
        }
        // The bunting, fireworks and colours are tied to houses, so the finale scales with the
        // ground line rather than the full box.
        Bunting(canvas, box.x, box.x + box.w, box.y + houses * 0.1f, houses * 0.07f, 18);
        Firework(canvas, box.x + box.w * 0.2f, box.y + houses * 0.18f, houses * 0.08f, 0xFFFFD040);
        Firework(canvas, box.x + box.w * 0.8f, box.y + houses * 0.16f, houses * 0.09f, 0xFFFF6A8A);
        return;
    }
    const uint32_t neighbours[] = {0xFFC8A890, 0xFF9AA8B8, 0xFFB89A9A};
    // The left neighbour takes colour cafe-1 and the right one takes cafe%3. Cafe 1 gets colours 0
    // and 1, cafe 2 gets 1 and 2, and cafe 3 gets 2 and 0, so the two neighbours never match.
    Neighbour(canvas, {box.x, box.y + houses * 0.24f, box.w * 0.2f, houses * 0.76f},
              neighbours[cafe - 1], night, 3);
    // The cafe must be 1-3 here: both arrays index with cafe directly.
    Neighbour(canvas, {box.x + box.w * 0.8f, box.y + houses * 0.14f, box.w * 0.2f, houses * 0.86f},
              neighbours[cafe % 3], night, 4);
    Art::CafeFacade(canvas, cafe,
                    {box.x + box.w * 0.2f, box.y + houses * 0.17f, box.w * 0.6f, houses * 0.83f},
                    night, withSign);
    // The lamp post and the tree stand at the kerb, in front of the houses.
    const float kerb = groundY + (box.y + box.h - groundY) * 0.4f;
    // Lamp and tree size is measured from 84% of the box height whatever ground is. With a 400 px
    // box and ground 0.84, size = 336 − 25.6 = 310.4, so the lamp is about 192 px tall. With
    // ground 0.56, size = 336 − 70.4 = 265.6.
    const float size = box.h * 0.84f - (kerb - groundY);
    StreetLamp(canvas, box.x + box.w * 0.14f, kerb, size * 0.62f, night);
    Tree(canvas, box.x + box.w * 0.89f, kerb, size * 0.5f, night);
}

}  // namespace

// This draws a street view of one cafe. It is optionally framed as a photo print, with its border
// at 3% of the width and at least 4 px.
void CafeFront(Canvas& canvas, SceneArgs& args) {
    const int cafe = args.Int("cafe", 1, 1, 3);
    const bool night = args.Int("night", 0, 0, 1) != 0;
    const bool photo = args.Int("photo", 0, 0, 1) != 0;
    Box area{0, 0, W(canvas), H(canvas)};
    if (photo) {
        area = PhotoBorder(canvas, std::max(4.0f, W(canvas) * 0.03f));
    }
    // The street is painted on a canvas of its own, the size of the inner box. StreetView can then
    // work from (0, 0), and nothing it draws spills over the photo border.
    Canvas picture(static_cast<int>(area.w), static_cast<int>(area.h));
    StreetView(picture, cafe, {0, 0, area.w, area.h}, night);
    Place(canvas, picture, area.x, area.y);
}

// This draws a full-canvas street with the ground line at 56%, leaving a tall pavement. Only the
// finale (cafe 4) is drawn at night.
void Street(Canvas& canvas, SceneArgs& args) {
    const int cafe = CafeArg(args);
    // The houses take the upper part, the pavement below. A strip that hangs the cafe's sign
    // as a picture of its own draws its street with sign="0", so that one sign shows.
    const bool withSign = args.Int("sign", 1, 0, 1) != 0;
    StreetView(canvas, cafe, {0, 0, W(canvas), H(canvas)}, cafe == 4, 0.56f, withSign);
}

// This draws a night sky with a skyline of house silhouettes along the bottom. The parameters are
// ignored.
void Night(Canvas& canvas, SceneArgs&) {
    const float w = W(canvas);
    const float h = H(canvas);
    Sky(canvas, {0, 0, w, h}, true);
    // Roofs of the town against the sky, a few windows still lit.
    Art::Rng rng(19);
    float x = 0;
    // The loop runs while x < w, so the last house may extend past the right edge. Each step moves
    // 4 px less than the house's width, so the neighbours overlap and no sky shows between them.
    while (x < w) {
        const float bw = rng.Uniform(80, 160);
        const float top = h * rng.Uniform(0.55f, 0.72f);
        Path house;
        house.MoveTo(x, h)
            .LineTo(x, top)
            .LineTo(x + bw / 2, top - rng.Uniform(20, 60))
            .LineTo(x + bw, top)
            .LineTo(x + bw, h)
            .Close();
        Fill(canvas, house, 0xFF0C1020);
        for (int i = 0; i < 3; ++i) {
            // Each of the three window chances succeeds with probability 1 in 3. The uniform for a
            // window's place is only drawn when it succeeds, so later houses depend on earlier
            // outcomes.
            if (rng.Range(0, 2) == 0) {
                const float wx = x + rng.Uniform(0.15f, 0.7f) * bw;
                const float wy = top + rng.Uniform(20, h - top - 40);
                Fill(canvas, Path().Rect(wx, wy, 14, 18), 0xFFF0C860);
            }
        }
        x += bw - 4;
    }
}

// This draws an emblem centred on the canvas and sized from its height (r = 20% of h) over a
// radial backdrop.
void Logo(Canvas& canvas, SceneArgs&) {
    const float w = W(canvas);
    const float h = H(canvas);
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Radial({w / 2, h / 2}, w * 0.7f, 0xFF2A4468, 0xFF0E1626));
    // An emblem: a coffee bean in a ring of stars.
    const float cx = w / 2;
    const float cy = h / 2;
    const float r = h * 0.2f;
    Fill(canvas, Path().Circle(cx, cy, r * 1.6f),
         Brush::Radial({cx, cy}, r * 1.6f, 0x40FFE0A0, 0x00FFE0A0));
    Stroke(canvas, Path().Circle(cx, cy, r * 1.2f), r * 0.06f, 0xFFE8C070);
    // The 12 stars sit at 1.42r, just outside the ring at 1.2r. Using sin for x and −cos for y
    // puts star 0 straight above the centre and moves clockwise, every 30°.
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12.0f;
        Fill(canvas,
             Art::Star(cx + std::sin(a) * r * 1.42f, cy - std::cos(a) * r * 1.42f, r * 0.1f,
                       r * 0.04f, 5),
             0xFFE8C070);
    }
    const Path bean = Path().Ellipse(cx, cy, r * 0.62f, r * 0.86f);
    FillShaded(canvas, bean, 0xFF8A5230, 0.3f);
    // An S-shaped cubic from near the top to near the bottom of the bean, stroked open (false),
    // forms its seam.
    Stroke(canvas,
           Path()
               .MoveTo(cx, cy - r * 0.78f)
               .CubicTo(cx - r * 0.3f, cy - r * 0.3f, cx + r * 0.3f, cy + r * 0.3f, cx,
                        cy + r * 0.78f),
           r * 0.08f, 0xFF4A2A14, false);
}

// This draws a day street of cafe 1 with a dark vignette, the heroine, an arched banner with a
// medallion, and a ring of sparkles.
void Title(Canvas& canvas, SceneArgs&) {
    // The title picture: the first cafe on a sunny street, the heroine in front with a cup.
    const float w = W(canvas);
    const float h = H(canvas);
    StreetView(canvas, 1, {0, 0, w, h}, false);
    // The vignette is transparent at the centre and darkens towards the edges, 55% down the
    // picture.
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Radial({w / 2, h * 0.55f}, w * 0.75f, 0x00000000, 0x90301808));
    const float footY = h * 0.98f;
    // u is one hundredth of the figure's height, so the product box is placed in the figure's own
    // units. For h = 600, u = 3 and the box is 60 px square at (w/2 + 42, footY − 174).
    const float u = h * 0.5f / 100.0f;  // the figure's unit: her right hand at (16.5, -40)
    Art::Person(canvas, Art::Who::Heroine, w * 0.5f, footY, h * 0.5f, Art::Mood::Happy);
    DrawProduct(canvas, "0400", {w * 0.5f + 14.0f * u, footY - 58.0f * u, 20.0f * u, 20.0f * u});
    // A banner arching over the street with steam curling from a cup at its middle.
    Path arch;
    // The banner is closed between two quadratic curves. The outer curve peaks near 11% of h and
    // the inner one near 20%, and the ends are 9% of h thick.
    arch.MoveTo(w * 0.12f, h * 0.2f)
        .QuadTo(w * 0.5f, h * 0.02f, w * 0.88f, h * 0.2f)
        .LineTo(w * 0.88f, h * 0.29f)
        .QuadTo(w * 0.5f, h * 0.11f, w * 0.12f, h * 0.29f)
        .Close();
    FillShaded(canvas, arch, 0xFFC8402E, 0.25f);
    Stroke(canvas, arch, 4, 0xFFFFE8C0);
    const float cx = w * 0.5f;
    Fill(canvas, Path().Circle(cx, h * 0.12f, h * 0.09f),
         Brush::Radial({cx, h * 0.12f}, h * 0.09f, 0xFFFFF4DC, 0xFFE8C890));
    Stroke(canvas, Path().Circle(cx, h * 0.12f, h * 0.09f), 4, 0xFF8A3A22);
    DrawProduct(canvas, "0400", {cx - h * 0.06f, h * 0.06f, h * 0.12f, h * 0.12f});
    // The sparkles lie on a flat ellipse around (w/2, 0.2h), 0.43w wide and 0.03h tall, so they
    // trace the banner's arc.
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12.0f;
        Art::Sparkle(canvas, w * 0.5f + std::cos(a) * w * 0.43f, h * 0.2f + std::sin(a) * h * 0.03f,
                     9, 0xFFFFF0B0);
    }
}

// This draws a dark radial backdrop with a table top at 70% of the height. A soft shadow and a
// product 40% of the height are centred on the table, with three steam curves above.
void Loading(Canvas& canvas, SceneArgs&) {
    // A big cup on a table in the warm dark of a closed cafe.
    const float w = W(canvas);
    const float h = H(canvas);
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Radial({w / 2, h * 0.45f}, w * 0.7f, 0xFF4A3A4A, 0xFF141018));
    Fill(canvas, Path().Rect(0, h * 0.7f, w, h * 0.3f),
         Brush::Linear({0, h * 0.7f}, 0xFF5A3A26, {0, h}, 0xFF24160E));
    SoftShadow(canvas, w / 2, h * 0.7f, w * 0.16f, h * 0.03f, 0.5f);
    DrawProduct(canvas, "0400", {w / 2 - h * 0.2f, h * 0.36f, h * 0.4f, h * 0.4f});
    for (int i = 0; i < 3; ++i) {
        // The three steam curves are offset by −0.06h, 0 and +0.06h from the centre.
        const float x = w / 2 + (static_cast<float>(i) - 1) * h * 0.06f;
        Path steam;
        steam.MoveTo(x, h * 0.4f).CubicTo(x - 30, h * 0.33f, x + 30, h * 0.28f, x, h * 0.2f);
        Stroke(canvas, steam, 8, 0x30FFFFFF, false);
    }
}

// This draws one comic panel, chosen by "scene", into a framed, rounded area inset by margin. A
// margin of 20 on a 400x300 canvas gives a 360x260 panel.
void Panel(Canvas& canvas, SceneArgs& args) {
    const int cafe = CafeArg(args);
    const std::string scene = args.Word("scene", "door heroine window");
    const float margin = args.Float("margin", 20, 0, 100);
    // Nothing is drawn when the arguments did not read correctly.
    if (!args.Ok()) {
        return;
    }
    const float w = W(canvas) - 2 * margin;
    const float h = H(canvas) - 2 * margin;
    const Path frame = Path().RoundRect(margin, margin, w, h, 12);
    // The shadow's spread is capped at 10 px and never exceeds the margin, so it stays on the
    // canvas.
    Art::BoxShadow(canvas, {margin, margin, w, h}, 12, std::min(margin, 10.0f), 0.35f);
    // The scene is painted on a canvas of the panel's size. It is then clipped to the rounded
    // frame when laid over.
    Canvas inside(static_cast<int>(w), static_cast<int>(h));
    // The finale borrows cafe 3's colours. look must stay in 1-3 because doorColors is indexed
    // with look − 1.
    const int look = cafe == 4 ? 3 : cafe;
    const uint32_t wall = Art::CafeWall(look);
    if (scene == "door") {
        // The cafe's door close up, a bell over it and flowers beside it.
        Fill(inside, Path().Rect(0, 0, w, h),
             Brush::Linear({0, 0}, Lighter(wall, 0.1f), {0, h}, Darker(wall, 0.15f)));
        Fill(inside, Path().Rect(0, h * 0.88f, w, h * 0.12f), 0xFF8A8478);
        // The door is 32% of the panel wide and 72% tall, centred, standing on the floor strip
        // that starts at 88%.
        const Box door{w * 0.34f, h * 0.16f, w * 0.32f, h * 0.72f};
        // The trim frame extends 8 px past the door's top and sides but not below it, so the door
        // meets the floor.
        Fill(inside, Path().Rect(door.x - 8, door.y - 8, door.w + 16, door.h + 8),
             Art::CafeTrim(look));
        const uint32_t doorColors[] = {0xFF3E7A4E, 0xFF2E5A8C, 0xFF6A2A2A};
        Fill(inside, Path().RoundRect(door.x, door.y, door.w, door.h, 4),
             Brush::Linear({door.x, 0}, Lighter(doorColors[look - 1], 0.2f), {door.x + door.w, 0},
                           Darker(doorColors[look - 1], 0.2f)));
        Fill(inside,
             Path().RoundRect(door.x + door.w * 0.15f, door.y + door.h * 0.08f, door.w * 0.7f,
                              door.h * 0.42f, 4),
             Brush::Linear({0, door.y}, 0xFFFFE6A8, {0, door.y + door.h * 0.5f}, 0xFFE0A860));
        Fill(inside, Path().Circle(door.x + door.w * 0.82f, door.y + door.h * 0.6f, 4), 0xFFE8C050);
        // The hanging board on the glass shows a cup: open.
        Line(inside, door.x + door.w * 0.3f, door.y + door.h * 0.14f, door.x + door.w * 0.5f,
             door.y + door.h * 0.06f, 2, 0xFF3A2A1A);
        Line(inside, door.x + door.w * 0.7f, door.y + door.h * 0.14f, door.x + door.w * 0.5f,
             door.y + door.h * 0.06f, 2, 0xFF3A2A1A);
        FillShaded(inside,
                   Path().RoundRect(door.x + door.w * 0.24f, door.y + door.h * 0.14f,
                                    door.w * 0.52f, door.h * 0.2f, 4),
                   0xFFF8EEDC, 0.15f);
        DrawProduct(
            inside, "0400",
            {door.x + door.w * 0.38f, door.y + door.h * 0.15f, door.w * 0.24f, door.h * 0.18f});
        // The bell.
        const float bx = door.x + door.w / 2;
        Fill(inside,
             Path()
                 .MoveTo(bx - 14, door.y - 12)
                 .QuadTo(bx - 12, door.y - 34, bx, door.y - 34)
                 .QuadTo(bx + 12, door.y - 34, bx + 14, door.y - 12)
                 .Close(),
             Brush::Linear({bx - 14, 0}, 0xFFFFE890, {bx + 14, 0}, 0xFFB08010));
        // A flower pot is drawn on each side, 33% of the width from the centre. Each holds five
        // bushes whose heights alternate by i % 2, and the flower colours alternate the same way.
        for (const float side : {-1.0f, 1.0f}) {
            const float px = w / 2 + side * w * 0.33f;
            FillShaded(inside,
                       Path().Polygon({{px - 26, h * 0.7f},
                                       {px + 26, h * 0.7f},
                                       {px + 20, h * 0.9f},
                                       {px - 20, h * 0.9f}}),
                       0xFFB8643A, 0.2f);
            for (int i = 0; i < 5; ++i) {
                const float fx = px + (static_cast<float>(i) - 2) * 11;
                Fill(inside, Path().Circle(fx, h * 0.64f - static_cast<float>(i % 2) * 10, 14),
                     0xFF4E8A3A);
                Fill(inside, Path().Circle(fx, h * 0.6f - static_cast<float>(i % 2) * 12, 6),
                     i % 2 ? 0xFFF06080 : 0xFFFFE060);
            }
        }
        if (cafe == 4) {
            Bunting(inside, 0, w, 8, 14, 10);
        }
    } else if (scene == "heroine") {
        // The heroine behind her counter, smiling; at the finale she holds up a trophy.
        Fill(inside, Path().Rect(0, 0, w, h),
             Brush::Radial({w / 2, h * 0.4f}, w * 0.7f, Lighter(wall, 0.3f), Darker(wall, 0.2f)));
        for (int i = 0; i < 4; ++i) {
            // Four shelves sit at 10%, 37%, 64% and 91% of the width, alternating between two
            // products.
            const float sx = w * (0.1f + 0.27f * static_cast<float>(i));
            Fill(inside, Path().Rect(sx, h * 0.18f, w * 0.18f, 5), 0xFF8A5A3A);
            DrawProduct(inside, i % 2 ? "0200" : "0100",
                        {sx + w * 0.03f, h * 0.06f, w * 0.12f, h * 0.12f});
        }
        // Her feet stand far below the panel, at 1.45h, with height 1.2h, so her top sits at 0.25h
        // and only her upper body shows. The counter is painted after her to hide her waist.
        Art::Person(inside, Art::Who::Heroine, w / 2, h * 1.45f, h * 1.2f, Art::Mood::Happy);
        FillShaded(inside, Path().Rect(0, h * 0.82f, w, h * 0.18f), 0xFF8A5A3A, 0.2f);
        if (cafe == 4) {
            Art::IconPicture(inside, "mega", {w * 0.66f, h * 0.3f, h * 0.4f, h * 0.4f}, 0.0f);
            for (int i = 0; i < 8; ++i) {
                Art::Sparkle(inside, w * (0.08f + 0.12f * static_cast<float>(i)),
                             h * (0.3f + 0.15f * static_cast<float>(i % 3)), 8, 0xFFFFF0A0);
            }
        } else {
            DrawProduct(inside, "0400", {w * 0.6f, h * 0.62f, h * 0.24f, h * 0.24f});
        }
    } else {
        // A lit window in the dark street: inside, tables and a lamp.
        Fill(inside, Path().Rect(0, 0, w, h), Darker(wall, 0.7f));
        // The seed is the cafe number, so each cafe always gets the same wall marks. y and x are
        // drawn in separate statements.
        Art::Rng rng(static_cast<uint32_t>(cafe));
        for (int i = 0; i < 40; ++i) {
            const float y = rng.Uniform(0, h);
            const float x = rng.Uniform(0, w);
            Fill(inside, Path().Rect(x, y, 18, 6), WithAlpha(0xFF000000, 0.2f));
        }
        // The glass takes the middle 76% by 70% of the panel. Its panes are divided afterwards by
        // the trim bars, so the bars cover the tables and the lamp.
        const Box glass{w * 0.12f, h * 0.12f, w * 0.76f, h * 0.7f};
        Fill(inside, Path().Rect(glass.x, glass.y, glass.w, glass.h),
             Brush::Radial({w / 2, h * 0.35f}, w * 0.5f, 0xFFFFE6A0, 0xFFC88040));
        for (int i = 0; i < 2; ++i) {
            const float tx = glass.x + glass.w * (0.28f + 0.44f * static_cast<float>(i));
            FillShaded(
                inside,
                Path().Ellipse(tx, glass.y + glass.h * 0.78f, glass.w * 0.14f, glass.h * 0.05f),
                0xFF7A4A2A, 0.2f);
            DrawProduct(inside, i ? "0100" : "0400", {tx - 16, glass.y + glass.h * 0.62f, 32, 32});
        }
        Line(inside, w / 2, glass.y, w / 2, glass.y + glass.h * 0.2f, 2, 0xFF3A2A1A);
        // The lamp shade is the half of an ellipse from π to 2π, closed into a dome. Its glow
        // circle is drawn after it.
        Fill(inside, Path().Arc(w / 2, glass.y + glass.h * 0.26f, 24, 16, kPi, 2 * kPi).Close(),
             0xFFE09A40);
        Fill(inside, Path().Circle(w / 2, glass.y + glass.h * 0.3f, 70),
             Brush::Radial({w / 2, glass.y + glass.h * 0.3f}, 70, 0x80FFF8D0, 0x00FFF8D0));
        Stroke(inside, Path().Rect(glass.x, glass.y, glass.w, glass.h), 10, Art::CafeTrim(look));
        Line(inside, w / 2, glass.y, w / 2, glass.y + glass.h, 6, Art::CafeTrim(look));
        Line(inside, glass.x, glass.y + glass.h * 0.45f, glass.x + glass.w,
             glass.y + glass.h * 0.45f, 6, Art::CafeTrim(look));
        FillShaded(inside, Path().Rect(glass.x - 12, glass.y + glass.h, glass.w + 24, 12),
                   0xFF8A7A6A, 0.2f);
        if (cafe == 4) {
            Firework(inside, w * 0.08f, h * 0.1f, 30, 0xFFFFD040);
            Firework(inside, w * 0.94f, h * 0.16f, 26, 0xFFFF6A8A);
        }
        // The closing vignette is drawn last. It dims everything in the window scene, the
        // fireworks included, towards the edges.
        Fill(inside, Path().Rect(0, 0, w, h),
             Brush::Radial({w / 2, h / 2}, w * 0.6f, 0x00000000, 0x80000000));
    }
    // The panel's rounded shape: the inside clipped to the frame's corners, then the ink line.
    Canvas clip(static_cast<int>(w), static_cast<int>(h));
    // The mask is opaque only inside the rounded rectangle. Overlay scales each pixel by the
    // mask's alpha, so the corners outside the curve are dropped. The ink frame is stroked
    // afterwards to cover the clipped edge.
    Fill(clip, Path().RoundRect(0, 0, w, h, 12), 0xFFFFFFFF);
    Art::Overlay(canvas, inside, static_cast<int>(margin), static_cast<int>(margin), &clip);
    Stroke(canvas, frame, 6, 0xFF2A1A10);
}

// This draws a moon filling the canvas less margin. The glow reaches r + 0.9 × margin, so it stays
// inside the canvas.
void Moon(Canvas& canvas, SceneArgs& args) {
    const float margin = args.Float("margin", 8, 0, 60);
    const float w = W(canvas);
    const float h = H(canvas);
    const float cx = w / 2;
    const float cy = h / 2;
    // On a 128x128 canvas with margin 8, r = 56.
    const float r = std::min(w, h) / 2 - margin;
    Fill(canvas, Path().Circle(cx, cy, r + margin * 0.9f),
         Brush::Radial({cx, cy}, r + margin * 0.9f, 0x60FFF8D0, 0x00FFF8D0));
    Fill(canvas, Path().Circle(cx, cy, r),
         Brush::Radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.5f, 0xFFFFFCE8, 0xFFE0D098));
    // The fixed seed puts the craters in the same places every time. The centres lie at most 0.7r
    // out and the radii are at most 0.16r, so a crater reaches at most 0.86r and stays on the
    // disc.
    Art::Rng rng(29);
    for (int i = 0; i < 7; ++i) {
        const float a = rng.Uniform(0, 2 * kPi);
        const float d = rng.Uniform(0, r * 0.7f);
        const float cr = rng.Uniform(r * 0.06f, r * 0.16f);
        Fill(canvas, Path().Circle(cx + std::cos(a) * d, cy + std::sin(a) * d, cr), 0x28806A30);
    }
}

// Everything is scaled from the inner width w rather than the height. The board's centre sits at
// top + 0.55w. The star board reaches down to 0.45w below that, so the canvas needs roughly margin
// + w of height; for example, 224 for w = 200 and margin 12.
void Sign(Canvas& canvas, SceneArgs& args) {
    const int cafe = CafeArg(args);
    const float margin = args.Float("margin", 12, 0, 60);
    const float w = W(canvas) - 2 * margin;
    const float cx = W(canvas) / 2;
    const float top = margin;
    // A bracket from the wall, two chains and the board with a cup; the finale's board a star.
    const uint32_t metal = 0xFF2A2A30;
    Line(canvas, margin, top + 4, margin + w, top + 4, 5, metal);
    Line(canvas, margin + w * 0.15f, top + 4, margin + w * 0.15f, top + w * 0.12f, 3, metal);
    const int look = cafe == 4 ? 3 : cafe;
    const float by = top + w * 0.55f;
    for (const float side : {-1.0f, 1.0f}) {
        // The chains hang at ±0.3w from the bar down to by − 0.28w, the top edge of the rectangle
        // board.
        Line(canvas, cx + side * w * 0.3f, top + 4, cx + side * w * 0.3f, by - w * 0.28f, 2, metal);
    }
    Path board;
    // The board shape follows the cafe: a rounded rectangle for 1, a circle for 2, an ellipse for
    // 3 and a star for the finale.
    if (cafe == 4) {
        board = Art::Star(cx, by, w * 0.45f, w * 0.24f, 5);
    } else if (look == 2) {
        board.Circle(cx, by, w * 0.34f);
    } else if (look == 3) {
        board.Ellipse(cx, by, w * 0.45f, w * 0.3f);
    } else {
        board.RoundRect(cx - w * 0.44f, by - w * 0.28f, w * 0.88f, w * 0.56f, w * 0.06f);
    }
    FillShaded(canvas, board, cafe == 4 ? 0xFFF0C040 : Art::CafeWall(look), 0.3f);
    // The outline uses the cafe's trim colour, except that a trim of 0xFF8A6A20's partner value
    // 0xFFD8B060 is swapped for 0xFF8A6A20.
    Stroke(canvas, board, 4, Art::CafeTrim(look) == 0xFFD8B060 ? 0xFF8A6A20 : Art::CafeTrim(look));
    DrawProduct(canvas, "0400", {cx - w * 0.2f, by - w * 0.2f, w * 0.4f, w * 0.4f});
}

// --- briefing pictures ---

namespace {

// These are the five product codes the briefings choose from. Combined orders are built from their
// first two characters.
constexpr std::array<const char*, 5> kSingles{"0100", "0200", "0300", "0400", "0500"};

// A cafe inside seen from the guests' side: wall and floor in the cafe's colours, the counter
// with its machine at the back.
void Interior(Canvas& canvas, int cafe, const Box& box, Art::Rng& rng) {
    // Cafe 3's inside wall uses its own fixed colour instead of CafeWall(3). The wall runs from
    // the top of the box down to 55% of its height.
    const uint32_t wall = cafe == 3 ? 0xFF3E6A56 : Art::CafeWall(cafe);
    const float floorY = box.y + box.h * 0.55f;
    Fill(canvas, Path().Rect(box.x, box.y, box.w, floorY - box.y),
         Brush::Linear({0, box.y}, Lighter(wall, 0.1f), {0, floorY}, Darker(wall, 0.12f)));
    // Cafe 2 gets 6 px light stripes every 16 px. Cafe 3 gets outlined panels every 40 px.
    if (cafe == 2) {
        for (float x = box.x; x < box.x + box.w; x += 16) {
            Fill(canvas, Path().Rect(x, box.y, 6, floorY - box.y), WithAlpha(0xFFFFFFFF, 0.18f));
        }
    } else if (cafe == 3) {
        for (float x = box.x + 10; x < box.x + box.w; x += 40) {
            Stroke(canvas, Path().RoundRect(x, box.y + 8, 28, floorY - box.y - 30, 4), 1.5f,
                   WithAlpha(Art::CafeTrim(3), 0.6f));
        }
    }
    // A window on the wall: day light or evening.
    const bool evening = rng.Range(0, 3) == 0;
    const float wx = box.x + box.w * rng.Uniform(0.06f, 0.14f);
    Fill(canvas, Path().RoundRect(wx, box.y + box.h * 0.08f, box.w * 0.24f, box.h * 0.26f, 3),
         evening ? Brush::Linear({0, box.y}, 0xFF2A3A6A, {0, box.y + box.h * 0.34f}, 0xFFE08A50)
                 : Brush::Linear({0, box.y}, 0xFF8AC4F0, {0, box.y + box.h * 0.34f}, 0xFFE0F0FF));
    Stroke(canvas, Path().RoundRect(wx, box.y + box.h * 0.08f, box.w * 0.24f, box.h * 0.26f, 3), 3,
           Art::CafeTrim(cafe));
    Line(canvas, wx + box.w * 0.12f, box.y + box.h * 0.08f, wx + box.w * 0.12f,
         box.y + box.h * 0.34f, 2, Art::CafeTrim(cafe));
    // The floor: tiles in the colours of the cafe's own room.
    const uint32_t tileA = ContentGen::CafeFloorTiles(cafe).a;
    const uint32_t tileB = ContentGen::CafeFloorTiles(cafe).b;
    Fill(canvas, Path().Rect(box.x, floorY, box.w, box.y + box.h - floorY), tileA);
    // Rows are half a tile tall and each row is shifted right by 0.2 tile, which slants the
    // checker. For a 300 px box, tile = 30, rows are 15 px, and each row moves 6 px. Only odd (row
    // + col) cells are painted over the tileA base.
    const float tile = box.w / 10;
    for (int row = 0; row * tile * 0.5f < box.y + box.h - floorY; ++row) {
        // Columns start at −1 and run to 11 so that the shifted rows still reach both edges of the
        // box.
        for (int col = -1; col < 12; ++col) {
            if ((row + col) % 2 == 0) {
                continue;
            }
            const float y0 = floorY + static_cast<float>(row) * tile * 0.5f;
            const float x0 =
                box.x + static_cast<float>(col) * tile + static_cast<float>(row) * tile * 0.2f;
            Fill(canvas,
                 Path().Polygon({{x0, y0},
                                 {x0 + tile, y0},
                                 {x0 + tile * 1.1f, y0 + tile * 0.5f},
                                 {x0 + tile * 0.1f, y0 + tile * 0.5f}}),
                 tileB);
        }
    }
    Fill(canvas, Path().Rect(box.x, floorY, box.w, 3), 0x40000000);
    // The counter at the back right with a machine and the products on show.
    const float cx = box.x + box.w * 0.46f;
    const float cy = floorY - box.h * 0.14f;
    FillShaded(canvas, Path().Rect(cx, cy, box.w * 0.54f, box.h * 0.2f), 0xFF8A5A3A, 0.2f);
    Fill(canvas, Path().Rect(cx - 2, cy - 3, box.w * 0.54f + 4, 5), Darker(0xFF8A5A3A, 0.3f));
    FillShaded(
        canvas,
        Path().RoundRect(cx + box.w * 0.36f, cy - box.h * 0.2f, box.w * 0.14f, box.h * 0.19f, 3),
        0xFFB8BCC4, 0.3f);
    Fill(canvas, Path().Circle(cx + box.w * 0.43f, cy - box.h * 0.12f, box.w * 0.025f), 0xFF3A3A40);
    for (int i = 0; i < 3; ++i) {
        Path steam;
        const float sx = cx + box.w * (0.4f + 0.03f * static_cast<float>(i));
        steam.MoveTo(sx, cy - box.h * 0.21f)
            .QuadTo(sx - 5, cy - box.h * 0.28f, sx + 2, cy - box.h * 0.34f);
        Stroke(canvas, steam, 2, 0x60FFFFFF, false);
    }
    for (int i = 0; i < 2; ++i) {
        // Range(0, 4) is inclusive, so either product on the counter can be any of the five codes.
        DrawProduct(canvas, kSingles[static_cast<size_t>(rng.Range(0, 4))],
                    {cx + box.w * (0.04f + 0.15f * static_cast<float>(i)), cy - box.h * 0.12f,
                     box.w * 0.12f, box.w * 0.12f});
    }
}

// A round table with a cloth, seen from the front, its top at y.
void Table(Canvas& canvas, float cx, float y, float r, uint32_t cloth) {
    // The drawing order is stem, foot, cloth top, then the cloth's hanging band. The band's lower
    // curve sags further than its upper one, which gives it depth at the middle.
    FillShaded(canvas, Path().Rect(cx - r * 0.08f, y, r * 0.16f, r * 0.8f), 0xFF4A3020, 0.3f);
    Fill(canvas, Path().Ellipse(cx, y + r * 0.8f, r * 0.4f, r * 0.08f), 0xFF4A3020);
    Fill(canvas, Path().Ellipse(cx, y, r, r * 0.26f),
         Brush::Linear({cx, y - r * 0.26f}, Lighter(cloth, 0.2f), {cx, y + r * 0.26f},
                       Darker(cloth, 0.1f)));
    Fill(canvas,
         Path()
             .MoveTo(cx - r, y)
             .QuadTo(cx, y + r * 0.55f, cx + r, y)
             .LineTo(cx + r, y + r * 0.14f)
             .QuadTo(cx, y + r * 0.7f, cx - r, y + r * 0.14f)
             .Close(),
         Darker(cloth, 0.2f));
}

// The newest day of any cafe, whichever it is: a covered dish on a table before the sun rising
// in a morning sky. No wall, window or floor, as the one picture serves every cafe.
void NewDay(Canvas& canvas) {
    // This uses no rng, so every NewDay picture of the same size is the same.
    const float w = W(canvas);
    const float h = H(canvas);
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Linear({0, 0}, 0xFF8CC4EC, {0, h * 0.8f}, 0xFFFCE2B8));
    // The sun's glow fills the lower sky; its rays turn about the disc.
    const float sx = w * 0.5f;
    const float sy = h * 0.5f;
    const float sr = h * 0.2f;
    Fill(canvas, Path().Circle(sx, sy, h * 0.62f),
         Brush::Radial({sx, sy}, h * 0.62f, 0xB0FFF0C0, 0x00FFF0C0));
    for (int i = 0; i < 12; ++i) {
        // Each of the 12 rays is a thin triangle spanning ±π/24 at 1.2 sr and pointing out to 2.4
        // sr. b is the right-hand edge angle.
        const float a = 2 * kPi * static_cast<float>(i) / 12;
        const float b = a + kPi / 24;
        Fill(canvas,
             Path().Polygon({{sx + std::cos(a - kPi / 24) * sr * 1.2f,
                              sy + std::sin(a - kPi / 24) * sr * 1.2f},
                             {sx + std::cos(a) * sr * 2.4f, sy + std::sin(a) * sr * 2.4f},
                             {sx + std::cos(b) * sr * 1.2f, sy + std::sin(b) * sr * 1.2f}}),
             Brush::Radial({sx, sy}, sr * 2.4f, 0x90FFD870, 0x00FFD870));
    }
    Fill(canvas, Path().Circle(sx, sy, sr),
         Brush::Radial({sx - sr * 0.3f, sy - sr * 0.3f}, sr * 1.3f, 0xFFFFF4B0, 0xFFF8B040));
    // Soft hills below the sun: the morning outside, no cafe's street.
    Fill(canvas,
         Path()
             .MoveTo(0, h * 0.66f)
             .QuadTo(w * 0.3f, h * 0.56f, w * 0.6f, h * 0.64f)
             .QuadTo(w * 0.85f, h * 0.7f, w, h * 0.62f)
             .LineTo(w, h)
             .LineTo(0, h)
             .Close(),
         Brush::Linear({0, h * 0.56f}, 0xFFA8D08C, {0, h}, 0xFF6E9E5C));
    // The table top sits at 72% of the height. The product box starts at 40%, so the dish rests on
    // the cloth.
    Table(canvas, w * 0.5f, h * 0.72f, w * 0.3f, 0xFFF4F0E8);
    DrawProduct(canvas, "????", {w * 0.35f, h * 0.4f, w * 0.3f, w * 0.3f});
    for (int i = 0; i < 4; ++i) {
        Art::Sparkle(canvas, w * (0.26f + 0.16f * static_cast<float>(i)),
                     h * (0.34f + 0.08f * static_cast<float>(i % 2)), 7, 0xFFFFF8D0);
    }
}

}  // namespace

// This draws a photo print of a day's briefing. "survival" shows a night street with a queue, "qq"
// shows NewDay, and any other kind shows the cafe inside: the heroine for "fallback", otherwise
// guests chosen from the day.
void Briefing(Canvas& canvas, SceneArgs& args) {
    const std::string kind = args.Word("kind", "day fallback qq survival");
    const int cafe = args.Int("cafe", 1, 1, 3);
    // day defaults to the frame number and is clamped to 0-999.
    const int day = args.Int("day", args.Frame(), 0, 999);
    if (!args.Ok()) {
        return;
    }
    const Box area = PhotoBorder(canvas, 6);
    Canvas picture(static_cast<int>(area.w), static_cast<int>(area.h));
    const float w = area.w;
    const float h = area.h;
    // The seed mixes day, cafe and the length of kind, so "day" (3 letters) and "fallback" (8)
    // differ. For example, day 5 of cafe 2 as "day" gives 39595 + 62 + 3 = 39660.
    Art::Rng rng(static_cast<uint32_t>(day * 7919 + cafe * 31 + static_cast<int>(kind.size())));
    if (kind == "survival") {
        // The cafe at dusk with a queue of guests waiting at the door, a clock over them.
        StreetView(picture, cafe, {0, 0, w, h}, true);
        const Art::Who queue[] = {Art::Who::Girl, Art::Who::Boy, Art::Who::Granny, Art::Who::Vip,
                                  Art::Who::Child};
        for (int i = 0; i < 5; ++i) {
            // (i + cafe) % 5 rotates the queue's order per cafe. Children stand 0.32h tall and
            // adults 0.46h. Only the fifth in line is angry.
            Art::Person(picture, queue[(i + cafe) % 5], w * (0.1f + 0.18f * static_cast<float>(i)),
                        h * 0.98f, h * (queue[(i + cafe) % 5] == Art::Who::Child ? 0.32f : 0.46f),
                        i == 4 ? Art::Mood::Angry : Art::Mood::Calm);
        }
        Art::IconPicture(picture, "alarm", {w * 0.78f, h * 0.04f, h * 0.3f, h * 0.3f}, 0.0f);
    } else if (kind == "qq") {
        NewDay(picture);
    } else {
        Interior(picture, cafe, {0, 0, w, h}, rng);
        if (kind == "fallback") {
            // The heroine at her counter, waiting for the day.
            Art::Person(picture, Art::Who::Heroine, w * 0.3f, h * 0.95f, h * 0.62f,
                        Art::Mood::Happy);
            Table(picture, w * 0.72f, h * 0.72f, w * 0.18f, 0xFFF4F0E8);
            DrawProduct(picture, "0400", {w * 0.64f, h * 0.56f, w * 0.16f, w * 0.16f});
        } else {
            // Guests of the day at one or two tables with what they ordered; later days bring
            // families, VIPs and fuller rooms.
            const int tables = day < 3 ? 1 : rng.Range(1, 2);
            const float tableY = h * 0.74f;
            for (int t = 0; t < tables; ++t) {
                const float tx =
                    tables == 1 ? w * 0.5f : w * (0.28f + 0.46f * static_cast<float>(t));
                const float r = tables == 1 ? w * 0.24f : w * 0.17f;
                const uint32_t cloths[] = {0xFFF4F0E8, 0xFFE8A0A0, 0xFFA0C8E8, 0xFFF0D890,
                                           0xFFC0E0B0};
                // Before day 8 only kinds 0-2 occur: one girl, one boy, or a granny with a girl.
                // From day 8, kind 3 (boy and girl with a child in front) and kind 4 (a VIP) also
                // appear.
                const int kindOfGuests = rng.Range(0, day < 8 ? 2 : 4);
                std::vector<Art::Who> guests;
                if (kindOfGuests <= 1) {
                    guests = {kindOfGuests == 0 ? Art::Who::Girl : Art::Who::Boy};
                } else if (kindOfGuests == 2) {
                    guests = {Art::Who::Granny, Art::Who::Girl};
                } else if (kindOfGuests == 3) {
                    guests = {Art::Who::Boy,
                              Art::Who::Girl};  // a family: the child stands in front
                } else {
                    guests = {Art::Who::Vip};
                }
                // Index 0 passes 0, the same value as Person's default.
                const uint32_t shirts[] = {0, 0xFFE07A3A, 0xFF8A5AC8, 0xFF3AA36A};
                // The guests are spread over 1.1r and centred on the table. Two guests at r = 100
                // stand at tx ± 27.5.
                const float spread = r * 1.1f / static_cast<float>(guests.size());
                for (size_t g = 0; g < guests.size(); ++g) {
                    const float gx =
                        tx + (static_cast<float>(g) - static_cast<float>(guests.size() - 1) / 2) *
                                 spread;
                    const uint32_t shirt = shirts[rng.Range(0, 3)];
                    const Art::Mood mood =
                        rng.Range(0, 5) == 0 ? Art::Mood::Calm : Art::Mood::Happy;
                    // Feet at tableY + 0.3h put the guests' lower halves below the table top. The
                    // table is painted after them, so it covers that part.
                    Art::Person(picture, guests[g], gx, tableY + h * 0.3f, h * 0.66f, mood, shirt);
                }
                Table(picture, tx, tableY, r, cloths[rng.Range(0, 4)]);
                // The child is drawn after the table and off to its right side, so it stands in
                // front.
                if (kindOfGuests == 3) {
                    Art::Person(picture, Art::Who::Child, tx + r * 0.95f, h * 1.0f, h * 0.44f,
                                Art::Mood::Happy, shirts[rng.Range(0, 3)]);
                }
                // There is one dish more than guests, capped at 3: one guest gets 2 dishes, and
                // two guests get 3.
                const int dishes = std::min<int>(static_cast<int>(guests.size()) + 1, 3);
                for (int d = 0; d < dishes; ++d) {
                    std::string code =
                        kSingles[static_cast<size_t>(rng.Range(0, std::min(4, 1 + day / 6)))];
                    if (day > 20 && rng.Range(0, 2) == 0) {
                        // Combined orders later in the career: two singles on one plate.
                        const int a = rng.Range(0, 3);
                        // b is drawn above a, so the two halves of a combined code always come
                        // from two different singles, in code order.
                        const int b = rng.Range(a + 1, 4);
                        code = std::string(kSingles[static_cast<size_t>(a)]).substr(0, 2) +
                               std::string(kSingles[static_cast<size_t>(b)]).substr(0, 2);
                    }
                    const float s = r * 0.5f;
                    const float dx =
                        tx +
                        (static_cast<float>(d) - static_cast<float>(dishes - 1) / 2) * r * 0.55f;
                    DrawProduct(picture, code, {dx - s / 2, tableY - s * 0.8f, s, s});
                }
            }
            // Every few days a detail of the season or the decor.
            const int extra = rng.Range(0, 3);
            if (extra == 0) {
                Bunting(picture, 0, w, 4, 8, 9);
            } else if (extra == 1) {
                for (int i = 0; i < 2; ++i) {
                    const float lx = w * (0.3f + 0.4f * static_cast<float>(i));
                    Line(picture, lx, 0, lx, h * 0.1f, 1.5f, 0xFF3A2A1A);
                    Fill(picture,
                         Path().Arc(lx, h * 0.13f, w * 0.05f, h * 0.04f, kPi, 2 * kPi).Close(),
                         0xFFE8B040);
                    Fill(picture, Path().Circle(lx, h * 0.14f, w * 0.08f),
                         Brush::Radial({lx, h * 0.14f}, w * 0.08f, 0x60FFF0B0, 0x00FFF0B0));
                }
            }
        }
    }
    // After placing the picture, a faint diagonal sheen, lighter top left and darker bottom right,
    // is laid over it.
    Place(canvas, picture, area.x, area.y);
    Fill(canvas, Path().Rect(area.x, area.y, area.w, area.h),
         Brush::Linear({area.x, area.y}, 0x20FFFFFF, {area.x + area.w, area.y + area.h},
                       0x18000000));
}

}  // namespace ContentGen::Scenes

namespace ContentGen::Scenes {

// pose "front" draws her full length on the bare canvas; any other pose draws a taped photo of her
// inside cafe 1.
void Heroine(Canvas& canvas, SceneArgs& args) {
    const std::string pose = args.Word("pose", "front photo");
    if (!args.Ok()) {
        return;
    }
    const float w = W(canvas);
    const float h = H(canvas);
    if (pose == "front") {
        // Standing, full length, on a transparent ground.
        Art::Person(canvas, Art::Who::Heroine, w / 2, h - 4, h - 8, Art::Mood::Happy);
        return;
    }
    // A photo of her in her first cafe, a cup in her hand.
    const Box area = PhotoBorder(canvas, w * 0.06f);
    Canvas picture(static_cast<int>(area.w), static_cast<int>(area.h));
    // A fixed seed of 1 makes the photo's window and counter products the same every run.
    Art::Rng rng(1);
    Interior(picture, 1, {0, 0, area.w, area.h}, rng);
    // Her feet sit below the picture, at 1.35h, with height 1.1h, so her top is at 0.25h and the
    // canvas edge cuts off her legs. u scales the product box to her size, as in Title.
    const float footY = area.h * 1.35f;
    const float u = area.h * 1.1f / 100.0f;  // the figure's unit: her right hand at (16.5, -40)
    Art::Person(picture, Art::Who::Heroine, area.w * 0.46f, footY, area.h * 1.1f, Art::Mood::Happy);
    DrawProduct(picture, "0400",
                {area.w * 0.46f + 13.0f * u, footY - 56.0f * u, 18.0f * u, 18.0f * u});
    Place(canvas, picture, area.x, area.y);
    // A strip of tape holds the photo on the page.
    Fill(canvas,
         Path().Polygon(
             {{w * 0.38f, -2}, {w * 0.64f, 4}, {w * 0.62f, h * 0.07f}, {w * 0.36f, h * 0.06f - 4}}),
         0x90F8F0C8);
}

}  // namespace ContentGen::Scenes
