/*
 * Exercises the DDraw surface layer with googletest. The DDrawTest fixture resets the global
 * configuration and creates a DDraw object before each test, and its helpers create offscreen or
 * primary surfaces and write or read their pixels through Lock and Unlock. The tests cover surface
 * creation rules, locking, keyed, stretched, clipped and overlapping blits, display modes,
 * configured failures and video memory. They also cover how changes to the primary reach a
 * DDPresenter, including presenters that lend their own memory to the primary. ReferenceBlit
 * states the per-pixel result that SurfaceBlitTest compares against many random blits.
 * Configuration, failure rules and the presenter are global, so each test relies on SetUp and
 * TearDown restoring them.
 */
#include "platform/DDraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <span>
#include <vector>

namespace Plat {
namespace {

class DDrawTest : public ::testing::Test {
protected:
    // Resets the global configuration before DDrawCreate so that each test starts from the default
    // desktop. Tests that need another desktop, identity or video memory call SetDDConfig and then
    // DDrawCreate again, which replaces mDD.
    void SetUp() override {
        ResetDDConfig();
        ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
    }
    void TearDown() override {
        // Presenters in these tests are locals of the test body, so the global pointer is cleared
        // here. The reset also drops any failure rules and operation counts, so none of them carry
        // over into the next test.
        SetDDPresenter(nullptr);
        ResetDDConfig();
    }

    // Creates a plain offscreen surface in system memory unless another memory cap is passed. With
    // a null format the pixel-format flag is left out and the surface takes the display format: 32
    // bits on the default desktop. EXPECT is used instead of ASSERT because gtest's ASSERT only
    // works in void functions, so a failed creation returns a null pointer.
    std::shared_ptr<DDSurface> Offscreen(int width, int height, const DDPixelFormat* format,
                                         std::uint32_t memory = kDDCapsSystemMemory) {
        DDSurfaceDesc desc;
        desc.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight;
        desc.caps = kDDCapsOffscreenPlain | memory;
        desc.width = width;
        desc.height = height;
        if (format) {
            desc.flags |= kDDDescPixelFormat;
            desc.format = *format;
        }
        std::shared_ptr<DDSurface> surface;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDOk);
        return surface;
    }

    // Static and taking the DDraw explicitly, so that it works on any DDraw object. A flipping
    // primary asks for flip and complex caps with exactly one back buffer. The result code is
    // checked against `expected`, and whatever surface the call produced is returned, which is
    // null when creation is refused.
    static std::shared_ptr<DDSurface> Primary(DDraw& dd, bool flipping, DDResult expected) {
        DDSurfaceDesc desc;
        desc.flags = kDDDescCaps;
        desc.caps = kDDCapsPrimary;
        if (flipping) {
            desc.flags |= kDDDescBackBufferCount;
            desc.caps |= kDDCapsFlip | kDDCapsComplex;
            desc.backBufferCount = 1;
        }
        std::shared_ptr<DDSurface> surface;
        EXPECT_EQ(dd.CreateSurface(desc, &surface), expected);
        return surface;
    }

    // Writes values into a surface row by row (16- or 32-bit).
    static void Fill(DDSurface& surface, const std::vector<std::uint32_t>& values) {
        DDSurfaceDesc desc;
        // Locks the whole surface. The row address steps by desc.pitch rather than width times
        // bytes, because rows can be padded.
        ASSERT_EQ(surface.Lock(nullptr, &desc, kDDLockWait), kDDOk);
        // Bytes per pixel from the format. For example, 565 has 16 bits, giving 2 bytes, and 888
        // has 32 bits, giving 4. `values` must hold at least width times height entries, in row
        // order.
        const int bytes = int(desc.format.bitCount / 8);
        for (int y = 0; y < desc.height; ++y) {
            for (int x = 0; x < desc.width; ++x) {
                const std::uint32_t value = values[std::size_t(y * desc.width + x)];
                std::memcpy(static_cast<std::uint8_t*>(desc.pixels) + y * desc.pitch + x * bytes,
                            &value, std::size_t(bytes));
            }
        }
        ASSERT_EQ(surface.Unlock(), kDDOk);
    }

    static std::vector<std::uint32_t> Read(DDSurface& surface) {
        DDSurfaceDesc desc;
        // Uses a read-only lock, so reading a primary marks nothing as changed (see the
        // presentation test).
        EXPECT_EQ(surface.Lock(nullptr, &desc, kDDLockWait | kDDLockReadOnly), kDDOk);
        const int bytes = int(desc.format.bitCount / 8);
        std::vector<std::uint32_t> values;
        for (int y = 0; y < desc.height; ++y) {
            for (int x = 0; x < desc.width; ++x) {
                // Starts at zero, so a 16-bit pixel copied into the low bytes comes back with its
                // upper bits clear and compares equal to the 16-bit values given to Fill.
                std::uint32_t value = 0;
                std::memcpy(&value,
                            static_cast<std::uint8_t*>(desc.pixels) + y * desc.pitch + x * bytes,
                            std::size_t(bytes));
                values.push_back(value);
            }
        }
        EXPECT_EQ(surface.Unlock(), kDDOk);
        return values;
    }

    std::shared_ptr<DDraw> mDD;
};

TEST_F(DDrawTest, OffscreenSurfacesTakeTheAskedOrTheDisplayFormat) {
    struct Case {
        const DDPixelFormat* format;
        std::uint32_t bits;
        int pitch;
    };
    // Each case lists the format asked for, then the expected bits and pitch for a 3 x 2 surface.
    // For 16-bit formats the expected pitch is 8, not 3 x 2 = 6, so those rows are padded. A
    // 32-bit row takes exactly 3 x 4 = 12 bytes.
    const Case cases[] = {
        {nullptr, 32, 12}, {&kDDFormat888, 32, 12}, {&kDDFormat565, 16, 8}, {&kDDFormat555, 16, 8}};
    for (const Case& c : cases) {
        auto surface = Offscreen(3, 2, c.format);
        ASSERT_TRUE(surface);
        DDSurfaceDesc desc;
        ASSERT_EQ(surface->GetSurfaceDesc(&desc), kDDOk);
        EXPECT_EQ(desc.format.bitCount, c.bits);
        EXPECT_EQ(desc.pitch, c.pitch);
        EXPECT_EQ(desc.caps & kDDCapsSystemMemory, kDDCapsSystemMemory);
        for (std::uint32_t value : Read(*surface)) {
            EXPECT_EQ(value, 0u);  // new pixels are cleared
        }
    }
}

TEST_F(DDrawTest, RefusesBadSurfaceDescriptions) {
    DDSurfaceDesc desc;
    std::shared_ptr<DDSurface> surface;
    // A default-constructed description carries no caps flag, so the request is refused.
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams);  // no caps

