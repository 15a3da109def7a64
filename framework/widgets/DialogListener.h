// What the buttons of a framework dialog report, tagged with the dialog's and the button's id.
// No widget of the program raises these; the defaults ignore them.
#pragma once

#include <cstdint>

namespace Zest {

class DialogListener {
public:
    virtual ~DialogListener() = default;

    virtual void DialogButtonPressed(std::intptr_t /*dialogId*/, std::intptr_t /*buttonId*/) {}
    virtual void DialogButtonReleased(std::intptr_t /*dialogId*/, std::intptr_t /*buttonId*/) {}
};

}  // namespace Zest
