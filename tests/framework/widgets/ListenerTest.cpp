/*
 * Checks that ButtonListener's default ButtonPressedClicks forwards each call to ButtonPressed
 * exactly once, whatever its click count, without narrowing pointer-wide ids. It also checks that
 * the default ButtonListener and DialogListener handlers accept every event without failing.
 */
#include <cstdint>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"

namespace Zest {
namespace {

using ::testing::ElementsAre;

TEST(Listener, PressesArriveThroughTheDefaultForwardingWithWideIds) {
    // Overrides only ButtonPressed, so any entry in mIds must have come through the base class's
    // forwarding.
    struct PressOnly : ButtonListener {
        void ButtonPressed(std::intptr_t id) override { mIds.push_back(id); }
        std::vector<std::intptr_t> mIds;
    };
    PressOnly listener;
    // Buttons built from descriptions carry their own address as id.
    const auto address = reinterpret_cast<std::intptr_t>(&listener);
    // Calls go through the base reference so that the base's own ButtonPressedClicks runs, not a
    // derived one.
    ButtonListener& button = listener;
    button.ButtonPressedClicks(address, 1);
    button.ButtonPressedClicks(7, 1);  // a double click: two presses
    button.ButtonPressedClicks(7, 2);
    EXPECT_THAT(listener.mIds, ElementsAre(address, 7, 7));
}

// Passes if none of the default handlers throws or crashes; nothing else is observed.
TEST(Listener, DefaultsIgnoreEveryEvent) {
    ButtonListener buttons;
    buttons.ButtonPressedClicks(1, 2);
    buttons.ButtonPressed(1);
    buttons.ButtonReleased(1);
    buttons.ButtonHeldTick(1);
    buttons.ButtonMouseEnter(1);
    buttons.ButtonMouseLeave(1);
    buttons.ButtonMouseMove(1, -3, 4);
    DialogListener dialogs;
    dialogs.DialogButtonPressed(1, 2);
    dialogs.DialogButtonReleased(1, 2);
    SUCCEED();
}

}  // namespace
}  // namespace Zest
