// The software 3D device: its defaults, blending, the texture stages, addressing and filtering,
// coverage (one-to-one quads, shared edges, clipping far-off and broken geometry), palettes with
// alpha, the trace and the failures.
#include "platform/D3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Plat {
namespace {

// Vertex layout for kD3DFvfScreenVertex: a pre-transformed screen position with rhw, two packed
// colours and one coordinate pair. The trace test expects a four-vertex draw to be recorded as
// exactly four times this size, byte for byte, so the fields and their order must stay as they
// are.
struct ScreenVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
};

// Layout for kD3DFvfScreenVertex2: no specular colour and two coordinate pairs. ua/va is pair 0
// and ub/vb is pair 1, as a stage's TexCoordIndex selects them.
struct ScreenVertex2 {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    float ua, va, ub, vb;
};

// Depth is 0, rhw 1 and specular 0, so only the position, the diffuse colour and the first
// coordinate pair vary between tests.
ScreenVertex At(float x, float y, std::uint32_t colour, float u = 0, float v = 0) {
    return {x, y, 0, 1, colour, 0, u, v};
}

// The strip of a quad as the display draws one: top left, bottom left, top right, bottom right.
std::vector<ScreenVertex> Quad(float x, float y, float width, float height, std::uint32_t colour,
                               float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
    // u runs from u0 to u1 across and v from v0 to v1 down, and the defaults span the texture
    // once. With y growing downward this order winds counter-clockwise, which is why the fixture
    // turns culling off.
    return {At(x, y, colour, u0, v0), At(x, y + height, colour, u0, v1),
            At(x + width, y, colour, u1, v0), At(x + width, y + height, colour, u1, v1)};
}

// Each test gets a 16 by 16 target in kDDFormat888 with a 3D device on it and culling disabled.
// The helpers draw, clear and read pixels back through locks.
class D3DDeviceTest : public ::testing::Test {
protected:
    // device3D must be on before the device is created: with the default configuration
    // CreateDevice returns kDDErrNo3D, as FailuresAreReported checks.
    void SetUp() override {
        DDConfig config;
        config.device3D = true;
        SetDDConfig(config);
        ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
        ASSERT_EQ(QueryDirect3D(mDD, &mD3D), kDDOk);
        MakeDevice(kDDFormat888, 16, 16);
    }
    // Tests change the global configuration (3D device, video memory size, adapter identity), and
    // resetting it here keeps one test's settings out of the next.
    void TearDown() override { ResetDDConfig(); }

    // Replaces both the target and the device, so every state set on the previous device, blending
    // included, is lost and must be set again afterwards.
    void MakeDevice(const DDPixelFormat& format, int width, int height) {
        mTarget = Surface(kDDCapsOffscreenPlain | kDDCaps3DDevice, format, width, height);
        ASSERT_TRUE(mTarget);
        ASSERT_EQ(mD3D->CreateDevice(mTarget, &mDevice), kDDOk);
        // The default counter-clockwise culling would drop every quad built by Quad.
        ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::CullMode, kD3DCullNone), kDDOk);
    }

    // EXPECT rather than ASSERT lets the helper return a value. Callers that need the surface,
    // such as MakeDevice, check it themselves.
    std::shared_ptr<DDSurface> Surface(std::uint32_t caps, const DDPixelFormat& format, int width,
                                       int height) {
        DDSurfaceDesc desc;
        desc.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight | kDDDescPixelFormat;
        desc.caps = caps;
        desc.width = width;
        desc.height = height;
        desc.format = format;
        std::shared_ptr<DDSurface> surface;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDOk);
        return surface;
    }

    // A texture holding the texels row by row, in the format's own values.
    std::shared_ptr<DDSurface> Texture(const DDPixelFormat& format, int width, int height,
                                       const std::vector<std::uint32_t>& texels) {
        // Copies the first bitCount/8 bytes of each value, its low bytes on a little-endian host,
        // so an 8-bit palette texture given {1, 2} holds indices 1 and 2. Rows are stepped by the
        // locked pitch, which may exceed width times bytes.
        auto texture = Surface(kDDCapsTexture | kDDCapsTextureManaged, format, width, height);
        DDSurfaceDesc desc;
        EXPECT_EQ(texture->Lock(nullptr, &desc, kDDLockWait | kDDLockWriteOnly), kDDOk);
        const int bytes = int(format.bitCount / 8);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(static_cast<std::uint8_t*>(desc.pixels) + y * desc.pitch + x * bytes,
                            &texels[std::size_t(y * width + x)], std::size_t(bytes));
            }
        }
        EXPECT_EQ(texture->Unlock(), kDDOk);
        return texture;
    }

    // The target's pixel as it is stored.
    std::uint32_t Raw(int x, int y) {
        // Reads only bitCount/8 bytes into a zeroed word, so 16- and 24-bit pixels come back with
        // their upper bytes clear. On the 32-bit target the tests expect the top byte to read 0
        // whatever alpha was drawn.
        DDSurfaceDesc desc;
        EXPECT_EQ(mTarget->Lock(nullptr, &desc, kDDLockWait | kDDLockReadOnly), kDDOk);
        std::uint32_t value = 0;
        std::memcpy(&value,
                    static_cast<std::uint8_t*>(desc.pixels) + y * desc.pitch +
                        x * int(desc.format.bitCount / 8),
                    desc.format.bitCount / 8);
        // The target must be unlocked again, because drawing or clearing a locked target fails
        // with kDDErrSurfaceBusy.
        mTarget->Unlock();
        return value;
    }

    void Clear(std::uint32_t colour) {
        // Passes an empty rectangle list with only kD3DClearTarget, so the depth 1.0 and stencil 0
        // play no part.
        ASSERT_EQ(mDevice->Clear({}, kD3DClearTarget, colour, 1.0f, 0), kDDOk);
    }

    // Wraps each draw in its own scene, because DrawPrimitive outside BeginScene/EndScene returns
    // kD3DErrSceneNotInScene. Vertices are passed by pointer with their count and no flags.
    template <typename Vertex>
    void Draw(D3DPrimitive primitive, const std::vector<Vertex>& vertices,
              std::uint32_t format = kD3DFvfScreenVertex) {
        ASSERT_EQ(mDevice->BeginScene(), kDDOk);
        ASSERT_EQ(
            mDevice->DrawPrimitive(primitive, format, vertices.data(), int(vertices.size()), 0),
            kDDOk);
        ASSERT_EQ(mDevice->EndScene(), kDDOk);
    }

    // How many of the target's pixels hold the value.
    int Count(std::uint32_t value) {
        // Scans the whole target, not just the viewport, and locks once per pixel: 256 locks on
        // the default target.
        int count = 0;
        for (int y = 0; y < mTarget->Height(); ++y) {
            for (int x = 0; x < mTarget->Width(); ++x) {
                count += Raw(x, y) == value;
            }
        }
        return count;
    }

    // mDD and mD3D live for the whole test. MakeDevice replaces mTarget and mDevice together, and
    // the device draws into that target.
    std::shared_ptr<DDraw> mDD;
    std::shared_ptr<D3D> mD3D;
    std::shared_ptr<DDSurface> mTarget;
    std::shared_ptr<D3DDevice> mDevice;
};

