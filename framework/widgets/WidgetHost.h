// The few services the widget manager needs from the application that owns it. The application
// object implements this; the manager holds a pointer to it that may be null (then the manager
// draws no overlay, never locks a surface and leaves the cursor alone).
#pragma once

namespace Zest {

class Graphics;
class Image;

class WidgetHost {
public:
    // Cursor kinds handed to SetCursor.
    static constexpr int kCursorArrow = 0;
    static constexpr int kCursorHand = 1;

    virtual ~WidgetHost() = default;

    // Shows the given cursor kind (a widget with a hand-on-hover asks for the hand).
    virtual void SetCursor(int kind) = 0;
    // True while drawing goes through 3D acceleration: the manager then asks for linear
    // blending instead of fast stretching when it draws the screen.
    virtual bool Is3DAccelerated() = 0;
    // Draws the application's overlay (the cursor, for instance) over a drawn screen. The
    // context is translated to the drawing area's origin.
    virtual void DrawOverlay(Graphics& graphics) = 0;
    // Locks the screen image's pixels for the whole of one screen drawing when the image lives
    // in a display surface. Answers whether a lock was taken; only then is UnlockScreenImage
    // called afterwards.
    virtual bool LockScreenImage(Image* screenImage) = 0;
    virtual void UnlockScreenImage(Image* screenImage) = 0;
};

}  // namespace Zest
