// The 3D device the display layer draws through: a software device that renders pre-transformed
// triangles and lines into display surfaces (DDraw.h), textured from up to two stages.
//
// Vertices arrive in screen space (x, y, z, reciprocal w) with a diffuse and optionally a
// specular colour and one or two texture-coordinate pairs; z, w and the specular colour are not
// used. Pixel centres lie on whole coordinates, and a triangle covers a pixel whose centre lies
// inside it or on a top or left edge, so two triangles that share an edge write its pixels once;
// a quad at (x - 0.5, y - 0.5) therefore covers exactly the pixels from x and y on. Every
// primitive is clipped to the viewport and the render target: a finite primitive draws its
// visible part however far outside it reaches, and one with a non-finite coordinate draws
// nothing. Colours and texture coordinates are interpolated linearly in screen space.
//
// The stages follow the usual fixed-function rules: the chain runs from stage 0 up and ends at
// the first stage whose colour operation is disabled or that has no texture (that stage does
// nothing; stage 0 without a texture gives the vertex colour). Blending, when on, saturates each
// channel. A device starts with the documented defaults: stage 0 modulates texture and diffuse
// colour and takes the texture's alpha, stage 1 is off, point sampling, wrapping addresses, no
// blending, counter-clockwise triangles culled.
//
// Whether the device exists, what it reports of itself and which of its operations fail is set
// by the display services' configuration (DDConfig). Main thread only, as the display services.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/DDraw.h"

namespace Plat {

inline constexpr DDResult kD3DErrInvalidPrimitiveType = DDCode(736);
inline constexpr DDResult kD3DErrInvalidVertexType = DDCode(737);
inline constexpr DDResult kD3DErrSceneInScene = DDCode(760);
inline constexpr DDResult kD3DErrSceneNotInScene = DDCode(761);

// Vertex layout flags; a layout is read in this order: position (four floats), diffuse,
// specular (one 32-bit ARGB each), then the texture-coordinate pairs (two floats each).
enum D3DVertexFormat : std::uint32_t {
    kD3DFvfXyzRhw = 0x004,
    kD3DFvfDiffuse = 0x040,
    kD3DFvfSpecular = 0x080,
    kD3DFvfTex1 = 0x100,
    kD3DFvfTex2 = 0x200,
    // The two layouts the display draws with.
    kD3DFvfScreenVertex = kD3DFvfXyzRhw | kD3DFvfDiffuse | kD3DFvfSpecular | kD3DFvfTex1,
    kD3DFvfScreenVertex2 = kD3DFvfXyzRhw | kD3DFvfDiffuse | kD3DFvfTex2,
};

enum class D3DPrimitive { TriangleList, TriangleStrip, TriangleFan, LineStrip };

enum class D3DRenderState {
    AlphaBlendEnable,  // 0 or 1
    SrcBlend,          // D3DBlend
    DestBlend,         // D3DBlend
    CullMode,          // D3DCull
    Lighting,          // the states below are stored only
    DitherEnable,
    SpecularEnable,
    ZEnable,
    ZWriteEnable,
    Count
};

enum D3DBlend : std::uint32_t {
    kD3DBlendZero = 1,
    kD3DBlendOne,
    kD3DBlendSrcColor,
    kD3DBlendInvSrcColor,
    kD3DBlendSrcAlpha,
    kD3DBlendInvSrcAlpha,
    kD3DBlendDestAlpha,
    kD3DBlendInvDestAlpha,
    kD3DBlendDestColor,
    kD3DBlendInvDestColor,
};

// Which winding is removed; on the screen (y down) clockwise is the visible default.
enum D3DCull : std::uint32_t { kD3DCullNone = 1, kD3DCullClockwise, kD3DCullCounterClockwise };

enum class D3DStageState {
    ColorOp,    // D3DTextureOp
    ColorArg1,  // D3DTextureArg
    ColorArg2,
    AlphaOp,
    AlphaArg1,
    AlphaArg2,
    TexCoordIndex,  // which coordinate pair of the vertex; a pair it lacks reads pair 0
    AddressU,       // D3DTextureAddress
    AddressV,
    BorderColor,  // ARGB
    MagFilter,    // D3DTextureFilter
    MinFilter,
    MipFilter,  // stored only: there are no mip levels
    Count
};

enum D3DTextureOp : std::uint32_t {
    kD3DTopDisable = 1,
    kD3DTopSelectArg1,
    kD3DTopSelectArg2,
    kD3DTopModulate,
};

// Current is the result of the stage before (the diffuse colour at stage 0).
enum D3DTextureArg : std::uint32_t { kD3DTaDiffuse = 0, kD3DTaCurrent = 1, kD3DTaTexture = 2 };

enum D3DTextureAddress : std::uint32_t {
    kD3DTaddressWrap = 1,
    kD3DTaddressClamp = 3,
    kD3DTaddressBorder = 4,
};

// For the mip filter, point means none and linear means point.
enum D3DTextureFilter : std::uint32_t { kD3DFilterPoint = 1, kD3DFilterLinear = 2 };

enum D3DClearFlags : std::uint32_t {
    kD3DClearTarget = 1u << 0,
    kD3DClearZBuffer = 1u << 1,  // accepted; the device keeps no depth buffer
    kD3DClearStencil = 1u << 2,  // accepted; the device keeps no stencil buffer
};

struct D3DViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
};

