// An image kept in main memory as 32-bit 0xAARRGGBB pixels (straight alpha, row-major, rows one
// after the other, followed by a guard word), drawn on in software. Besides the pixels it keeps
// buffers derived from them: a palette form and three forms that speed up drawing onto the
// display. Every change of the pixels ends in BitsChanged, which drops the derived buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/graphics/Image.h"
#include "framework/graphics/ImageHost.h"

namespace Zest {

struct TriVertex;
struct TextureData;  // the 3D layer's textures of an image; built and owned by that layer

// Written after the last pixel of every pixel buffer; nothing reads it.
inline constexpr uint32_t kPixelGuard = 0x4BEEFADE;

// Pixel format codes of the buffers that matrix and triangle blits draw into.
inline constexpr int kPixelFormat8888 = 0x8888;
inline constexpr int kPixelFormat888 = 0x888;

// The largest picture an image accepts; larger sizes leave the image empty.
inline constexpr int kMaxImageSide = 1 << 15;
inline constexpr int64_t kMaxImagePixels = int64_t{1} << 26;

class MemoryImage : public Image {
public:
    // Registers with the installed image host, if any.
    MemoryImage();
    explicit MemoryImage(ImageHost* host);
    ~MemoryImage() override;

    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void Blt(Image* image, int x, int y, const Rect& srcRect, const Color& color,
             int drawMode) override;
    void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
              const Color& color, int drawMode) override;
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch) override;
    void BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                   const Color& color, int drawMode, const Rect& srcRect, bool blend,
                   Image* maskImage, const Rect& maskSrcRect, const Rect& maskRect,
                   const Matrix3& maskMatrix) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                         const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                         bool blend) override;

    // Premultiplied pixels in the display's layout with the alpha in the top byte (256 entries
    // for a palletized image), built on first use.
    virtual uint32_t* GetNativeAlphaData(const NativeDisplay& display);
    // Per pixel the length of its run of equal alpha class (0, 255, other) to the right within
    // its row, capped at 255; built on first use.
    virtual uint8_t* GetRLAlphaData();
    // The same runs over black and non-black colour parts of the native data.
    virtual uint8_t* GetRLAdditiveData(const NativeDisplay& display);
    // Frees the pixels once another form (native data or texture) can rebuild them.
    virtual void PurgeBits();
    virtual void DeleteSWBuffers();
    virtual void Delete3DBuffers();
    virtual void DeleteExtraBuffers();
    // Palletizes and purges again after the application dropped the buffers.
    virtual void ReapplyOptimizations();
    // Adds one to the change counter and drops every buffer derived from the pixels.
    virtual void BitsChanged();
    // Brings mHasTrans and mHasAlpha up to date with the pixels unless they were forced.
    virtual void RecheckAlphaFlags();
    virtual void DeleteNativeData();
    // Every pixel transparent black.
    virtual void Clear();
    // Copies width x height pixels; with commit the alpha flags are rechecked at once. A size
    // that is negative or too large, or no pixels, leaves an empty image.
    virtual void SetBits(const uint32_t* bits, int width, int height, bool commit);
    // A new, transparent picture of the given size; its pixels are made on first use.
    virtual void Create(int width, int height);
    // The pixels, rebuilt from the palette, the native data or the textures when absent.
    // Never null.
    virtual uint32_t* GetArgbBits();
    // Fixes the alpha flags; they are never recomputed afterwards.
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    // Holds the picture as a palette of at most 256 colours; false when it has more.
    virtual bool Palletize();

    // Cuts the destination to the clip and the source by the same proportion; false when the
    // source comes out empty. The mirror form takes what is cut off the right of the
    // destination off the left of the source.
    static bool ClipStretchRect(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                FRect& outSrcRect, Rect& outDestRect);
    static bool ClipStretchRectMirror(const Rect& srcRect, const Rect& clipRect,
                                      const Rect& destRect, FRect& outSrcRect, Rect& outDestRect);
    // Filtered stretch of the source part onto the destination rect; colour and mode unused.
    void StretchBltSmooth(Image* image, const Rect& destRect, const FRect& srcRect,
                          const Color& color, int drawMode);
    // Nearest-pixel stretch; draws only with a white colour.
    void StretchBltFast(Image* image, const Rect& destRect, const FRect& srcRect,
                        const Color& color, int drawMode);
    // Draws the source part through the matrix at (x, y) into a 32- or 16-bit buffer by way of
    // the triangle rasterizer.
    static void BltMatrixToBits(Image* image, float x, float y, const Matrix3& matrix,
                                const Rect& clipRect, const Color& color, int drawMode,
                                const Rect& srcRect, void* bits, int pitch, int format, bool blend);
    // Draws each triangle, moved by (tx, ty), into a buffer by way of the triangle rasterizer.
    static void BltTrianglesTexToBits(Image* texture, const TriVertex (*vertices)[3],
                                      int numTriangles, const Rect& clipRect, const Color& color,
                                      int drawMode, void* bits, int pitch, int format, float tx,
                                      float ty, bool blend);
    // The bounds of the source rect turned by angle (radians) about the centre (relative to
    // the source rect) and placed at (x, y), cut to the clip; false when empty.
    static bool GetRotatedBltBounds(float x, float y, const Rect& srcRect, const Rect& clipRect,
                                    double angle, FRect& outBounds, float centerX, float centerY);

    // The rasterizer's entry, replaceable so that tests can watch what reaches it.
    using TriangleStripDrawer = void (*)(const TriVertex* vertices, int count, MemoryImage* texture,
                                         const Color& color, int drawMode, const Rect& clipRect,
                                         void* bits, int pitch, int format, bool blend,
                                         bool vertexColors);
    static TriangleStripDrawer sDrawTriangleStrip;

    // width x height, 0 for an empty or invalid size.
    size_t PixelCount() const;

    std::unique_ptr<uint32_t[]> mBits;
    int mChangeCount = 0;
    TextureData* mD3DData = nullptr;
    uint32_t mD3DFlags = 8;
    std::unique_ptr<uint32_t[]> mColorTable;  // 256 entries
    std::unique_ptr<uint8_t[]> mColorIndices;
    int mColorTableSize = 0;  // entries of the palette in use
    bool mForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mIsVolatile = false;
    bool mPurgeBits = false;
    bool mWantPal = false;
    std::unique_ptr<uint32_t[]> mNativeAlphaData;
    std::unique_ptr<uint8_t[]> mRLAlphaData;
    std::unique_ptr<uint8_t[]> mRLAdditiveData;
    bool mBitsDirty = false;
    ImageHost* mHost = nullptr;

protected:
    void AllocateBits();
    void BltNormal(MemoryImage* image, int x, int y, const Rect& srcRect, const Color& color);
    void BltAdditive(MemoryImage* image, int x, int y, const Rect& srcRect, const Color& color);
    void DrawLineNormal(double startX, double startY, double endX, double endY, const Color& color);
    void DrawLineAdditive(double startX, double startY, double endX, double endY,
                          const Color& color);

private:
    const NativeDisplay& Display() const;
    void FreePalette();
    // Runs of alpha classes over the pixels, from any per-pixel class function.
    template <typename ClassOf>
    std::unique_ptr<uint8_t[]> BuildRuns(ClassOf classOf) const;
};

// Fills indices and palette with the distinct colours in order of first appearance; false as
// soon as a 257th colour occurs. Returns the number of colours through count.
bool BuildPalette(const uint32_t* bits, int width, int height, uint8_t* indices, uint32_t* palette,
                  int& count);

}  // namespace Zest
