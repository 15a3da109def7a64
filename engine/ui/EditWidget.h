// The kit's single-line text field, used for typing a player name: a blinking caret, a
// selection made with Shift, the mouse or a double click, word-wise moves with Control,
// clipboard cut, copy and paste, one-step undo with consecutive edits grouped, horizontal
// scrolling, a hard limit of kMaxChars characters and an optional smaller maximum set by the
// screen. The text is drawn in three layers over one of two backgrounds, with a highlight colour
// behind the selection and the caret. Enter and Escape are handed on to the screen that holds
// the field's dialog. Without a normal font the field takes no typing.
//
// Keys arrive as virtual keys (KeyDown) and characters (KeyChar): Ctrl+C, X, V and Z come as
// the characters 3, 24, 22 and 26. Shift and Control are read from the widget manager.
//
// The element (type "kcedit"), besides the common attributes:
//
//   hilite_color           background of the selection and caret, hexadecimal 0xAARRGGBB
//                          (opaque black)
//   textattr "normal", "stroke", "shadow"   layers 2, 1, 0: `color`, `hcolor` (the text colour
//                          inside the selection and caret; `color` when missing), `font`
//   texture "normal", "disabled"   background when enabled and disabled
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/ui/CandyWidget.h"
#include "engine/ui/TextLayers.h"

class KCClipboard;
class KCImageHandle;

class KCEditWidget : public KCCandyWidget {
public:
    static constexpr int kLayerCount = 3;
    // The field never holds more characters than this.
    static constexpr int kMaxChars = 15;
    // Updates between two changes of the caret's blink phase, less one.
    static constexpr int kBlinkPeriod = 40;

    explicit KCEditWidget(KCCandyWidget* parent);
    ~KCEditWidget() override;

    // One key (key code, character 0) or one character (key code 0).
    virtual void ProcessKey(int key, wchar_t character);
    // Selects the word around the cursor.
    virtual void SelectWord();
    virtual void LoadFromXml(XmlNode node);
    // Background 0 (enabled) or 1 (disabled) shows the image with that source rectangle.
    virtual void SetImage(int index, const KCImageHandle& handle, const Zest::Rect& sourceRect);
    virtual void SetImageBoth(const KCImageHandle& handle);
    // Layers 0 shadow, 1 stroke, 2 normal; others are ignored.
    virtual void SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                             const Zest::Color& highlightColor);
    // The whole new text selected, the cursor at its end.
    virtual void SetText(const std::wstring& text, bool resetScroll);
    virtual bool IsWordChar(wchar_t c);
    // The cursor position nearest to x.
    virtual int PositionFromPoint(int x, int y);
    // Scrolls until the cursor shows, by 10 characters at a time when fast, else by 1.
    virtual void ScrollToCursor(bool fast);

    void MarkDirty() override;
    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void Resize(int x, int y, int width, int height) override;
    bool WantsFocus() override { return true; }
    void GotFocus() override;
    void LostFocus() override;
    void KeyChar(wchar_t character) override;
    void KeyDown(int vk) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    void MouseDrag(int x, int y) override;
    void MouseUpAt(int, int) override {}
    void Activate() override;
    void Deactivate() override;

    // Where copies and cuts go and pastes come from; the desktop's clipboard by default.
    void SetClipboard(KCClipboard* clipboard) { mClipboard = clipboard; }

    const std::wstring& GetText() const { return mText; }
    int GetCursor() const { return mCursor; }
    int GetAnchor() const { return mAnchor; }
    int GetScroll() const { return mScroll; }
    bool IsCaretShown() const { return mCaretShown; }
    bool HasSelection() const { return mAnchor != -1 && mAnchor != mCursor; }
    // The selected part; empty without a selection.
    std::wstring GetSelectedText() const;
    const KCTextCache& GetCache() const { return mCache; }

    // -1 for none; screens set it (the player-name field takes 12).
    int mMaxLength = -1;
    Zest::Color mHighlightColor = Zest::Color(0, 0, 0, 255);

private:
    // Whether the widget manager sees the key held.
    bool IsKeyHeld(int vk) const;
    Zest::Font* NormalFont() const { return mLayers[kTextLayerNormal].mFont; }
    // The width of text[from, to) in the normal font; 0 without one.
    int TextWidth(int from, int to) const;
    int SelectionStart() const;
    int SelectionEnd() const;
    // Removes the selection, the cursor at its start.
    void EraseSelection();
    // The character edits of ProcessKey; true when the text changed as an undo step.
    bool Paste();
    void Undo();
    bool Backspace();
    bool Delete();
    void MoveLeft(bool shift, bool control);
    void MoveRight(bool shift, bool control);
    // False when the character cannot be typed.
    bool Type(wchar_t character, bool& changed);
    void PassToGrandparent(int key);
    void RenderText(Zest::MemoryImage& image);
    void DrawLayers(Zest::Graphics& graphics, bool highlight);

    std::wstring mText;
    std::array<KCTextLayer, kLayerCount> mLayers;
    std::array<std::unique_ptr<KCTexture>, 2> mBackgrounds;
    KCTextCache mCache;
    bool mCaretShown = false;
    bool mDoubleClickPending = false;
    int mCursor = 0;
    int mAnchor = -1;
    int mBlinkCount = 0;
    int mScroll = 0;
    std::wstring mUndoText;
    int mUndoCursor = 0;
    int mUndoAnchor = 0;
    int mLastEdit = 0;
    KCClipboard* mClipboard;
};
