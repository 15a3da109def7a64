// Polygon clipping for the 3D layer.
#include "framework/display/ScreenVertex.h"

#include <algorithm>

#include "framework/display/D3DInterface.h"

namespace Zest {

namespace {

// Interpolates all four bytes of the 32-bit colour, alpha included, each on its own, then clamps
// it to 0-255 and truncates. Equal colours come back unchanged, so no rounding creeps in. For
// example, byte 0x00 to 0xFF at t = 0.5 gives 127.5, which is stored as 127.
uint32_t LerpColour(uint32_t a, uint32_t b, float t) {
    if (a == b) {
        return a;
    }
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = float(a >> shift & 0xFF);
        const float to = float(b >> shift & 0xFF);
        const float value = from + (to - from) * t;
        const int byte = value <= 0.0f ? 0 : value >= 255.0f ? 255 : int(value);
        result |= uint32_t(byte) << shift;
    }
    return result;
}

// Finds t from the clipped component alone and moves every component listed by Component() by that
// same t. Fields outside that list, such as rhw and specular, stay as a's. For example, a.x = -10,
// b.x = 30 and bound 0 give t = 0.25, so u goes a quarter of the way from a.u to b.u. A zero span
// gives t = 0, which returns a with the component set to the bound.
template <typename Vertex>
Vertex Lerp(const Vertex& a, const Vertex& b, int component, float bound) {
    Vertex from = a;
    Vertex to = b;
    const float start = from.Component(component);
    const float span = to.Component(component) - start;
    const float t = span != 0.0f ? (bound - start) / span : 0.0f;
    Vertex result = a;
    for (int c = 0; c < Vertex::kComponents; ++c) {
        const float value = from.Component(c);
        result.Component(c) = value + (to.Component(c) - value) * t;
    }
    // Exactly on the bound, whatever the rounding of the other components.
    result.Component(component) = bound;
    result.diffuse = LerpColour(a.diffuse, b.diffuse, t);
    return result;
}

// One Sutherland-Hodgman pass over the closed polygon: edges from the last vertex to the first,
// then from each vertex to the next.
template <typename Vertex, typename Inside>
void ClipPass(VertexList<Vertex>& in, VertexList<Vertex>& out, int component, float bound,
              Inside inside) {
    // out is cleared first, so an input of zero or one vertex leaves out empty rather than keeping
    // an old polygon.
    out.Clear();
    const int count = in.Count();
    if (count < 2) {
        return;
    }
    // For each edge a->b, a crossing adds the intersection and an inside b adds b. A vertex
    // exactly on the bound counts as inside. For example, a triangle with one vertex past the
    // bound comes out with four vertices: two intersections plus the two inside vertices.
    for (int i = 0; i < count; ++i) {
        Vertex& a = in[i == 0 ? count - 1 : i - 1];
        Vertex& b = in[i];
        const bool aIn = inside(a.Component(component));
        const bool bIn = inside(b.Component(component));
        if (aIn != bIn) {
            out.Add(Lerp(a, b, component, bound));
        }
        if (bIn) {
            out.Add(b);
        }
    }
}

// The four passes alternate between polygon and scratch, so each pass reads the previous pass's
// output. After the fourth pass (left, top, right, bottom) the result is back in polygon.
template <typename Vertex>
void ClipToRect(VertexList<Vertex>& polygon, float left, float top, float right, float bottom) {
    VertexList<Vertex> scratch;
    auto atLeast = [](float bound) { return [bound](float value) { return value >= bound; }; };
    auto atMost = [](float bound) { return [bound](float value) { return value <= bound; }; };
    ClipPass(polygon, scratch, 0, left, atLeast(left));
    ClipPass(scratch, polygon, 1, top, atLeast(top));
    ClipPass(polygon, scratch, 0, right, atMost(right));
    ClipPass(scratch, polygon, 1, bottom, atMost(bottom));
}

template <typename Vertex>
void ClipToRect(VertexList<Vertex>& polygon, const Rect& clip) {
    // The right and bottom edges are summed in 64 bits, so mX + mWidth cannot overflow int before
    // it becomes a float.
    ClipToRect(polygon, float(clip.mX), float(clip.mY), float(int64_t(clip.mX) + clip.mWidth),
               float(int64_t(clip.mY) + clip.mHeight));
}

template <typename Vertex>
void ClipAndDraw(Plat::D3DDevice& device, const Rect& clip, VertexList<Vertex>& polygon) {
    ClipToRect(polygon, clip);
    // A polygon that clipping reduced to two vertices or fewer has no area and is skipped.
    // Otherwise the vertices go to the device as one fan from the first vertex.
    if (polygon.Count() > 2) {
        CheckD3DResult(device.DrawPrimitive(Plat::D3DPrimitive::TriangleFan, Vertex::kFormat,
                                            polygon.Data(), polygon.Count(), 0),
                       "DrawPrimitive (Tri) 2");
    }
}

}  // namespace

uint32_t DiffuseColor(const Color& color) {
    // Each channel is held to a byte before packing, so red 300 becomes 0xFF and -5 becomes 0, and
    // no channel spills into its neighbour.
    auto byte = [](int value) { return uint32_t(std::clamp(value, 0, 255)); };
    return byte(color.mAlpha) << 24 | byte(color.mRed) << 16 | byte(color.mGreen) << 8 |
           byte(color.mBlue);
}

ScreenVertex LerpScreenVertex(const ScreenVertex& a, const ScreenVertex& b, int component,
                              float bound) {
    return Lerp(a, b, component, bound);
}

ScreenVertex2 LerpScreenVertex2(const ScreenVertex2& a, const ScreenVertex2& b, int component,
                                float bound) {
    return Lerp(a, b, component, bound);
}

void ClipPolygonMin(ScreenVertexList& in, ScreenVertexList& out, int component, float bound) {
    // Min passes keep values at or above the bound, Max passes keep values at or below it. The
    // Lerp in ClipPass places new vertices exactly on the bound.
    ClipPass(in, out, component, bound, [bound](float value) { return value >= bound; });
}

void ClipPolygonMax(ScreenVertexList& in, ScreenVertexList& out, int component, float bound) {
    ClipPass(in, out, component, bound, [bound](float value) { return value <= bound; });
}

void ClipPolygonMin2(ScreenVertex2List& in, ScreenVertex2List& out, int component, float bound) {
    ClipPass(in, out, component, bound, [bound](float value) { return value >= bound; });
}

void ClipPolygonMax2(ScreenVertex2List& in, ScreenVertex2List& out, int component, float bound) {
    ClipPass(in, out, component, bound, [bound](float value) { return value <= bound; });
}

void ClipPolygonToRect(ScreenVertexList& polygon, const Rect& clip) {
    ClipToRect(polygon, clip);
}

void ClipPolygonToRect2(ScreenVertex2List& polygon, float left, float top, float right,
                        float bottom) {
    ClipToRect(polygon, left, top, right, bottom);
}

void ClipAndDrawPolygon(Plat::D3DDevice& device, const Rect& clip, ScreenVertexList& polygon) {
    ClipAndDraw(device, clip, polygon);
}

void ClipAndDrawPolygon2(Plat::D3DDevice& device, const Rect& clip, ScreenVertex2List& polygon) {
    ClipAndDraw(device, clip, polygon);
}

}  // namespace Zest
