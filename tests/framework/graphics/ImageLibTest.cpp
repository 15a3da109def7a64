#include "framework/graphics/ImageLib.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <zlib.h>

// The address sanitizer's interface, for the size of its shadow memory in the memory checks.
#if defined(__SANITIZE_ADDRESS__)
#define ZEST_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEST_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if ZEST_TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
// Gives back the free memory the sanitizer's allocator holds, its quarantine of freed blocks
// among it.
extern "C" void __sanitizer_purge_allocator();
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>

#include "framework/files/PakInterface.h"
#include "framework/files/PakWriter.h"
#include "framework/files/TestFolder.h"
#include "framework/graphics/ImageFixtures.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/Log.h"
#include "tests/support/J2kCodestreams.h"
#include "tests/support/J2kDecoderDouble.h"

namespace Zest {
namespace {

using Fixtures::Picture;
using ImageLib::GetImage;

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;

Picture Solid(int width, int height, uint32_t colour) {
    return {width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height, colour)};
}

std::vector<uint32_t> PixelsOf(const ImageLib::Image& image) {
    return {image.mBits.get(), image.mBits.get() + image.PixelCount()};
}

// Every channel within the tolerance of the expected picture (for lossy JPEG).
void ExpectNear(const ImageLib::Image& image, const Picture& expected, int tolerance) {
    ASSERT_EQ(image.mWidth, expected.mWidth);
    ASSERT_EQ(image.mHeight, expected.mHeight);
    for (uint32_t i = 0; i < image.PixelCount(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            const int got = static_cast<int>(image.mBits[i] >> shift & 0xFF);
            const int want = static_cast<int>(expected.mPixels[i] >> shift & 0xFF);
            ASSERT_NEAR(got, want, tolerance) << "pixel " << i << " shift " << shift;
        }
    }
}

// Whether the sanitizer's allocation hooks are there to watch the heap.
#if defined(__SANITIZE_ADDRESS__)
#define ZEST_ALLOCATION_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEST_ALLOCATION_HOOKS 1
#endif
#endif

#ifdef ZEST_ALLOCATION_HOOKS
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));

std::atomic<size_t> gLargestAllocation{0};

void NoteAllocation(const volatile void*, size_t size) {
    size_t largest = gLargestAllocation.load();
    while (size > largest && !gLargestAllocation.compare_exchange_weak(largest, size)) {
    }
}
void NoteFree(const volatile void*) {}
#endif

// The largest single heap block asked for while run runs; false when it cannot be watched.
template <typename Run>
bool LargestAllocationDuring(Run run, size_t& largest) {
#ifdef ZEST_ALLOCATION_HOOKS
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(NoteAllocation, NoteFree) != 0;
    gLargestAllocation = 0;
    run();
    largest = gLargestAllocation;
    return installed;
#else
    (void)run;
    (void)largest;
    return false;
#endif
}

Picture Opaque(Picture picture) {
    for (uint32_t& p : picture.mPixels) {
        p |= 0xFF000000;
    }
    return picture;
}

class ImageLoadTest : public DataFolderTest {
protected:
    void SetUp() override {
        DataFolderTest::SetUp();
        LoadJ2KCodecLibrary();
        SetJ2KDecoderProgram(ZEST_J2K_DECODER_PROGRAM);
    }
    void TearDown() override {
        SetJ2KDecoderProgram("");
        FreeJ2KCodecLibrary();
        DataFolderTest::TearDown();
    }
};

TEST_F(ImageLoadTest, NameWithoutExtensionTriesTheTypesInOrder) {
    mFolder.Write("images/a.png", Fixtures::EncodePng(Solid(2, 2, kRed)));
    mFolder.Write("images/a.jpg", Fixtures::EncodeJpeg(Solid(2, 2, kGreen), false));
    mFolder.Write("images/b.gif", Fixtures::EncodeGif(1, 1, {1}, {0, kBlue}));
    mFolder.Write("images/c.j2k", Fixtures::EncodeJpeg2000(Solid(8, 8, kWhite), false));
    mFolder.Write("images/d.jp2", Fixtures::EncodeJpeg2000(Solid(8, 8, kWhite), true));
    mFolder.Write("images/e.bmp", "BM");

    auto jpeg = GetImage("images\\a", true);
    ASSERT_NE(jpeg, nullptr);
    ExpectNear(*jpeg, Solid(2, 2, kGreen), 2);
    auto png = GetImage("images\\a.PNG", true);
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(PixelsOf(*png), Solid(2, 2, kRed).mPixels);
    auto gif = GetImage("images\\b", true);
    ASSERT_NE(gif, nullptr);
    EXPECT_EQ(gif->mBits[0], kBlue);
    EXPECT_NE(GetImage("images\\c", true), nullptr);
    EXPECT_NE(GetImage("images\\d", true), nullptr);
    EXPECT_EQ(GetImage("images\\e", true), nullptr);
    EXPECT_EQ(GetImage("images\\e.bmp", true), nullptr);
    EXPECT_EQ(GetImage("images\\a.jpeg", true), nullptr);
    EXPECT_EQ(GetImage("images\\b.png", true), nullptr) << "an extension tries only its type";
}

TEST_F(ImageLoadTest, SeparateAlphaImages) {
    const uint32_t grey80 = 0xFF505080;
    mFolder.Write("images/a.png", Fixtures::EncodePng(Solid(2, 1, kRed)));
    mFolder.Write("images/_a.png", Fixtures::EncodePng(Solid(2, 1, grey80)));
    mFolder.Write("images/_only.png", Fixtures::EncodePng(Solid(1, 1, grey80)));
    mFolder.Write("images/b.tga", Fixtures::MakeTga(Solid(1, 1, kGreen)));
    mFolder.Write("images/b_.png", Fixtures::EncodePng(Solid(1, 1, 0xFF000040)));
    mFolder.Write("images/c.png", Fixtures::EncodePng(Solid(2, 1, kBlue)));
    mFolder.Write("images/_c.png", Fixtures::EncodePng(Solid(1, 1, grey80)));

    auto merged = GetImage("images\\a.png", true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(PixelsOf(*merged), std::vector<uint32_t>(2, 0x80FF0000));
    auto alone = GetImage("images\\only.png", true);
    ASSERT_NE(alone, nullptr);
    EXPECT_EQ(alone->mBits[0], 0x80FFFFFFu);
    auto suffixed = GetImage("images\\b", true);
    ASSERT_NE(suffixed, nullptr);
    EXPECT_EQ(suffixed->mBits[0], 0x4000FF00u);
    auto mismatched = GetImage("images\\c.png", true);
    ASSERT_NE(mismatched, nullptr);
    EXPECT_EQ(PixelsOf(*mismatched), std::vector<uint32_t>(2, kBlue));
    auto ignored = GetImage("images\\a.png", false);
    ASSERT_NE(ignored, nullptr);
    EXPECT_EQ(ignored->mBits[0], kRed);
}

TEST_F(ImageLoadTest, ImagesComeFromTheArchivesThroughTheFileFunctions) {
    PakWriter writer;
    writer.AddFile("images\\p.png", Fixtures::EncodePng(Solid(3, 2, kGreen)));
    mFolder.Write("data.pak", writer.Build());
    PakInterface reader;
    ASSERT_TRUE(reader.OpenPakArchive("data.pak"));
    auto image = GetImage("Images/P", true);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Solid(3, 2, kGreen).mPixels);

    MemoryImage memory;
    ImageLib::CopyToMemoryImage(*image, memory);
    EXPECT_EQ(memory.mWidth, 3);
    EXPECT_EQ(memory.GetArgbBits()[5], kGreen);
    EXPECT_EQ(image->mBits[6], kPixelGuard);
}

