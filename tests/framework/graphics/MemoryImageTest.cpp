/*
 * Checks MemoryImage's pixel buffer and the data derived from it: creation and size limits, alpha
 * flags, palette conversion, run-length and premultiplied native copies, purging, and the calls it
 * makes to an ImageHost. Most tests read pixels through GetArgbBits, which may rebuild the ARGB
 * buffer from a palette, native data or a texture. The member checks before and after such a read
 * therefore show which buffers exist at each step. FakeHost stands in for the application: it
 * records registration and texture drops, and it answers texture read-backs with one fixed colour.
 */
#include "framework/graphics/MemoryImage.h"

#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"

namespace Zest {
namespace {

// GetArgbBits comes first because it may build the buffer; PixelCount pixels are then copied out.
std::vector<uint32_t> Pixels(MemoryImage& image) {
    const uint32_t* bits = image.GetArgbBits();
    return std::vector<uint32_t>(bits, bits + image.PixelCount());
}

// An image holding the given pixels as one row per `width`.
void Fill(MemoryImage& image, const std::vector<uint32_t>& pixels, int width, bool commit) {
    // The height is the pixel count divided by the width, so a partial last row is dropped.
    image.SetBits(pixels.data(), width, static_cast<int>(pixels.size()) / width, commit);
}

// Create only records the size and counts one change; the buffer appears on the first GetArgbBits,
// here inside Pixels, so the guard check reads the allocated buffer.
TEST(MemoryImage, CreateMakesTransparentPictureOnFirstUse) {
    MemoryImage image;
    image.Create(4, 3);
    EXPECT_EQ(image.mChangeCount, 1);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_FALSE(image.mBits);
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(12, 0u));
    EXPECT_EQ(image.mBits[12], kPixelGuard);
}

// Negative sides, a side over kMaxImageSide, a very large area, and INT_MIN twice, whose product
// would overflow an int.
TEST(MemoryImage, BadSizesLeaveAnEmptyImage) {
    const int sizes[][2] = {{-1, 5},
                            {5, -1},
                            {kMaxImageSide + 1, 1},
                            {1 << 14, 1 << 14},
                            {-2147483647 - 1, -2147483647 - 1}};
    // Each bad size leaves a 0 by 0 image whose GetArgbBits is still non-null, and SetBits and
    // FillRect with it must run without adding pixels.
    for (const auto& size : sizes) {
        MemoryImage image;
        image.Create(size[0], size[1]);
        EXPECT_EQ(image.GetWidth(), 0);
        EXPECT_EQ(image.GetHeight(), 0);
        EXPECT_NE(image.GetArgbBits(), nullptr);
        const uint32_t pixel = 0xFFFFFFFF;
        image.SetBits(&pixel, size[0], size[1], true);
        EXPECT_EQ(image.PixelCount(), 0u);
        image.FillRect(Rect(0, 0, 10, 10), Color::White, 0);
    }
    MemoryImage image;
    // A null source pointer also leaves the image empty.
    image.SetBits(nullptr, 4, 4, true);
    EXPECT_EQ(image.GetWidth(), 0);
}

// Without commit, SetBits leaves the flags as they were; RecheckAlphaFlags recomputes them.
// mHasTrans follows a pixel with alpha 0, and mHasAlpha follows alpha 1 to 254, so 0x01000000 sets
// only mHasAlpha.
TEST(MemoryImage, AlphaFlagsFollowCommitAndForcing) {
    MemoryImage image;
    image.Create(2, 1);
    Fill(image, {0xFF000000, 0xFF123456}, 2, false);
    EXPECT_TRUE(image.mHasTrans);  // unchanged until the next recheck
    EXPECT_TRUE(image.mHasAlpha);
    image.RecheckAlphaFlags();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);

