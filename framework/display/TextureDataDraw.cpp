// Drawing an image across its texture pieces: plain and transformed blits walk the source
// rectangle chunk by chunk, never crossing a piece border; the masked blit draws where a chunk of
// the image and a chunk of the mask overlap; triangles are cut into the pieces they cover.
#include <algorithm>
#include <cmath>

#include "framework/display/D3DInterface.h"
#include "framework/display/ScreenVertex.h"
#include "framework/display/TextureData.h"
#include "framework/swtri/TriRasterizer.h"

namespace Zest {

namespace {

constexpr int kTriangleBatch = 100;

// A chunk of the source rectangle inside one piece, placed relative to the rectangle's origin.
struct Chunk {
    PieceChunk piece;
    float x = 0;  // relative to the source rectangle
    float y = 0;
};

// Walks the part of the source rectangle inside the image band by band, left to right.
template <typename Visit>
void WalkChunks(TextureData& data, const Rect& srcRect, const Rect& clipped, Visit visit) {
    // Both ends are exclusive, so a clipped rectangle at x 10 and width 290 covers columns 10 to
    // 299.
    const int right = clipped.mX + clipped.mWidth;
    const int bottom = clipped.mY + clipped.mHeight;
    for (int y = clipped.mY; y < bottom;) {
        int bandHeight = 0;
        for (int x = clipped.mX; x < right;) {
            // Asked for the whole remaining extent, the chunk ends at whichever comes first, the
            // piece border or the clipped rectangle's edge. With 256-wide main pieces and a walk
            // from x 10 to 300, the first chunk is 246 wide and the next starts at 256 and is 44
            // wide.
            const PieceChunk piece = data.GetPiece(x, y, right - x, bottom - y);
            // Ends the whole walk, not only this band. Without it a zero-sized chunk would leave x
            // or y unchanged and the loops would never finish.
            if (piece.piece == nullptr || piece.width <= 0 || piece.height <= 0) {
                return;
            }
            // Wide: a source rectangle may start far outside the image.
            visit(Chunk{piece, float(int64_t(x) - srcRect.mX), float(int64_t(y) - srcRect.mY)});
            // The band's height is the smallest chunk height seen in it, so the next band starts
            // at the first row every chunk in this band has reached.
            bandHeight = bandHeight == 0 ? piece.height : std::min(bandHeight, piece.height);
            x += piece.width;
        }
        y += bandHeight;
    }
}

// Every piece texture goes through the same checked call, so a failing SetTexture is reported with
// the same text wherever it happens.
void SetPieceTexture(Plat::D3DDevice& device, int stage, const TexturePiece& piece) {
    CheckD3DResult(device.SetTexture(stage, piece.mTexture), "SetTexture gTexture");
}

// Right and bottom edges are exclusive. The sums are done in 64 bits so that a large mX plus
// mWidth cannot overflow an int.
bool OutsideClip(float x, float y, const Rect& clip) {
    return x < float(clip.mX) || x >= float(int64_t(clip.mX) + clip.mWidth) || y < float(clip.mY) ||
           y >= float(int64_t(clip.mY) + clip.mHeight);
}

// The plain transformed blit's stages: the piece on stage 0 through pair 0, stage 1 off.
void SetSingleTextureStages(Plat::D3DDevice& device, const TexturePiece& piece) {
    SetPieceTexture(device, 0, piece);
    // Unbinding stage 1 matters after a masked blit, which leaves the image on stage 1 and its
    // coordinates in pair 0.
    device.SetTextureStageState(0, Plat::D3DStageState::TexCoordIndex, 0);
    CheckD3DResult(device.SetTexture(1, nullptr), "SetTexture gTexture");
    device.SetTextureStageState(1, Plat::D3DStageState::ColorOp, Plat::kD3DTopDisable);
    device.SetTextureStageState(1, Plat::D3DStageState::AlphaOp, Plat::kD3DTopDisable);
}

// The masked blit's stages: the mask on stage 0 through pair 1 gives its alpha; the image on
// stage 1 through pair 0 gives the colour (times the diffuse) and its alpha on top.
void SetMaskStages(Plat::D3DDevice& device, const TexturePiece& mask, const TexturePiece& image) {
    using Plat::D3DStageState;
    SetPieceTexture(device, 0, mask);
    // The mask reads the second coordinate pair (ub, vb) of ScreenVertex2.
    device.SetTextureStageState(0, D3DStageState::TexCoordIndex, 1);
    // Alpha after stage 0 is the mask texel's alpha times the incoming alpha.
    device.SetTextureStageState(0, D3DStageState::AlphaOp, Plat::kD3DTopModulate);
    device.SetTextureStageState(0, D3DStageState::AlphaArg1, Plat::kD3DTaTexture);
    device.SetTextureStageState(0, D3DStageState::AlphaArg2, Plat::kD3DTaCurrent);
    SetPieceTexture(device, 1, image);
    device.SetTextureStageState(1, D3DStageState::TexCoordIndex, 0);
    // Clamped like the plain blits, so that filtering at a border between two image pieces
    // does not fade into the border colour and leave a seam.
    device.SetTextureStageState(1, D3DStageState::AddressU, Plat::kD3DTaddressClamp);
    device.SetTextureStageState(1, D3DStageState::AddressV, Plat::kD3DTaddressClamp);
    // Colour is the image texel times the diffuse. Stage 1's alpha then multiplies the image alpha
    // into the mask-scaled alpha from stage 0.
    device.SetTextureStageState(1, D3DStageState::ColorOp, Plat::kD3DTopModulate);
    device.SetTextureStageState(1, D3DStageState::ColorArg1, Plat::kD3DTaTexture);
    device.SetTextureStageState(1, D3DStageState::ColorArg2, Plat::kD3DTaDiffuse);
    device.SetTextureStageState(1, D3DStageState::AlphaOp, Plat::kD3DTopModulate);
    device.SetTextureStageState(1, D3DStageState::AlphaArg1, Plat::kD3DTaTexture);
    device.SetTextureStageState(1, D3DStageState::AlphaArg2, Plat::kD3DTaCurrent);
}

// Leaves the stages as a single-texture draw expects them.
void EndMaskStages(Plat::D3DDevice& device) {
    // Runs once, after every masked polygon is drawn. Stage 1 goes back to off and to border
    // addressing, the opposite of what SetMaskStages set.
    CheckD3DResult(device.SetTexture(1, nullptr), "SetTexture gTexture");
    device.SetTextureStageState(0, Plat::D3DStageState::TexCoordIndex, 0);
    device.SetTextureStageState(1, Plat::D3DStageState::ColorOp, Plat::kD3DTopDisable);
    device.SetTextureStageState(1, Plat::D3DStageState::AlphaOp, Plat::kD3DTopDisable);
    device.SetTextureStageState(1, Plat::D3DStageState::AddressU, Plat::kD3DTaddressBorder);
    device.SetTextureStageState(1, Plat::D3DStageState::AddressV, Plat::kD3DTaddressBorder);
}

// A chunk's quad relative to the source rectangle's origin, in strip order: top left, bottom
// left, top right, bottom right.
void ChunkStrip(const Chunk& chunk, uint32_t diffuse, ScreenVertex strip[4]) {
    // Positions are relative to the source rectangle's origin and are not yet placed on screen.
    // Each caller adds its own offset or transform.
    const PieceChunk& p = chunk.piece;
    const float left = chunk.x;
    const float top = chunk.y;
    const float right = left + float(p.width);
    const float bottom = top + float(p.height);
    strip[0] = {left, top, 0, 1, diffuse, 0, p.left, p.top};
    strip[1] = {left, bottom, 0, 1, diffuse, 0, p.left, p.bottom};
    strip[2] = {right, top, 0, 1, diffuse, 0, p.right, p.top};
    strip[3] = {right, bottom, 0, 1, diffuse, 0, p.right, p.bottom};
}

// t outside 0 to 1 extrapolates. The masked blit depends on this for corners that lie beyond the
// image chunk before they are cut.
float Lerp(float from, float to, float t) {
    return from + (to - from) * t;
}

}  // namespace

void TextureData::Blt(Plat::D3DDevice& device, float x, float y, const Rect& srcRect,
                      const Color& color) {
    Rect clipped;
    // A source rectangle wholly outside the image draws nothing.
    if (!ClipSource(srcRect, clipped)) {
        return;
    }
    const uint32_t diffuse = DiffuseColor(color);
    WalkChunks(*this, srcRect, clipped, [&](const Chunk& chunk) {
        ScreenVertex strip[4];
        ChunkStrip(chunk, diffuse, strip);
        for (ScreenVertex& vertex : strip) {
            // The 0.5 pull is the usual Direct3D half-pixel offset, which lands texel centres on
            // pixel centres. With srcRect at x -10, the first chunk has chunk.x 10 and is drawn at
            // x + 9.5.
            vertex.x += x - 0.5f;
            vertex.y += y - 0.5f;
        }
        SetPieceTexture(device, 0, *chunk.piece.piece);
        CheckD3DResult(device.DrawPrimitive(Plat::D3DPrimitive::TriangleStrip,
                                            ScreenVertex::kFormat, strip, 4, 0),
                       "DrawPrimitive (Tri) 1");
    });
}

void TextureData::BltTransformed(Plat::D3DDevice& device, const Matrix3& matrix,
                                 const Rect& srcRect, const Color& color, const Rect* clipRect,
                                 float x, float y) {
    Rect clipped;
    if (!ClipSource(srcRect, clipped)) {
        return;
    }
    const uint32_t diffuse = DiffuseColor(color);
    WalkChunks(*this, srcRect, clipped, [&](const Chunk& chunk) {
        ScreenVertex strip[4];
        ChunkStrip(chunk, diffuse, strip);
        bool outside = false;
        for (ScreenVertex& vertex : strip) {
            // The matrix acts on positions relative to the source origin, so it rotates or scales
            // about that origin before the (x, y) translation.
            const Point2F at = matrix.TransformPoint(vertex.x, vertex.y);
            vertex.x = at.x + x - 0.5f;
            vertex.y = at.y + y - 0.5f;
            // One corner outside the clip rectangle is enough to send the whole chunk through the
            // polygon clipper.
            outside =
                outside || (clipRect != nullptr && OutsideClip(vertex.x, vertex.y, *clipRect));
        }
        SetSingleTextureStages(device, *chunk.piece.piece);
        if (outside) {
            ScreenVertexList fan;
            // Reorders the strip into a loop (top left, bottom left, bottom right, top right),
            // since the clipper takes a polygon, not a strip.
            for (int i : {0, 1, 3, 2}) {
                fan.Add(strip[i]);
            }
            ClipAndDrawPolygon(device, *clipRect, fan);
            // Leaves only this chunk's lambda; the walk goes on to the next chunk.
            return;
        }
        CheckD3DResult(device.DrawPrimitive(Plat::D3DPrimitive::TriangleStrip,
                                            ScreenVertex::kFormat, strip, 4, 0),
                       "DrawPrimitive (Tri) 3");
    });
}

void TextureData::BltTransformedTwoTextures(Plat::D3DDevice& device, const Matrix3& matrix,
                                            const Rect& srcRect, const Color& color,
                                            const Rect* clipRect, float x, float y,
                                            TextureData& mask, const Rect& maskSrcRect, float maskX,
                                            float maskY, const Matrix3& maskMatrix) {
    Rect clipped;
    Rect maskClipped;
    // The inverse carries mask positions back into the image's source space. A matrix that cannot
    // be inverted, such as a zero scale, draws nothing.
    Matrix3 inverse;
    if (!ClipSource(srcRect, clipped) || !mask.ClipSource(maskSrcRect, maskClipped) ||
        !InvertMatrix3(matrix, inverse)) {
        return;
    }
    const uint32_t diffuse = DiffuseColor(color);
    // Every mask chunk is carried into the image's source space (relative to the source
    // rectangle) and cut to each image chunk there; both placements are affine, so the texture
    // pairs interpolate exactly along the cut edges.
    WalkChunks(*this, srcRect, clipped, [&](const Chunk& image) {
        const PieceChunk& ip = image.piece;
        const float areaRight = image.x + float(ip.width);
        const float areaBottom = image.y + float(ip.height);
        // The mask is walked in full once for each image chunk, so the number of polygons tried is
        // the image's chunk count times the mask's.
        WalkChunks(mask, maskSrcRect, maskClipped, [&](const Chunk& maskChunk) {
            const PieceChunk& mp = maskChunk.piece;
            const float mx = maskChunk.x;
            const float my = maskChunk.y;
            const float mw = float(mp.width);
            const float mh = float(mp.height);
            // Each row holds a corner's position relative to the mask's source origin, then its
            // mask texture coordinates, listed in loop order.
            const float corners[4][4] = {{mx, my, mp.left, mp.top},
                                         {mx + mw, my, mp.right, mp.top},
                                         {mx + mw, my + mh, mp.right, mp.bottom},
                                         {mx, my + mh, mp.left, mp.bottom}};
            ScreenVertex2List polygon;
            for (const auto& corner : corners) {
                const Point2F placed = maskMatrix.TransformPoint(corner[0], corner[1]);
                // Mask screen position minus the image's (x, y), then undone by the image matrix.
                // With both matrices identity, x 100 and maskX 110, the mask corner (0, 0) lands
                // at local (10, 0).
                const Point2F local =
                    inverse.TransformPoint(placed.x + maskX - x, placed.y + maskY - y);
                ScreenVertex2 vertex;
                vertex.x = local.x;
                vertex.y = local.y;
                vertex.diffuse = diffuse;
                // Image coordinates come from where the corner falls inside this image chunk. A
                // corner beyond the chunk gets coordinates past the piece's range, and the cut
                // below trims them back.
                vertex.ua = Lerp(ip.left, ip.right, (local.x - image.x) / float(ip.width));
                vertex.va = Lerp(ip.top, ip.bottom, (local.y - image.y) / float(ip.height));
                vertex.ub = corner[2];
                vertex.vb = corner[3];
                polygon.Add(vertex);
            }
            // A mask chunk that does not overlap this image chunk is left with fewer than three
            // vertices and is skipped.
            ClipPolygonToRect2(polygon, image.x, image.y, areaRight, areaBottom);
            if (polygon.Count() < 3) {
                return;
            }
            bool outside = false;
            for (int i = 0; i < polygon.Count(); ++i) {
                ScreenVertex2& vertex = polygon[i];
                const Point2F at = matrix.TransformPoint(vertex.x, vertex.y);
                vertex.x = at.x + x - 0.5f;
                vertex.y = at.y + y - 0.5f;
                outside =
                    outside || (clipRect != nullptr && OutsideClip(vertex.x, vertex.y, *clipRect));
            }
            // Set again for every polygon, because the mask piece and the image piece can both
            // change from one polygon to the next.
            SetMaskStages(device, *mp.piece, *ip.piece);
            if (outside) {
                ClipAndDrawPolygon2(device, *clipRect, polygon);
                return;
            }
            CheckD3DResult(
                device.DrawPrimitive(Plat::D3DPrimitive::TriangleFan, ScreenVertex2::kFormat,
                                     polygon.Data(), polygon.Count(), 0),
                "DrawPrimitive (Tri) 3");
        });
    });
    EndMaskStages(device);
}

void TextureData::DrawTriangles(Plat::D3DDevice& device, const TriVertex (*triangles)[3], int count,
                                const Color& color, float tx, float ty) {
    if (triangles == nullptr || count <= 0 || mPieces.empty() || mWidth <= 0 || mHeight <= 0) {
        return;
    }
    const uint32_t callColour = DiffuseColor(color);
    // A vertex colour of 0 takes the call's colour instead.
    auto vertexAt = [&](const TriVertex& from, float u, float v) {
        return ScreenVertex{
            from.x + tx, from.y + ty, 0, 1, from.color != 0 ? from.color : callColour, 0, u, v};
    };
    // With both ratios at most 1, every triangle samples the first piece alone and can be sent in
    // batches without cutting.
    if (mWidthRatio <= 1.0f && mHeightRatio <= 1.0f) {
        const TexturePiece& piece = mPieces.front();
        // Triangle u runs 0 to 1 over the image and is scaled to the texture's part. A 200-wide
        // image in a 256-wide texture maps u 1 to 0.78125.
        const float uScale = float(mWidth) / float(piece.mWidth);
        const float vScale = float(mHeight) / float(piece.mHeight);
        SetPieceTexture(device, 0, piece);
        ScreenVertex batch[kTriangleBatch * 3];
        // Batches of kTriangleBatch, so 250 triangles go out as 100, 100 and 50.
        for (int first = 0; first < count; first += kTriangleBatch) {
            const int n = std::min(kTriangleBatch, count - first);
            for (int t = 0; t < n; ++t) {
                for (int i = 0; i < 3; ++i) {
                    const TriVertex& from = triangles[first + t][i];
                    batch[t * 3 + i] = vertexAt(from, from.u * uScale, from.v * vScale);
                }
            }
            CheckD3DResult(device.DrawPrimitive(Plat::D3DPrimitive::TriangleList,
                                                ScreenVertex::kFormat, batch, n * 3, 0),
                           "DrawPrimitive (TriList)");
        }
        return;
    }
    // Piece units: one unit is one main piece.
    const float uUnits = float(mWidth) / float(mPieceWidth);
    const float vUnits = float(mHeight) / float(mPieceHeight);
    for (int t = 0; t < count; ++t) {
        const TriVertex* triangle = triangles[t];
        float su[3];
        float sv[3];
        for (int i = 0; i < 3; ++i) {
            su[i] = triangle[i].u * uUnits;
            sv[i] = triangle[i].v * vUnits;
        }
        const float minU = std::min({su[0], su[1], su[2]});
        const float maxU = std::max({su[0], su[1], su[2]});
        const float minV = std::min({sv[0], sv[1], sv[2]});
        const float maxV = std::max({sv[0], sv[1], sv[2]});
        // Triangles with infinite or NaN coordinates are skipped, because they cover no definable
        // set of pieces.
        if (!std::isfinite(minU + maxU + minV + maxV)) {
            continue;
        }
        // Held to the grid before the conversion, so that far-off coordinates stay defined.
        auto index = [](float value, int count) {
            return int(std::clamp(value, 0.0f, float(count - 1)));
        };
        // The floor to ceil range can take in one column or row that the triangle only touches at
        // its edge; cutting leaves nothing there and the piece is skipped.
        const int firstColumn = index(std::floor(minU), mColumns);
        const int lastColumn = index(std::ceil(maxU), mColumns);
        const int firstRow = index(std::floor(minV), mRows);
        const int lastRow = index(std::ceil(maxV), mRows);
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = firstColumn; column <= lastColumn; ++column) {
                const TexturePiece& piece = mPieces[std::size_t(row * mColumns + column)];
                // A smaller last piece holds the same texels per unit as a main one.
                const float uScale = float(mPieceWidth) / float(piece.mWidth);
                const float vScale = float(mPieceHeight) / float(piece.mHeight);
                ScreenVertexList polygon;
                for (int i = 0; i < 3; ++i) {
                    polygon.Add(vertexAt(triangle[i], (su[i] - float(column)) * uScale,
                                         (sv[i] - float(row)) * vScale));
                }
                ScreenVertexList scratch;
                // Four cuts, passing the polygon between the two lists and ending in polygon, hold
                // it to the range 0 to 1 where this piece's texels lie.
                ClipPolygonMin(polygon, scratch, 3, 0.0f);
                ClipPolygonMin(scratch, polygon, 4, 0.0f);
                ClipPolygonMax(polygon, scratch, 3, 1.0f);
                ClipPolygonMax(scratch, polygon, 4, 1.0f);
                // A triangle that misses this piece leaves fewer than three vertices after the
                // cuts.
                if (polygon.Count() < 3) {
                    continue;
                }
                SetPieceTexture(device, 0, piece);
                CheckD3DResult(
                    device.DrawPrimitive(Plat::D3DPrimitive::TriangleFan, ScreenVertex::kFormat,
                                         polygon.Data(), polygon.Count(), 0),
                    "DrawPrimitive (Tri) 4");
            }
        }
    }
}

}  // namespace Zest
