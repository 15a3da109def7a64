/*
 * Tests an image class that holds its pixels as ARGB bits, as a display surface, or both, against
 * memory-backed display services whose desktop format each test picks. TestDisplay configures
 * those services, derives the channel layout from the format's masks, and answers the image's
 * questions about 3D mode, the draw surface and the cursor area. Recorded3D stands in for the 3D
 * layer and records the name of each call that reaches it. Each test first calls Use to build the
 * display, then makes images with Image or Target and reads them back through Pixel. The checks
 * cover read-back precision, colour keys, which draw path is taken, nested locking and clipping.
 */
#include "framework/display/DDImage.h"

#include "framework/app/Matrix3.h"
#include "framework/graphics/Graphics.h"
#include "framework/swtri/TriRasterizer.h"

#include <gtest/gtest.h>

#include <bit>
#include <functional>
#include <set>
#include <vector>

namespace Zest {
namespace {

// Records what reaches the 3D layer.
class Recorded3D : public Draw3D {
public:
    // Every override only records a name and draws nothing, so 3D tests compare call lists alone.
    // Blt and StretchBlt record different names depending on their linear and mirror flags, so a
    // test can see which flag arrived.
    bool IsTransformPushed() override { return false; }
    bool PolyFill(const Point2F*, int, const Rect*, const Color&, int, int, int) override {
        return Note("PolyFill");
    }
    void FillRect(const Rect&, const Color&, int) override { Note("FillRect"); }
    void DrawLine(double, double, double, double, const Color&, int) override { Note("DrawLine"); }
    void Blt(Image*, float, float, const Rect&, const Color&, int, bool linear) override {
        Note(linear ? "BltLinear" : "Blt");
    }
    void BltF(Image*, float, float, const Rect&, const Rect&, const Color&, int) override {
        Note("BltF");
    }
    void BltRotated(Image*, float, float, const Rect&, const Rect&, const Color&, int, double,
                    float, float) override {
        Note("BltRotated");
    }
    void StretchBlt(Image*, const Rect&, const Rect&, const Rect&, const Color&, int, bool,
                    bool mirror) override {
        Note(mirror ? "StretchBltMirror" : "StretchBlt");
    }
    void BltTransformed(Image*, float, float, const Matrix3&, const Rect&, const Color&, int,
                        const Rect&, bool, Image*, const Rect&, const Rect&,
                        const Matrix3&) override {
        Note("BltTransformed");
    }
    void BltTrianglesTex(Image*, const TriVertex (*)[3], int, const Rect&, const Color&, int, float,
                         float, bool) override {
        Note("BltTrianglesTex");
    }
    void BltMirror(Image*, int, int, const Rect&, const Color&, int, bool) override {
        Note("BltMirror");
    }

    // Names in call order. The list is never cleared, so it holds every call since the display was
    // built.
    std::vector<std::string> mCalls;

private:
    // Always returns true, so PolyFill reports success to its caller.
    bool Note(const char* call) {
        mCalls.push_back(call);
        return true;
    }
};

// A display over the memory display services, in the chosen desktop format.
class TestDisplay : public SurfaceDisplay {
public:
    // The configuration must be set before DDrawCreate so the services report a 640 x 480 desktop
    // in this format.
    explicit TestDisplay(const Plat::DDPixelFormat& format) {
        Plat::DDConfig config;
        config.desktop = {640, 480, format};
        Plat::SetDDConfig(config);
        Plat::DDrawCreate(&mDD);
        const uint32_t masks[3] = {format.redMask, format.greenMask, format.blueMask};
        int bits[3];
        int shifts[3];
        // Shift is the count of trailing zero bits; the bit count is the highest set bit plus one,
        // minus the shift. For 5-6-5 green, mask 0x7E0 gives shift 5 and 32 - 21 - 5 = 6 bits.
        // Red, mask 0xF800, gives shift 11 and 5 bits.
        for (int c = 0; c < 3; ++c) {
            shifts[c] = std::countr_zero(masks[c]);
            bits[c] = 32 - std::countl_zero(masks[c]) - shifts[c];
        }
        // Order is the three masks, then the three bit counts, then the three shifts, each in red,
        // green, blue order.
        mNative = {masks[0], masks[1],  masks[2],  bits[0],  bits[1],
                   bits[2],  shifts[0], shifts[1], shifts[2]};
        mTables.Build(bits[0], bits[1], bits[2]);
    }
    // Returns the services to their defaults so the next display or test starts clean.
    ~TestDisplay() override { Plat::ResetDDConfig(); }