TEST_F(D3DDeviceTest, DefaultsAreTheDocumentedOnes) {
    // A second device on the same target, since mDevice already has culling switched off.
    std::shared_ptr<D3DDevice> fresh;
    ASSERT_EQ(mD3D->CreateDevice(mTarget, &fresh), kDDOk);
    struct RenderCase {
        D3DRenderState state;
        std::uint32_t value;
    };
    const RenderCase renderCases[] = {
        {D3DRenderState::AlphaBlendEnable, 0},
        {D3DRenderState::SrcBlend, kD3DBlendOne},
        {D3DRenderState::DestBlend, kD3DBlendZero},
        {D3DRenderState::CullMode, kD3DCullCounterClockwise},
    };
    for (const RenderCase& c : renderCases) {
        std::uint32_t value = 0;
        ASSERT_EQ(fresh->GetRenderState(c.state, &value), kDDOk);
        EXPECT_EQ(value, c.value) << int(c.state);
    }
    struct StageCase {
        int stage;
        D3DStageState state;
        std::uint32_t value;
    };
    const StageCase stageCases[] = {
        {0, D3DStageState::ColorOp, kD3DTopModulate},
        {0, D3DStageState::ColorArg1, kD3DTaTexture},
        {0, D3DStageState::ColorArg2, kD3DTaCurrent},
        {0, D3DStageState::AlphaOp, kD3DTopSelectArg1},
        {0, D3DStageState::AlphaArg1, kD3DTaTexture},
        {0, D3DStageState::TexCoordIndex, 0},
        {0, D3DStageState::AddressU, kD3DTaddressWrap},
        {0, D3DStageState::MagFilter, kD3DFilterPoint},
        {1, D3DStageState::ColorOp, kD3DTopDisable},
        {1, D3DStageState::AlphaOp, kD3DTopDisable},
        {1, D3DStageState::TexCoordIndex, 1},
    };
    for (const StageCase& c : stageCases) {
        std::uint32_t value = 0;
        ASSERT_EQ(fresh->GetTextureStageState(c.stage, c.state, &value), kDDOk);
        EXPECT_EQ(value, c.value) << c.stage << " " << int(c.state);
    }
    D3DViewport viewport;
    ASSERT_EQ(fresh->GetViewport(&viewport), kDDOk);
    EXPECT_EQ(viewport.width, 16);
    EXPECT_EQ(viewport.height, 16);

    // The display's quads wind counter-clockwise on the screen: the default culling drops them.
    mDevice = fresh;
    Clear(0);
    // The quad covers pixels 0 to 3 on both axes, but the strip winds counter-clockwise, so all
    // 256 pixels stay at 0.
    Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 4, 4, 0xFFFFFFFF));
    EXPECT_EQ(Count(0), 256);
    // The other winding is drawn. Texture times diffuse, alpha the texture's; no blending.
    ASSERT_EQ(mDevice->SetTexture(0, Texture(kDDFormatA8R8G8B8, 1, 1, {0x20FF8040})), kDDOk);
    // Top left, top right, bottom right, bottom left is clockwise with y down, so this fan is not
    // culled.
    Draw(D3DPrimitive::TriangleFan,
         std::vector<ScreenVertex>{At(-0.5f, -0.5f, 0xFF808080), At(3.5f, -0.5f, 0xFF808080),
                                   At(3.5f, 3.5f, 0xFF808080), At(-0.5f, 3.5f, 0xFF808080)});
    // Modulate works per channel, each product divided by 255: 0xFF times 0x80 gives 0x80, 0x80
    // times 0x80 gives 0x40, and 0x40 times 0x80 gives 0x20. Blending is off, and the top byte
    // reads 0 although the texture alpha is 0x20.
    EXPECT_EQ(Raw(0, 0), 0x00804020u);
    // Exactly the 4 by 4 pixels from 0 to 3 on each axis.
    EXPECT_EQ(Count(0x00804020u), 16);
}

