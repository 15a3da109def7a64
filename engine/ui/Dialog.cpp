/*
 * Builds a dialog's children from its element, creating each one by its type through the
 * widget-creator table and adding it under its name. It also keeps the dialog's modal layer on the
 * widget manager's stack in step with its modal flag and its activation. Button releases become
 * OnButtonClick calls that climb through parent dialogs, and Enter and Escape climb to the parent
 * widget. Push and pop both check a flag, so a dialog sits on the stack at most once and pops only
 * a layer it pushed.
 */
#include "engine/ui/Dialog.h"

#include "engine/core/EngineGlobals.h"
#include "engine/core/Texture.h"
#include "engine/ui/UiServices.h"
#include "engine/ui/WidgetTypes.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"

namespace {

// `type` and `name` are cut to this many characters.
constexpr size_t kMaxAttrBuffer = 128;

// Null until the UI services exist; the modal push and pop then do nothing.
Zest::WidgetManager* GetWidgetManager() {
    return gUiServices != nullptr ? gUiServices->mWidgetManager : nullptr;
}

}  // namespace

KCDialog::KCDialog(KCCandyWidget* parent) : KCCandyWidget(parent) {}

// Popping here keeps the manager from holding a dialog that no longer exists; it does nothing if
// no layer was pushed.
KCDialog::~KCDialog() {
    PopModalLayer();
}

void KCDialog::LoadFromXml(XmlNode node) {
    KCCandyWidget::LoadFromXml(node);
    LoadTextureById(node, "normal", 0);
    XmlGetAttrBool(node, L"modal", mModal);
    for (XmlNode element : node.children("element")) {
        LoadChild(element);
    }
}

void KCDialog::LoadChild(XmlNode element) {
    char type[kMaxAttrBuffer];
    // A child with no type, an unknown type, no name, or a creator that returns null is skipped
    // without any report; longer attribute values are cut to the buffer.
    if (!XmlGetAttrString(element, L"type", type, sizeof(type))) {
        return;
    }
    const KCWidgetCreator create = FindWidgetCreator(type);
    if (create == nullptr) {
        return;
    }
    char name[kMaxAttrBuffer];
    if (!XmlGetAttrString(element, L"name", name, sizeof(name))) {
        return;
    }
    KCCandyWidget* widget = create(*this, element);
    if (widget == nullptr) {
        return;
    }
    // The creation effect runs before the child is added under its name; it does nothing for a
    // child without an effect or without that message.
    widget->TriggerEffect("oncreate");
    AddChild(name, widget);
}

void KCDialog::LoadByName(XmlNode node, const std::string& name) {
    const XmlNode element =
        XmlSelectNode(node, "element[@name=$name and @type=\"kcdialog\"]", {{"name", name}});
    if (element) {
        LoadFromXml(element);
    }
}

void KCDialog::OnButtonClick(std::intptr_t id) {
    KCCandyWidget* parent = GetParentWidget();
    // The chain ends at the first parent that is not a dialog, and the click is dropped there.
    KCDialog* dialog = parent != nullptr ? parent->AsDialog() : nullptr;
    if (dialog != nullptr) {
        dialog->OnButtonClick(id);
    }
}

void KCDialog::ButtonReleased(std::intptr_t id) {
    OnButtonClick(id);
}

void KCDialog::SetModal(bool modal) {
    mModal = modal;
    if (modal) {
        PushModalLayer();
    } else {
        PopModalLayer();
    }
}

void KCDialog::PushModalLayer() {
    Zest::WidgetManager* manager = GetWidgetManager();
    if (mModalPushed || manager == nullptr) {
        return;
    }
    manager->PushModal(this);
    mModalPushed = true;
}

void KCDialog::PopModalLayer() {
    Zest::WidgetManager* manager = GetWidgetManager();
    if (!mModalPushed || manager == nullptr) {
        return;
    }
    manager->PopModal(this);
    mModalPushed = false;
}

void KCDialog::SetBackgroundImage(const KCImageHandle& handle, const Zest::Rect& sourceRect) {
    if (KCTexture* texture = GetTextureAt(0, 0)) {
        texture->SetImage(handle, sourceRect);
    }
}

void KCDialog::Draw(Zest::Graphics& graphics) {
    graphics.SetColorizeImages(true);
    graphics.SetColor(GetTreeColor());
    KCCandyWidget::Draw(graphics);
}

void KCDialog::KeyDown(int vk) {
    constexpr int kVkReturn = 0x0D;
    constexpr int kVkEscape = 0x1B;
    KCCandyWidget* parent = GetParentWidget();
    if ((vk == kVkReturn || vk == kVkEscape) && parent != nullptr) {
        parent->KeyDown(vk);
        return;
    }
    KCCandyWidget::KeyDown(vk);
}

void KCDialog::MouseButtonDown(int x, int y, int button, int clickCount) {
    if (mMouseForwardTarget != nullptr) {
        mMouseForwardTarget->MouseButtonDown(x, y, button, clickCount);
    }
    KCCandyWidget::MouseButtonDown(x, y, button, clickCount);
}

void KCDialog::Activate() {
    KCCandyWidget::Activate();
    // Only a modal dialog pushes a layer; Deactivate always pops, which does nothing when no layer
    // was pushed.
    if (mModal) {
        PushModalLayer();
    }
}

void KCDialog::Deactivate() {
    KCCandyWidget::Deactivate();
    PopModalLayer();
}

// Counts every enclosing widget, whether or not it is a dialog; a top-level dialog gives 0.
int KCDialog::GetNesting() const {
    int nesting = 0;
    for (KCCandyWidget* parent = GetParentWidget(); parent != nullptr;
         parent = parent->GetParentWidget()) {
        ++nesting;
    }
    return nesting;
}

void KCTutorialDialog::LoadFromXml(XmlNode node) {
    KCDialog::LoadFromXml(node);
    XmlGetAttrBool(node, L"clickhide", mClickHide);
}

void KCTutorialDialog::MouseUpAt(int, int) {
    if (mClickHide) {
        Hide();
    }
}

// Replaces the upward OnButtonClick chain: the button id is ignored and the tutorial's hint-click
// event is raised instead.
void KCTutorialDialog::ButtonReleased(std::intptr_t) {
    RaiseTutorialHintClick();
}
