// The display services the framework's display layer calls: a display object with cooperative
// level and display modes, surfaces in memory (primary with back buffer and flip, off-screen
// surfaces in 16- and 32-bit formats), lock and unlock, blits with source colour keys and
// stretching, clippers, palettes, monitor frequency, video memory and the device identity.
//
// Every surface lives in main memory. What changes on the primary surface is handed to the
// installed presenter (the window code shows it) at a flip or when the display presents its
// frame; without one the primary simply stays in memory, where a test can lock it and read it
// back. A configuration chooses the desktop, the refresh rate, the video memory and the device
// identity, and can make any named operation fail, so that every failure path of the callers can
// be reached.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Events.h"

namespace Plat {

// Results are 32-bit codes with the values DirectX uses, so that error texts built from them
// keep their usual names. Negative means failure.
using DDResult = std::int32_t;

constexpr DDResult DDCode(int number) {
    return DDResult(0x88760000u | unsigned(number));
}

inline constexpr DDResult kDDOk = 0;
inline constexpr DDResult kDDErrGeneric = DDResult(0x80004005u);
inline constexpr DDResult kDDErrUnsupported = DDResult(0x80004001u);
inline constexpr DDResult kDDErrOutOfMemory = DDResult(0x8007000Eu);
inline constexpr DDResult kDDErrInvalidParams = DDResult(0x80070057u);
inline constexpr DDResult kDDErrInvalidMode = DDCode(120);
inline constexpr DDResult kDDErrInvalidObject = DDCode(130);
inline constexpr DDResult kDDErrInvalidPixelFormat = DDCode(145);
inline constexpr DDResult kDDErrInvalidRect = DDCode(150);
inline constexpr DDResult kDDErrNo3D = DDCode(170);
inline constexpr DDResult kDDErrNoColorKey = DDCode(215);
inline constexpr DDResult kDDErrNoExclusiveMode = DDCode(225);
inline constexpr DDResult kDDErrOutOfVideoMemory = DDCode(380);
inline constexpr DDResult kDDErrSurfaceBusy = DDCode(430);
inline constexpr DDResult kDDErrSurfaceLost = DDCode(450);
inline constexpr DDResult kDDErrNotFound = DDCode(255);
inline constexpr DDResult kDDErrPrimarySurfaceAlreadyExists = DDCode(564);
inline constexpr DDResult kDDErrNoPaletteAttached = DDCode(572);
inline constexpr DDResult kDDErrNotFlippable = DDCode(582);
inline constexpr DDResult kDDErrNotLocked = DDCode(584);
inline constexpr DDResult kDDErrNotPalettized = DDCode(589);

constexpr bool DDFailed(DDResult result) {
    return result < 0;
}

// Layout of a pixel: bits per pixel and the channel masks. Display surfaces have no alpha
// channel; textures may have one, or be eight-bit indices into a palette (masks all 0).
struct DDPixelFormat {
    std::uint32_t bitCount = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    bool paletteIndexed = false;