    struct Case {
        std::vector<uint32_t> pixels;
        bool trans, alpha;
    };
    const Case cases[] = {{{0xFF000000, 0xFF000000}, false, false},
                          {{0x00000000, 0xFF000000}, true, false},
                          {{0x01000000, 0xFF000000}, false, true},
                          {{0xFE000000, 0x00000000}, true, true}};
    for (const Case& c : cases) {
        Fill(image, c.pixels, 2, true);
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
    }

    // SetImageMode(false, false) keeps both flags off even after a recheck over alpha 0 and 0x80.
    image.SetImageMode(false, false);
    Fill(image, {0x00000000, 0x80000000}, 2, true);
    image.RecheckAlphaFlags();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

// A 100 by 100 image has 10000 pixels, and the lone pixels at 4096, 8191 or 9999 are found only if
// the scan covers the whole buffer.
TEST(MemoryImage, AlphaFlagsSeeEveryPixelOfALargeImage) {
    // Opaque but for the pixels set below, far apart and beyond the first few thousand.
    struct Case {
        std::vector<std::pair<int, uint32_t>> pixels;
        bool trans, alpha;
    };
    const Case cases[] = {{{}, false, false},
                          {{{9999, 0x00FFFFFF}}, true, false},
                          {{{4096, 0xFEFFFFFF}}, false, true},
                          {{{0, 0x00000000}, {8191, 0x01000000}}, true, true},
                          {{{5000, 0x80000000}, {9000, 0x00000000}}, true, true}};
    for (const Case& c : cases) {
        std::vector<uint32_t> bits(100 * 100, 0xFF336699);
        for (const auto& [index, value] : c.pixels) {
            bits[std::size_t(index)] = value;
        }
        MemoryImage image;
        Fill(image, bits, 100, true);
        EXPECT_EQ(image.mHasTrans, c.trans) << c.pixels.size();
        EXPECT_EQ(image.mHasAlpha, c.alpha) << c.pixels.size();
    }
}

// The guard sits one past the last of the 3 by 2 pixels, at index 6.
TEST(MemoryImage, SetBitsCopiesAndWritesGuard) {
    MemoryImage image;
    const std::vector<uint32_t> pixels = {1, 2, 3, 4, 5, 6};
    Fill(image, pixels, 3, true);
    EXPECT_EQ(image.GetWidth(), 3);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(Pixels(image), pixels);
    EXPECT_EQ(image.mBits[6], kPixelGuard);
    const int changes = image.mChangeCount;
    // Passing the image's own buffer back must not count a change.
    image.SetBits(image.mBits.get(), 3, 2, true);  // its own pixels: nothing happens
    EXPECT_EQ(image.mChangeCount, changes);
}

// i * 65537 puts i in both the red and blue bytes, so i = 7 gives 0xFF070007, and 256 values stay
// distinct and opaque.
std::vector<uint32_t> DistinctColors(int count) {
    std::vector<uint32_t> colors;
    for (int i = 0; i < count; ++i) {
        colors.push_back(0xFF000000u | static_cast<uint32_t>(i * 65537));
    }
    return colors;
}

// One pixel per row: 256 distinct colours, plus a repeat of colour 7 that must map to index 7
// without a new entry. Palletize frees mBits.
TEST(MemoryImage, PalletizeHoldsUpTo256Colours) {
    MemoryImage image;
    std::vector<uint32_t> pixels = DistinctColors(256);
    pixels.push_back(pixels[7]);
    Fill(image, pixels, 1, true);
    ASSERT_TRUE(image.Palletize());
    EXPECT_FALSE(image.mBits);
    EXPECT_EQ(image.mColorTableSize, 256);
    EXPECT_EQ(image.mColorIndices[0], 0);
    EXPECT_EQ(image.mColorIndices[256], 7);
    EXPECT_TRUE(image.Palletize());  // already a palette

    // Reading the pixels rebuilds mBits from the indices and leaves no mColorTable;
    // ReapplyOptimizations makes the palette again and frees mBits.
    EXPECT_EQ(Pixels(image), pixels);
    EXPECT_FALSE(image.mColorTable);
    image.ReapplyOptimizations();
    EXPECT_TRUE(image.mColorTable);
    EXPECT_FALSE(image.mBits);

    // The 257th colour differs from colour 1 only in alpha, so Palletize fails, keeps the ARGB
    // pixels unchanged and clears mWantPal.
    MemoryImage tooMany;
    std::vector<uint32_t> more = DistinctColors(256);
    more.push_back(0x7F000000 | (more[1] & 0xFFFFFF));  // alpha makes it a new colour
    Fill(tooMany, more, 1, true);
    EXPECT_FALSE(tooMany.Palletize());
    EXPECT_TRUE(tooMany.mBits);
    EXPECT_FALSE(tooMany.mColorTable);
    EXPECT_FALSE(tooMany.mWantPal);
    EXPECT_EQ(Pixels(tooMany), more);
}

// Only the two opaque colours in use decide the flags, not the rest of the table.
TEST(MemoryImage, AlphaFlagsOfPalletizedImageUseColoursInUse) {
    MemoryImage image;
    Fill(image, {0xFF112233, 0xFF445566}, 2, true);
    ASSERT_TRUE(image.Palletize());
    image.BitsChanged();
    image.RecheckAlphaFlags();
    EXPECT_FALSE(image.mHasTrans);  // the unused palette entries do not count
    EXPECT_FALSE(image.mHasAlpha);
}

// Each entry counts the pixels left in a run of the same class: alpha 0, alpha 255 or in between.
// The two transparent pixels give 2, 1; the opaque one gives 1; the two 0x80 pixels give 2, 1.
TEST(MemoryImage, RunLengthsOfAlphaClasses) {
    MemoryImage image;
    Fill(image, {0x00000000, 0x00FFFFFF, 0xFF000000, 0x80000000, 0x80FFFFFF}, 5, true);
    const uint8_t* runs = image.GetRLAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + 5), (std::vector<uint8_t>{2, 1, 1, 2, 1}));
    EXPECT_EQ(image.GetRLAlphaData(), runs);  // kept until the pixels change
    image.BitsChanged();
    EXPECT_FALSE(image.mRLAlphaData);

    // Counts stop at 255: entry i is the smaller of 300 - i and 255, so the first 46 entries are
    // 255.
    MemoryImage longRun;
    Fill(longRun, std::vector<uint32_t>(300, 0xFF000000), 300, true);
    const uint8_t* r = longRun.GetRLAlphaData();
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(r[i], i < 46 ? 255 : 300 - i) << i;
    }

    MemoryImage column;  // runs never cross a row end
    Fill(column, {0xFF000000, 0xFF000000, 0xFF000000}, 1, true);
    const uint8_t* c = column.GetRLAlphaData();
    EXPECT_EQ(std::vector<uint8_t>(c, c + 3), (std::vector<uint8_t>{1, 1, 1}));
}

