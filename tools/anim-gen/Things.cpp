// The room and the things of the scene: floor and back wall, the wall sign, the work tables and
// their dirt, the machines, the bar and the guests' tables, shadows, money, and the bubbles and
// gauges above people's heads. A sequence's frames differ as its animation does (steam rising,
// a lid opening, a clock filling).
#include <algorithm>
#include <cmath>

#include "CafeFloors.h"
#include "Drawing.h"

namespace AnimGen {

namespace {

using ContentGen::Box;
using ContentGen::Canvas;
using ContentGen::Darker;
using ContentGen::Lighter;
using ContentGen::Path;
using ContentGen::Vec2;
using ContentGen::WithAlpha;

using ContentGen::kPi;

void Shaded(Canvas& c, const Path& path, uint32_t color, float shade = 0.22f, float ink = 1.0f) {
    ContentGen::FillShaded(c, path, color, shade);
    if (ink > 0.0f) {
        ContentGen::Stroke(c, path, ink, Darker(color, 0.5f));
    }
}

void Disc(Canvas& c, float x, float y, float r, uint32_t color) {
    Path path;
    path.Circle(x, y, r);
    ContentGen::Fill(c, path, color);
}

// How far the sequence has come: 0 at the first frame, 1 at the last.
float Progress(const Picture& p) {
    return p.mFrames > 1 ? static_cast<float>(p.mFrame) / static_cast<float>(p.mFrames - 1) : 0.0f;
}

Path Star(Vec2 c, float outer, float inner, int points) {
    std::vector<Vec2> star;
    for (int i = 0; i < points * 2; ++i) {
        const float a = -kPi / 2.0f + kPi * static_cast<float>(i) / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        star.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    Path path;
    path.Polygon(star);
    return path;
}

void Sparkle(Canvas& c, Vec2 at, float size, uint32_t color) {
    ContentGen::Fill(c, Star(at, size, size * 0.28f, 4), color);
}

Path Heart(Vec2 at, float s) {
    Path heart;
    heart.MoveTo(at.x, at.y + s * 1.6f)
        .CubicTo(at.x - s * 2.2f, at.y + s * 0.2f, at.x - s * 1.2f, at.y - s * 1.4f, at.x,
                 at.y - s * 0.3f)
        .CubicTo(at.x + s * 1.2f, at.y - s * 1.4f, at.x + s * 2.2f, at.y + s * 0.2f, at.x,
                 at.y + s * 1.6f)
        .Close();
    return heart;
}

void Steam(Canvas& c, float x, float bottom, float height, float phase, float alpha) {
    for (int i = 0; i < 2; ++i) {
        const float dx = static_cast<float>(i) * 8.0f - 4.0f;
        const float wave = 3.0f * (i == 0 ? 1.0f : -1.0f) * (phase > 0.5f ? 1.0f : -1.0f);
        Path wisp;
        wisp.MoveTo(x + dx, bottom)
            .CubicTo(x + dx - wave, bottom - height * 0.35f, x + dx + wave, bottom - height * 0.65f,
                     x + dx, bottom - height);
        ContentGen::Stroke(c, wisp, 3.0f, WithAlpha(0xFFF4F4F8u, alpha), false);
    }
}

// --- the room ---

void DrawTiles(Canvas& c, const CafeLook& look, float top) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    // The grout (or the gaps between boards) under the tiles.
    Path under;
    under.Rect(0.0f, top, w, h - top);
    ContentGen::Fill(c, under, Darker(look.mFloorB, 0.3f));
    if (look.mTiles == 1) {
        // Wooden boards in staggered lengths.
        const float board = 22.0f;
        for (int row = 0; top + static_cast<float>(row) * board < h; ++row) {
            const float y = top + static_cast<float>(row) * board;
            const float offset = static_cast<float>((row * 97) % 160);
            for (float x = -offset; x < w; x += 160.0f) {
                Path plank;
                plank.Rect(x + 1.0f, y + 1.0f, 158.0f, board - 2.0f);
                const uint32_t tone = ContentGen::Mix(
                    look.mFloorA, look.mFloorB,
                    static_cast<float>((row * 7 + static_cast<int>(x + offset) / 160 * 3) % 5) /
                        5.0f);
                ContentGen::Fill(c, plank,
                                 ContentGen::Brush::Linear({x, y}, Lighter(tone, 0.08f),
                                                           {x, y + board}, Darker(tone, 0.08f)));
            }
        }
        return;
    }
    const float size = look.mTiles == 2 ? 48.0f : 64.0f;
    for (int row = 0; top + static_cast<float>(row) * size < h; ++row) {
        for (int col = 0; static_cast<float>(col) * size < w; ++col) {
            const float x = static_cast<float>(col) * size;
            const float y = top + static_cast<float>(row) * size;
            const uint32_t tone = (row + col) % 2 == 0 ? look.mFloorA : look.mFloorB;
            Path tile;
            if (look.mTiles == 2) {
                tile.Polygon({{x + size / 2.0f, y},
                              {x + size, y + size / 2.0f},
                              {x + size / 2.0f, y + size},
                              {x, y + size / 2.0f}});
                Path under;
                under.Rect(x, y, size, size);
                ContentGen::Fill(c, under, (row + col) % 2 == 0 ? look.mFloorB : look.mFloorA);
            } else {
                tile.RoundRect(x + 1.0f, y + 1.0f, size - 2.0f, size - 2.0f, 3.0f);
            }
            ContentGen::Fill(c, tile,
                             ContentGen::Brush::Linear({x, y}, Lighter(tone, 0.1f),
                                                       {x + size, y + size}, Darker(tone, 0.06f)));
        }
    }
}

void DrawWindow(Canvas& c, const CafeLook& look, float x, float y, float w, float h) {
    Path frame;
    frame.RoundRect(x - 5.0f, y - 5.0f, w + 10.0f, h + 10.0f, 4.0f);
    Shaded(c, frame, look.mWood, 0.2f);
    Path glass;
    glass.Rect(x, y, w, h);
    ContentGen::Fill(c, glass,
                     ContentGen::Brush::Linear({x, y}, 0xFF9CD4F4u, {x, y + h}, 0xFFE4F4FCu));
    // Roofs across the street.
    Path roofs;
    roofs.Polygon({{x, y + h},
                   {x, y + h * 0.6f},
                   {x + w * 0.3f, y + h * 0.45f},
                   {x + w * 0.55f, y + h * 0.62f},
                   {x + w * 0.8f, y + h * 0.5f},
                   {x + w, y + h * 0.58f},
                   {x + w, y + h}});
    ContentGen::Fill(c, roofs, 0xFFB88A78u);
    ContentGen::Line(c, x + w / 2.0f, y, x + w / 2.0f, y + h, 4.0f, look.mWood);
    ContentGen::Line(c, x, y + h / 2.0f, x + w, y + h / 2.0f, 4.0f, look.mWood);
    for (float side : {0.0f, 1.0f}) {
        Path curtain;
        const float cx = side == 0.0f ? x - 8.0f : x + w + 8.0f;
        const float dir = side == 0.0f ? 1.0f : -1.0f;
        curtain.MoveTo(cx, y - 8.0f)
            .LineTo(cx + dir * 24.0f, y - 8.0f)
            .QuadTo(cx + dir * 8.0f, y + h * 0.5f, cx + dir * 14.0f, y + h + 8.0f)
            .LineTo(cx, y + h + 8.0f)
            .Close();
        Shaded(c, curtain, look.mAccent, 0.25f);
    }
}

void DrawShelf(Canvas& c, const CafeLook& look, float x, float y) {
    Path board;
    board.RoundRect(x, y, 150.0f, 8.0f, 2.0f);
    Shaded(c, board, look.mWood);
    const uint32_t jars[] = {0xFFE8B040u, 0xFFC86040u, 0xFF7AA848u, 0xFFE8E0C8u};
    for (int i = 0; i < 4; ++i) {
        const float jx = x + 10.0f + static_cast<float>(i) * 36.0f;
        Path jar;
        jar.RoundRect(jx, y - 30.0f, 24.0f, 30.0f, 6.0f);
        ContentGen::Fill(
            c, jar,
            ContentGen::Brush::Linear({jx, y - 30.0f}, 0xD0F0F8FCu, {jx + 24.0f, y}, 0xC0B8D0E0u));
        Path fill;
        fill.RoundRect(jx + 3.0f, y - 18.0f, 18.0f, 16.0f, 4.0f);
        ContentGen::Fill(c, fill, jars[i]);
        Path lid;
        lid.RoundRect(jx + 2.0f, y - 35.0f, 20.0f, 6.0f, 2.0f);
        Shaded(c, lid, look.mAccent, 0.2f, 0.8f);
    }
}

// The lamps that the decor's upgrade brings, drawn in the decor's "lamps" part: a frame as wide
// as the screen whose top row is the top of the wall (screen row 110). Each cafe hangs them where
// no bubble, gauge or check mark and not the menu button come (the sample's layout test holds
// where they stand): the first cafe two brass lamps on the wall, beside the window and beside the
// menu board; the garden cafe lanterns in its two trees; the grand cafe a string of bright bulbs
// along the top of its menu board and window. The plain looks have none.
constexpr float kWallTop = 110.0f;

// A brass wall lamp on the wall at x: a back plate, an arm and a tulip shade that glows.
void DrawWallLamp(Canvas& c, const CafeLook& look, float x) {
    Path plate;
    plate.RoundRect(x - 4.0f, 128.0f - kWallTop, 8.0f, 16.0f, 3.0f);
    Shaded(c, plate, 0xFFC89838u, 0.3f);
    ContentGen::Line(c, x, 140.0f - kWallTop, x, 130.0f - kWallTop, 2.0f, 0xFF8A6420u);
    Path glow;
    glow.Circle(x, 128.0f - kWallTop, 11.0f);
    ContentGen::Fill(
        c, glow,
        ContentGen::Brush::Radial({x, 128.0f - kWallTop}, 11.0f, 0xA0FFF0B0u, 0x00FFF0B0u));
    Path shade;
    shade.Polygon({{x - 4.0f, 132.0f - kWallTop},
                   {x + 4.0f, 132.0f - kWallTop},
                   {x + 9.0f, 120.0f - kWallTop},
                   {x - 9.0f, 120.0f - kWallTop}});
    Shaded(c, shade, look.mAccent, 0.3f);
    Disc(c, x, 120.0f - kWallTop, 3.0f, 0xFFFFF4C8u);
}

// A paper lantern hanging from a branch at x, its cord from y.
void DrawLantern(Canvas& c, float x, float y, uint32_t color) {
    ContentGen::Line(c, x, y - 6.0f - kWallTop, x, y - 3.0f - kWallTop, 1.0f, 0xFF403020u);
    Path glow;
    glow.Circle(x, y + 3.0f - kWallTop, 8.0f);
    ContentGen::Fill(
        c, glow,
        ContentGen::Brush::Radial({x, y + 3.0f - kWallTop}, 8.0f, 0x90FFE8A0u, 0x00FFE8A0u));
    Path body;
    body.Ellipse(x, y + 3.0f - kWallTop, 4.5f, 6.0f);
    Shaded(c, body, color, 0.3f);
    ContentGen::Line(c, x - 3.0f, y - 3.0f - kWallTop, x + 3.0f, y - 3.0f - kWallTop, 1.5f,
                     0xFF403020u);
}

// A wire of bulbs sagging between x0 and x1 along the top of the wall.
void DrawBulbString(Canvas& c, float x0, float x1) {
    const float top = 111.0f - kWallTop;
    const float sag = 3.0f;
    const int bulbs = static_cast<int>((x1 - x0) / 20.0f);
    Path wire;
    wire.MoveTo(x0, top).QuadTo((x0 + x1) / 2.0f, top + 2.0f * sag, x1, top);
    ContentGen::Stroke(c, wire, 1.0f, 0xFF303030u, false);
    for (int i = 0; i <= bulbs; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(bulbs);
        const float x = x0 + (x1 - x0) * t;
        const float y = top + 4.0f * sag * t * (1.0f - t) + 4.0f;
        Path glow;
        glow.Circle(x, y, 6.0f);
        ContentGen::Fill(c, glow,
                         ContentGen::Brush::Radial({x, y}, 6.0f, 0xC0FFF8D0u, 0x00FFF8D0u));
        Disc(c, x, y, 2.5f, 0xFFFFFCE8u);
    }
}

void DrawLamps(Canvas& c, const CafeLook& look, const std::string& skin) {
    if (!look.mUpgraded) {
        return;
    }
    if (skin.rfind("cafe2", 0) == 0) {
        // Two or three lanterns in each tree's crown (the trees of the room's picture).
        DrawLantern(c, 150.0f, 196.0f, 0xFFE86040u);
        DrawLantern(c, 180.0f, 192.0f, 0xFFF0B040u);
        DrawLantern(c, 165.0f, 176.0f, 0xFFE8D050u);
        DrawLantern(c, 980.0f, 202.0f, 0xFFF0B040u);
        DrawLantern(c, 1004.0f, 200.0f, 0xFFE86040u);
        return;
    }
    if (skin.rfind("cafe3", 0) == 0) {
        // Over the menu board and the window of the grand cafe's scene.
        DrawBulbString(c, 166.0f, 406.0f);
        return;
    }
    DrawWallLamp(c, look, 152.0f);
    DrawWallLamp(c, look, 888.0f);
}

// A leafy tree in a pot standing on the floor at x, its crown of the radius above a trunk; the
// crown is a cluster of shaded clumps, the lower ones darker, lit from the upper left. The pot
// is a terracotta tub with a rim, as wide as the crown's radius and three quarters as tall.
void DrawPottedTree(Canvas& c, float x, float ground, float radius) {
    ContentGen::SoftShadow(c, x, ground, radius * 0.6f, 4.0f, 0.4f);
    const float potTop = ground - radius * 0.75f;
    const float crownY = potTop - radius * 1.25f;
    Path trunk;
    trunk.Polygon({{x - radius * 0.12f, potTop + 2.0f},
                   {x - radius * 0.07f, crownY + radius * 0.6f},
                   {x + radius * 0.07f, crownY + radius * 0.6f},
                   {x + radius * 0.12f, potTop + 2.0f}});
    Shaded(c, trunk, 0xFF7A5434u, 0.3f, 1.0f);
    Path pot;
    pot.Polygon({{x - radius * 0.45f, potTop + radius * 0.15f},
                 {x + radius * 0.45f, potTop + radius * 0.15f},
                 {x + radius * 0.34f, ground},
                 {x - radius * 0.34f, ground}});
    Shaded(c, pot, 0xFFC0643Cu, 0.3f, 1.0f);
    Path rim;
    rim.RoundRect(x - radius * 0.52f, potTop, radius * 1.04f, radius * 0.2f, 2.0f);
    Shaded(c, rim, 0xFFD07850u, 0.3f, 1.0f);
    // Clumps as (x, y, radius) in parts of the crown's radius, back to front.
    struct Clump {
        float x, y, r;
    };
    constexpr Clump kClumps[] = {{-0.5f, 0.3f, 0.5f},  {0.5f, 0.3f, 0.5f},    {0.0f, -0.35f, 0.6f},
                                 {-0.3f, -0.1f, 0.5f}, {0.35f, -0.05f, 0.5f}, {0.0f, 0.35f, 0.5f}};
    for (const Clump& clump : kClumps) {
        Path leaves;
        leaves.Circle(x + clump.x * radius, crownY + clump.y * radius, clump.r * radius);
        const uint32_t green = clump.y > 0.2f ? 0xFF3E7A36u : 0xFF4E9A44u;
        Shaded(c, leaves, green, 0.3f, 0.8f);
    }
    for (const Clump& clump : kClumps) {
        Disc(c, x + (clump.x - 0.15f * clump.r) * radius,
             crownY + (clump.y - 0.2f * clump.r) * radius, clump.r * radius * 0.35f, 0x3CE8F8B0u);
    }
}

// --- the things ---

void DrawSign(Canvas& c, const CafeLook& look) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    Path frame;
    frame.RoundRect(2.0f, 6.0f, w - 4.0f, h - 10.0f, 8.0f);
    Shaded(c, frame, look.mUpgraded ? 0xFFD8A830u : look.mWood, 0.3f);
    Path board;
    board.RoundRect(9.0f, 13.0f, w - 18.0f, h - 24.0f, 5.0f);
    const uint32_t boardColor = Darker(look.mAccent, look.mUpgraded ? 0.45f : 0.7f);
    ContentGen::Fill(
        c, board,
        ContentGen::Brush::Radial({w / 2.0f, h / 2.0f}, w / 1.6f, Lighter(boardColor, 0.12f),
                                  Darker(boardColor, 0.2f)));
    // The cafe's wares drawn on the board.
    const float s = h - 40.0f;
    const std::string wares = look.mWares;
    ContentGen::DrawProduct(c, wares.substr(0, 4), {18.0f, 22.0f, s, s});
    ContentGen::DrawProduct(c, wares.substr(4, 4),
                            {w / 2.0f - (s + 8.0f) / 2.0f, 18.0f, s + 8.0f, s + 8.0f});
    ContentGen::DrawProduct(c, wares.substr(8, 4), {w - 18.0f - s, 22.0f, s, s});
    for (float x : {20.0f, w - 20.0f}) {
        Sparkle(c, {x, 20.0f}, 4.0f, 0xFFFFF0A0u);
    }
    ContentGen::Line(c, 24.0f, h - 17.0f, w - 24.0f, h - 17.0f, 1.5f, 0xC0F0F0E8u);
}

void DrawWorkTable(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f, 6.0f, 0.35f);
    Path front;
    front.RoundRect(6.0f, 22.0f, w - 12.0f, h - 28.0f, 3.0f);
    Shaded(c, front, 0xFFB07A4Au, 0.25f);
    for (float x : {w / 3.0f, 2.0f * w / 3.0f}) {
        ContentGen::Line(c, x, 28.0f, x, h - 10.0f, 1.5f, 0xFF80542Eu);
    }
    for (float x : {w / 6.0f, w / 2.0f, 5.0f * w / 6.0f}) {
        Disc(c, x, 40.0f, 2.2f, 0xFFD8C090u);
    }
    Path top;
    top.RoundRect(1.0f, 8.0f, w - 2.0f, 18.0f, 4.0f);
    ContentGen::Fill(c, top,
                     ContentGen::Brush::Linear({0, 8.0f}, 0xFFF0ECE4u, {0, 26.0f}, 0xFFC8C2B8u));
    ContentGen::Stroke(c, top, 1.0f, 0xFF8A847Au);
    Path board;
    board.RoundRect(w * 0.58f, 10.0f, w * 0.3f, 10.0f, 3.0f);
    Shaded(c, board, 0xFFD8A868u, 0.15f, 0.8f);
}

