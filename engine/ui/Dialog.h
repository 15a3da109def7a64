// The container widget of the kit: menu screens, pop-ups, panels and the head-up display are
// dialogs whose children are built from a dialog element of the user-interface description
// "cfg\ui.xml". A dialog listens to the buttons it made; a completed click travels as
// OnButtonClick (the button's own address as id) up the chain of dialogs until a screen that
// overrides it handles it. A modal dialog masks the input of everything below it while it is
// shown. The hint-bubble variant reports clicks on its buttons to the running tutorial instead.
//
// The dialog element:
//
//   modal                      bool; modal while shown (false)
//   texture[@id="normal"]      background, drawn with the dialog's size as default size
//   element                    children, each with `type` and `name` (both required, cut to
//                              127 characters); the types are those of WidgetTypes.h, nested
//                              dialogs at most kMaxNesting deep
#pragma once

#include <string>

#include "engine/core/ImageRegistry.h"
#include "engine/ui/CandyWidget.h"
#include "framework/widgets/ButtonListener.h"

class KCDialog : public KCCandyWidget, public Zest::ButtonListener {
public:
    // Dialog elements nested deeper than this below the dialog that loads are skipped.
    static constexpr int kMaxNesting = 64;

    explicit KCDialog(KCCandyWidget* parent);
    // Takes its modal layer off the widget manager's stack.
    ~KCDialog() override;

    virtual void LoadFromXml(XmlNode node);
    // Passes the id to the parent dialog; screens override it.
    virtual void OnButtonClick(std::intptr_t id);
    virtual void SetModal(bool modal);
    // The first background texture shows the image with that source rectangle.
    virtual void SetBackgroundImage(const KCImageHandle& handle, const Zest::Rect& sourceRect);

    // Loads the first dialog element below the node with that name; nothing when there is none.
    void LoadByName(XmlNode node, const std::string& name);

    void Draw(Zest::Graphics& graphics) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    // Enter and Escape travel on to the parent widget, so that a text field deep in a page
    // reaches the screen that acts on them; other keys are the widget's own.
    void KeyDown(int vk) override;
    void Activate() override;
    void Deactivate() override;
    KCDialog* AsDialog() override { return this; }

    void ButtonReleased(std::intptr_t id) override;

    bool IsModal() const { return mModal; }
    bool IsModalPushed() const { return mModalPushed; }
    // How many widgets enclose this one.
    int GetNesting() const;

    // Receives every mouse press on the dialog first; set by screens.
    Zest::Widget* mMouseForwardTarget = nullptr;

private:
    void PushModalLayer();
    void PopModalLayer();
    void LoadChild(XmlNode element);

    bool mModal = false;
    bool mModalPushed = false;
};

// A tutorial hint bubble: its button clicks raise the tutorial's hint-click event, and with
// `clickhide` any mouse release on it hides it.
class KCTutorialDialog : public KCDialog {
public:
    using KCDialog::KCDialog;

    void LoadFromXml(XmlNode node) override;
    void MouseUpAt(int x, int y) override;
    void ButtonReleased(std::intptr_t id) override;

    bool IsClickHide() const { return mClickHide; }

private:
    bool mClickHide = false;
};