    // Surfaces come from the memory services, so tests can lock them and count their operations.
    Plat::DDResult CreateDisplaySurface(const Plat::DDSurfaceDesc& desc,
                                        std::shared_ptr<Plat::DDSurface>* out) override {
        return mDD->CreateSurface(desc, out);
    }
    CriticalSection& GetDisplayLock() override { return mLock; }
    const NativeDisplay& GetNativeDisplay() override { return mNative; }
    const SaturationTables& GetSaturationTables() override { return mTables; }
    bool IsRGBOrder() override { return true; }
    bool Is3D() override { return m3D; }
    // A null surface never matches. An image without a surface is therefore not taken for the draw
    // surface while mDrawSurface is still null.
    bool IsDrawSurface(const Plat::DDSurface* surface) override {
        return surface != nullptr && surface == mDrawSurface;
    }
    bool IsCursorAreaImage(const DDImage* image) override { return image == mCursorArea; }
    // Together with RemoveImage, keeps mImages in step with the images alive on this display,
    // which the purging test checks.
    void AddImage(DDImage* image) override { mImages.insert(image); }
    void RemoveImage(DDImage* image) override { mImages.erase(image); }
    // Returns the recorder whether or not m3D is set. m3D decides whether an image takes this
    // route.
    Draw3D* Get3D() override { return &mRecorded; }

    std::shared_ptr<Plat::DDraw> mDD;
    NativeDisplay mNative;
    SaturationTables mTables;
    CriticalSection mLock;
    // Tests set these two fields directly to turn a target into the 3D draw surface.
    bool m3D = false;
    const Plat::DDSurface* mDrawSurface = nullptr;
    const DDImage* mCursorArea = nullptr;
    std::set<DDImage*> mImages;
    Recorded3D mRecorded;
};

class DDImageTest : public ::testing::Test {
protected:
    // Images made in each loop pass go out of scope before the next Use, so no image outlives its
    // display.
    void Use(const Plat::DDPixelFormat& format) {
        mDisplay = std::make_unique<TestDisplay>(format);
    }

    // An image of the given pixels on the test display.
    std::unique_ptr<DDImage> Image(const std::vector<uint32_t>& pixels, int width) {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        // Height is the pixel count divided by the width, so the vector must hold whole rows.
        image->SetBits(pixels.data(), width, int(pixels.size()) / width, true);
        return image;
    }
    // An opaque target that draws on the direct path.
    std::unique_ptr<DDImage> Target(int width, int height, uint32_t fill = 0xFF000000) {
        // The default fill is opaque black. GenerateSurface must succeed here: fully opaque images
        // get a surface, unlike the half-alpha image in the partial-alpha test.
        auto image = Image(std::vector<uint32_t>(size_t(width * height), fill), width);
        EXPECT_TRUE(image->GenerateSurface());
        return image;
    }
    static uint32_t Pixel(DDImage& image, int x, int y) {
        // GetArgbBits rebuilds mBits from the surface when they were dropped, as the draw-modes
        // test shows. A read can therefore leave both copies alive until the next surface draw.
        return image.GetArgbBits()[y * image.mWidth + x];
    }