TEST_F(D3DDeviceTest, StagesWithoutTextureEndTheChain) {
    Clear(0);
    // Stage 0 without texture: the vertex colour, whatever its operation says.
    Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 2, 2, 0xFF123456));
    EXPECT_EQ(Raw(1, 1), 0x123456u);

    // The masked blit: stage 0 the mask through pair 1, stage 1 the image through pair 0.
    auto mask = Texture(kDDFormatA8R8G8B8, 2, 1, {0x80FFFFFF, 0xFF000000});
    auto image = Texture(kDDFormatA8R8G8B8, 1, 1, {0xFF4080C0});
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::AlphaBlendEnable, 1), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::SrcBlend, kD3DBlendSrcAlpha), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::DestBlend, kD3DBlendInvSrcAlpha), kDDOk);
    ASSERT_EQ(mDevice->SetTexture(0, mask), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::TexCoordIndex, 1), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::AlphaOp, kD3DTopModulate), kDDOk);
    ASSERT_EQ(mDevice->SetTexture(1, image), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(1, D3DStageState::TexCoordIndex, 0), kDDOk);
    // With ColorArg2 set to the white diffuse instead of the current colour, stage 1's colour does
    // not take the mask's black. Both stages modulate alpha, so the mask's alpha is what reaches
    // the blend.
    ASSERT_EQ(mDevice->SetTextureStageState(1, D3DStageState::ColorOp, kD3DTopModulate), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(1, D3DStageState::ColorArg2, kD3DTaDiffuse), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(1, D3DStageState::AlphaOp, kD3DTopModulate), kDDOk);
    // Pair 0 stays at (0, 0) on the 1 by 1 image, and pair 1 runs u across the two-texel mask.
    auto masked = [](float x, float y, float ub) {
        return ScreenVertex2{x, y, 0, 1, 0xFFFFFFFF, 0, 0, ub, 0};
    };
    // Two pixels: the mask's half-transparent texel, then its opaque black one.
    const std::vector<ScreenVertex2> strip{masked(3.5f, 3.5f, 0), masked(3.5f, 4.5f, 0),
                                           masked(5.5f, 3.5f, 1), masked(5.5f, 4.5f, 1)};
    // x from 3.5 to 5.5 and y from 3.5 to 4.5 cover pixels 4 and 5 of row 4. Their centres sample
    // the mask at u 0.25 and 0.75, texels 0 and 1. For pixel 4, 0x40, 0x80 and 0xC0 times 0x80/255
    // give 0x20, 0x40 and 0x60.
    Draw(D3DPrimitive::TriangleStrip, strip, kD3DFvfScreenVertex2);
    EXPECT_EQ(Raw(4, 4), 0x204060u);  // the image's colour at half alpha over black
    EXPECT_EQ(Raw(5, 4), 0x4080C0u);  // the image's colour, not the mask's black

    // Stage 1 left without its texture: the stage does nothing, the mask alone draws.
    Clear(0);
    ASSERT_EQ(mDevice->SetTexture(1, nullptr), kDDOk);
    Draw(D3DPrimitive::TriangleStrip, strip, kD3DFvfScreenVertex2);
    // White at alpha 0x80 over black gives 0xFF times 0x80/255, which is 0x80 in each channel. The
    // opaque black texel gives 0.
    EXPECT_EQ(Raw(4, 4), 0x808080u);
    EXPECT_EQ(Raw(5, 4), 0x000000u);

    // A coordinate index naming a pair the vertices lack reads pair 0: the mask's first texel.
    Clear(0);
    // u is 0.25 on every vertex, so both pixels land on texel 0 and both show the half-alpha white
    // 0x808080. Stage 1 still has no texture.
    Draw(D3DPrimitive::TriangleStrip, std::vector<ScreenVertex>{At(3.5f, 3.5f, 0xFFFFFFFF, 0.25f),
                                                                At(3.5f, 4.5f, 0xFFFFFFFF, 0.25f),
                                                                At(5.5f, 3.5f, 0xFFFFFFFF, 0.25f),
                                                                At(5.5f, 4.5f, 0xFFFFFFFF, 0.25f)});
    EXPECT_EQ(Raw(4, 4), 0x808080u);
    EXPECT_EQ(Raw(5, 4), 0x808080u);
}

