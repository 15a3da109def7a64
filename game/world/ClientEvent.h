// One scheduled arrival of guests: when it becomes due on the plan's clock, whether it is a VIP,
// whether it brings a standing client ("client") or a seated family ("family"), the skins of up
// to four people, and the products they will wish for, in order (product codes, two-part codes
// with the larger half first as joined products have it).
//
// Events are shared: the client-event plan holds the events it schedules, and a client that was
// placed for one keeps it as its visit for as long as it stays, after the plan has dropped it.
#pragma once

#include <array>
#include <string>
#include <vector>

struct KCClientEvent {
    // Seconds of plan time. Kept in double like the plan's clock, so that long survival runs
    // compare them without rounding.
    double time = 0.0;
    bool isVip = false;
    std::string type;
    std::array<std::string, 4> persons;
    std::vector<std::string> products;

    void Clear() { *this = KCClientEvent(); }
};