void DrawSoiling(Canvas& c, const std::string& part) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    if (part == "soiling_floor01") {
        Path puddle;
        puddle.MoveTo(4.0f, h * 0.6f)
            .CubicTo(6.0f, 1.0f, w * 0.45f, 0.0f, w * 0.55f, 3.0f)
            .CubicTo(w * 0.8f, 1.0f, w - 2.0f, h * 0.3f, w - 5.0f, h * 0.65f)
            .CubicTo(w * 0.7f, h - 1.0f, w * 0.3f, h, 4.0f, h * 0.6f)
            .Close();
        ContentGen::Fill(
            c, puddle,
            ContentGen::Brush::Radial({w * 0.4f, h * 0.4f}, w * 0.5f, 0xC0A06A38u, 0xB0704420u));
        Disc(c, w * 0.35f, h * 0.35f, 2.0f, 0x80FFFFFFu);
        return;
    }
    const int kind = part.back() - '0';
    if (kind == 1) {
        // Rings left by cups and a spill.
        for (const Vec2& ring : {Vec2{11.0f, 10.0f}, Vec2{25.0f, 8.0f}}) {
            Path path;
            path.Ellipse(ring.x, ring.y, 7.0f, 4.5f);
            ContentGen::Stroke(c, path, 2.0f, 0xD07A4A22u);
        }
        Path spill;
        spill.Ellipse(30.0f, 14.0f, 7.0f, 4.0f);
        ContentGen::Fill(c, spill, 0xC0804C24u);
    } else if (kind == 2) {
        // Crumbs and a smear of jam.
        Path smear;
        smear.Ellipse(14.0f, 11.0f, 9.0f, 4.0f);
        ContentGen::Fill(c, smear, 0xD0C03048u);
        const Vec2 crumbs[] = {{26, 6}, {31, 12}, {22, 15}, {35, 7}, {6, 5}, {29, 16}};
        for (const Vec2& crumb : crumbs) {
            Disc(c, crumb.x, crumb.y, 1.8f, 0xFFD0A050u);
        }
    } else {
        // A spilled cup's brown splash with drops.
        Path splash;
        splash.MoveTo(6.0f, 12.0f)
            .CubicTo(6.0f, 2.0f, 20.0f, 6.0f, 24.0f, 3.0f)
            .CubicTo(34.0f, 2.0f, 36.0f, 12.0f, 30.0f, 16.0f)
            .CubicTo(20.0f, 19.0f, 8.0f, 19.0f, 6.0f, 12.0f)
            .Close();
        ContentGen::Fill(c, splash, 0xD05A3418u);
        Disc(c, 36.0f, 5.0f, 1.8f, 0xD05A3418u);
        Disc(c, 3.0f, 6.0f, 1.5f, 0xD05A3418u);
    }
}

