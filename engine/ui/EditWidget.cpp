/*
 * Edits one line of wide text with a caret, a selection between an anchor and the caret, a
 * one-step undo, clipboard copy, cut and paste, and scrolling by whole characters. Key-downs and
 * typed characters both go through ProcessKey. It takes a snapshot, applies one action, cuts the
 * text to the length limits, clamps the caret and scrolls it into view. The snapshot becomes the
 * undo state only when the action reports a change. Drawing paints a background texture and then a
 * cached image of the text layers, with the caret or selection band in the highlight colour.
 */
#include "engine/ui/EditWidget.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/CursorManager.h"
#include "engine/core/EngineGlobals.h"
#include "engine/core/Texture.h"
#include "engine/ui/Clipboard.h"
#include "engine/ui/UiServices.h"
#include "framework/app/Strings.h"
#include "framework/fonts/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Keys.h"

namespace {

namespace Key = Plat::Key;

// The control characters of Control with the letters C, V, X and Z.
constexpr wchar_t kCopy = 3;
constexpr wchar_t kPaste = 22;
constexpr wchar_t kCut = 24;
constexpr wchar_t kUndo = 26;
// Key-downs of the letters A to Y also arrive as characters; only those are typed.
constexpr int kFirstLetterKey = 'A';
constexpr int kLastLetterKey = 'Y';
// The text is inset this far on each side of the field.
constexpr int kInset = 4;
constexpr int kCaretWidth = 2;
// A paste that would make the text longer than this inserts nothing.
constexpr int kPasteLimit = 14;

constexpr const char* kBackgroundIds[] = {"normal", "disabled"};

void SetCursorMode(const char* mode) {
    if (gUiServices != nullptr && gUiServices->mCursors != nullptr) {
        gUiServices->mCursors->SetMode(mode);
    }
}

}  // namespace

KCEditWidget::KCEditWidget(KCCandyWidget* parent)
    : KCCandyWidget(parent), mClipboard(&GetSystemClipboard()) {}

KCEditWidget::~KCEditWidget() = default;

// mKeyDown is the manager's table of held keys, indexed by virtual-key code; without a manager, no
// modifier counts as held.
bool KCEditWidget::IsKeyHeld(int vk) const {
    return mManager != nullptr && mManager->mKeyDown[vk];
}

// Both ends are clamped into the text, and `to` is never placed before `from`; e.g. from 3 and to
// 1 on a 5-character text measures nothing and returns 0.
int KCEditWidget::TextWidth(int from, int to) const {
    Zest::Font* font = NormalFont();
    const int length = static_cast<int>(mText.size());
    from = std::clamp(from, 0, length);
    to = std::clamp(to, from, length);
    if (font == nullptr || from == to) {
        return 0;
    }
    return font->StringWidth(mText.substr(from, to - from));
}

// The anchor and caret may lie in either order; the smaller one is the start, clamped into the
// text.
int KCEditWidget::SelectionStart() const {
    return std::clamp(std::min(mAnchor, mCursor), 0, static_cast<int>(mText.size()));
}

int KCEditWidget::SelectionEnd() const {
    return std::clamp(std::max(mAnchor, mCursor), 0, static_cast<int>(mText.size()));
}

