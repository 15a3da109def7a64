// The display services over plain memory. Presentation is left to the installed presenter.
#include "platform/DDraw.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <mutex>
#include <optional>

#include "platform/linux/SurfaceBlit.h"

#include "platform/linux/DDrawInternal.h"

namespace Plat {

namespace {

// Upper bound on a surface's width or height. It is checked for the desktop size and for surfaces
// made with an explicit size. At 4 bytes per pixel, a row of this length is 65536 bytes.
constexpr int kMaxSurfaceSide = 16384;

// The operations that are counted and can be made to fail, and their names in the failure list.
enum class Op {
    // Each value is also an index into kOpNames and into DDState::counts, so entries must stay in
    // the same order as the name list and end before Count.
    DirectDrawCreate,
    SetCooperativeLevel,
    SetDisplayMode,
    CreateSurface,
    GetAttachedSurface,
    CreateClipper,
    SetWindow,
    SetClipper,
    CreatePalette,
    SetPalette,
    Lock,
    Unlock,
    Blt,
    Flip,
    SetColorKey,
    GetSurfaceDesc,
    GetDisplayMode,
    GetMonitorFrequency,
    GetAvailableVidMem,
    GetDeviceIdentifier,
    FlipToGDISurface,
    // The 3D device's operations.
    QueryDirect3D,
    GetAdapterIdentity,
    CreateDevice,
    GetCaps,
    EnumTextureFormats,
    SetViewport,
    SetRenderTarget,
    BeginScene,
    EndScene,
    Clear,
    SetRenderState,
    SetTextureStageState,
    SetTexture,
    DrawPrimitive,
    Count,
};
// In the order of Op.
constexpr const char* kOpNames[] = {
    "DirectDrawCreate",
    "SetCooperativeLevel",
    "SetDisplayMode",
    "CreateSurface",
    "GetAttachedSurface",
    "CreateClipper",
    "SetWindow",
    "SetClipper",
    "CreatePalette",
    "SetPalette",
    "Lock",
    "Unlock",
    "Blt",
    "Flip",
    "SetColorKey",
    "GetSurfaceDesc",
    "GetDisplayMode",
    "GetMonitorFrequency",
    "GetAvailableVidMem",
    "GetDeviceIdentifier",
    "FlipToGDISurface",
    "QueryDirect3D",
    "GetAdapterIdentity",
    "CreateDevice",
    "GetCaps",
    "EnumTextureFormats",
    "SetViewport",
    "SetRenderTarget",
    "BeginScene",
    "EndScene",
    "Clear",
    "SetRenderState",
    "SetTextureStageState",
    "SetTexture",
    "DrawPrimitive",
};
// Checks only that the name list and the enum have the same length; a reordering of either would
// still compile but pair operations with the wrong names.
static_assert(std::size(kOpNames) == std::size_t(Op::Count));

// Searches the names in turn by exact, case-sensitive comparison and turns the position of the
// match back into the enum, which is why the two lists must share their order.
std::optional<Op> FindOp(const std::string& name) {
    for (std::size_t i = 0; i < std::size(kOpNames); ++i) {
        if (name == kOpNames[i]) {
            return Op(i);
        }
    }
    return std::nullopt;
}

// One requested failure: after letting skip matching calls through, the next times calls of op
// answer result. A negative times never counts down, so the operation keeps failing; zero makes
// the rule inert.
struct FailureRule {
    Op op;
    DDResult result;
    int skip;
    int times;
};

// Process-wide state of the display services. Config and failures are guarded by mutex, while the
// call counters are atomics, so counting needs no lock.
struct DDState {
    std::mutex mutex;
    DDConfig config;
    std::vector<FailureRule> failures;
    // Set while any failure is asked for, so that the calls of an undisturbed run (a blit per
    // sprite) only count themselves.
    std::atomic<bool> anyFailures{false};
    // One counter per Op, indexed by its enum value.
    std::array<std::atomic<int>, std::size_t(Op::Count)> counts{};
};

// A function-local static, so the state is built on first use and is ready whenever any call
// counts itself.
DDState& State() {
    static DDState state;
    return state;
}

// The presenter that shows primaries; when it is null, PresentNow returns at once and nothing is
// shown.
std::atomic<DDPresenter*> gPresenter{nullptr};

// The primaries that keep their pixels in memory a presenter lent them.
std::mutex gLentMutex;
// Raw pointers to surfaces whose pixels live in a presenter's memory. A surface leaves the list
// under gLentMutex when it is destroyed or takes its pixels back.
std::vector<DDSurface*> gLent;

// Counts the call and answers the failure asked for, if any (kDDOk otherwise).
DDResult Injected(Op op) {
    DDState& state = State();
    // Counting happens before any rule is consulted, so a call that is made to fail is counted
    // too.
    state.counts[std::size_t(op)].fetch_add(1, std::memory_order_relaxed);
    // The acquire load pairs with the stores made under the mutex; when no rule was ever added,
    // the mutex is not taken at all.
    if (!state.anyFailures.load(std::memory_order_acquire)) {
        return kDDOk;
    }
    std::lock_guard lock(state.mutex);
    // Rules are tried in the order they were added and the first one that applies wins, so two
    // rules for the same op are used one after the other. Example: skip 2, times 1 lets calls one
    // and two through, fails the third with its result and lets every later call succeed.
    for (FailureRule& rule : state.failures) {
        if (rule.op != op || rule.times == 0) {
            continue;
        }
        // A skipped call uses up one skip and then moves on to later rules for the same op rather
        // than returning.
        if (rule.skip > 0) {
            --rule.skip;
            continue;
        }
        if (rule.times > 0) {
            --rule.times;
        }
        return rule.result;
    }
    return kDDOk;
}

// Right and bottom are exclusive edges, so a rectangle reaching exactly the width or height still
// counts as inside.
bool IsInside(const DDRect& rect, int width, int height) {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width && rect.bottom <= height;
}

// A rectangle with right ≤ left or bottom ≤ top has no pixels, so inverted rectangles are rejected
// as empty.
bool IsEmpty(const DDRect& rect) {
    return rect.Width() <= 0 || rect.Height() <= 0;
}

// Texture surfaces may also use these four fixed formats, which IsUsableFormat would refuse
// because of alpha or palette indexing.
bool IsTextureFormat(const DDPixelFormat& format) {
    return format == kDDFormatA8R8G8B8 || format == kDDFormatA4R4G4B4 ||
           format == kDDFormatR5G6B5 || format == kDDFormatPalette8;
}

// Formats of display surfaces: RGB without alpha in 16, 24 or 32 bits.
bool IsUsableFormat(const DDPixelFormat& format) {
    if (format.bitCount != 16 && format.bitCount != 24 && format.bitCount != 32) {
        return false;
    }
    if (format.alphaMask != 0 || format.paletteIndexed) {
        return false;
    }
    // The masks must all be non-zero, must not overlap and must lie within the pixel's bits.
    // Example: at 16 bits, red 0xF800, green 0x07E0 and blue 0x001F give all = 0xFFFF < 0x10000,
    // so the format is accepted; a red mask of 0x1F800 would fail the fit test.
    const std::uint32_t all = format.redMask | format.greenMask | format.blueMask;
    const bool overlapping = (format.redMask & format.greenMask) ||
                             (format.redMask & format.blueMask) ||
                             (format.greenMask & format.blueMask);
    // At 32 bits the shift 1u << 32 would be undefined, so any mask pattern is taken as fitting.
    const bool fits = format.bitCount == 32 || all < (1u << format.bitCount);
    return format.redMask && format.greenMask && format.blueMask && !overlapping && fits;
}

}  // namespace

// Lets other code share the same counters and failure rules by name. An unknown name is neither
// counted nor failed and always gives kDDOk.
DDResult DDInjectedResult(const char* name) {
    const std::optional<Op> op = FindOp(name);
    return op ? Injected(*op) : kDDOk;
}

// Video memory shared by the surfaces of one display object.
struct DDVideoMemory {
    std::mutex mutex;
    std::uint64_t total = 0;
    std::uint64_t used = 0;