void DrawCleaning(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float t = Progress(p);
    for (int i = 0; i < 5; ++i) {
        const float a = static_cast<float>(i) * 1.3f;
        const float r = 6.0f + 16.0f * t;
        const Vec2 at{w / 2.0f + r * std::cos(a), w / 2.0f + r * std::sin(a) * 0.8f - 8.0f * t};
        Path bubble;
        bubble.Circle(at.x, at.y, 3.0f + static_cast<float>(i % 3) * 1.5f);
        ContentGen::Fill(
            c, bubble,
            ContentGen::Brush::Radial({at.x - 1.0f, at.y - 1.0f}, 6.0f, 0xE0FFFFFFu, 0x6090C8F0u));
        ContentGen::Stroke(c, bubble, 0.8f, 0xC070A8D8u);
    }
    Sparkle(c, {w / 2.0f, w / 2.0f - 4.0f}, 8.0f + 8.0f * t, 0xF0FFFFFFu);
}

void DrawCheckmark(Canvas& c) {
    const float w = static_cast<float>(c.Width());
    Path tag;
    tag.MoveTo(w / 2.0f, 29.0f)
        .LineTo(w / 2.0f - 6.0f, 21.0f)
        .LineTo(w / 2.0f + 6.0f, 21.0f)
        .Close();
    tag.Circle(w / 2.0f, 12.0f, 11.0f);
    Shaded(c, tag, 0xFF38B050u, 0.3f);
    Path tick;
    tick.MoveTo(w / 2.0f - 5.5f, 12.0f)
        .LineTo(w / 2.0f - 1.5f, 16.0f)
        .LineTo(w / 2.0f + 6.0f, 7.0f);
    ContentGen::Stroke(c, tick, 3.0f, 0xFFFFFFFFu, false);
}