TEST_F(D3DDeviceTest, BlendFactorsSaturateOn32And16BitTargets) {
    struct Case {
        D3DBlend source;
        D3DBlend destination;
        std::uint32_t background;
        std::uint32_t colour;
        std::uint32_t expected;  // ARGB, compared at the target's precision
    };
    // In the first case red 0xFF times 0x80/255 gives 0x80 and blue 0xFF times 0x7F/255 gives
    // 0x7F, so 0x80007F. The later rows check saturation: 0x80 plus 0xF0 and 0xC0 plus 0xC0 clamp
    // to 0xFF. Under One/One the source alpha 0 plays no part.
    const Case cases[] = {
        {kD3DBlendSrcAlpha, kD3DBlendInvSrcAlpha, 0xFF0000FF, 0x80FF0000, 0x80007F},
        {kD3DBlendSrcAlpha, kD3DBlendInvSrcAlpha, 0xFF204060, 0xFFC0A080, 0xC0A080},
        {kD3DBlendSrcAlpha, kD3DBlendOne, 0xFF404040, 0x80808080, 0x808080},
        {kD3DBlendSrcAlpha, kD3DBlendOne, 0xFFF0F0F0, 0xFF808080, 0xFFFFFF},
        {kD3DBlendOne, kD3DBlendOne, 0xFF404040, 0xFF404040, 0x808080},
        {kD3DBlendOne, kD3DBlendOne, 0xFFC08010, 0x00C0C0C0, 0xFFFFD0},
    };
    for (const DDPixelFormat& format : {kDDFormat888, kDDFormat565}) {
        // Blending is enabled after each MakeDevice, because the new device starts from the
        // defaults.
        MakeDevice(format, 4, 4);
        ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::AlphaBlendEnable, 1), kDDOk);
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << format.bitCount << " bits, colour " << std::hex
                                              << c.colour << " over " << c.background);
            ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::SrcBlend, c.source), kDDOk);
            ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::DestBlend, c.destination), kDDOk);
            Clear(c.background);
            Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 4, 4, c.colour));
            std::uint32_t expected = c.expected;
            if (format.bitCount == 16) {
                // Keeps the top 5, 6 and 5 bits of red, green and blue in their 565 positions. For
                // example 0x80007F becomes 0x800F: 0x80 gives red 0x10, green 0 and 0x7F gives
                // blue 0x0F.
                expected =
                    (expected >> 8 & 0xF800) | (expected >> 5 & 0x07E0) | (expected >> 3 & 0x001F);
            }
            EXPECT_EQ(Raw(2, 2), expected);
        }
    }
}

TEST_F(D3DDeviceTest, AddressingWrapsClampsAndBorders) {
    // Two texels, sampled at the centres of texels -2 to 3 along u.
    auto texture = Texture(kDDFormatA8R8G8B8, 2, 1, {0xFF0000AA, 0xFF0000BB});
    ASSERT_EQ(mDevice->SetTexture(0, texture), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::BorderColor, 0xFF0000CC), kDDOk);
    struct Case {
        D3DTextureAddress mode;
        std::uint32_t expected[6];
    };
    // Wrap alternates AA and BB, and clamp repeats the edge texel outward. Border gives the border
    // colour's 0xCC for texels outside 0 and 1. Diffuse is white and modulation leaves the texel,
    // so the expected values are the texels' low bytes.
    const Case cases[] = {
        {kD3DTaddressWrap, {0xAA, 0xBB, 0xAA, 0xBB, 0xAA, 0xBB}},
        {kD3DTaddressClamp, {0xAA, 0xAA, 0xAA, 0xBB, 0xBB, 0xBB}},
        {kD3DTaddressBorder, {0xCC, 0xCC, 0xAA, 0xBB, 0xCC, 0xCC}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::AddressU, c.mode), kDDOk);
        Clear(0);
        // u from -1 to 2 over 6 pixels is half a u per pixel, one texel per pixel. Pixel 0's
        // centre lies at u -0.75, texel coordinate -1.5, which is the centre of texel -2.
        Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 6, 1, 0xFFFFFFFF, -1, 0, 2, 1));
        for (int x = 0; x < 6; ++x) {
            EXPECT_EQ(Raw(x, 0), c.expected[x]) << c.mode << " at " << x;
        }
    }
}

