// The scenes of the menus' furniture and the head-up display: wood, leather and paper, buttons
// and controls, icons, the clock, hearts and the animation frames.
#include <algorithm>
#include <cmath>

#include "ImageScenes.h"
#include "SceneArt.h"

namespace ContentGen::Scenes {

namespace {

// Grain lines along a plank: wavy dark streaks seeded by the plank's number.
void Grain(Canvas& canvas, const Box& plank, uint32_t color, uint32_t seed) {
    // Each call builds its own generator from the given seed, so a plank's streaks and knot come
    // from its own draws and do not shift when other planks change.
    Art::Rng rng(seed);
    // One streak for every 6 pixels of plank height, with at least two. For example, a 40-pixel
    // plank gets 40/6 = 6 streaks and a 9-pixel one gets 2.
    const int streaks = std::max(2, static_cast<int>(plank.h / 6));
    for (int i = 0; i < streaks; ++i) {
        // The streak's baseline stays within the middle 80% of the plank, so no streak rides
        // exactly on the seam between planks.
        const float y = plank.y + rng.Uniform(0.1f, 0.9f) * plank.h;
        const float wave = rng.Uniform(0.5f, 2.5f);
        Path streak;
        streak.MoveTo(plank.x, y);
        // The wave is sampled every 24 pixels along the plank. The divisor inside the sine is
        // drawn anew at each sample, so the streak wobbles irregularly instead of following one
        // clean sine.
        for (float x = plank.x; x <= plank.x + plank.w; x += 24) {
            // Adding the streak index to the phase offsets neighbouring streaks even when their
            // drawn wavelengths come out close.
            streak.LineTo(x, y + wave * std::sin(x / rng.Uniform(40, 90) + static_cast<float>(i)));
        }
        // The last argument false is passed unlike the closed outlines elsewhere, so the open
        // streak path is stroked without being joined back to its start.
        Stroke(canvas, streak, rng.Uniform(0.6f, 1.6f), WithAlpha(Darker(color, 0.35f), 0.35f),
               false);
    }
    // A knot is considered only on planks wider than 200 pixels, and then only when one more draw
    // from the plank's generator comes out as 0. That draw happens after all the streaks, so it
    // does not disturb them.
    if (plank.w > 200 && rng.Range(0, 2) == 0) {
        // The knot is kept to the middle 60% of the plank's length and centred on its height. It
        // is a flat ellipse 0.6 of the plank's height wide and 0.32 high.
        const float kx = plank.x + rng.Uniform(0.2f, 0.8f) * plank.w;
        const float ky = plank.y + plank.h / 2;
        Fill(canvas, Path().Ellipse(kx, ky, plank.h * 0.3f, plank.h * 0.16f),
             WithAlpha(Darker(color, 0.4f), 0.5f));
    }
}

}  // namespace

void Wood(Canvas& canvas, SceneArgs& args) {
    // Colours and counts come from the scene's arguments, with the given defaults. The Int call is
    // passed bounds 1 and 40 alongside the default for the plank count.
    const uint32_t color = args.Color("fill", 0xFF6B4A35);
    const int planks = args.Int("planks", 6, 1, 40);
    // Planks split the full height evenly, and the canvas width is never used to size them. With 6
    // planks on a 240-pixel canvas, each is 40 pixels high.
    const float ph = H(canvas) / static_cast<float>(planks);
    for (int i = 0; i < planks; ++i) {
        const float y = ph * static_cast<float>(i);
        // Odd planks are a little darker and even ones a little lighter, so neighbours read as
        // separate boards.
        const uint32_t tone = i % 2 ? Darker(color, 0.06f) : Lighter(color, 0.04f);
        Fill(canvas, Path().Rect(0, y, W(canvas), ph),
             Brush::Linear({0, y}, Lighter(tone, 0.08f), {0, y + ph}, Darker(tone, 0.1f)));
        // Seeds start at 1, so every plank gets a distinct, nonzero seed tied to its index. The
        // same picture size and arguments therefore give the same grain each time.
        Grain(canvas, {0, y, W(canvas), ph}, tone, static_cast<uint32_t>(i + 1));
        // A thin dark strip over the last 2 pixels of each plank marks the seam with the plank
        // below. It is drawn after the grain so that it stays on top.
        Fill(canvas, Path().Rect(0, y + ph - 2, W(canvas), 2), 0x60000000);
    }
    // A soft vignette darkens the corners.
    const float cx = W(canvas) / 2;
    // The vignette's radius is the distance from the centre to a corner. For 320×240 that is
    // hypot(160, 120) = 200, so the gradient reaches its darkest stop exactly at the corners.
    const float cy = H(canvas) / 2;
    Fill(canvas, Path().Rect(0, 0, W(canvas), H(canvas)),
         Brush::Radial({cx, cy}, std::hypot(cx, cy), 0x00000000, 0x70000000));
}

// Wallpaper over the top 80% of the height and a wooden panel across the bottom 20%.
void Wall(Canvas& canvas, SceneArgs& args) {
    const uint32_t paper = args.Color("fill", 0xFF6E4C3C);
    const uint32_t wood = args.Color("line", 0xFF4A3020);
    const float h = H(canvas);
    Fill(canvas, Path().Rect(0, 0, W(canvas), h),
         Brush::Linear({0, 0}, Lighter(paper, 0.08f), {0, h}, Darker(paper, 0.1f)));
    // Lighter vertical stripes 12 wide repeat every 32 pixels and stop where the panel begins, at
    // 80% of the height.
    for (float x = 0; x < W(canvas); x += 32) {
        Fill(canvas, Path().Rect(x, 0, 12, h * 0.8f), WithAlpha(Lighter(paper, 0.2f), 0.25f));
    }
    Fill(canvas, Path().Rect(0, h * 0.8f, W(canvas), h * 0.2f),
         Brush::Linear({0, h * 0.8f}, Lighter(wood, 0.15f), {0, h}, Darker(wood, 0.2f)));
    // A 2-pixel light line along the panel's top edge, drawn last so that it sits over both the
    // paper and the wood.
    Fill(canvas, Path().Rect(0, h * 0.8f, W(canvas), 2), 0x80FFFFFF);
}

void Leather(Canvas& canvas, SceneArgs& args) {
    const uint32_t color = args.Color("fill", 0xFF7A4E2E);
    // The corner radius is clamped to 0..200 by the Float call. The same value also sets where the
    // stitching starts and ends, further down.
    const float radius = args.Float("radius", 16, 0, 200);
    // "pages" is a 0/1 switch. Any nonzero value picks the open-book cover with its page block,
    // and zero picks the spine with ridges.
    const bool pages = args.Int("pages", 0, 0, 1) != 0;
    const float w = W(canvas);
    const float h = H(canvas);
    // The cover is inset by 1 pixel on every side, so the 2-pixel outline stroked at the end stays
    // inside the picture.
    const Path cover = Path().RoundRect(1, 1, w - 2, h - 2, radius);
    Fill(canvas, cover,
         Brush::Radial({w * 0.35f, h * 0.3f}, std::hypot(w, h) * 0.7f, Lighter(color, 0.12f),
                       Darker(color, 0.3f)));
    // A fine mottle gives the leather its grain.
    Art::Rng rng(7);
    // One speck per 900 square pixels, so density does not change with size: 300×300 gets 100
    // specks. Even and odd specks alternate between dark and light at 5% opacity.
    for (int i = 0; i < static_cast<int>(w * h / 900); ++i) {
        const float x = rng.Uniform(4, w - 4);
        const float y = rng.Uniform(4, h - 4);
        Fill(canvas, Path().Circle(x, y, rng.Uniform(0.6f, 2.0f)),
             WithAlpha(i % 2 ? 0xFF000000u : 0xFFFFFFFFu, 0.05f));
    }
    if (pages) {
        // The block of pages peeping out of the cover, and the stitched rim.
        const float inset = std::min(w, h) * 0.012f + 3;
        Fill(canvas, Path().RoundRect(inset, h - inset * 3.2f, w - 2 * inset, inset * 2.2f, inset),
             Brush::Linear({0, h - inset * 3}, 0xFFF4EAD4, {0, h - inset}, 0xFFC8B89A));
        // Fine lines every 2.5 pixels across the page block stand for the edges of the separate
        // sheets.
        for (float y = h - inset * 3.0f; y < h - inset; y += 2.5f) {
            Line(canvas, inset * 2, y, w - inset * 2, y, 0.6f, 0x30806040);
        }
        Path stitch;
        // The stitch dashes start and stop one corner radius in from the sides so they clear the
        // rounded corners. Each dash is 7 long and they repeat every 14, along a line just under
        // the top edge.
        for (float x = radius; x < w - radius; x += 14) {
            // Each dash is its own closed subpath of two points. Stroking it with the last
            // argument false draws just the dash, with no line joining one dash to the next.
            stitch.MoveTo(x, inset * 0.6f).LineTo(x + 7, inset * 0.6f).Close();
        }
        Stroke(canvas, stitch, 1.2f, 0x80E8C890, false);
        // A darker band 3 insets wide down the middle is the fold between the two covers. Its
        // gradient runs across the band, left to right.
        Fill(canvas, Path().Rect(w / 2 - inset * 1.5f, 0, inset * 3, h),
             Brush::Linear({w / 2 - inset * 1.5f, 0}, Darker(color, 0.35f),
                           {w / 2 + inset * 1.5f, 0}, Darker(color, 0.1f)));
    } else {
        // A spine: ridges across it.
        for (int i = 1; i < 6; ++i) {
            // Five ridges at sixths of the height, each 6 pixels thick, lit on top and shaded
            // below.
            const float y = h * static_cast<float>(i) / 6.0f;
            Fill(canvas, Path().Rect(0, y - 3, w, 6),
                 Brush::Linear({0, y - 3}, Lighter(color, 0.2f), {0, y + 3}, Darker(color, 0.35f)));
        }
        // A horizontal wash from dark on the left to faintly light on the right rounds the spine.
        // It covers the whole picture, so it also falls over the mottle and the ridges.
        Fill(canvas, Path().Rect(0, 0, w, h),
             Brush::Linear({0, 0}, 0x50000000, {w, 0}, 0x20FFFFFF));
    }
    // The cover's outline is stroked last in both branches, so it sits over the page block or the
    // ridges.
    Stroke(canvas, cover, 2.0f, Darker(color, 0.5f));
}

void Paper(Canvas& canvas, SceneArgs& args) {
    const uint32_t paper = args.Color("fill", 0xFFF6ECD6);
    const uint32_t line = args.Color("line", 0xFFC8B89A);
    const float radius = args.Float("radius", 0, 0, 200);
    const float border = args.Float("lw", 1.5f, 0, 20);
    // The side word is one of "none", "l" or "r". "l" and "r" name which page of an open book this
    // is, and that decides which edge is shaded as the spine.
    const std::string side = args.Word("side", "none l r");
    const bool ruled = args.Int("ruled", 0, 0, 1) != 0;
    const bool ornament = args.Int("ornament", 0, 0, 1) != 0;
    const float w = W(canvas);
    const float h = H(canvas);
    // The sheet is inset by half the border width plus half a pixel, so the border stroked at the
    // end lies fully inside the picture. With the default 1.5, the inset is 1.25.
    const float inset = border / 2 + 0.5f;
    const Path sheet = Path().RoundRect(inset, inset, w - 2 * inset, h - 2 * inset, radius);
    Fill(canvas, sheet, Brush::Linear({0, 0}, Lighter(paper, 0.05f), {0, h}, Darker(paper, 0.05f)));
    // Age spots and fibres keep the paper from looking flat.
    Art::Rng rng(static_cast<uint32_t>(w * 7 + h));
    // One spot per 2500 square pixels; a 500×400 sheet gets 80. Each spot is kept at least 4
    // pixels inside the sheet.
    for (int i = 0; i < static_cast<int>(w * h / 2500); ++i) {
        // One draw per statement: the order of a call's arguments is unspecified, and the
        // pictures must not depend on the compiler.
        const float r = rng.Uniform(1, 5);
        // The draws happen in the order r, y, x. Changing that order would move every spot in
        // every generated picture.
        const float y = rng.Uniform(inset + 4, h - inset - 4);
        const float x = rng.Uniform(inset + 4, w - inset - 4);
        Fill(canvas, Path().Circle(x, y, r), WithAlpha(Darker(paper, 0.2f), 0.05f));
    }
    if (side != "none") {
        // The page curves down into the spine: shade towards the bound edge.
        const bool left = side == "l";
        // A left page is bound along its right edge, so for "l" the spine is at x = w. For "r" it
        // is at x = 0.
        const float spine = left ? w : 0.0f;
        // The spine shading reaches 16% of the width into the page and fades to nothing at its
        // inner end. For w = 500 that is 80 pixels.
        const float reach = w * 0.16f;
        Fill(canvas, Path().Rect(left ? w - reach : 0, 0, reach, h),
             Brush::Linear({spine, 0}, 0x60402010, {left ? w - reach : reach, 0}, 0x00402010));
        // A second, fainter 10-pixel ramp shades the page's outer edge, the one away from the
        // spine.
        const float outer = left ? 0.0f : w;
        Fill(canvas, Path().Rect(left ? 0 : w - 10, 0, 10, h),
             Brush::Linear({outer, 0}, 0x30402010, {left ? 10.0f : w - 10, 0}, 0x00402010));
    }
    if (ruled) {
        // Ruled lines every 30 pixels, from 12% to below 94% of the height, inset 8% from each
        // side.
        for (float y = h * 0.12f; y < h * 0.94f; y += 30) {
            Line(canvas, w * 0.08f, y, w * 0.92f, y, 1.0f, WithAlpha(line, 0.35f));
        }
    }
    if (ornament) {
        // Flourishes in the corners.
        const float s = std::min(w, h) * 0.08f;
        // The four corners come from the two x and two y centres, each s in from the sheet's
        // inset.
        for (const float cx : {inset + s, w - inset - s}) {
            for (const float cy : {inset + s, h - inset - s}) {
                // dx and dy point from each corner's centre in towards the middle of the sheet, so
                // one curl shape, flipped by their signs, serves all four corners.
                const float dx = cx < w / 2 ? 1.0f : -1.0f;
                const float dy = cy < h / 2 ? 1.0f : -1.0f;
                Path curl;
                // The quadratic starts below the corner point, bends through it and ends beyond
                // it, forming an L-shaped curl. A dot is then placed on the bend point.
                curl.MoveTo(cx - dx * s * 0.6f, cy + dy * s * 1.2f)
                    .QuadTo(cx - dx * s * 0.6f, cy - dy * s * 0.6f, cx + dx * s * 1.2f,
                            cy - dy * s * 0.6f);
                // Stroke and dot sizes grow with s but never fall below 1 and 1.5 pixels, so the
                // curls stay visible on small sheets.
                Stroke(canvas, curl, std::max(1.0f, s * 0.08f), WithAlpha(line, 0.8f), false);
                Fill(canvas,
                     Path().Circle(cx - dx * s * 0.6f, cy - dy * s * 0.6f,
                                   std::max(1.5f, s * 0.14f)),
                     WithAlpha(line, 0.8f));
            }
        }
    }
    // With a border width of 0, no outline is drawn at all, and the sheet keeps just its
    // half-pixel inset.
    if (border > 0) {
        Stroke(canvas, sheet, border, line);
    }
}

void PageEdges(Canvas& canvas, SceneArgs& args) {
    const uint32_t paper = args.Color("fill", 0xFFEFE2C6);
    const float w = W(canvas);
    const float h = H(canvas);
    // The block is darker on the left and lighter on the right. Thin vertical lines every 3 pixels
    // stand for the edges of the stacked leaves.
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Linear({0, 0}, Darker(paper, 0.12f), {w, 0}, Lighter(paper, 0.06f)));
    for (float x = 2; x < w; x += 3) {
        Line(canvas, x, 2, x, h - 2, 0.7f, WithAlpha(Darker(paper, 0.3f), 0.35f));
    }
    // The half-pixel offset centres the 1-pixel outline on pixel centres, so it stays fully inside
    // the picture.
    Stroke(canvas, Path().Rect(0.5f, 0.5f, w - 1, h - 1), 1.0f, Darker(paper, 0.35f));
}