void DrawCoffeeMachine(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const bool working = p.mAnim == "activation";
    const float t = Progress(p);
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f - 4.0f, 5.0f, 0.35f);
    Path base;
    base.RoundRect(6.0f, h - 22.0f, w - 12.0f, 18.0f, 3.0f);
    Shaded(c, base, 0xFF606870u);
    Path body;
    body.RoundRect(10.0f, 36.0f, w - 20.0f, h - 62.0f, 8.0f);
    ContentGen::Fill(
        c, body, ContentGen::Brush::Linear({10.0f, 0}, 0xFFE8ECF0u, {w - 10.0f, 0}, 0xFF8C949Cu));
    ContentGen::Stroke(c, body, 1.2f, 0xFF50585Eu);
    Path head;
    head.RoundRect(14.0f, 40.0f, w - 28.0f, 16.0f, 4.0f);
    Shaded(c, head, 0xFFB82828u, 0.3f);
    // The gauge on the machine's upper right corner, above the puffs of steam that rise from
    // the cup (the game's steam effect), and the lamp that lights while the machine works.
    const float gaugeX = w - 22.0f, gaugeY = 35.0f;
    Path gauge;
    gauge.Circle(gaugeX, gaugeY, 6.5f);
    Shaded(c, gauge, 0xFFF8F8F0u, 0.1f);
    const float needle = working ? -2.4f + 1.6f * t : -2.4f;
    ContentGen::Line(c, gaugeX, gaugeY, gaugeX + 5.0f * std::cos(needle),
                     gaugeY + 5.0f * std::sin(needle), 1.2f, 0xFFC02020u);
    Disc(c, w - 20.0f, 62.0f, 3.0f, working ? 0xFF40F060u : 0xFF306040u);
    // The group head, the portafilter, the cup under the spout.
    Path group;
    group.RoundRect(w / 2.0f - 10.0f, 82.0f, 20.0f, 8.0f, 2.0f);
    Shaded(c, group, 0xFF404850u);
    ContentGen::Line(c, w / 2.0f + 10.0f, 86.0f, w / 2.0f + 26.0f, 88.0f, 4.0f, 0xFF202020u);
    ContentGen::DrawProduct(c, "0400", {w / 2.0f - 9.0f, h - 40.0f, 18.0f, 18.0f});
    if (working && t > 0.0f && t < 1.0f) {
        ContentGen::Line(c, w / 2.0f, 90.0f, w / 2.0f, h - 34.0f, 2.0f, 0xFF5A3010u);
    }
    // Cups warming on the top, and the steam.
    for (float x : {20.0f, 34.0f}) {
        Path cup;
        cup.RoundRect(x, 26.0f, 11.0f, 10.0f, 2.5f);
        Shaded(c, cup, 0xFFFFFFFFu, 0.15f, 0.8f);
    }
    Path wand;
    wand.MoveTo(w - 14.0f, 50.0f).LineTo(w - 8.0f, 58.0f).LineTo(w - 8.0f, 90.0f);
    ContentGen::Stroke(c, wand, 2.5f, 0xFF707880u, false);
    const float steam = working ? 0.5f + 0.5f * std::sin(kPi * t) : 0.35f;
    Steam(c, w - 34.0f, 24.0f, working ? 22.0f : 14.0f, static_cast<float>(p.mFrame % 2), steam);
    if (working) {
        Steam(c, w - 8.0f, 90.0f - 32.0f, 26.0f * (0.4f + t * 0.6f), t, 0.8f);
    }
}

void DrawPralineBox(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    float open = p.mAnim == "ready" ? 1.0f : p.mAnim == "idle" ? 0.0f : Progress(p);
    if (p.mAnim == "deactivation") {
        open = 1.0f - open;
    }
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f - 4.0f, 5.0f, 0.35f);
    Path box;
    box.RoundRect(6.0f, h - 32.0f, w - 12.0f, 28.0f, 4.0f);
    Shaded(c, box, 0xFF8A2838u, 0.3f);
    if (open > 0.3f) {
        for (int i = 0; i < 3; ++i) {
            ContentGen::DrawProduct(
                c, i == 1 ? "0500" : "0500",
                {10.0f + static_cast<float>(i) * 17.0f, h - 44.0f, 18.0f, 18.0f});
        }
    }
    // The lid: lying on the box when closed, lifted and tilted as it opens.
    const float lift = open * 22.0f;
    Path lid;
    lid.RoundRect(3.0f, h - 40.0f - lift, w - 6.0f, 12.0f, 4.0f);
    Shaded(c, lid, 0xFFA83448u, 0.3f);
    ContentGen::Line(c, w / 2.0f, h - 40.0f - lift, w / 2.0f, h - 28.0f - lift, 4.0f, 0xFFF0C840u);
    if (open < 0.3f) {
        ContentGen::Line(c, w / 2.0f, h - 28.0f, w / 2.0f, h - 4.0f, 4.0f, 0xFFF0C840u);
    }
    ContentGen::Fill(c, Heart({w / 2.0f, h - 44.0f - lift}, 3.5f), 0xFFF0C840u);
    if (p.mAnim == "ready") {
        Sparkle(c, {10.0f, 10.0f + static_cast<float>(p.mFrame) * 3.0f}, 5.0f, 0xFFFFF4B0u);
        Sparkle(c, {w - 10.0f, 14.0f - static_cast<float>(p.mFrame) * 3.0f}, 4.0f, 0xFFFFF4B0u);
    }
}

void DrawSuperJar(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f - 4.0f, 4.0f, 0.35f);
    const float glow = p.mAnim == "activation" ? Progress(p) : static_cast<float>(p.mFrame) * 0.3f;
    Path halo;
    halo.Circle(w / 2.0f, h - w / 2.0f - 6.0f, w / 2.0f);
    ContentGen::Fill(
        c, halo,
        ContentGen::Brush::Radial({w / 2.0f, h - w / 2.0f - 6.0f}, w / 2.0f,
                                  WithAlpha(0xFFFFE080u, 0.35f + 0.5f * glow), 0x00FFE080u));
    ContentGen::DrawProduct(c, "super", {2.0f, h - w - 2.0f, w - 4.0f, w - 4.0f});
    if (p.mAnim == "activation") {
        const float t = Progress(p);
        for (int i = 0; i < 4; ++i) {
            const float a = static_cast<float>(i) * kPi / 2.0f + 0.6f;
            Sparkle(c,
                    {w / 2.0f + (8.0f + 14.0f * t) * std::cos(a),
                     h / 2.0f - 6.0f + (8.0f + 14.0f * t) * std::sin(a)},
                    3.0f + 3.0f * t, 0xFFFFF8C0u);
        }
    }
}

void DrawWashStand(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const bool working = p.mAnim == "activation";
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f - 2.0f, 5.0f, 0.35f);
    Path cabinet;
    cabinet.RoundRect(6.0f, 48.0f, w - 12.0f, h - 52.0f, 3.0f);
    Shaded(c, cabinet, 0xFF5A8AB0u, 0.25f);
    ContentGen::Line(c, w / 2.0f, 56.0f, w / 2.0f, h - 10.0f, 1.2f, 0xFF3A6A90u);
    Disc(c, w / 2.0f - 5.0f, 72.0f, 1.8f, 0xFFE0E0E0u);
    Disc(c, w / 2.0f + 5.0f, 72.0f, 1.8f, 0xFFE0E0E0u);
    Path basin;
    basin.RoundRect(2.0f, 40.0f, w - 4.0f, 12.0f, 5.0f);
    ContentGen::Fill(c, basin,
                     ContentGen::Brush::Linear({0, 40.0f}, 0xFFF8FAFCu, {0, 52.0f}, 0xFFB8C4CCu));
    ContentGen::Stroke(c, basin, 1.0f, 0xFF7890A0u);
    Path tap;
    tap.MoveTo(w / 2.0f, 42.0f)
        .LineTo(w / 2.0f, 26.0f)
        .QuadTo(w / 2.0f, 20.0f, w / 2.0f + 8.0f, 22.0f)
        .LineTo(w / 2.0f + 10.0f, 30.0f);
    ContentGen::Stroke(c, tap, 3.0f, 0xFF98A4B0u, false);
    ContentGen::DrawProduct(c, "wash", {w - 24.0f, 24.0f, 20.0f, 20.0f});
    if (working) {
        const float t = Progress(p);
        ContentGen::Line(c, w / 2.0f + 10.0f, 32.0f, w / 2.0f + 10.0f, 44.0f, 2.0f, 0xC080C0F0u);
        for (int i = 0; i < 4; ++i) {
            const float x = 10.0f + static_cast<float>(i) * 11.0f;
            Path bubble;
            bubble.Circle(x, 40.0f - 14.0f * t - static_cast<float>(i % 2) * 5.0f,
                          3.0f + static_cast<float>(i % 2));
            ContentGen::Fill(c, bubble, 0xB0E8F4FFu);
            ContentGen::Stroke(c, bubble, 0.8f, 0xC070A8D8u);
        }
    }
}

