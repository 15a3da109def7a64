// The 3D capability test the display runs before it trusts the 3D device: video memory, the
// driver's age and two lists of known cards ("vhwb.dat" blocks, "vhw.dat" allows), then five
// small render tests whose pixels are read back and compared with the colours they must have.
// It ends with a failure reason (no 3D), a warning (3D is doubtful) or neither. Main thread,
// while the display initialises; it holds no lock of its own and keeps no device after the test.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/D3D.h"
#include "platform/DDraw.h"
#include "platform/Events.h"

namespace Zest {

// The texture format of the render tests: true A8R8G8B8, false A4R4G4B4.
extern bool gUse32BitTestTextures;

// Sum of the squared differences of the red, green and blue bytes; alpha is ignored.
int ColourDistanceSq(std::uint32_t a, std::uint32_t b);

// The read-back copy of the test's render surface, and the 64 x 64 pictures it draws.
class D3DTestImage {
public:
    D3DTestImage() = default;
    D3DTestImage(int width, int height) { Resize(width, height); }
    virtual ~D3DTestImage() = default;

    // Frees the pixels and, when both sides are positive, allocates width x height of them.
    void Resize(int width, int height);
    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    std::uint32_t Pixel(int x, int y) const { return mPixels[std::size_t(y) * mWidth + x]; }

    void FillRect(int x, int y, int width, int height, std::uint32_t colour);
    // Even columns opaque black, odd columns opaque white.
    void FillStripes();

    struct ColourCheck {
        int errors = 0;        // pixels farther than 768 from the colour
        bool uniform = false;  // all of them equal the top-left pixel
    };
    // Looks at the top-left width x height pixels.
    ColourCheck CheckColour(std::uint32_t colour, int width, int height) const;
    // Pixels of the region farther than 768 from their column's stripe colour (relative column
    // even: black, odd: white).
    int CountStripeErrors(int width, int height, int x, int y) const;

    // Draws the picture at (x, y) tile by tile through the texture, each vertex with the colour.
    // A failed call throws D3DTester::TestException.
    void DrawTiles(Plat::D3DDevice& device, const std::shared_ptr<Plat::DDSurface>& texture, int x,
                   int y, std::uint32_t colour) const;
    void DrawTile(Plat::D3DDevice& device, const std::shared_ptr<Plat::DDSurface>& texture, int x,
                  int y, int sourceX, int sourceY, int width, int height,
                  std::uint32_t colour) const;
    void UploadTileARGB(Plat::DDSurface& texture, int sourceX, int sourceY, int width,
                        int height) const;
    void UploadTile4444(Plat::DDSurface& texture, int sourceX, int sourceY, int width,
                        int height) const;

    // Fills the whole picture from a locked surface of 32 or 16 bits a pixel.
    void CopyFromSurface32(const Plat::DDSurfaceDesc& locked);
    void CopyFromSurface16(const Plat::DDSurfaceDesc& locked);

private:
    template <typename Texel, typename Convert>
    void UploadTile(Plat::DDSurface& texture, int sourceX, int sourceY, int width, int height,
                    Convert convert) const;
    template <typename Pixel>
    void CopyFromSurface(const Plat::DDSurfaceDesc& locked);

    std::vector<std::uint32_t> mPixels;
    int mWidth = 0;
    int mHeight = 0;
};

class D3DTester {
public:
    class TestException : public std::exception {
    public:
        explicit TestException(std::string message) : mMessage(std::move(message)) {}
        const char* what() const noexcept override { return mMessage.c_str(); }

    private:
        std::string mMessage;
    };

    D3DTester() = default;
    virtual ~D3DTester();
    D3DTester(const D3DTester&) = delete;
    D3DTester& operator=(const D3DTester&) = delete;

    void SetMemoryThresholds(int minimumMB, int recommendedMB);
    // Where the card lists are read; empty (the default) is the current directory, which the
    // application makes the program's folder.
    void SetListFolder(std::string folder) { mListFolder = std::move(folder); }

    // Runs the whole test and releases every object it made; afterwards the failure reason and
    // the warning hold the result.
    void TestDevice(Plat::WindowId window, std::shared_ptr<Plat::DDraw> ddraw);
    const std::string& GetFailureReason() const { return mFailureReason; }
    const std::string& GetWarning() const { return mWarning; }

    // Store the text; false and true, so that a step can end with them.
    bool SetFailure(const std::string& text);
    bool SetWarning(const std::string& text);

    bool SetupDevice(Plat::WindowId window, std::shared_ptr<Plat::DDraw> ddraw);
    bool RunBlendTests();
    bool TestAlphaBlend();
    bool TestAdditiveBlend();
    bool TestAlphaAddBlend();
    bool TestAlphaModulateBlend();
    bool TestClipping();
    bool IsVideoCardSupported(const std::string& description) const;
    void ReleaseObjects();

    int GetDriverYear() const { return mDriverYear; }
    const std::string& GetDriver() const { return mDriver; }
    const std::string& GetDescription() const { return mDescription; }
    const D3DTestImage& GetTestImage() const { return mTestImage; }

private:
    struct BlendTest;
    bool RunBlendTest(const BlendTest& test);
    // Opens the scene, clears the target and sets the blend states of a test.
    void BeginTest(Plat::D3DBlend source, const char* sourceName, Plat::D3DBlend destination,
                   const char* destinationName);
    void CopyPrimaryToTestImage();
    // False when there is too little video memory for 3D at all.
    bool CheckVideoMemory();
    void ReadDriverYear();
    std::shared_ptr<Plat::DDSurface> CreateTestTexture(const char* what);
    // 1 when a line of the list file matches the description, 0 when none does, -1 when the
    // file cannot be opened.
    int MatchCardList(const char* file, const std::string& description) const;

    std::shared_ptr<Plat::DDraw> mDD;
    std::shared_ptr<Plat::DDSurface> mRenderSurface;
    std::shared_ptr<Plat::DDSurface> mTexture1;
    std::shared_ptr<Plat::DDSurface> mTexture2;
    std::shared_ptr<Plat::D3D> mD3D;
    std::shared_ptr<Plat::D3DDevice> mDevice;
    std::string mDriver;
    std::string mDescription;
    D3DTestImage mTestImage;
    std::string mFailureReason;
    std::string mWarning;
    int mMinimumVideoMemoryMB = 0;
    int mRecommendedVideoMemoryMB = 0;
    int mDriverYear = 0;
    std::string mListFolder;
};

// Throws D3DTester::TestException "DXError - <call>: <result name>" for a failed result.
void ThrowOnDXError(Plat::DDResult result, const char* call);

}  // namespace Zest