    desc.flags = kDDDescCaps | kDDDescWidth;
    desc.caps = kDDCapsOffscreenPlain;
    desc.width = 4;
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams);  // no height

    desc.flags |= kDDDescHeight;
    // A height of zero or below is refused, and so is 16385.
    for (int side : {0, -1, 16385}) {
        desc.height = side;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams) << side;
    }
    desc.height = 4;
    desc.flags |= kDDDescPixelFormat;
    // Each of these formats is refused with kDDErrInvalidPixelFormat. The first is an 8-bit format
    // with no masks at all.
    const DDPixelFormat refused[] = {{8, 0, 0, 0},
                                     kDDFormatPalette8,  // only with texture caps
                                     kDDFormatA8R8G8B8,
                                     {16, 0xF800, 0xFC00, 0x1F},    // overlapping masks
                                     {16, 0xF80000, 0x7E0, 0x1F}};  // mask beyond 16 bits
    for (const DDPixelFormat& format : refused) {
        desc.format = format;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidPixelFormat);
        // A refused creation leaves the output pointer empty.
        EXPECT_FALSE(surface);
    }
}

TEST_F(DDrawTest, PrimaryTakesTheDesktopAndExistsOnce) {
    DDConfig config;
    config.desktop = {800, 600, kDDFormat565};
    // The primary takes the size and format of the configured desktop, so mDD is created again
    // after the configuration changes.
    SetDDConfig(config);
    ASSERT_EQ(DDrawCreate(&mDD), kDDOk);

    auto primary = Primary(*mDD, false, kDDOk);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_EQ(primary->Height(), 600);
    EXPECT_EQ(primary->Format(), kDDFormat565);
    // A second primary is refused while the first is still held.
    Primary(*mDD, false, kDDErrPrimarySurfaceAlreadyExists);
    // Once the test drops its reference, a new primary can be created.
    primary.reset();
    EXPECT_TRUE(Primary(*mDD, false, kDDOk));
}

TEST_F(DDrawTest, PrimaryOfAnUnusualDesktopKeepsItsDepth) {
    // The caller decides what to do with a desktop it cannot draw on.
    DDConfig config;
    // A 24-bit desktop is not one of the 16- or 32-bit formats used elsewhere, yet the primary
    // still reports 24 bits.
    config.desktop = {640, 480, {24, 0xFF0000, 0xFF00, 0xFF}};
    SetDDConfig(config);
    ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
    auto primary = Primary(*mDD, false, kDDOk);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Format().bitCount, 24u);
}

TEST_F(DDrawTest, FlippingNeedsExclusiveModeAndExchangesTheBuffers) {
    // A flipping primary is refused until the cooperative level is both full-screen and exclusive.
    Primary(*mDD, true, kDDErrNoExclusiveMode);
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
    auto primary = Primary(*mDD, true, kDDOk);
    ASSERT_TRUE(primary);
    std::shared_ptr<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(kDDCapsBackBuffer, &back), kDDOk);
    ASSERT_TRUE(back);

    // The primary and its back buffer have the default desktop size of 1024 x 768, since no
    // display mode was set.
    std::vector<std::uint32_t> picture(std::size_t(1024 * 768), 0x123456);
    Fill(*back, picture);
    ASSERT_EQ(primary->Flip(0), kDDOk);
    // After the flip, the primary holds what was drawn into the back buffer, and the back buffer
    // holds the old primary contents, which were still cleared.
    EXPECT_EQ(Read(*primary), picture);
    EXPECT_EQ(Read(*back)[0], 0u);

    auto plain = Offscreen(4, 4, nullptr);
    // Surfaces without flip caps cannot flip and have no back buffer attached.
    EXPECT_EQ(plain->Flip(0), kDDErrNotFlippable);
    EXPECT_EQ(plain->GetAttachedSurface(kDDCapsBackBuffer, &back), kDDErrNotFound);
}

TEST_F(DDrawTest, OneLockAtATimeAndBlitsWaitForUnlock) {
    auto surface = Offscreen(4, 4, nullptr);
    auto other = Offscreen(4, 4, nullptr);
    DDSurfaceDesc desc;
    // Unlock without a matching Lock is an error rather than a no-op.
    EXPECT_EQ(surface->Unlock(), kDDErrNotLocked);
    ASSERT_EQ(surface->Lock(nullptr, &desc, kDDLockWait), kDDOk);
    EXPECT_TRUE(surface->IsLocked());
    DDSurfaceDesc second;
    // Only one lock at a time: even with the wait flag, a second lock reports busy instead of
    // blocking.
    EXPECT_EQ(surface->Lock(nullptr, &second, kDDLockWait), kDDErrSurfaceBusy);
    // A locked surface cannot take part in a blit as source or as destination, and the wait flag
    // does not make the blit wait for the unlock.
    EXPECT_EQ(other->Blt(nullptr, surface.get(), nullptr, kDDBltWait), kDDErrSurfaceBusy);
    EXPECT_EQ(surface->Blt(nullptr, other.get(), nullptr, kDDBltWait), kDDErrSurfaceBusy);
    EXPECT_EQ(surface->Unlock(), kDDOk);
    EXPECT_EQ(other->Blt(nullptr, surface.get(), nullptr, kDDBltWait), kDDOk);

    // Rectangles are given as left, top, right, bottom. A right edge of 5 on a 4-pixel-wide
    // surface lies outside, so the lock is refused.
    const DDRect outside{2, 2, 5, 4};
    EXPECT_EQ(surface->Lock(&outside, &desc, 0), kDDErrInvalidRect);
    const DDRect inner{1, 2, 3, 4};
    // A rectangle inside the surface can be locked without the wait flag.
    ASSERT_EQ(surface->Lock(&inner, &desc, 0), kDDOk);
    ASSERT_EQ(surface->Unlock(), kDDOk);
}