void DrawTrashBin(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    ContentGen::SoftShadow(c, w / 2.0f, h - 4.0f, w / 2.0f - 4.0f, 4.0f, 0.35f);
    Path bin;
    bin.Polygon({{8.0f, 20.0f}, {w - 8.0f, 20.0f}, {w - 12.0f, h - 4.0f}, {12.0f, h - 4.0f}});
    Shaded(c, bin, 0xFF4A8A5Au, 0.3f);
    for (float x : {w / 2.0f - 9.0f, w / 2.0f, w / 2.0f + 9.0f}) {
        ContentGen::Line(c, x, 26.0f, x + (x - w / 2.0f) * 0.1f, h - 10.0f, 1.5f, 0xFF2E6A3Eu);
    }
    const float open = p.mAnim == "activation" ? std::sin(kPi * Progress(p)) : 0.0f;
    // The lid swings up about its back hinge.
    const float angle = open * 1.1f;
    const Vec2 hinge{w - 6.0f, 20.0f};
    auto rot = [&](float x, float y) {
        const float dx = x - hinge.x;
        const float dy = y - hinge.y;
        return Vec2{hinge.x + dx * std::cos(angle) - dy * std::sin(angle),
                    hinge.y + dx * std::sin(angle) + dy * std::cos(angle)};
    };
    Path lid;
    lid.Polygon({rot(4.0f, 12.0f), rot(w - 4.0f, 12.0f), rot(w - 4.0f, 20.0f), rot(4.0f, 20.0f)});
    Shaded(c, lid, 0xFF5AA06Au, 0.3f);
    if (open > 0.2f) {
        Path scrap;
        scrap.Ellipse(w / 2.0f - 4.0f, 14.0f + 10.0f * Progress(p), 5.0f, 4.0f);
        Shaded(c, scrap, 0xFFE8E0C8u, 0.2f);
    }
}

// The bar counter of one place, drawn whether or not a guest stands at it.
void DrawBarCounter(Canvas& c, const CafeLook& look) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    ContentGen::SoftShadow(c, w / 2.0f, h - 3.0f, w / 2.0f, 5.0f, 0.3f);
    Path front;
    front.Rect(3.0f, 14.0f, w - 6.0f, h - 17.0f);
    Shaded(c, front, look.mWood, 0.25f);
    for (float x = 18.0f; x < w - 10.0f; x += 24.0f) {
        Path panel;
        panel.RoundRect(x - 8.0f, 22.0f, 16.0f, h - 32.0f, 3.0f);
        ContentGen::Stroke(c, panel, 1.2f, Darker(look.mWood, 0.3f));
    }
    Path top;
    top.RoundRect(0.0f, 6.0f, w, 12.0f, 4.0f);
    ContentGen::Fill(c, top,
                     ContentGen::Brush::Linear({0, 6.0f}, Lighter(look.mWallTrim, 0.5f), {0, 18.0f},
                                               look.mWallTrim));
    ContentGen::Stroke(c, top, 1.0f, Darker(look.mWallTrim, 0.4f));
}

// The place laid on the counter for a guest: a napkin beside the guest, and a paper bag filled
// and folded while the place is packed. The frame matches the counter's, so that both stand on
// the same line.
void DrawBarSetting(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    Path napkin;
    napkin.Polygon({{w / 2.0f + 30.0f, 9.0f},
                    {w / 2.0f + 48.0f, 9.0f},
                    {w / 2.0f + 44.0f, 15.0f},
                    {w / 2.0f + 26.0f, 15.0f}});
    Shaded(c, napkin, 0xFFF4F0E4u, 0.15f);
    if (p.mAnim != "pack") {
        return;
    }
    const float t = Progress(p);
    Path bag;
    const float bh = 10.0f + 12.0f * std::min(1.0f, t * 2.0f);
    bag.RoundRect(w / 2.0f - 10.0f, 12.0f - bh, 20.0f, bh, 2.0f);
    Shaded(c, bag, 0xFFD8B080u, 0.2f);
    if (t > 0.6f) {
        Sparkle(c, {w / 2.0f + 14.0f, 2.0f + 4.0f}, 4.0f, 0xFFFFF4C0u);
    }
}

// The seats of a family table, from the table's foot point: two beside the table and two in
// front of it. The scenes sit the persons of a family on these same offsets (client_sitting_up
// parts), so every guest sits on a chair of its own table.
constexpr Vec2 kFamilySeats[] = {
    {-64.0f, -16.0f}, {64.0f, -16.0f}, {-44.0f, 28.0f}, {44.0f, 28.0f}};

// A chair whose legs stand on (x, footY), its back behind the guest who faces the room.
void DrawChair(Canvas& c, float x, float footY) {
    Path back;
    back.RoundRect(x - 12.0f, footY - 62.0f, 24.0f, 32.0f, 6.0f);
    Shaded(c, back, 0xFFA0643Cu);
    ContentGen::Line(c, x - 11.0f, footY - 26.0f, x - 12.0f, footY, 3.0f, 0xFF704428u);
    ContentGen::Line(c, x + 11.0f, footY - 26.0f, x + 12.0f, footY, 3.0f, 0xFF704428u);
    Path seat;
    seat.RoundRect(x - 15.0f, footY - 32.0f, 30.0f, 8.0f, 3.0f);
    Shaded(c, seat, 0xFFB8784Au);
}

// How far the table's frame reaches below its foot point, for the front chairs' legs and
// shadows: the manifest's offset of "client_table" is -(height - this).
constexpr float kTableFrameBelowFoot = 34.0f;

// The round table with its four chairs.
void DrawClientTable(Canvas& c, const Picture& p, const CafeLook& look) {
    const float w = static_cast<float>(c.Width());
    const float cx = w / 2.0f;
    const float foot = static_cast<float>(c.Height()) - kTableFrameBelowFoot;
    const float top = foot - 80.0f;  // the top of the 80 pixels the table itself stands in
    auto chairs = [&](bool front) {
        for (const Vec2& seat : kFamilySeats) {
            if ((seat.y > 0.0f) == front) {
                ContentGen::SoftShadow(c, cx + seat.x, foot + seat.y - 1.0f, 16.0f, 3.0f, 0.25f);
                DrawChair(c, cx + seat.x, foot + seat.y);
            }
        }
    };
    ContentGen::SoftShadow(c, cx, foot - 8.0f, 70.0f, 9.0f, 0.3f);
    chairs(false);
    ContentGen::Line(c, cx, top + 40.0f, cx, foot - 10.0f, 7.0f, 0xFF5A4030u);
    Path pedestal;
    pedestal.Ellipse(cx, foot - 9.0f, 18.0f, 4.0f);
    Shaded(c, pedestal, 0xFF5A4030u);
    Path cloth;
    cloth.Ellipse(cx, top + 34.0f, 50.0f, 18.0f);
    Path drape;
    drape.MoveTo(cx - 50.0f, top + 34.0f)
        .LineTo(cx - 48.0f, top + 48.0f)
        .QuadTo(cx, top + 60.0f, cx + 48.0f, top + 48.0f)
        .LineTo(cx + 50.0f, top + 34.0f)
        .Close();
    Shaded(c, drape, look.mAccent, 0.2f);
    ContentGen::Fill(
        c, cloth,
        ContentGen::Brush::Radial({cx - 12.0f, top + 28.0f}, 56.0f, 0xFFFFFFFFu, 0xFFDCD8D0u));
    ContentGen::Stroke(c, cloth, 1.0f, 0xFFA8A49Cu);
    Path vase;
    vase.RoundRect(cx - 3.0f, top + 20.0f, 6.0f, 12.0f, 2.0f);
    Shaded(c, vase, 0xFF70B0D0u, 0.2f, 0.7f);
    Disc(c, cx, top + 18.0f, 3.5f, look.mAccent);
    chairs(true);
    if (p.mAnim == "pack" && Progress(p) < 1.0f) {
        // The cleared table sparkles for a moment.
        const float t = Progress(p);
        Sparkle(c, {cx - 24.0f, top + 30.0f - 8.0f * t}, 4.0f + 3.0f * t, 0xFFFFF4C0u);
        Sparkle(c, {cx + 24.0f, top + 28.0f - 8.0f * t}, 3.0f + 3.0f * t, 0xFFFFF4C0u);
    }
}

