/*
 * Checks whether a video device can do the 3D drawing the program needs. SetupDevice finds the
 * adapter and its driver, checks video memory and the card lists, and creates a 100-by-100 render
 * surface, a device on it and two 64-by-64 test textures. RunBlendTests then draws tiles of a
 * D3DTestImage in a fresh scene per test, reads the rendered surface back into mTestImage and
 * compares its top-left corner with the expected colour. A failed device call is thrown as
 * TestException and becomes mFailureReason; milder problems become mWarning. TestDevice runs both
 * steps and always releases every object afterwards.
 */
#include "framework/display/D3DTester.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <ctime>
#include <fstream>

#include "framework/app/Strings.h"
#include "framework/display/DirectXErrorName.h"
#include "framework/display/TextureFormat.h"

namespace Zest {

// Set by SetupDevice from the enumerated formats; chooses 32-bit or 16-bit texels for both test
// textures and for uploads.
bool gUse32BitTestTextures = true;

namespace {

constexpr int kTileSize = 64;
// Side of the render surface the tests draw into.
constexpr int kRenderSize = 100;
// Blend tests compare only a square of this side at the surface's top-left corner.
constexpr int kCheckSize = 10;
// A bound on the summed squared channel differences: three channels each off by 16 give 3 × 256 =
// 768, the most still passing.
constexpr int kTolerance = 768;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// A line of a card list is read in pieces of at most this many characters.
constexpr std::size_t kMaxListLine = 3999;

// The vertex layout of the test's quads: position, diffuse, specular, one coordinate pair.
struct TestVertex {
    float x, y, z, rhw;
    std::uint32_t diffuse;
    std::uint32_t specular;
    float u, v;
};
static_assert(sizeof(TestVertex) == 32);

// Index of the highest set bit; 0 for no bit at all.
int HighestBit(std::uint32_t mask) {
    // Example: 0xF800 has 16 leading zeros after which... 31 − 16 = 15.
    return mask == 0 ? 0 : 31 - std::countl_zero(mask);
}

// The channel moved so that its highest bit lands on `top`.
std::uint32_t MoveChannel(std::uint32_t pixel, std::uint32_t mask, int top) {
    // Moves a channel so its top bit sits at `top`, keeping only the channel's own bits. A 565 red
    // mask 0xF800 with top 23 shifts left by 23 − 15 = 8, so a full red 0xF800 becomes 0xF80000.
    const std::uint32_t value = pixel & mask;
    const int shift = top - HighestBit(mask);
    return shift >= 0 ? value << shift : value >> -shift;
}

bool ContainsNoCase(const std::string& text, const char* word) {
    return FindNoCase(text.c_str(), word) >= 0;
}

}  // namespace

int ColourDistanceSq(std::uint32_t a, std::uint32_t b) {
    // Compares the low three bytes only, so the alpha byte never counts.
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int difference = int(a >> shift & 0xFF) - int(b >> shift & 0xFF);
        sum += difference * difference;
    }
    return sum;
}

void ThrowOnDXError(Plat::DDResult result, const char* call) {
    // A failure becomes a TestException that names the call and the result, for SetupDevice or the
    // test to turn into a failure reason.
    if (Plat::DDFailed(result)) {
        throw D3DTester::TestException(std::string("DXError - ") + call + ": " +
                                       DirectXErrorName(std::uint32_t(result)));
    }
}

// ---------------------------------------------------------------------------------------------
// The test image

void D3DTestImage::Resize(int width, int height) {
    // A zero or negative side leaves an empty image of size 0 by 0.
    mPixels.clear();
    mWidth = 0;
    mHeight = 0;
    if (width > 0 && height > 0) {
        mPixels.resize(std::size_t(width) * std::size_t(height));
        mWidth = width;
        mHeight = height;
    }
}

void D3DTestImage::FillRect(int x, int y, int width, int height, std::uint32_t colour) {
    // The rectangle is clipped to the image, so parts outside it are skipped and an entirely
    // outside one fills nothing.
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const int right = std::min(x + width, mWidth);
    const int bottom = std::min(y + height, mHeight);
    for (int row = top; row < bottom; ++row) {
        std::fill_n(mPixels.begin() + std::ptrdiff_t(row) * mWidth + left,
                    std::max(right - left, 0), colour);
    }
}