TEST_F(ImageLoadTest, TgaAcceptsOnlyTopLeft32BitPictures) {
    const Picture picture = Fixtures::Gradient(3, 2);
    mFolder.Write("ok.tga", Fixtures::MakeTga(picture));
    mFolder.Write("id.tga", Fixtures::MakeTga(picture, 32, 0x28, 5));
    mFolder.Write("24.tga", Fixtures::MakeTga(picture, 24, 0x20));
    mFolder.Write("bottom.tga", Fixtures::MakeTga(picture, 32, 0x08));
    std::vector<uint8_t> compressed = Fixtures::MakeTga(picture);
    compressed[2] = 10;  // run-length compressed true colour
    mFolder.Write("rle.tga", compressed);
    std::vector<uint8_t> truncated = Fixtures::MakeTga(picture);
    truncated.pop_back();
    mFolder.Write("truncated.tga", truncated);
    mFolder.Write("header.tga", std::vector<uint8_t>(truncated.begin(), truncated.begin() + 17));
    mFolder.Write("empty.tga", Fixtures::MakeTga(Picture{0, 4, {}}));
    mFolder.Write("huge.tga", Fixtures::MakeTga(Picture{65535, 65535, {}}));

    for (const char* name : {"ok.tga", "id.tga"}) {
        auto image = ImageLib::GetTGAImage(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(PixelsOf(*image), picture.mPixels) << name;
    }
    for (const char* name : {"24.tga", "bottom.tga", "rle.tga", "truncated.tga", "header.tga",
                             "empty.tga", "huge.tga"}) {
        EXPECT_EQ(ImageLib::GetTGAImage(name), nullptr) << name;
    }
}

TEST_F(ImageLoadTest, PngOfEveryLayoutComesOutAs8BitArgb) {
    const Picture picture = Fixtures::Gradient(13, 11);
    struct Case {
        const char* mName;
        Fixtures::PngOptions mOptions;
        Picture mExpected;
    };
    auto greyOf = [](Picture p, bool alpha) {
        for (uint32_t& px : p.mPixels) {
            const uint32_t b = px & 0xFF;
            px = (alpha ? px & 0xFF000000 : 0xFF000000) | b << 16 | b << 8 | b;
        }
        return p;
    };
    const Case cases[] = {
        {"rgba8", {6, 8, false}, picture},
        {"rgba16", {6, 16, false}, picture},
        {"rgba8 interlaced", {6, 8, true}, picture},
        {"rgba16 interlaced", {6, 16, true}, picture},
        {"rgb8", {2, 8, false}, Opaque(picture)},
        {"rgb16 interlaced", {2, 16, true}, Opaque(picture)},
        {"grey8", {0, 8, false}, greyOf(picture, false)},
        {"grey alpha16", {4, 16, false}, greyOf(picture, true)},
    };
    for (const Case& c : cases) {
        mFolder.Write("p.png", Fixtures::EncodePng(picture, c.mOptions));
        auto image = ImageLib::GetPNGImage("p.png");
        ASSERT_NE(image, nullptr) << c.mName;
        EXPECT_EQ(PixelsOf(*image), c.mExpected.mPixels) << c.mName;
        EXPECT_EQ(image->mBits[image->PixelCount()], kPixelGuard) << c.mName;
    }
}

TEST_F(ImageLoadTest, PalettePngTakesItsTransparency) {
    mFolder.Write("pal.png",
                  Fixtures::EncodePalettePng(3, 1, {0, 1, 2}, {kRed, kGreen, kBlue}, {0x00, 0x80}));
    auto image = ImageLib::GetPNGImage("pal.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), (std::vector<uint32_t>{0x00FF0000, 0x8000FF00, kBlue}));
}

TEST_F(ImageLoadTest, BrokenPngYieldsNothing) {
    const std::vector<uint8_t> png = Fixtures::EncodePng(Fixtures::Gradient(16, 16));
    mFolder.Write("cut.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    std::vector<uint8_t> crc = png;
    crc[40] ^= 0x55;
    mFolder.Write("crc.png", crc);
    mFolder.Write("text.png", "not a png at all");
    for (const char* name : {"cut.png", "crc.png", "text.png", "missing.png"}) {
        EXPECT_EQ(ImageLib::GetPNGImage(name), nullptr) << name;
    }
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A chunk of the given type and data whose length field says claimedLength.
std::vector<uint8_t> PngChunk(const char* type, const std::vector<uint8_t>& data,
                              uint32_t claimedLength) {
    std::vector<uint8_t> chunk;
    chunk.reserve(12 + data.size());
    PutBigEndian(chunk, claimedLength);
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    PutBigEndian(chunk, static_cast<uint32_t>(crc32(0, chunk.data() + 4, 4 + data.size())));
    return chunk;
}

constexpr size_t kPngSignatureAndHeader = 8 + 25;

TEST_F(ImageLoadTest, PngSkipsTheChunksItDoesNotUse) {
    const Picture picture = Fixtures::Gradient(5, 4);
    std::vector<uint8_t> png = Fixtures::EncodePng(picture);
    const std::vector<uint8_t> junk = {'k', 'e', 'y', 0, 0xFF, 0x00, 0x7F};
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "abCD"}) {
        const std::vector<uint8_t> chunk = PngChunk(type, junk, static_cast<uint32_t>(junk.size()));
        png.insert(png.begin() + kPngSignatureAndHeader, chunk.begin(), chunk.end());
    }
    mFolder.Write("chunks.png", png);
    auto image = ImageLib::GetPNGImage("chunks.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), picture.mPixels);
}

TEST_F(ImageLoadTest, PngChunkClaimingAGibibyteFailsWithoutTheMemory) {
    const std::vector<uint8_t> png = Fixtures::EncodePng(Fixtures::Gradient(1, 1));
    const std::vector<uint8_t> header(png.begin(), png.begin() + kPngSignatureAndHeader);
    for (const char* type : {"tEXt", "zTXt", "iTXt", "pCAL", "sCAL", "sPLT", "iCCP", "abCD"}) {
        std::vector<uint8_t> bytes = header;
        const std::vector<uint8_t> chunk =
            PngChunk(type, std::vector<uint8_t>(12, 'a'), 0x3FFFFFF0);
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        ASSERT_EQ(bytes.size(), 57u);
        mFolder.Write("huge.png", bytes);
        std::unique_ptr<ImageLib::Image> image;
        size_t largest = 0;
        if (!LargestAllocationDuring([&] { image = ImageLib::GetPNGImage("huge.png"); }, largest)) {
            GTEST_SKIP() << "needs the address sanitizer's allocation hooks";
        }
        EXPECT_EQ(image, nullptr) << type;
        EXPECT_LT(largest, size_t{1} << 20) << type;
    }
}

TEST_F(ImageLoadTest, JpegInGreyAndColour) {
    const Picture picture = Solid(9, 7, 0xFF336699);
    mFolder.Write("c.jpg", Fixtures::EncodeJpeg(picture, false));
    mFolder.Write("g.jpg", Fixtures::EncodeJpeg(picture, true));
    auto colour = ImageLib::GetJPEGImage("c.jpg");
    ASSERT_NE(colour, nullptr);
    ExpectNear(*colour, picture, 3);
    auto grey = ImageLib::GetJPEGImage("g.jpg");
    ASSERT_NE(grey, nullptr);
    ExpectNear(*grey, Solid(9, 7, 0xFF999999), 1);
}

TEST_F(ImageLoadTest, BrokenJpegYieldsNothingOrWhatWasDecoded) {
    const std::vector<uint8_t> jpeg = Fixtures::EncodeJpeg(Fixtures::Gradient(32, 32), false);
    // Cut inside the scan data: the decoder finishes with an end marker of its own.
    mFolder.Write("cut.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.end() - 40));
    mFolder.Write("header.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 30));
    mFolder.Write("empty.jpg", std::vector<uint8_t>());
    mFolder.Write("text.jpg", "not a jpeg");
    auto cut = ImageLib::GetJPEGImage("cut.jpg");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->mWidth, 32);
    for (const char* name : {"header.jpg", "empty.jpg", "text.jpg"}) {
        EXPECT_EQ(ImageLib::GetJPEGImage(name), nullptr) << name;
    }
}

std::vector<uint32_t> Palette16() {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i) {
        palette.push_back(0xFF000000 | i * 0x100000 | i);
    }
    return palette;
}

uint32_t PaletteColour(int index) {
    return Palette16()[static_cast<size_t>(index)];
}

TEST_F(ImageLoadTest, GifDecodesTheFirstImageWithItsTransparentIndex) {
    std::vector<uint8_t> indices;
    for (int i = 0; i < 40; ++i) {
        indices.push_back(static_cast<uint8_t>(i % 5));
    }
    for (bool local : {false, true}) {
        Fixtures::GifOptions options;
        options.mLocalTable = local;
        options.mTransparentIndex = 3;
        options.mMinimumCodeSize = 4;
        mFolder.Write("t.gif", Fixtures::EncodeGif(8, 5, indices, Palette16(), options));
        auto image = ImageLib::GetGIFImage("t.gif");
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->mWidth, 8);
        ASSERT_EQ(image->mHeight, 5);
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(image->mBits[i], i % 5 == 3 ? 0u : PaletteColour(i % 5)) << i;
        }
    }
}

TEST_F(ImageLoadTest, InterlacedGifFillsRowsInPassOrder) {
    constexpr int kPassOrder[] = {0, 8, 4, 2, 6, 1, 3, 5, 7, 9};
    std::vector<uint8_t> indices;
    for (int row : kPassOrder) {
        indices.insert(indices.end(), 3, static_cast<uint8_t>(row));
    }
    Fixtures::GifOptions options;
    options.mInterlaced = true;
    options.mMinimumCodeSize = 4;
    mFolder.Write("i.gif", Fixtures::EncodeGif(3, 10, indices, Palette16(), options));
    auto image = ImageLib::GetGIFImage("i.gif");
    ASSERT_NE(image, nullptr);
    for (int row = 0; row < 10; ++row) {
        EXPECT_EQ(image->mBits[row * 3 + 1], PaletteColour(row)) << row;
    }
}

TEST_F(ImageLoadTest, GifPixelsAreBoundedByTheImage) {
    Fixtures::GifOptions interlaced;
    interlaced.mInterlaced = true;
    struct Case {
        const char* mName;
        int mHeight;
        size_t mCount;
        Fixtures::GifOptions mOptions;
    };
    // Too many pixels for plain and short interlaced images, and too few.
    const Case cases[] = {
        {"extra", 2, 50, {}},
        {"interlaced 1 row", 1, 30, interlaced},
        {"interlaced 3 rows", 3, 30, interlaced},
        {"short", 4, 5, {}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> indices(c.mCount, 1);
        mFolder.Write("b.gif", Fixtures::EncodeGif(4, c.mHeight, indices, Palette16(), c.mOptions));
        auto image = ImageLib::GetGIFImage("b.gif");
        ASSERT_NE(image, nullptr) << c.mName;
        for (uint32_t i = 0; i < image->PixelCount(); ++i) {
            const bool reached = i < c.mCount || c.mOptions.mInterlaced;
            EXPECT_EQ(image->mBits[i], reached ? PaletteColour(1) : 0u) << c.mName << " " << i;
        }
    }
}

// Runs of one index (strings of one index, and codes naming the entry still being made) between
// stretches of varied indices below colours.
std::vector<uint8_t> RunsAndNoise(size_t count, int colours) {
    std::vector<uint8_t> indices;
    uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    while (indices.size() < count) {
        const size_t run = next() % 4 == 0 ? 3 + next() % 20 : 1;
        indices.insert(indices.end(), run, static_cast<uint8_t>(next() % colours));
    }
    indices.resize(count);
    return indices;
}

std::vector<uint32_t> Palette256() {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i) {
        palette.push_back(0xFF000000 | i << 16 | (255 - i) << 8 | (i * 7 & 0xFF));
    }
    return palette;
}

// The rows of an image in the order they are stored.
std::vector<int> StoredRowOrder(int height, bool interlaced) {
    std::vector<int> rows;
    if (!interlaced) {
        for (int row = 0; row < height; ++row) {
            rows.push_back(row);
        }
        return rows;
    }
    for (auto [start, step] :
         {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}}) {
        for (int row = start; row < height; row += step) {
            rows.push_back(row);
        }
    }
    return rows;
}