std::wstring KCEditWidget::GetSelectedText() const {
    if (!HasSelection()) {
        return {};
    }
    return mText.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void KCEditWidget::EraseSelection() {
    const int start = SelectionStart();
    mText.erase(start, SelectionEnd() - start);
    mCursor = start;
    mAnchor = -1;
}

// Latin letters, digits, underscore and the code points 0x410 to 0x44F count as word characters
// for Control-arrow moves and double-click selection.
bool KCEditWidget::IsWordChar(wchar_t c) {
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') ||
           c == L'_' || (c >= 0x410 && c <= 0x44F);
}

void KCEditWidget::PassToGrandparent(int key) {
    // The field hands the key to the screen holding its dialog; a field placed higher up has
    // no such screen, and the key goes nowhere.
    KCCandyWidget* parent = GetParentWidget();
    KCCandyWidget* grandparent = parent != nullptr ? parent->GetParentWidget() : nullptr;
    if (grandparent != nullptr) {
        grandparent->KeyDown(key);
    }
}

bool KCEditWidget::Paste() {
    // The narrow clipboard text is widened first. The paste stops at the first line break and
    // drops characters to which the normal font gives no width, so "ab", a newline, then "cd"
    // pastes as "ab".
    const std::wstring clipboard = Zest::ToWideString(mClipboard->GetText());
    if (clipboard.empty() || NormalFont() == nullptr) {
        return false;
    }
    std::wstring kept;
    for (const wchar_t c : clipboard) {
        if (c == L'\r' || c == L'\n') {
            break;
        }
        if (NormalFont()->CharWidth(c) > 0) {
            kept += c;
        }
    }
    const int count = static_cast<int>(kept.size());
    // Over a selection, the kept text replaces the selection with no length check, and ProcessKey
    // cuts the result afterwards. Without a selection, the text is inserted only if the whole
    // result fits kPasteLimit: 10 characters plus 5 pasted gives 15, so nothing is inserted.
    if (HasSelection()) {
        EraseSelection();
        mText.insert(mCursor, kept);
    } else if (static_cast<int>(mText.size()) + count <= kPasteLimit) {
        mText.insert(std::clamp(mCursor, 0, static_cast<int>(mText.size())), kept);
    }
    mCursor += count;
    return true;
}

void KCEditWidget::Undo() {
    // Swapping with the saved copy instead of overwriting it lets a second undo restore what the
    // first one took back.
    std::swap(mText, mUndoText);
    std::swap(mCursor, mUndoCursor);
    std::swap(mAnchor, mUndoAnchor);
    mLastEdit = -1;
}

bool KCEditWidget::Backspace() {
    if (mText.empty()) {
        return false;
    }
    if (HasSelection()) {
        EraseSelection();
        return true;
    }
    // mLastEdit is set so that the next Backspace, one place to the left, finds its old caret
    // equal to mLastEdit + 1 and reports no change. Erasing from caret 5 and then from caret 4
    // keeps the snapshot taken before the first erase, so one undo restores both characters.
    const int oldCursor = mCursor;
    if (mCursor > 0 && mCursor <= static_cast<int>(mText.size())) {
        mText.erase(mCursor - 1, 1);
    }
    --mCursor;
    mAnchor = -1;
    const bool changed = oldCursor != mLastEdit + 1;
    mLastEdit = oldCursor - 2;
    return changed;
}

bool KCEditWidget::Delete() {
    if (mText.empty()) {
        return false;
    }
    if (HasSelection()) {
        EraseSelection();
        return true;
    }
    if (mCursor < 0 || mCursor >= static_cast<int>(mText.size())) {
        return false;
    }
    mText.erase(mCursor, 1);
    // Repeated Delete presses at the same caret report a change only the first time, so a run of
    // deletions is undone in one step.
    const bool changed = mCursor != mLastEdit;
    mLastEdit = mCursor;
    return changed;
}

void KCEditWidget::MoveLeft(bool shift, bool control) {
    // With Control, the caret skips the non-word characters to its left and then the word before
    // them, landing at the start of that word; in "ab cd" with the caret at 5 it stops at 3.
    if (control) {
        while (mCursor > 0 && !IsWordChar(mText[mCursor - 1])) {
            --mCursor;
        }
        while (mCursor > 0 && IsWordChar(mText[mCursor - 1])) {
            --mCursor;
        }
        return;
    }
    // Shift moves the caret and extends the selection from the anchor ProcessKey set; without
    // Shift, an existing selection collapses to its start.
    if (shift || !HasSelection()) {
        --mCursor;
    } else {
        mCursor = SelectionStart();
    }
}

void KCEditWidget::MoveRight(bool shift, bool control) {
    const int last = static_cast<int>(mText.size()) - 1;
    if (control) {
        while (mCursor >= 0 && mCursor < last && IsWordChar(mText[mCursor + 1])) {
            ++mCursor;
        }
        while (mCursor >= 0 && mCursor < last && !IsWordChar(mText[mCursor + 1])) {
            ++mCursor;
        }
    }
    // Without Shift, an existing selection collapses to its end instead of the caret stepping
    // right.
    if (shift || !HasSelection()) {
        ++mCursor;
    } else {
        mCursor = SelectionEnd();
    }
}

bool KCEditWidget::Type(wchar_t character, bool& changed) {
    Zest::Font* font = NormalFont();
    // Control characters (codes 31 and below) and characters that the normal font draws with no
    // width are refused, and ProcessKey then keeps the selection.
    if (character <= 31 || font == nullptr || font->StringWidth(std::wstring(1, character)) <= 0) {
        return false;
    }
    // Typing over a selection replaces it and is always recorded as a new undo step; this branch
    // does no kMaxChars check, and ProcessKey cuts any overflow.
    if (HasSelection()) {
        EraseSelection();
        mText.insert(mText.begin() + mCursor, character);
        changed = true;
    } else {
        if (static_cast<int>(mText.size()) < kMaxChars) {
            mText.insert(mText.begin() + std::clamp(mCursor, 0, static_cast<int>(mText.size())),
                         character);
        }
        // This merges a run of typing into one undo step. With the caret at 3 and mLastEdit at -1,
        // typing 'a' reports a change and sets mLastEdit to 3. Typing 'b' at caret 4 then matches
        // 3 + 1 and reports none, so undo goes back to the text before 'a'.
        changed = mCursor != mLastEdit + 1;
        mLastEdit = mCursor;
    }
    ++mCursor;
    mAnchor = -1;
    ScrollToCursor(false);
    return true;
}

void KCEditWidget::ProcessKey(int key, wchar_t character) {
    mCache.Drop();
    const bool shift = IsKeyHeld(Key::Shift);
    const bool control = IsKeyHeld(Key::Control);
    // Modifier keys alone do nothing, and a space arriving as a character is ignored, so typed
    // spaces are never inserted.
    if (key == Key::Shift || key == Key::Control || character == L' ') {
        return;
    }
    // Enter and Escape go to the grandparent and then still pass through the switch below as a key
    // with character 0.
    if (key == Key::Return || key == Key::Escape) {
        PassToGrandparent(key);
    }
    bool dropSelection = !shift;
    bool changed = false;
    // Shift with no anchor places one at the caret, so the movement that follows opens a selection
    // from there.
    if (shift && mAnchor == -1) {
        mAnchor = mCursor;
    }
    // The state before the action; it becomes the undo state only if the action reports a change.
    const std::wstring oldText = mText;
    const int oldCursor = mCursor;
    const int oldAnchor = mAnchor;

    switch (character) {
        case kCopy:
        case kCut:
            if (HasSelection()) {
                mClipboard->SetText(Zest::ToNarrowString(GetSelectedText()));
                if (character == kCopy) {
                    dropSelection = false;
                } else {
                    EraseSelection();
                    changed = true;
                }
            }
            break;
        case kPaste:
            changed = Paste();
            break;
        case kUndo:
            Undo();
            dropSelection = false;
            break;
        default:
            switch (key) {
                case Key::Backspace:
                    changed = Backspace();
                    break;
                case Key::End:
                    mCursor = static_cast<int>(mText.size());
                    break;
                case Key::Home:
                    mCursor = 0;
                    break;
                case Key::Left:
                    MoveLeft(shift, control);
                    break;
                case Key::Right:
                    MoveRight(shift, control);
                    break;
                case Key::Delete:
                    changed = Delete();
                    break;
                default:
                    if (!Type(character, changed)) {
                        dropSelection = false;
                    }
                    break;
            }
            break;
    }

    // A negative mMaxLength means no limit of its own; kMaxChars is applied on every key.
    if (mMaxLength >= 0 && static_cast<int>(mText.size()) > mMaxLength) {
        mText.resize(mMaxLength);
    }
    // A paste over a selection can make the text longer than the field holds: it is cut before
    // the cursor is brought into it, so the cursor never stays past the end.
    if (static_cast<int>(mText.size()) > kMaxChars) {
        mText.resize(kMaxChars);
    }
    mCursor = std::clamp(mCursor, 0, static_cast<int>(mText.size()));
    // Any caret move restarts the blink with the caret visible.
    if (mCursor != oldCursor) {
        mBlinkCount = 0;
        mCaretShown = true;
    }
    ScrollToCursor(true);
    // Without Shift, the selection ends after the action unless copy, undo or a refused character
    // kept it; an anchor equal to the caret selects nothing and is dropped as well.
    if (dropSelection || mAnchor == mCursor) {
        mAnchor = -1;
    }
    if (changed) {
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoAnchor = oldAnchor;
    }
    MarkDirty();
}

// The anchor walks left to the start of the word and the caret walks right past its last
// character; in "ab cd" with the caret at 3 it selects 3 to 5. A caret at or past the end selects
// nothing.
void KCEditWidget::SelectWord() {
    const int length = static_cast<int>(mText.size());
    if (mCursor < 0 || mCursor >= length) {
        return;
    }
    mAnchor = mCursor;
    while (mAnchor > 0 && IsWordChar(mText[mAnchor - 1])) {
        --mAnchor;
    }
    while (mCursor < length - 1 && IsWordChar(mText[mCursor + 1])) {
        ++mCursor;
    }
    if (mCursor < length) {
        ++mCursor;
    }
}

// Returns the index after the last shown character whose midpoint, plus 5 pixels, lies at or left
// of x, measuring from the first scrolled character. With no scroll and two 10-pixel characters, x
// 10 gives 1 (midpoint 5 plus 5) and x 20 gives 2; y is not used.
int KCEditWidget::PositionFromPoint(int x, int) {
    const int length = static_cast<int>(mText.size());
    int position = 0;
    for (int i = mScroll; i < length; ++i) {
        const int before = TextWidth(mScroll, i);
        const int through = TextWidth(mScroll, i + 1);
        if (x >= (before + through) / 2 + 5) {
            position = i + 1;
        }
    }
    return position;
}

// Steps by 10 characters when fast and by 1 otherwise, until the caret is at or after the first
// shown character and lies less than mWidth - 8 pixels to its right. The right-hand scan needs a
// font and a field at least 9 pixels wide, and it never scrolls past the last character.
void KCEditWidget::ScrollToCursor(bool fast) {
    const int step = fast ? 10 : 1;
    while (mCursor < mScroll) {
        mScroll = std::max(mScroll - step, 0);
        MarkDirty();
    }
    if (NormalFont() == nullptr) {
        return;
    }
    const int last = static_cast<int>(mText.size()) - 1;
    while (mWidth >= 9 && TextWidth(0, mCursor) - TextWidth(0, mScroll) >= mWidth - 8 &&
           mScroll < last) {
        mScroll = std::min(mScroll + step, last);
        MarkDirty();
    }
}

void KCEditWidget::SetText(const std::wstring& text, bool resetScroll) {
    mText = text;
    mCursor = static_cast<int>(mText.size());
    // The anchor at 0 and the caret at the end span the whole new text.
    mAnchor = 0;
    if (resetScroll) {
        mScroll = 0;
    } else {
        ScrollToCursor(true);
    }
    MarkDirty();
}

void KCEditWidget::SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                               const Zest::Color& highlightColor) {
    if (layer < 0 || layer >= kLayerCount) {
        return;
    }
    mLayers[layer] = KCTextLayer{font, color, highlightColor, color};
    mCache.Invalidate();
}