TEST_F(DDrawTest, KeyedBlitSkipsKeyPixels) {
    auto source = Offscreen(2, 2, &kDDFormat565);
    auto dest = Offscreen(2, 2, &kDDFormat565);
    Fill(*source, {0x0000, 0xF800, 0x07E0, 0x0000});
    Fill(*dest, {0x1111, 0x1111, 0x1111, 0x1111});

    // A keyed blit from a source without a colour key is refused.
    EXPECT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait | kDDBltKeySrc),
              kDDErrNoColorKey);
    // The key covers the range from low to high inclusive. Here that is only the value 0, so the
    // source's zero pixels leave the destination's 0x1111 in place.
    const DDColorKey key{0, 0};
    ASSERT_EQ(source->SetColorKey(&key), kDDOk);
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait | kDDBltKeySrc), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0x1111, 0xF800, 0x07E0, 0x1111}));

    // Without the key flag, the same source overwrites every pixel, zeros included.
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0x0000, 0xF800, 0x07E0, 0x0000}));
}

TEST_F(DDrawTest, BlitStretchesByNearestPixel) {
    auto source = Offscreen(2, 1, nullptr);
    auto dest = Offscreen(4, 2, nullptr);
    Fill(*source, {0xAA, 0xBB});
    // With null rectangles the whole 2 x 1 source is stretched over the whole 4 x 2 destination.
    // Destination column x samples source column x * 2 / 4, so columns 0 and 1 take 0xAA, columns
    // 2 and 3 take 0xBB, and each source row is repeated.
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest),
              (std::vector<std::uint32_t>{0xAA, 0xAA, 0xBB, 0xBB, 0xAA, 0xAA, 0xBB, 0xBB}));

    const DDRect wide{0, 0, 4, 1};
    const DDRect half{0, 0, 2, 1};
    // When shrinking, destination column x samples source column x * 4 / 2. Column 1 therefore
    // reads dest column 2, which holds 0xBB.
    ASSERT_EQ(source->Blt(&half, dest.get(), &wide, kDDBltWait), kDDOk);  // shrink: every second
    EXPECT_EQ(Read(*source), (std::vector<std::uint32_t>{0xAA, 0xBB}));
}

TEST_F(DDrawTest, RectanglesOutsideNeedAClipper) {
    auto source = Offscreen(2, 2, nullptr);
    auto dest = Offscreen(3, 3, nullptr);
    Fill(*source, {1, 2, 3, 4});
    const DDRect hanging{2, 2, 4, 4};
    // Without a clipper, a destination rectangle that hangs past the 3 x 3 surface is refused.
    EXPECT_EQ(dest->Blt(&hanging, source.get(), nullptr, kDDBltWait), kDDErrInvalidRect);
    const DDRect badSource{1, 1, 3, 3};
    // A source rectangle that reaches past the 2 x 2 source is refused, with or without a clipper.
    EXPECT_EQ(dest->Blt(nullptr, source.get(), &badSource, kDDBltWait), kDDErrInvalidRect);
    const DDRect empty{1, 1, 1, 2};
    // A rectangle of zero width is refused as well.
    EXPECT_EQ(dest->Blt(&empty, source.get(), nullptr, kDDBltWait), kDDErrInvalidRect);

    std::shared_ptr<DDClipper> clipper;
    ASSERT_EQ(mDD->CreateClipper(&clipper), kDDOk);
    ASSERT_EQ(clipper->SetWindow(7), kDDOk);
    EXPECT_EQ(clipper->GetWindow(), 7u);
    // With a clipper attached, the destination rectangle may hang past the surface edge.
    ASSERT_EQ(dest->SetClipper(clipper), kDDOk);
    // Only dest pixel (2, 2) lies inside the surface. It maps to source pixel (0, 0), which holds
    // 1, so only the last value changes.
    ASSERT_EQ(dest->Blt(&hanging, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(DDrawTest, BlitNeedsMatchingFormatsAndHandlesOverlap) {
    auto wide = Offscreen(2, 1, &kDDFormat888);
    auto narrow = Offscreen(2, 1, &kDDFormat565);
    // A blit between 32-bit and 16-bit surfaces is refused. There is no conversion between
    // formats.
    EXPECT_EQ(wide->Blt(nullptr, narrow.get(), nullptr, kDDBltWait), kDDErrInvalidPixelFormat);

    auto row = Offscreen(4, 1, nullptr);
    Fill(*row, {1, 2, 3, 4});
    const DDRect from{0, 0, 3, 1};
    const DDRect to{1, 0, 4, 1};
    // The rectangles overlap within one row. The result 1, 1, 2, 3 matches reading every source
    // pixel before any is written. Copying pixel by pixel from the left would instead spread the 1
    // across the whole row.
    ASSERT_EQ(row->Blt(&to, row.get(), &from, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*row), (std::vector<std::uint32_t>{1, 1, 2, 3}));
}

TEST_F(DDrawTest, DisplayModesNeedExclusiveAccess) {
    // Display modes can only be changed at the exclusive level.
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 16), kDDErrNoExclusiveMode);
    // Exclusive without full-screen is not an accepted level.
    EXPECT_EQ(mDD->SetCooperativeLevel(1, kDDCoopExclusive), kDDErrInvalidParams);
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
    // Both an unlisted width and an unlisted depth are refused. The 800 x 600 x 16 mode is
    // accepted and reports the 565 format.
    EXPECT_EQ(mDD->SetDisplayMode(801, 600, 16), kDDErrInvalidMode);
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 24), kDDErrInvalidMode);
    ASSERT_EQ(mDD->SetDisplayMode(800, 600, 16), kDDOk);
    DDSurfaceDesc mode;
    ASSERT_EQ(mDD->GetDisplayMode(&mode), kDDOk);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.format, kDDFormat565);
    // A primary created after the mode change takes the mode's format.
    EXPECT_EQ(Primary(*mDD, false, kDDOk)->Format(), kDDFormat565);

    // Going back to the normal level restores the default desktop of 1024 x 768 in 888.
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopNormal), kDDOk);
    ASSERT_EQ(mDD->GetDisplayMode(&mode), kDDOk);
    EXPECT_EQ(mode.width, 1024);
    EXPECT_EQ(mode.format, kDDFormat888);
}