void LeafEdge(Canvas& canvas, SceneArgs& args) {
    // The edge of a turning leaf where it meets the page it uncovers, which lies at the middle
    // column: the leaf's paper curls up towards the light, rolls away into a dark rim and casts
    // its shadow over the uncovered page. The curl is opaque, so that the leaf's writing ends
    // short of the rim. "side" says where the leaf is: "l" left of the edge (a forward turn),
    // "r" right of it (a backward one); the picture is drawn for "l" and mirrored for "r".
    const uint32_t paper = args.Color("fill", 0xFFF6ECD6);
    const uint32_t shade = args.Color("line", 0xFF402010);
    // Anything other than "r" is drawn as "l". All the geometry below is worked out for a leaf on
    // the left and only mirrored at the very end.
    const bool right = args.Word("side", "l r") == "r";
    const float w = W(canvas);
    const float h = H(canvas);
    // Flooring the middle keeps the edge on a whole pixel column. The bands left of it are each
    // laid out from that column.
    const float edge = std::floor(w / 2);
    const float rim = 3;
    // Roll and rise shrink on narrow pictures so the bands fit between 0 and the edge. For w = 40:
    // edge 20, rim 3, roll 4, rise 6, top 13.
    const float roll = std::min(4.0f, edge - rim);
    const float rise = std::min(6.0f, edge - rim - roll);
    const uint32_t lit = Lighter(paper, 0.35f);
    // Left to right the bands are: rise, top−rise..top (from clear to lit paper); roll,
    // top..edge−rim (lit to shaded); and rim, edge−rim..edge (a dark solid strip). With w = 40
    // that is 7..13, 13..17 and 17..20.
    const float top = edge - rim - roll;
    // The rise band starts fully transparent, so the curl blends into the leaf's own page without
    // a seam.
    Fill(canvas, Path().Rect(top - rise, 0, rise, h),
         Brush::Linear({top - rise, 0}, WithAlpha(lit, 0), {top, 0}, lit));
    Fill(canvas, Path().Rect(top, 0, roll, h),
         Brush::Linear({top, 0}, lit, {edge - rim, 0}, Darker(paper, 0.3f)));
    Fill(canvas, Path().Rect(edge - rim, 0, rim, h), Darker(paper, 0.65f));
    // The shadow is deep close to the edge and fades out slowly: two ramps, one over the other.
    const float reach = w - edge;
    Fill(canvas, Path().Rect(edge, 0, reach, h),
         Brush::Linear({edge, 0}, WithAlpha(shade, 0.4f), {w, 0}, WithAlpha(shade, 0)));
    Fill(canvas, Path().Rect(edge, 0, reach / 3, h),
         Brush::Linear({edge, 0}, WithAlpha(shade, 0.35f), {edge + reach / 3, 0},
                       WithAlpha(shade, 0)));
    if (right) {
        // Mirroring happens only after every band is drawn, so "r" gets the same picture flipped,
        // with the shadow on the left.
        MirrorX(canvas);
    }
}