void KCEditWidget::SetImage(int index, const KCImageHandle& handle, const Zest::Rect& sourceRect) {
    // Only index 0 (normal) and index 1 (disabled) exist; a missing background is created on first
    // use.
    if (index < 0 || index > 1) {
        return;
    }
    if (mBackgrounds[index] == nullptr) {
        mBackgrounds[index] = std::make_unique<KCTexture>();
    }
    mBackgrounds[index]->SetImage(handle, sourceRect);
}

void KCEditWidget::SetImageBoth(const KCImageHandle& handle) {
    for (auto& background : mBackgrounds) {
        if (background == nullptr) {
            background = std::make_unique<KCTexture>();
        }
        background->SetSingleImage(handle);
    }
}

void KCEditWidget::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    XmlGetAttrHexColor(node, "hilite_color", mHighlightColor);
    for (int layer = 0; layer < kLayerCount; ++layer) {
        KCTextLayer read;
        // Only layers present in the element are set; the others keep their current settings.
        if (ReadTextLayer(node, layer, read)) {
            SetTextAttr(layer, read.mFont, read.mColor, read.mHoverColor);
        }
    }
    for (int index = 0; index < 2; ++index) {
        const XmlNode element =
            XmlSelectNode(node, "texture[@id=$id]", {{"id", kBackgroundIds[index]}});
        if (element) {
            mBackgrounds[index] = LoadTexture(element);
        }
    }
}