TEST_F(DDrawTest, ConfigurationChoosesFrequencyIdentityAndMemory) {
    struct Case {
        int configured;
        DDResult result;
    };
    // The refresh rate is read from the configuration at call time, without recreating mDD. A rate
    // of 0 reports unsupported and leaves the output untouched, so hertz stays at -1.
    for (const Case c : {Case{75, kDDOk}, Case{59, kDDOk}, Case{0, kDDErrUnsupported}}) {
        DDConfig config;
        config.refreshRate = c.configured;
        SetDDConfig(config);
        int hertz = -1;
        EXPECT_EQ(mDD->GetMonitorFrequency(&hertz), c.result);
        EXPECT_EQ(hertz, c.result == kDDOk ? c.configured : -1);
    }

    DDConfig config;
    config.identity = {"nv4_disp.dll", "Test Card 2000", 0x10DE, 0x0028, 0x0006000E000B0001};
    config.videoMemoryBytes = 100000;
    SetDDConfig(config);
    // The identity and the video memory size are picked up by recreating the DDraw object after
    // SetDDConfig.
    ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
    DDDeviceIdentity identity;
    ASSERT_EQ(mDD->GetDeviceIdentifier(&identity), kDDOk);
    EXPECT_EQ(identity.description, "Test Card 2000");
    EXPECT_EQ(identity.vendorId, 0x10DEu);

    std::uint32_t total = 0;
    std::uint32_t free = 0;
    ASSERT_EQ(mDD->GetAvailableVidMem(kDDCapsVideoMemory, &total, &free), kDDOk);
    EXPECT_EQ(total, 100000u);
    EXPECT_EQ(free, 100000u);
    {
        // 100 x 100 pixels x 4 bytes = 40000 bytes, taken from the 100000 bytes configured, which
        // leaves 60000.
        auto inVideo = Offscreen(100, 100, nullptr, kDDCapsVideoMemory);  // 40000 bytes
        ASSERT_TRUE(inVideo);
        EXPECT_EQ(inVideo->Caps() & kDDCapsVideoMemory, kDDCapsVideoMemory);
        ASSERT_EQ(mDD->GetAvailableVidMem(kDDCapsVideoMemory, &total, &free), kDDOk);
        EXPECT_EQ(free, 60000u);
        DDSurfaceDesc desc;
        desc.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight;
        desc.caps = kDDCapsOffscreenPlain | kDDCapsVideoMemory;
        desc.width = desc.height = 130;  // 67600 bytes: too many
        std::shared_ptr<DDSurface> tooBig;
        // 130 x 130 x 4 = 67600 bytes is more than the 60000 left, so the request fails. The same
        // request succeeds in system memory, which is not counted against video memory.
        EXPECT_EQ(mDD->CreateSurface(desc, &tooBig), kDDErrOutOfVideoMemory);
        desc.caps = kDDCapsOffscreenPlain | kDDCapsSystemMemory;
        EXPECT_EQ(mDD->CreateSurface(desc, &tooBig), kDDOk);
    }
    ASSERT_EQ(mDD->GetAvailableVidMem(kDDCapsVideoMemory, &total, &free), kDDOk);
    // Leaving the scope destroys the video-memory surface, and its 40000 bytes count as free
    // again.
    EXPECT_EQ(free, 100000u);  // released with the surface
}

TEST_F(DDrawTest, NamedOperationsFailAsAsked) {
    // The first CreateSurface, made by Offscreen, still succeeds. The next two fail with the given
    // code, and the fourth succeeds again.
    FailDDOperation("CreateSurface", kDDErrOutOfMemory, 1, 2);
    EXPECT_TRUE(Offscreen(2, 2, nullptr));
    std::shared_ptr<DDSurface> surface;
    DDSurfaceDesc desc;
    desc.flags = kDDDescCaps | kDDDescWidth | kDDDescHeight;
    desc.caps = kDDCapsOffscreenPlain;
    desc.width = desc.height = 2;
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrOutOfMemory);
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrOutOfMemory);
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDOk);
    // All four calls are counted, failed ones included.
    EXPECT_EQ(DDOperationCount("CreateSurface"), 4);

    // With 0 and -1, every Lock call fails from the first one onward, here three times in a row.
    FailDDOperation("Lock", kDDErrSurfaceLost, 0, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(surface->Lock(nullptr, &desc, 0), kDDErrSurfaceLost);
    }
    // With only a name and a code, the very next creation of a DDraw object fails, and the output
    // pointer stays empty.
    FailDDOperation("DirectDrawCreate", kDDErrGeneric);
    std::shared_ptr<DDraw> dd;
    EXPECT_EQ(DDrawCreate(&dd), kDDErrGeneric);
    EXPECT_FALSE(dd);

    ResetDDConfig();  // forgets failures and counts
    // After the reset, the same surface locks again and the counts start over from zero.
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0), kDDOk);
    EXPECT_EQ(DDOperationCount("CreateSurface"), 0);
}

// Records the last Present call: how many frames were presented, where the pixels were, the first
// pixel read as 32 bits, the width, and the changed rectangles.
class RecordingPresenter : public DDPresenter {
public:
    void Present(const DDSurfaceDesc& primary, std::span<const DDRect> changed) override {
        ++mFrames;
        mPixels = primary.pixels;
        mFirstPixel = *static_cast<const std::uint32_t*>(primary.pixels);
        mWidth = primary.width;
        // The rectangles are copied, because the span only views the caller's data and the tests
        // inspect it after Present returns.
        mChanged.assign(changed.begin(), changed.end());
    }
    int mFrames = 0;
    const void* mPixels = nullptr;
    std::uint32_t mFirstPixel = 0;
    int mWidth = 0;
    std::vector<DDRect> mChanged;
};

using PresentationTest = DDrawTest;