TEST_F(ImageLoadTest, LzwCompressedGifDecodesToItsPixels) {
    struct Case {
        const char* mName;
        int mWidth;
        int mHeight;
        int mCodeSize;
        bool mInterlaced;
        bool mDeferredClear;
    };
    // The large cases fill the 4096-entry table several times over.
    const Case cases[] = {
        {"code size 4", 40, 30, 4, false, false},
        {"code size 1", 33, 20, 1, false, false},
        {"code size 2", 9, 7, 2, false, false},
        {"interlaced", 17, 23, 3, true, false},
        {"full table cleared", 120, 100, 8, false, false},
        {"full table kept", 120, 100, 8, false, true},
    };
    const std::vector<uint32_t> palette = Palette256();
    for (const Case& c : cases) {
        const size_t count = static_cast<size_t>(c.mWidth) * c.mHeight;
        const std::vector<uint8_t> indices = RunsAndNoise(count, 1 << c.mCodeSize);
        Fixtures::GifOptions options;
        options.mMinimumCodeSize = c.mCodeSize;
        options.mInterlaced = c.mInterlaced;
        options.mCompressed = true;
        options.mDeferredClear = c.mDeferredClear;
        mFolder.Write("z.gif", Fixtures::EncodeGif(c.mWidth, c.mHeight, indices, palette, options));
        auto image = ImageLib::GetGIFImage("z.gif");
        ASSERT_NE(image, nullptr) << c.mName;
        ASSERT_EQ(image->PixelCount(), count) << c.mName;
        const std::vector<int> rows = StoredRowOrder(c.mHeight, c.mInterlaced);
        for (size_t i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(rows[i / c.mWidth]) * c.mWidth + i % c.mWidth;
            ASSERT_EQ(image->mBits[at], palette[indices[i]]) << c.mName << " pixel " << at;
        }
    }
}

