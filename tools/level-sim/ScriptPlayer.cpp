// The scripted player: timed clicks on pick items by name. A click on an item the level does not
// have, or (through the mouse) on one that cannot be hovered, is reported and skipped.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "game/world/Board.h"
#include "game/world/PickItem.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

// A point of the item's region where a mouse move makes the board hover the item: the middle of
// the region's points when that works (it does for every convex region), else the first point
// of a 4-pixel grid over the region's bounds. False when none does.
bool FindHoverPoint(KCBoard_Game& board, KCPickItem& item, KCPoint& point) {
    const auto& points = item.GetRegionPoints();
    if (points.empty()) {
        return false;
    }
    auto hovers = [&](int x, int y) {
        board.MouseMove(x, y);
        return board.GetHoveredItem() == &item;
    };
    long sumX = 0;
    long sumY = 0;
    int left = points.front().x;
    int right = left;
    int top = points.front().y;
    int bottom = top;
    for (const Plat::RegionPoint& corner : points) {
        sumX += corner.x;
        sumY += corner.y;
        left = std::min(left, corner.x);
        right = std::max(right, corner.x);
        top = std::min(top, corner.y);
        bottom = std::max(bottom, corner.y);
    }
    const long count = static_cast<long>(points.size());
    point = {static_cast<int>(sumX / count), static_cast<int>(sumY / count)};
    if (hovers(point.mX, point.mY)) {
        return true;
    }
    constexpr int kGrid = 4;
    for (int y = top; y <= bottom; y += kGrid) {
        for (int x = left; x <= right; x += kGrid) {
            if (hovers(x, y)) {
                point = {x, y};
                return true;
            }
        }
    }
    return false;
}

class ScriptPlayer : public SimPlayer {
public:
    ScriptPlayer(std::vector<ScriptClick> clicks, SimClickMode mode, std::FILE* trace)
        : mClicks(std::move(clicks)), mMode(mode), mTrace(trace) {
        std::stable_sort(
            mClicks.begin(), mClicks.end(),
            [](const ScriptClick& a, const ScriptClick& b) { return a.time < b.time; });
    }

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        // A small allowance keeps a click written at 2.5 from waiting one update for the
        // float steps' rounding.
        constexpr double kSlack = 1e-6;
        while (mNext < mClicks.size() && mClicks[mNext].time <= gameTime + kSlack) {
            Click(board, mClicks[mNext++], gameTime);
        }
    }

    void Report(std::FILE* out) const override {
        std::fprintf(out, "script: %zu of %zu clicks made, %d skipped\n", mNext - mSkipped,
                     mClicks.size(), static_cast<int>(mSkipped));
    }

private:
    void Click(KCBoard_Game& board, const ScriptClick& click, double gameTime) {
        KCPickItem* item = FindPickItem(click.item);
        KCPoint point;
        if (item == nullptr) {
            Trace("click %7.2f s %s: no such pick item\n", gameTime, click.item.c_str());
            ++mSkipped;
            return;
        }
        if (mMode == SimClickMode::Queue) {
            board.QueueClick(item);
        } else if (FindHoverPoint(board, *item, point)) {
            board.MouseButtonDown(point.mX, point.mY, 0, 1);
        } else {
            Trace("click %7.2f s %s: cannot be hovered\n", gameTime, click.item.c_str());
            ++mSkipped;
            return;
        }
        Trace("click %7.2f s %s\n", gameTime, click.item.c_str());
    }

    void Trace(const char* format, double gameTime, const char* item) {
        if (mTrace != nullptr) {
            std::fprintf(mTrace, format, gameTime, item);
        }
    }

    std::vector<ScriptClick> mClicks;
    SimClickMode mMode;
    std::FILE* mTrace;
    std::size_t mNext = 0;
    std::size_t mSkipped = 0;
};

}  // namespace

bool ParseScript(const std::string& text, std::vector<ScriptClick>& clicks, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    std::vector<ScriptClick> read;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        ScriptClick click;
        std::string extra;
        if (!(fields >> click.time)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) {
                continue;
            }
            error = "line " + std::to_string(number) + ": no time";
            return false;
        }
        if (!std::isfinite(click.time) || click.time < 0.0) {
            error = "line " + std::to_string(number) + ": the time is not a game time";
            return false;
        }
        if (!(fields >> click.item) || (fields >> extra)) {
            error = "line " + std::to_string(number) + ": not \"TIME ITEM\"";
            return false;
        }
        read.push_back(std::move(click));
    }
    clicks = std::move(read);
    return true;
}

std::unique_ptr<SimPlayer> MakeScriptPlayer(std::vector<ScriptClick> clicks, SimClickMode mode,
                                            std::FILE* trace) {
    return std::make_unique<ScriptPlayer>(std::move(clicks), mode, trace);
}
