/*
 * Runs the display's drawing through the 3D device when the display works in 3D. InitFromDisplay
 * borrows the display's DirectDraw object and draw surface, creates the device on that surface,
 * and publishes the device's texture limits in gTextureLimits. Each drawing call first opens a
 * scene with BeginDraw, which also sets the blend, filter and addressing states, and the scene
 * stays open until Flush ends it. Image calls build a matrix and hand the blit to the image's
 * TextureData. PrepareImageTexture creates that TextureData on first use and records the image in
 * mTextureOwners, so ReleaseAll can delete every record before the device goes. Failed calls pass
 * through CheckD3DResult, which keeps the error text and may copy it to the registry.
 */
#include "framework/display/D3DInterface.h"

#include <algorithm>
#include <vector>

#include "framework/app/Registry.h"
#include "framework/app/Strings.h"
#include "framework/app/ZestAppBase.h"
#include "framework/display/DDInterface.h"
#include "framework/display/DirectXErrorName.h"
#include "framework/display/ScreenVertex.h"
#include "framework/display/TextureData.h"
#include "framework/display/TextureFormat.h"
#include "framework/graphics/MemoryImage.h"

namespace Zest {

// Set by CheckD3DResult; cleared by InitFromDisplay and by every Flush that ends a scene.
std::string gLastD3DError;
// Set and cleared only by BeginDraw, on each attempt to open a scene.
bool gRenderTargetFailed = false;

namespace {

// Caps the side the device reports, so a device that reports 4096 still gets textures of at most
// 2048.
constexpr int kMaxTextureSide = 2048;
// Stands for any aspect ratio when the device reports 0 for it.
constexpr int kUnlimitedAspect = 65536;
constexpr const char* kRuntimeErrorValue = "Test3D\\RuntimeError";

// Null until SetD3DErrorRegistry is given one; while null, errors stay only in gLastD3DError.
Registry* sErrorRegistry = nullptr;
// What was last written there: failures repeat per chunk and per frame.
std::string sWrittenError;

// Builds a screen-space vertex with z 0, rhw 1, no specular colour and texture coordinates of 0,
// for drawing with no texture bound.
ScreenVertex Untextured(float x, float y, uint32_t diffuse) {
    return ScreenVertex{x, y, 0, 1, diffuse, 0, 0, 0};
}

}  // namespace

bool CheckD3DResult(Plat::DDResult result, const char* what) {
    if (!Plat::DDFailed(result)) {
        return false;
    }
    // The text is built on every failure, even when it matches the one already written.
    gLastD3DError = FormatString("%s: %s", what, DirectXErrorName(uint32_t(result)).c_str());
    // Comparing with sWrittenError means a call that fails the same way every frame writes the
    // registry once, not once per frame.
    if (sErrorRegistry != nullptr && gLastD3DError != sWrittenError) {
        sWrittenError = gLastD3DError;
        sErrorRegistry->RegistryWriteString(kRuntimeErrorValue, gLastD3DError);
    }
    return true;
}

// Clearing sWrittenError lets the first error after a registry change be written even if it
// matches the last one written.
void SetD3DErrorRegistry(Registry* registry) {
    sErrorRegistry = registry;
    sWrittenError.clear();
}

D3DInterface::~D3DInterface() {
    // ReleaseAll ends any open scene before the device is let go.
    ReleaseAll();
    // The registry hook is dropped only when InitFromDisplay ran and may have set it.
    if (mDisplay != nullptr) {
        SetD3DErrorRegistry(nullptr);
    }
}

CriticalSection& D3DInterface::OwnerLock() {
    // Before InitFromDisplay there is no display, so the set of texture owners is guarded by
    // mOwnLock; after it, by the display's lock.
    return mDisplay != nullptr ? mDisplay->mCritSect : mOwnLock;
}

bool D3DInterface::InitFromDisplay(DDInterface* display) {
    // Cleared first so that any error text after this call comes from this start.
    gLastD3DError.clear();
    mDisplay = display;
    if (display->mApp != nullptr) {
        SetD3DErrorRegistry(&display->mApp->mSettings.GetRegistry());
    }
    mDD = display->mDD;
    mDrawSurface = display->mDrawSurface;
    // With no DirectDraw object or surface, the failure is recorded as an invalid object before
    // giving up.
    if (!mDD || !mDrawSurface) {
        CheckD3DResult(Plat::kDDErrInvalidObject, "Query DrawSurface");
        return false;
    }
    // The || short-circuits, so CreateDevice runs only when the query for the 3D interface
    // succeeded.
    if (CheckD3DResult(Plat::QueryDirect3D(mDD, &mD3D), "QueryInterface IID_IDirect3D7") ||
        CheckD3DResult(mD3D->CreateDevice(mDrawSurface, &mDevice),
                       "CreateDevice IID_IDirect3DHALDevice")) {
        return false;
    }
    Plat::D3DDeviceCaps caps;
    if (CheckD3DResult(mDevice->GetCaps(&caps), "")) {
        return false;
    }
    TextureLimits limits;
    // A device that reports a maximum texture width of 0 gets a fallback of 64 by 64 square
    // textures only.
    if (caps.maxTextureWidth == 0) {
        limits.minWidth = limits.minHeight = limits.maxWidth = limits.maxHeight = 64;
        limits.maxAspectRatio = 1;
    } else {
        // A reported minimum of 0 becomes 1 so that no texture side is ever 0.
        limits.minWidth = std::max(caps.minTextureWidth, 1);
        limits.minHeight = std::max(caps.minTextureHeight, 1);
        limits.maxWidth = std::min(caps.maxTextureWidth, kMaxTextureSide);
        limits.maxHeight = std::min(caps.maxTextureHeight, kMaxTextureSide);
        limits.maxAspectRatio =
            caps.maxTextureAspectRatio == 0 ? kUnlimitedAspect : caps.maxTextureAspectRatio;
    }
    std::vector<Plat::DDPixelFormat> formats;
    mDevice->EnumTextureFormats(&formats);
    // Each pixel format the device enumerates adds its texture-format bit; a format that maps to
    // no bit adds nothing.
    for (const Plat::DDPixelFormat& format : formats) {
        limits.formats |= PixelFormatToTextureFormat(format);
    }
    // An 8-bit palette format is dropped unless the device supports alpha in the palette.
    if (!caps.alphaInPalette) {
        limits.formats &= ~kTexturePalette8;
    }
    // Replaces the program-wide limits in one assignment, only after every check above has passed.
    gTextureLimits = limits;
    SetupViewport();
    // Starts the surface at opaque black with the depth buffer at its far value of 1.
    mDevice->Clear({}, Plat::kD3DClearTarget | Plat::kD3DClearZBuffer, 0xFF000000u, 1.0f, 0);
    return true;
}

void D3DInterface::SetupViewport() {
    // The window's client area is the draw surface's size; the viewport never leaves it.
    mViewport = Plat::D3DViewport{0, 0, mDrawSurface->Width(), mDrawSurface->Height(), 0.0f, 1.0f};
    mDevice->SetViewport(mViewport);
}

void D3DInterface::ReleaseAll() {
    // Flush comes first so that EndScene reaches the device before the device is released.
    Flush();
    {
        // Each record is deleted and its image's pointer nulled under the owner lock, so no image
        // keeps a pointer to a deleted record.
        ScopedLock lock(OwnerLock());
        for (MemoryImage* image : mTextureOwners) {
            delete image->mD3DData;
            image->mD3DData = nullptr;
        }
        mTextureOwners.clear();
    }
    // The device is reset before the 3D interface, the surface and the DirectDraw object it was
    // created from.
    mDevice.reset();
    mD3D.reset();
    mDrawSurface.reset();
    mDD.reset();
}

bool D3DInterface::BeginDraw() {
    // Checked before mSceneOpen, so nothing draws while minimised even with a scene already open.
    if (mDisplay != nullptr && mDisplay->mApp != nullptr && mDisplay->mApp->mMinimized) {
        return false;
    }
    // Once the scene is open, later calls in the frame skip the setup below.
    if (mSceneOpen) {
        return true;
    }
    if (!mDevice) {
        return false;
    }
    // A failed render target leaves the scene closed and raises gRenderTargetFailed.
    if (Plat::DDFailed(mDevice->SetRenderTarget(mDrawSurface))) {
        gRenderTargetFailed = true;
        return false;
    }
    gRenderTargetFailed = false;
    mDevice->BeginScene();
    using Plat::D3DRenderState;
    using Plat::D3DStageState;
    Plat::D3DDevice& device = *mDevice;
    device.SetRenderState(D3DRenderState::AlphaBlendEnable, 1);
    device.SetRenderState(D3DRenderState::SrcBlend, Plat::kD3DBlendSrcAlpha);
    device.SetRenderState(D3DRenderState::DestBlend, Plat::kD3DBlendInvSrcAlpha);
    device.SetRenderState(D3DRenderState::Lighting, 0);
    // Stage 0 clamps its coordinates. Stage 1 uses border addressing with border colour 0, so
    // coordinates outside the second texture read 0 in every channel.
    for (int stage = 0; stage < 2; ++stage) {
        device.SetTextureStageState(stage, D3DStageState::MagFilter, Plat::kD3DFilterLinear);
        device.SetTextureStageState(stage, D3DStageState::MinFilter, Plat::kD3DFilterLinear);
        device.SetTextureStageState(stage, D3DStageState::MipFilter, Plat::kD3DFilterLinear);
        device.SetTextureStageState(stage, D3DStageState::AlphaOp, Plat::kD3DTopModulate);
        device.SetTextureStageState(stage, D3DStageState::BorderColor, 0);
        const uint32_t address = stage == 0 ? Plat::kD3DTaddressClamp : Plat::kD3DTaddressBorder;
        device.SetTextureStageState(stage, D3DStageState::AddressU, address);
        device.SetTextureStageState(stage, D3DStageState::AddressV, address);
    }
    device.SetRenderState(D3DRenderState::DitherEnable, 0);
    device.SetRenderState(D3DRenderState::SpecularEnable, 0);
    device.SetRenderState(D3DRenderState::ZWriteEnable, 0);
    device.SetRenderState(D3DRenderState::ZEnable, 0);
    device.SetRenderState(D3DRenderState::CullMode, Plat::kD3DCullNone);
    mSceneOpen = true;
    // The stages filter linearly now, yet point is remembered: a point request right after the
    // scene start changes nothing until the first linear request of the scene.
    mLinearFilter = false;
    return true;
}

void D3DInterface::Flush() {
    if (!mSceneOpen) {
        return;
    }
    if (mDevice) {
        mDevice->EndScene();
    }
    mSceneOpen = false;
    // Errors are kept only until the scene ends.
    gLastD3DError.clear();
}

void D3DInterface::SetDrawMode(int drawMode) {
    // The source factor is set on every call, so each mode starts from source alpha; mode 0 then
    // blends by inverse source alpha and any other mode adds.
    mDevice->SetRenderState(Plat::D3DRenderState::SrcBlend, Plat::kD3DBlendSrcAlpha);
    mDevice->SetRenderState(Plat::D3DRenderState::DestBlend,
                            drawMode == 0 ? Plat::kD3DBlendInvSrcAlpha : Plat::kD3DBlendOne);
}

void D3DInterface::SetLinearFilter(bool linear) {
    // The remembered value, not the device state, decides whether to skip, so repeated calls with
    // the same value cost nothing.
    if (linear == mLinearFilter) {
        return;
    }
    const uint32_t filter = linear ? Plat::kD3DFilterLinear : Plat::kD3DFilterPoint;
    const char* what = linear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    // Only stage 0 is switched; stage 1 keeps the linear filtering BeginDraw set.
    for (Plat::D3DStageState state :
         {Plat::D3DStageState::MinFilter, Plat::D3DStageState::MagFilter,
          Plat::D3DStageState::MipFilter}) {
        CheckD3DResult(mDevice->SetTextureStageState(0, state, filter), what);
    }
    mDevice->SetTextureStageState(0, Plat::D3DStageState::TexCoordIndex, 0);
    mLinearFilter = linear;
}

bool D3DInterface::PrepareImageTexture(MemoryImage* image) {
    // An image without a host is never told to drop its record when it goes.
    if (image == nullptr || image->mHost == nullptr || !mDevice || !mDD) {
        return false;
    }
    bool created = false;
    bool wantsPurge = false;
    // The record is created once and added to mTextureOwners under the owner lock, so ReleaseAll
    // will delete it.
    if (image->mD3DData == nullptr) {
        image->mD3DData = new TextureData;
        // mPurgeBits is read before the first upload and acted on after it, so the image drops its
        // pixels only once they are in textures.
        wantsPurge = image->mPurgeBits;
        created = true;
        ScopedLock lock(OwnerLock());
        mTextureOwners.insert(image);
    }
    image->mD3DData->CheckUpdate(image, *mDevice, *mDD);
    if (created && wantsPurge) {
        image->PurgeBits();
    }
    // True only when a record remains after the update and its format is a real texture format.
    return image->mD3DData != nullptr && image->mD3DData->mFormat != kTextureNone;
}

bool D3DInterface::CopyTextureToBits(MemoryImage* image) {
    // An image that never got a record has no textures to copy back.
    if (image == nullptr || image->mD3DData == nullptr) {
        return false;
    }
    return image->mD3DData->CopyTextureToBits(image);
}

void D3DInterface::DropImageTextures(MemoryImage* image) {
    // Under the owner lock the erase and delete cannot interleave with ReleaseAll's pass over the
    // owners.
    ScopedLock lock(OwnerLock());
    mTextureOwners.erase(image);
    delete image->mD3DData;
    image->mD3DData = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Image drawing

void D3DInterface::Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color,
                       int drawMode, bool linearFilter) {
    // Only MemoryImage can carry textures; any other image is skipped without drawing.
    auto* source = dynamic_cast<MemoryImage*>(image);
    if (source == nullptr || !BeginDraw() || !PrepareImageTexture(source)) {
        return;
    }
    SetDrawMode(drawMode);
    // Draw mode and filter are set before every blit because they carry over to later blits in the
    // scene.
    SetLinearFilter(linearFilter);
    source->mD3DData->Blt(*mDevice, x, y, srcRect, color);
}

void D3DInterface::BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                        const Color& color, int drawMode) {
    // A plain translation by x and y; the blit always filters linearly and honours the clip
    // rectangle.
    Matrix3 matrix;
    matrix.Translate(x, y);
    DrawTransformed(image, &clipRect, color, drawMode, srcRect, matrix, true, 0, 0);
}