TEST_F(ImageLoadTest, BrokenGifYieldsNothing) {
    const std::vector<uint8_t> good = Fixtures::EncodeGif(2, 2, {0, 1, 1, 0}, Palette16());
    // Offset of the minimum code size: header, screen, global table, comment, descriptor.
    const size_t codeSizeAt = 13 + 256 * 3 + 7 + 10;
    ASSERT_EQ(good[codeSizeAt], 2);
    struct Case {
        const char* mName;
        std::vector<uint8_t> mBytes;
    };
    std::vector<Case> cases;
    for (uint8_t size : {0, 9, 12, 255}) {
        std::vector<uint8_t> bad = good;
        bad[codeSizeAt] = size;
        cases.push_back({"code size", bad});
    }
    std::vector<uint8_t> zeroWidth = good;
    zeroWidth[codeSizeAt - 5] = 0;
    cases.push_back({"zero width", zeroWidth});
    cases.push_back({"signature", std::vector<uint8_t>(good.begin() + 1, good.end())});
    cases.push_back({"no image", std::vector<uint8_t>(good.begin(), good.begin() + 13 + 768)});
    std::vector<uint8_t> trailer(good.begin(), good.begin() + 13 + 768);
    trailer.push_back(0x3B);
    cases.push_back({"trailer", trailer});
    cases.push_back({"cut table", std::vector<uint8_t>(good.begin(), good.begin() + 100)});
    for (const Case& c : cases) {
        mFolder.Write("bad.gif", c.mBytes);
        EXPECT_EQ(ImageLib::GetGIFImage("bad.gif"), nullptr) << c.mName;
    }
}

// Colours constant over 2x2 blocks, so that chroma kept for every second column and row loses
// nothing; saturated ones among them push the conversion to its limits.
Picture ColourBlocks(int width, int height) {
    constexpr uint32_t kColours[] = {kRed,       kGreen,     kBlue,      kWhite,     0xFF000000,
                                     0xFF336699, 0xFFC08040, 0xFFFFFF00, 0xFF00FFFF, 0xFF808080};
    Picture picture{width, height, {}};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.mPixels.push_back(kColours[(x / 2 + y / 2 * 3) % std::size(kColours)]);
        }
    }
    return picture;
}

TEST_F(ImageLoadTest, Jpeg2000InYccAndWithSubsampledChromaComesOutInRgb) {
    // Odd sizes leave a last column and row that share their chroma with nothing.
    const Picture picture = ColourBlocks(9, 7);
    struct Case {
        const char* mName;
        bool mJp2;
        int mStepX;
        int mStepY;
    };
    const Case cases[] = {
        {"sYCC", true, 1, 1},
        {"sYCC 4:2:2", true, 2, 1},
        {"sYCC 4:2:0", true, 2, 2},
        // A codestream has no colour space; subsampled chroma shows what it holds.
        {"codestream 4:2:0", false, 2, 2},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes =
            Fixtures::EncodeJpeg2000Ycc(picture, c.mJp2, c.mStepX, c.mStepY);
        ASSERT_FALSE(bytes.empty()) << c.mName;
        mFolder.Write("ycc.j2k", bytes);
        auto image = ImageLib::GetJPEG2000Image("ycc.j2k");
        ASSERT_NE(image, nullptr) << c.mName;
        SCOPED_TRACE(c.mName);
        ExpectNear(*image, picture, 2);
    }
}