void Button(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFFC98B4E);
    const uint32_t line = args.Color("line", 0xFF6A3E1E);
    const float radius = args.Float("radius", 10, 0, 200);
    const bool pressed = args.Int("pressed", 0, 0, 1) != 0;
    const float w = W(canvas);
    const float h = H(canvas);
    // A raised button is lifted by at least 1.5 pixels or 6% of its height; h = 50 gives 3. A
    // pressed one has no lift at all.
    const float drop = pressed ? 0.0f : std::max(1.5f, h * 0.06f);
    // The shadow under the raised button, the body, a glossy band and the rim.
    Fill(canvas, Path().RoundRect(1, 1 + drop, w - 2, h - 2 - drop, radius), Darker(line, 0.1f));
    const Path body =
        Path().RoundRect(1.5f, 1.5f + (pressed ? 1.0f : 0.0f), w - 3, h - 3 - drop, radius);
    Fill(canvas, body,
         Brush::Linear({0, 0}, pressed ? Darker(fill, 0.12f) : Lighter(fill, 0.22f), {0, h - drop},
                       pressed ? Lighter(fill, 0.08f) : Darker(fill, 0.14f)));
    if (!pressed) {
        // The gloss band is inset by half the corner radius so it sits inside the rounded corners.
        // It covers the top 38% of the face, and only raised buttons get it.
        Fill(canvas,
             Path().RoundRect(radius * 0.5f + 2, 3, w - radius - 4, (h - drop) * 0.38f,
                              radius * 0.6f),
             Brush::Linear({0, 3}, 0x70FFFFFF, {0, (h - drop) * 0.45f}, 0x08FFFFFF));
    }
    Stroke(canvas, body, 2.0f, line);
}

void CheckBox(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFFF4E8D0);
    const uint32_t line = args.Color("line", 0xFF4A3A2A);
    const uint32_t mark = args.Color("mark", 0xFF2A8A2A);
    const bool on = args.Int("on", 0, 0, 1) != 0;
    const float w = W(canvas);
    const float h = H(canvas);
    // The box is inset by 3 pixels and the 2-pixel rim is stroked over it. The gradient runs dark
    // to light from top to bottom, which makes the box look sunken.
    const Path box = Path().RoundRect(3, 3, w - 6, h - 6, 5);
    Fill(canvas, box, Brush::Linear({0, 3}, Darker(fill, 0.12f), {0, h - 3}, Lighter(fill, 0.1f)));
    Stroke(canvas, box, 2.0f, line);
    if (on) {
        // The tick is drawn twice. First comes a wider, darker copy, 0.02 of the height lower, as
        // its shadow. Then the mark colour goes on top at 0.1 of the width.
        Stroke(canvas,
               Path()
                   .MoveTo(w * 0.22f, h * 0.5f)
                   .LineTo(w * 0.42f, h * 0.72f)
                   .LineTo(w * 0.9f, h * 0.12f),
               w * 0.14f, Darker(mark, 0.3f), false);
        Stroke(canvas,
               Path()
                   .MoveTo(w * 0.22f, h * 0.48f)
                   .LineTo(w * 0.42f, h * 0.7f)
                   .LineTo(w * 0.9f, h * 0.1f),
               w * 0.1f, mark, false);
    }
}

void Arrow(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFFD8B890);
    const uint32_t line = args.Color("line", 0xFF6A4A2A);
    const std::string dir = args.Word("dir", "none up down");
    const float w = W(canvas);
    const float h = H(canvas);
    // The corner radius is 22% of the shorter side, so square arrow buttons come out almost
    // round-cornered.
    const Path knob = Path().RoundRect(1, 1, w - 2, h - 2, std::min(w, h) * 0.22f);
    Fill(canvas, knob, Brush::Linear({0, 0}, Lighter(fill, 0.2f), {0, h}, Darker(fill, 0.15f)));
    Stroke(canvas, knob, 1.2f, line);
    // "up" and "down" draw a solid triangle in the line colour. Any other word, such as "none",
    // draws three short grip lines instead.
    if (dir == "up") {
        Fill(canvas,
             Path().Polygon({{w / 2, h * 0.28f}, {w * 0.78f, h * 0.68f}, {w * 0.22f, h * 0.68f}}),
             line);
    } else if (dir == "down") {
        Fill(canvas,
             Path().Polygon({{w / 2, h * 0.72f}, {w * 0.22f, h * 0.32f}, {w * 0.78f, h * 0.32f}}),
             line);
    } else {
        for (const float y : {0.36f, 0.5f, 0.64f}) {
            Line(canvas, w * 0.3f, h * y, w * 0.7f, h * y, 1.2f, WithAlpha(line, 0.7f));
        }
    }
}

