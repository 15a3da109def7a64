// The vertices the 3D layer sends to the device, growable vertex lists that keep their first 100
// vertices inside the list, and polygon clipping against a rectangle (one Sutherland-Hodgman pass
// per edge of the rectangle) that draws what is left as a fan.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "platform/D3D.h"

namespace Zest {

// Position with reciprocal w, diffuse, specular, one texture pair (the device's layout 452).
struct ScreenVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    uint32_t diffuse = 0;
    uint32_t specular = 0;
    float u = 0;
    float v = 0;

    static constexpr uint32_t kFormat = Plat::kD3DFvfScreenVertex;
    static constexpr int kComponents = 5;  // 0 x, 1 y, 2 z, 3 u, 4 v
    float& Component(int index) {
        float* const fields[kComponents] = {&x, &y, &z, &u, &v};
        return *fields[index];
    }
};
static_assert(sizeof(ScreenVertex) == 32);

// Position with reciprocal w, diffuse and two texture pairs: the image's, then the mask's (580).
struct ScreenVertex2 {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    uint32_t diffuse = 0;
    float ua = 0;
    float va = 0;
    float ub = 0;
    float vb = 0;

    static constexpr uint32_t kFormat = Plat::kD3DFvfScreenVertex2;
    static constexpr int kComponents = 7;  // 0 x, 1 y, 2 z, 3 ua, 4 va, 5 ub, 6 vb
    float& Component(int index) {
        float* const fields[kComponents] = {&x, &y, &z, &ua, &va, &ub, &vb};
        return *fields[index];
    }
};
static_assert(sizeof(ScreenVertex2) == 36);

// A list of vertices with room for 100 inside the object; beyond that the room doubles on the
// heap.
template <typename Vertex>
class VertexList {
public:
    static constexpr int kInline = 100;

    VertexList() = default;
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    void Add(const Vertex& vertex) {
        if (mCount == mCapacity) {
            Grow();
        }
        Data()[mCount++] = vertex;
    }
    void Clear() { mCount = 0; }
    int Count() const { return mCount; }
    Vertex* Data() { return mHeap ? mHeap.get() : mInline; }
    Vertex& operator[](int index) { return Data()[index]; }

private:
    void Grow() {
        auto bigger = std::make_unique<Vertex[]>(std::size_t(mCapacity) * 2);
        std::copy(Data(), Data() + mCount, bigger.get());
        mHeap = std::move(bigger);
        mCapacity *= 2;
    }

    Vertex mInline[kInline];
    std::unique_ptr<Vertex[]> mHeap;
    int mCount = 0;
    int mCapacity = kInline;
};

using ScreenVertexList = VertexList<ScreenVertex>;
using ScreenVertex2List = VertexList<ScreenVertex2>;

// The vertex colour of a colour: alpha << 24 | red << 16 | green << 8 | blue, each held to
// 0-255.
uint32_t DiffuseColor(const Color& color);

// The point at t = (bound - a) / (b - a) on the component: position and texture pairs linear,
// the colour per byte only when the two differ, everything else from a.
ScreenVertex LerpScreenVertex(const ScreenVertex& a, const ScreenVertex& b, int component,
                              float bound);
ScreenVertex2 LerpScreenVertex2(const ScreenVertex2& a, const ScreenVertex2& b, int component,
                                float bound);

// One pass: keeps what lies at or above (Min) or at or below (Max) the bound on the component.
void ClipPolygonMin(ScreenVertexList& in, ScreenVertexList& out, int component, float bound);
void ClipPolygonMax(ScreenVertexList& in, ScreenVertexList& out, int component, float bound);
void ClipPolygonMin2(ScreenVertex2List& in, ScreenVertex2List& out, int component, float bound);
void ClipPolygonMax2(ScreenVertex2List& in, ScreenVertex2List& out, int component, float bound);

// Clips the closed polygon to the rectangle in place (x >= left, y >= top, x <= right,
// y <= bottom).
void ClipPolygonToRect(ScreenVertexList& polygon, const Rect& clip);
void ClipPolygonToRect2(ScreenVertex2List& polygon, float left, float top, float right,
                        float bottom);

// Clips and draws what is left as a fan when more than two vertices remain.
void ClipAndDrawPolygon(Plat::D3DDevice& device, const Rect& clip, ScreenVertexList& polygon);
void ClipAndDrawPolygon2(Plat::D3DDevice& device, const Rect& clip, ScreenVertex2List& polygon);

}  // namespace Zest