    std::unique_ptr<TestDisplay> mDisplay;
};

TEST_F(DDImageTest, ReadBackTruncatesTheLowBitsOfEachChannel) {
    // White written through each layout and read back. 5-bit channels return 31 << 3 = 0xF8 and
    // the 6-bit green returns 63 << 2 = 0xFC, while 8-8-8 is exact.
    const std::pair<Plat::DDPixelFormat, uint32_t> cases[] = {{Plat::kDDFormat565, 0xFFF8FCF8},
                                                              {Plat::kDDFormat555, 0xFFF8F8F8},
                                                              {Plat::kDDFormat888, 0xFFFFFFFF}};
    for (const auto& [format, expected] : cases) {
        Use(format);
        auto image = Image(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
        ASSERT_TRUE(image->GenerateSurface());
        // With the bits freed, the following Pixel call can only come from the surface.
        image->DropMemoryCopies();
        ASSERT_EQ(image->mBits, nullptr);
        EXPECT_EQ(Pixel(*image, 1, 1), expected) << format.bitCount;
        EXPECT_NE(image->mSurface, nullptr);  // the surface stays
    }
    Use(Plat::kDDFormat888);
    // Arbitrary channel values in 8-8-8 come back unchanged.
    auto exact = Image({0xFF123456, 0xFFABCDEF}, 2);
    ASSERT_TRUE(exact->GenerateSurface());
    exact->DropMemoryCopies();
    EXPECT_EQ(Pixel(*exact, 0, 0), 0xFF123456u);
    EXPECT_EQ(Pixel(*exact, 1, 0), 0xFFABCDEFu);
}

TEST_F(DDImageTest, KeyedPixelsReadBackTransparent) {
    for (const auto& format : {Plat::kDDFormat565, Plat::kDDFormat888}) {
        Use(format);
        auto image = Image({0x00000000, 0xFFFF0000, 0x00000000, 0xFF0000FF}, 2);
        // The alpha-0 pixels mark the image as having transparency before any surface exists.
        ASSERT_TRUE(image->mHasTrans);
        ASSERT_TRUE(image->GenerateSurface());
        image->DropMemoryCopies();
        EXPECT_EQ(Pixel(*image, 0, 0) >> 24, 0u);
        EXPECT_EQ(Pixel(*image, 0, 1) >> 24, 0u);
        // Opaque red returns exactly in 8-8-8. In 5-6-5 it truncates to 0xF8.
        EXPECT_EQ(Pixel(*image, 1, 0), format.bitCount == 32 ? 0xFFFF0000u : 0xFFF80000u);
        EXPECT_EQ(Pixel(*image, 1, 1) >> 24, 255u);
    }
}

TEST_F(DDImageTest, ColourKeyAvoidsEveryVisibleColour) {
    for (const auto& format : {Plat::kDDFormat565, Plat::kDDFormat888}) {
        Use(format);
        // Transparent black next to opaque black: black cannot be the key.
        auto source = Image({0x00000000, 0xFF000000, 0xFFFFFFFF, 0x00000000}, 2);
        ASSERT_TRUE(source->GenerateSurface());
        Plat::DDColorKey key;
        ASSERT_EQ(source->mSurface->GetColorKey(&key), Plat::kDDOk);
        // Black and white are both visible in the source, so the chosen key must differ from each
        // in the surface's own width.
        EXPECT_NE(key.low, 0u);
        EXPECT_NE(key.low, format.bitCount == 16 ? 0xFFFFu : 0xFFFFFFu);

        // A keyed copy onto an opaque target keeps opaque black and skips the key pixels.
        auto target = Target(2, 2, 0xFF00FF00);
        target->Blt(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 0);
        // The key pixel at (0, 0) left the green target untouched, matching the uncovered (1, 1);
        // the opaque black pixel at (1, 0) was copied.
        EXPECT_EQ(Pixel(*target, 0, 0) & 0xFFFFFF, Pixel(*target, 1, 1) & 0xFFFFFF);  // green
        EXPECT_EQ(Pixel(*target, 1, 0) & 0xFFFFFF, 0u);                               // black
        EXPECT_NE(Pixel(*target, 0, 0) & 0xFF00, 0u);
    }
}

TEST_F(DDImageTest, UnusedTransparentColourStaysTheKey) {
    Use(Plat::kDDFormat565);
    // The transparent magenta matches neither visible colour, so it stays the key. In 5-6-5 it is
    // 31 << 11 | 31 = 0xF800 | 0x1F = 0xF81F.
    auto image = Image({0x00FF00FF, 0xFF000000, 0xFFFFFFFF}, 3);
    ASSERT_TRUE(image->GenerateSurface());
    Plat::DDColorKey key;
    ASSERT_EQ(image->mSurface->GetColorKey(&key), Plat::kDDOk);
    EXPECT_EQ(key.low, 0xF81Fu);  // magenta in 5-6-5
    // Low and high match, so the key is a single colour.
    EXPECT_EQ(key.high, 0xF81Fu);
}

TEST_F(DDImageTest, ImagesWithPartialAlphaNeverLiveInSurfaces) {
    Use(Plat::kDDFormat565);
    auto target = Image({0x80FFFFFF, 0xFF000000}, 2);
    // Alpha 0x80 is neither opaque nor keyed, so no surface is made and drawing stays on the bits.
    EXPECT_FALSE(target->GenerateSurface());
    EXPECT_EQ(target->GetSurface(), nullptr);
    auto source = Image({0xFFFF0000, 0xFFFF0000}, 2);
    target->BltMirror(source.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 0);
    EXPECT_EQ(target->GetArgbBits()[0], 0x80FFFFFFu);  // nothing drawn, nothing lost
    EXPECT_EQ(target->GetArgbBits()[1], 0xFF000000u);
}

TEST_F(DDImageTest, SurfacesAreNeverKeptUnfilled) {
    Use(Plat::kDDFormat565);
    auto image = Image({0xFFFFFFFF}, 1);
    // Each armed failure is used by the call it fails, which is why the third attempt succeeds. A
    // Lock failure during filling discards the surface just created.
    Plat::FailDDOperation("CreateSurface", Plat::kDDErrOutOfVideoMemory);
    EXPECT_FALSE(image->GenerateSurface());
    Plat::FailDDOperation("Lock", Plat::kDDErrSurfaceLost);
    EXPECT_FALSE(image->GenerateSurface());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_TRUE(image->GenerateSurface());

    // With no display, no surface can be made, and FillRect draws in software on the bits.
    DDImage alone(nullptr);
    const uint32_t white = 0xFFFFFFFF;
    alone.SetBits(&white, 1, 1, true);
    EXPECT_FALSE(alone.GenerateSurface());
    alone.FillRect(Rect(0, 0, 1, 1), Color(0, 0, 0, 255), 0);  // software without a display
    EXPECT_EQ(alone.GetArgbBits()[0], 0xFF000000u);
}

TEST_F(DDImageTest, StraightLinesBecomeFills) {
    Use(Plat::kDDFormat888);
    auto target = Target(16, 8);
    // The reversed endpoints are accepted. 3.2 and 10.7 fill columns 3 to 10 inclusive on row 5,
    // and white reads 0xFE in the low channel.
    target->DrawLine(10.7, 5, 3.2, 5, Color::White, 0);
    EXPECT_EQ(target->mBits, nullptr);  // the surface holds the only copy
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(Pixel(*target, x, 5) & 0xFF, x >= 3 && x <= 10 ? 0xFEu : 0u) << x;
    }
    // A zero-length line fills exactly its one pixel, none of its neighbours.
    target->DrawLine(1, 1, 1, 1, Color::White, 0);
    EXPECT_EQ(Pixel(*target, 1, 1) & 0xFF, 0xFEu);
    EXPECT_EQ(Pixel(*target, 1, 2) & 0xFF, 0u);
    EXPECT_EQ(Pixel(*target, 2, 1) & 0xFF, 0u);
    target->DrawLine(0, 0, 3, 3, Color::White, 0);  // slanted: the direct line loop
    EXPECT_EQ(Pixel(*target, 2, 2) & 0xFF, 0xFEu);
}

TEST_F(DDImageTest, OtherDrawModesDrawNothingButDropTheCopies) {
    Use(Plat::kDDFormat565);
    auto target = Target(2, 2);
    auto source = Image(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    // Bits are materialised first so the test can see the blit drop them.
    target->GetArgbBits();
    ASSERT_NE(target->mBits, nullptr);
    // Draw mode 2 leaves the target black yet still drops its bits and marks the source as drawn.
    target->Blt(source.get(), 0, 0, Rect(0, 0, 2, 2), Color::White, 2);
    EXPECT_EQ(target->mBits, nullptr);
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF000000u);
    EXPECT_TRUE(source->mDrawn);
}

TEST_F(DDImageTest, NestedLocksLockOnce) {
    Use(Plat::kDDFormat565);
    auto image = Target(2, 2);
    // Counted from a baseline, since filling the target in Target already locked the surface once.
    const int before = Plat::DDOperationCount("Lock");
    ASSERT_TRUE(image->LockSurface());
    // The nested lock only deepens a count; the surface unlocks at the matching outer unlock.
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(Plat::DDOperationCount("Lock"), before + 1);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_TRUE(image->mSurface->IsLocked());
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->mSurface->IsLocked());
    EXPECT_FALSE(image->UnlockSurface());  // unbalanced
    // Across the whole display, including the lock made while filling, every Lock has its Unlock.
    EXPECT_EQ(Plat::DDOperationCount("Unlock"), Plat::DDOperationCount("Lock"));
}

TEST_F(DDImageTest, VideoMemoryMovesTheSurface) {
    Use(Plat::kDDFormat565);
    auto image = Target(2, 1, 0xFFFF0000);
    Plat::DDSurface* first = image->mSurface.get();
    // Asking for system memory keeps the current surface. Asking for video memory drops it, and
    // the next draw rebuilds it there from the bits.
    image->SetVideoMemory(false);
    EXPECT_EQ(image->mSurface.get(), first);
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    image->FillRect(Rect(1, 0, 1, 1), Color(0, 0, 255, 255), 0);
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_TRUE(image->mSurface->Caps() & Plat::kDDCapsVideoMemory);
    // Red survives the move, truncated to 0xF8 in 5-6-5, next to the newly filled blue.
    EXPECT_EQ(Pixel(*image, 0, 0), 0xFFF80000u);
    EXPECT_EQ(Pixel(*image, 1, 0), 0xFF0000F8u);
}

TEST_F(DDImageTest, ThreeDTargetGoesToTheThreeDLayer) {
    Use(Plat::kDDFormat888);
    auto target = Target(8, 8);
    // As the 3D draw surface, the target sends drawing to the recorder and refuses to be locked.
    mDisplay->m3D = true;
    mDisplay->mDrawSurface = target->mSurface.get();
    ASSERT_TRUE(target->Is3DTarget());
    EXPECT_FALSE(target->LockSurface());
    auto source = Image(std::vector<uint32_t>(4, 0x80FFFFFF), 2);
    // Only two names are recorded for these three calls; the one at 20, 20 lies wholly outside the
    // 8 x 8 clip.
    target->BltF(source.get(), 1, 1, Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0);
    target->BltF(source.get(), 7, 7, Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0);
    target->BltF(source.get(), 20, 20, Rect(0, 0, 2, 2), Rect(0, 0, 8, 8), Color::White, 0);
    target->FillRect(Rect(0, 0, 2, 2), Color::White, 0);
    target->StretchBltMirror(source.get(), Rect(0, 0, 4, 4), Rect(0, 0, 2, 2), Rect(0, 0, 8, 8),
                             Color::White, 0, true);
    // Passes straight through to the layer, returning the recorder's true.
    EXPECT_TRUE(target->PolyFill3D(nullptr, 0, nullptr, Color::White, 0, 0, 0));
    EXPECT_EQ(mDisplay->mRecorded.mCalls,
              (std::vector<std::string>{"BltLinear", "BltF", "FillRect", "StretchBltMirror",
                                        "PolyFill"}));
}

// The 2D route of every rotated sprite on screen: the rasterizer draws straight into the locked
// surface in its own layout, and the surface is left holding the only copy of the pixels.
TEST_F(DDImageTest, MatrixAndTriangleBlitsDrawIntoTheSurface) {
    // Colours every layout holds exactly.
    const std::vector<uint32_t> texels = {0xFFF80000, 0xFF00F800, 0xFF0000F8, 0xFF808080};
    // Reads the 2 x 2 source row by row.
    auto texel = [&](int column, int row) { return texels[size_t(row * 2 + column)]; };
    // (px, py) becomes (-py, px): at (3, 2) the 2 x 2 source covers x 1-2, y 2-3.
    Matrix3 quarterTurn;
    // Only the 2 x 2 part of the matrix is set. Target (2, 2) shows column 0, row 0 (red); target
    // (1, 2) shows column 0, row 1 (blue).
    quarterTurn.m[0] = 0;
    quarterTurn.m[1] = -1;
    quarterTurn.m[3] = 1;
    quarterTurn.m[4] = 0;
    // Two triangles over the same square, placed so that they cover x 5-6, y 5-6.
    const TriVertex tl{-0.5f, -0.5f, 0, 0, 0}, tr{1.5f, -0.5f, 1, 0, 0};
    const TriVertex bl{-0.5f, 1.5f, 0, 1, 0}, br{1.5f, 1.5f, 1, 1, 0};
    const TriVertex triangles[2][3] = {{tl, tr, bl}, {tr, bl, br}};

    for (const auto& format : {Plat::kDDFormat888, Plat::kDDFormat565, Plat::kDDFormat555}) {
        SCOPED_TRACE(format.bitCount == 32 ? "888" : format.greenMask == 0x7E0 ? "565" : "555");
        Use(format);
        auto target = Target(8, 8);
        auto source = Image(texels, 2);
        Graphics g(target.get());
        g.DrawImageMatrix(source.get(), quarterTurn, Rect(0, 0, 2, 2), 3, 2);
        EXPECT_EQ(target->mBits, nullptr);
        target->BltTrianglesTex(source.get(), triangles, 2, Rect(0, 0, 8, 8), Color::White, 0, 5, 5,
                                false);
        EXPECT_EQ(target->mBits, nullptr);
        ASSERT_NE(target->mSurface, nullptr);
        EXPECT_TRUE(source->mDrawn);
        // Every pixel outside both squares must still be the opaque black fill, so nothing spills
        // over.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 8; ++x) {
                uint32_t want = 0xFF000000;
                if (x >= 1 && x <= 2 && y >= 2 && y <= 3) {
                    want = texel(y - 2, 2 - x);
                } else if (x >= 5 && x <= 6 && y >= 5 && y <= 6) {
                    want = texel(x - 5, y - 5);
                }
                EXPECT_EQ(Pixel(*target, x, y), want) << x << "," << y;
            }
        }
    }
}