void D3DTestImage::FillStripes() {
    for (int y = 0; y < mHeight; ++y) {
        for (int x = 0; x < mWidth; ++x) {
            // Even columns black, odd columns white: one-pixel vertical stripes that show any
            // sideways shift of the drawn image.
            mPixels[std::size_t(y) * mWidth + x] = x % 2 == 0 ? kBlack : kWhite;
        }
    }
}

D3DTestImage::ColourCheck D3DTestImage::CheckColour(std::uint32_t colour, int width,
                                                    int height) const {
    // Each pixel beyond kTolerance counts as an error; uniform stays true only when every pixel
    // equals the first exactly.
    ColourCheck check;
    check.uniform = true;
    // The checked square is limited to the image, so a larger request checks only what exists.
    width = std::min(width, mWidth);
    height = std::min(height, mHeight);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::uint32_t pixel = Pixel(x, y);
            if (ColourDistanceSq(pixel, colour) > kTolerance) {
                ++check.errors;
            }
            if (pixel != Pixel(0, 0)) {
                check.uniform = false;
            }
        }
    }
    return check;
}

int D3DTestImage::CountStripeErrors(int width, int height, int x, int y) const {
    int errors = 0;
    for (int row = y; row < std::min(y + height, mHeight); ++row) {
        for (int column = x; column < std::min(x + width, mWidth); ++column) {
            // The stripe is measured from x, so column x is expected black whatever its absolute
            // position.
            const std::uint32_t stripe = (column - x) % 2 == 0 ? kBlack : kWhite;
            if (ColourDistanceSq(Pixel(column, row), stripe) > kTolerance) {
                ++errors;
            }
        }
    }
    return errors;
}

void D3DTestImage::DrawTiles(Plat::D3DDevice& device,
                             const std::shared_ptr<Plat::DDSurface>& texture, int x, int y,
                             std::uint32_t colour) const {
    // The image is cut into 64-square tiles, each uploaded into the same texture and drawn before
    // the next upload.
    for (int top = 0; top < mHeight; top += kTileSize) {
        for (int left = 0; left < mWidth; left += kTileSize) {
            DrawTile(device, texture, x + left, y + top, left, top, kTileSize, kTileSize, colour);
        }
    }
}

void D3DTestImage::DrawTile(Plat::D3DDevice& device,
                            const std::shared_ptr<Plat::DDSurface>& texture, int x, int y,
                            int sourceX, int sourceY, int width, int height,
                            std::uint32_t colour) const {
    if (gUse32BitTestTextures) {
        UploadTileARGB(*texture, sourceX, sourceY, width, height);
    } else {
        UploadTile4444(*texture, sourceX, sourceY, width, height);
    }
    ThrowOnDXError(device.SetTexture(0, texture), "SetTexture theTexture");
    // The half-pixel shift puts texel centres on pixel centres, so an unfiltered copy lands one
    // texel per pixel.
    const float left = float(x) - 0.5f;
    const float top = float(y) - 0.5f;
    // Coordinates run as a fraction of the 64 texture: a 32-pixel tile uses u from 0 to 0.5.
    const float u = float(width) / kTileSize;
    const float v = float(height) / kTileSize;
    const TestVertex strip[4] = {
        {left, top, 0, 1, colour, 0, 0, 0},
        {left, top + float(height), 0, 1, colour, 0, 0, v},
        {left + float(width), top, 0, 1, colour, 0, u, 0},
        {left + float(width), top + float(height), 0, 1, colour, 0, u, v},
    };
    ThrowOnDXError(device.DrawPrimitive(Plat::D3DPrimitive::TriangleStrip,
                                        Plat::kD3DFvfScreenVertex, strip, 4, 0),
                   "DrawPrimitive");
    // Unbinding after each draw lets the next tile's upload reuse the texture.
    ThrowOnDXError(device.SetTexture(0, nullptr), "SetTexture NULL");
}

