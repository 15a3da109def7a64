// The interactive widget every control, dialog and screen derives from: visibility, disabled
// state, keyboard focus with the Tab chain, mouse-over and mouse-down state, a colour table,
// insets, and the event operations the widget manager calls. The base reacts to almost nothing;
// the engine's widgets override what they need.
#pragma once

#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/widgets/WidgetContainer.h"

namespace Zest {

class Image;

struct Insets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Click codes of mouse presses and releases.
enum MouseClickCode : int {
    kClickLeft = 1,
    kClickLeftDouble = 2,
    kClickRight = -1,
    kClickRightDouble = -2,
    kClickMiddle = 3,
};

class Widget : public WidgetContainer {
public:
    Widget() = default;
    ~Widget() override;

    virtual void ZOrderChanged();
    virtual void SetVisible(bool visible);
    // Replace the colour table by count entries of {r, g, b, a} (or {r, g, b} with alpha 255).
    virtual void SetColors4(const int (*colors)[4], int count);
    virtual void SetColors3(const int (*colors)[3], int count);
    // Grows the table with opaque black when needed. A negative index is ignored.
    virtual void SetColor(int index, const Color& color);
    virtual Color GetColorOr(int index, const Color& defaultColor);
    virtual Color GetColor(int index);
    virtual void SetDisabled(bool disabled);
    virtual void ShowFinger(bool on);
    virtual void ResizeRect(const Rect& rect);
    virtual void Resize(int x, int y, int width, int height);
    virtual void Move(int x, int y);
    virtual bool WantsFocus();
    virtual void DrawOverlayPriority(Graphics& graphics, int priority);
    virtual void DrawOverlay(Graphics& graphics);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t character);
    // Tab moves the focus along the Tab chain (Shift+Tab backwards).
    virtual void KeyDown(int vk);
    virtual void KeyUp(int vk);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    // button: 0 left, 1 right, 2 middle.
    virtual void MouseButtonDown(int x, int y, int button, int clickCount);
    // Translates the click code into MouseButtonDown.
    virtual void MouseDown(int x, int y, int clickCode);
    virtual void MouseButtonUp(int x, int y, int button, int clickCount);
    // MouseUpAt, then MouseButtonUp with the click code translated.
    virtual void MouseUp(int x, int y, int clickCode);
    virtual void MouseUpAt(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int notches);
    virtual bool IsPointVisible(int x, int y);
    // The text centred on the widget's width at baseline y, first in the shadow colour at the
    // offset, then in the text colour; answers the rectangle covering both.
    virtual Rect WriteCenteredLineShadowed(Graphics& graphics, int y, const std::wstring& text,
                                           const Color& textColor, const Color& shadowColor,
                                           int shadowOffsetX, int shadowOffsetY);
    // The text centred on the widget's width at baseline y with the context's font and colour;
    // answers the rectangle it covers. Without a font nothing is drawn.
    virtual Rect WriteCenteredLine(Graphics& graphics, int y, const std::wstring& text);
    // Graphics::WriteString with colour tags honoured for this call, whatever the context says.
    virtual int WriteColoredString(Graphics& graphics, const std::wstring& text, int x, int y,
                                   int width = -1, int justification = -1, bool drawString = true,
                                   int offset = 0, int length = -1, int restoreColor = -1);
    // Graphics::WriteWordWrapped with colour tags honoured for this call; answers the height.
    virtual int WriteWordWrapped(Graphics& graphics, const Rect& rect, const std::wstring& text,
                                 int lineSpacing = -1, int justification = -1,
                                 int* maxWidth = nullptr, int maxChars = -1,
                                 int* lastWidth = nullptr);
    virtual int GetWordWrappedHeight(Graphics& graphics, int width, const std::wstring& text,
                                     int lineSpacing = -1);
    // Number of decimal digits of n, ignoring its sign (1 for 0).
    virtual int GetNumDigits(int n);
    // Draws n digit by digit from a strip holding the ten digits 0-9 side by side. The strip
    // has no sign, so a negative n shows its magnitude.
    virtual void WriteNumberFromStrip(Graphics& graphics, int n, int x, int y, Image* strip,
                                      int spacing);
    // x, y in the parent's coordinates.
    virtual bool Contains(int x, int y);
    virtual Rect GetInsetRect();

    // The widget's rectangle in screen coordinates.
    Rect GetAbsRect();

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mInsets;
    bool mShowFingerOnHover = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;

private:
    template <int Channels>
    void SetColorTable(const int (*colors)[Channels], int count);
};

}  // namespace Zest
