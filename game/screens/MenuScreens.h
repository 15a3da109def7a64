// The simple screens around the menus: the menu background (the dialogs "global_bkg" and
// "menu_bg" loaded into one screen), the load screen shown while a level loads, and the splash
// sequence that runs once after start-up and then shows the menus. Helpers to find a screen's
// children by name and type live here too.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/ui/Dialog.h"

// The child of that name and type below the parent; null when either is missing.
template <typename T>
T* FindChildAs(KCCandyWidget* parent, const char* name) {
    return parent != nullptr ? dynamic_cast<T*>(parent->FindChild(name)) : nullptr;
}

// Visibility without the effects; nothing for a missing widget.
void SetWidgetVisible(KCCandyWidget* widget, bool visible);
void SetWidgetEnabled(Zest::Widget* widget, bool enabled);
// Brings the widget to the front of its parent; nothing for a missing one.
void BringWidgetToFront(Zest::Widget* widget);

// Shown under the main menu and the book screens, hidden while a level runs.
class KCBoard_Menu : public KCDialog {
public:
    explicit KCBoard_Menu(XmlNode root);
};

// Covers the display while a level loads.
class KCBoard_LoadScreen : public KCDialog {
public:
    explicit KCBoard_LoadScreen(XmlNode root);
};

// The steps are the children with a picture, shown one after the other on black; each step's
// effect hides it when its time is up, and a key or a click hides it at once. After the last
// step the splash hides itself and shows the menu background and the main menu.
class KCBoard_Splash : public KCDialog {
public:
    explicit KCBoard_Splash(XmlNode root);

    void AddChild(const std::string& name, KCCandyWidget* child) override;
    void Update() override;
    void Draw(Zest::Graphics& graphics) override;
    void KeyDown(int vk) override;
    void MouseButtonDown(int x, int y, int button, int clickCount) override;
    void Activate() override;
    void Deactivate() override;

    void NextStep();
    void SkipStep();

    const std::vector<KCCandyWidget*>& GetSteps() const { return mSteps; }
    size_t GetCurrentStep() const { return mCurrent; }

private:
    std::vector<KCCandyWidget*> mSteps;
    size_t mCurrent = 0;
    bool mStarted = false;
};