    // Succeeds only when the whole request fits in what is left; a refused request changes
    // nothing. Surfaces hold a shared pointer to this pool and free their bytes in their
    // destructor.
    bool Reserve(std::uint64_t bytes) {
        std::lock_guard lock(mutex);
        if (used + bytes > total) {
            return false;
        }
        used += bytes;
        return true;
    }
    void Free(std::uint64_t bytes) {
        std::lock_guard lock(mutex);
        // Releasing more than is reserved leaves used at zero instead of wrapping around.
        used -= std::min(used, bytes);
    }
};

// ---------------------------------------------------------------------------------------------
// Configuration

void SetDDConfig(const DDConfig& config) {
    DDState& state = State();
    // Replacing the config also drops every failure rule and zeroes every counter, so a new
    // configuration starts a fresh run. ResetDDConfig does the same with default values.
    std::lock_guard lock(state.mutex);
    state.config = config;
    state.failures.clear();
    state.anyFailures = false;
    for (std::atomic<int>& count : state.counts) {
        count = 0;
    }
}

void ResetDDConfig() {
    SetDDConfig(DDConfig());
}

DDConfig GetDDConfig() {
    DDState& state = State();
    std::lock_guard lock(state.mutex);
    return state.config;
}

void SetDDDesktopSize(int width, int height) {
    // Sizes outside 1..kMaxSurfaceSide are ignored silently and leave the previous desktop size in
    // place.
    if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) {
        return;
    }
    DDState& state = State();
    std::lock_guard lock(state.mutex);
    state.config.desktop.width = width;
    state.config.desktop.height = height;
}

