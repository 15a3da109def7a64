#include "platform/DDraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Plat {
namespace {

class DDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetDDConfig();
        ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
    }
    void TearDown() override {
        SetDDPresenter(nullptr);
        ResetDDConfig();
    }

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
        ASSERT_EQ(surface.Lock(nullptr, &desc, kDDLockWait), kDDOk);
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
        EXPECT_EQ(surface.Lock(nullptr, &desc, kDDLockWait | kDDLockReadOnly), kDDOk);
        const int bytes = int(desc.format.bitCount / 8);
        std::vector<std::uint32_t> values;
        for (int y = 0; y < desc.height; ++y) {
            for (int x = 0; x < desc.width; ++x) {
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
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams);  // no caps

    desc.flags = kDDDescCaps | kDDDescWidth;
    desc.caps = kDDCapsOffscreenPlain;
    desc.width = 4;
    EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams);  // no height

    desc.flags |= kDDDescHeight;
    for (int side : {0, -1, 16385}) {
        desc.height = side;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidParams) << side;
    }
    desc.height = 4;
    desc.flags |= kDDDescPixelFormat;
    const DDPixelFormat refused[] = {{8, 0, 0, 0},
                                     kDDFormatPalette8,  // only with texture caps
                                     kDDFormatA8R8G8B8,
                                     {16, 0xF800, 0xFC00, 0x1F},    // overlapping masks
                                     {16, 0xF80000, 0x7E0, 0x1F}};  // mask beyond 16 bits
    for (const DDPixelFormat& format : refused) {
        desc.format = format;
        EXPECT_EQ(mDD->CreateSurface(desc, &surface), kDDErrInvalidPixelFormat);
        EXPECT_FALSE(surface);
    }
}

TEST_F(DDrawTest, PrimaryTakesTheDesktopAndExistsOnce) {
    DDConfig config;
    config.desktop = {800, 600, kDDFormat565};
    SetDDConfig(config);
    ASSERT_EQ(DDrawCreate(&mDD), kDDOk);

    auto primary = Primary(*mDD, false, kDDOk);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_EQ(primary->Height(), 600);
    EXPECT_EQ(primary->Format(), kDDFormat565);
    Primary(*mDD, false, kDDErrPrimarySurfaceAlreadyExists);
    primary.reset();
    EXPECT_TRUE(Primary(*mDD, false, kDDOk));
}

TEST_F(DDrawTest, PrimaryOfAnUnusualDesktopKeepsItsDepth) {
    // The caller decides what to do with a desktop it cannot draw on.
    DDConfig config;
    config.desktop = {640, 480, {24, 0xFF0000, 0xFF00, 0xFF}};
    SetDDConfig(config);
    ASSERT_EQ(DDrawCreate(&mDD), kDDOk);
    auto primary = Primary(*mDD, false, kDDOk);
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->Format().bitCount, 24u);
}

TEST_F(DDrawTest, FlippingNeedsExclusiveModeAndExchangesTheBuffers) {
    Primary(*mDD, true, kDDErrNoExclusiveMode);
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
    auto primary = Primary(*mDD, true, kDDOk);
    ASSERT_TRUE(primary);
    std::shared_ptr<DDSurface> back;
    ASSERT_EQ(primary->GetAttachedSurface(kDDCapsBackBuffer, &back), kDDOk);
    ASSERT_TRUE(back);

    std::vector<std::uint32_t> picture(std::size_t(1024 * 768), 0x123456);
    Fill(*back, picture);
    ASSERT_EQ(primary->Flip(0), kDDOk);
    EXPECT_EQ(Read(*primary), picture);
    EXPECT_EQ(Read(*back)[0], 0u);

    auto plain = Offscreen(4, 4, nullptr);
    EXPECT_EQ(plain->Flip(0), kDDErrNotFlippable);
    EXPECT_EQ(plain->GetAttachedSurface(kDDCapsBackBuffer, &back), kDDErrNotFound);
}

TEST_F(DDrawTest, OneLockAtATimeAndBlitsWaitForUnlock) {
    auto surface = Offscreen(4, 4, nullptr);
    auto other = Offscreen(4, 4, nullptr);
    DDSurfaceDesc desc;
    EXPECT_EQ(surface->Unlock(), kDDErrNotLocked);
    ASSERT_EQ(surface->Lock(nullptr, &desc, kDDLockWait), kDDOk);
    EXPECT_TRUE(surface->IsLocked());
    DDSurfaceDesc second;
    EXPECT_EQ(surface->Lock(nullptr, &second, kDDLockWait), kDDErrSurfaceBusy);
    EXPECT_EQ(other->Blt(nullptr, surface.get(), nullptr, kDDBltWait), kDDErrSurfaceBusy);
    EXPECT_EQ(surface->Blt(nullptr, other.get(), nullptr, kDDBltWait), kDDErrSurfaceBusy);
    EXPECT_EQ(surface->Unlock(), kDDOk);
    EXPECT_EQ(other->Blt(nullptr, surface.get(), nullptr, kDDBltWait), kDDOk);

    const DDRect outside{2, 2, 5, 4};
    EXPECT_EQ(surface->Lock(&outside, &desc, 0), kDDErrInvalidRect);
    const DDRect inner{1, 2, 3, 4};
    ASSERT_EQ(surface->Lock(&inner, &desc, 0), kDDOk);
    ASSERT_EQ(surface->Unlock(), kDDOk);
}

