#include "engine/ui/WidgetTypes.h"

#include "engine/ui/Anim.h"
#include "engine/ui/Bar.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Dialog.h"
#include "engine/ui/EditWidget.h"
#include "engine/ui/List.h"
#include "engine/ui/ScrollBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

KCCandyWidget* CreateButton(KCDialog& parent, XmlNode element) {
    auto* button = new KCButton(&parent, 0, &parent);
    button->SetId(reinterpret_cast<std::intptr_t>(button));
    button->LoadFromXml(element);
    return button;
}

KCCandyWidget* CreateText(KCDialog& parent, XmlNode element) {
    auto* text = new KCText(&parent);
    text->LoadFromXml(element);
    return text;
}

// A widget that loads itself from the element alone.
template <typename Widget>
KCCandyWidget* CreateWidget(KCDialog& parent, XmlNode element) {
    auto* widget = new Widget(&parent);
    widget->LoadFromXml(element);
    return widget;
}

// Dialogs nest without bound in the description; beyond the limit they are left out, so that
// a hostile description cannot exhaust the stack.
template <typename Dialog>
KCCandyWidget* CreateDialog(KCDialog& parent, XmlNode element) {
    if (parent.GetNesting() + 1 >= KCDialog::kMaxNesting) {
        return nullptr;
    }
    auto* dialog = new Dialog(&parent);
    dialog->LoadFromXml(element);
    return dialog;
}

// In the order the loader tries them.
constexpr KCWidgetType kWidgetTypes[] = {
    {"kcbutton", CreateButton},
    {"kctext", CreateText},
    {"kcdialog", CreateDialog<KCDialog>},
    {"kcbar", CreateWidget<KCBar>},
    {"kclist", CreateWidget<KCList>},
    {"kcscroll", CreateWidget<KCScrollBar>},
    {"kccheckbox", CreateWidget<KCCheckBox>},
    {"kcslider", CreateWidget<KCSlider>},
    {"kcedit", CreateWidget<KCEditWidget>},
    {"kcanim", CreateWidget<KCAnim>},
    {"kctutorial", CreateDialog<KCTutorialDialog>},
};

}  // namespace

KCWidgetCreator FindWidgetCreator(std::string_view type) {
    for (const KCWidgetType& entry : kWidgetTypes) {
        if (entry.mName == type) {
            return entry.mCreate;
        }
    }
    return nullptr;
}