void DrawMoney(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float t = Progress(p);
    const float rise = 12.0f * t;
    for (int i = 0; i < 3; ++i) {
        const float y = 30.0f - rise - static_cast<float>(i) * 5.0f;
        Path coin;
        coin.Ellipse(w / 2.0f + static_cast<float>(i % 2) * 3.0f - 1.5f, y, 10.0f, 4.0f);
        Shaded(c, coin, 0xFFF0C030u, 0.3f);
    }
    Path face;
    face.Circle(w / 2.0f, 14.0f - rise, 8.0f);
    Shaded(c, face, 0xFFF6CC40u, 0.3f);
    ContentGen::Line(c, w / 2.0f, 9.0f - rise, w / 2.0f, 19.0f - rise, 2.0f, 0xFFB08010u);
    Sparkle(c, {w / 2.0f + 10.0f, 8.0f - rise}, 3.0f, 0xFFFFFFFFu);
}

// --- the indicators ---

void DrawBubble(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const std::string& a = p.mAnim;
    const bool active = a.size() > 7 && a.substr(a.size() - 7) == "_active";
    const std::string style = active ? a.substr(0, a.size() - 7) : a;
    uint32_t fill = 0xFFFFFFFFu;
    uint32_t rim = 0xFF7A7A86u;
    if (style == "aggro") {
        fill = 0xFFFFE0DCu;
        rim = 0xFFD02828u;
    } else if (style == "worker") {
        fill = 0xFFFFF6E0u;
        rim = 0xFFB08840u;
    } else if (style == "broken") {
        fill = 0xFFE4E6EAu;
        rim = 0xFF50565Eu;
    } else if (style == "multi_client") {
        rim = 0xFF3A78C8u;
    }
    if (active) {
        rim = 0xFFF0A800u;
        Path glow;
        glow.RoundRect(1.0f, 1.0f, w - 2.0f, h - 12.0f, 16.0f);
        ContentGen::Stroke(c, glow, 3.0f, 0x90FFE060u);
    }
    Path bubble;
    if (style == "aggro") {
        // Spiky: the guest is shouting.
        std::vector<Vec2> spikes;
        for (int i = 0; i < 24; ++i) {
            const float ang = 2.0f * kPi * static_cast<float>(i) / 24.0f;
            const float r = i % 2 == 0 ? 1.0f : 0.86f;
            spikes.push_back(
                {w / 2.0f + (w / 2.0f - 2.0f) * r * std::cos(ang),
                 (h - 10.0f) / 2.0f + ((h - 10.0f) / 2.0f - 1.0f) * r * std::sin(ang)});
        }
        bubble.Polygon(spikes);
    } else {
        bubble.RoundRect(4.0f, 3.0f, w - 8.0f, h - 16.0f, 14.0f);
    }
    if (style == "worker") {
        // A thought bubble's trail of small circles.
        bubble.Circle(14.0f, h - 8.0f, 4.0f);
        bubble.Circle(8.0f, h - 3.0f, 2.5f);
    } else {
        bubble.Polygon({{16.0f, h - 16.0f}, {32.0f, h - 16.0f}, {12.0f, h - 1.0f}});
    }
    ContentGen::Fill(c, bubble,
                     ContentGen::Brush::Linear({0, 0}, fill, {0, h}, Darker(fill, 0.08f)));
    ContentGen::Stroke(c, bubble, active ? 2.5f : 1.5f, rim);
    if (style == "multi_client") {
        // Two small heads: an order for the whole family.
        for (float x : {w - 16.0f, w - 9.0f}) {
            Disc(c, x, 10.0f, 3.2f, rim);
        }
    } else if (style == "broken") {
        Path bolt;
        bolt.Polygon({{w - 14.0f, 6.0f},
                      {w - 9.0f, 6.0f},
                      {w - 12.0f, 11.0f},
                      {w - 8.0f, 11.0f},
                      {w - 15.0f, 20.0f},
                      {w - 13.0f, 13.0f},
                      {w - 16.0f, 13.0f}});
        ContentGen::Fill(c, bolt, 0xFFF0B020u);
    }
}

void DrawClockFace(Canvas& c, float cx, float cy, float r, float filled) {
    Path face;
    face.Circle(cx, cy, r);
    Shaded(c, face, 0xFFFFFFFFu, 0.1f, 0.0f);
    if (filled > 0.0f) {
        Path pie;
        pie.MoveTo(cx, cy)
            .Arc(cx, cy, r - 2.0f, r - 2.0f, -kPi / 2.0f, -kPi / 2.0f + 2.0f * kPi * filled)
            .Close();
        ContentGen::Fill(c, pie, 0xFF58C060u);
    }
    ContentGen::Stroke(c, face, 2.0f, 0xFF505866u);
    const float hand = -kPi / 2.0f + 2.0f * kPi * filled;
    ContentGen::Line(c, cx, cy, cx + (r - 4.0f) * std::cos(hand), cy + (r - 4.0f) * std::sin(hand),
                     1.8f, 0xFF303040u);
    Disc(c, cx, cy, 2.0f, 0xFF303040u);
}

void DrawSmiley(Canvas& c, float cx, float cy, float r, const std::string& mood);

void DrawProduction(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const std::string& a = p.mAnim;
    if (a == "working") {
        DrawClockFace(c, w / 2.0f, w / 2.0f, w / 2.0f - 6.0f,
                      static_cast<float>(p.mFrame + 1) / static_cast<float>(p.mFrames));
    } else if (a == "ready") {
        // A bell: the product is ready to be picked up.
        Path bell;
        bell.MoveTo(10.0f, 34.0f)
            .QuadTo(12.0f, 12.0f, w / 2.0f, 12.0f)
            .QuadTo(w - 12.0f, 12.0f, w - 10.0f, 34.0f)
            .Close();
        bell.RoundRect(8.0f, 33.0f, w - 16.0f, 5.0f, 2.0f);
        Shaded(c, bell, 0xFFF0C030u, 0.3f);
        Disc(c, w / 2.0f, 10.0f, 3.0f, 0xFFD0A020u);
        for (float s : {-1.0f, 1.0f}) {
            const float off = p.mFrame == 0 ? 0.0f : 2.0f;
            ContentGen::Line(c, w / 2.0f + s * (w / 2.0f - 4.0f - off), 14.0f,
                             w / 2.0f + s * (w / 2.0f - 1.0f - off), 8.0f, 2.0f, 0xFFF0C030u);
        }
    } else if (a == "think") {
        for (int i = 0; i < 3; ++i) {
            const float lift = i == p.mFrame || i == p.mFrame + 1 ? 3.0f : 0.0f;
            Disc(c, 12.0f + static_cast<float>(i) * 12.0f, w / 2.0f - lift, 4.5f, 0xFF6A7080u);
        }
    } else if (a == "scandal") {
        DrawSmiley(c, w / 2.0f, w / 2.0f + 2.0f, w / 2.0f - 6.0f,
                   p.mFrame == 0 ? "red" : "redshout");
    } else if (a == "broken") {
        // A spanner over a gear.
        Path gear = Star({w / 2.0f, w / 2.0f}, 17.0f, 13.0f, 8);
        gear.Circle(w / 2.0f, w / 2.0f, 5.0f);
        Shaded(c, gear, 0xFF8A94A0u, 0.3f);
        Disc(c, w / 2.0f, w / 2.0f, 5.0f, 0xFFFFFFFFu);
        const float tilt = p.mFrame == 0 ? 0.0f : 3.0f;
        ContentGen::Line(c, 12.0f, w - 12.0f + tilt, w - 16.0f, 16.0f - tilt, 5.0f, 0xFFC0C4CCu);
        Path jaw;
        jaw.Circle(w - 14.0f, 14.0f - tilt, 6.0f);
        jaw.Circle(w - 10.0f, 10.0f - tilt, 3.2f);
        ContentGen::Fill(c, jaw, 0xFFC0C4CCu);
    }
}