TEST_F(PresentationTest, ChangesOfThePrimaryReachThePresenterOnceWhenPresented) {
    RecordingPresenter presenter;
    SetDDPresenter(&presenter);
    auto primary = Primary(*mDD, false, kDDOk);
    // The primary has the default desktop size, 1024 x 768, so this full-size offscreen picture
    // matches it pixel for pixel.
    auto draw = Offscreen(1024, 768, nullptr);
    std::vector<std::uint32_t> picture(std::size_t(1024 * 768), 0xFF8800);
    Fill(*draw, picture);
    // Filling an offscreen surface leaves the primary with nothing pending, so the presenter is
    // not called.
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 0);  // drawing off screen shows nothing

    const DDRect first{0, 0, 10, 10};
    const DDRect second{100, 50, 164, 114};
    ASSERT_EQ(primary->Blt(&first, draw.get(), &first, kDDBltWait), kDDOk);
    ASSERT_EQ(primary->Blt(&second, draw.get(), &second, kDDBltWait), kDDOk);
    EXPECT_EQ(presenter.mFrames, 0);  // blits alone show nothing yet
    // One PresentChanges sends both blitted rectangles in a single frame, in the order they were
    // drawn.
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);
    EXPECT_EQ(presenter.mFirstPixel, 0xFF8800u);
    EXPECT_EQ(presenter.mWidth, 1024);
    EXPECT_EQ(presenter.mChanged, (std::vector<DDRect>{first, second}));
    // The pending changes were cleared by the last presentation, so a repeat call presents
    // nothing.
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);  // nothing changed since

    DDSurfaceDesc desc;
    // A read-only lock marks nothing as changed.
    ASSERT_EQ(primary->Lock(nullptr, &desc, kDDLockReadOnly), kDDOk);
    ASSERT_EQ(primary->Unlock(), kDDOk);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);  // reading changes nothing
    const DDRect corner{0, 0, 2, 3};
    // A writable lock of a rectangle marks exactly that rectangle as changed.
    ASSERT_EQ(primary->Lock(&corner, &desc, 0), kDDOk);
    *static_cast<std::uint32_t*>(desc.pixels) = 0x42;
    // Presenting is refused while the primary is locked. The changes stay pending until after
    // Unlock.
    EXPECT_EQ(primary->PresentChanges(), kDDErrSurfaceBusy);
    ASSERT_EQ(primary->Unlock(), kDDOk);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 2);
    EXPECT_EQ(presenter.mFirstPixel, 0x42u);
    EXPECT_EQ(presenter.mChanged, std::vector<DDRect>{corner});

    // Off-screen surfaces present nothing.
    ASSERT_EQ(draw->Blt(&first, primary.get(), &first, kDDBltWait), kDDOk);
    // PresentChanges on an offscreen surface succeeds but does not reach the presenter.
    ASSERT_EQ(draw->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 2);
}

TEST_F(PresentationTest, ManyPiecesAreSentAsTheirBounds) {
    RecordingPresenter presenter;
    SetDDPresenter(&presenter);
    auto primary = Primary(*mDD, false, kDDOk);
    auto source = Offscreen(4, 4, nullptr);
    std::vector<DDRect> blitted;
    // 40 separate 4 x 4 pieces, each moved 10 pixels right and 5 pixels down from the one before,
    // all inside the 1024 x 768 primary.
    for (int i = 0; i < 40; ++i) {
        blitted.push_back({i * 10, i * 5, i * 10 + 4, i * 5 + 4});
        ASSERT_EQ(primary->Blt(&blitted.back(), source.get(), nullptr, kDDBltWait), kDDOk);
    }
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);
    // No more than 16 rectangles are sent, and each piece must lie inside one of them, so pieces
    // can be merged into bounding rectangles.
    EXPECT_LE(presenter.mChanged.size(), 16u);
    for (const DDRect& piece : blitted) {
        EXPECT_TRUE(std::any_of(presenter.mChanged.begin(), presenter.mChanged.end(),
                                [&](const DDRect& sent) {
                                    return sent.left <= piece.left && sent.top <= piece.top &&
                                           sent.right >= piece.right && sent.bottom >= piece.bottom;
                                }));
    }
}

TEST_F(PresentationTest, FlipPresentsTheWholePictureAtOnce) {
    RecordingPresenter presenter;
    SetDDPresenter(&presenter);
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
    auto primary = Primary(*mDD, true, kDDOk);
    std::shared_ptr<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(kDDCapsBackBuffer, &back), kDDOk);
    auto source = Offscreen(4, 4, nullptr);
    Fill(*source, std::vector<std::uint32_t>(16, 0x77));
    const DDRect to{0, 0, 4, 4};
    ASSERT_EQ(back->Blt(&to, source.get(), nullptr, kDDBltWait), kDDOk);
    // A blit straight onto the primary before the flip is not presented on its own; the flip's
    // frame replaces it.
    ASSERT_EQ(primary->Blt(&to, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(presenter.mFrames, 0);
    ASSERT_EQ(primary->Flip(0), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);
    EXPECT_EQ(presenter.mFirstPixel, 0x77u);
    // The frame shows the back buffer's picture and reports the whole 1024 x 768 surface as
    // changed.
    EXPECT_EQ(presenter.mChanged, (std::vector<DDRect>{{0, 0, 1024, 768}}));
    ASSERT_EQ(primary->PresentChanges(), kDDOk);  // the flip left nothing pending
    EXPECT_EQ(presenter.mFrames, 1);
}

// Lends memory (a window's picture, which outlives its presenter) to primaries of 8 x 4 pixels
// when willing, and notes what it gets back.
class LendingPresenter : public RecordingPresenter {
public:
    explicit LendingPresenter(std::vector<std::uint32_t>& memory) : mMemory(memory) {}
    // Counts every request. Memory is lent only to 8 x 4 primaries whose pitch is 32 bytes (8
    // pixels x 4 bytes), so the fixture's 32-entry vector matches the row layout exactly.
    void* Share(const DDSurfaceDesc& primary) override {
        ++mAsked;
        const bool fits = primary.width == 8 && primary.height == 4 && primary.pitch == 32;
        return mWilling && fits ? mMemory.data() : nullptr;
    }
    // Keeps every pointer handed back, so tests can check how often and when the memory was
    // returned.
    void Unshare(const void* pixels) override { mReturned.push_back(pixels); }

    // The vector belongs to the fixture, and Share hands out its current data() at each call.
    std::vector<std::uint32_t>& mMemory;
    // Tests clear this flag to stop lending the memory.
    bool mWilling = true;
    int mAsked = 0;
    std::vector<const void*> mReturned;
};

class LendingTest : public DDrawTest {
protected:
    void SetUp() override {
        DDrawTest::SetUp();
        DDConfig config;
        // An 8 x 4 desktop in 888, so its primary meets LendingPresenter's size and pitch test.
        // mDD is recreated to pick up that desktop.
        config.desktop = {8, 4, kDDFormat888};
        SetDDConfig(config);
        ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
        mSource = Offscreen(8, 4, nullptr);
        std::vector<std::uint32_t> picture(32);
        for (std::size_t i = 0; i < picture.size(); ++i) {
            // Pixel i of the source holds i + 1, so every value shows where it came from, and none
            // equals the cleared value 0.
            picture[i] = std::uint32_t(i + 1);
        }
        Fill(*mSource, picture);
    }
    // Blits the source's pixels of the rectangle onto the primary, at the same place.
    void Draw(DDSurface& primary, const DDRect& rect) {
        ASSERT_EQ(primary.Blt(&rect, mSource.get(), &rect, kDDBltWait), kDDOk);
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                // Mirrors the source's fill: pixel (x, y) holds y * 8 + x + 1.
                mExpected[std::size_t(y * 8 + x)] = std::uint32_t(y * 8 + x + 1);
            }
        }
    }

    std::shared_ptr<DDSurface> mSource;
    // Tracks what the primary must hold. It starts at zero because new surfaces are cleared.
    std::vector<std::uint32_t> mExpected = std::vector<std::uint32_t>(32, 0);
    // Filled with a pattern no blit writes, so lent memory that was never written shows up in
    // comparisons.
    std::vector<std::uint32_t> mMemory = std::vector<std::uint32_t>(32, 0xABABABABu);
};

