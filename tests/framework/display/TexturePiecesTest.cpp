// Texture pieces: the piece table, the grids, the format choice, round trips through each
// format, refills without new textures, and the sizes a device refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "D3DFixture.h"
#include "framework/display/DDImage.h"
#include "framework/display/TextureFormat.h"
#include "framework/graphics/Graphics.h"

namespace Zest {
namespace {

TEST(TexturePiecesTable, TellingEntries) {
    // Each pair is an image side and the piece size PieceTableEntry gives for it. It is not simply
    // the next power of two: 65 gives 128 and 1000 gives 1024, but 129 gives 128 and 600 gives 64.
    const int cases[][2] = {{0, 1},       {1, 1},      {3, 4},     {64, 64},     {65, 128},
                            {129, 128},   {192, 256},  {300, 256}, {400, 128},   {600, 64},
                            {640, 512},   {768, 512},  {800, 256}, {1000, 1024}, {1100, 64},
                            {1280, 1024}, {2047, 2048}};
    for (const auto& c : cases) {
        EXPECT_EQ(PieceTableEntry(c[0]), c[1]) << c[0];
    }
}

// One expected grid: the image size and device maximum going in, then the piece size, the column
// and row counts, and the texture sizes of the edge pieces.
struct GridCase {
    int width, height, maximum;
    int pieceWidth, pieceHeight, columns, rows;
    int lastColumnWidth, lastRowHeight;  // texture sizes of the last column and row
    // Texture size of the bottom-right piece, which lies in both the last column and the last row.
    int cornerWidth, cornerHeight;
};

TEST(TexturePiecesGrid, GridsForTheDeviceLimits) {
    // In the 800x600 case the pieces are 256x64, so 4 columns cover 1024 and 10 rows cover 640.
    // The last column holds 800 − 768 = 32 pixels, and the last row holds 600 − 576 = 24 pixels in
    // a texture 32 high. With a maximum of 256, the 1024x768 image splits into 4x3 full pieces.
    const GridCase cases[] = {
        {1024, 768, 2048, 1024, 512, 1, 2, 1024, 256, 1024, 256},
        {800, 600, 2048, 256, 64, 4, 10, 32, 32, 32, 32},
        {129, 129, 2048, 128, 128, 2, 2, 1, 1, 1, 1},
        {1024, 768, 256, 256, 256, 4, 3, 256, 256, 256, 256},
    };
    for (const GridCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " max " << c.maximum);
        // ComputePieceGrid reads the global limits, so each case installs its maximum for both
        // sides and leaves the other limits wide. The defaults are put back after the loop so that
        // later tests do not inherit them.
        gTextureLimits = TextureLimits{1, 1, c.maximum, c.maximum, 65536, 0};
        MemoryImage image(nullptr);
        image.Create(c.width, c.height);
        TextureData data;
        data.ComputePieceGrid(&image);
        EXPECT_EQ(data.mPieceWidth, c.pieceWidth);
        EXPECT_EQ(data.mPieceHeight, c.pieceHeight);
        ASSERT_EQ(data.mColumns, c.columns);
        ASSERT_EQ(data.mRows, c.rows);
        // Pieces are stored row by row, so the last piece of the first row sits at columns − 1 and
        // the first piece of the last row at (rows − 1) · columns.
        ASSERT_EQ(data.mPieces.size(), std::size_t(c.columns * c.rows));
        const TexturePiece& first = data.mPieces.front();
        const TexturePiece& lastColumn = data.mPieces[std::size_t(c.columns - 1)];
        const TexturePiece& lastRow = data.mPieces[std::size_t((c.rows - 1) * c.columns)];
        const TexturePiece& corner = data.mPieces.back();
        // With a single column or row some of these references name the same piece, so the
        // interior checks only apply to grids of at least 2x2.
        if (c.columns > 1 && c.rows > 1) {
            EXPECT_EQ(first.mWidth, c.pieceWidth);
            EXPECT_EQ(first.mHeight, c.pieceHeight);
            EXPECT_EQ(lastColumn.mWidth, c.lastColumnWidth);
            EXPECT_EQ(lastColumn.mHeight, c.pieceHeight);
            EXPECT_EQ(lastRow.mWidth, c.pieceWidth);
        }
        EXPECT_EQ(lastRow.mHeight, c.lastRowHeight);
        EXPECT_EQ(corner.mWidth, c.cornerWidth);
        EXPECT_EQ(corner.mHeight, c.cornerHeight);
        // The width ratio is the image width over the piece width, for example 800 / 256 = 3.125.
        EXPECT_FLOAT_EQ(data.mWidthRatio, float(c.width) / float(c.pieceWidth));
    }
    gTextureLimits = TextureLimits{};
}

TEST(TexturePiecesGrid, SizesWithinTheLimits) {
    struct Case {
        TextureLimits limits;
        uint32_t flags;
        int width, height;  // in
        int outWidth, outHeight;
    };
    // In these cases the second limit acts as the minimum height and the fifth as the aspect
    // limit. With a limit of 4, a 1024x1 picture needs a height of at least 1024 / 4 = 256. When
    // the maximum height is 64, the height stops at 64 and the ratio of 16 is allowed. Fewest
    // pieces rounds 600x300 up to 1024x512.
    const Case cases[] = {
        // Forced 64 x 64, whatever the picture.
        {{1, 1, 2048, 2048, 65536, 0}, kTextureForce64, 1000, 3, 64, 64},
        // Fewest pieces: next powers of two.
        {{1, 1, 2048, 2048, 65536, 0}, kTextureFewestPieces, 600, 300, 1024, 512},
        // A side at the maximum or above takes the maximum; a small one the device minimum.
        {{8, 16, 256, 256, 65536, 0}, 0, 5000, 2, 256, 16},
        // The aspect limit doubles the short side...
        {{1, 1, 2048, 2048, 4, 0}, 0, 1024, 1, 1024, 256},
        // ... but never past the device maximum.
        {{1, 1, 1024, 64, 4, 0}, 0, 1024, 1, 1024, 64},
    };
    for (const Case& c : cases) {
        int width = c.width;
        int height = c.height;
        // The width and height are updated in place.
        ComputeTextureSize(width, height, false, true, c.flags, c.limits);
        EXPECT_EQ(width, c.outWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.outHeight) << c.width << "x" << c.height;
    }
}

class TexturePiecesDevice : public D3DFixture {};

// A device that reports no maximum width gets square 64x64 textures only. A 100x30 image therefore
// needs ceil(100/64) = 2 columns and a single row.
TEST_F(TexturePiecesDevice, DeviceWithoutMaximumWidthUses64Pieces) {
    Plat::D3DDeviceCaps caps;
    caps.maxTextureWidth = 0;
    Restart(caps);
    EXPECT_EQ(gTextureLimits.maxWidth, 64);
    EXPECT_EQ(gTextureLimits.minHeight, 64);
    EXPECT_EQ(gTextureLimits.maxAspectRatio, 1);
    auto image = Solid(100, 30, 0xFF102030);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    const TextureData& data = *image->mD3DData;
    EXPECT_EQ(data.mColumns, 2);
    EXPECT_EQ(data.mRows, 1);
    for (const TexturePiece& piece : data.mPieces) {
        EXPECT_EQ(piece.mWidth, 64);
        EXPECT_EQ(piece.mHeight, 64);
    }
}

TEST_F(TexturePiecesDevice, OnePixelImageIsOnePieceAtTheDeviceMinimum) {
    // For each device minimum, the one-pixel image gets a single texture of minimum x minimum.
    for (int minimum : {1, 8}) {
        Plat::D3DDeviceCaps caps;
        caps.minTextureWidth = minimum;
        caps.minTextureHeight = minimum;
        Restart(caps);
        auto image = Solid(1, 1, 0xFFABCDEF);
        ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
        const TextureData& data = *image->mD3DData;
        ASSERT_EQ(data.mPieces.size(), 1u);
        EXPECT_EQ(data.mPieces[0].mWidth, minimum);
        EXPECT_EQ(data.mPieces[0].mHeight, minimum);
        // Only the image pixel is drawn. (4,4) stays black even with an 8x8 texture, so the
        // texture's padding never reaches the screen. Pixel reads the colour without its alpha
        // byte, which is why 0xFFABCDEF reads as 0xABCDEF.
        D3D().Blt(image.get(), 3, 4, Rect(0, 0, 1, 1), Color::White, 0, false);
        EXPECT_EQ(Pixel(3, 4), 0xABCDEFu);
        EXPECT_EQ(Pixel(4, 4), 0u);
    }
}

// Each case restarts the device with a list of texture formats and a palette-alpha flag. It then
// prepares a 4x2 image with one opaque black pixel and seven copies of c.pixel, so the alpha of
// c.pixel decides whether the image is translucent.
TEST_F(TexturePiecesDevice, FormatChoice) {
    using Plat::DDPixelFormat;
    const std::vector<DDPixelFormat> all{Plat::kDDFormatA8R8G8B8, Plat::kDDFormatA4R4G4B4,
                                         Plat::kDDFormatR5G6B5, Plat::kDDFormatPalette8};
    const std::vector<DDPixelFormat> no4444{Plat::kDDFormatA8R8G8B8, Plat::kDDFormatR5G6B5};
    const std::vector<DDPixelFormat> no8888{Plat::kDDFormatA4R4G4B4, Plat::kDDFormatR5G6B5};
    const std::vector<DDPixelFormat> only565{Plat::kDDFormatR5G6B5};
    struct Case {
        const char* name;
        std::vector<DDPixelFormat> formats;
        bool alphaInPalette;
        uint32_t pixel;
        bool palettized;
        uint32_t flags;
        // The value mFormat is expected to hold after preparation.
        int format;
    };
    const Case cases[] = {
        {"opaque, default flags", all, true, 0xFF112233, false, kTextureKeep8888, 1},
        {"opaque, flags 0", all, true, 0xFF112233, false, 0, 4},
        {"translucent, flags 0", all, true, 0x80112233, false, 0, 1},
        {"prefer 4444", all, true, 0x80112233, false, kTexturePrefer4444, 2},
        {"prefer 4444 without it", no4444, true, 0x80112233, false, kTexturePrefer4444, 1},
        {"prefer 4444, neither", only565, true, 0x80112233, false, kTexturePrefer4444, 2},
        {"no 8888", no8888, true, 0x80112233, false, kTextureKeep8888, 2},
        {"palette", all, true, 0x80112233, true, kTextureKeep8888, 8},
        {"palette without alpha palettes", all, false, 0x80112233, true, kTextureKeep8888, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Plat::D3DDeviceCaps caps;
        caps.textureFormats = c.formats;
        caps.alphaInPalette = c.alphaInPalette;
        Restart(caps);
        auto image = MakeImage(
            4, 2, {c.pixel, 0xFF000000, c.pixel, c.pixel, c.pixel, c.pixel, c.pixel, c.pixel});
        image->mD3DFlags = c.flags;
        if (c.palettized) {
            ASSERT_TRUE(image->Palletize());
        }
        ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
        // Both the recorded format and the pixel format of the first piece's surface are checked,
        // so the two are held to agree.
        EXPECT_EQ(image->mD3DData->mFormat, c.format);
        EXPECT_EQ(image->mD3DData->mPieces[0].mTexture->Format(),
                  TextureFormatToPixelFormat(c.format));
    }
}

// After the pixels change and the image is palettized again, the draw refills the existing palette
// texture instead of creating a new surface, and the screen shows the new colours.
TEST_F(TexturePiecesDevice, RefilledPaletteTexturesTakeTheNewPalette) {
    auto image = MakeImage(2, 1, {0xFFFF0000, 0xFF00FF00});
    ASSERT_TRUE(image->Palletize());
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    ASSERT_EQ(image->mD3DData->mFormat, kTexturePalette8);
    const Plat::DDSurface* texture = image->mD3DData->mPieces[0].mTexture.get();
    uint32_t* bits = image->GetArgbBits();
    bits[0] = 0xFF0000FF;
    bits[1] = 0xFFFFFFFF;
    // BitsChanged makes the current textures count as stale, and that is what makes the next draw
    // upload again.
    image->BitsChanged();
    ASSERT_TRUE(image->Palletize());
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 0, false);
    EXPECT_EQ(image->mD3DData->mPieces[0].mTexture.get(), texture);  // refilled, not rebuilt
    EXPECT_EQ(Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(Pixel(1, 0), 0xFFFFFFu);
}

// CreatePalette is made to fail with out-of-memory. The palettized image then takes A8R8G8B8, and
// the palette format is removed from the global format mask. The second image therefore goes
// straight to A8R8G8B8 without another CreatePalette call, leaving the count at 1.
TEST_F(TexturePiecesDevice, FailedPaletteWithdrawsItsFormatForTheRun) {
    Plat::FailDDOperation("CreatePalette", Plat::kDDErrOutOfMemory);
    auto first = MakeImage(2, 1, {0xFF0000FF, 0x8000FF00});
    ASSERT_TRUE(first->Palletize());
    ASSERT_TRUE(D3D().PrepareImageTexture(first.get()));
    EXPECT_EQ(first->mD3DData->mFormat, kTextureA8R8G8B8);
    EXPECT_EQ(gTextureLimits.formats & kTexturePalette8, 0);
    // Read through the palette.
    std::fill_n(first->GetArgbBits(), 2, 0u);
    ASSERT_TRUE(D3D().CopyTextureToBits(first.get()));
    EXPECT_EQ(first->mBits[1], 0x8000FF00u);

    auto second = MakeImage(2, 1, {0xFF0000FF, 0x8000FF00});
    ASSERT_TRUE(second->Palletize());
    ASSERT_TRUE(D3D().PrepareImageTexture(second.get()));
    EXPECT_EQ(second->mD3DData->mFormat, kTextureA8R8G8B8);
    EXPECT_EQ(Plat::DDOperationCount("CreatePalette"), 1);
}

// Each format's texture is read back into memory and compared with what that format can hold.
TEST_F(TexturePiecesDevice, RoundTripsPerFormat) {
    const std::vector<uint32_t> translucent{0x00000000, 0x12345678, 0x80FF8040,
                                            0xFFFFFFFF, 0xF00F1E2D, 0x7F808080};
    const std::vector<uint32_t> opaque{0xFF000000, 0xFF345678, 0xFFFF8040,
                                       0xFFFFFFFF, 0xFF0F1E2D, 0xFF808080};
    auto exact = [](uint32_t c) { return c; };
    // Alpha nibble spread over its byte, colour nibbles high.
    auto from4444 = [](uint32_t c) { return ((c >> 28) * 17) << 24 | (c & 0x00F0F0F0); };
    // R5G6B5 keeps the top 5, 6 and 5 bits of red, green and blue and reads back as opaque, so
    // 0xFF345678 becomes 0xFF305478.
    auto from565 = [](uint32_t c) { return 0xFF000000 | (c & 0x00F8FCF8); };
    struct Case {
        const char* name;
        const std::vector<uint32_t>* pixels;
        uint32_t flags;
        bool palettized;
        int format;
        uint32_t (*expect)(uint32_t);
    };
    const Case cases[] = {
        {"A8R8G8B8", &translucent, kTextureKeep8888, false, kTextureA8R8G8B8, exact},
        {"A4R4G4B4", &translucent, kTexturePrefer4444, false, kTextureA4R4G4B4, from4444},
        {"R5G6B5", &opaque, 0, false, kTextureR5G6B5, from565},
        {"palette", &translucent, kTextureKeep8888, true, kTexturePalette8, exact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three pieces across, so that the read-back puts each piece at its place.
        Restart(MaxSide(2));
        auto image = MakeImage(3, 2, *c.pixels);
        image->mD3DFlags = c.flags;
        if (c.palettized) {
            ASSERT_TRUE(image->Palletize());
        }
        ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
        ASSERT_EQ(image->mD3DData->mFormat, c.format);
        EXPECT_EQ(image->mD3DData->mPieces.size(), 2u);
        uint32_t* bits = image->GetArgbBits();
        // Every memory pixel is overwritten with a marker first, so any pixel the read-back fails
        // to write shows up as a mismatch.
        std::fill_n(bits, 6, 0xDEADBEEFu);
        ASSERT_TRUE(D3D().CopyTextureToBits(image.get()));
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(image->mBits[std::size_t(i)], c.expect((*c.pixels)[std::size_t(i)])) << i;
        }
    }
}

TEST_F(TexturePiecesDevice, PurgedTranslucentImageComesBackFromA4R4G4B4WithItsAlpha) {
    // With no 8888 format offered, the translucent picture is stored as A4R4G4B4. Once the
    // textures exist, the purge takes effect and reads come back at 4444 precision, so 0x80FF0000
    // returns as 0x88F00000.
    Plat::D3DDeviceCaps caps;
    caps.textureFormats = {Plat::kDDFormatA4R4G4B4, Plat::kDDFormatR5G6B5};
    Restart(caps);
    auto image = MakeImage(2, 1, {0x80FF0000, 0xFF00FF00});
    image->PurgeBits();  // wanted; with 3D it waits for the textures
    ASSERT_NE(image->mBits, nullptr);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 0, false);
    ASSERT_EQ(image->mD3DData->mFormat, kTextureA4R4G4B4);
    EXPECT_EQ(image->mBits, nullptr);  // the textures hold the picture now
    const uint32_t* bits = image->GetArgbBits();
    EXPECT_EQ(bits[0], 0x88F00000u);
    EXPECT_EQ(bits[1], 0xFF00F000u);
}

// This picture lives only in a surface. Purging it in 3D reads the surface back into memory and
// releases the surface. The first draw then moves the picture into textures and drops the memory
// copy.
TEST_F(TexturePiecesDevice, SurfaceImagePurgedIn3DLivesOnInItsTextures) {
    DDImage image(&Display());
    const std::vector<uint32_t> red(8 * 8, 0xFFFF0000);
    image.SetBits(red.data(), 8, 8, true);
    ASSERT_TRUE(image.GenerateSurface());
    image.DropMemoryCopies();  // the surface holds the only copy
    image.PurgeBits();
    EXPECT_EQ(image.mSurface, nullptr);  // read back: the textures will serve
    ASSERT_NE(image.mBits, nullptr);
    {
        Graphics g(Display().GetScreenImage());
        ASSERT_TRUE(g.IsTarget3D());
        // The 8x8 image drawn at (5,5) covers pixels 5 to 12 on each axis, so (12,12) is its last
        // pixel.
        g.DrawImage(&image, 5, 5);
    }
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(12, 12), 0xFF0000u);
    // Index 63 is the last of the 64 pixels, read back from the textures.
    EXPECT_EQ(image.GetArgbBits()[63], 0xFFFF0000u);
}