// Marking the widget dirty also invalidates the cached text image, so the next Draw renders the
// text again.
void KCEditWidget::MarkDirty() {
    Zest::WidgetContainer::MarkDirty();
    mCache.Invalidate();
}

void KCEditWidget::Update() {
    KCCandyWidget::Update();
    // The widget is marked dirty on every update, so the text image is rendered again on every
    // draw. With focus, the caret toggles every kBlinkPeriod + 1 updates.
    MarkDirty();
    if (!mHasFocus) {
        return;
    }
    if (++mBlinkCount > kBlinkPeriod) {
        mBlinkCount = 0;
        mCaretShown = !mCaretShown;
    }
}

void KCEditWidget::Resize(int x, int y, int width, int height) {
    KCCandyWidget::Resize(x, y, width, height);
    mCache.Drop();
    ScrollToCursor(false);
}

void KCEditWidget::GotFocus() {
    KCCandyWidget::GotFocus();
    mCaretShown = true;
    mBlinkCount = 0;
    MarkDirty();
}

void KCEditWidget::LostFocus() {
    KCCandyWidget::LostFocus();
    mCaretShown = false;
    MarkDirty();
}

void KCEditWidget::KeyChar(wchar_t character) {
    ProcessKey(0, character);
}

void KCEditWidget::KeyDown(int vk) {
    // Letter keys from A to Y also arrive as KeyChar, so only other keys are handled here; every
    // key then still goes on to the base widget.
    if (vk < kFirstLetterKey || vk > kLastLetterKey) {
        ProcessKey(vk, 0);
    }
    KCCandyWidget::KeyDown(vk);
}