using PresentationLendingTest = LendingTest;

TEST_F(PresentationLendingTest, APrimaryDrawsStraightIntoLentMemoryAndTakesItsPixelsBack) {
    LendingPresenter presenter(mMemory);
    SetDDPresenter(&presenter);
    auto primary = Primary(*mDD, false, kDDOk);
    const DDRect whole{0, 0, 8, 4};
    const DDRect left{0, 0, 2, 4};
    const DDRect corner{6, 3, 8, 4};

    // The first presentation moves the whole picture in and shows it whole.
    Draw(*primary, left);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);
    EXPECT_EQ(presenter.mPixels, mMemory.data());
    // Although only the left strip was drawn, the whole surface is reported as changed, because
    // the whole picture was moved into the lent memory.
    EXPECT_EQ(presenter.mChanged, std::vector<DDRect>{whole});
    // The lent memory now holds exactly what the primary holds, and its filler values are gone.
    EXPECT_EQ(mMemory, mExpected);

    // From then on blits and locks reach the lent memory, and only the changes are shown.
    Draw(*primary, corner);
    EXPECT_EQ(mMemory, mExpected);
    DDSurfaceDesc desc;
    ASSERT_EQ(primary->Lock(nullptr, &desc, kDDLockWait), kDDOk);
    // The lock hands out the lent memory itself.
    EXPECT_EQ(desc.pixels, mMemory.data());
    // Index 9 is pixel (1, 1) of the 8-pixel-wide rows.
    static_cast<std::uint32_t*>(desc.pixels)[9] = 0x99;
    mExpected[9] = 0x99;
    ASSERT_EQ(primary->Unlock(), kDDOk);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 2);
    // The corner comes from the blit. The whole surface comes from the lock with a null rectangle.
    // They are listed in that order.
    EXPECT_EQ(presenter.mChanged, (std::vector<DDRect>{corner, whole}));
    EXPECT_EQ(Read(*primary), mExpected);
    // The primary is also a blit's source there.
    auto copy = Offscreen(8, 4, nullptr);
    // Blits read from the lent memory when the primary is their source.
    ASSERT_EQ(copy->Blt(nullptr, primary.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*copy), mExpected);

    // Lent memory no longer offered: the pixels move back at once and are shown whole from
    // the primary's own memory.
    presenter.mWilling = false;
    Draw(*primary, corner);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 3);
    // Once the presenter stops lending, the frame is shown from the primary's own memory, and the
    // lent pointer is returned once.
    EXPECT_NE(presenter.mPixels, mMemory.data());
    EXPECT_EQ(presenter.mChanged, std::vector<DDRect>{whole});
    EXPECT_EQ(presenter.mReturned, std::vector<const void*>{mMemory.data()});
    // Overwriting the lent memory proves the primary no longer reads from it.
    std::fill(mMemory.begin(), mMemory.end(), 0xABABABABu);
    EXPECT_EQ(Read(*primary), mExpected);

    // Offered again: moved in again.
    presenter.mWilling = true;
    Draw(*primary, left);
    ASSERT_EQ(primary->PresentChanges(), kDDOk);
    // When lending resumes, the next presentation moves the pixels into the memory again.
    EXPECT_EQ(presenter.mPixels, mMemory.data());
    EXPECT_EQ(mMemory, mExpected);

    // Removing the presenter gives the memory back; the primary keeps its picture.
    SetDDPresenter(nullptr);
    // Removing the presenter makes the second return.
    EXPECT_EQ(presenter.mReturned.size(), 2u);
    // The memory is freed here, so a primary that still used it would read freed memory here.
    mMemory = std::vector<std::uint32_t>();  // freed: a stale pointer would show
    EXPECT_EQ(Read(*primary), mExpected);
}

