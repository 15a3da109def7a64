// The 3D layer's copy of an image: a grid of texture pieces whose sizes come from a table of
// powers of two within the device's limits, in one of four texture formats. The record belongs to
// the image (MemoryImage::mD3DData) and is refilled when the image's pixels change and rebuilt
// when its size, the chosen format or its texture flags change. It draws across its pieces
// (TextureDataDraw.cpp) and can copy them back into the image's pixels. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/app/Matrix3.h"
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "platform/D3D.h"

namespace Zest {

class MemoryImage;
struct TriVertex;

// What the device allows of its textures; process-wide, taken when the device starts. Until
// then pieces are 64 x 64 and no format is known.
struct TextureLimits {
    int minWidth = 64;
    int minHeight = 64;
    int maxWidth = 64;
    int maxHeight = 64;
    int maxAspectRatio = 1;
    int formats = 0;  // TextureFormat bits the device samples
};
extern TextureLimits gTextureLimits;

// The image's texture flags.
enum TextureFlags : uint32_t {
    kTextureFewestPieces = 1,  // main pieces are the next power of two of the whole image
    kTextureForce64 = 2,       // 64 x 64 pieces
    kTexturePrefer4444 = 4,    // A4R4G4B4 rather than A8R8G8B8
    kTextureKeep8888 = 8,      // A8R8G8B8 even for opaque images
};

// The preferred piece size for an image side of 0 to 2047 pixels: the next power of two when
// that wastes fewer than 65 pixels, otherwise the largest power of two whose remainder piece is
// under 64 pixels or itself a power of two.
int PieceTableEntry(int side);
// The texture size for a picture of width x height under the limits, in place. Aspect doubling
// stops at the device maximum.
void ComputeTextureSize(int& width, int& height, bool nextPowerOfTwo, bool fit, uint32_t flags,
                        const TextureLimits& limits = gTextureLimits);

struct TexturePiece {
    std::shared_ptr<Plat::DDSurface> mTexture;
    int mWidth = 64;  // of the texture
    int mHeight = 64;
};

// The part of a piece under a source chunk, with its texture coordinates.
struct PieceChunk {
    TexturePiece* piece = nullptr;
    int width = 0;
    int height = 0;
    float left = 0;
    float top = 0;
    float right = 0;
    float bottom = 0;
};

struct TextureData {
    TextureData() = default;
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    void ReleaseTextures();
    // Refills or rebuilds when the image changed since the last fill, or has no textures.
    void CheckUpdate(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw);
    void CreateTextures(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw);
    // The grid for the image's size and flags; every piece without texture.
    void ComputePieceGrid(const MemoryImage* image);
    // The piece under the source point (x, y) of the image and how much of a width x height
    // chunk from there lies in it; a point outside the grid gives no piece.
    PieceChunk GetPiece(int x, int y, int width, int height);
    // Copies the pieces back into the image's pixels; false when the textures are older than
    // the pixels or a piece cannot be read.
    bool CopyTextureToBits(MemoryImage* image);

    // Drawing through the device, with the draw mode and filter already set.
    void Blt(Plat::D3DDevice& device, float x, float y, const Rect& srcRect, const Color& color);
    void BltTransformed(Plat::D3DDevice& device, const Matrix3& matrix, const Rect& srcRect,
                        const Color& color, const Rect* clipRect, float x, float y);
    void BltTransformedTwoTextures(Plat::D3DDevice& device, const Matrix3& matrix,
                                   const Rect& srcRect, const Color& color, const Rect* clipRect,
                                   float x, float y, TextureData& mask, const Rect& maskSrcRect,
                                   float maskX, float maskY, const Matrix3& maskMatrix);
    void DrawTriangles(Plat::D3DDevice& device, const TriVertex (*triangles)[3], int count,
                       const Color& color, float tx, float ty);

    std::vector<TexturePiece> mPieces;  // row by row
    std::shared_ptr<Plat::DDPalette> mPalette;
    int mWidth = 0;  // of the image at the last fill
    int mHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mChangeCount = 0;
    float mWidthRatio = 0;
    float mHeightRatio = 0;
    int mFormat = 0;
    uint32_t mFlags = 0;

    // The grid with every piece 64 x 64: the fallback when the device refuses the chosen sizes.
    void ForcePieceGrid64(const MemoryImage* image);
    // Creates (when asked) and fills every piece; false when a texture cannot be made.
    bool FillPieces(MemoryImage* image, Plat::D3DDevice& device, Plat::DDraw& ddraw, bool create);
    // The source rectangle cut to the image; false when nothing is left.
    bool ClipSource(const Rect& srcRect, Rect& clipped) const;
};

// The texture for one piece, or null ("SetTexture NULL" is checked first).
std::shared_ptr<Plat::DDSurface> CreateTexture(Plat::D3DDevice& device, Plat::DDraw& ddraw,
                                               int width, int height, int format);
// Writes the image's pixels from (x, y) into the texture in the format, with one texel of
// padding right and below where the picture ends inside the texture.
void UploadTexturePiece(Plat::DDSurface* texture, MemoryImage* image, int x, int y, int pieceWidth,
                        int pieceHeight, int format);

}  // namespace Zest