template <typename Texel, typename Convert>
void D3DTestImage::UploadTile(Plat::DDSurface& texture, int sourceX, int sourceY, int width,
                              int height, Convert convert) const {
    Plat::DDSurfaceDesc locked;
    // Write-only lock; every written row starts at its own pitch offset, as the pitch may exceed
    // the width in bytes.
    ThrowOnDXError(texture.Lock(nullptr, &locked, Plat::kDDLockWait | Plat::kDDLockWriteOnly),
                   "Lock Texture");
    auto* bytes = static_cast<std::uint8_t*>(locked.pixels);
    // The part of the tile inside both the image and the locked texture; a tile past the image's
    // edge gives a smaller or zero size.
    const int insideWidth = std::clamp(std::min(width, mWidth - sourceX), 0, locked.width);
    const int insideHeight = std::clamp(std::min(height, mHeight - sourceY), 0, locked.height);
    // When the tile only partly fills the texture, the whole texture is zeroed first so the
    // uncovered texels read as transparent black.
    if (insideWidth < width || insideHeight < height) {
        for (int row = 0; row < locked.height; ++row) {
            std::memset(bytes + std::size_t(row) * locked.pitch, 0,
                        std::size_t(locked.width) * sizeof(Texel));
        }
    }
    for (int row = 0; row < insideHeight; ++row) {
        auto* out = reinterpret_cast<Texel*>(bytes + std::size_t(row) * locked.pitch);
        for (int column = 0; column < insideWidth; ++column) {
            out[column] = convert(Pixel(sourceX + column, sourceY + row));
        }
    }
    ThrowOnDXError(texture.Unlock(), "Texture Unlock");
}

void D3DTestImage::UploadTileARGB(Plat::DDSurface& texture, int sourceX, int sourceY, int width,
                                  int height) const {
    UploadTile<std::uint32_t>(texture, sourceX, sourceY, width, height,
                              [](std::uint32_t argb) { return argb; });
}

void D3DTestImage::UploadTile4444(Plat::DDSurface& texture, int sourceX, int sourceY, int width,
                                  int height) const {
    // Keeps the top four bits of each channel in A, R, G, B order: 0x80FF0000 becomes 0x8F00.
    UploadTile<std::uint16_t>(texture, sourceX, sourceY, width, height, [](std::uint32_t argb) {
        return std::uint16_t((argb >> 16 & 0xF000) | (argb >> 12 & 0x0F00) | (argb >> 8 & 0x00F0) |
                             (argb >> 4 & 0x000F));
    });
}

template <typename Pixel>
void D3DTestImage::CopyFromSurface(const Plat::DDSurfaceDesc& locked) {
    // Reads rows at the surface pitch and converts each pixel to opaque 8-bit RGB using the
    // surface's own channel masks.
    const auto* bytes = static_cast<const std::uint8_t*>(locked.pixels);
    const Plat::DDPixelFormat& format = locked.format;
    const int rows = std::min(mHeight, locked.height);
    const int columns = std::min(mWidth, locked.width);
    for (int y = 0; y < rows; ++y) {
        const auto* in = reinterpret_cast<const Pixel*>(bytes + std::size_t(y) * locked.pitch);
        for (int x = 0; x < columns; ++x) {
            const std::uint32_t pixel = in[x];
            // Alpha is forced opaque; each channel's top bit lands on bit 23, 15 or 7, so a 5-bit
            // channel fills the top five bits of its byte.
            mPixels[std::size_t(y) * mWidth + x] =
                0xFF000000u | MoveChannel(pixel, format.redMask, 23) |
                MoveChannel(pixel, format.greenMask, 15) | MoveChannel(pixel, format.blueMask, 7);
        }
    }
}

void D3DTestImage::CopyFromSurface32(const Plat::DDSurfaceDesc& locked) {
    CopyFromSurface<std::uint32_t>(locked);
}

void D3DTestImage::CopyFromSurface16(const Plat::DDSurfaceDesc& locked) {
    CopyFromSurface<std::uint16_t>(locked);
}

// ---------------------------------------------------------------------------------------------
// The tester

D3DTester::~D3DTester() {
    ReleaseObjects();
}

void D3DTester::SetMemoryThresholds(int minimumMB, int recommendedMB) {
    mMinimumVideoMemoryMB = minimumMB;
    mRecommendedVideoMemoryMB = recommendedMB;
}

bool D3DTester::SetFailure(const std::string& text) {
    // Always false, so a caller can return SetFailure(...) to stop with the reason stored.
    mFailureReason = text;
    return false;
}