TEST_F(PresentationLendingTest, LendingEndsWithThePrimaryOrThePresenter) {
    {
        SCOPED_TRACE("the primary goes");
        LendingPresenter presenter(mMemory);
        SetDDPresenter(&presenter);
        auto primary = Primary(*mDD, false, kDDOk);
        Draw(*primary, {0, 0, 8, 4});
        ASSERT_EQ(primary->PresentChanges(), kDDOk);
        ASSERT_EQ(presenter.mPixels, mMemory.data());
        // Destroying the primary returns the lent memory.
        primary.reset();
        EXPECT_EQ(presenter.mReturned, std::vector<const void*>{mMemory.data()});
        SetDDPresenter(nullptr);
        // Clearing the presenter afterwards returns nothing more.
        EXPECT_EQ(presenter.mReturned.size(), 1u);
    }
    {
        SCOPED_TRACE("the presenter goes while in use");
        auto presenter = std::make_unique<LendingPresenter>(mMemory);
        SetDDPresenter(presenter.get());
        auto primary = Primary(*mDD, false, kDDOk);
        // A new primary starts cleared, so the expected picture starts from zero again.
        mExpected.assign(32, 0);
        Draw(*primary, {2, 1, 5, 3});
        ASSERT_EQ(primary->PresentChanges(), kDDOk);
        ASSERT_EQ(presenter->mPixels, mMemory.data());
        // After the presenter object is destroyed, GetDDPresenter reports none, and the primary
        // still reads back its own picture once the memory is gone.
        presenter.reset();
        EXPECT_EQ(GetDDPresenter(), nullptr);
        mMemory = std::vector<std::uint32_t>();  // the window goes too
        EXPECT_EQ(Read(*primary), mExpected);
    }
    {
        SCOPED_TRACE("a primary that flips keeps its own memory");
        LendingPresenter presenter(mMemory);
        SetDDPresenter(&presenter);
        ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
        auto primary = Primary(*mDD, true, kDDOk);
        Draw(*primary, {0, 0, 8, 4});
        ASSERT_EQ(primary->PresentChanges(), kDDOk);
        ASSERT_EQ(primary->Flip(0), kDDOk);
        // One frame comes from PresentChanges and one from Flip. Share was never asked, because a
        // flipping primary does not use lent memory.
        EXPECT_EQ(presenter.mFrames, 2);
        EXPECT_EQ(presenter.mAsked, 0);
        EXPECT_NE(presenter.mPixels, mMemory.data());
    }
}

TEST_F(DDrawTest, PalettesAttachOnlyToPalettizedSurfaces) {
    std::uint32_t entries[256] = {};
    entries[5] = 0x00FF00;
    std::shared_ptr<DDPalette> palette;
    ASSERT_EQ(mDD->CreatePalette(entries, &palette), kDDOk);
    std::uint32_t back[256];
    // Palette entries come back exactly as they were given.
    palette->GetEntries(back);
    EXPECT_EQ(back[5], 0x00FF00u);
    auto surface = Offscreen(2, 2, nullptr);
    // An ordinary 32-bit surface takes no palette, and reports that none is attached.
    EXPECT_EQ(surface->SetPalette(palette), kDDErrNotPalettized);
    std::shared_ptr<DDPalette> attached;
    EXPECT_EQ(surface->GetPalette(&attached), kDDErrNoPaletteAttached);
}

// The per-pixel rule the row-wise blits must reproduce bit for bit: every destination pixel of
// the clipped area samples the source where the unclipped rectangles map it, and a keyed blit
// skips source values inside the key. `source` holds the source's pixels before the blit (for a
// blit within one surface, the surface's own).
std::vector<std::uint32_t> ReferenceBlit(std::vector<std::uint32_t> dest, int destWidth,
                                         int destHeight, const std::vector<std::uint32_t>& source,
                                         int sourceWidth, const DDRect& to, const DDRect& from,
                                         const DDColorKey* key) {
    // Only rows and columns inside the destination are written. This plays the part of the clipper
    // while keeping the unclipped rectangles for the mapping.
    for (int y = std::max(to.top, 0); y < std::min(to.bottom, destHeight); ++y) {
        // Source row = from.top + (y - to.top) * from height / to height, rounded down. For
        // example, with to rows 0..4 and from rows 0..2, row 3 samples 3 * 2 / 4 = 1.
        const int sy = from.top + int((y - to.top) * std::int64_t(from.Height()) / to.Height());
        for (int x = std::max(to.left, 0); x < std::min(to.right, destWidth); ++x) {
            const int sx = from.left + int((x - to.left) * std::int64_t(from.Width()) / to.Width());
            const std::uint32_t value = source[std::size_t(sy * sourceWidth + sx)];
            // The key range is inclusive at both ends. A keyed pixel leaves the old destination
            // value in place.
            if (key != nullptr && value >= key->low && value <= key->high) {
                continue;
            }
            dest[std::size_t(y * destWidth + x)] = value;
        }
    }
    // `dest` was taken by value, so the caller's copy keeps the picture from before the blit.
    return dest;
}

class SurfaceBlitTest : public DDrawTest {
protected:
    // A rectangle of at least one pixel inside width x height.
    DDRect Inside(int width, int height) {
        // Left in [0, width - 1] and right in [left + 1, width], so the rectangle is never empty.
        // The same holds for top and bottom.
        const int left = Pick(0, width - 1);
        const int top = Pick(0, height - 1);
        return {left, top, Pick(left + 1, width), Pick(top + 1, height)};
    }
    // uniform_int_distribution includes both ends.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(mRandom); }

    // Values from a few colours, so that keyed runs start and end often.
    std::vector<std::uint32_t> Pixels(int count, const DDPixelFormat& format) {
        // 16-bit formats keep the low 16 bits, so every value fits the pixel.
        const std::uint32_t mask = format.bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
        std::vector<std::uint32_t> values(static_cast<std::size_t>(count));
        for (std::uint32_t& value : values) {
            // One of six base values, scrambled by a fixed multiplier, so that equal values repeat
            // often and keyed runs start and stop often.
            value = (kPalette[std::size_t(Pick(0, 5))] * 0x9E3779B1u) & mask;
        }
        return values;
    }

