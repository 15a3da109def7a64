// What a button reports, tagged with its id, to the object that decides what a click means.
// Every operation has a default body so an implementer overrides only what it needs.
#pragma once

#include <cstdint>

namespace Zest {

class ButtonListener {
public:
    virtual ~ButtonListener() = default;

    // A mouse button went down on the button; count is 1 for a single, 2 for a double click.
    // The default forwards every press, double clicks included, to ButtonPressed.
    virtual void ButtonPressedClicks(std::intptr_t id, int clickCount) {
        (void)clickCount;
        ButtonPressed(id);
    }
    virtual void ButtonPressed(std::intptr_t /*id*/) {}
    // Released with the mouse still over the button: the click that triggers its action.
    virtual void ButtonReleased(std::intptr_t /*id*/) {}
    // Every update while the button is held with the mouse over it.
    virtual void ButtonHeldTick(std::intptr_t /*id*/) {}
    virtual void ButtonMouseEnter(std::intptr_t /*id*/) {}
    virtual void ButtonMouseLeave(std::intptr_t /*id*/) {}
    // x, y are local to the button.
    virtual void ButtonMouseMove(std::intptr_t /*id*/, int /*x*/, int /*y*/) {}
};

}  // namespace Zest