TEST_F(DDImageTest, MatrixAndTriangleBlitsOnTheThreeDTargetGoToTheThreeDLayer) {
    Use(Plat::kDDFormat888);
    auto target = Target(8, 8);
    mDisplay->m3D = true;
    mDisplay->mDrawSurface = target->mSurface.get();
    auto source = Image(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    // Even the identity matrix reaches the 3D layer as BltTransformed rather than a plain blit.
    Graphics(target.get()).DrawImageMatrix(source.get(), Matrix3(), Rect(0, 0, 2, 2), 1, 1);
    const TriVertex triangle[1][3] = {{{0, 0, 0, 0, 0}, {2, 0, 1, 0, 0}, {0, 2, 0, 1, 0}}};
    target->BltTrianglesTex(source.get(), triangle, 1, Rect(0, 0, 8, 8), Color::White, 0, 0, 0,
                            false);
    EXPECT_EQ(mDisplay->mRecorded.mCalls,
              (std::vector<std::string>{"BltTransformed", "BltTrianglesTex"}));
}

TEST_F(DDImageTest, DrawPathFollowsTransparencyAndThreeD) {
    Use(Plat::kDDFormat888);
    auto source = Image(std::vector<uint32_t>(4, 0xFFFF0000), 2);
    // A transparent target draws in software on its bits.
    auto transparent = Image(std::vector<uint32_t>(4, 0x00000000), 2);
    // An alpha-0 target gets no surface. Shifting by 16 checks both full alpha and a red of at
    // least 0xFE.
    transparent->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(transparent->mSurface, nullptr);
    EXPECT_GE(transparent->GetArgbBits()[0] >> 16, 0xFFFEu);

    // With the display in 3D, off-screen images draw in software too, except the cursor areas.
    auto target = Target(2, 2);
    auto cursorArea = Target(2, 2);
    mDisplay->m3D = true;
    mDisplay->mCursorArea = cursorArea.get();
    // Plain off-screen targets drop their surface once 3D is on. Red is then read from the
    // software bits.
    target->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_EQ(target->mSurface, nullptr);  // software drawing released the surface
    EXPECT_GE(Pixel(*target, 0, 0) >> 16 & 0xFF, 0xFEu);
    // The cursor area keeps drawing on its surface, with bits dropped and red exact in 8-8-8.
    cursorArea->Blt(source.get(), 0, 0, Rect(0, 0, 1, 1), Color::White, 0);
    EXPECT_NE(cursorArea->mSurface, nullptr);
    EXPECT_EQ(cursorArea->mBits, nullptr);
    EXPECT_EQ(Pixel(*cursorArea, 0, 0), 0xFFFF0000u);
}

TEST_F(DDImageTest, BlitsReadEverySourceForm) {
    Use(Plat::kDDFormat565);
    auto target = Target(4, 1);
    auto palettized = Image({0xFF0000FF, 0xFFFF0000, 0xFF0000FF, 0xFFFF0000}, 4);
    // The palette-indexed source blits with its colours intact: blue and red truncate to 0xF8 in
    // 5-6-5.
    ASSERT_TRUE(palettized->Palletize());
    target->Blt(palettized.get(), 0, 0, Rect(0, 0, 4, 1), Color::White, 0);
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF0000F8u);
    EXPECT_EQ(Pixel(*target, 1, 0), 0xFFF80000u);

    auto blended = Image({0x80FFFFFF}, 1);
    target->Blt(blended.get(), 2, 0, Rect(0, 0, 1, 1), Color::White, 0);
    // Half-alpha white over black lands near 128 in green, with a tolerance of 8.
    EXPECT_NEAR(double(Pixel(*target, 2, 0) >> 8 & 0xFF), 128 + 0, 8.0);

    auto changing = Image({0xFF00FF00}, 1);
    changing->SetVolatile(true);
    target->Blt(changing.get(), 3, 0, Rect(0, 0, 1, 1), Color::White, 0);
    // The volatile source is still drawn; full green truncates to 0xFC in 5-6-5.
    EXPECT_NEAR(double(Pixel(*target, 3, 0) >> 8 & 0xFF), 0xFC, 8.0);

    auto additive = Image({0xFF000000, 0xFF404040}, 2);
    // Mode 1 adds per channel. Black leaves blue 0xF8 alone. 0x40 added to red 0xF8 saturates and
    // truncates back to 0xF8, while green and blue become 0x40, which 5-6-5 holds exactly.
    target->Blt(additive.get(), 0, 0, Rect(0, 0, 2, 1), Color::White, 1);
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF0000F8u);  // black adds nothing
    EXPECT_EQ(Pixel(*target, 1, 0), 0xFFF84040u);
}

