// The queue of window events that the window procedure hands to the main loop. Input reaches the
// widgets only when the loop takes events from here, never from inside the desktop's own loops.
// Events that only say "something is due" are coalesced so the queue cannot pile up with them.
#pragma once

#include <deque>

#include "platform/Events.h"

namespace Zest {

class MessageQueue {
public:
    // Appends the event unless a coalescing rule drops it: once a close request waits, only key
    // and button releases follow it; a timer right behind a timer is dropped, and a display
    // change is dropped while one is already waiting. True when the event was appended.
    bool Offer(const Plat::Event& event);
    // Takes the event at the front; false when the queue is empty.
    bool Take(Plat::Event& event);
    bool Empty() const { return mEvents.empty(); }
    std::size_t Size() const { return mEvents.size(); }
    void Clear() { mEvents.clear(); }
    // True when some waiting event is of another type than the given one.
    bool HoldsOtherThan(Plat::EventType type) const;

    // The events the window procedure queues; the others are handled at once.
    static bool IsQueuedType(Plat::EventType type);

private:
    bool Holds(Plat::EventType type) const;

    std::deque<Plat::Event> mEvents;
};

}  // namespace Zest