bool D3DTester::SetWarning(const std::string& text) {
    // Always true: a warning lets the caller go on, and a later warning replaces an earlier one.
    mWarning = text;
    return true;
}

void D3DTester::ReleaseObjects() {
    // The device is released before the surfaces and DirectDraw object it uses.
    mDevice.reset();
    mD3D.reset();
    mTexture1.reset();
    mTexture2.reset();
    mRenderSurface.reset();
    mDD.reset();
}

void D3DTester::TestDevice(Plat::WindowId window, std::shared_ptr<Plat::DDraw> ddraw) {
    // The blend tests run only when setup succeeded; either way the objects are released.
    if (SetupDevice(window, std::move(ddraw))) {
        RunBlendTests();
    }
    ReleaseObjects();
}

bool D3DTester::SetupDevice(Plat::WindowId window, std::shared_ptr<Plat::DDraw> ddraw) {
    // Starting from released objects and year 0 makes each call independent of an earlier one.
    ReleaseObjects();
    mDriverYear = 0;
    try {
        if (ddraw) {
            mDD = std::move(ddraw);
        } else {
            // The display services are always there; their creation is the one that can fail.
            ThrowOnDXError(Plat::DDrawCreate(&mDD), "DirectDrawCreateEx");
        }

        Plat::DDDeviceIdentity identity;
        // The adapter identity is tried first; only if that fails is the DirectDraw object asked,
        // and that failure throws.
        if (Plat::DDFailed(Plat::GetAdapterIdentity(&identity))) {
            ThrowOnDXError(mDD->GetDeviceIdentifier(&identity), "GetDeviceIdentifier");
        }
        mDriver = identity.driver;
        mDescription = identity.description;

        if (!CheckVideoMemory()) {
            return false;
        }
        // The memory warnings go with this, as they always have: only the minimum counts.
        mFailureReason.clear();
        mWarning.clear();

        ReadDriverYear();
        if (!IsVideoCardSupported(mDescription)) {
            SetWarning(FormatString("Unsupported video card: %s", mDescription.c_str()));
        }

        ThrowOnDXError(Plat::QueryDirect3D(mDD, &mD3D), "QueryInterface IID_IDirect3D7");
        ThrowOnDXError(mDD->SetCooperativeLevel(window, Plat::kDDCoopNormal),
                       "SetCooperativeLevel");

        Plat::DDSurfaceDesc desc;
        desc.flags = Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight;
        desc.caps = Plat::kDDCapsOffscreenPlain | Plat::kDDCaps3DDevice;
        desc.width = kRenderSize;
        desc.height = kRenderSize;
        ThrowOnDXError(mDD->CreateSurface(desc, &mRenderSurface), "CreateSurface (Primary)");
        // The test image takes the surface's reported size rather than the requested 100.
        mTestImage.Resize(mRenderSurface->Width(), mRenderSurface->Height());

        ThrowOnDXError(mD3D->CreateDevice(mRenderSurface, &mDevice), "CreateDevice");

        std::vector<Plat::DDPixelFormat> formats;
        ThrowOnDXError(mDevice->EnumTextureFormats(&formats), "EnumTextureFormats");
        int supported = 0;
        for (const Plat::DDPixelFormat& format : formats) {
            supported |= PixelFormatToTextureFormat(format);
        }
        // 32-bit textures are preferred; a device with only 16-bit 4444 textures passes with a
        // warning, and one with neither fails.
        if (supported & kTextureA8R8G8B8) {
            gUse32BitTestTextures = true;
        } else {
            SetWarning("A8R8G8B8 texture format not supported.");
            if (!(supported & kTextureA4R4G4B4)) {
                return SetFailure("A4R4G4B4 and A8R8G8B8 texture formats not supported.");
            }
            gUse32BitTestTextures = false;
        }
        // Both textures are created in the format just chosen, so that choice must come first.
        mTexture1 = CreateTestTexture("CreateSurface (TextureSurface1)");
        mTexture2 = CreateTestTexture("CreateSurface (TextureSurfacd2)");
        return true;
    } catch (const TestException& exception) {
        return SetFailure(exception.what());
    }
}

