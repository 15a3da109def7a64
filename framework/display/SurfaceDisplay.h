// What a surface image needs of the display it belongs to: surface creation in the display's
// format, the display lock, the pixel layout with its saturation tables, the image set, and the
// 3D layer that draws onto the display's draw surface. The display installs itself here; tests
// install a double.
#pragma once

#include <memory>

#include "framework/app/CriticalSection.h"
#include "framework/app/Matrix3.h"
#include "framework/display/DirectLoops.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/ImageHost.h"
#include "framework/graphics/Rect.h"
#include "platform/DDraw.h"

namespace Zest {

class DDImage;
class Image;
struct TriVertex;

// The 3D layer's drawing onto the display's draw surface, with the arguments of the image
// operations that lead there.
class Draw3D {
public:
    virtual ~Draw3D() = default;

    // True while a transform is pushed, which rules out plain surface copies.
    virtual bool IsTransformPushed() = 0;
    virtual bool PolyFill(const Point2F* points, int count, const Rect* clipRect,
                          const Color& color, int drawMode, int tx, int ty) = 0;
    virtual void FillRect(const Rect& rect, const Color& color, int drawMode) = 0;
    virtual void DrawLine(double startX, double startY, double endX, double endY,
                          const Color& color, int drawMode) = 0;
    virtual void Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                     int drawMode, bool linearFilter) = 0;
    virtual void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, int drawMode) = 0;
    virtual void BltRotated(Image* image, float x, float y, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int drawMode, double angle,
                            float centerX, float centerY) = 0;
    virtual void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int drawMode,
                            bool fastStretch, bool mirror) = 0;
    virtual void BltTransformed(Image* image, float x, float y, const Matrix3& matrix,
                                const Rect& clipRect, const Color& color, int drawMode,
                                const Rect& srcRect, bool blend, Image* maskImage,
                                const Rect& maskSrcRect, const Rect& maskRect,
                                const Matrix3& maskMatrix) = 0;
    virtual void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                 const Rect& clipRect, const Color& color, int drawMode, float tx,
                                 float ty, bool blend) = 0;
    virtual void BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                           int drawMode, bool linearFilter) = 0;
};

class SurfaceDisplay {
public:
    virtual ~SurfaceDisplay() = default;

    // Creates a surface of the display's pixel format, under the display lock.
    virtual Plat::DDResult CreateDisplaySurface(const Plat::DDSurfaceDesc& desc,
                                                std::shared_ptr<Plat::DDSurface>* out) = 0;
    // The display lock: re-entrant, shared with presentation and the cursor thread.
    virtual CriticalSection& GetDisplayLock() = 0;
    virtual const NativeDisplay& GetNativeDisplay() = 0;
    virtual const SaturationTables& GetSaturationTables() = 0;
    // Blue mask < green mask < red mask on the primary surface.
    virtual bool IsRGBOrder() = 0;
    // The display draws through the 3D layer.
    virtual bool Is3D() = 0;
    // The surface the 3D layer draws into.
    virtual bool IsDrawSurface(const Plat::DDSurface* surface) = 0;
    // The two small images under the software cursor, drawn on the direct path even in 3D.
    virtual bool IsCursorAreaImage(const DDImage* image) = 0;
    virtual void AddImage(DDImage* image) = 0;
    virtual void RemoveImage(DDImage* image) = 0;
    // Null while the display has no 3D layer.
    virtual Draw3D* Get3D() = 0;

    // The installed display, or null.
    static SurfaceDisplay* Get() { return sDisplay; }
    static void Set(SurfaceDisplay* display) { sDisplay = display; }

private:
    static inline SurfaceDisplay* sDisplay = nullptr;
};

}  // namespace Zest