// Rows of three: the transparent white and the opaque black give 2, 1, the 0xFF010000 gives 1; in
// row two, 0x80FF0000 gives 1 and the two black pixels give 2, 1.
TEST(MemoryImage, RunLengthsOfBlackAndColour) {
    MemoryImage image;
    Fill(image, {0x00FFFFFF, 0xFF000000, 0xFF010000, 0x80FF0000, 0xFF000000, 0x01000000}, 3, true);
    const uint8_t* runs = image.GetRLAdditiveData(ImageHost::DefaultDisplay());
    // Transparent pixels count as black; rows are separate.
    EXPECT_EQ(std::vector<uint8_t>(runs, runs + 6), (std::vector<uint8_t>{2, 1, 1, 1, 2, 1}));
}

// Colour channels are scaled by alpha: at alpha 0x80, 0xFF becomes 0x80 and 0x40 becomes 0x20, and
// alpha 0 zeroes the colour.
TEST(MemoryImage, NativeDataIsPremultipliedInDisplayLayout) {
    MemoryImage image;
    Fill(image, {0xFFFF8040, 0x80FF8040, 0x00FFFFFF}, 3, true);
    const uint32_t* native = image.GetNativeAlphaData(ImageHost::DefaultDisplay());
    EXPECT_EQ(native[0], 0xFFFF8040u);
    EXPECT_EQ(native[1], 0x80804020u);
    EXPECT_EQ(native[2], 0x00000000u);

    // In 5-6-5 layout, opaque white packs to 0xFFFF below the alpha byte.
    NativeDisplay rgb565;
    rgb565.mRedMask = 0xF800;
    rgb565.mGreenMask = 0x07E0;
    rgb565.mBlueMask = 0x001F;
    rgb565.mRedBits = 5;
    rgb565.mGreenBits = 6;
    rgb565.mBlueBits = 5;
    rgb565.mRedShift = 11;
    rgb565.mGreenShift = 5;
    rgb565.mBlueShift = 0;
    MemoryImage small;
    Fill(small, {0xFFFFFFFF}, 1, true);
    EXPECT_EQ(small.GetNativeAlphaData(rgb565)[0], 0xFF00FFFFu);
}

