// Pressing the tutorial's hints in a simulated level: the button of each hint the running
// script shows is pressed once each time the hint comes up, as a player reads and answers it.
// Players that meet the tutorial (day 1's script, a first bonus's explanation) share it.
#pragma once

#include <cstdio>
#include <set>
#include <string>

class KCCandyWidget;

// Shown, or on its way in while its show effect plays, and not on its way out.
bool IsWidgetUp(const KCCandyWidget& widget);

class SimHintPresser {
public:
    explicit SimHintPresser(std::FILE* trace) : mTrace(trace) {}

    // Presses the shown hints of the running script on the rules board's display, each printed
    // to the trace; nothing without a script.
    void Press(double gameTime);

private:
    std::FILE* mTrace;
    // The hints pressed while they stay up.
    std::set<std::string> mPressed;
};
