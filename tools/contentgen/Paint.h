// A small antialiased vector painter for the content generators: paths of lines and curves filled
// with exact area coverage (every edge pixel gets the share of its area the shape covers), strokes
// as thick lines with round joins and caps, solid colours or linear and radial gradients for soft
// shading, all laid over a Canvas with straight alpha. The result depends on the calls alone, so
// the generators stay deterministic. DrawProduct draws the picture of a product code; every
// generator that shows a product uses it, so a product looks the same wherever it appears.
#pragma once

#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "GenCommon.h"

namespace ContentGen {

inline constexpr float kPi = std::numbers::pi_v<float>;

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct Box {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

// Closed outlines (contours) made of straight pieces; curves are flattened as they are added.
// Filling counts how often a pixel lies inside (nonzero): contours wound the other way cut holes.
class Path {
public:
    Path& MoveTo(float x, float y);
    Path& LineTo(float x, float y);
    Path& QuadTo(float cx, float cy, float x, float y);
    Path& CubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y);
    // Ends the current contour (filling always treats contours as closed).
    Path& Close();

    // Whole contours, clockwise on screen unless reversed (a reversed one cuts a hole).
    Path& Ellipse(float cx, float cy, float rx, float ry, bool reversed = false);
    Path& Circle(float cx, float cy, float r) { return Ellipse(cx, cy, r, r); }
    Path& Rect(float x, float y, float w, float h, bool reversed = false);
    Path& RoundRect(float x, float y, float w, float h, float r, bool reversed = false);
    Path& Polygon(const std::vector<Vec2>& points);
    // The part of an ellipse from angle a0 to a1 (radians, 0 = right, growing clockwise on
    // screen), as an open line for strokes or, closed through the centre, a pie slice.
    Path& Arc(float cx, float cy, float rx, float ry, float a0, float a1);

    const std::vector<std::vector<Vec2>>& Contours() const { return mContours; }
    bool Empty() const { return mContours.empty(); }

private:
    std::vector<Vec2>& Current();
    Vec2 Last() const;

    std::vector<std::vector<Vec2>> mContours;
    bool mOpen = false;
};

// What a filled pixel gets: a solid colour, or a gradient between two colours along a line
// (linear) or outward from a centre (radial). Colours are straight-alpha 0xAARRGGBB.
struct Brush {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    uint32_t from = 0xFF000000u;
    uint32_t to = 0xFF000000u;
    Vec2 p0;
    Vec2 p1;
    float radius = 1.0f;

    static Brush Solid(uint32_t color);
    static Brush Linear(Vec2 a, uint32_t colorA, Vec2 b, uint32_t colorB);
    static Brush Radial(Vec2 centre, float radius, uint32_t inner, uint32_t outer);
    uint32_t At(float x, float y) const;
};

// Colour helpers: t = 0 gives a, t = 1 gives b (alpha mixed too).
uint32_t Mix(uint32_t a, uint32_t b, float t);
uint32_t Lighter(uint32_t color, float t);  // towards white
uint32_t Darker(uint32_t color, float t);   // towards black
uint32_t WithAlpha(uint32_t color, float alpha);

// Fills the path (nonzero, exact area coverage).
void Fill(Canvas& canvas, const Path& path, const Brush& brush);
void Fill(Canvas& canvas, const Path& path, uint32_t color);
// Fills with soft shading: lighter at the top left, darker at the bottom right of its bounds.
void FillShaded(Canvas& canvas, const Path& path, uint32_t color, float amount = 0.25f);
// Strokes every contour as a line of the width with round joins and caps; closed says whether
// the last point joins the first.
void Stroke(Canvas& canvas, const Path& path, float width, uint32_t color, bool closed = true);
// A thick line with round caps.
void Line(Canvas& canvas, float x0, float y0, float x1, float y1, float width, uint32_t color);
// A soft elliptic shadow fading out towards its rim.
void SoftShadow(Canvas& canvas, float cx, float cy, float rx, float ry, float alpha);
// Softens the whole canvas: every edge fades out over about twice the radius (pixels), as two
// box blurs across and two down in premultiplied alpha, so that no colour bleeds from clear
// pixels. Nothing moves past the canvas's edge: what reaches it is cut there.
void Blur(Canvas& canvas, int radius);

// The bounds of a path's points.
Box Bounds(const Path& path);

// Mirrors the canvas left to right (a figure drawn facing right, shown facing left).
void MirrorX(Canvas& canvas);

// Draws the picture of a product code into the box (transparent around it): the singles 0100
// cake, 0200 tea, 0300 croissant, 0400 coffee, 0500 pralines; a combined code NNMM its two
// singles together on a plate; "wash" a sponge with bubbles, "super" a golden jar with a star,
// "0000" an empty tray; any other code a plate with a question of a dish (a plain cloche).
void DrawProduct(Canvas& canvas, const std::string& code, const Box& box);

}  // namespace ContentGen