    bool operator==(const DDPixelFormat&) const = default;
};

inline constexpr DDPixelFormat kDDFormat888{32, 0x00FF0000, 0x0000FF00, 0x000000FF};
inline constexpr DDPixelFormat kDDFormat565{16, 0xF800, 0x07E0, 0x001F};
inline constexpr DDPixelFormat kDDFormat555{16, 0x7C00, 0x03E0, 0x001F};
// Three bytes a pixel: off-screen surfaces only (a desktop of this depth has no usable primary).
inline constexpr DDPixelFormat kDDFormat888Packed{24, 0x00FF0000, 0x0000FF00, 0x000000FF};
// The texture formats.
inline constexpr DDPixelFormat kDDFormatA8R8G8B8{32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                                 0xFF000000};
inline constexpr DDPixelFormat kDDFormatA4R4G4B4{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
inline constexpr DDPixelFormat kDDFormatR5G6B5 = kDDFormat565;
inline constexpr DDPixelFormat kDDFormatPalette8{8, 0, 0, 0, 0, true};

// Surface capabilities.
enum DDCaps : std::uint32_t {
    kDDCapsPrimary = 1u << 0,
    kDDCapsFlip = 1u << 1,
    kDDCapsComplex = 1u << 2,
    kDDCapsOffscreenPlain = 1u << 3,
    kDDCapsSystemMemory = 1u << 4,
    kDDCapsVideoMemory = 1u << 5,
    kDDCaps3DDevice = 1u << 6,
    kDDCapsBackBuffer = 1u << 7,
    kDDCapsTexture = 1u << 8,         // the 3D device can sample it (D3D.h)
    kDDCapsTextureManaged = 1u << 9,  // the runtime keeps and restores its pixels
};

// Which fields of a description the caller has filled in.
enum DDDescFlags : std::uint32_t {
    kDDDescCaps = 1u << 0,
    kDDDescWidth = 1u << 1,
    kDDDescHeight = 1u << 2,
    kDDDescPixelFormat = 1u << 3,
    kDDDescBackBufferCount = 1u << 4,
};

struct DDSurfaceDesc {
    std::uint32_t flags = 0;
    std::uint32_t caps = 0;
    int width = 0;
    int height = 0;
    int pitch = 0;            // bytes from one row to the next; filled in by the surface
    void* pixels = nullptr;   // filled in by Lock
    int backBufferCount = 0;  // primary surfaces with flip: 1
    DDPixelFormat format;
};

// A rectangle by its edges; right and bottom are excluded.
struct DDRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const DDRect&) const = default;
};

// Pixels whose value lies between low and high (inclusive) are transparent in a keyed blit.
struct DDColorKey {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

enum DDLockFlags : std::uint32_t {
    kDDLockWait = 1u << 0,
    kDDLockReadOnly = 1u << 1,
    kDDLockWriteOnly = 1u << 2,
};

enum DDBltFlags : std::uint32_t {
    kDDBltWait = 1u << 0,
    kDDBltKeySrc = 1u << 1,         // skip source pixels inside the source's colour key
    kDDBltArithStretchY = 1u << 2,  // a smoother vertical stretch where available (a hint)
};

enum DDCooperativeFlags : std::uint32_t {
    kDDCoopNormal = 1u << 0,
    kDDCoopFullScreen = 1u << 1,
    kDDCoopExclusive = 1u << 2,
};

// Limits a surface's blits to the window's area; blits onto a surface without a clipper must
// stay inside the surface.
class DDClipper {
public:
    DDResult SetWindow(WindowId window);
    WindowId GetWindow() const { return mWindow; }

private:
    WindowId mWindow = 0;
};

// 256 colours 0x00RRGGBB for 8-bit surfaces, or 0xAARRGGBB for a palette with alpha (a texture
// samples the alpha of such a palette; a plain palette's colours are opaque).
class DDPalette {
public:
    explicit DDPalette(const std::uint32_t* entries, bool withAlpha = false);
    void GetEntries(std::uint32_t* entries) const;
    void SetEntries(const std::uint32_t* entries);
    bool HasAlpha() const { return mWithAlpha; }

private:
    std::uint32_t mEntries[256] = {};
    bool mWithAlpha = false;
};

struct DDVideoMemory;
class DDPresenter;

class DDSurface {
public:
    ~DDSurface();
    DDSurface(const DDSurface&) = delete;
    DDSurface& operator=(const DDSurface&) = delete;

    // Maps the whole surface (a rect only narrows the pointer handed out) and fills pitch,
    // pixels, size and format into the description. One lock at a time: a second Lock
    // before Unlock answers kDDErrSurfaceBusy.
    DDResult Lock(const DDRect* rect, DDSurfaceDesc* desc, std::uint32_t lockFlags);
    DDResult Unlock();
    bool IsLocked() const { return mLocked; }

