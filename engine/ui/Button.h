// The push button of the kit: normal, over, down and disabled looks, a layered label, hover and
// click sounds, the "active" cursor while the mouse is over it, and its events reported by id to
// a button listener. Buttons that dialogs build carry their own address as id.
//
// The element (type "kcbutton"), besides the common attributes:
//
//   label                  text id of the localisation table (empty label when missing)
//   line_spacing           -1 = the font's
//   justify                -1 left, 0 centred, 1 right (0)
//   valign                 0 centred, 1 bottom, anything else top (0)
//   hoffset, woffset       vertical and horizontal offset of the label rectangle (0)
//   snd_hover, snd_click   sound names played on mouse enter and on press
//   texture "normal", "over", "down", "disabled"   keys 0-3
//   textattr               layers, see TextLayers.h
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CandyWidget.h"
#include "engine/ui/TextLayers.h"

class KCImageHandle;

namespace Zest {
class ButtonListener;
}

class KCButton : public KCCandyWidget {
public:
    enum TextureKey : int { kNormal = 0, kOver = 1, kDown = 2, kDisabledLook = 3 };

    KCButton(KCCandyWidget* parent, std::intptr_t id, Zest::ButtonListener* listener);

    virtual void LoadFromXml(XmlNode node);
    // Layers 0-3; others are ignored.
    virtual void SetTextAttr(int layer, Zest::Font* font, const Zest::Color& color,
                             const Zest::Color& hoverColor, const Zest::Color& disabledColor);
    // The first texture of every key shows the image.
    virtual void SetImageAll(const KCImageHandle& handle);
    // The first texture of the key shows the image; nothing when the key has none.
    virtual void SetStateImage(const KCImageHandle& handle, int key);
    virtual void SetLabel(const std::wstring& text);
    virtual void SetId(std::intptr_t id) { mId = id; }

    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void MouseEnter() override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void MouseButtonUp(int x, int y, int button, int clickCount) override;
    // The label is drawn again in the colour of the new state.
    void SetDisabled(bool disabled) override;
    void Deactivate() override;

    std::intptr_t GetId() const { return mId; }
    const std::wstring& GetLabel() const { return mLabel; }
    const std::string& GetHoverSound() const { return mHoverSound; }
    const std::string& GetClickSound() const { return mClickSound; }

    int mLineSpacing = -1;
    int mJustify = 0;
    int mVAlign = 0;
    int mHOffset = 0;
    int mWOffset = 0;

private:
    // Something the label's look depends on changed.
    void Touch();
    // Shows the over or normal look; the additive over look on top when wanted.
    void ShowHoverLook(bool withAdditive);
    Zest::Rect LabelRect(Zest::MemoryImage& image);

    std::intptr_t mId;
    std::wstring mLabel;
    std::string mHoverSound;
    std::string mClickSound;
    KCTextLayers mLayers;
    Zest::ButtonListener* mListener;
    KCTextCache mCache;
};