// Pictures coded as encoders ordinarily code them decode exactly: grey, colour and colour with
// alpha (which the pixels leave opaque), in one tile or several with partial tiles at the right
// and bottom edges, over five levels and code-blocks of 64 or 32 samples a side.
TEST_F(ImageLoadTest, Jpeg2000InOrdinaryTilingsAndCodeBlocksDecodes) {
    const Picture picture = Fixtures::Gradient(80, 72);
    struct Case {
        const char* mName;
        bool mJp2;
        Fixtures::Jpeg2000Coding mCoding;
    };
    const Case cases[] = {
        {"grey, one tile", false, {1, 0, 5, 64}},
        {"colour, one tile", true, {3, 0, 5, 64}},
        {"colour, 32 x 32 tiles", false, {3, 32, 5, 64}},
        {"colour and alpha, 32 x 32 tiles", true, {4, 32, 5, 32}},
        {"colour and alpha, one tile", false, {4, 0, 5, 32}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes = Fixtures::EncodeJpeg2000(picture, c.mJp2, c.mCoding);
        ASSERT_FALSE(bytes.empty()) << c.mName;
        mFolder.Write("a.j2k", bytes);
        auto image = ImageLib::GetJPEG2000Image("a.j2k");
        ASSERT_NE(image, nullptr) << c.mName;
        std::vector<uint32_t> expected = Opaque(picture).mPixels;
        if (c.mCoding.mComponents == 1) {
            for (uint32_t& p : expected) {
                p = 0xFF000000u | (p >> 16 & 0xFF) * 0x010101u;
            }
        }
        EXPECT_EQ(PixelsOf(*image), expected) << c.mName;
    }
}

TEST_F(ImageLoadTest, Jpeg2000IsOpaqueAndNeedsTheCodec) {
    const Picture picture = Fixtures::Gradient(9, 6);
    for (bool jp2 : {false, true}) {
        const std::vector<uint8_t> bytes = Fixtures::EncodeJpeg2000(picture, jp2);
        ASSERT_FALSE(bytes.empty());
        mFolder.Write("a.j2k", bytes);
        auto image = ImageLib::GetJPEG2000Image("a.j2k");
        ASSERT_NE(image, nullptr) << jp2;
        EXPECT_EQ(PixelsOf(*image), Opaque(picture).mPixels) << jp2;
        mFolder.Write("cut.j2k", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60));
        EXPECT_EQ(ImageLib::GetJPEG2000Image("cut.j2k"), nullptr) << jp2;
    }
    mFolder.Write("text.j2k", "not a codestream");
    EXPECT_EQ(ImageLib::GetJPEG2000Image("text.j2k"), nullptr);
    FreeJ2KCodecLibrary();
    EXPECT_EQ(ImageLib::GetJPEG2000Image("a.j2k"), nullptr);
}

// The lines of the log that name the file.
std::vector<std::string> LinesNaming(const Plat::LogCapture& log, const std::string& name) {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
        if (line.find(name) != std::string::npos) {
            lines.push_back(line);
        }
    }
    return lines;
}

// Expects the file refused with one log line naming it and giving the reason.
void ExpectRefused(const Plat::LogCapture& log, const std::string& name, const char* reason) {
    const std::vector<std::string> lines = LinesNaming(log, name);
    ASSERT_EQ(lines.size(), 1u) << name;
    EXPECT_NE(lines[0].find(reason), std::string::npos) << lines[0];
}

// The process's own peak resident memory, in kilobytes.
long PeakResidentKilobytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Resident kilobytes of the address sanitizer's shadow memory; 0 in a build without it. The
// shadow is the sanitizer's bookkeeping of the memory the process reaches, an eighth of it, not
// memory the game holds: copying a large file out of a mapped archive through the instrumented
// code grows it by about an eighth of the file, and it is never given back.
long SanitizerShadowKilobytes() {
#if ZEST_TEST_ADDRESS_SANITIZER
    std::size_t scale = 0;
    std::size_t offset = 0;
    __asan_get_shadow_mapping(&scale, &offset);
    // The shadow of the whole user address space, from the shadow of address 0 to that of its top.
#if defined(__aarch64__)
    constexpr std::uint64_t kUserAddressTop = std::uint64_t{1} << 48;
#else
    constexpr std::uint64_t kUserAddressTop = std::uint64_t{1} << 47;
#endif
    const std::uint64_t shadowBegin = offset;
    const std::uint64_t shadowEnd = offset + (kUserAddressTop >> scale);
    std::FILE* maps = std::fopen("/proc/self/smaps", "r");
    if (maps == nullptr) {
        return 0;
    }
    long kilobytes = 0;
    bool inShadow = false;
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long long begin = 0;
        unsigned long long end = 0;
        long rss = 0;
        // A mapping's first line opens with its range; its fields (Rss among them) follow.
        if (std::sscanf(line, "%llx-%llx ", &begin, &end) == 2) {
            inShadow = begin >= shadowBegin && end <= shadowEnd;
        } else if (inShadow && std::sscanf(line, "Rss: %ld kB", &rss) == 1) {
            kilobytes += rss;
        }
    }
    std::fclose(maps);
    return kilobytes;
#else
    return 0;
#endif
}

// The game's own peak resident memory since the mark was taken, in kilobytes: the process's peak
// growth less what the sanitizer's shadow has grown by, never below zero. The shadow mostly grows
// (the sanitizer gives back only the shadow of memory it unmaps), so the figure falls short of the
// game's own growth by at most the shadow's growth (an eighth of what the game touched): a file
// held whole still shows. Where the shadow shrank, the process's peak growth is the figure.
class GameResidentPeak {
public:
    GameResidentPeak() : mPeak(PeakResidentKilobytes()), mShadow(SanitizerShadowKilobytes()) {}

    long GrownKilobytes() const {
        const long peak = PeakResidentKilobytes() - mPeak;
        const long shadow = std::max(0L, SanitizerShadowKilobytes() - mShadow);
        return std::max(0L, peak - shadow);
    }

private:
    long mPeak;
    long mShadow;
};

// The control of a memory check, run in the same process after what the check measures: 64 MB
// of fresh pages, each written, and in a sanitizer build their shadow written too (as the
// sanitizer writes it for the heap it hands out and lets go), must show in the figure from the
// check's mark while they are held, for at least three quarters of their size. A figure that
// leaves out too much (the shadow counted over, the process's memory fallen below the mark) hides
// the game's memory as it hides the control. The pages are mapped for the control: the heap may
// hand out pages the process already holds. Empty when they show, else what the figure was.
std::string UnseenControl(const GameResidentPeak& peak) {
    constexpr std::size_t kControl = std::size_t{64} << 20;
    constexpr long kSeenKilobytes = 3 * (kControl >> 10) / 4;
    void* const pages =
        ::mmap(nullptr, kControl, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) {
        return "no pages for the control\n";
    }
    // Written through a volatile pointer, which the compiler cannot leave out.
    volatile auto* bytes = static_cast<volatile std::uint8_t*>(pages);
    for (std::size_t at = 0; at < kControl; at += 4096) {
        bytes[at] = 1;
    }
#if ZEST_TEST_ADDRESS_SANITIZER
    __asan_poison_memory_region(pages, kControl);
#endif
    const long grown = peak.GrownKilobytes();
#if ZEST_TEST_ADDRESS_SANITIZER
    __asan_unpoison_memory_region(pages, kControl);
#endif
    ::munmap(pages, kControl);
    return grown >= kSeenKilobytes ? std::string()
                                   : std::to_string(kControl >> 10) + " KB touched showed as " +
                                         std::to_string(grown) + " KB\n";
}