void Knob(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFFF0C080);
    const uint32_t line = args.Color("line", 0xFF6A4A2A);
    const bool groove = args.Int("groove", 0, 0, 1) != 0;
    const float w = W(canvas);
    const float h = H(canvas);
    // With groove set, only the slider's track is drawn and the function returns early. The corner
    // radius of half the height gives the track round ends.
    if (groove) {
        // The slider's track: a sunken channel.
        const Path track = Path().RoundRect(1, 1, w - 2, h - 2, (h - 2) / 2);
        Fill(canvas, track, Brush::Linear({0, 0}, Darker(fill, 0.2f), {0, h}, Lighter(fill, 0.1f)));
        Stroke(canvas, track, 1.5f, line);
        return;
    }
    const Path knob = Path().RoundRect(2, 1, w - 4, h - 3, 6);
    // The dark copy is drawn 2 pixels lower than the knob before the knob itself, so only its
    // bottom edge shows, as a drop shadow.
    Fill(canvas, Path().RoundRect(2, 3, w - 4, h - 3, 6), 0x50000000);
    Fill(canvas, knob, Brush::Linear({0, 0}, Lighter(fill, 0.3f), {0, h}, Darker(fill, 0.2f)));
    Stroke(canvas, knob, 1.5f, line);
    // Three vertical grip lines at 35%, 50% and 65% of the width.
    for (const float x : {0.35f, 0.5f, 0.65f}) {
        Line(canvas, w * x, h * 0.3f, w * x, h * 0.66f, 1.0f, WithAlpha(line, 0.6f));
    }
}

void Banner(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFF40A040);
    // Any emblem word not matched by the branches below falls through to the last branch, which
    // draws the hourglass for "time".
    const std::string emblem = args.Word("emblem", "goal expert success fail time");
    const float w = W(canvas);
    const float h = H(canvas);
    // A ribbon across the lower half carries the text; its ends fold behind.
    const float ry = h * 0.56f;
    const float rh = h * 0.36f;
    for (const float side : {-1.0f, 1.0f}) {
        // Each ribbon end spans 52 pixels from 4 px inside its picture edge. It is placed lower
        // than the ribbon, from 0.2 to 1.15 ribbon heights down, so it looks folded behind.
        const float x0 = side < 0 ? 4.0f : w - 4.0f;
        const float x1 = side < 0 ? 56.0f : w - 56.0f;
        // The end of the ribbon with a notch cut into it.
        Fill(canvas,
             Path().Polygon({{x0, ry + rh * 0.2f},
                             {x1, ry + rh * 0.2f},
                             {x1, ry + rh * 1.15f},
                             {x0, ry + rh * 1.15f},
                             {x0 - side * 18.0f, ry + rh * 0.68f}}),
             Darker(fill, 0.35f));
    }
    // The ribbon's middle is drawn after the ends and covers their inner parts, from x = 24 to w −
    // 24.
    const Path ribbon = Path().RoundRect(24, ry, w - 48, rh, 10);
    Fill(canvas, ribbon,
         Brush::Linear({0, ry}, Lighter(fill, 0.15f), {0, ry + rh}, Darker(fill, 0.2f)));
    Stroke(canvas, ribbon, 3.0f, 0xE0FFFFFF);
    // The emblem above the ribbon.
    const float cx = w / 2;
    // The emblem is centred halfway down the space above the ribbon, and its size s equals that
    // same half. With ry = 112, cy = 56 and s = 56.
    const float cy = ry * 0.5f;
    const float s = ry * 0.5f;
    // A soft glow ellipse, 2.4·s by 1.1·s, fades out from a lighter tint of the fill colour behind
    // every kind of emblem.
    Fill(canvas, Path().Ellipse(cx, cy, s * 2.4f, s * 1.1f),
         Brush::Radial({cx, cy}, s * 2.4f, WithAlpha(Lighter(fill, 0.5f), 0.6f),
                       WithAlpha(fill, 0.0f)));
    if (emblem == "goal" || emblem == "expert") {
        const int stars = emblem == "goal" ? 1 : 3;
        for (int i = 0; i < stars; ++i) {
            // The middle star has index (stars − 1)/2. With three stars, offsets are −1.5s, 0 and
            // +1.5s. With one star, the only star has index 0 and sits in the centre.
            const float offset = static_cast<float>(i - (stars - 1) / 2) * s * 1.5f;
            // Only the middle star is full size. The side stars are 0.72·s and lowered by 0.15·s,
            // so the three form a shallow arc.
            const float size = i == (stars - 1) / 2 ? s : s * 0.72f;
            const Path star =
                Art::Star(cx + offset, cy + (size < s ? s * 0.15f : 0.0f), size, size * 0.45f, 5);
            FillShaded(canvas, star, emblem == "goal" ? 0xFFFFD040 : 0xFFFF7070, 0.3f);
            Stroke(canvas, star, 2.5f, 0xFFFFFFFF);
        }
    } else if (emblem == "success") {
        Art::IconPicture(canvas, "mega", {cx - s, cy - s, 2 * s, 2 * s}, 0.0f);
        Art::Rng rng(3);
        // There are 40 attempts, and any that land within 1.1·s of the centre line are skipped, so
        // they do not cover the picture. The position draws still happen for skipped attempts, so
        // the confetti left is fixed by the seed and the size.
        for (int i = 0; i < 40; ++i) {
            const float x = rng.Uniform(20, w - 20);
            const float y = rng.Uniform(8, ry - 4);
            if (std::fabs(x - cx) < s * 1.1f) {
                continue;
            }
            // Colours cycle by attempt index, so skipped attempts also skip their colour.
            const uint32_t colors[] = {0xFFFF5A5A, 0xFFFFD040, 0xFF50C0FF, 0xFF70E070, 0xFFE070E0};
            const float a = rng.Uniform(0, kPi);
            Line(canvas, x, y, x + 7 * std::cos(a), y + 7 * std::sin(a), 3.0f, colors[i % 5]);
        }
    } else if (emblem == "fail") {
        // A cup knocked over with its coffee spilt.
        Fill(canvas, Path().Ellipse(cx + s * 0.3f, cy + s * 0.7f, s * 1.1f, s * 0.22f), 0xFF6A3A1A);
        Path cup;
        cup.Polygon({{cx - s * 0.9f, cy - s * 0.2f},
                     {cx + s * 0.2f, cy - s * 0.5f},
                     {cx + s * 0.4f, cy + s * 0.5f},
                     {cx - s * 0.6f, cy + s * 0.7f}});
        FillShaded(canvas, cup, 0xFFFFFFFF, 0.2f);
        Stroke(canvas, cup, 2.0f, 0xFF8A8A8A);
        // The dark ellipse is the coffee at the cup's open end, drawn after the cup's outline.
        Fill(canvas, Path().Ellipse(cx + s * 0.3f, cy, s * 0.16f, s * 0.5f), 0xFF4A2A10);
        // A white arc over the cup, spanning angles π to 2π, is stroked as an open line.
        Stroke(canvas, Path().Arc(cx - s * 0.5f, cy - s * 0.55f, s * 0.3f, s * 0.25f, kPi, 2 * kPi),
               3.0f, 0xFFFFFFFF, false);
    } else {
        // An hourglass.
        const Path glass = Path().Polygon({{cx - s * 0.55f, cy - s * 0.8f},
                                           {cx + s * 0.55f, cy - s * 0.8f},
                                           {cx + s * 0.08f, cy},
                                           {cx + s * 0.55f, cy + s * 0.8f},
                                           {cx - s * 0.55f, cy + s * 0.8f},
                                           {cx - s * 0.08f, cy}});
        // The glass is filled before the sand, so the sand pile sits inside it. The outline is
        // stroked last, over both.
        Fill(canvas, glass, 0xC0F0F8FF);
        Fill(canvas,
             Path().Polygon({{cx - s * 0.4f, cy + s * 0.75f},
                             {cx + s * 0.4f, cy + s * 0.75f},
                             {cx, cy + s * 0.3f}}),
             0xFFE8C060);
        Stroke(canvas, glass, 2.0f, 0xFF6A4A2A);
        // Two wooden caps, one at each end, at ±0.9·s from the centre, slightly wider than the
        // glass.
        for (const float y : {-0.9f, 0.9f}) {
            FillShaded(canvas,
                       Path().RoundRect(cx - s * 0.7f, cy + s * y - s * 0.1f, s * 1.4f, s * 0.2f,
                                        s * 0.05f),
                       0xFF8A5A32, 0.2f);
        }
    }
}