TEST_F(TexturePiecesDevice, PurgedPicturesSurviveADisplayRebuild) {
    // A purged picture held only in textures, translucent pixel included, is read back into memory
    // by DropNativeImageData. After that, the display restarts without 3D and frees the texture
    // data.
    auto image = MakeImage(2, 2, {0xFF102030, 0x80405060, 0x00000000, 0xFFFFFFFF});
    image->PurgeBits();
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0, false);
    ASSERT_EQ(image->mBits, nullptr);
    // The application reads the pictures back before the display lets its textures go.
    mApp.DropNativeImageData();
    Display().mIs3D = false;
    ASSERT_EQ(Display().Init(nullptr, true), RESULT_OK);
    EXPECT_EQ(image->mD3DData, nullptr);
    const uint32_t* bits = image->GetArgbBits();
    EXPECT_EQ(bits[0], 0xFF102030u);
    EXPECT_EQ(bits[1], 0x80405060u);
    EXPECT_EQ(bits[3], 0xFFFFFFFFu);
}

// CopyTextureToBits refuses in two cases: when the memory pixels changed after the textures were
// filled, and when the image has no textures at all.
TEST_F(TexturePiecesDevice, StaleTexturesAreNotReadBack) {
    auto image = Solid(2, 2, 0xFF123456);
    ASSERT_TRUE(D3D().PrepareImageTexture(image.get()));
    image->GetArgbBits()[0] = 0xFF000000;
    image->BitsChanged();
    EXPECT_FALSE(D3D().CopyTextureToBits(image.get()));
    MemoryImage untextured;
    untextured.Create(2, 2);
    EXPECT_FALSE(D3D().CopyTextureToBits(&untextured));
}