// Runs the check in a forked child and returns what it found wrong: empty when it held. The
// child's peak resident memory starts at its memory of the moment, not at the peak the test
// process reached in the tests before.
std::string FaultsFoundInChild(const std::function<std::string()>& check) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return "no pipe to the child";
    }
    // The allocator gives back the free memory it holds (and the sanitizer's, the freed blocks it
    // keeps from reuse) first: given back in the child as the check frees, it would take the
    // child's memory below its mark, and hide as much of what the check measures.
#if ZEST_TEST_ADDRESS_SANITIZER
    __sanitizer_purge_allocator();
#endif
    ::malloc_trim(0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        const std::string faults = check();
        const bool told =
            ::write(ends[1], faults.data(), faults.size()) == static_cast<ssize_t>(faults.size());
        ::_exit(told ? 0 : 1);
    }
    ::close(ends[1]);
    std::string faults;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) != 0) {
        if (got > 0) {
            faults.append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            break;
        }
    }
    ::close(ends[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        faults += "the child did not end normally";
    }
    return faults;
}

// JPEG 2000 pictures are decoded by the decoder program, in a process of its own.
class Jpeg2000ProgramTest : public ImageLoadTest {
protected:
    // The test double of the decoder program, failing as named.
    std::string Double(const std::string& fault) {
        return TestSupport::J2kDouble::Link(mFolder.Path(), fault);
    }
};

// Each fault of the decoder program ends only the program: the picture is not loaded, one log
// line names the file and the reason, and the next picture loads.
TEST_F(Jpeg2000ProgramTest, DecoderFaultsEndOnlyTheDecoder) {
    const Picture picture = Fixtures::Gradient(9, 6);
    mFolder.Write("a.j2k", Fixtures::EncodeJpeg2000(picture, false));
    struct Case {
        const char* mFault;
        const char* mReason;
    };
    const Case cases[] = {
        {"abort", "signal 6"},
        {"segfault", "signal 11"},
        // Told by the C library, under the real program's filter, before it aborts.
        {"corrupt-heap", "signal 6"},
        {"killed", "signal 9"},
        {"loop", "processor time"},
        // Ended by the kernel's SIGXCPU rather than by the game.
        {"xcpu", "processor time"},
        {"grow", "signal 6"},
        {"exit", "status 3"},
        // Not taken for a program that could not be started.
        {"exit-127", "status 127"},
        {"hang-after-answer", "processor time"},
        {"other-size", "another size"},
        {"short", "cut short"},
        {"long", "too long"},
        {"garbled", "garbled"},
        {"missing", "could not be started"},
    };
    for (const Case& c : cases) {
        const std::string program = Double(c.mFault);
        if (std::string(c.mFault) == "missing") {
            std::filesystem::remove(program);
        }
        SetJ2KDecoderProgram(program);
        Plat::LogCapture log;
        EXPECT_EQ(ImageLib::GetJPEG2000Image("a.j2k"), nullptr) << c.mFault;
        ExpectRefused(log, "a.j2k", c.mReason);
    }
    // The setting names the program that decodes.
    SetJ2KDecoderProgram(Double("decode"));
    auto grey = ImageLib::GetJPEG2000Image("a.j2k");
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(PixelsOf(*grey), std::vector<uint32_t>(picture.mPixels.size(), 0x80808080));
    // A program name without a folder is not looked up on the search path.
    SetJ2KDecoderProgram("sh");
    EXPECT_EQ(ImageLib::GetJPEG2000Image("a.j2k"), nullptr);
    // Without a setting, only the program beside the running one is looked for (there is none
    // beside the tests), never the one the build made.
    SetJ2KDecoderProgram("");
    {
        Plat::LogCapture log;
        EXPECT_EQ(ImageLib::GetJPEG2000Image("a.j2k"), nullptr);
        ExpectRefused(log, "a.j2k", "could not be started");
    }
    SetJ2KDecoderProgram(ZEST_J2K_DECODER_PROGRAM);
    auto image = ImageLib::GetJPEG2000Image("a.j2k");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PixelsOf(*image), Opaque(picture).mPixels);
}

// A file the decoder refused is refused at once for the rest of the run, loose or packed: no
// new decode, no new log line. Another file of the name (another size or time), the next run,
// or another program decodes it again; a refusal for want of a program, or by a kill from
// outside (the out-of-memory killer's), is not remembered, the program's own exit 127 is.
TEST_F(Jpeg2000ProgramTest, ARefusedPictureCostsItsDecodeOncePerRun) {
    const Picture picture = Fixtures::Gradient(9, 6);
    const std::vector<uint8_t> bytes = Fixtures::EncodeJpeg2000(picture, false);
    mFolder.Write("loose.j2k", bytes);
    PakWriter writer;
    writer.AddFile("packed.j2k", bytes, 1234);
    mFolder.Write("data.pak", writer.Build());
    PakInterface reader;
    ASSERT_TRUE(reader.OpenPakArchive("data.pak"));
    const std::string folder = mFolder.Path();
    SetJ2KDecoderProgram(Double("exit"));
    // Loads the file and tells how many times the double ran so far and how many lines named it.
    auto load = [&folder](const char* name) {
        Plat::LogCapture log;
        EXPECT_EQ(ImageLib::GetJPEG2000Image(name), nullptr) << name;
        return std::pair(TestSupport::J2kDouble::Runs(folder), LinesNaming(log, name).size());
    };
    EXPECT_EQ(load("loose.j2k"), std::pair(1, std::size_t{1}));
    EXPECT_EQ(load("loose.j2k"), std::pair(1, std::size_t{0}));
    EXPECT_EQ(load("packed.j2k"), std::pair(2, std::size_t{1}));
    EXPECT_EQ(load("packed.j2k"), std::pair(2, std::size_t{0}));
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    mFolder.Write("loose.j2k", longer);
    EXPECT_EQ(load("loose.j2k"), std::pair(3, std::size_t{1}));
    FreeJ2KCodecLibrary();
    LoadJ2KCodecLibrary();
    EXPECT_EQ(load("packed.j2k"), std::pair(4, std::size_t{1}));

    SetJ2KDecoderProgram(Double("killed"));
    EXPECT_EQ(load("loose.j2k"), std::pair(5, std::size_t{1}));
    EXPECT_EQ(load("loose.j2k"), std::pair(6, std::size_t{1}));
    SetJ2KDecoderProgram(Double("exit-127"));
    EXPECT_EQ(load("loose.j2k"), std::pair(7, std::size_t{1}));
    EXPECT_EQ(load("loose.j2k"), std::pair(7, std::size_t{0}));

    const std::string late = mFolder.Path() + "/decode";
    SetJ2KDecoderProgram(late);
    EXPECT_EQ(ImageLib::GetJPEG2000Image("packed.j2k"), nullptr);
    Double("decode");
    EXPECT_NE(ImageLib::GetJPEG2000Image("packed.j2k"), nullptr);
}