void DrawSmiley(Canvas& c, float cx, float cy, float r, const std::string& mood) {
    const bool freeze = mood.find("freeze") != std::string::npos;
    const bool red = mood.find("red") != std::string::npos;
    const bool yellow = mood.find("yellow") != std::string::npos;
    const uint32_t color = freeze   ? 0xFF88C8F0u
                           : red    ? 0xFFE84838u
                           : yellow ? 0xFFF4C830u
                                    : 0xFF58C058u;
    Path face;
    face.Circle(cx, cy, r);
    ContentGen::Fill(c, face,
                     ContentGen::Brush::Radial({cx - r * 0.35f, cy - r * 0.35f}, r * 1.6f,
                                               Lighter(color, 0.35f), Darker(color, 0.15f)));
    ContentGen::Stroke(c, face, std::max(1.0f, r * 0.1f), Darker(color, 0.5f));
    const uint32_t ink = 0xFF302020u;
    const float ey = cy - r * 0.2f;
    for (float s : {-1.0f, 1.0f}) {
        Path eye;
        eye.Ellipse(cx + s * r * 0.35f, ey, r * 0.11f, r * 0.18f);
        ContentGen::Fill(c, eye, ink);
        if (red) {
            ContentGen::Line(c, cx + s * r * 0.55f, ey - r * 0.42f, cx + s * r * 0.15f,
                             ey - r * 0.25f, r * 0.1f, ink);
        }
    }
    Path mouth;
    if (freeze) {
        mouth.MoveTo(cx - r * 0.4f, cy + r * 0.35f);
        for (int i = 1; i <= 4; ++i) {
            mouth.LineTo(cx - r * 0.4f + r * 0.2f * static_cast<float>(i),
                         cy + r * (i % 2 == 0 ? 0.35f : 0.25f));
        }
        ContentGen::Stroke(c, mouth, r * 0.09f, ink, false);
        Sparkle(c, {cx + r * 0.7f, cy - r * 0.7f}, r * 0.35f, 0xFFFFFFFFu);
    } else if (mood.find("shout") != std::string::npos) {
        mouth.Ellipse(cx, cy + r * 0.4f, r * 0.3f, r * 0.22f);
        ContentGen::Fill(c, mouth, 0xFF601010u);
    } else if (red || yellow) {
        if (red) {
            mouth.Arc(cx, cy + r * 0.6f, r * 0.38f, r * 0.25f, kPi * 1.15f, kPi * 1.85f);
        } else {
            mouth.MoveTo(cx - r * 0.35f, cy + r * 0.38f).LineTo(cx + r * 0.35f, cy + r * 0.38f);
        }
        ContentGen::Stroke(c, mouth, r * 0.1f, ink, false);
    } else {
        mouth.Arc(cx, cy + r * 0.1f, r * 0.45f, r * 0.4f, kPi * 0.15f, kPi * 0.85f);
        ContentGen::Stroke(c, mouth, r * 0.1f, ink, false);
    }
}

void DrawMood(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const bool vip = p.mAnim.rfind("vip_", 0) == 0;
    DrawSmiley(c, w / 2.0f, w / 2.0f + (vip ? 2.0f : 0.0f), w / 2.0f - (vip ? 3.0f : 1.5f),
               p.mAnim);
    if (vip) {
        // A small crown for the guest of honour.
        Path crown;
        crown.Polygon({{w / 2.0f - 7.0f, 6.0f},
                       {w / 2.0f - 7.0f, 0.5f},
                       {w / 2.0f - 3.5f, 3.5f},
                       {w / 2.0f, 0.0f},
                       {w / 2.0f + 3.5f, 3.5f},
                       {w / 2.0f + 7.0f, 0.5f},
                       {w / 2.0f + 7.0f, 6.0f}});
        Shaded(c, crown, 0xFFF0C020u, 0.3f, 0.8f);
    }
}

// A vertical gauge of points (the points count from the bottom); drawn white, since the game
// tints it with the mood's colour.
void DrawGauge(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const int total = p.mPart == "status_hp_worker" ? 12 : 6;
    const int points = std::atoi(p.mAnim.c_str() + 5);
    const float cell = h / static_cast<float>(total);
    for (int i = 0; i < total; ++i) {
        Path seg;
        seg.RoundRect(1.0f, h - cell * static_cast<float>(i + 1) + 0.5f, w - 2.0f, cell - 1.0f,
                      std::min(3.0f, cell / 3.0f));
        if (i < points) {
            ContentGen::Fill(c, seg,
                             ContentGen::Brush::Linear({0, 0}, 0xFFFFFFFFu, {w, 0}, 0xFFC8C8C8u));
        } else {
            ContentGen::Fill(c, seg, 0x40FFFFFFu);
        }
    }
}

void DrawGaugeBack(Canvas& c) {
    Path back;
    back.RoundRect(0.5f, 0.5f, static_cast<float>(c.Width()) - 1.0f,
                   static_cast<float>(c.Height()) - 1.0f, 4.0f);
    ContentGen::Fill(c, back, 0xC0202830u);
    ContentGen::Stroke(c, back, 1.0f, 0xFFF0F0F0u);
}

void DrawUpgradeBadge(Canvas& c, const Picture& p) {
    const float w = static_cast<float>(c.Width());
    if (p.mPart == "worker_upgrade_1") {
        const Path star = Star({w / 2.0f, w / 2.0f + 0.5f}, w / 2.0f - 0.5f, w / 4.5f, 5);
        Shaded(c, star, 0xFFF4C020u, 0.3f, 0.9f);
        return;
    }
    // A rosette with ribbons.
    Path ribbon;
    ribbon.Polygon({{w / 2.0f - 5.0f, w / 2.0f},
                    {w / 2.0f - 1.0f, w / 2.0f},
                    {w / 2.0f - 3.0f, w},
                    {w / 2.0f - 7.0f, w - 2.0f}});
    ribbon.Polygon({{w / 2.0f + 1.0f, w / 2.0f},
                    {w / 2.0f + 5.0f, w / 2.0f},
                    {w / 2.0f + 7.0f, w - 2.0f},
                    {w / 2.0f + 3.0f, w}});
    ContentGen::Fill(c, ribbon, 0xFFD83040u);
    Path rosette = Star({w / 2.0f, w / 2.0f - 2.0f}, w / 2.0f - 2.0f, w / 2.0f - 4.0f, 10);
    Shaded(c, rosette, 0xFF3A70D8u, 0.3f, 0.8f);
    Disc(c, w / 2.0f, w / 2.0f - 2.0f, w / 5.0f, 0xFFF4D040u);
}

void DrawShadow(Canvas& c, const Picture& p) {
    if (p.mAnim != "shadow") {
        return;  // no guest standing there: no shadow
    }
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    ContentGen::SoftShadow(c, w / 2.0f, h / 2.0f, w / 2.0f - 2.0f, h / 2.0f - 1.0f, 0.4f);
}