// Adds in 64 bits, so that 4 GB and more of video memory count as what they are.
bool D3DTester::CheckVideoMemory() {
    // Desktop memory is added to the reported video memory before the MB thresholds are applied.
    const Plat::DDDisplayMode desktop = Plat::DesktopMode();
    std::uint64_t total = 0;
    std::uint64_t free = 0;
    const Plat::DDResult result = mDD->GetAvailableVidMem(Plat::kDDCapsVideoMemory, &total, &free);
    // Failing to read the memory is only a warning, and setup goes on.
    if (Plat::DDFailed(result)) {
        return SetWarning(FormatString("GetAvailableVidMem failed: %s",
                                       DirectXErrorName(std::uint32_t(result)).c_str()));
    }
    // Example: a 1024-by-768 desktop at 32 bits is 4 × 768 × 1024 = 3,145,728 bytes; with 61 MB
    // reported, the sum shifted right by 20 is 64 MB.
    const std::uint64_t desktopBytes = std::uint64_t(desktop.format.bitCount / 8) *
                                       std::uint64_t(std::max(desktop.height, 0)) *
                                       std::uint64_t(std::max(desktop.width, 0));
    const std::uint64_t megabytes = (desktopBytes + total) >> 20;
    // Thresholds below 0 act as 0, so they never fail.
    if (megabytes < std::uint64_t(std::max(mMinimumVideoMemoryMB, 0))) {
        return SetFailure("Not enough video memory.");
    }
    if (megabytes < std::uint64_t(std::max(mRecommendedVideoMemoryMB, 0))) {
        return SetWarning("Low video memory.");
    }
    return true;
}

// A driver named without a folder lives in the system folder. Only a file that can be opened
// for reading has a date; a folder is no driver.
void D3DTester::ReadDriverYear() {
    // Either slash marks a folder; otherwise the name is looked up in the system folder.
    const bool hasFolder = mDriver.find_first_of("/\\") != std::string::npos;
    const std::string path = hasFolder ? mDriver : Plat::SystemFolder() + "/" + mDriver;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    if (!std::ifstream(path, std::ios::binary)) {
        return;
    }
    std::tm written{};
    // The year of the file's last change in UTC; when the file cannot be found or opened,
    // mDriverYear stays 0, which IsVideoCardSupported treats as older than 2002.
    if (::gmtime_r(&info.st_mtime, &written) != nullptr) {
        mDriverYear = written.tm_year + 1900;
    }
}

// Creates a 64-by-64 managed texture in the chosen format; a failure throws with the given call
// name.
std::shared_ptr<Plat::DDSurface> D3DTester::CreateTestTexture(const char* what) {
    Plat::DDSurfaceDesc desc;
    desc.flags =
        Plat::kDDDescCaps | Plat::kDDDescWidth | Plat::kDDDescHeight | Plat::kDDDescPixelFormat;
    desc.caps = Plat::kDDCapsTexture | Plat::kDDCapsTextureManaged;
    desc.width = kTileSize;
    desc.height = kTileSize;
    desc.format = gUse32BitTestTextures ? Plat::kDDFormatA8R8G8B8 : Plat::kDDFormatA4R4G4B4;
    std::shared_ptr<Plat::DDSurface> texture;
    ThrowOnDXError(mDD->CreateSurface(desc, &texture), what);
    return texture;
}

int D3DTester::MatchCardList(const char* file, const std::string& description) const {
    // Answers −1 when the file cannot be opened, 1 when an entry matches and 0 otherwise.
    const std::string path = mListFolder.empty() ? std::string(file) : mListFolder + "/" + file;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return -1;
    }
    std::string line;
    while (std::getline(in, line)) {
        // Lines longer than 3999 characters are matched in pieces; the start == 0 test runs an
        // empty line once, and its empty piece is skipped.
        for (std::size_t start = 0; start == 0 || start < line.size(); start += kMaxListLine) {
            const std::string entry = TrimString(line.substr(start, kMaxListLine));
            // An entry matches when it occurs anywhere in the description, in any case.
            if (!entry.empty() && ContainsNoCase(description, entry.c_str())) {
                return 1;
            }
        }
    }
    return 0;
}