// A file's bytes are held once, in the memory file the program reads: loading a large file that
// claims a small picture, loose or packed in an archive (whose pages it copies from are let go),
// or one the header check refuses, costs the game's process a fraction of the file (measured in
// a child, whose peak starts at its memory of the moment, without the sanitizer's shadow; a
// control touched in the same child must show in the same figure).
TEST_F(Jpeg2000ProgramTest, AFilesBytesAreNotHeldInTheGamesMemory) {
    constexpr std::size_t kLarge = std::size_t{96} << 20;
    // The codestream, then zeros, loose and packed; a JP2 signature, then a box as long as the
    // file, without a codestream.
    std::vector<uint8_t> large = Fixtures::EncodeJpeg2000(Fixtures::Gradient(9, 6), false);
    large.resize(kLarge, 0);
    mFolder.Write("large.j2k", large);
    {
        PakWriter writer;
        writer.AddFile("packed.j2k", std::move(large));
        ASSERT_TRUE(writer.WriteFile(mFolder.Path() + "/mod.pak"));
    }
    std::vector<uint8_t> jp2 = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50,
                                0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    jp2.resize(kLarge, 0);
    mFolder.Write("large.jp2", jp2);
    PakInterface reader;
    ASSERT_TRUE(reader.OpenPakArchive("mod.pak"));
    SetJ2KDecoderProgram(Double("decode"));
    const std::string faults = FaultsFoundInChild([] {
        const GameResidentPeak peak;
        std::string found;
        if (ImageLib::GetJPEG2000Image("large.j2k") == nullptr) {
            found += "large.j2k not decoded\n";
        }
        if (ImageLib::GetJPEG2000Image("large.jp2") != nullptr) {
            found += "large.jp2 decoded\n";
        }
        if (ImageLib::GetJPEG2000Image("packed.j2k") == nullptr) {
            found += "packed.j2k not decoded\n";
        }
        const long grown = peak.GrownKilobytes();
        if (grown >= 16 * 1024) {
            found += "peak grown by " + std::to_string(grown) + " KB\n";
        }
        return found + UnseenControl(peak);
    });
    EXPECT_EQ(faults, "");
}

// Whatever the process has for SIGCHLD, inherited from whoever started the game (ignored: a
// setting that survives exec) or set by a library of its own (children not to be waited for),
// each picture loads.
TEST_F(Jpeg2000ProgramTest, PicturesLoadWhateverTheProcessInheritedForSigchld) {
    const Picture picture = Fixtures::Gradient(9, 6);
    mFolder.Write("a.j2k", Fixtures::EncodeJpeg2000(picture, false));
    struct Case {
        const char* mName;
        void (*mHandler)(int);
        int mFlags;
    };
    const Case cases[] = {
        {"ignored", SIG_IGN, 0},
        {"not waited for", SIG_DFL, SA_NOCLDWAIT},
    };
    for (const Case& c : cases) {
        struct sigaction action = {};
        action.sa_handler = c.mHandler;
        action.sa_flags = c.mFlags;
        sigemptyset(&action.sa_mask);
        struct sigaction old = {};
        ASSERT_EQ(::sigaction(SIGCHLD, &action, &old), 0);
        Plat::LogCapture log;
        auto image = ImageLib::GetJPEG2000Image("a.j2k");
        ::sigaction(SIGCHLD, &old, nullptr);
        ASSERT_NE(image, nullptr) << c.mName << ": " << ::testing::PrintToString(log.Lines());
        EXPECT_EQ(PixelsOf(*image), Opaque(picture).mPixels) << c.mName;
    }
}