TEST_F(TexturePiecesDevice, ImageChangingEveryFrameIsCreatedOnceThenUploaded) {
    // A 300x200 image that changes every frame keeps its 2 piece surfaces. CreateSurface stays 2
    // above its starting count on every frame.
    auto image = Solid(300, 200, 0xFF000000);
    const int created = Plat::DDOperationCount("CreateSurface");
    int locks = Plat::DDOperationCount("Lock");
    for (int frame = 0; frame < 4; ++frame) {
        image->GetArgbBits()[0] = 0xFF000000u | uint32_t(frame);
        image->BitsChanged();
        D3D().Blt(image.get(), 0, 0, Rect(0, 0, 300, 200), Color::White, 0, false);
        ASSERT_TRUE(Display().RedrawDisplay(nullptr));
        const int pieces = int(image->mD3DData->mPieces.size());
        EXPECT_EQ(pieces, 2);
        EXPECT_EQ(Plat::DDOperationCount("CreateSurface") - created, pieces);
        // Two pieces written, the draw surface read once by the presentation.
        EXPECT_EQ(Plat::DDOperationCount("Lock") - locks, pieces + 1) << frame;
        // The frame number written into the first pixel's blue byte shows that this frame's upload
        // reached the screen.
        EXPECT_EQ(Pixel(0, 0), uint32_t(frame));
        // The lock baseline moves each frame so that the check counts a single frame.
        locks = Plat::DDOperationCount("Lock");
    }
}