TEST_F(D3DDeviceTest, PointAndLinearAgreeAtTexelCentresAndLinearMixesBetween) {
    // Black, blue, green and red differ per channel, so any mixing shows.
    const std::vector<std::uint32_t> texels{0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFFFF0000};
    ASSERT_EQ(mDevice->SetTexture(0, Texture(kDDFormatA8R8G8B8, 4, 1, texels)), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::AddressU, kD3DTaddressClamp), kDDOk);
    for (std::uint32_t filter : {kD3DFilterPoint, kD3DFilterLinear}) {
        ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::MagFilter, filter), kDDOk);
        ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::MinFilter, filter), kDDOk);
        Clear(0);
        // Four pixels over four texels puts each pixel centre on a texel centre. Linear filtering
        // then has nothing to mix and must equal point.
        Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 4, 1, 0xFFFFFFFF));
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(Raw(x, 0), texels[std::size_t(x)] & 0xFFFFFF) << filter << " at " << x;
        }
    }
    // Magnified twice: linear pixel centres fall a quarter and three quarters between texels.
    Clear(0);
    // MagFilter is still linear from the loop's last pass. Pixel x's centre sits at texel
    // coordinate (x + 0.5)/2 - 0.5. Pixel 1 at 0.25 is a quarter of the way from black to blue,
    // 63.75, stored as 0x40. Pixel 2 at 0.75 gives 191.25, stored as 0xBF.
    Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 8, 1, 0xFFFFFFFF));
    EXPECT_EQ(Raw(0, 0), 0x000000u);  // clamped left of the first centre
    EXPECT_EQ(Raw(1, 0), 0x000040u);
    EXPECT_EQ(Raw(2, 0), 0x0000BFu);
    // Point sampling takes the texel containing u times 4: 0.75 for pixel 1 is texel 0, and 1.25
    // for pixel 2 is texel 1. MinFilter stays linear, but magnification uses MagFilter.
    ASSERT_EQ(mDevice->SetTextureStageState(0, D3DStageState::MagFilter, kD3DFilterPoint), kDDOk);
    Clear(0);
    Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 8, 1, 0xFFFFFFFF));
    EXPECT_EQ(Raw(1, 0), 0x000000u);
    EXPECT_EQ(Raw(2, 0), 0x0000FFu);
}

TEST_F(D3DDeviceTest, AQuadAtMinusAHalfMapsTexelsOneToOne) {
    std::vector<std::uint32_t> texels;
    for (std::uint32_t i = 0; i < 16; ++i) {
        // (i + 1) times 0x0F0F01 gives every texel its own value, from 0x0F0F01 up to 0xF0F010,
        // without reaching the alpha byte.
        texels.push_back(0xFF000000 | (i + 1) * 0x0F0F01u);
    }
    ASSERT_EQ(mDevice->SetTexture(0, Texture(kDDFormatA8R8G8B8, 4, 4, texels)), kDDOk);
    Clear(0);
    // The quad at 4.5, 6.5 must fill exactly pixels 5 to 8 across and 7 to 10 down, with texel (x
    // - 5, y - 7) on pixel (x, y), and leave every other pixel at 0.
    Draw(D3DPrimitive::TriangleStrip, Quad(5 - 0.5f, 7 - 0.5f, 4, 4, 0xFFFFFFFF));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 5 && x < 9 && y >= 7 && y < 11;
            const std::uint32_t expected =
                inside ? texels[std::size_t((y - 7) * 4 + (x - 5))] & 0xFFFFFF : 0;
            EXPECT_EQ(Raw(x, y), expected) << x << "," << y;
        }
    }
}

TEST_F(D3DDeviceTest, SharedEdgesAreWrittenOnce) {
    // Additive: a pixel written twice would show 0x80.
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::AlphaBlendEnable, 1), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::SrcBlend, kD3DBlendOne), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::DestBlend, kD3DBlendOne), kDDOk);
    Clear(0);
    // A fan around a centre on a pixel centre, with edges through pixel centres, and a quad on
    // whole coordinates: every covered pixel once.
    const std::uint32_t c = 0xFF404040;
    // The square from 2 to 14 has 12 covered columns and rows, so exactly one of each pair of
    // opposite edges takes the pixel centres lying on it. The spokes from (8, 8) run along the
    // diagonals through pixel centres such as (5, 5), where only one of the two triangles may take
    // the pixel.
    Draw(D3DPrimitive::TriangleFan,
         std::vector<ScreenVertex>{At(8, 8, c), At(2, 2, c), At(14, 2, c), At(14, 14, c),
                                   At(2, 14, c), At(2, 2, c)});
    EXPECT_EQ(Count(0x808080), 0);
    EXPECT_EQ(Count(0x404040), 144);  // the 12 x 12 pixels from 2 to 13
    Clear(0);
    // Two triangles share the edge from (9.6, 3.2) to (4.1, 12.9) at fractional positions. Their
    // areas are about 47 and 49 pixels, so more than 60 written shows both were drawn. No 0x808080
    // shows no pixel along the shared edge was written twice.
    Draw(D3DPrimitive::TriangleList,
         std::vector<ScreenVertex>{At(1.3f, 0.7f, c), At(9.6f, 3.2f, c), At(4.1f, 12.9f, c),
                                   At(9.6f, 3.2f, c), At(4.1f, 12.9f, c), At(15.2f, 11.1f, c)});
    EXPECT_EQ(Count(0x808080), 0);
    EXPECT_GT(Count(0x404040), 60);
}

