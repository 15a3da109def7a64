/*
 * Holds window events in a deque in arrival order: Offer appends at the back after its drop
 * checks, and Take removes from the front, so the main loop sees events first in, first out. Holds
 * and HoldsOtherThan scan every waiting event, and the close and display-change rules depend on
 * that scan. IsQueuedType tells the window procedure which event types go through this queue at
 * all.
 */
#include "framework/app/MessageQueue.h"

#include <algorithm>
#include <array>

namespace Zest {

namespace {

using Plat::EventType;

// The fifteen types IsQueuedType answers true for, found by a linear search.
constexpr std::array kQueuedTypes = {
    EventType::Move,      EventType::Size,    EventType::Close,      EventType::DisplayChange,
    EventType::KeyDown,   EventType::KeyUp,   EventType::Char,       EventType::SysKeyDown,
    EventType::SysKeyUp,  EventType::Timer,   EventType::Activate,   EventType::MouseMove,
    EventType::MouseDown, EventType::MouseUp, EventType::MouseWheel,
};

bool IsRelease(EventType type) {
    return type == EventType::KeyUp || type == EventType::SysKeyUp || type == EventType::MouseUp;
}

}  // namespace

bool MessageQueue::IsQueuedType(EventType type) {
    return std::find(kQueuedTypes.begin(), kQueuedTypes.end(), type) != kQueuedTypes.end();
}

bool MessageQueue::Offer(const Plat::Event& event) {
    if (!mEvents.empty()) {
        const EventType back = mEvents.back().type;
        // Releases still follow a close request: the game may decline it, and a key or button
        // released meanwhile must not stay held.
        if (!IsRelease(event.type) && Holds(EventType::Close)) {
            // A second Close is dropped here as well, because only releases get past a waiting
            // one.
            return false;
        }
        // Only the event directly in front is compared: Timer, MouseMove, Timer keeps all three,
        // while Timer, Timer keeps one.
        if (event.type == EventType::Timer && back == EventType::Timer) {
            return false;
        }
        if (event.type == EventType::DisplayChange && Holds(EventType::DisplayChange)) {
            return false;
        }
    }
    mEvents.push_back(event);
    return true;
}

bool MessageQueue::Take(Plat::Event& event) {
    if (mEvents.empty()) {
        return false;
    }
    event = mEvents.front();
    mEvents.pop_front();
    return true;
}

bool MessageQueue::Holds(EventType type) const {
    return std::any_of(mEvents.begin(), mEvents.end(),
                       [type](const Plat::Event& event) { return event.type == type; });
}

bool MessageQueue::HoldsOtherThan(EventType type) const {
    return std::any_of(mEvents.begin(), mEvents.end(),
                       [type](const Plat::Event& event) { return event.type != type; });
}

}  // namespace Zest