void FailDDOperation(const std::string& name, DDResult result, int skip, int times) {
    const std::optional<Op> op = FindOp(name);
    if (!op) {
        return;  // no operation of that name: nothing could ever fail
    }
    DDState& state = State();
    std::lock_guard lock(state.mutex);
    // A negative skip is treated as zero; times is kept as given, so a negative value means the
    // operation fails from now on.
    state.failures.push_back({*op, result, std::max(skip, 0), times});
    // Set after the rule is pushed and while the mutex is held, so Injected never sees the flag
    // without the rule.
    state.anyFailures = true;
}

int DDOperationCount(const std::string& name) {
    const std::optional<Op> op = FindOp(name);
    // Unknown names report zero calls.
    return op ? State().counts[std::size_t(*op)].load() : 0;
}

void SetDDPresenter(DDPresenter* presenter) {
    // The exchange installs the new presenter atomically, and primaries still living in the old
    // presenter's memory are copied back into their own buffers. Installing the same presenter
    // again leaves its lent memory in place.
    DDPresenter* const previous = gPresenter.exchange(presenter);
    if (previous != nullptr && previous != presenter) {
        DDSurface::GiveBackAll(previous);
    }
}

DDPresenter::~DDPresenter() {
    DDPresenter* self = this;
    // Clears the global only if this presenter is still the installed one, so destroying a
    // presenter that was already replaced does not remove its successor.
    gPresenter.compare_exchange_strong(self, nullptr);
    // Each primary still using this presenter's memory gets its pixels back before the presenter
    // goes away.
    DDSurface::GiveBackAll(this);
}
DDPresenter* GetDDPresenter() {
    return gPresenter;
}

// ---------------------------------------------------------------------------------------------
// Clipper and palette

DDResult DDClipper::SetWindow(WindowId window) {
    // Injected is asked before the window is stored, so an injected failure leaves the clipper
    // unchanged.
    if (const DDResult failed = Injected(Op::SetWindow)) {
        return failed;
    }
    mWindow = window;
    return kDDOk;
}

// The palette holds 256 entries; with a null pointer it keeps its default entries.
DDPalette::DDPalette(const std::uint32_t* entries, bool withAlpha) : mWithAlpha(withAlpha) {
    SetEntries(entries);
}

void DDPalette::GetEntries(std::uint32_t* entries) const {
    std::copy(std::begin(mEntries), std::end(mEntries), entries);
}

// Reads exactly 256 entries from the caller's array; null leaves the current entries alone.
void DDPalette::SetEntries(const std::uint32_t* entries) {
    if (entries) {
        std::copy(entries, entries + 256, mEntries);
    }
}

// ---------------------------------------------------------------------------------------------
// Surfaces

DDSurface::DDSurface(int width, int height, const DDPixelFormat& format, std::uint32_t caps,
                     std::shared_ptr<DDVideoMemory> videoMemory, std::size_t videoBytes)
    : mWidth(width),
      mHeight(height),
      mPitch((width * int((format.bitCount + 7) / 8) + 3) & ~3),
      mFormat(format),
      mCaps(caps),
      mPixels(std::size_t(mPitch) * std::size_t(height), 0),
      mVideoMemory(std::move(videoMemory)),
      mVideoBytes(videoBytes) {}

DDSurface::~DDSurface() {
    // A surface in lent memory first drops out of gLent, so GiveBackAll can no longer find it, and
    // then tells the lender it no longer uses that memory.
    if (mShared != nullptr) {
        {
            std::lock_guard lock(gLentMutex);
            std::erase(gLent, this);
        }
        mLender->Unshare(mShared);
    }
    if (mVideoMemory) {
        // Returns the video memory reserved in CreateSurface; primaries and back buffers reserved
        // none and have no pool.
        mVideoMemory->Free(mVideoBytes);
    }
}

// Only primaries collect changed areas, since only they are presented; PresentChanges consumes the
// list and clears it.
void DDSurface::NoteChange(const DDRect& rect) {
    if (!(mCaps & kDDCapsPrimary)) {
        return;
    }
    // Up to kMaxChangedRects rectangles are kept as they are; one more collapses the whole list
    // into its bounding box. Example: a full list plus {50,50,60,60}, with {0,0,10,10} among the
    // pieces, merges into one rectangle covering at least {0,0,60,60}.
    if (mChanged.size() < kMaxChangedRects) {
        mChanged.push_back(rect);
        return;
    }
    // Too many pieces: what changed is at most their bounding rectangle.
    DDRect bounds = rect;
    for (const DDRect& piece : mChanged) {
        bounds = {std::min(bounds.left, piece.left), std::min(bounds.top, piece.top),
                  std::max(bounds.right, piece.right), std::max(bounds.bottom, piece.bottom)};
    }
    mChanged.assign(1, bounds);
}