TEST_F(DDImageTest, StretchesThroughSurfacesAndLoops) {
    Use(Plat::kDDFormat565);
    // Opaque and keyed: one surface stretch keeps the key pixels out.
    auto keyed = Image({0x00000000, 0xFFFF0000}, 2);
    auto target = Target(4, 1, 0xFF00FF00);
    // Stretching 2 source columns to 4 gives each two target columns. The key pixel leaves green,
    // read as 0xFC, and red fills the right half.
    target->StretchBlt(keyed.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1),
                       Color::White, 0, true);
    EXPECT_EQ(Pixel(*target, 0, 0), 0xFF00FC00u);
    EXPECT_EQ(Pixel(*target, 1, 0), 0xFF00FC00u);
    EXPECT_EQ(Pixel(*target, 2, 0), 0xFFF80000u);
    EXPECT_EQ(Pixel(*target, 3, 0), 0xFFF80000u);

    // Additive through the loops: transparent black leaves the target alone.
    auto green = Target(4, 1, 0xFF00FF00);
    green->StretchBlt(keyed.get(), Rect(0, 0, 4, 1), Rect(0, 0, 2, 1), Rect(0, 0, 4, 1),
                      Color::White, 1, true);
    EXPECT_EQ(Pixel(*green, 0, 0), 0xFF00FC00u);
    // Additive red over green saturates nothing: 0xF8 red with 0xFC green.
    EXPECT_EQ(Pixel(*green, 3, 0), 0xFFF8FC00u);

    // Mirrored: the first column lands on the right edge.
    auto columns = Image({0xFFFF0000, 0xFF0000FF, 0xFF0000FF}, 3);
    auto mirrored = Target(6, 1);
    // Red, blue, blue mirrored to width 6: source column 0 covers target x 4 and 5, and column 2
    // covers x 0 and 1.
    mirrored->StretchBltMirror(columns.get(), Rect(0, 0, 6, 1), Rect(0, 0, 3, 1), Rect(0, 0, 6, 1),
                               Color::White, 0, false);
    EXPECT_EQ(Pixel(*mirrored, 5, 0), 0xFFF80000u);
    EXPECT_EQ(Pixel(*mirrored, 0, 0), 0xFF0000F8u);

    // Smooth: through a scratch image and the direct blit.
    auto smooth = Target(4, 1);
    // Source x 1 to 2 are both blue, so any smoothing still yields pure blue. The dropped bits
    // show the result landed on the surface.
    smooth->StretchBlt(columns.get(), Rect(0, 0, 4, 1), Rect(1, 0, 2, 1), Rect(0, 0, 4, 1),
                       Color::White, 0, false);
    EXPECT_EQ(smooth->mBits, nullptr);
    EXPECT_EQ(Pixel(*smooth, 2, 0), 0xFF0000F8u);
}