void D3DInterface::BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                             int drawMode, bool linearFilter) {
    // Translates by the negative source width, flips x, then moves to x and y; it draws with no
    // clip rectangle.
    Matrix3 matrix;
    matrix.Translate(-float(srcRect.mWidth), 0);
    matrix.Scale(-1, 1);
    matrix.Translate(float(x), float(y));
    DrawTransformed(image, nullptr, color, drawMode, srcRect, matrix, linearFilter, 0, 0);
}

void D3DInterface::StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                              const Rect& clipRect, const Color& color, int drawMode,
                              bool fastStretch, bool mirror) {
    // An empty source would divide by zero in the scale factors below.
    if (IsEmpty(srcRect)) {
        return;
    }
    // The dest-to-source ratio: a 200-pixel-wide destination over a 100-pixel-wide source gives a
    // scale of 2.
    const float scaleX = float(destRect.mWidth) / float(srcRect.mWidth);
    const float scaleY = float(destRect.mHeight) / float(srcRect.mHeight);
    Matrix3 matrix;
    if (mirror) {
        matrix.Translate(-float(srcRect.mWidth), 0);
    }
    matrix.Scale(mirror ? -scaleX : scaleX, scaleY);
    matrix.Translate(float(destRect.mX), float(destRect.mY));
    // A fast stretch turns off linear filtering.
    DrawTransformed(image, &clipRect, color, drawMode, srcRect, matrix, !fastStretch, 0, 0);
}