// Runs the check in a forked child whose close_range calls fail with the error given, as before
// Linux 5.9 or under the filter of a sandbox around the game: 0 when the check held.
int WithCloseRangeRefused(int error, const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        sock_filter code[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog filter = {static_cast<unsigned short>(std::size(code)), code};
        const bool refused = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                             ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0 &&
                             ::syscall(SYS_close_range, 3, 2, 0) == -1 && errno == error;
        ::_exit(!refused ? 2 : check() ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status)
                                                                             : -1;
}

// Where close_range is refused, the child closes what it must not inherit one by one: a picture
// still loads, the program sees only its three descriptors, and a program that cannot be run is
// still told as such (the child keeps the pipe it tells that on).
TEST_F(Jpeg2000ProgramTest, PicturesLoadWhereCloseRangeIsRefused) {
    const Picture picture = Fixtures::Gradient(9, 6);
    mFolder.Write("a.j2k", Fixtures::EncodeJpeg2000(picture, false));
    const std::string report = Double("report");
    const std::string folder = mFolder.Path();
    const std::string unrunnable = folder + "/unrunnable";
    mFolder.Write("unrunnable", "not a program\n");
    ASSERT_EQ(::chmod(unrunnable.c_str(), 0755), 0);
    for (const int error : {ENOSYS, EPERM}) {
        const int checked = WithCloseRangeRefused(error, [&] {
            auto image = ImageLib::GetJPEG2000Image("a.j2k");
            const int leaked = ::open("/dev/null", O_RDONLY);
            SetJ2KDecoderProgram(report);
            const bool reported = ImageLib::GetJPEG2000Image("a.j2k") != nullptr;
            ::close(leaked);
            const auto seen = TestSupport::J2kDouble::Report(folder);
            SetJ2KDecoderProgram(unrunnable);
            Plat::LogCapture log;
            const bool unrun = ImageLib::GetJPEG2000Image("a.j2k") == nullptr &&
                               log.Lines().size() == 1 &&
                               log.Lines()[0].find("could not be started") != std::string::npos;
            return image != nullptr && PixelsOf(*image) == Opaque(picture).mPixels && reported &&
                   seen.at("descriptors") == "0 1 2" && seen.at("Seccomp") == "2" && unrun;
        });
        EXPECT_EQ(checked, 0) << error;
    }
}

namespace J2k = TestSupport::J2k;
using J2k::operator+;

// A JP2 file whose palette maps the one component of a grey picture to 255 channels: the
// decoder makes a plane of the picture's size for each.
J2k::Bytes WidePalette() {
    constexpr int kSide = 1024;
    const J2k::Bytes codestream =
        Fixtures::EncodeJpeg2000(Solid(kSide, kSide, 0xFF808080), false, {1, 0, 1, 64});
    constexpr int kColumns = 255;
    J2k::Bytes header;
    J2k::Put(header, kSide, 4);
    J2k::Put(header, kSide, 4);
    header = header + J2k::Bytes{0, 1, 7, 7, 0, 0};
    J2k::Bytes palette = {0, 1, kColumns};
    palette.insert(palette.end(), 2 * kColumns, 7);
    J2k::Bytes mapping;
    for (int i = 0; i < kColumns; ++i) {
        mapping = mapping + J2k::Bytes{0, 0, 1, static_cast<uint8_t>(i)};
    }
    const J2k::Bytes boxes = J2k::Box("ihdr", header) + J2k::Box("colr", {1, 0, 0, 0, 0, 0, 17}) +
                             J2k::Box("pclr", palette) + J2k::Box("cmap", mapping);
    return J2k::InJp2(codestream, boxes);
}

// 128 x 128 in tiles of 16 x 16, coded as given, each tile with a byte of data.
J2k::Bytes TilesOfLayers(const J2k::Bytes& coding) {
    J2k::Bytes bytes = J2k::Siz(128, 128, 16, 1) + coding + J2k::Quantisation(5);
    for (int tile = 0; tile < 64; ++tile) {
        bytes = bytes + J2k::TilePart(tile, 0, 1, {}, {0});
    }
    return bytes + J2k::EndOfCodestream();
}

// Files of a few bytes to a few kilobytes whose decoding costs this decoder a gigabyte or more, or
// many seconds: each is stopped by the decoder program's limits, and the game's own memory does
// not grow (measured as the check above measures it, with its control).
TEST_F(Jpeg2000ProgramTest, HostileFilesAreStoppedByTheProgramsLimits) {
    using J2k::Claiming;
    using J2k::Style;
    // 65535 layers of precincts of one sample at the lowest resolution, of 2 x 2 above it: every
    // layer of each is a packet the decoder walks, once the tile holds a byte of data.
    const J2k::Bytes manyLayers =
        Style(5, 6, {0x00, 0x11, 0x11, 0x11, 0x11, 0x11}, {.mLayers = 65535});
    const J2k::Bytes oneByte = {0};
    struct Case {
        const char* mName;
        J2k::Bytes mBytes;
    };
    const Case cases[] = {
        // 1.05 GB.
        {"palette.jp2", WidePalette()},
        // 13.5 s and 790 MB: the decoder decodes a tile once a tile-part says it is the last, with
        // the main header's coding; a later tile-part's coding comes too late.
        {"later-tile-part.j2k", J2k::Siz(64, 64, 64, 1) + manyLayers + J2k::Quantisation(5) +
                                    J2k::TilePart(0, 0, 1, {}, oneByte) +
                                    J2k::TilePart(0, 1, 2, Style(5, 6)) + J2k::EndOfCodestream()},
        // 10.7 s and 790 MB.
        {"layers.j2k", Claiming(64, 64, 64, 1, 5, manyLayers, {}, oneByte)},
        // Over a minute, in 53 MB: the same in 64 tiles of 16 x 16, each freed before the next.
        {"tiles-of-layers.j2k", TilesOfLayers(manyLayers)},
    };
    // A first picture sets up what any load needs.
    mFolder.Write("first.j2k", Fixtures::EncodeJpeg2000(Fixtures::Gradient(9, 6), false));
    ASSERT_NE(ImageLib::GetJPEG2000Image("first.j2k"), nullptr);
    for (const Case& c : cases) {
        mFolder.Write(c.mName, c.mBytes);
    }
    // Measured in a child: the test process's peak may already hold what the tests before it
    // loaded.
    const std::string faults = FaultsFoundInChild([&cases] {
        const GameResidentPeak peak;
        Plat::LogCapture log;
        // The files are decoded side by side, each in its own process.
        std::vector<std::future<bool>> loads;
        for (const Case& c : cases) {
            loads.push_back(std::async(std::launch::async, [&c] {
                return ImageLib::GetJPEG2000Image(c.mName) == nullptr;
            }));
        }
        const char* limits[] = {"out of memory", "processor time", "out of time"};
        std::string found;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            const bool refused = loads[i].get();
            const std::string name = cases[i].mName;
            const std::vector<std::string> lines = LinesNaming(log, name);
            const bool stopped =
                lines.size() == 1 &&
                std::any_of(std::begin(limits), std::end(limits), [&](const char* why) {
                    return lines[0].find(why) != std::string::npos;
                });
            if (!refused || !stopped) {
                found +=
                    name + " not stopped by a limit: " + ::testing::PrintToString(lines) + "\n";
            }
        }
        // Far less than any of the files costs the decoder.
        const long grown = peak.GrownKilobytes();
        if (grown >= 32 * 1024) {
            found += "peak grown by " + std::to_string(grown) + " KB\n";
        }
        return found + UnseenControl(peak);
    });
    EXPECT_EQ(faults, "");
}

// Codings an encoder may choose however much they cost the decoder: 1024 x 768 in four
// components in 8 x 8 tiles over two levels (12288 tiles) decodes exactly; a picture marked as
// coded for high throughput, which this decoder may or may not read, decodes or is refused, and
// the game goes on.
TEST_F(Jpeg2000ProgramTest, CostlyOrdinaryCodingsDecode) {
    const Picture picture = Fixtures::Gradient(1024, 768);
    mFolder.Write("tiles.j2k", Fixtures::EncodeJpeg2000(picture, false, {4, 8, 2, 64}));
    auto tiled = ImageLib::GetJPEG2000Image("tiles.j2k");
    ASSERT_NE(tiled, nullptr);
    EXPECT_EQ(PixelsOf(*tiled), Opaque(picture).mPixels);

    const Picture small = Fixtures::Gradient(20, 20);
    J2k::Bytes coded = Fixtures::EncodeJpeg2000(small, false, {3, 0, 3, 16});
    // The code-block options of the COD marker, the capabilities marker after SIZ.
    const std::size_t siz = 2 + 2 + 38 + 3 * 3;
    ASSERT_EQ(coded[siz], 0xFF);
    ASSERT_EQ(coded[siz + 1], 0x52);
    coded[siz + 4 + 5 + 3] |= 0x40;
    coded.insert(coded.begin() + siz, {0xFF, 0x50, 0, 8, 0, 2, 0, 0, 0, 0});
    mFolder.Write("ht.j2k", coded);
    Plat::LogCapture log;
    auto ht = ImageLib::GetJPEG2000Image("ht.j2k");
    if (ht != nullptr) {
        EXPECT_EQ(ht->mWidth, 20);
        EXPECT_EQ(ht->mHeight, 20);
    } else {
        EXPECT_EQ(LinesNaming(log, "ht.j2k").size(), 1u);
    }
    EXPECT_NE(ImageLib::GetJPEG2000Image("tiles.j2k"), nullptr);
}

}  // namespace
}  // namespace Zest