TEST_F(DDImageTest, RectanglesFromDataStayInsideTheImages) {
    Use(Plat::kDDFormat565);
    auto target = Target(4, 4);
    auto source = Image(std::vector<uint32_t>(4, 0xFFFFFFFF), 2);
    auto alpha = Image(std::vector<uint32_t>(4, 0x80FFFFFF), 2);
    // Each call gets rectangles far past both images. The test only requires the calls to finish
    // with the target's surface still in place.
    const Rect huge(-100, -100, 1000, 1000);
    for (Zest::Image* image :
         {static_cast<Zest::Image*>(source.get()), static_cast<Zest::Image*>(alpha.get())}) {
        target->Blt(image, 1, 1, huge, Color::White, 0);
        target->Blt(image, 1, 1, huge, Color(10, 20, 30, 40), 1);
        target->BltMirror(image, -1, 2, huge, Color::White, 0);
        target->BltMirror(image, 3, 3, huge, Color::White, 1);
        target->StretchBlt(image, Rect(0, 0, 4, 4), huge, Rect(0, 0, 4, 4), Color::White, 0, true);
        target->StretchBlt(image, Rect(-3, -3, 90, 9), Rect(1, 1, 5, 5), huge, Color::White, 0,
                           false);
        target->StretchBltMirror(image, Rect(0, 0, 4, 4), huge, Rect(0, 0, 4, 4), Color::White, 1,
                                 true);
        target->BltF(image, 1.5f, 0.5f, huge, Rect(0, 0, 4, 4), Color::White, 0);
        target->BltRotated(image, 0, 0, Rect(0, 0, 2, 2), Rect(-50, -50, 100, 100), Color::White, 0,
                           0.5, 1, 1);
    }
    target->FillRect(Rect(-5, -5, 100, 100), Color(1, 2, 3, 4), 0);
    target->DrawLine(-1e9, 2, 1e9, 2, Color::White, 0);
    target->DrawLine(-1e9, -1e9, 1e9, 1e9, Color::White, 1);
    target->DrawLineAA(-10, 1, 10, 3, Color::White, 0);
    const Span spans[] = {{1, -5, 100}, {9, 0, 4}};
    const unsigned char coverage[4] = {255, 255, 255, 255};
    target->FillScanLinesWithCoverage(spans, 2, Color::White, 0, coverage, 0, 0, 2, 2);
    EXPECT_NE(target->mSurface, nullptr);
}