    // Copies (and stretches, nearest pixel) the source rectangle onto the destination
    // rectangle; null rectangles mean the whole surface. Both surfaces must be unlocked and of
    // the same pixel format. Rectangles must lie inside their surfaces, except that the
    // destination is clipped to its surface when a clipper is attached.
    DDResult Blt(const DDRect* destRect, DDSurface* source, const DDRect* sourceRect,
                 std::uint32_t bltFlags);
    // Shows the back buffer: the primary and its attached back buffer exchange their pixels, and
    // the whole new picture goes to the presenter.
    DDResult Flip(std::uint32_t flags);
    // Hands what changed on the primary since its last presentation (blits onto it, unlocks
    // after writing) to the presenter, in one call; nothing when nothing changed. The display
    // calls it once per frame, so that a frame of many blits is shown once.
    DDResult PresentChanges();

    DDResult GetSurfaceDesc(DDSurfaceDesc* desc) const;
    // Only the source-blit key is kept; null removes it.
    DDResult SetColorKey(const DDColorKey* key);
    DDResult GetColorKey(DDColorKey* key) const;
    DDResult GetAttachedSurface(std::uint32_t caps, std::shared_ptr<DDSurface>* out);
    DDResult SetClipper(std::shared_ptr<DDClipper> clipper);
    std::shared_ptr<DDClipper> GetClipper() const { return mClipper; }
    DDResult SetPalette(std::shared_ptr<DDPalette> palette);
    DDResult GetPalette(std::shared_ptr<DDPalette>* out) const;

    std::uint32_t Caps() const { return mCaps; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    const DDPixelFormat& Format() const { return mFormat; }

private:
    friend class DDraw;
    friend class D3DDevice;  // renders straight into the pixels
    friend class DDPresenter;
    friend void SetDDPresenter(DDPresenter* presenter);
    DDSurface(int width, int height, const DDPixelFormat& format, std::uint32_t caps,
              std::shared_ptr<DDVideoMemory> videoMemory, std::size_t videoBytes);
    int BytesPerPixel() const { return int(mFormat.bitCount + 7) / 8; }
    void NoteChange(const DDRect& rect);
    void PresentNow(std::span<const DDRect> changed);
    bool Reshare(DDPresenter& presenter);
    void MovePixels(std::uint8_t* to, DDPresenter* lender);
    // Moves the pixels of every primary that the presenter lent memory back into their own.
    static void GiveBackAll(const DDPresenter* lender);
    void Describe(DDSurfaceDesc* desc) const;
    // Where the pixels are: the surface's own memory, or what a presenter lent it.
    std::uint8_t* Pixels() { return mShared ? mShared : mPixels.data(); }

    // Changed pieces of a primary beyond this many are kept as their bounding rectangle.
    static constexpr std::size_t kMaxChangedRects = 16;

    int mWidth;
    int mHeight;
    int mPitch;
    DDPixelFormat mFormat;
    std::uint32_t mCaps;
    std::vector<std::uint8_t> mPixels;
    std::uint8_t* mShared = nullptr;  // a primary's pixels in memory lent by mLender
    DDPresenter* mLender = nullptr;
    bool mLocked = false;
    bool mLockedForWriting = false;
    DDRect mLockedArea;
    std::vector<DDRect> mChanged;  // on a primary: not yet presented
    bool mHasColorKey = false;
    DDColorKey mColorKey;
    std::shared_ptr<DDSurface> mBackBuffer;
    std::shared_ptr<DDClipper> mClipper;
    std::shared_ptr<DDPalette> mPalette;
    std::shared_ptr<DDVideoMemory> mVideoMemory;
    std::size_t mVideoBytes;
};

struct DDDisplayMode {
    int width = 0;
    int height = 0;
    DDPixelFormat format;
};

// What the adapter says about itself.
struct DDDeviceIdentity {
    std::string driver;
    std::string description;
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint64_t driverVersion = 0;
};

// The display object.
class DDraw {
public:
    ~DDraw();
    DDraw(const DDraw&) = delete;
    DDraw& operator=(const DDraw&) = delete;