void DDSurface::MovePixels(std::uint8_t* to, DDPresenter* lender) {
    // A null target means the surface's own buffer. When the target differs from where the pixels
    // are now, the picture is copied over so nothing is lost by the move.
    std::uint8_t* const target = to != nullptr ? to : mPixels.data();
    if (target != Pixels()) {
        std::memcpy(target, Pixels(), mPixels.size());
    }
    // The old lender and memory are remembered before the fields change, so that memory can be
    // released once the bookkeeping is done.
    DDPresenter* const previous = mLender;
    const void* const previousPixels = mShared;
    mShared = to;
    mLender = to != nullptr ? lender : nullptr;
    {
        // The surface is listed in gLent only while it lives in lent memory; erasing first keeps
        // it from appearing twice.
        std::lock_guard lock(gLentMutex);
        std::erase(gLent, this);
        if (to != nullptr) {
            gLent.push_back(this);
        }
    }
    // The previous lender is told only when the memory really changed, and Unshare runs outside
    // gLentMutex.
    if (previous != nullptr && previousPixels != to) {
        previous->Unshare(previousPixels);
    }
}

void DDSurface::GiveBackAll(const DDPresenter* lender) {
    // Borrowers are collected under the lock and moved after it is released, because MovePixels
    // takes gLentMutex itself and a std::mutex cannot be locked twice by one thread.
    std::vector<DDSurface*> borrowers;
    {
        std::lock_guard lock(gLentMutex);
        for (DDSurface* surface : gLent) {
            if (surface->mLender == lender) {
                borrowers.push_back(surface);
            }
        }
    }
    for (DDSurface* surface : borrowers) {
        surface->MovePixels(nullptr, nullptr);
    }
}

// Offers the presenter the primary's current description and pixels, then moves the pixels into
// whatever memory it answers with. Returns true only when the pixels moved.
bool DDSurface::Reshare(DDPresenter& presenter) {
    // A flip exchanges the pixels with the back buffer: such primaries keep their own memory.
    if (mBackBuffer) {
        // Flip swaps the two pixel vectors, which works only while both surfaces use their own
        // buffers, so flipping primaries are never lent memory.
        return false;
    }
    DDSurfaceDesc desc;
    Describe(&desc);
    desc.pixels = Pixels();
    // A null answer also counts as a move when the surface was in lent memory: the pixels then go
    // back to the surface's own buffer.
    auto* const wanted = static_cast<std::uint8_t*>(presenter.Share(desc));
    if (wanted == mShared) {
        return false;
    }
    MovePixels(wanted, &presenter);
    return true;
}

void DDSurface::PresentNow(std::span<const DDRect> changed) {
    DDPresenter* presenter = gPresenter;
    // Non-primaries and empty change lists present nothing. Without a presenter nothing is shown,
    // and PresentChanges still discards the pending list.
    if (!presenter || !(mCaps & kDDCapsPrimary) || changed.empty()) {
        return;
    }
    const DDRect whole{0, 0, mWidth, mHeight};
    auto show = [&](std::span<const DDRect> areas) {
        DDSurfaceDesc desc;
        Describe(&desc);
        desc.pixels = Pixels();
        presenter->Present(desc, areas);
    };
    // Pixels that have just moved are shown whole: they have not been shown from there yet.
    show(Reshare(*presenter) ? std::span<const DDRect>(&whole, 1) : changed);
    // Lent memory that could not be shown from (the window's picture went away) is given back
    // at once, and the picture is shown from the primary's own memory.
    if (Reshare(*presenter)) {
        // The second Reshare notices a presenter that withdrew its memory during Present, and the
        // pixels just moved back are shown whole from the primary's own buffer.
        show({&whole, 1});
    }
}

DDResult DDSurface::PresentChanges() {
    // Refused while locked, because the caller may still be writing; the pending changes are kept
    // for the next call.
    if (mLocked) {
        return kDDErrSurfaceBusy;
    }
    PresentNow(mChanged);
    mChanged.clear();  // keeps its room for the next frame
    return kDDOk;
}

DDResult DDSurface::Lock(const DDRect* rect, DDSurfaceDesc* desc, std::uint32_t lockFlags) {
    if (const DDResult failed = Injected(Op::Lock)) {
        return failed;
    }
    if (!desc) {
        return kDDErrInvalidParams;
    }
    // Only one lock at a time: a second Lock before Unlock answers busy.
    if (mLocked) {
        return kDDErrSurfaceBusy;
    }
    const DDRect whole{0, 0, mWidth, mHeight};
    const DDRect area = rect ? *rect : whole;
    // The area must be non-empty and lie wholly inside the surface; locks are never clipped.
    if (IsEmpty(area) || !IsInside(area, mWidth, mHeight)) {
        return kDDErrInvalidRect;
    }
    Describe(desc);
    // The pointer addresses the area's top-left pixel, while the pitch stays that of the whole
    // surface. Example: area top 2, left 3, pitch 1280 and 4 bytes per pixel give an offset of 2 *
    // 1280 + 12 = 2572 bytes.
    desc->pixels = Pixels() + std::size_t(area.top) * mPitch + area.left * BytesPerPixel();
    mLocked = true;
    mLockedArea = area;
    // Remembered so that Unlock records a change only for locks that could write.
    mLockedForWriting = !(lockFlags & kDDLockReadOnly);
    return kDDOk;
}