void D3DInterface::BltRotated(Image* image, float x, float y, const Rect& srcRect,
                              const Rect& clipRect, const Color& color, int drawMode, double angle,
                              float centerX, float centerY) {
    Matrix3 matrix;
    // Rotates about the centre point, then moves by x and y.
    matrix.Translate(-centerX, -centerY);
    matrix.Rotate(float(angle));
    matrix.Translate(centerX + x, centerY + y);
    DrawTransformed(image, &clipRect, color, drawMode, srcRect, matrix, true, 0, 0);
}

void D3DInterface::BltTransformed(Image* image, float x, float y, const Matrix3& matrix,
                                  const Rect& clipRect, const Color& color, int drawMode,
                                  const Rect& srcRect, bool linearFilter, Image* maskImage,
                                  const Rect& maskSrcRect, const Rect& maskRect,
                                  const Matrix3& maskMatrix) {
    // x and y are not folded into the matrix but passed on for the texture record to apply.
    DrawTransformed(image, &clipRect, color, drawMode, srcRect, matrix, linearFilter, x, y,
                    maskImage, maskSrcRect, maskRect, maskMatrix);
}

void D3DInterface::DrawTransformed(Image* image, const Rect* clipRect, const Color& color,
                                   int drawMode, const Rect& srcRect, const Matrix3& matrix,
                                   bool linearFilter, float x, float y, Image* maskImage,
                                   const Rect& maskSrcRect, const Rect& maskRect,
                                   const Matrix3& maskMatrix) {
    auto* source = dynamic_cast<MemoryImage*>(image);
    auto* mask = dynamic_cast<MemoryImage*>(maskImage);
    // The source must be a MemoryImage with textures and a scene must be open before anything is
    // drawn.
    if (source == nullptr || !BeginDraw() || !PrepareImageTexture(source)) {
        return;
    }
    // A mask that cannot be had draws nothing rather than the whole unmasked image.
    if (maskImage != nullptr && (mask == nullptr || !PrepareImageTexture(mask))) {
        return;
    }
    SetDrawMode(drawMode);
    SetLinearFilter(linearFilter);
    // With a mask, both textures are drawn in one pass, the mask's placement taken from maskRect's
    // corner and maskMatrix.
    if (mask != nullptr) {
        source->mD3DData->BltTransformedTwoTextures(
            *mDevice, matrix, srcRect, color, clipRect, x, y, *mask->mD3DData, maskSrcRect,
            float(maskRect.mX), float(maskRect.mY), maskMatrix);
        return;
    }
    source->mD3DData->BltTransformed(*mDevice, matrix, srcRect, color, clipRect, x, y);
}