bool D3DTester::IsVideoCardSupported(const std::string& description) const {
    // A match in vhwb.dat rules the card out before vhw.dat is read.
    if (MatchCardList("vhwb.dat", description) == 1) {
        return false;
    }
    // When vhw.dat exists it alone decides: listed means supported, unlisted means not.
    if (const int allowed = MatchCardList("vhw.dat", description); allowed >= 0) {
        return allowed == 1;
    }
    // With neither verdict, a driver older than 2002 (or of unknown year) is accepted only for a
    // description with "nvidia", "radeon" or "ati " in it.
    if (mDriverYear < 2002 && !ContainsNoCase(description, "nvidia") &&
        !ContainsNoCase(description, "radeon")) {
        return ContainsNoCase(description, "ati ");
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The render tests

struct D3DTester::BlendTest {
    // One test: blend factors with the names used in error texts, whether alpha is modulated by
    // the vertex colour, two fills each drawn with a vertex colour, the expected RGB, and the
    // texts for a wrong or non-uniform result.
    Plat::D3DBlend source;
    const char* sourceName;
    Plat::D3DBlend destination;
    const char* destinationName;
    bool modulateAlpha;
    std::uint32_t fill1, colour1, fill2, colour2;
    std::uint32_t expected;
    const char* failure;
    const char* warning;
};

namespace {

constexpr const char* kSrcAlpha = "D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA";
constexpr const char* kInvSrcAlpha = "D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA";

}  // namespace

bool D3DTester::RunBlendTests() {
    // Stops at the first test that fails; a warning still answers true, so later tests run and may
    // replace it.
    return TestAlphaBlend() && TestAdditiveBlend() && TestAlphaAddBlend() &&
           TestAlphaModulateBlend() && TestClipping();
}

bool D3DTester::TestAlphaBlend() {
    // Opaque blue, then red at alpha 0x80 over it: about half of each, giving the expected
    // 0x7F007F.
    return RunBlendTest({Plat::kD3DBlendSrcAlpha, kSrcAlpha, Plat::kD3DBlendInvSrcAlpha,
                         kInvSrcAlpha, false, 0xFF0000FF, kWhite, 0x80FF0000, kWhite, 0x7F007F,
                         "Alpha blend Not Supported", "Alpha blend test not uniform."});
}

bool D3DTester::TestAdditiveBlend() {
    // Two opaque 0x40 greys added give 0x80 in each channel.
    return RunBlendTest({Plat::kD3DBlendOne, "D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE",
                         Plat::kD3DBlendOne, "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false,
                         0xFF404040, kWhite, 0xFF404040, kWhite, 0x808080,
                         "Additive blend not supported.", "Additive blend test not uniform."});
}

bool D3DTester::TestAlphaAddBlend() {
    // Grey 0x80 scaled by alpha 0x80 adds about 0x40 to the opaque 0x40 grey already drawn, giving
    // about 0x80.
    return RunBlendTest({Plat::kD3DBlendSrcAlpha, kSrcAlpha, Plat::kD3DBlendOne,
                         "D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE", false, 0xFF404040, kWhite,
                         0x80808080, kWhite, 0x808080, "AlphaAdd blend not supported.",
                         "AlphaAdd blend test not uniform."});
}

bool D3DTester::TestAlphaModulateBlend() {
    // The texture is opaque red but the vertex alpha of 0x80 scales it, so with modulation the
    // result matches the plain alpha test.
    return RunBlendTest({Plat::kD3DBlendSrcAlpha, kSrcAlpha, Plat::kD3DBlendInvSrcAlpha,
                         kInvSrcAlpha, true, 0xFF0000FF, kWhite, 0xFFFF0000, 0x80FFFFFF, 0x7F007F,
                         "AlphaModulated blend not supported.",
                         "AlphaModulated blend test not uniform."});
}

void D3DTester::BeginTest(Plat::D3DBlend source, const char* sourceName, Plat::D3DBlend destination,
                          const char* destinationName) {
    // Each test opens its own scene and clears the surface to opaque black before setting its
    // blend states.
    ThrowOnDXError(mDevice->BeginScene(), "");
    ThrowOnDXError(
        mDevice->Clear({}, Plat::kD3DClearTarget | Plat::kD3DClearZBuffer, kBlack, 1.0f, 0),
        "Clear");
    ThrowOnDXError(mDevice->SetRenderState(Plat::D3DRenderState::AlphaBlendEnable, 1),
                   "D3DRENDERSTATE_ALPHABLENDENABLE, TRUE");
    ThrowOnDXError(mDevice->SetRenderState(Plat::D3DRenderState::SrcBlend, source), sourceName);
    ThrowOnDXError(mDevice->SetRenderState(Plat::D3DRenderState::DestBlend, destination),
                   destinationName);
    ThrowOnDXError(mDevice->SetRenderState(Plat::D3DRenderState::CullMode, Plat::kD3DCullNone),
                   "D3DRENDERSTATE_CULLMODE, D3DCULL_NONE");
}

bool D3DTester::RunBlendTest(const BlendTest& test) {
    try {
        BeginTest(test.source, test.sourceName, test.destination, test.destinationName);
        if (test.modulateAlpha) {
            ThrowOnDXError(mDevice->SetTextureStageState(0, Plat::D3DStageState::AlphaOp,
                                                         Plat::kD3DTopModulate),
                           "D3DTSS_ALPHAOP, D3DTOP_MODULATE");
        }
        // A 64-square local image is drawn, separate from mTestImage, which receives the rendered
        // surface.
        D3DTestImage image(kTileSize, kTileSize);
        image.FillRect(0, 0, kTileSize, kTileSize, test.fill1);
        // Both draws reuse mTexture1; DrawTile uploads each fill just before drawing it.
        image.DrawTiles(*mDevice, mTexture1, 0, 0, test.colour1);
        image.FillRect(0, 0, kTileSize, kTileSize, test.fill2);
        image.DrawTiles(*mDevice, mTexture1, 0, 0, test.colour2);
        mDevice->EndScene();
        CopyPrimaryToTestImage();
    } catch (const TestException& exception) {
        // The scene is ended on failure too, so the next test can begin its own scene.
        mDevice->EndScene();
        return SetFailure(exception.what());
    }
    // Only the top-left 10-by-10 square is judged; errors fail the test, and unevenness only
    // warns.
    const D3DTestImage::ColourCheck check =
        mTestImage.CheckColour(test.expected, kCheckSize, kCheckSize);
    if (check.errors > 0) {
        return SetFailure(test.failure);
    }
    if (!check.uniform) {
        return SetWarning(test.warning);
    }
    return true;
}

bool D3DTester::TestClipping() {
    try {
        BeginTest(Plat::kD3DBlendSrcAlpha, kSrcAlpha, Plat::kD3DBlendInvSrcAlpha, kInvSrcAlpha);
        D3DTestImage image(kTileSize, kTileSize);
        image.FillStripes();
        // Drawing at (−2, −2) pushes two stripe columns and rows off the surface; the visible part
        // starts at stripe column 2, which is black, as CountStripeErrors expects at column 0.
        image.DrawTiles(*mDevice, mTexture1, -2, -2, kWhite);
        mDevice->EndScene();
        CopyPrimaryToTestImage();
    } catch (const TestException& exception) {
        mDevice->EndScene();
        return SetFailure(exception.what());
    }
    // Checks the 62-by-62 part of the tile that lands on the surface.
    if (mTestImage.CountStripeErrors(kTileSize - 2, kTileSize - 2, 0, 0) > 0) {
        return SetWarning("Clip problem detected.");
    }
    return true;
}

void D3DTester::CopyPrimaryToTestImage() {
    Plat::DDSurfaceDesc locked;
    ThrowOnDXError(mRenderSurface->Lock(nullptr, &locked, Plat::kDDLockWait), "CopyPrimary Lock");
    // Only 32-bit and 16-bit surfaces can be read back; for any other depth the surface is
    // unlocked before the throw.
    switch (locked.format.bitCount) {
        case 32:
            mTestImage.CopyFromSurface32(locked);
            break;
        case 16:
            mTestImage.CopyFromSurface16(locked);
            break;
        case 24:
            mRenderSurface->Unlock();
            throw TestException("Can't test 24-bit mode.");
        default:
            mRenderSurface->Unlock();
            throw TestException("Invalid Color Depth");
    }
    mRenderSurface->Unlock();
}

}  // namespace Zest