void Icon(Canvas& canvas, SceneArgs& args) {
    // The icon's name is chosen from the list Art::IconNames returns.
    const std::string name = args.Word("icon", Art::IconNames());
    const float grey = args.Float("grey", 0, 0, 1);
    const float w = W(canvas);
    const float h = H(canvas);
    // The margin may be at most a third of the shorter side, which leaves at least a third of it
    // for the icon.
    const float margin = args.Float("margin", 0, 0, std::min(w, h) / 3);
    // Nothing is drawn if the arguments have not come out Ok. The check sits after the icon name,
    // greying and margin are read, and before any drawing.
    if (!args.Ok()) {
        return;
    }
    const uint32_t noDisc = 0;
    // Disc and ring default to noDisc, and each part is drawn only when its colour differs from
    // that default.
    const uint32_t disc = args.Color("disc", noDisc);
    const uint32_t ring = args.Color("ring", noDisc);
    const float cx = w / 2;
    const float cy = h / 2;
    // The disc's radius leaves the margin and one more pixel inside each edge. For 64×64 with
    // margin 4, r = 27.
    const float r = std::min(w, h) / 2 - margin - 1;
    if (disc != noDisc) {
        const Path round = Path().Circle(cx, cy, r);
        // Every colour is passed through Art::Greyed with the same amount, so a greyed icon's disc
        // fades together with its picture.
        Fill(canvas, round,
             Brush::Radial({cx - r * 0.3f, cy - r * 0.4f}, r * 1.6f,
                           Art::Greyed(Lighter(disc, 0.3f), grey),
                           Art::Greyed(Darker(disc, 0.2f), grey)));
        Stroke(canvas, round, std::max(1.5f, r * 0.07f), Art::Greyed(Darker(disc, 0.45f), grey));
    }
    if (ring != noDisc) {
        // The ring's glow fills out to r + margin, clear in the middle and full colour at its
        // outer edge, so it spreads into the margin. A band at 0.92·r is stroked on top.
        Fill(canvas, Path().Circle(cx, cy, r + margin),
             Brush::Radial({cx, cy}, r + margin, WithAlpha(ring, 0.0f), ring));
        Stroke(canvas, Path().Circle(cx, cy, r * 0.92f), std::max(2.0f, r * 0.1f), ring);
    }
    if (disc != noDisc || ring != noDisc) {
        // On a disc the picture gets a box of 0.72·r on each side of the centre. With only a ring
        // it gets 0.8·r. For r = 27 on a disc, the box is about 38.9 pixels wide.
        const float inner = r * (disc != noDisc ? 0.72f : 0.8f);
        Art::IconPicture(canvas, name, {cx - inner, cy - inner, 2 * inner, 2 * inner}, grey);
    } else {
        // Alone the icon has the whole picture (a wide one, such as a sign, uses it).
        Art::IconPicture(canvas, name, {margin, margin, w - 2 * margin, h - 2 * margin}, grey);
    }
}

namespace {

// The round face of the clock and the gauge: its centre and radius in the picture, with the
// soft shadow it casts already drawn.
struct Dial {
    // The full picture size, the face's centre and a radius 2 pixels short of half the shorter
    // side.
    float w, h, cx, cy, r;
};

Dial BeginDial(Canvas& canvas) {
    Dial dial;
    dial.w = W(canvas);
    dial.h = H(canvas);
    dial.cx = dial.w / 2;
    dial.cy = dial.h / 2;
    // The shadow below is offset 2 right and 3 down and made 2 larger. This function must run
    // before the face is drawn, or the shadow would cover it.
    dial.r = std::min(dial.w, dial.h) / 2 - 2;
    SoftShadow(canvas, dial.cx + 2, dial.cy + 3, dial.r + 2, dial.r + 2, 0.35f);
    return dial;
}

}  // namespace

void Clock(Canvas& canvas, SceneArgs& args) {
    const uint32_t face = args.Color("fill", 0xFFF8F0E0);
    const uint32_t rim = args.Color("line", 0xFF3A2A1A);
    const uint32_t sector = args.Color("fill2", 0xFFE07030);
    // With no "fraction" argument, the clock shows the animation's time, args.T(), limited to
    // 0..1.
    const float fraction = args.Float("fraction", args.T(), 0, 1);
    const auto [w, h, cx, cy, r] = BeginDial(canvas);
    // The rim is the whole disc, shaded diagonally. The face, at 0.86 of the radius, is laid over
    // it and leaves a ring showing.
    Fill(canvas, Path().Circle(cx, cy, r),
         Brush::Linear({0, 0}, Lighter(rim, 0.4f), {w, h}, Darker(rim, 0.2f)));
    Fill(canvas, Path().Circle(cx, cy, r * 0.86f),
         Brush::Radial({cx - r * 0.3f, cy - r * 0.3f}, r * 1.4f, Lighter(face, 0.3f),
                       Darker(face, 0.1f)));
    // Fractions up to 0.001 draw no sector, so a start frame has none of the colour at all.
    if (fraction > 0.001f) {
        const float a0 = -kPi / 2;
        Path pie;
        // The sector starts at −π/2 and sweeps 2π·fraction. Moving to the centre first and closing
        // makes it a pie slice.
        pie.MoveTo(cx, cy).Arc(cx, cy, r * 0.82f, r * 0.82f, a0, a0 + 2 * kPi * fraction).Close();
        Fill(canvas, pie, WithAlpha(sector, 0.75f));
    }
    for (int i = 0; i < 12; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 12.0f;
        // Every third tick, at 12, 3, 6 and 9, starts further in at 0.62·r and is thicker, 0.07·r
        // against 0.04·r.
        const float inner = i % 3 == 0 ? 0.62f : 0.7f;
        // With x taking the sine and y taking minus the cosine, angle 0 points straight up and
        // growing angles turn to the right.
        Line(canvas, cx + r * inner * std::sin(a), cy - r * inner * std::cos(a),
             cx + r * 0.78f * std::sin(a), cy - r * 0.78f * std::cos(a),
             i % 3 == 0 ? r * 0.07f : r * 0.04f, rim);
    }
    // The hand points at the time gone.
    const float a = 2 * kPi * fraction;
    Line(canvas, cx, cy, cx + r * 0.66f * std::sin(a), cy - r * 0.66f * std::cos(a), r * 0.07f,
         rim);
    // The short hand turns 12 times as fast as the long one. At fraction 0.25 the long hand points
    // right, at π/2, while the short one has turned 6π and points up again.
    Line(canvas, cx, cy, cx + r * 0.4f * std::sin(a * 12), cy - r * 0.4f * std::cos(a * 12),
         r * 0.09f, rim);
    Fill(canvas, Path().Circle(cx, cy, r * 0.08f), sector);
    // A faint white ellipse at the upper left gives the face a glassy shine. It is drawn last,
    // over the hands.
    Fill(canvas, Path().Ellipse(cx - r * 0.3f, cy - r * 0.45f, r * 0.3f, r * 0.14f), 0x40FFFFFF);
}