// After PurgeBits only the premultiplied native copy remains, and undoing the premultiply returns
// each channel within 2 of the original. A pixel with alpha 0 comes back with zero colour.
TEST(MemoryImage, PurgedPixelsComeBackFromNativeData) {
    MemoryImage image;
    const std::vector<uint32_t> pixels = {0xFF102030, 0x80FF8040, 0x00000000, 0xFFFFFFFF};
    Fill(image, pixels, 2, true);
    image.PurgeBits();
    EXPECT_TRUE(image.mPurgeBits);
    EXPECT_FALSE(image.mBits);
    ASSERT_TRUE(image.mNativeAlphaData);
    const std::vector<uint32_t> back = Pixels(image);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(back[i] >> 24, pixels[i] >> 24);
        for (int shift = 0; shift < 24; shift += 8) {
            EXPECT_NEAR(
                static_cast<int>((back[i] >> shift) & 0xFF),
                static_cast<int>((pixels[i] >> shift) & 0xFF) * (pixels[i] >> 24 == 0 ? 0 : 1), 2)
                << i << " " << shift;
        }
    }
}

// DeleteNativeData keeps the run-length data, DeleteExtraBuffers drops it too, and Clear zeroes
// the pixels as one change.
TEST(MemoryImage, ClearAndBuffersDeletion) {
    MemoryImage image;
    Fill(image, {0xFF102030, 0xFF405060}, 2, true);
    image.GetNativeAlphaData(ImageHost::DefaultDisplay());
    image.GetRLAlphaData();
    image.DeleteNativeData();
    EXPECT_FALSE(image.mNativeAlphaData);
    EXPECT_TRUE(image.mRLAlphaData);
    image.DeleteExtraBuffers();
    EXPECT_FALSE(image.mRLAlphaData);
    const int changes = image.mChangeCount;
    image.Clear();
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(image.mChangeCount, changes + 1);
}

// Rect(10, 10, 4, 2) outlines columns 10 through 14 and rows 10 through 12, one pixel past its
// width and height, and leaves the inside row unlit except at both ends.
TEST(MemoryImage, BaseDrawRectOutlinesThroughFillRect) {
    MemoryImage image;
    image.Create(20, 20);
    image.DrawRect(Rect(10, 10, 4, 2), Color::White, 0);
    const uint32_t* bits = image.GetArgbBits();
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            if (bits[y * 20 + x] != 0) {
                lit.insert({x, y});
            }
        }
    }
    std::set<std::pair<int, int>> expected;
    for (int x = 10; x <= 14; ++x) {
        expected.insert({x, 10});
        expected.insert({x, 12});
    }
    expected.insert({10, 11});
    expected.insert({14, 11});
    EXPECT_EQ(lit, expected);
}