TEST_F(D3DDeviceTest, FarHugeAndBrokenGeometryStaysInsideTheViewport) {
    // The viewport covers pixels 4 to 11 on both axes, 64 in all. Rows and columns 0 to 3 and 12
    // to 15 must stay 0 in every case.
    D3DViewport viewport{4, 4, 8, 8, 0, 1};
    ASSERT_EQ(mDevice->SetViewport(viewport), kDDOk);
    const float huge = std::numeric_limits<float>::max();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::vector<ScreenVertex> triangle;
        int written;  // pixels of the viewport
    };
    const std::uint32_t c = 0xFFFFFFFF;
    // In the half case the edge x = 8, running from far above to far below, splits the viewport:
    // columns 8 to 11 times 8 rows give 32. The NaN and infinite cases must draw nothing, yet Draw
    // still asserts kDDOk, so such input is accepted without an error code.
    const Case cases[] = {
        {"covers everything from far away",
         {At(-1e7f, -1e7f, c), At(1e7f, -1e7f, c), At(0, 1e7f, c)},
         64},
        {"largest floats", {At(-huge, -huge, c), At(huge, -huge, c), At(0, huge, c)}, 64},
        {"half, reaching far out", {At(8, -1e9f, c), At(8, 1e9f, c), At(1e9f, 0, c)}, 32},
        {"wholly outside", {At(-100, -100, c), At(-50, -100, c), At(-50, 200, c)}, 0},
        {"not a number", {At(nan, 0, c), At(16, 0, c), At(0, 16, c)}, 0},
        {"infinite", {At(-inf, -inf, c), At(inf, -inf, c), At(0, inf, c)}, 0},
    };
    for (const Case& test : cases) {
        Clear(0);
        Draw(D3DPrimitive::TriangleList, test.triangle);
        EXPECT_EQ(Count(0xFFFFFF), test.written) << test.what;
        for (int i = 0; i < 16; ++i) {
            for (int edge : {0, 1, 2, 3, 12, 13, 14, 15}) {
                ASSERT_EQ(Raw(i, edge), 0u) << test.what;
                ASSERT_EQ(Raw(edge, i), 0u) << test.what;
            }
        }
    }
    // Lines too: a long one across the viewport draws its visible part only.
    Clear(0);
    // The line crosses all of row 6, and only its 8 pixels inside the viewport, columns 4 to 11,
    // are written.
    Draw(D3DPrimitive::LineStrip, std::vector<ScreenVertex>{At(-1e9f, 6, c), At(1e9f, 6, c)});
    EXPECT_EQ(Count(0xFFFFFF), 8);
    Clear(0);
    // One NaN end drops the whole line, again without an error.
    Draw(D3DPrimitive::LineStrip, std::vector<ScreenVertex>{At(nan, 6, c), At(10, 6, c)});
    EXPECT_EQ(Count(0xFFFFFF), 0);
}

TEST_F(D3DDeviceTest, LineStripsDrawToTheirLastPixelOnlyWithTheExtraHalfStep) {
    const std::uint32_t c = 0xFF00FF00;
    Clear(0);
    // From x 2 to 9, pixels 2 to 8 are drawn and the end pixel 9 is not, 7 in all.
    Draw(D3DPrimitive::LineStrip, std::vector<ScreenVertex>{At(2, 3, c), At(9, 3, c)});
    EXPECT_EQ(Count(0x00FF00), 7);
    EXPECT_EQ(Raw(2, 3), 0x00FF00u);
    EXPECT_EQ(Raw(9, 3), 0u);
    Clear(0);
    // The half step to (9.5, 3.5) adds only pixel (9, 3), with its own end left out again: 8
    // pixels.
    Draw(D3DPrimitive::LineStrip,
         std::vector<ScreenVertex>{At(2, 3, c), At(9, 3, c), At(9.5f, 3.5f, c)});
    EXPECT_EQ(Count(0x00FF00), 8);
    Clear(0);
    // Drawn upward: rows 10 down to 3 come from the first segment and (4, 2) from the half step, 9
    // pixels.
    Draw(D3DPrimitive::LineStrip,
         std::vector<ScreenVertex>{At(4, 10, c), At(4, 2, c), At(4.5f, 2.5f, c)});
    EXPECT_EQ(Count(0x00FF00), 9);
    EXPECT_EQ(Raw(4, 2), 0x00FF00u);
}