void Gauge(Canvas& canvas, SceneArgs& args) {
    const uint32_t face = args.Color("fill", 0xFFE8F0F8);
    const uint32_t rim = args.Color("line", 0xFF1A2A3A);
    const uint32_t level = args.Color("fill2", 0xFF40A060);
    const float fraction = args.Float("fraction", args.T(), 0, 1);
    const auto [w, h, cx, cy, r] = BeginDial(canvas);
    Fill(canvas, Path().Circle(cx, cy, r), Brush::Linear({0, 0}, Lighter(rim, 0.5f), {w, h}, rim));
    Fill(canvas, Path().Circle(cx, cy, r * 0.84f),
         Brush::Radial({cx, cy - r * 0.3f}, r * 1.3f, Lighter(face, 0.3f), Darker(face, 0.15f)));
    // The level rises like liquid in a round jar: the part of the disc below the surface.
    if (fraction > 0.001f) {
        const float inner = r * 0.8f;
        // The surface sits at 1 − 2·fraction of the radius above the centre, so the liquid's depth
        // is 2·fraction·inner and grows linearly with the fraction. Fraction 0.25 gives asin(0.5)
        // = π/6, and the liquid fills a quarter of the diameter. The clamp keeps rounding from
        // pushing asin outside −1..1.
        const float a0 = std::asin(std::clamp(1.0f - 2.0f * fraction, -1.0f, 1.0f));
        Path liquid;
        // The arc from a0 to π − a0, closed by its chord, is the segment under the surface. At
        // fraction 1, a0 = −π/2 and the arc covers the whole circle.
        liquid.Arc(cx, cy, inner, inner, a0, kPi - a0).Close();
        Fill(canvas, liquid,
             Brush::Linear({0, cy - inner}, Lighter(level, 0.2f), {0, cy + inner},
                           Darker(level, 0.2f)));
    }
    // A translucent white arrow pointing up is laid over the face and the liquid, whatever the
    // level.
    Fill(canvas,
         Path().Polygon({{cx, cy - r * 0.5f},
                         {cx + r * 0.36f, cy - r * 0.05f},
                         {cx + r * 0.14f, cy - r * 0.05f},
                         {cx + r * 0.14f, cy + r * 0.45f},
                         {cx - r * 0.14f, cy + r * 0.45f},
                         {cx - r * 0.14f, cy - r * 0.05f},
                         {cx - r * 0.36f, cy - r * 0.05f}}),
         0xE0FFFFFF);
    Fill(canvas, Path().Ellipse(cx - r * 0.3f, cy - r * 0.5f, r * 0.28f, r * 0.12f), 0x50FFFFFF);
}

void Hearts(Canvas& canvas, SceneArgs& args) {
    // Count may run up to 8 regardless of slots. Only the first slots hearts are drawn, and any
    // with an index below count are full.
    const int count = args.Int("count", 3, 0, 8);
    const int slots = args.Int("slots", 3, 1, 8);
    const uint32_t fill = args.Color("fill", 0xFFE04050);
    const float h = H(canvas);
    for (int i = 0; i < slots; ++i) {
        // Hearts are spaced by the height, not the width: centre (i + 0.55)·1.05·h. For h = 40 the
        // centres fall at 23.1, 65.1, 107.1 and so on, 42 pixels apart.
        const float cx = h * (static_cast<float>(i) + 0.55f) * 1.05f;
        Path heart;
        const float s = h * 0.95f;
        // Two cubics run from the bottom tip up round each lobe to the notch at the top and back.
        // The control points mirror each other around cx.
        heart.MoveTo(cx, h * 0.5f + s * 0.42f)
            .CubicTo(cx - s * 0.6f, h * 0.5f, cx - s * 0.55f, h * 0.5f - s * 0.5f, cx,
                     h * 0.5f - s * 0.22f)
            .CubicTo(cx + s * 0.55f, h * 0.5f - s * 0.5f, cx + s * 0.6f, h * 0.5f, cx,
                     h * 0.5f + s * 0.42f)
            .Close();
        // A full heart gets shading, a dark outline and a highlight. An empty slot is only a
        // translucent dark shape with a light outline.
        if (i < count) {
            FillShaded(canvas, heart, fill, 0.3f);
            Stroke(canvas, heart, 2.0f, Darker(fill, 0.5f));
            Fill(canvas, Path().Ellipse(cx - s * 0.2f, h * 0.5f - s * 0.12f, s * 0.09f, s * 0.06f),
                 0xB0FFFFFF);
        } else {
            Fill(canvas, heart, 0x40000000);
            Stroke(canvas, heart, 2.0f, 0x80FFFFFF);
        }
    }
}

void Coin(Canvas& canvas, SceneArgs& args) {
    // A coin turning about its upright axis as it flies: the frame's place in the run sets the
    // turn; the last frame may be left empty.
    if (args.Int("empty", 0, 0, 1) != 0) {
        return;
    }
    // The turn runs from cos 0 = 1, full face, at T = 0 to cos(π/2) = 0, edge on, at T = 1/3. It
    // reaches −1 at T = 2/3 and returns to 0 at T = 1. The sign is dropped when the width is
    // taken.
    const float turn = std::cos(args.T() * kPi * 1.5f);
    const float w = W(canvas);
    const float h = H(canvas);
    const float r = std::min(w, h) / 2 - 4;
    // The coin never gets thinner than 12% of its radius, so even edge-on frames show a sliver and
    // not a line.
    const float rx = std::max(r * 0.12f, r * std::fabs(turn));
    const float cx = w / 2;
    const float cy = h / 2;
    // A darker copy 0.06·r to the right, drawn first, stands for the coin's rim.
    Fill(canvas, Path().Ellipse(cx + r * 0.06f, cy, rx, r), 0xFFA06A08);
    Fill(canvas, Path().Ellipse(cx, cy, rx, r),
         Brush::Linear({cx - rx, cy - r}, 0xFFFFEA90, {cx + rx, cy + r}, 0xFFD0900A));
    Stroke(canvas, Path().Ellipse(cx, cy, rx * 0.8f, r * 0.8f), r * 0.06f, 0x90A06A08);
    // The star on the face is left out once the coin is narrower than 40% of its radius, where it
    // would be squeezed too thin.
    if (rx > r * 0.4f) {
        Fill(canvas, Art::Star(cx, cy, rx * 0.45f, rx * 0.2f, 5), 0xFFB88010);
    }
    Fill(canvas, Path().Ellipse(cx - rx * 0.35f, cy - r * 0.45f, rx * 0.2f, r * 0.12f), 0x90FFFFFF);
}

void Smile(Canvas& canvas, SceneArgs& args) {
    const uint32_t fill = args.Color("fill", 0xFFF8D040);
    // The face grows from 30% of its size at T = 0 to full size at T = 1.
    const float grow = 0.3f + 0.7f * args.T();
    const float w = W(canvas);
    const float h = H(canvas);
    const float r = (std::min(w, h) / 2 - 3) * grow;
    const float cx = w / 2;
    const float cy = h / 2;
    Fill(canvas, Path().Circle(cx, cy, r),
         Brush::Radial({cx - r * 0.3f, cy - r * 0.35f}, r * 1.5f, Lighter(fill, 0.4f),
                       Darker(fill, 0.2f)));
    Stroke(canvas, Path().Circle(cx, cy, r), std::max(1.0f, r * 0.06f), Darker(fill, 0.5f));
    // Eyes and rosy cheeks are placed in mirrored pairs by the sign of side.
    for (const float side : {-1.0f, 1.0f}) {
        Fill(canvas, Path().Ellipse(cx + side * r * 0.33f, cy - r * 0.2f, r * 0.1f, r * 0.16f),
             0xFF4A2A10);
        Fill(canvas, Path().Ellipse(cx + side * r * 0.55f, cy + r * 0.2f, r * 0.14f, r * 0.08f),
             0x60F06060);
    }
    // The mouth is the arc from 0.15π to 0.85π. Its width scales with r, so it grows with the
    // face.
    Stroke(canvas, Path().Arc(cx, cy + r * 0.02f, r * 0.5f, r * 0.45f, 0.15f * kPi, 0.85f * kPi),
           std::max(1.0f, r * 0.09f), 0xFF4A2A10, false);
}

void Spinner(Canvas& canvas, SceneArgs& args) {
    // Eight beans round a ring; the bright one moves on by one place a frame.
    const uint32_t fill = args.Color("fill", 0xFFF0E0C0);
    // "frames" is the length of the run. One full trip of the bright bean round the eight takes
    // that many frames.
    const int frames = args.Int("frames", 8, 1, 64);
    const float w = W(canvas);
    const float h = H(canvas);
    const float r = std::min(w, h) * 0.36f;
    for (int i = 0; i < 8; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / 8.0f;
        // The integer division maps the frame onto bean steps 0..7, and age counts how many places
        // behind that step bean i lies. Adding 16 keeps the value positive before the modulo. With
        // frames = 16 and frame 5, the step is 2: bean 2 has age 0, bean 1 age 1 and bean 3 age 7.
        const int age = ((args.Frame() * 8 / frames) - i + 16) % 8;
        // Age 0 gives full brightness, 1, and each place behind drops by 1/8. Bean 3 in the
        // example gets 0.125.
        const float bright = 1.0f - static_cast<float>(age) / 8.0f;
        const float bx = w / 2 + r * std::sin(a);
        const float by = h / 2 - r * std::cos(a);
        // Brightness sets both the colour mix and the opacity, which runs from 0.35 to 1. Bean
        // sizes use the width for both axes.
        Fill(canvas, Path().Ellipse(bx, by, w * 0.07f, w * 0.1f),
             WithAlpha(Mix(0xFF6A4028, fill, bright), 0.35f + 0.65f * bright));
    }
}

