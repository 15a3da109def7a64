// Mouse cursors: the system's shapes, the program's two hand cursors drawn from 32x32 masks
// (black outline on white, transparent elsewhere), and showing or hiding the cursor. Cursors are
// applied on the main thread; a cursor must live as long as it may be shown.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

namespace Plat {

enum class SystemCursor { Arrow, IBeam, Wait, No, SizeAll, SizeNESW, SizeNS, SizeNWSE, SizeWE };
enum class CursorPixel { Transparent, Black, White };

class Cursor {
public:
    // A cursor drawn as text rows of equal length: 'X' black, '.' white, anything else
    // transparent. Null when the rows are empty or uneven, or the hot spot lies outside.
    static std::unique_ptr<Cursor> FromArt(const std::vector<std::string_view>& rows, int hotX,
                                           int hotY);
    static std::unique_ptr<Cursor> FromSystem(SystemCursor shape);
    // The pointing hand, hot spot (11, 4) at the tip of the raised index finger.
    static std::unique_ptr<Cursor> PointingHand();
    // The open hand for dragging, hot spot (15, 10).
    static std::unique_ptr<Cursor> OpenHand();
    ~Cursor();
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    int HotX() const { return mHotX; }
    int HotY() const { return mHotY; }
    // The mask's pixel; transparent outside and for system cursors.
    CursorPixel PixelAt(int x, int y) const;
    bool IsSystem() const { return mSystem; }
    SystemCursor Shape() const { return mShape; }
    // Whether the desktop made a cursor of it (the headless driver makes none).
    bool HasNative() const { return mNative != nullptr; }
    void* Native() const { return mNative; }

private:
    Cursor() = default;

    int mWidth = 0;
    int mHeight = 0;
    int mHotX = 0;
    int mHotY = 0;
    std::vector<CursorPixel> mPixels;
    bool mSystem = false;
    SystemCursor mShape = SystemCursor::Arrow;
    void* mNative = nullptr;
};

// Makes the cursor the one shown over our windows; null shows the arrow.
void SetCursor(const Cursor* cursor);
void ShowCursor(bool shown);
// What was last asked for, as applied on the main thread.
const Cursor* CurrentCursor();
bool CursorShown();

}  // namespace Plat