TEST_F(D3DDeviceTest, PalettesWithAlphaAreSampledWithTheirAlpha) {
    // Index 1 is red at alpha 0x80 and index 2 is opaque green. The other entries stay 0 and are
    // not sampled.
    std::uint32_t entries[256] = {};
    entries[1] = 0x80FF0000;
    entries[2] = 0xFF00FF00;
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::AlphaBlendEnable, 1), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::SrcBlend, kD3DBlendSrcAlpha), kDDOk);
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::DestBlend, kD3DBlendInvSrcAlpha), kDDOk);
    for (bool withAlpha : {true, false}) {
        // A fresh texture and palette are made on each pass, so the alpha flag given to
        // CreatePalette is the only difference. The two bytes are palette indices.
        auto texture = Texture(kDDFormatPalette8, 2, 1, {1, 2});
        std::shared_ptr<DDPalette> palette;
        ASSERT_EQ(mDD->CreatePalette(entries, &palette, withAlpha), kDDOk);
        ASSERT_EQ(texture->SetPalette(palette), kDDOk);
        ASSERT_EQ(mDevice->SetTexture(0, texture), kDDOk);
        Clear(0xFF0000FF);
        Draw(D3DPrimitive::TriangleStrip, Quad(-0.5f, -0.5f, 2, 1, 0xFFFFFFFF));
        // With palette alpha, half-alpha red over blue gives 0x80007F as in the blend test.
        // Without it the entry draws as opaque red.
        EXPECT_EQ(Raw(0, 0), withAlpha ? 0x80007Fu : 0xFF0000u);
        EXPECT_EQ(Raw(1, 0), 0x00FF00u);
    }
}

TEST_F(D3DDeviceTest, TheTraceRecordsStatesAndPrimitives) {
    // The trace is enabled before any call. Creating, locking and unlocking the texture add no
    // entries, since exactly six are expected: a render state, a stage state, a texture, and the
    // scene's begin, draw and end.
    mDevice->EnableTrace(true);
    auto texture = Texture(kDDFormatA8R8G8B8, 1, 1, {0xFFFFFFFF});
    ASSERT_EQ(mDevice->SetRenderState(D3DRenderState::SrcBlend, kD3DBlendSrcAlpha), kDDOk);
    ASSERT_EQ(mDevice->SetTextureStageState(1, D3DStageState::AlphaOp, kD3DTopModulate), kDDOk);
    ASSERT_EQ(mDevice->SetTexture(0, texture), kDDOk);
    const auto quad = Quad(1, 2, 3, 4, 0xFF00FF00);
    Draw(D3DPrimitive::TriangleStrip, quad);
    const auto& trace = mDevice->Trace();
    ASSERT_EQ(trace.size(), 6u);
    EXPECT_EQ(trace[0].kind, D3DTraceEntry::Kind::RenderState);
    EXPECT_EQ(trace[0].state, int(D3DRenderState::SrcBlend));
    EXPECT_EQ(trace[0].value, kD3DBlendSrcAlpha);
    EXPECT_EQ(trace[1].kind, D3DTraceEntry::Kind::StageState);
    EXPECT_EQ(trace[1].stage, 1);
    // The texture entry holds the surface's raw pointer, compared here with the shared one.
    EXPECT_EQ(trace[2].texture, texture.get());
    EXPECT_EQ(trace[3].kind, D3DTraceEntry::Kind::BeginScene);
    EXPECT_EQ(trace[4].kind, D3DTraceEntry::Kind::Draw);
    EXPECT_EQ(trace[4].primitive, D3DPrimitive::TriangleStrip);
    EXPECT_EQ(trace[4].vertexCount, 4);
    // The draw entry copies the vertex bytes: four ScreenVertex sizes, equal byte for byte to what
    // was passed.
    ASSERT_EQ(trace[4].vertices.size(), 4 * sizeof(ScreenVertex));
    EXPECT_EQ(std::memcmp(trace[4].vertices.data(), quad.data(), trace[4].vertices.size()), 0);
    EXPECT_EQ(trace[5].kind, D3DTraceEntry::Kind::EndScene);
}

