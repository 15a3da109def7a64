// What the tutorial asks of the head-up display, the mini-game tray, the bonus chain and the
// clients. The tutorial reaches them only through this interface, so that it runs and is tested
// without them; the rules board installs the real host when it builds the display and the tray.
// The defaults show nothing and find nothing. Main thread only.
#pragma once

#include <string>

class KCTutorialHost {
public:
    virtual ~KCTutorialHost() = default;

    // Head-up display: shows or hides one of its tutorial hint widgets (names beginning with
    // "tutorial"); a name it does not know is ignored.
    virtual void ShowTutorialWidget(const std::string& /*name*/, bool /*on*/) {}
    // Hides every tutorial hint widget.
    virtual void HideTutorialWidgets() {}
    // Shows or hides a child of the display by name, through its show or hide effect.
    virtual void ShowHudWidget(const std::string& /*name*/, bool /*on*/) {}
    // Sets a child's visible flag directly, without its show or hide effect.
    virtual void MarkHudWidgetVisible(const std::string& /*name*/, bool /*visible*/) {}
    // Sets a child's alpha, 0 (transparent) to 1 (opaque).
    virtual void SetHudWidgetAlpha(const std::string& /*name*/, float /*alpha*/) {}

    // Mini-game tray: makes the item at the 1-based position clickable; makes every item
    // clickable; empties the tray.
    virtual void EnableTrayItem(int /*position*/) {}
    virtual void EnableAllTrayItems() {}
    virtual void ResetTray() {}

    // Bonus chain: its timer back to 0, so that the chain does not break meanwhile.
    virtual void ResetChainTimer() {}
    // Bonus chain: no link and its timer at 0, as before its first link. Unlike a break, this
    // tells the tutorial nothing.
    virtual void ResetChain() {}

    // Client of that item name: its visit back to the first order with no wish, and a present
    // client waiting for the boss, whatever it was doing. False when the level has no such
    // client.
    virtual bool ResetClient(const std::string& /*name*/) { return false; }
};