DDResult DDSurface::Unlock() {
    if (const DDResult failed = Injected(Op::Unlock)) {
        return failed;
    }
    if (!mLocked) {
        return kDDErrNotLocked;
    }
    mLocked = false;
    // A read-only lock leaves nothing to present.
    if (mLockedForWriting) {
        NoteChange(mLockedArea);
    }
    return kDDOk;
}

DDResult DDSurface::Blt(const DDRect* destRect, DDSurface* source, const DDRect* sourceRect,
                        std::uint32_t bltFlags) {
    if (const DDResult failed = Injected(Op::Blt)) {
        return failed;
    }
    if (!source) {
        return kDDErrInvalidParams;
    }
    // Either side being locked means a caller may hold a pointer into its pixels, so the blit is
    // refused. Blits convert no formats, so both sides must match exactly.
    if (mLocked || source->mLocked) {
        return kDDErrSurfaceBusy;
    }
    if (!(source->mFormat == mFormat)) {
        return kDDErrInvalidPixelFormat;
    }
    const DDRect dest = destRect ? *destRect : DDRect{0, 0, mWidth, mHeight};
    const DDRect from = sourceRect ? *sourceRect : DDRect{0, 0, source->mWidth, source->mHeight};
    // The source rectangle must lie fully inside the source. The destination may stick out only
    // when a clipper is attached, and clipping is against the surface's own bounds.
    if (IsEmpty(dest) || IsEmpty(from) || !IsInside(from, source->mWidth, source->mHeight)) {
        return kDDErrInvalidRect;
    }
    if (!IsInside(dest, mWidth, mHeight) && !mClipper) {
        return kDDErrInvalidRect;
    }
    // A source colour key must have been set with SetColorKey before a keyed blit.
    const bool keyed = (bltFlags & kDDBltKeySrc) != 0;
    if (keyed && !source->mHasColorKey) {
        return kDDErrNoColorKey;
    }

    // The clipper only narrows what is written; each written pixel still samples the source
    // where the unclipped rectangle maps it.
    const DDRect clipped{std::max(dest.left, 0), std::max(dest.top, 0),
                         std::min(dest.right, mWidth), std::min(dest.bottom, mHeight)};
    // A destination wholly off the surface is a successful no-op. Example: dest {-10,0,30,20} on a
    // 640x480 surface with a clipper clips to {0,0,30,20}, while the source is still sampled as if
    // all 40 columns were written.
    if (IsEmpty(clipped)) {
        return kDDOk;
    }
    SurfaceBlit blit;
    blit.source = source->Pixels();
    blit.sourcePitch = source->mPitch;
    blit.dest = Pixels();
    blit.destPitch = mPitch;
    blit.bytesPerPixel = BytesPerPixel();
    blit.destRect = dest;
    blit.sourceRect = from;
    blit.clipped = clipped;
    blit.key = keyed ? &source->mColorKey : nullptr;
    // Tells BlitRows when source and destination share the same pixels.
    blit.sameSurface = source == this;
    BlitRows(blit);
    // Only the clipped area is recorded as changed; on non-primaries NoteChange does nothing.
    NoteChange(clipped);
    return kDDOk;
}

DDResult DDSurface::Flip(std::uint32_t /*flags*/) {
    if (const DDResult failed = Injected(Op::Flip)) {
        return failed;
    }
    // Only a primary created with a back buffer can flip; its pixels are exchanged wholesale with
    // that separate surface.
    if (!(mCaps & kDDCapsPrimary) || !mBackBuffer) {
        return kDDErrNotFlippable;
    }
    if (mLocked || mBackBuffer->mLocked) {
        return kDDErrSurfaceBusy;
    }
    // Swapping the vectors exchanges the buffers without copying, and the back buffer afterwards
    // holds the previous front picture.
    mPixels.swap(mBackBuffer->mPixels);
    // Every pixel may have changed: the whole picture is shown, and nothing is left pending.
    mChanged.clear();
    const DDRect whole{0, 0, mWidth, mHeight};
    PresentNow({&whole, 1});
    return kDDOk;
}

DDResult DDSurface::GetSurfaceDesc(DDSurfaceDesc* desc) const {
    if (const DDResult failed = Injected(Op::GetSurfaceDesc)) {
        return failed;
    }
    if (!desc) {
        return kDDErrInvalidParams;
    }
    Describe(desc);
    return kDDOk;
}