// A host that records what images ask of the application.
class FakeHost : public ImageHost {
public:
    void RegisterImage(MemoryImage* image) override { images.insert(image); }
    void UnregisterImage(MemoryImage* image) override { images.erase(image); }
    // Clearing mD3DData leaves the image with no texture after the drop.
    void DropImageTextures(MemoryImage* image) override {
        ++drops;
        image->mD3DData = nullptr;
    }
    bool Is3DAccelerated() override { return accelerated; }
    // One fixed colour lets the tests tell read-back pixels from the ones that were set.
    bool CopyTextureToBits(MemoryImage* image) override {
        std::fill_n(image->mBits.get(), image->PixelCount(), 0xFF0000FFu);
        return true;
    }
    bool IsTarget3D(Image* image) override { return image == target3D; }
    const NativeDisplay& GetNativeDisplay() override { return DefaultDisplay(); }

    std::set<MemoryImage*> images;
    int drops = 0;
    bool accelerated = false;
    Image* target3D = nullptr;
};

// Constructing with a host registers the image, the destructor unregisters it, and Delete3DBuffers
// asks the host to drop textures once.
TEST(MemoryImage, RegistersWithTheHostWhileItLives) {
    FakeHost host;
    {
        MemoryImage image(&host);
        EXPECT_EQ(host.images.count(&image), 1u);
        image.Delete3DBuffers();
        EXPECT_EQ(host.drops, 1);
    }
    EXPECT_TRUE(host.images.empty());
}

// With acceleration on, PurgeBits keeps mBits until a texture exists; after that, the pixels come
// back through CopyTextureToBits.
TEST(MemoryImage, PurgeWith3DWaitsForTexturesAndReadsThemBack) {
    FakeHost host;
    host.accelerated = true;
    MemoryImage image(&host);
    Fill(image, {0xFF102030, 0xFF405060}, 2, true);
    image.PurgeBits();
    EXPECT_TRUE(image.mBits);  // no texture yet
    // The host's address only marks a texture as present; it is cleared before the image is
    // destroyed.
    TextureData* fakeTexture = reinterpret_cast<TextureData*>(&host);
    image.mD3DData = fakeTexture;
    image.PurgeBits();
    EXPECT_FALSE(image.mBits);
    EXPECT_EQ(Pixels(image), (std::vector<uint32_t>{0xFF0000FF, 0xFF0000FF}));
    image.mD3DData = nullptr;
}

// 32 by 16 gives 512 pixels, twice the palette's 256 entries. Purging with a texture drops mBits,
// the table and the native data alike.
TEST(MemoryImage, PurgedPaletteImageWithATextureDropsThePaletteTable) {
    FakeHost host;
    MemoryImage image(&host);
    // More pixels than the palette has entries, so that reading them from its table overruns.
    std::vector<uint32_t> pixels(32 * 16, 0xFF102030);
    pixels[5] = 0x80FF8040;
    Fill(image, pixels, 32, true);
    ASSERT_TRUE(image.Palletize());
    image.mD3DData = reinterpret_cast<TextureData*>(&host);
    image.PurgeBits();
    EXPECT_FALSE(image.mBits);
    EXPECT_FALSE(image.mColorTable);
    EXPECT_FALSE(image.mNativeAlphaData);
    // The picture now lives in the texture alone.
    EXPECT_EQ(Pixels(image), std::vector<uint32_t>(pixels.size(), 0xFF0000FF));
    image.mD3DData = nullptr;
}

// Graphics asks whichever host ImageHost::Set installed; with none it answers false, and resetting
// to null leaves no host for later tests.
TEST(MemoryImage, GraphicsAsksHostWhetherTargetIs3D) {
    FakeHost host;
    MemoryImage image(&host);
    image.Create(4, 4);
    host.target3D = &image;
    ImageHost::Set(&host);
    EXPECT_TRUE(Graphics(&image).IsTarget3D());
    ImageHost::Set(nullptr);
    EXPECT_FALSE(Graphics(&image).IsTarget3D());
}

}  // namespace
}  // namespace Zest