TEST_F(DDrawTest, KeyedBlitSkipsKeyPixels) {
    auto source = Offscreen(2, 2, &kDDFormat565);
    auto dest = Offscreen(2, 2, &kDDFormat565);
    Fill(*source, {0x0000, 0xF800, 0x07E0, 0x0000});
    Fill(*dest, {0x1111, 0x1111, 0x1111, 0x1111});

    EXPECT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait | kDDBltKeySrc),
              kDDErrNoColorKey);
    const DDColorKey key{0, 0};
    ASSERT_EQ(source->SetColorKey(&key), kDDOk);
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait | kDDBltKeySrc), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0x1111, 0xF800, 0x07E0, 0x1111}));

    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0x0000, 0xF800, 0x07E0, 0x0000}));
}

TEST_F(DDrawTest, BlitStretchesByNearestPixel) {
    auto source = Offscreen(2, 1, nullptr);
    auto dest = Offscreen(4, 2, nullptr);
    Fill(*source, {0xAA, 0xBB});
    ASSERT_EQ(dest->Blt(nullptr, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest),
              (std::vector<std::uint32_t>{0xAA, 0xAA, 0xBB, 0xBB, 0xAA, 0xAA, 0xBB, 0xBB}));

    const DDRect wide{0, 0, 4, 1};
    const DDRect half{0, 0, 2, 1};
    ASSERT_EQ(source->Blt(&half, dest.get(), &wide, kDDBltWait), kDDOk);  // shrink: every second
    EXPECT_EQ(Read(*source), (std::vector<std::uint32_t>{0xAA, 0xBB}));
}

TEST_F(DDrawTest, RectanglesOutsideNeedAClipper) {
    auto source = Offscreen(2, 2, nullptr);
    auto dest = Offscreen(3, 3, nullptr);
    Fill(*source, {1, 2, 3, 4});
    const DDRect hanging{2, 2, 4, 4};
    EXPECT_EQ(dest->Blt(&hanging, source.get(), nullptr, kDDBltWait), kDDErrInvalidRect);
    const DDRect badSource{1, 1, 3, 3};
    EXPECT_EQ(dest->Blt(nullptr, source.get(), &badSource, kDDBltWait), kDDErrInvalidRect);
    const DDRect empty{1, 1, 1, 2};
    EXPECT_EQ(dest->Blt(&empty, source.get(), nullptr, kDDBltWait), kDDErrInvalidRect);

    std::shared_ptr<DDClipper> clipper;
    ASSERT_EQ(mDD->CreateClipper(&clipper), kDDOk);
    ASSERT_EQ(clipper->SetWindow(7), kDDOk);
    EXPECT_EQ(clipper->GetWindow(), 7u);
    ASSERT_EQ(dest->SetClipper(clipper), kDDOk);
    ASSERT_EQ(dest->Blt(&hanging, source.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*dest), (std::vector<std::uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(DDrawTest, BlitNeedsMatchingFormatsAndHandlesOverlap) {
    auto wide = Offscreen(2, 1, &kDDFormat888);
    auto narrow = Offscreen(2, 1, &kDDFormat565);
    EXPECT_EQ(wide->Blt(nullptr, narrow.get(), nullptr, kDDBltWait), kDDErrInvalidPixelFormat);

    auto row = Offscreen(4, 1, nullptr);
    Fill(*row, {1, 2, 3, 4});
    const DDRect from{0, 0, 3, 1};
    const DDRect to{1, 0, 4, 1};
    ASSERT_EQ(row->Blt(&to, row.get(), &from, kDDBltWait), kDDOk);
    EXPECT_EQ(Read(*row), (std::vector<std::uint32_t>{1, 1, 2, 3}));
}

TEST_F(DDrawTest, DisplayModesNeedExclusiveAccess) {
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 16), kDDErrNoExclusiveMode);
    EXPECT_EQ(mDD->SetCooperativeLevel(1, kDDCoopExclusive), kDDErrInvalidParams);
    ASSERT_EQ(mDD->SetCooperativeLevel(1, kDDCoopFullScreen | kDDCoopExclusive), kDDOk);
    EXPECT_EQ(mDD->SetDisplayMode(801, 600, 16), kDDErrInvalidMode);
    EXPECT_EQ(mDD->SetDisplayMode(800, 600, 24), kDDErrInvalidMode);
    ASSERT_EQ(mDD->SetDisplayMode(800, 600, 16), kDDOk);
    DDSurfaceDesc mode;
    ASSERT_EQ(mDD->GetDisplayMode(&mode), kDDOk);
    EXPECT_EQ(mode.width, 800);
    EXPECT_EQ(mode.format, kDDFormat565);
    EXPECT_EQ(Primary(*mDD, false, kDDOk)->Format(), kDDFormat565);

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
        EXPECT_EQ(mDD->CreateSurface(desc, &tooBig), kDDErrOutOfVideoMemory);
        desc.caps = kDDCapsOffscreenPlain | kDDCapsSystemMemory;
        EXPECT_EQ(mDD->CreateSurface(desc, &tooBig), kDDOk);
    }
    ASSERT_EQ(mDD->GetAvailableVidMem(kDDCapsVideoMemory, &total, &free), kDDOk);
    EXPECT_EQ(free, 100000u);  // released with the surface
}