// Resets the whole description first, so fields this surface does not fill keep their defaults;
// callers that need the pixels pointer set it themselves.
void DDSurface::Describe(DDSurfaceDesc* desc) const {
    *desc = DDSurfaceDesc();
    desc->flags = kDDDescCaps | kDDDescWidth | kDDDescHeight | kDDDescPixelFormat;
    desc->caps = mCaps;
    desc->width = mWidth;
    desc->height = mHeight;
    desc->pitch = mPitch;
    desc->format = mFormat;
    desc->backBufferCount = mBackBuffer ? 1 : 0;
}

DDResult DDSurface::SetColorKey(const DDColorKey* key) {
    if (const DDResult failed = Injected(Op::SetColorKey)) {
        return failed;
    }
    // A null key removes the colour key, and later keyed blits from this surface fail with
    // kDDErrNoColorKey.
    mHasColorKey = key != nullptr;
    mColorKey = key ? *key : DDColorKey();
    return kDDOk;
}

DDResult DDSurface::GetColorKey(DDColorKey* key) const {
    if (!key) {
        return kDDErrInvalidParams;
    }
    if (!mHasColorKey) {
        return kDDErrNoColorKey;
    }
    *key = mColorKey;
    return kDDOk;
}

DDResult DDSurface::GetAttachedSurface(std::uint32_t caps, std::shared_ptr<DDSurface>* out) {
    if (const DDResult failed = Injected(Op::GetAttachedSurface)) {
        return failed;
    }
    if (!out) {
        return kDDErrInvalidParams;
    }
    // Only the back buffer can be asked for, and only on a flipping primary; the caller then
    // shares ownership of it with the primary.
    if (!(caps & kDDCapsBackBuffer) || !mBackBuffer) {
        return kDDErrNotFound;
    }
    *out = mBackBuffer;
    return kDDOk;
}

DDResult DDSurface::SetClipper(std::shared_ptr<DDClipper> clipper) {
    if (const DDResult failed = Injected(Op::SetClipper)) {
        return failed;
    }
    mClipper = std::move(clipper);
    return kDDOk;
}

DDResult DDSurface::SetPalette(std::shared_ptr<DDPalette> palette) {
    if (const DDResult failed = Injected(Op::SetPalette)) {
        return failed;
    }
    // Only 8-bit surfaces take a palette; passing null detaches the current one.
    if (mFormat.bitCount != 8) {
        return kDDErrNotPalettized;
    }
    mPalette = std::move(palette);
    return kDDOk;
}

DDResult DDSurface::GetPalette(std::shared_ptr<DDPalette>* out) const {
    if (!out) {
        return kDDErrInvalidParams;
    }
    if (!mPalette) {
        return kDDErrNoPaletteAttached;
    }
    *out = mPalette;
    return kDDOk;
}

// ---------------------------------------------------------------------------------------------
// The display object

DDResult DDrawCreate(std::shared_ptr<DDraw>* out) {
    // Here the argument check comes before Injected, so a call with a null out pointer is rejected
    // and not counted.
    if (!out) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = Injected(Op::DirectDrawCreate)) {
        return failed;
    }
    out->reset(new DDraw());
    return kDDOk;
}

// The display object copies the config when it is made: its starting mode is the desktop, and its
// video memory total stays fixed for its lifetime.
DDraw::DDraw() : mVideoMemory(std::make_shared<DDVideoMemory>()) {
    const DDConfig config = GetDDConfig();
    mMode = config.desktop;
    mVideoMemory->total = config.videoMemoryBytes;
}

DDraw::~DDraw() = default;

DDResult DDraw::SetCooperativeLevel(WindowId window, std::uint32_t flags) {
    if (const DDResult failed = Injected(Op::SetCooperativeLevel)) {
        return failed;
    }
    const bool normal = (flags & kDDCoopNormal) != 0;
    const bool exclusive = (flags & kDDCoopExclusive) != 0;
    const bool fullScreen = (flags & kDDCoopFullScreen) != 0;
    // Accepted are normal alone, or exclusive together with full screen and without normal.
    // Example: exclusive without full screen makes exclusive != fullScreen and is rejected; no
    // flag at all makes normal equal to (exclusive || fullScreen), both false, and is rejected
    // too.
    if (normal == (exclusive || fullScreen) || exclusive != fullScreen) {
        return kDDErrInvalidParams;
    }
    mCooperativeFlags = flags;
    mWindow = window;
    if (normal) {
        // Leaving exclusive mode returns the mode to the desktop's current size and format.
        mMode = GetDDConfig().desktop;
    }
    return kDDOk;
}