void KCEditWidget::MouseEnter() {
    KCCandyWidget::MouseEnter();
    SetCursorMode("text");
}

void KCEditWidget::MouseLeave() {
    KCCandyWidget::MouseLeave();
    SetCursorMode("normal");
}

void KCEditWidget::MouseButtonDown(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonDown(x, y, button, clickCount);
    // A press puts the caret under the pointer and drops any selection. A second click selects the
    // word there and flags the release, which repeats that selection from its own point.
    mAnchor = -1;
    mCursor = PositionFromPoint(x, y);
    if (clickCount > 1) {
        mDoubleClickPending = true;
        SelectWord();
    }
    MarkDirty();
    ScrollToCursor(false);
}

void KCEditWidget::MouseDrag(int x, int y) {
    KCCandyWidget::MouseDrag(x, y);
    // The first drag step anchors at the caret that the press placed, so dragging selects from
    // there to the pointer.
    if (mAnchor == -1) {
        mAnchor = mCursor;
    }
    mCursor = PositionFromPoint(x, y);
    MarkDirty();
    ScrollToCursor(false);
}

void KCEditWidget::MouseButtonUp(int x, int y, int button, int clickCount) {
    KCCandyWidget::MouseButtonUp(x, y, button, clickCount);
    // A click without movement leaves the anchor equal to the caret; dropping it keeps that from
    // counting as a selection.
    if (mAnchor == mCursor) {
        mAnchor = -1;
    }
    if (mDoubleClickPending) {
        mAnchor = -1;
        mCursor = PositionFromPoint(x, y);
        mDoubleClickPending = false;
        SelectWord();
    }
    MarkDirty();
}