TEST_F(DDrawTest, NamedOperationsFailAsAsked) {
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
    EXPECT_EQ(DDOperationCount("CreateSurface"), 4);

    FailDDOperation("Lock", kDDErrSurfaceLost, 0, -1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(surface->Lock(nullptr, &desc, 0), kDDErrSurfaceLost);
    }
    FailDDOperation("DirectDrawCreate", kDDErrGeneric);
    std::shared_ptr<DDraw> dd;
    EXPECT_EQ(DDrawCreate(&dd), kDDErrGeneric);
    EXPECT_FALSE(dd);

    ResetDDConfig();  // forgets failures and counts
    EXPECT_EQ(surface->Lock(nullptr, &desc, 0), kDDOk);
    EXPECT_EQ(DDOperationCount("CreateSurface"), 0);
}

class RecordingPresenter : public DDPresenter {
public:
    void Present(const DDSurfaceDesc& primary) override {
        ++mFrames;
        mFirstPixel = *static_cast<const std::uint32_t*>(primary.pixels);
        mWidth = primary.width;
    }
    int mFrames = 0;
    std::uint32_t mFirstPixel = 0;
    int mWidth = 0;
};

TEST_F(DDrawTest, PresenterSeesWhatReachesThePrimary) {
    RecordingPresenter presenter;
    SetDDPresenter(&presenter);
    auto primary = Primary(*mDD, false, kDDOk);
    auto draw = Offscreen(1024, 768, nullptr);
    std::vector<std::uint32_t> picture(std::size_t(1024 * 768), 0xFF8800);
    Fill(*draw, picture);
    EXPECT_EQ(presenter.mFrames, 0);  // drawing off screen shows nothing

    ASSERT_EQ(primary->Blt(nullptr, draw.get(), nullptr, kDDBltWait), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);
    EXPECT_EQ(presenter.mFirstPixel, 0xFF8800u);
    EXPECT_EQ(presenter.mWidth, 1024);

    DDSurfaceDesc desc;
    ASSERT_EQ(primary->Lock(nullptr, &desc, kDDLockReadOnly), kDDOk);
    ASSERT_EQ(primary->Unlock(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 1);  // reading changes nothing
    ASSERT_EQ(primary->Lock(nullptr, &desc, 0), kDDOk);
    *static_cast<std::uint32_t*>(desc.pixels) = 0x42;
    ASSERT_EQ(primary->Unlock(), kDDOk);
    EXPECT_EQ(presenter.mFrames, 2);
    EXPECT_EQ(presenter.mFirstPixel, 0x42u);
}

TEST_F(DDrawTest, PalettesAttachOnlyToPalettizedSurfaces) {
    std::uint32_t entries[256] = {};
    entries[5] = 0x00FF00;
    std::shared_ptr<DDPalette> palette;
    ASSERT_EQ(mDD->CreatePalette(entries, &palette), kDDOk);
    std::uint32_t back[256];
    palette->GetEntries(back);
    EXPECT_EQ(back[5], 0x00FF00u);
    auto surface = Offscreen(2, 2, nullptr);
    EXPECT_EQ(surface->SetPalette(palette), kDDErrNotPalettized);
    std::shared_ptr<DDPalette> attached;
    EXPECT_EQ(surface->GetPalette(&attached), kDDErrNoPaletteAttached);
}

}  // namespace
}  // namespace Plat