    // Normal, or full screen with exclusive access (needed for display-mode changes and page
    // flipping). Going back to normal restores the desktop's mode.
    DDResult SetCooperativeLevel(WindowId window, std::uint32_t flags);
    // Only the modes of the configuration's list and the desktop's size (in its own format or
    // 16 bits); needs exclusive access.
    DDResult SetDisplayMode(int width, int height, int bitCount);
    DDResult RestoreDisplayMode();
    DDResult GetDisplayMode(DDSurfaceDesc* desc) const;
    std::vector<DDDisplayMode> EnumDisplayModes() const;

    // The description needs caps. A primary surface takes the display mode's size and format;
    // with flip and complex caps (exclusive mode only) it gets backBufferCount == 1 attached
    // back buffer. Other surfaces need width and height and take the display's format unless
    // one is given; only 16-, 24- and 32-bit formats can be asked for, and with texture caps
    // the texture formats above. New pixels are zero.
    DDResult CreateSurface(const DDSurfaceDesc& desc, std::shared_ptr<DDSurface>* out);
    DDResult CreateClipper(std::shared_ptr<DDClipper>* out);
    DDResult CreatePalette(const std::uint32_t* entries, std::shared_ptr<DDPalette>* out,
                           bool withAlpha = false);

    DDResult GetMonitorFrequency(int* hertz) const;
    // Bytes of video memory in all and still free (for surfaces with video-memory caps).
    DDResult GetAvailableVidMem(std::uint32_t caps, std::uint32_t* total,
                                std::uint32_t* free) const;
    // The same in 64 bits: the 32-bit form saturates at 4 GB - 1.
    DDResult GetAvailableVidMem(std::uint32_t caps, std::uint64_t* total,
                                std::uint64_t* free) const;
    DDResult GetDeviceIdentifier(DDDeviceIdentity* identity) const;
    // Brings the desktop's own picture to the front (the dialogs of the system draw there).
    DDResult FlipToGDISurface();

private:
    friend DDResult DDrawCreate(std::shared_ptr<DDraw>* out);
    DDraw();