void D3DInterface::BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                                   const Rect& /*clipRect*/, const Color& color, int drawMode,
                                   float tx, float ty, bool linearFilter) {
    auto* source = dynamic_cast<MemoryImage*>(texture);
    // Triangles are drawn with the image's texture pieces, offset by tx and ty.
    if (source == nullptr || !BeginDraw() || !PrepareImageTexture(source)) {
        return;
    }
    SetDrawMode(drawMode);
    SetLinearFilter(linearFilter);
    source->mD3DData->DrawTriangles(*mDevice, vertices, numTriangles, color, tx, ty);
}

// ---------------------------------------------------------------------------------------------
// Untextured drawing

bool D3DInterface::BeginUntextured(int drawMode) {
    // Untextured drawing still needs an open scene; the draw mode is set on each call.
    if (!BeginDraw()) {
        return false;
    }
    SetDrawMode(drawMode);
    // Unbinding stage 0 leaves only the vertex diffuse colour.
    CheckD3DResult(mDevice->SetTexture(0, nullptr), "SetTexture NULL");
    return true;
}

void D3DInterface::DrawLine(double startX, double startY, double endX, double endY,
                            const Color& color, int drawMode) {
    if (!BeginUntextured(drawMode)) {
        return;
    }
    const uint32_t diffuse = DiffuseColor(color);
    // The extra half-pixel step makes the device draw the last point too.
    const ScreenVertex line[3] = {
        Untextured(float(startX), float(startY), diffuse),
        Untextured(float(endX), float(endY), diffuse),
        Untextured(float(endX) + 0.5f, float(endY) + 0.5f, diffuse),
    };
    // The three vertices make a two-segment strip whose second segment is only half a pixel long.
    CheckD3DResult(
        mDevice->DrawPrimitive(Plat::D3DPrimitive::LineStrip, ScreenVertex::kFormat, line, 3, 0),
        "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& rect, const Color& color, int drawMode) {
    if (!BeginUntextured(drawMode)) {
        return;
    }
    const uint32_t diffuse = DiffuseColor(color);
    // Shifting by half a pixel puts the corners on pixel edges: a rect at (10,20) of size 5 by 5
    // spans 9.5 to 14.5 across and 19.5 to 24.5 down, covering pixels 10 through 14 each way.
    const float left = float(rect.mX) - 0.5f;
    const float top = float(rect.mY) - 0.5f;
    const float w = float(rect.mWidth);
    const float h = float(rect.mHeight);
    const ScreenVertex strip[4] = {
        Untextured(left, top, diffuse),
        Untextured(left, top + h, diffuse),
        Untextured(left + w, top, diffuse),
        Untextured(left + w, top + h, diffuse),
    };
    CheckD3DResult(mDevice->DrawPrimitive(Plat::D3DPrimitive::TriangleStrip, ScreenVertex::kFormat,
                                          strip, 4, 0),
                   "DrawPrimitive (Rect)");
}

bool D3DInterface::PolyFill(const Point2F* points, int count, const Rect* clipRect,
                            const Color& color, int drawMode, int tx, int ty) {
    // Fewer than three points, no points or no scene draws nothing, yet the answer is still true.
    if (points == nullptr || count < 3 || !BeginUntextured(drawMode)) {
        return true;
    }
    const uint32_t diffuse = DiffuseColor(color);
    ScreenVertexList polygon;
    for (int i = 0; i < count; ++i) {
        // Every point is moved by tx and ty before drawing.
        polygon.Add(Untextured(points[i].x + float(tx), points[i].y + float(ty), diffuse));
    }
    // With a clip rectangle, the polygon goes to ClipAndDrawPolygon instead of being drawn as one
    // fan.
    if (clipRect != nullptr) {
        ClipAndDrawPolygon(*mDevice, *clipRect, polygon);
        return true;
    }
    CheckD3DResult(mDevice->DrawPrimitive(Plat::D3DPrimitive::TriangleFan, ScreenVertex::kFormat,
                                          polygon.Data(), polygon.Count(), 0),
                   "DrawPrimitive (FillPoly)");
    return true;
}

}  // namespace Zest
