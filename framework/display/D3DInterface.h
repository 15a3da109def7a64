// The display's 3D layer: draws into the display's draw surface through the 3D device when the
// display runs in 3D. Image blits of every kind become textured quads, fans or triangles drawn
// across the image's texture pieces (TextureData); lines, rectangles and polygons are untextured.
// One scene is open from the first drawing call of a frame until the display presents it. A
// failed device call records an error text (gLastD3DError) and drawing goes on; the display gives
// up 3D when it presents the frame. Main thread only; the set of images that own textures is
// changed under the display lock.
#pragma once

#include <memory>
#include <set>
#include <string>

#include "framework/app/CriticalSection.h"
#include "framework/display/SurfaceDisplay.h"
#include "platform/D3D.h"
#include "platform/DDraw.h"

namespace Zest {

class DDInterface;
class MemoryImage;
class Registry;
struct TextureData;

// The last failed device call, "<what>: <result name>"; cleared when the device starts and when
// a scene ends.
extern std::string gLastD3DError;
// The last scene start could not set the render target.
extern bool gRenderTargetFailed;

// False for a success. Otherwise the error text becomes "<what>: <result name>", is written to
// the registry value "Test3D\RuntimeError" when it differs from the last one written there, and
// the answer is true.
bool CheckD3DResult(Plat::DDResult result, const char* what);
// Where CheckD3DResult writes; null writes nothing.
void SetD3DErrorRegistry(Registry* registry);

class D3DInterface : public Draw3D {
public:
    D3DInterface() = default;
    ~D3DInterface() override;
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Starts the device on the display's draw surface and takes the device's texture limits.
    bool InitFromDisplay(DDInterface* display);
    // Ends the scene, deletes every texture record and lets the device go.
    void ReleaseAll();
    // Opens the scene when none is open; false while the window is minimised or the render
    // target cannot be set.
    bool BeginDraw();
    // Ends the open scene, if any, and clears gLastD3DError.
    void Flush();
    // 0 blends normally, anything else adds.
    void SetDrawMode(int drawMode);
    void SetLinearFilter(bool linear);
    // Gives the image a texture record on first use and brings it up to date; true when the
    // image has textures.
    bool PrepareImageTexture(MemoryImage* image);
    // Copies the image's textures into its pixels; false when it has none or they are older.
    bool CopyTextureToBits(MemoryImage* image);
    // Deletes the image's record and takes it out of the set of texture owners, under the
    // display lock.
    void DropImageTextures(MemoryImage* image);

    bool HasDevice() const { return mDevice != nullptr; }
    Plat::D3DDevice* GetDevice() { return mDevice.get(); }
    bool IsSceneOpen() const { return mSceneOpen; }

    // Nothing pushes transforms in this program.
    bool IsTransformPushed() override { return false; }
    bool PolyFill(const Point2F* points, int count, const Rect* clipRect, const Color& color,
                  int drawMode, int tx, int ty) override;
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void Blt(Image* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
             bool linearFilter) override;
    void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
              const Color& color, int drawMode) override;
    void BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, double angle, float centerX,
                    float centerY) override;
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                    const Color& color, int drawMode, bool fastStretch, bool mirror) override;
    void BltTransformed(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                        const Color& color, int drawMode, const Rect& srcRect, bool linearFilter,
                        Image* maskImage, const Rect& maskSrcRect, const Rect& maskRect,
                        const Matrix3& maskMatrix) override;
    void BltTrianglesTex(Image* texture, const TriVertex (*vertices)[3], int numTriangles,
                         const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                         bool linearFilter) override;
    void BltMirror(Image* image, int x, int y, const Rect& srcRect, const Color& color,
                   int drawMode, bool linearFilter) override;

private:
    // The transformed blit with an optional clip rectangle and mask.
    void DrawTransformed(Image* image, const Rect* clipRect, const Color& color, int drawMode,
                         const Rect& srcRect, const Matrix3& matrix, bool linearFilter, float x,
                         float y, Image* maskImage = nullptr, const Rect& maskSrcRect = Rect(),
                         const Rect& maskRect = Rect(), const Matrix3& maskMatrix = Matrix3());
    // Scene, draw mode and the stage-0 texture cleared, for untextured drawing.
    bool BeginUntextured(int drawMode);
    void SetupViewport();
    // The display lock, or a lock of its own before the display is known.
    CriticalSection& OwnerLock();

    DDInterface* mDisplay = nullptr;
    std::shared_ptr<Plat::DDraw> mDD;
    std::shared_ptr<Plat::DDSurface> mDrawSurface;
    std::shared_ptr<Plat::D3D> mD3D;
    std::shared_ptr<Plat::D3DDevice> mDevice;
    Plat::D3DViewport mViewport;
    bool mSceneOpen = false;
    bool mLinearFilter = false;  // as remembered, which may differ from the stages' state
    std::set<MemoryImage*> mTextureOwners;
    CriticalSection mOwnLock;
};

}  // namespace Zest
