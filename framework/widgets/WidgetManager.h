// The root of the widget tree and the one place where input, updates and drawing enter it:
// which widget is under the mouse, which holds the mouse capture while a button is down, which
// has the keyboard focus, which are shut off by modal layers, and which top-level widgets must
// be drawn again.
#pragma once

#include <array>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetHost.h"

namespace Zest {

class Image;

struct ModalLayer {
    Widget* modalWidget = nullptr;
    Widget* savedBaseModalWidget = nullptr;
    Widget* savedFocusWidget = nullptr;
    WidgetFlagsMod savedBelowModalFlagsMod;
};

class WidgetManager : public WidgetContainer {
public:
    static constexpr int kNumKeys = 255;
    // Mouse buttons as bits of mDownButtons and mActualDownButtons.
    static constexpr int kButtonLeft = 1;
    static constexpr int kButtonRight = 2;
    static constexpr int kButtonMiddle = 4;

    explicit WidgetManager(WidgetHost* app);
    ~WidgetManager() override;

    void DisableWidget(WidgetContainer* widget) override;
    void SetFocus(Widget* widget) override;

    // Sets the manager's size from the drawing area and keeps both rectangles for RemapMouse.
    void SetMouseMapping(const Rect& drawArea, const Rect& windowArea);
    // Window coordinates to application coordinates.
    void RemapMouse(int& x, int& y) const;

    bool MouseMove(int x, int y);
    bool MouseDrag(int x, int y);
    bool MouseDown(int x, int y, int clickCode);
    bool MouseUp(int x, int y, int clickCode);
    bool MouseExit(int x, int y);
    bool MouseWheel(int notches);
    bool KeyDown(int vk);
    bool KeyUp(int vk);
    bool KeyChar(wchar_t character);
    // The application gained or lost the input focus.
    void GotFocus();
    void LostFocus();
    void ReleaseAllButtons();
    // Sends the releases of the buttons in mask (1 left, 2 right, 4 middle) to the widget.
    void ReleaseMouseButtons(Widget* widget, int mask);

    void PushModal(Widget* widget);
    void PushModalWithFlags(Widget* widget, const WidgetFlagsMod& belowFlagsMod);
    void PopModal(Widget* widget);
    void SetBaseModal(Widget* widget, const WidgetFlagsMod& belowFlagsMod);
    // Drops every saved reference of the modal layers to a widget leaving the tree.
    void ForgetInModalLayers(WidgetContainer* widget);

    Widget* GetAnyWidgetAt(int x, int y, int* localX, int* localY);
    // As GetAnyWidgetAt, but a disabled widget answers null (and hides what lies below it).
    Widget* GetWidgetAt(int x, int y, int* localX, int* localY);
    // Re-evaluates hover at the given position.
    void MousePosition(int x, int y);
    // Re-evaluates hover after the tree changed under a still mouse.
    void RehupMouse();

    WidgetWalkFlags CalcFlags() const;
    // One update walk; answers whether anything was ever marked dirty.
    bool UpdateFrame();
    bool UpdateFrameF(float fraction);
    // Draws the top-level widgets marked dirty into the screen image, then the application's
    // overlay; answers whether a widget was drawn. Without a screen image nothing happens.
    bool DrawScreen(WidgetHost* app);

    WidgetHost* mApp;
    Image* mScreenImage = nullptr;
    bool mHasAppFocus = true;
    Widget* mFocusWidget = nullptr;
    Widget* mDownWidget = nullptr;
    Widget* mOverWidget = nullptr;
    Widget* mBaseModalWidget = nullptr;
    WidgetFlagsMod mBelowModalFlagsMod;
    WidgetFlagsMod mDefaultModalFlagsMod{0, kWidgetFlagMouse | kWidgetFlagKeyboard};
    std::vector<ModalLayer> mModalLayers;
    Rect mDrawArea;
    Rect mWindowArea;
    bool mMouseIn = false;
    int mLastMouseX = 0;
    int mLastMouseY = 0;
    int mDownButtons = 0;
    int mActualDownButtons = 0;
    int mLastInputUpdate = 0;
    std::array<bool, kNumKeys> mKeyDown{};
    int mLastDownButtonId = 0;
    int mWidgetFlags = kWidgetFlagUpdate | kWidgetFlagDraw | kWidgetFlagClip | kWidgetFlagMouse |
                       kWidgetFlagKeyboard;

private:
    void RecordInput() { mLastInputUpdate = mUpdateCount; }
    void EnterWidget(Widget* widget);
    void LeaveWidget(Widget* widget);
    // Clears mOverWidget and sends the leave to the widget that had it.
    void ClearOver();
    bool IsKeyHeld(int vk) const { return mKeyDown[vk]; }
};

}  // namespace Zest