    // One random blit, checked against the rule; answers whether the rectangles overlapped
    // within one surface.
    bool CheckOne(const DDPixelFormat& format, bool sameSurface, bool stretched, bool keyed) {
        const int destWidth = Pick(1, 40);
        const int destHeight = Pick(1, 40);
        auto dest = Offscreen(destWidth, destHeight, &format);
        std::shared_ptr<DDClipper> clipper;
        EXPECT_EQ(mDD->CreateClipper(&clipper), kDDOk);
        // The clipper lets `to` reach past the destination's edges.
        EXPECT_EQ(dest->SetClipper(clipper), kDDOk);
        // For a same-surface blit, source and destination are one object, so the blit reads what
        // it writes.
        auto other = sameSurface ? dest : Offscreen(Pick(1, 40), Pick(1, 40), &format);
        const DDRect from = Inside(other->Width(), other->Height());
        // The destination may hang over every edge; the clipper trims it.
        DDRect to;
        to.left = Pick(-8, destWidth - 1);
        to.top = Pick(-8, destHeight - 1);
        // Unstretched blits keep the source size. Stretched ones take any size from 1 to 48 on
        // each axis.
        to.right = to.left + (stretched ? Pick(1, 48) : from.Width());
        to.bottom = to.top + (stretched ? Pick(1, 48) : from.Height());
        // A rectangle wholly left of or above the surface is moved to the origin with its size
        // kept. Left and top never exceed the last pixel, so at least pixel (0, 0) is always
        // covered.
        if (to.right <= 0 || to.bottom <= 0) {
            to = {0, 0, to.Width(), to.Height()};
        }

        Fill(*dest, Pixels(destWidth * destHeight, format));
        if (!sameSurface) {
            Fill(*other, Pixels(other->Width() * other->Height(), format));
        }
        const std::vector<std::uint32_t> before = Read(*dest);
        // Both pictures are read before the blit, so the reference sees the source as it was, even
        // when source and destination are the same surface.
        const std::vector<std::uint32_t> source = Read(*other);
        DDColorKey key;
        if (keyed) {
            // The key is taken from a value the source really holds. Half the time it also covers
            // the next 0x1000 values.
            key.low = source[std::size_t(Pick(0, int(source.size()) - 1))];
            key.high = key.low + std::uint32_t(Pick(0, 1)) * 0x1000u;
            EXPECT_EQ(other->SetColorKey(&key), kDDOk);
        }
        const std::uint32_t flags = kDDBltWait | (keyed ? kDDBltKeySrc : 0u);
        EXPECT_EQ(dest->Blt(&to, other.get(), &from, flags), kDDOk);
        const std::vector<std::uint32_t> expected =
            ReferenceBlit(before, destWidth, destHeight, source, other->Width(), to, from,
                          keyed ? &key : nullptr);
        EXPECT_EQ(Read(*dest), expected)
            << "blit (" << from.left << "," << from.top << "," << from.right << "," << from.bottom
            << ") onto (" << to.left << "," << to.top << "," << to.right << "," << to.bottom
            << ") of " << destWidth << "x" << destHeight;
        // Reports overlap only for same-surface blits whose rectangles share at least one pixel.
        // The edges are compared as half-open ranges.
        return sameSurface && from.left < to.right && to.left < from.right &&
               from.top < to.bottom && to.top < from.bottom;
    }

    static constexpr std::uint32_t kPalette[] = {0, 1, 2, 0x1234, 0xABCDEF, 0x7FFFFFFF};
    // A fixed seed makes every run pick the same sizes, rectangles and colours, so a failure
    // reproduces.
    std::mt19937 mRandom{20261214};
};

TEST_F(SurfaceBlitTest, RowWiseBlitsGiveThePerPixelResult) {
    const DDPixelFormat formats[] = {kDDFormat888, kDDFormat565, kDDFormat555};
    for (const DDPixelFormat& format : formats) {
        SCOPED_TRACE(format.bitCount == 32 ? "888" : format.greenMask == 0x07E0 ? "565" : "555");
        int overlapping = 0;
        for (int round = 0; round < 400; ++round) {
            // Rounds with round % 8 equal to 3 or 7 are same-surface blits. Both are stretched,
            // and 7 is also keyed. A quarter of the 400 rounds use one surface.
            const bool sameSurface = round % 4 == 3;
            const bool stretched = round % 2 == 1;
            const bool keyed = round % 8 >= 4;
            overlapping += CheckOne(format, sameSurface, stretched, keyed) ? 1 : 0;
            // Stops at the first mismatch, so the message shows that blit's rectangles instead of
            // hundreds of follow-on failures.
            if (HasFailure()) {
                return;
            }
        }
        // Checks that the random same-surface rounds really overlapped, so overlap handling was
        // exercised.
        EXPECT_GT(overlapping, 20);  // the rounds within one surface did overlap
    }
}

TEST_F(SurfaceBlitTest, OverlapWithinOneSurfaceInEveryDirection) {
    // 5 x 5 surface of distinct values; a 3 x 3 block moved one step in each direction, copied
    // and keyed (the key skips the centre value), and stretched onto a block that covers it.
    const std::pair<int, int> steps[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, -1}};
    for (bool keyed : {false, true}) {
        for (const auto& [dx, dy] : steps) {
            SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy) + (keyed ? " keyed" : ""));
            auto surface = Offscreen(5, 5, nullptr);
            std::vector<std::uint32_t> values(25);
            for (std::uint32_t i = 0; i < 25; ++i) {
                // Values 100 to 124 are all distinct, so each pixel shows which source pixel it
                // came from.
                values[i] = 100 + i;
            }
            Fill(*surface, values);
            // 112 is pixel 12, the centre (2, 2) of the 5 x 5 surface, and the centre of the moved
            // block.
            const DDColorKey key{112, 112};
            ASSERT_EQ(surface->SetColorKey(&key), kDDOk);
            const DDRect from{1, 1, 4, 4};
            // Each step moves the 3 x 3 block by one pixel, so source and destination overlap in
            // six pixels (four for the diagonal steps), and each direction needs its own order of
            // reading.
            const DDRect to{1 + dx, 1 + dy, 4 + dx, 4 + dy};
            ASSERT_EQ(
                surface->Blt(&to, surface.get(), &from, kDDBltWait | (keyed ? kDDBltKeySrc : 0u)),
                kDDOk);
            EXPECT_EQ(Read(*surface),
                      ReferenceBlit(values, 5, 5, values, 5, to, from, keyed ? &key : nullptr));
        }
    }
    auto surface = Offscreen(5, 5, nullptr);
    std::vector<std::uint32_t> values(25);
    for (std::uint32_t i = 0; i < 25; ++i) {
        values[i] = 100 + i;
    }
    Fill(*surface, values);
    const DDRect from{1, 1, 3, 3};
    const DDRect to{0, 0, 5, 5};
    ASSERT_EQ(surface->Blt(&to, surface.get(), &from, kDDBltWait), kDDOk);
    // The 2 x 2 block is stretched over the whole surface, its own source included. For example,
    // dest (4, 4) samples source (1 + 4 * 2 / 5, same) = (2, 2), which holds 112 before the blit.
    EXPECT_EQ(Read(*surface), ReferenceBlit(values, 5, 5, values, 5, to, from, nullptr));
}

}  // namespace
}  // namespace Plat