void DrawCrate(Canvas& c) {
    Path crate;
    crate.RoundRect(2.0f, 2.0f, static_cast<float>(c.Width()) - 4.0f,
                    static_cast<float>(c.Height()) - 4.0f, 4.0f);
    Shaded(c, crate, 0xFFB08A5Au, 0.25f);
}

}  // namespace

CafeLook LookOf(const std::string& skin) {
    // The floors come from the table that the days' pictures and the improvements' badges share.
    const auto look = [](const ContentGen::FloorTiles& tiles, uint32_t wall, uint32_t trim,
                         uint32_t wood, uint32_t accent, bool upgraded, const char* wares,
                         bool trees) {
        return CafeLook{
            tiles.a,  tiles.b, wall, trim, wood, accent, static_cast<int>(tiles.pattern),
            upgraded, wares,   trees};
    };
    if (skin == "up") {
        return look(ContentGen::NewCafeFloorTiles(1), 0xFFF2D8D0u, 0xFFC89838u, 0xFF7A4A2Au,
                    0xFFB03848u, true, "010004000500", false);
    }
    if (skin == "cafe2") {
        return look(ContentGen::CafeFloorTiles(2), 0xFFDCEAF4u, 0xFF4A7AA8u, 0xFF8A6A4Au,
                    0xFF3A78C8u, false, "030002000100", true);
    }
    if (skin == "cafe2up") {
        return look(ContentGen::NewCafeFloorTiles(2), 0xFFCCE0F0u, 0xFFD8B048u, 0xFF5A3A24u,
                    0xFF2A5AA8u, true, "030002000500", true);
    }
    if (skin == "cafe3") {
        return look(ContentGen::CafeFloorTiles(3), 0xFFDCE8D0u, 0xFF5A8A5Au, 0xFF6A4A30u,
                    0xFF4A9A5Au, false, "010004000300", false);
    }
    if (skin == "cafe3up") {
        return look(ContentGen::NewCafeFloorTiles(3), 0xFF2E5A46u, 0xFFD8B048u, 0xFF4A2E1Cu,
                    0xFFC8A040u, true, "050004000100", false);
    }
    // "def" and any skin this generator does not know: the first cafe.
    return look(ContentGen::CafeFloorTiles(1), 0xFFF4E8D0u, 0xFF9A6A40u, 0xFF8A5A34u, 0xFFD05050u,
                false, "010004000300", false);
}

std::string PlainSkinOf(const std::string& skin) {
    if (skin == "up") {
        return "def";
    }
    if (skin.size() > 2 && skin.ends_with("up")) {
        return skin.substr(0, skin.size() - 2);
    }
    return skin;
}

void DrawRoom(Canvas& c, const Picture& p) {
    // The floor's improvement lays new tiles and leaves the wall, its window and the trees as
    // the cafe has them.
    const CafeLook look = LookOf(PlainSkinOf(p.mSkin));
    const float w = static_cast<float>(c.Width());
    const float h = static_cast<float>(c.Height());
    const float wallBottom = 128.0f;
    Path wall;
    wall.Rect(0.0f, 0.0f, w, wallBottom);
    ContentGen::Fill(
        c, wall,
        ContentGen::Brush::Linear({0, 0}, Darker(look.mWall, 0.08f), {0, wallBottom}, look.mWall));
    // Wainscot panels along the lower wall and a skirting board.
    Path wainscot;
    wainscot.Rect(0.0f, wallBottom - 40.0f, w, 40.0f);
    ContentGen::Fill(c, wainscot,
                     ContentGen::Brush::Linear({0, wallBottom - 40.0f}, look.mWallTrim,
                                               {0, wallBottom}, Darker(look.mWallTrim, 0.2f)));
    for (float x = 12.0f; x < w; x += 64.0f) {
        Path panel;
        panel.RoundRect(x, wallBottom - 34.0f, 44.0f, 26.0f, 3.0f);
        ContentGen::Stroke(c, panel, 1.5f, Darker(look.mWallTrim, 0.3f));
    }
    ContentGen::Line(c, 0.0f, wallBottom - 41.0f, w, wallBottom - 41.0f, 3.0f,
                     Darker(look.mWallTrim, 0.25f));
    // The window where the wall is free of the menu button, the workers and every mark and
    // bubble: at the left of the wall in the first two cafes, whose menu boards hang at the
    // right, and narrow between the menu board and the first worker in the city cafe, which has
    // its shelf at the left (the sample's layout test holds where the window, the shelf and the
    // trees stand).
    const bool grand = p.mSkin.rfind("cafe3", 0) == 0;
    if (grand) {
        DrawWindow(c, look, 326.0f, 12.0f, 80.0f, 56.0f);
        DrawShelf(c, look, 8.0f, 50.0f);
    } else {
        DrawWindow(c, look, 16.0f, 12.0f, 110.0f, 56.0f);
    }
    DrawTiles(c, LookOf(p.mSkin), wallBottom);
    ContentGen::Line(c, 0.0f, wallBottom, w, wallBottom, 4.0f, Darker(look.mWood, 0.2f));
    // The garden cafe has potted trees by its wall, in the two corners that its scene leaves
    // free: no bubble or gauge and not the menu button lies over them, and no machine or stand
    // hides their pots.
    if (look.mTrees) {
        // On the floor just in front of the wall: the left one between the wash stand and the
        // first worker's table, where nothing stands before its pot.
        DrawPottedTree(c, 165.0f, wallBottom + 12.0f, 30.0f);
        DrawPottedTree(c, 992.0f, wallBottom + 8.0f, 26.0f);
    }
    // Soft light from the window falling across the floor, darker towards the front corners.
    Path light;
    light.Rect(0.0f, wallBottom, w, h - wallBottom);
    ContentGen::Fill(c, light,
                     ContentGen::Brush::Radial({w * 0.55f, wallBottom + 140.0f}, w * 0.75f,
                                               0x00000000u, 0x40000000u));
}

void DrawThing(Canvas& c, const Picture& p) {
    const std::string& part = p.mPart;
    if (part == "decor") {
        DrawSign(c, LookOf(p.mSkin));
    } else if (part == "lamps") {
        DrawLamps(c, LookOf(p.mSkin), p.mSkin);
    } else if (part == "table") {
        DrawWorkTable(c);
    } else if (part.rfind("soiling_", 0) == 0) {
        DrawSoiling(c, part);
    } else if (part == "cleaning") {
        DrawCleaning(c, p);
    } else if (part == "checkmark") {
        DrawCheckmark(c);
    } else if (part == "coffeemachine") {
        DrawCoffeeMachine(c, p);
    } else if (part == "praline_box") {
        DrawPralineBox(c, p);
    } else if (part == "super_jar") {
        DrawSuperJar(c, p);
    } else if (part == "wash_stand") {
        DrawWashStand(c, p);
    } else if (part == "trash_bin") {
        DrawTrashBin(c, p);
    } else if (part == "bar_counter") {
        DrawBarCounter(c, LookOf(p.mSkin));
    } else if (part == "bar") {
        DrawBarSetting(c, p);
    } else if (part == "client_table") {
        DrawClientTable(c, p, LookOf(p.mSkin));
    } else if (part.find("_shadow") != std::string::npos) {
        DrawShadow(c, p);
    } else if (part == "client_money") {
        DrawMoney(c, p);
    } else if (part == "status_bubble") {
        DrawBubble(c, p);
    } else if (part == "status_production") {
        DrawProduction(c, p);
    } else if (part == "status_hp_client_smile") {
        DrawMood(c, p);
    } else if (part == "status_hp_client" || part == "status_hp_worker") {
        DrawGauge(c, p);
    } else if (part == "status_hp_client_back" || part == "status_hp_worker_back") {
        DrawGaugeBack(c);
    } else if (part.rfind("worker_upgrade_", 0) == 0) {
        DrawUpgradeBadge(c, p);
    } else {
        DrawCrate(c);
    }
}

}  // namespace AnimGen