std::vector<DDDisplayMode> DDraw::EnumDisplayModes() const {
    const DDConfig config = GetDDConfig();
    // The configured modes come first, and the desktop modes are appended only when missing.
    std::vector<DDDisplayMode> modes = config.modes;
    // The desktop's own size comes in its own format and in 16 bits: the screen's mode never
    // really changes, and the window covering the desktop shows a picture of either depth.
    const DDDisplayMode desktopModes[] = {
        config.desktop, {config.desktop.width, config.desktop.height, kDDFormat565}};
    for (const DDDisplayMode& wanted : desktopModes) {
        // A mode counts as listed when its size and bit count match, whatever its masks, so a
        // configured mode of that size and depth stands in for the desktop entry.
        const bool listed = std::any_of(modes.begin(), modes.end(), [&](const DDDisplayMode& mode) {
            return mode.width == wanted.width && mode.height == wanted.height &&
                   mode.format.bitCount == wanted.format.bitCount;
        });
        if (!listed) {
            modes.push_back(wanted);
        }
    }
    return modes;
}

DDResult DDraw::SetDisplayMode(int width, int height, int bitCount) {
    if (const DDResult failed = Injected(Op::SetDisplayMode)) {
        return failed;
    }
    if (!(mCooperativeFlags & kDDCoopExclusive)) {
        return kDDErrNoExclusiveMode;
    }
    // Only modes from EnumDisplayModes are accepted, matched by size and bit count; the first
    // match wins and its format becomes the current one.
    for (const DDDisplayMode& mode : EnumDisplayModes()) {
        if (mode.width == width && mode.height == height && int(mode.format.bitCount) == bitCount) {
            mMode = mode;
            return kDDOk;
        }
    }
    return kDDErrInvalidMode;
}

DDResult DDraw::RestoreDisplayMode() {
    // Restores the desktop from the config as it stands now, with no exclusive check and no
    // injected failure.
    mMode = GetDDConfig().desktop;
    return kDDOk;
}

DDResult DDraw::GetDisplayMode(DDSurfaceDesc* desc) const {
    if (const DDResult failed = Injected(Op::GetDisplayMode)) {
        return failed;
    }
    if (!desc) {
        return kDDErrInvalidParams;
    }
    *desc = DDSurfaceDesc();
    desc->flags = kDDDescWidth | kDDDescHeight | kDDDescPixelFormat;
    desc->width = mMode.width;
    desc->height = mMode.height;
    desc->format = mMode.format;
    // Same rounding as a surface's pitch: bytes per row rounded up to a multiple of 4. Example: 5
    // pixels at 24 bits give 15 bytes, rounded up to 16.
    desc->pitch = (mMode.width * int((mMode.format.bitCount + 7) / 8) + 3) & ~3;
    return kDDOk;
}

DDResult DDraw::CreateSurface(const DDSurfaceDesc& desc, std::shared_ptr<DDSurface>* out) {
    if (!out) {
        return kDDErrInvalidParams;
    }
    // The out pointer is cleared before any check, so every failure leaves it empty.
    out->reset();
    if (const DDResult failed = Injected(Op::CreateSurface)) {
        return failed;
    }
    if (!(desc.flags & kDDDescCaps)) {
        return kDDErrInvalidParams;
    }
    const std::uint32_t caps = desc.caps;
    if ((caps & kDDCapsSystemMemory) && (caps & kDDCapsVideoMemory)) {
        return kDDErrInvalidParams;
    }

    if (caps & kDDCapsPrimary) {
        // mPrimary is weak, so once every owner releases the primary, a new one can be made.
        if (mPrimary.lock()) {
            return kDDErrPrimarySurfaceAlreadyExists;
        }
        // A primary takes its size and format from the current display mode, so giving them is an
        // error.
        if (desc.flags & (kDDDescWidth | kDDDescHeight | kDDDescPixelFormat)) {
            return kDDErrInvalidParams;
        }
        const bool flipping = (caps & kDDCapsFlip) != 0;
        if (flipping) {
            // A flipping primary must be complex with exactly one back buffer, and it needs
            // exclusive mode.
            if (!(caps & kDDCapsComplex) || !(desc.flags & kDDDescBackBufferCount) ||
                desc.backBufferCount != 1) {
                return kDDErrInvalidParams;
            }
            if (!(mCooperativeFlags & kDDCoopExclusive)) {
                return kDDErrNoExclusiveMode;
            }
        }
        // The primary and its back buffer are the display's own memory, outside the video
        // memory that surfaces can ask for.
        std::shared_ptr<DDSurface> primary(
            new DDSurface(mMode.width, mMode.height, mMode.format, caps, nullptr, 0));
        // The back buffer inherits only the 3D device bit from the requested caps.
        if (flipping) {
            primary->mBackBuffer.reset(new DDSurface(
                mMode.width, mMode.height, mMode.format,
                kDDCapsBackBuffer | kDDCapsFlip | (caps & kDDCaps3DDevice), nullptr, 0));
        }
        mPrimary = primary;
        *out = std::move(primary);
        return kDDOk;
    }

    const std::uint32_t needed = kDDDescWidth | kDDDescHeight;
    if ((desc.flags & needed) != needed || desc.width <= 0 || desc.height <= 0 ||
        desc.width > kMaxSurfaceSide || desc.height > kMaxSurfaceSide) {
        return kDDErrInvalidParams;
    }
    // Without an explicit format, the surface takes the display mode's format.
    DDPixelFormat format = mMode.format;
    if (desc.flags & kDDDescPixelFormat) {
        const bool texture = (caps & kDDCapsTexture) && IsTextureFormat(desc.format);
        if (!texture && !IsUsableFormat(desc.format)) {
            return kDDErrInvalidPixelFormat;
        }
        format = desc.format;
    }
    std::shared_ptr<DDVideoMemory> videoMemory;
    std::size_t videoBytes = 0;
    if (caps & kDDCapsVideoMemory) {
        // The reserved bytes use the same 4-byte rounded pitch the surface will have. Example: 100
        // x 50 at 16 bits gives pitch 200 and 10000 bytes.
        const std::size_t pitch = (desc.width * std::size_t((format.bitCount + 7) / 8) + 3) & ~3u;
        videoBytes = pitch * std::size_t(desc.height);
        if (!mVideoMemory->Reserve(videoBytes)) {
            return kDDErrOutOfVideoMemory;
        }
        videoMemory = mVideoMemory;
    }
    // The stored caps name exactly one kind of memory: video memory when asked for, system memory
    // otherwise.
    const std::uint32_t memory =
        (caps & kDDCapsVideoMemory) ? kDDCapsVideoMemory : kDDCapsSystemMemory;
    out->reset(new DDSurface(desc.width, desc.height, format,
                             (caps & ~(kDDCapsSystemMemory | kDDCapsVideoMemory)) | memory,
                             std::move(videoMemory), videoBytes));
    return kDDOk;
}