TEST_F(DDImageTest, PurgingKeepsThePixelsInTheSurface) {
    Use(Plat::kDDFormat888);
    auto image = Image({0xFF102030, 0x00000000}, 2);
    ASSERT_TRUE(image->GenerateSurface());
    // Purging frees the bits while the surface keeps the pixels, including the alpha-0 one.
    image->PurgeBits();
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_NE(image->mSurface, nullptr);
    EXPECT_EQ(Pixel(*image, 0, 0), 0xFF102030u);
    EXPECT_EQ(Pixel(*image, 1, 0) >> 24, 0u);

    image->BitsChanged();  // the bits are the truth now; no read-back
    EXPECT_EQ(image->mSurface, nullptr);
    // Rebuilds the surface from the bits.
    image->ReapplyOptimizations();
    EXPECT_NE(image->mSurface, nullptr);
    // Dropping the surface leaves the bits, so the colour returns exactly.
    image->DeleteExtraBuffers();
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_EQ(image->GetArgbBits()[0], 0xFF102030u);
    EXPECT_EQ(mDisplay->mImages.count(image.get()), 1u);
    DDImage* gone = image.get();
    // Destroying the image removes it from the display's set.
    image.reset();
    EXPECT_EQ(mDisplay->mImages.count(gone), 0u);
}