void Cursor(Canvas& canvas, SceneArgs& args) {
    const std::string kind = args.Word("kind", "arrow hand beam");
    // Every cursor is laid out in a square of the shorter side, from the top-left corner.
    const float s = std::min(W(canvas), H(canvas));
    if (kind == "arrow") {
        // The arrow's tip is at (1, 1), so the pointing spot is the picture's top-left pixel.
        const Path arrow = Path().Polygon({{1, 1},
                                           {1, s * 0.75f},
                                           {s * 0.22f, s * 0.58f},
                                           {s * 0.36f, s * 0.9f},
                                           {s * 0.47f, s * 0.85f},
                                           {s * 0.34f, s * 0.54f},
                                           {s * 0.6f, s * 0.54f}});
        Fill(canvas, arrow, Brush::Linear({0, 0}, 0xFFFFFFFF, {s * 0.5f, s}, 0xFFE0E0E8));
        Stroke(canvas, arrow, 1.5f, 0xFF101010);
    } else if (kind == "hand") {
        // A pointing hand, its finger tip at the top left.
        Path hand;
        // The hand is four rounded rectangles in one path: the raised finger, the palm and two
        // knuckles. They are filled and stroked as one shape.
        hand.RoundRect(s * 0.08f, 1, s * 0.18f, s * 0.55f, s * 0.09f)
            .RoundRect(s * 0.08f, s * 0.38f, s * 0.6f, s * 0.5f, s * 0.14f)
            .RoundRect(s * 0.28f, s * 0.3f, s * 0.16f, s * 0.28f, s * 0.08f)
            .RoundRect(s * 0.44f, s * 0.33f, s * 0.16f, s * 0.26f, s * 0.08f);
        Fill(canvas, hand, 0xFFFFE8B0);
        Stroke(canvas, hand, 1.2f, 0xFF3A2A10);
    } else {
        // Any kind other than "arrow" or "hand" gets the text beam: a vertical bar with short
        // serifs at its ends.
        Line(canvas, s / 2, s * 0.15f, s / 2, s * 0.85f, 2.0f, 0xFF000000);
        Line(canvas, s * 0.36f, s * 0.15f, s * 0.64f, s * 0.15f, 2.0f, 0xFF000000);
        Line(canvas, s * 0.36f, s * 0.85f, s * 0.64f, s * 0.85f, 2.0f, 0xFF000000);
    }
}

void Frame(Canvas& canvas, SceneArgs& args) {
    const std::string kind = args.Word("kind", "bubbles frost");
    const float w = W(canvas);
    const float h = H(canvas);
    // The seed depends on the kind, so frost and bubbles each get their own fixed pattern.
    Art::Rng rng(kind == "frost" ? 11u : 5u);
    if (kind == "bubbles") {
        // A splash of soapy water: soft blobs in a ring round a clearer middle, each fading out
        // to nothing at its rim so that the wash has no edge, drops flung beyond it and soap
        // bubbles on it. Nothing reaches within kMargin of the picture's edge.
        constexpr float kMargin = 8;
        const float cx = w / 2;
        const float cy = h / 2;
        // The room at a point is its distance to the nearest side of the picture shrunk by
        // kMargin. Every radius below is limited by it, so no soft blob crosses the margin.
        const auto room = [&](float x, float y) {
            return std::min({x - kMargin, w - kMargin - x, y - kMargin, h - kMargin - y});
        };
        Fill(canvas, Path().Ellipse(cx, cy, w * 0.3f, h * 0.3f),
             Brush::Radial({cx, cy}, w * 0.3f, 0x1860B8F0, 0x0060B8F0));
        for (int i = 0; i < 18; ++i) {
            // 18 blobs spaced evenly round the centre, each nudged by up to ±0.15 rad. Distances
            // are fractions of the width and the height separately, so the ring follows the
            // picture's proportions.
            const float a = 2 * kPi * static_cast<float>(i) / 18 + rng.Uniform(-0.15f, 0.15f);
            const float d = rng.Uniform(0.18f, 0.3f);
            const float x = cx + std::cos(a) * w * d;
            const float y = cy + std::sin(a) * h * d;
            const float r = std::min(rng.Uniform(40, 66), room(x, y));
            Fill(canvas, Path().Circle(x, y, r), Brush::Radial({x, y}, r, 0x7860B8F0, 0x0060B8F0));
        }
        // Tongues of water thrown out of the ring: soft drops shrinking along a ray.
        for (int i = 0; i < 11; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / 11 + rng.Uniform(-0.2f, 0.2f);
            const float reach = rng.Uniform(0.36f, 0.44f);
            for (int k = 0; k < 5; ++k) {
                // The five drops on each ray step from 0.3 out to the ray's drawn reach. Their
                // radii shrink by 2.4 each: 15, 12.6, 10.2, 7.8 and 5.4.
                const float d = 0.3f + (reach - 0.3f) * static_cast<float>(k) / 4;
                const float x = cx + std::cos(a) * w * d;
                const float y = cy + std::sin(a) * h * d;
                const float r = std::min(15.0f - 2.4f * static_cast<float>(k), room(x, y));
                Fill(canvas, Path().Circle(x, y, r),
                     Brush::Radial({x, y}, r, 0x7070C0F4, 0x0070C0F4));
            }
        }
        for (int i = 0; i < 24; ++i) {
            const float a = rng.Uniform(0, 2 * kPi);
            // 24 flung drops lie further out, at 0.4–0.46 of the size, each with a small white
            // glint at its upper left.
            const float d = rng.Uniform(0.4f, 0.46f);
            const float x = cx + std::cos(a) * w * d;
            const float y = cy + std::sin(a) * h * d;
            const float r = std::min(rng.Uniform(3, 7), room(x, y));
            Fill(canvas, Path().Circle(x, y, r), Brush::Radial({x, y}, r, 0xC090D0FF, 0x0090D0FF));
            Fill(canvas, Path().Circle(x - r * 0.3f, y - r * 0.3f, r * 0.3f), 0xC0FFFFFF);
        }
        for (int i = 0; i < 36; ++i) {
            const float a = rng.Uniform(0, 2 * kPi);
            // The 36 soap bubbles draw separate distances for x and y, so they scatter across the
            // band instead of lying on one ring.
            const float x = cx + std::cos(a) * w * rng.Uniform(0.2f, 0.36f);
            const float y = cy + std::sin(a) * h * rng.Uniform(0.2f, 0.36f);
            // The bubble's radius is one pixel tighter than its room, which leaves space for half
            // the outline stroked round it.
            const float r = std::min(rng.Uniform(4, 13), room(x, y) - 1);
            // These gradients are clearer at the centre and more opaque at the rim, the reverse of
            // the blobs, which makes them read as hollow bubbles.
            Fill(canvas, Path().Circle(x, y, r), Brush::Radial({x, y}, r, 0x20E0F4FF, 0x90B0E0FF));
            Stroke(canvas, Path().Circle(x, y, r), 1.2f, 0xC0FFFFFF);
            Fill(canvas, Path().Ellipse(x - r * 0.35f, y - r * 0.4f, r * 0.25f, r * 0.15f),
                 0xD0FFFFFF);
        }
    } else {
        // The frost frame is a rounded rectangle, clearer in the middle and frostier toward the
        // edges.
        Fill(canvas, Path().RoundRect(2, 2, w - 4, h - 4, 40),
             Brush::Radial({w / 2, h / 2}, w * 0.6f, 0x10C0F0FF, 0xA0C0F0FF));
        for (int i = 0; i < 26; ++i) {
            const float a = rng.Uniform(0, 2 * kPi);
            // Each streak starts on the ellipse through the picture's edge midpoints.
            const float x = w / 2 + std::cos(a) * w * 0.5f;
            const float y = h / 2 + std::sin(a) * h * 0.5f;
            const float len = rng.Uniform(30, 80);
            // The streak points back toward the centre, with up to ±0.4 rad of jitter, and runs
            // 30–80 pixels.
            const float dir = a + kPi + rng.Uniform(-0.4f, 0.4f);
            Line(canvas, x, y, x + len * std::cos(dir), y + len * std::sin(dir), 3.0f, 0xC0FFFFFF);
            // A 14-pixel twig branches 0.8 rad off each streak at its midpoint.
            Line(canvas, x + len * 0.5f * std::cos(dir), y + len * 0.5f * std::sin(dir),
                 x + len * 0.5f * std::cos(dir) + 14 * std::cos(dir + 0.8f),
                 y + len * 0.5f * std::sin(dir) + 14 * std::sin(dir + 0.8f), 2.0f, 0xB0FFFFFF);
        }
        Stroke(canvas, Path().RoundRect(3, 3, w - 6, h - 6, 40), 4.0f, 0xE0E0F8FF);
    }
}