DDResult DDraw::CreateClipper(std::shared_ptr<DDClipper>* out) {
    if (!out) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = Injected(Op::CreateClipper)) {
        return failed;
    }
    *out = std::make_shared<DDClipper>();
    return kDDOk;
}

DDResult DDraw::CreatePalette(const std::uint32_t* entries, std::shared_ptr<DDPalette>* out,
                              bool withAlpha) {
    // Both the out pointer and the 256 entries are required here, even though the palette itself
    // would accept null entries.
    if (!out || !entries) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = Injected(Op::CreatePalette)) {
        return failed;
    }
    *out = std::make_shared<DDPalette>(entries, withAlpha);
    return kDDOk;
}

DDResult DDraw::GetMonitorFrequency(int* hertz) const {
    if (!hertz) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = Injected(Op::GetMonitorFrequency)) {
        return failed;
    }
    const int rate = GetDDConfig().refreshRate;
    // A refresh rate of zero or below in the config means the rate is unknown.
    if (rate <= 0) {
        return kDDErrUnsupported;
    }
    *hertz = rate;
    return kDDOk;
}

DDResult DDraw::GetAvailableVidMem(std::uint32_t caps, std::uint32_t* total,
                                   std::uint32_t* free) const {
    std::uint64_t total64 = 0;
    std::uint64_t free64 = 0;
    // The 32-bit form asks the 64-bit one, so each call is counted and may be made to fail only
    // once.
    const DDResult result = GetAvailableVidMem(caps, &total64, &free64);
    if (DDFailed(result)) {
        return result;
    }
    // Values beyond 32 bits are clamped. Example: a total of 6 GiB reports 0xFFFFFFFF rather than
    // the wrapped 2 GiB.
    constexpr std::uint64_t kLargest = 0xFFFFFFFFu;
    if (total) {
        *total = std::uint32_t(std::min(total64, kLargest));
    }
    if (free) {
        *free = std::uint32_t(std::min(free64, kLargest));
    }
    return kDDOk;
}

DDResult DDraw::GetAvailableVidMem(std::uint32_t /*caps*/, std::uint64_t* total,
                                   std::uint64_t* free) const {
    if (const DDResult failed = Injected(Op::GetAvailableVidMem)) {
        return failed;
    }
    // Reading total and used under the pool's lock gives a consistent pair, and Reserve keeps used
    // at or below total, so the difference cannot wrap.
    std::lock_guard lock(mVideoMemory->mutex);
    if (total) {
        *total = mVideoMemory->total;
    }
    if (free) {
        *free = mVideoMemory->total - mVideoMemory->used;
    }
    return kDDOk;
}

DDResult DDraw::GetDeviceIdentifier(DDDeviceIdentity* identity) const {
    if (!identity) {
        return kDDErrInvalidParams;
    }
    if (const DDResult failed = Injected(Op::GetDeviceIdentifier)) {
        return failed;
    }
    *identity = GetDDConfig().identity;
    return kDDOk;
}

DDResult DDraw::FlipToGDISurface() {
    // Does no work beyond counting the call and answering an injected failure, if any.
    return Injected(Op::FlipToGDISurface);
}

}  // namespace Plat
