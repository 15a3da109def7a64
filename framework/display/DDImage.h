// The image class of the display: a memory image that can also live in a display surface of the
// display's own 16- or 32-bit format (fully transparent pixels replaced by a colour key). Each
// drawing operation picks its path: the 3D layer when the image is the display's 3D draw
// target, the memory image's software routines when the target has transparency or the display
// draws in 3D, and otherwise the direct loops on the locked surface.
//
// Without an installed display an image keeps to the software routines.
#pragma once

#include <bit>
#include <memory>

#include "framework/display/DirectLoops.h"
#include "framework/display/SurfaceDisplay.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/DDraw.h"

namespace Zest {

class DDImage : public MemoryImage {
public:
    DDImage();
    explicit DDImage(SurfaceDisplay* display);
    ~DDImage() override;

    // The image's surface is the display's 3D draw surface while the display draws in 3D.
    bool Is3DTarget() const;
    // The surface, created from the pixels when there is none; may be null.
    Plat::DDSurface* GetSurface();
    // Creates and fills the surface; false for an image with partial transparency, without a
    // display, or when no surface can be made, filled or keyed.
    bool CreateSurfaceFromBits();
    // Reads the pixels back when the surface holds the only copy, then lets the surface go.
    void ReleaseSurface();
    // Frees every memory copy of the pixels (bits, derived buffers, palette); the surface and the
    // texture record stay.
    void DropMemoryCopies();
    // The display is going away: reads the pixels back into memory while it still stands, lets
    // the surface go and forgets the display, so that the image lives on in software.
    void DetachFromDisplay();

    bool PolyFill3D(const Point2F* points, int count, const Rect* clipRect, const Color& color,
                    int drawMode, int tx, int ty) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const unsigned char* coverage, int coverX, int coverY,
                                   int coverWidth, int coverHeight) override;
    void Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color,
             int drawMode) override;
    void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
              const Color& color, int drawMode) override;
    void BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, double angle, float rotCenterX,
                    float rotCenterY) override;
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend,
                   Image* maskImage, const Rect& maskSrcRect, const Rect& maskRect,
                   const Matrix3& maskMatrix) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                         const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                         bool blend) override;
    void BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                   int drawMode) override;
    void StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect,
                          const Rect& clipRect, const Color& color, int drawMode,
                          bool fastStretch) override;

    void PurgeBits() override;
    void DeleteExtraBuffers() override;
    void ReapplyOptimizations() override;
    void BitsChanged() override;
    void RecheckAlphaFlags() override;
    void DeleteNativeData() override;
    void Create(int width, int height) override;
    uint32_t* GetArgbBits() override;
    bool Palletize() override;

    // Moves the surface between video and system memory (it is made again on next use).
    virtual void SetVideoMemory(bool videoMemory);
    virtual bool GenerateSurface();

    virtual void DirectFillRect(const Rect& rect, const Color& color);
    virtual void DirectFillRectAdditive(const Rect& rect, const Color& color);
    virtual void DirectBlt(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    virtual void DirectBltAdditive(Image* image, int x, int y, const Rect& srcRect,
                                   const Color& color);
    virtual void DirectDrawLine(double startX, double startY, double endX, double endY,
                                const Color& color);
    virtual void DirectDrawLineAdditive(double startX, double startY, double endX, double endY,
                                        const Color& color);
    virtual void DirectDrawLineAA(double startX, double startY, double endX, double endY,
                                  const Color& color);
    virtual void DirectDrawLineAAAdditive(double startX, double startY, double endX, double endY,
                                          const Color& color);
    virtual void DirectBltMirror(Image* image, int x, int y, const Rect& srcRect,
                                 const Color& color);
    virtual void DirectBltMirrorAdditive(Image* image, int x, int y, const Rect& srcRect,
                                         const Color& color);

    // Nested: only the outermost pair locks and unlocks the surface.
    virtual bool LockSurface();
    virtual bool UnlockSurface();
    // Adopts a surface made elsewhere (the display's own); the image takes its size.
    virtual void SetSurface(std::shared_ptr<Plat::DDSurface> surface);

    SurfaceDisplay* mDisplay = nullptr;
    std::shared_ptr<Plat::DDSurface> mSurface;
    bool mAdoptedSurface = false;
    bool mNoLock = false;
    bool mUseVideoMemory = false;
    bool mWantsSurface = false;
    int mLockCount = 0;
    Plat::DDSurfaceDesc mLockedDesc;

private:
    // The software path: a target with transparency, or a display drawing in 3D.
    bool UsesSoftwarePath() const;
    bool IsTransparent() const { return mHasAlpha || mHasTrans; }
    // The locked surface as the loops see it.
    SurfaceBits LockedBits() const;
    // Locks, runs the loop on the locked bits, unlocks; nothing when the surface cannot be had.
    template <typename Loop>
    void WithLockedBits(Loop&& loop);
    // Ends a direct-path operation: the surface now holds the only copy of the pixels.
    void FinishDirect();
    // When everything drawn on this image goes through the 3D layer: hands the drawing to it (or
    // drops it when there is none) and answers true.
    template <typename Draw>
    bool DrawnIn3D(Draw&& draw) {
        if (!Is3DTarget()) {
            return false;
        }
        if (Draw3D* draw3D = mDisplay->Get3D()) {
            draw(*draw3D);
        }
        return true;
    }
    // Runs the direct loop of the draw mode (normal or additive), then FinishDirect.
    template <typename Normal, typename Additive>
    void DrawDirect(int drawMode, Normal&& normal, Additive&& additive) {
        if (drawMode == kDrawModeNormal) {
            normal();
        } else if (drawMode == kDrawModeAdditive) {
            additive();
        }
        FinishDirect();
    }
    bool FillSurface(uint32_t* argb);
    // Copies the source's surface onto this one; false when the copy does not apply.
    bool SurfaceCopy(DDImage* source, int x, int y, const Rect& srcRect, const Color& color);
    void DirectStretch(MemoryImage* source, const Rect& destRect, const FRect& srcRect,
                       const Color& color, int drawMode, bool mirror);
    void ReleaseSurfaceNoReadBack();
    // Source data of a memory image for the loops.
    SourceBits PreparedSource(MemoryImage* source, bool additive) const;
    bool FitSourceRect(const Image* image, Rect& destRect, Rect& srcRect, bool mirror) const;

    // Handed out by GetArgbBits while the surface cannot be read.
    std::unique_ptr<uint32_t[]> mUnreadable;
};

}  // namespace Zest