namespace {

// The arms of a snowflake round (cx, cy), r long, each with two pairs of branches.
Path FlakeArms(float cx, float cy, float r) {
    Path arms;
    for (int i = 0; i < 6; ++i) {
        // Six arms 60° apart. Angle 0 points straight up, because the y step is minus the cosine.
        const float a = kPi * static_cast<float>(i) / 3.0f;
        const float dx = std::sin(a);
        const float dy = -std::cos(a);
        arms.MoveTo(cx, cy).LineTo(cx + dx * r, cy + dy * r);
        // Each arm carries branches at 45% and 70% of its length, one on each side at ±0.6 rad,
        // each 0.28 of the arm long.
        for (const float t : {0.45f, 0.7f}) {
            const float bx = cx + dx * r * t;
            const float by = cy + dy * r * t;
            for (const float turn : {-0.6f, 0.6f}) {
                const float ba = a + turn;
                // Every arm and branch starts its own subpath with MoveTo, so stroking the path
                // draws separate segments and no joining lines.
                arms.MoveTo(bx, by).LineTo(bx + std::sin(ba) * r * 0.28f,
                                           by - std::cos(ba) * r * 0.28f);
            }
        }
    }
    return arms;
}

}  // namespace

// The picture at the heart of a bonus's frame, which its effect grows out of the frame's middle:
// for the clean bonus a gleam of suds in the soap splash, for the ice bonus a frosty snowflake.
// Both are soft all round, with no dark outline, and fade out before the picture's edge, so
// that the effect never shows an edge, a step or a cut point.
void Burst(Canvas& canvas, SceneArgs& args) {
    // The fill colour's default depends on kind, so the kind is read first.
    const std::string kind = args.Word("kind", "soap frost");
    const uint32_t fill = args.Color("fill", kind == "soap" ? 0xFF90D4FF : 0xFFE8F8FF);
    // Nothing is drawn if the arguments have not come out Ok.
    if (!args.Ok()) {
        return;
    }
    const float w = W(canvas);
    const float h = H(canvas);
    const float cx = w / 2;
    const float cy = h / 2;
    // The room to the edge, the softened rims included.
    const float r = std::min(w, h) / 2 - 8;
    // Glow and core are drawn on canvases of their own, the same size as the picture. That way
    // each can be blurred by its own amount before being laid onto the picture, glow first and
    // core over it.
    Canvas glow(canvas.Width(), canvas.Height());
    Canvas core(canvas.Width(), canvas.Height());
    if (kind == "soap") {
        // A haze of soapy water, a star of suds whose points fade out into it and a bright
        // middle, with soap bubbles drifting round it as on the frame.
        Fill(glow, Path().Circle(cx, cy, r * 0.9f),
             Brush::Radial({cx, cy}, r * 0.9f, WithAlpha(Lighter(fill, 0.5f), 0.7f),
                           WithAlpha(fill, 0.0f)));
        // Both this star and the core's star below have 8 points. This one gets an extra kPi/8,
        // half the π/4 between its points, and reaches further out, to 0.95·r against 0.8·r.
        Fill(glow, Art::Star(cx, cy, r * 0.95f, r * 0.42f, 8, kPi / 8),
             Brush::Radial({cx, cy}, r * 0.95f, WithAlpha(fill, 0.8f), WithAlpha(fill, 0.0f)));
        Fill(core, Art::Star(cx, cy, r * 0.8f, r * 0.3f, 8),
             Brush::Radial({cx, cy}, r * 0.8f, 0xF0FFFFFF, WithAlpha(Lighter(fill, 0.4f), 0.0f)));
        Fill(core, Path().Circle(cx, cy, r * 0.3f),
             Brush::Radial({cx, cy}, r * 0.3f, 0xFFFFFFFF, 0x00FFFFFF));
        // The glow is blurred more than the core, so the haze stays soft while the middle keeps a
        // brighter, firmer shape.
        Blur(glow, 4);
        Blur(core, 2);
        Art::Overlay(canvas, glow, 0, 0);
        Art::Overlay(canvas, core, 0, 0);
        // The bubbles are drawn after the overlays, straight onto the picture, so the blur does
        // not touch them.
        Art::Rng rng(7u);
        for (int i = 0; i < 7; ++i) {
            // Seven bubbles spaced round the middle with ±0.3 rad of jitter, at 55–75% of r, so
            // they drift inside the room left to the edge.
            const float a = 2 * kPi * static_cast<float>(i) / 7 + rng.Uniform(-0.3f, 0.3f);
            const float d = r * rng.Uniform(0.55f, 0.75f);
            const float br = rng.Uniform(3.5f, 7.0f);
            const float x = cx + std::cos(a) * d;
            const float y = cy + std::sin(a) * d;
            Fill(canvas, Path().Circle(x, y, br),
                 Brush::Radial({x, y}, br, 0x20E0F4FF, 0x90B0E0FF));
            Stroke(canvas, Path().Circle(x, y, br), 1.2f, 0xC0FFFFFF);
            Fill(canvas, Path().Ellipse(x - br * 0.35f, y - br * 0.4f, br * 0.25f, br * 0.15f),
                 0xD0FFFFFF);
        }
    } else {
        // Frost breathing out of a snowflake: a pale blue haze along its arms, the arms white.
        const float arm = r * 0.92f;
        Fill(glow, Path().Circle(cx, cy, r * 0.6f),
             Brush::Radial({cx, cy}, r * 0.6f, 0x90C8ECFF, 0x00C8ECFF));
        // The same arms are stroked twice: wide on the glow canvas for the haze, and less than
        // half as wide on the core for the white arms.
        Stroke(glow, FlakeArms(cx, cy, arm), arm * 0.2f, 0xA0A8DCF8, false);
        Stroke(core, FlakeArms(cx, cy, arm), arm * 0.09f, fill, false);
        Fill(core, Path().Circle(cx, cy, arm * 0.14f), fill);
        Blur(glow, 4);
        Blur(core, 1);
        Art::Overlay(canvas, glow, 0, 0);
        Art::Overlay(canvas, core, 0, 0);
    }
}

void Shelf(Canvas& canvas, SceneArgs& args) {
    const uint32_t wood = args.Color("fill", 0xFF6A4630);
    const float w = W(canvas);
    const float h = H(canvas);
    Fill(canvas, Path().Rect(0, 0, w, h),
         Brush::Linear({0, 0}, Lighter(wood, 0.15f), {0, h}, Darker(wood, 0.3f)));
    // The grain band is inset 4 pixels from the top and bottom, clear of the lip and the shadow.
    // The fixed seed 21 gives every shelf the same grain.
    Grain(canvas, {0, 4, w, h - 8}, wood, 21);
    // A bright 4-pixel lip along the top edge, then a 3-pixel dark strip along the bottom as the
    // shadow under the shelf.
    Fill(canvas, Path().Rect(0, 0, w, 4),
         Brush::Linear({0, 0}, Lighter(wood, 0.45f), {0, 4}, Lighter(wood, 0.1f)));
    Fill(canvas, Path().Rect(0, h - 3, w, 3), 0x80000000);
}

}  // namespace ContentGen::Scenes