TEST_F(TexturePiecesDevice, RefusedPieceSizesFallBackTo64) {
    // After the refusal the image falls back to 64-pixel pieces, so 200x100 becomes ceil(200/64) =
    // 4 columns and ceil(100/64) = 2 rows. It is drawn in full, with nothing past column 199.
    auto image = Solid(200, 100, 0xFF3060C0);
    // The first texture of the chosen size is refused.
    Plat::FailDDOperation("CreateSurface", Plat::kDDErrOutOfVideoMemory, 0, 1);
    D3D().Blt(image.get(), 0, 0, Rect(0, 0, 200, 100), Color::White, 0, false);
    ASSERT_NE(image->mD3DData, nullptr);
    EXPECT_EQ(image->mD3DData->mFormat, kTextureA8R8G8B8);
    EXPECT_EQ(image->mD3DData->mPieceWidth, 64);
    EXPECT_EQ(image->mD3DData->mColumns, 4);
    EXPECT_EQ(image->mD3DData->mRows, 2);
    EXPECT_EQ(Pixel(0, 0), 0x3060C0u);
    EXPECT_EQ(Pixel(199, 99), 0x3060C0u);
    EXPECT_EQ(Pixel(200, 99), 0u);

    // When even those are refused the image has no textures and is tried again next time.
    auto other = Solid(10, 10, 0xFFFFFFFF);
    // This time the fallback is refused as well, so preparation fails and leaves the format at
    // kTextureNone. No refusal remains for the next attempt, which succeeds.
    Plat::FailDDOperation("CreateSurface", Plat::kDDErrOutOfVideoMemory, 0, 2);
    EXPECT_FALSE(D3D().PrepareImageTexture(other.get()));
    EXPECT_EQ(other->mD3DData->mFormat, kTextureNone);
    EXPECT_TRUE(D3D().PrepareImageTexture(other.get()));
}

}  // namespace
}  // namespace Zest