TEST_F(D3DDeviceTest, FailuresAreReported) {
    const auto quad = Quad(0, 0, 2, 2, 0xFFFFFFFF);
    // Outside a scene, both DrawPrimitive and EndScene fail with kD3DErrSceneNotInScene.
    EXPECT_EQ(
        mDevice->DrawPrimitive(D3DPrimitive::TriangleStrip, kD3DFvfScreenVertex, quad.data(), 4, 0),
        kD3DErrSceneNotInScene);
    EXPECT_EQ(mDevice->EndScene(), kD3DErrSceneNotInScene);
    ASSERT_EQ(mDevice->BeginScene(), kDDOk);
    // The second BeginScene fails, but the first scene stays open, as the EndScene further down
    // succeeds.
    EXPECT_EQ(mDevice->BeginScene(), kD3DErrSceneInScene);
    // kD3DFvfDiffuse alone is not a vertex format the device accepts.
    EXPECT_EQ(
        mDevice->DrawPrimitive(D3DPrimitive::TriangleStrip, kD3DFvfDiffuse, quad.data(), 4, 0),
        kD3DErrInvalidVertexType);
    DDSurfaceDesc locked;
    // While the target is locked, both drawing and clearing report kDDErrSurfaceBusy.
    ASSERT_EQ(mTarget->Lock(nullptr, &locked, kDDLockWait), kDDOk);
    EXPECT_EQ(
        mDevice->DrawPrimitive(D3DPrimitive::TriangleStrip, kD3DFvfScreenVertex, quad.data(), 4, 0),
        kDDErrSurfaceBusy);
    EXPECT_EQ(mDevice->Clear({}, kD3DClearTarget, 0, 1, 0), kDDErrSurfaceBusy);
    ASSERT_EQ(mTarget->Unlock(), kDDOk);
    // Injects kDDErrGeneric into DrawPrimitive by name. The scene stays open through the failed
    // call.
    FailDDOperation("DrawPrimitive", kDDErrGeneric);
    EXPECT_EQ(
        mDevice->DrawPrimitive(D3DPrimitive::TriangleStrip, kD3DFvfScreenVertex, quad.data(), 4, 0),
        kDDErrGeneric);
    EXPECT_EQ(mDevice->EndScene(), kDDOk);

    // Depth and stencil are accepted without buffers.
    EXPECT_EQ(mDevice->Clear({}, kD3DClearTarget | kD3DClearZBuffer | kD3DClearStencil, 0, 1, 0),
              kDDOk);
    // 10 plus 8 reaches 18, past the 16-pixel target.
    EXPECT_EQ(mDevice->SetViewport({10, 10, 8, 8, 0, 1}), kDDErrInvalidParams);
    // x plus the largest int width would overflow, and the viewport must still be rejected.
    EXPECT_EQ(mDevice->SetViewport({1, 1, std::numeric_limits<int>::max(), 2, 0, 1}),
              kDDErrInvalidParams);
    // A plain off-screen surface has neither the texture cap nor the 3D-device cap, so it is
    // refused as a texture, as a render target and as a device target.
    auto plain = Surface(kDDCapsOffscreenPlain, kDDFormat888, 2, 2);
    EXPECT_EQ(mDevice->SetTexture(0, plain), kDDErrInvalidParams);
    EXPECT_EQ(mDevice->SetRenderTarget(plain), kDDErrInvalidParams);
    std::shared_ptr<D3DDevice> other;
    EXPECT_EQ(mD3D->CreateDevice(plain, &other), kDDErrInvalidParams);

    // Off, as by default: no device.
    DDConfig config;
    SetDDConfig(config);
    // mD3D was created while 3D was on, yet CreateDevice now refuses under the new configuration,
    // and the out pointer stays empty.
    EXPECT_EQ(mD3D->CreateDevice(mTarget, &other), kDDErrNo3D);
    EXPECT_FALSE(other);
    DDDeviceIdentity identity;
    // With no identity configured the call is unsupported. Once one is set, it is returned as
    // given.
    EXPECT_EQ(GetAdapterIdentity(&identity), kDDErrUnsupported);
    config.adapterIdentity = DDDeviceIdentity{"drv", "Newer", 1, 2, 3};
    SetDDConfig(config);
    ASSERT_EQ(GetAdapterIdentity(&identity), kDDOk);
    EXPECT_EQ(identity.description, "Newer");
}

TEST_F(D3DDeviceTest, TwentyFourBitTargetsAndVideoMemoryBeyondFourGigabytes) {
    // A 24-bit packed target uses three bytes per pixel, so Raw(3, 3) reads bytes 9 to 11 of row
    // 3, and the cleared alpha is not stored.
    MakeDevice(kDDFormat888Packed, 4, 4);
    Clear(0xFF123456);
    EXPECT_EQ(Raw(3, 3), 0x123456u);

    DDConfig config;
    // 5 GiB is 0x140000000, more than 32 bits hold. A new DDraw is created after the configuration
    // is set.
    config.videoMemoryBytes = std::uint64_t{5} << 30;
    SetDDConfig(config);
    std::shared_ptr<DDraw> dd;
    ASSERT_EQ(DDrawCreate(&dd), kDDOk);
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    ASSERT_EQ(dd->GetAvailableVidMem(kDDCapsVideoMemory, &total, &free), kDDOk);
    EXPECT_EQ(total, std::uint64_t{5} << 30);
    std::uint32_t total32 = 0;
    std::uint32_t free32 = 0;
    // The 32-bit overload saturates at 0xFFFFFFFF. Keeping the low 32 bits would give 0x40000000.
    ASSERT_EQ(dd->GetAvailableVidMem(kDDCapsVideoMemory, &total32, &free32), kDDOk);
    EXPECT_EQ(total32, 0xFFFFFFFFu);
}

}  // namespace
}  // namespace Plat