// Only the two backgrounds are locked; they are held outside the base texture list, and the base
// Activate is not called.
void KCEditWidget::Activate() {
    for (auto& background : mBackgrounds) {
        if (background != nullptr) {
            background->LockAll();
        }
    }
}

void KCEditWidget::Deactivate() {
    for (auto& background : mBackgrounds) {
        if (background != nullptr) {
            background->UnlockAll();
        }
    }
    mCache.Drop();
}

void KCEditWidget::DrawLayers(Zest::Graphics& graphics, bool highlight) {
    const std::wstring shown = mText.substr(std::min<size_t>(mScroll, mText.size()));
    for (const KCTextLayer& layer : mLayers) {
        if (layer.mFont == nullptr) {
            continue;
        }
        graphics.SetFont(layer.mFont);
        graphics.SetColor(highlight ? layer.mHoverColor : layer.mColor);
        // The text is centred by the font height and placed on the baseline by the ascent; a
        // 30-pixel field with a font 20 high and an ascent of 16 gives a baseline of 21.
        const int baseline = (mHeight - layer.mFont->GetHeight()) / 2 + layer.mFont->GetAscent();
        graphics.DrawString(shown, kInset, baseline);
    }
}

// First draws the text clipped to the inset area. It then clips to the span between the caret and
// the anchor, or to a kCaretWidth bar at the caret, and with focus fills that span in the
// highlight colour and redraws the text in the highlight colours.
void KCEditWidget::RenderText(Zest::MemoryImage& image) {
    Zest::Graphics graphics(&image);
    graphics.SetClipRect(kInset, 0, mWidth - 2 * kInset, mHeight);
    DrawLayers(graphics, false);
    Zest::Font* font = NormalFont();
    if (font == nullptr) {
        return;
    }
    // The caret is a bar kCaretWidth wide, a selection a band, both in the highlight colour
    // with the text in the highlight colours inside.
    const int scrolled = TextWidth(0, mScroll);
    int caret = TextWidth(0, mCursor) - scrolled;
    int other = HasSelection() ? TextWidth(0, mAnchor) - scrolled : caret + kCaretWidth;
    // A hidden caret moves its edge onto the bar's far edge; a caret at 30 pixels spans 30 to 32
    // when shown and 32 to 32, nothing, when hidden.
    if (!mCaretShown) {
        caret += kCaretWidth;
    }
    // Both edges are kept inside the text area, so a caret scrolled out of view gives at most a
    // zero-width band at the edge.
    const int limit = std::max(mWidth - 2 * kInset, 0);
    caret = std::clamp(caret, 0, limit);
    other = std::clamp(other, 0, limit);
    graphics.SetClipRect(kInset + std::min(caret, other), (mHeight - font->GetHeight()) / 2,
                         std::abs(other - caret), font->GetHeight());
    if (mHasFocus) {
        graphics.SetColor(mHighlightColor);
        graphics.FillRect(0, 0, mWidth, mHeight);
    }
    DrawLayers(graphics, mHasFocus);
}

void KCEditWidget::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCTexture* background = mBackgrounds[0].get();
    // The disabled background is used only when the widget is disabled and that texture holds an
    // image; otherwise the normal one is drawn.
    if (mDisabled && mBackgrounds[1] != nullptr && !mBackgrounds[1]->IsEmpty()) {
        background = mBackgrounds[1].get();
    }
    if (background != nullptr) {
        background->Draw(graphics, Zest::Rect(0, 0, mWidth, mHeight));
    }
    // A null image from the cache skips the text entirely; the text is rendered into the image
    // only when Revalidate returns true.
    Zest::MemoryImage* image = mCache.Prepare(mWidth, mHeight);
    if (image == nullptr) {
        return;
    }
    if (mCache.Revalidate()) {
        RenderText(*image);
    }
    graphics.DrawImage(image, Zest::Rect(0, 0, mWidth, mHeight), Zest::Rect(0, 0, mWidth, mHeight));
}