inline constexpr int kD3DStageCount = 2;

// One recorded call of the device's trace: what was set or drawn.
struct D3DTraceEntry {
    enum class Kind { RenderState, StageState, Texture, Draw, Clear, BeginScene, EndScene };
    Kind kind = Kind::Draw;
    int stage = 0;
    int state = 0;            // D3DRenderState or D3DStageState
    std::uint32_t value = 0;  // the state's value, or the clear colour
    const DDSurface* texture = nullptr;
    D3DPrimitive primitive = D3DPrimitive::TriangleList;
    std::uint32_t vertexFormat = 0;
    int vertexCount = 0;
    std::vector<std::uint8_t> vertices;  // the vertices as sent
};

class D3DDevice {
public:
    ~D3DDevice();
    D3DDevice(const D3DDevice&) = delete;
    D3DDevice& operator=(const D3DDevice&) = delete;

    DDResult GetCaps(D3DDeviceCaps* caps) const;
    DDResult EnumTextureFormats(std::vector<DDPixelFormat>* formats) const;

    // The viewport must lie inside the render target. Setting a render target resets it to the
    // whole target.
    DDResult SetViewport(const D3DViewport& viewport);
    DDResult GetViewport(D3DViewport* viewport) const;
    DDResult SetRenderTarget(std::shared_ptr<DDSurface> target);
    std::shared_ptr<DDSurface> GetRenderTarget() const { return mTarget; }

    // Fills the rectangles (all of the viewport when there are none), each clipped to the
    // viewport, with the colour (ARGB) when the target flag is given.
    DDResult Clear(const std::vector<DDRect>& rects, std::uint32_t flags, std::uint32_t color,
                   float z, std::uint32_t stencil);

    // Drawing happens only between the two.
    DDResult BeginScene();
    DDResult EndScene();

    DDResult SetRenderState(D3DRenderState state, std::uint32_t value);
    DDResult GetRenderState(D3DRenderState state, std::uint32_t* value) const;
    DDResult SetTextureStageState(int stage, D3DStageState state, std::uint32_t value);
    DDResult GetTextureStageState(int stage, D3DStageState state, std::uint32_t* value) const;
    // A surface with texture caps, or null to remove the stage's texture.
    DDResult SetTexture(int stage, std::shared_ptr<DDSurface> texture);
    std::shared_ptr<DDSurface> GetTexture(int stage) const;

    // Draws count vertices of the given layout (which must hold a position) as the primitive.
    // Neither the target nor a texture in use may be locked.
    DDResult DrawPrimitive(D3DPrimitive primitive, std::uint32_t vertexFormat, const void* vertices,
                           int count, std::uint32_t flags);

    // The trace is off until asked for; turning it on empties it.
    void EnableTrace(bool on);
    const std::vector<D3DTraceEntry>& Trace() const { return mTrace; }

private:
    friend class D3D;
    explicit D3DDevice(std::shared_ptr<DDSurface> target);
    void Record(D3DTraceEntry::Kind kind, int stage = 0, int state = 0, std::uint32_t value = 0,
                const DDSurface* texture = nullptr);
    struct Stage {
        std::uint32_t states[int(D3DStageState::Count)] = {};
        std::shared_ptr<DDSurface> texture;
    };

    std::shared_ptr<DDSurface> mTarget;
    D3DViewport mViewport;
    bool mInScene = false;
    std::uint32_t mRenderStates[int(D3DRenderState::Count)] = {};
    Stage mStages[kD3DStageCount];
    bool mTracing = false;
    std::vector<D3DTraceEntry> mTrace;
};

// The 3D interface of a display object.
class D3D {
public:
    // A device that renders into the target, which needs 3D device caps and a 16-, 24- or
    // 32-bit format. Fails with kDDErrNo3D when the configuration has no 3D device.
    DDResult CreateDevice(std::shared_ptr<DDSurface> target, std::shared_ptr<D3DDevice>* out);

private:
    friend DDResult QueryDirect3D(const std::shared_ptr<DDraw>& ddraw, std::shared_ptr<D3D>* out);
    D3D() = default;
};

// The 3D interface of the display object ("QueryDirect3D" in the failure list).
DDResult QueryDirect3D(const std::shared_ptr<DDraw>& ddraw, std::shared_ptr<D3D>* out);

// The adapter's identity through the newer 3D interface; kDDErrUnsupported when the machine
// lacks that interface ("GetAdapterIdentity").
DDResult GetAdapterIdentity(DDDeviceIdentity* identity);
// The desktop's size and depth, as the screen reports them (any depth, 24 bits included).
DDDisplayMode DesktopMode();
// The folder where a driver named without a folder lives.
std::string SystemFolder();

// Turns the software 3D device on for this run, with the program file as its driver, so that a
// capability test finds a present-day driver.
void EnableSoftware3D();

}  // namespace Plat