TEST_F(DDImageTest, AdoptedSurfacesGiveTheirSize) {
    Use(Plat::kDDFormat565);
    Plat::DDSurfaceDesc desc;
    desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
    desc.caps = Plat::kDDCapsOffscreenPlain;
    desc.width = 5;
    desc.height = 3;
    std::shared_ptr<Plat::DDSurface> surface;
    ASSERT_EQ(mDisplay->CreateDisplaySurface(desc, &surface), Plat::kDDOk);
    DDImage screen(mDisplay.get());
    // The flag set beforehand is found cleared once the surface is adopted and the image mode set.
    screen.mNoLock = true;
    screen.SetSurface(surface);
    screen.SetImageMode(false, false);
    EXPECT_FALSE(screen.mNoLock);
    // The adopted surface supplies the size, 5 x 3 from its description.
    EXPECT_EQ(screen.mWidth, 5);
    EXPECT_EQ(screen.mHeight, 3);
    // The count is 2: the test's pointer and the image's.
    EXPECT_EQ(surface.use_count(), 2);
    screen.PurgeBits();
    screen.DeleteExtraBuffers();
    EXPECT_EQ(screen.mSurface, surface);  // an adopted surface is left alone
    screen.FillRect(Rect(0, 0, 5, 3), Color::White, 0);
    {
        Plat::DDSurfaceDesc locked;
        ASSERT_EQ(surface->Lock(nullptr, &locked, 0), Plat::kDDOk);
        // White in 5-6-5 sets every bit, so the first pixel reads 0xFFFF.
        EXPECT_EQ(*static_cast<uint16_t*>(locked.pixels), 0xFFFF);
        surface->Unlock();
    }
}

}  // namespace
}  // namespace Zest