    DDDisplayMode mMode;
    std::uint32_t mCooperativeFlags = 0;
    WindowId mWindow = 0;
    std::weak_ptr<DDSurface> mPrimary;
    std::shared_ptr<DDVideoMemory> mVideoMemory;
};

// Creates a display object ("DirectDrawCreate" in the failure list).
DDResult DDrawCreate(std::shared_ptr<DDraw>* out);

// Receives the pictures of the primary surface (at a flip, or when the display presents what
// changed), on the thread that presents. `changed` lists the rectangles of the primary that
// differ from what was last presented (never empty; a flip gives the whole surface). A window
// implementation copies them into the window and shows them.
//
// A presenter may also lend a primary its own picture's memory (the window's pixels) to keep its
// pixels in: what is drawn onto the primary is then drawn straight onto the window, and a
// presentation only shows the changed rectangles, without a copy. The primary owns its pixels
// throughout: it moves them into lent memory and back out of it itself.
class DDPresenter {
public:
    // Gives back what was lent to primaries, so that they stay whole when a presenter is
    // destroyed while still in use.
    virtual ~DDPresenter();
    virtual void Present(const DDSurfaceDesc& primary, std::span<const DDRect> changed) = 0;
    // Asked at each presentation of a primary without back buffer: memory of exactly the
    // primary's size, pitch and format (the description; its pixels are where the primary's
    // pixels are now) to keep them in, or null to keep them in the primary's own memory. The
    // primary copies its picture over whenever the answer changes. Lent memory stays valid and
    // untouched by the presenter until the presenter answers otherwise, is told `Unshare`, or is
    // replaced by SetDDPresenter (which moves the pixels back; no primary may be locked then).
    virtual void* Share(const DDSurfaceDesc& /*primary*/) { return nullptr; }
    // The primary keeping its pixels at `pixels` has moved them back into its own memory.
    virtual void Unshare(const void* /*pixels*/) {}
};
// The presenter in use, or null (headless).
void SetDDPresenter(DDPresenter* presenter);
DDPresenter* GetDDPresenter();

// What the 3D device reports of itself: texture size limits (a maximum width of 0 means the
// device does not say), the largest width:height ratio (0: no limit), whether palettes with
// alpha can be sampled, and the texture formats it can sample.
struct D3DDeviceCaps {
    int minTextureWidth = 1;
    int minTextureHeight = 1;
    int maxTextureWidth = 2048;
    int maxTextureHeight = 2048;
    int maxTextureAspectRatio = 0;
    bool alphaInPalette = true;
    std::vector<DDPixelFormat> textureFormats{kDDFormatA8R8G8B8, kDDFormatA4R4G4B4, kDDFormatR5G6B5,
                                              kDDFormatPalette8};
};

// The machine the display services pretend to run on.
struct DDConfig {
    DDDisplayMode desktop{1024, 768, kDDFormat888};
    // Modes SetDisplayMode accepts; the desktop's own mode is always accepted.
    std::vector<DDDisplayMode> modes{{640, 480, kDDFormat565},   {640, 480, kDDFormat888},
                                     {800, 600, kDDFormat565},   {800, 600, kDDFormat888},
                                     {1024, 768, kDDFormat565},  {1024, 768, kDDFormat888},
                                     {1280, 1024, kDDFormat888}, {1920, 1080, kDDFormat888}};
    int refreshRate = 60;  // 0: the monitor frequency is unknown
    std::uint64_t videoMemoryBytes = 64u << 20;
    DDDeviceIdentity identity{"display.drv", "Software display adapter", 0, 0, 0};
    // The identity the newer 3D interface reports (GetAdapterIdentity, D3D.h); absent on a
    // machine without that interface.
    std::optional<DDDeviceIdentity> adapterIdentity;
    // The system folder, where a driver named without a folder lives.
    std::string systemFolder = "/usr/lib/zest-system";
    // The software 3D device (D3D.h). Off, creating a device answers kDDErrNo3D, as on a
    // machine without 3D hardware.
    bool device3D = false;
    D3DDeviceCaps caps3D;
};

// Replaces the configuration (and forgets every failure asked for); ResetDDConfig returns to the
// defaults above. Objects already made keep the mode they started with.
void SetDDConfig(const DDConfig& config);
void ResetDDConfig();
DDConfig GetDDConfig();
// The desktop's size as the window system reports it: the configuration's desktop takes it and
// keeps its format, the failures asked for and the counts. The stand-in never changes the real
// screen's mode, so a full-screen window always covers a desktop of this size.
void SetDDDesktopSize(int width, int height);

// Makes the named operation answer result: the first `skip` calls still succeed, then `times`
// calls fail (times < 0: every call from then on). Names are the operations' own:
// "DirectDrawCreate", "SetCooperativeLevel", "SetDisplayMode", "CreateSurface",
// "GetAttachedSurface", "CreateClipper", "SetWindow", "SetClipper", "CreatePalette", "SetPalette",
// "Lock", "Unlock", "Blt", "Flip", "SetColorKey", "GetSurfaceDesc", "GetDisplayMode",
// "GetMonitorFrequency", "GetAvailableVidMem", "GetDeviceIdentifier", "FlipToGDISurface", and
// those of the 3D device (D3D.h): "QueryDirect3D", "GetAdapterIdentity", "CreateDevice",
// "GetCaps", "EnumTextureFormats", "SetViewport", "Clear", "SetRenderTarget", "BeginScene",
// "EndScene", "SetRenderState", "SetTextureStageState", "SetTexture", "DrawPrimitive".
void FailDDOperation(const std::string& name, DDResult result, int skip = 0, int times = 1);
// How often the named operation has been called since the configuration was last set.
int DDOperationCount(const std::string& name);

}  // namespace Plat
