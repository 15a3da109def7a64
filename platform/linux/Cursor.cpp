/*
 * Builds mouse cursors either from 32-by-32 character art or from SDL system shapes, and keeps
 * track of which cursor is requested and whether it is shown. Art cursors keep their own pixel
 * grid, so PixelAt works even when SDL video is not ready and no native cursor could be made.
 * SetCursor and ShowCursor store the request in atomics at once and apply it through
 * RunOnMainThread. The queued task reads the atomics when it runs, so it applies the latest
 * request. Destroying a cursor clears the request if that cursor was the current one.
 */
#include "platform/Cursor.h"

#include <SDL.h>

#include <atomic>

#include "platform/MainThread.h"
#include "platform/linux/SdlInternal.h"

namespace Plat {
namespace {

// Both art tables hold exactly this many rows, which is the array length Rows accepts, and every
// row string is also 32 characters wide.
constexpr int kCursorSize = 32;

// As FromArt reads it, 'X' is black, '.' is white and a space is transparent. The hot spot that
// PointingHand passes, column 11 of row 4, is the left 'X' at the fingertip.
constexpr const char* kPointingHand[kCursorSize] = {
    "                                ", "                                ",
    "                                ", "                                ",
    "           XX                   ", "          X..X                  ",
    "          X..X                  ", "          X..X                  ",
    "          X..X                  ", "          X..XXX                ",
    "          X..X..XXX             ", "          X..X..X..XX           ",
    "          X..X..X..X.X          ", "       XX X..X..X..X..X         ",
    "      X..XX........X..X         ", "      X...X...........X         ",
    "       X..X...........X         ", "        X.............X         ",
    "        X.............X         ", "         X............X         ",
    "         X...........X          ", "          X..........X          ",
    "          X..........X          ", "           X........X           ",
    "           X........X           ", "           XXXXXXXXXX           ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

constexpr const char* kOpenHand[kCursorSize] = {
    "                                ", "                                ",
    "                                ", "             XX  XX             ",
    "          XXX..XX..XX           ", "         X..X..X..X..X          ",
    "         X..X..X..X..X          ", "         X..X..X..X..X          ",
    "         X..X..X..X..X          ", "     XX  X..X..X..X..X          ",
    "    X..X X..X..X..X..X          ", "    X...XX...........X          ",
    "     X...X...........X          ", "      X..............X          ",
    "      X..............X          ", "       X.............X          ",
    "       X............X           ", "        X...........X           ",
    "        X...........X           ", "         X.........X            ",
    "         X.........X            ", "         XXXXXXXXXXX            ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
    "                                ", "                                ",
};

// Pairs a platform cursor shape with the SDL shape that FromSystem asks SDL for.
struct SystemShape {
    SystemCursor shape;
    SDL_SystemCursor sdl;
};
// FromSystem scans this table in a linear search, so a SystemCursor value that is not listed here
// gets no native cursor.
constexpr SystemShape kSystemShapes[] = {
    {SystemCursor::Arrow, SDL_SYSTEM_CURSOR_ARROW},
    {SystemCursor::IBeam, SDL_SYSTEM_CURSOR_IBEAM},
    {SystemCursor::Wait, SDL_SYSTEM_CURSOR_WAIT},
    {SystemCursor::No, SDL_SYSTEM_CURSOR_NO},
    {SystemCursor::SizeAll, SDL_SYSTEM_CURSOR_SIZEALL},
    {SystemCursor::SizeNESW, SDL_SYSTEM_CURSOR_SIZENESW},
    {SystemCursor::SizeNS, SDL_SYSTEM_CURSOR_SIZENS},
    {SystemCursor::SizeNWSE, SDL_SYSTEM_CURSOR_SIZENWSE},
    {SystemCursor::SizeWE, SDL_SYSTEM_CURSOR_SIZEWE},
};

// Holds the cursor last passed to SetCursor; null means SDL's default cursor. It is read again on
// the main thread when the queued change runs.
std::atomic<const Cursor*> gCurrent{nullptr};
// Starts true. ShowCursor stores the wanted state here before it queues the SDL call.
std::atomic<bool> gShown{true};

std::vector<std::string_view> Rows(const char* const (&art)[kCursorSize]) {
    return std::vector<std::string_view>(std::begin(art), std::end(art));
}

// SDL wants one bit per pixel, rows padded to whole bytes, most significant bit first:
// data 1 + mask 1 is black, data 0 + mask 1 white, mask 0 transparent.
SDL_Cursor* MakeNative(const std::vector<CursorPixel>& pixels, int width, int height, int hotX,
                       int hotY) {
    if (!Internal::VideoReady()) {
        return nullptr;
    }
    // Each row is padded to whole bytes: a 32-pixel row takes 4 bytes, and pixel x = 9 lands in
    // byte 1 under bit 0x40.
    const int stride = (width + 7) / 8;
    std::vector<Uint8> data(static_cast<size_t>(stride * height), 0);
    std::vector<Uint8> mask(data.size(), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const CursorPixel pixel = pixels[static_cast<size_t>(y * width + x)];
            const size_t byte = static_cast<size_t>(y * stride + x / 8);
            const Uint8 bit = static_cast<Uint8>(0x80 >> (x % 8));
            if (pixel != CursorPixel::Transparent) {
                mask[byte] |= bit;
            }
            if (pixel == CursorPixel::Black) {
                data[byte] |= bit;
            }
        }
    }
    // The width passed is the padded width; padding columns have mask 0 and so stay transparent.
    return SDL_CreateCursor(data.data(), mask.data(), stride * 8, height, hotX, hotY);
}

}  // namespace

std::unique_ptr<Cursor> Cursor::FromArt(const std::vector<std::string_view>& rows, int hotX,
                                        int hotY) {
    // The first row fixes the width that every other row must match, so an empty list or an empty
    // first row gives no cursor.
    if (rows.empty() || rows.front().empty()) {
        return nullptr;
    }
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    // The hot spot must lie on the grid; a hot spot outside it gives no cursor.
    if (hotX < 0 || hotY < 0 || hotX >= width || hotY >= height) {
        return nullptr;
    }
    std::unique_ptr<Cursor> cursor(new Cursor());
    for (std::string_view row : rows) {
        // A row of a different width ends the call with null, and the cursor built so far is freed
        // by the unique_ptr.
        if (static_cast<int>(row.size()) != width) {
            return nullptr;
        }
        for (char c : row) {
            cursor->mPixels.push_back(c == 'X'   ? CursorPixel::Black
                                      : c == '.' ? CursorPixel::White
                                                 : CursorPixel::Transparent);
        }
    }
    cursor->mWidth = width;
    cursor->mHeight = height;
    cursor->mHotX = hotX;
    cursor->mHotY = hotY;
    // The pixels are kept even when MakeNative returns null because video is not ready. HasNative
    // is then false, and SetCursor falls back to SDL's default cursor.
    cursor->mNative = MakeNative(cursor->mPixels, width, height, hotX, hotY);
    return cursor;
}

std::unique_ptr<Cursor> Cursor::FromSystem(SystemCursor shape) {
    std::unique_ptr<Cursor> cursor(new Cursor());
    cursor->mSystem = true;
    cursor->mShape = shape;
    // Without video the cursor still records its shape, but no native cursor is created for it.
    if (!Internal::VideoReady()) {
        return cursor;
    }
    for (const SystemShape& entry : kSystemShapes) {
        if (entry.shape == shape) {
            cursor->mNative = SDL_CreateSystemCursor(entry.sdl);
        }
    }
    return cursor;
}

std::unique_ptr<Cursor> Cursor::PointingHand() {
    return FromArt(Rows(kPointingHand), 11, 4);
}

std::unique_ptr<Cursor> Cursor::OpenHand() {
    return FromArt(Rows(kOpenHand), 15, 10);
}

Cursor::~Cursor() {
    // A cursor going away must not stay the one asked for.
    const Cursor* self = this;
    // The compare-exchange clears the request only if it still points at this cursor, so
    // destroying any other cursor leaves the request alone.
    gCurrent.compare_exchange_strong(self, nullptr);
    if (mNative != nullptr) {
        SDL_FreeCursor(static_cast<SDL_Cursor*>(mNative));
    }
}

CursorPixel Cursor::PixelAt(int x, int y) const {
    // Coordinates off the grid read as transparent, so callers may probe freely.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight) {
        return CursorPixel::Transparent;
    }
    return mPixels[static_cast<size_t>(y * mWidth + x)];
}

void SetCursor(const Cursor* cursor) {
    // The pointer is stored first and the task reads it when it runs. When several calls are
    // queued, each task applies whatever was stored last.
    gCurrent.store(cursor);
    RunOnMainThread([] {
        if (!Internal::VideoReady()) {
            return;
        }
        const Cursor* current = gCurrent.load();
        // A null request, or a cursor without a native handle, shows SDL's default cursor.
        if (current != nullptr && current->HasNative()) {
            SDL_SetCursor(static_cast<SDL_Cursor*>(current->Native()));
        } else {
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
    });
}

void ShowCursor(bool shown) {
    gShown.store(shown);
    // As with SetCursor, the task applies the latest stored state, not the value this call passed.
    RunOnMainThread([] {
        if (Internal::VideoReady()) {
            SDL_ShowCursor(gShown.load() ? SDL_ENABLE : SDL_DISABLE);
        }
    });
}

const Cursor* CurrentCursor() {
    return gCurrent.load();
}

bool CursorShown() {
    return gShown.load();
}

}  // namespace Plat
