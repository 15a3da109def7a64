#include "tools/level-sim/TrayPlayer.h"

#include <cstdint>
#include <iterator>
#include <list>

#include "engine/ui/Button.h"
#include "game/world/MiniGame.h"
#include "game/world/RulesBoard.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

// The end of the items that lie where the tray lets them rest: the first at its left end, each
// next one right after the button before it. Runs form only among them, and a click further on
// would aim at a part of the tray that is still changing.
std::list<KCTrayItem>::const_iterator EndOfRest(const std::list<KCTrayItem>& items) {
    int rest = KCMiniGame::kFirstRestX;
    auto it = items.begin();
    for (; it != items.end() && it->x == static_cast<float>(rest); ++it) {
        rest = it->button->mX + it->button->mWidth;
    }
    return it;
}

// The number of items of the kind next to each other, walking from first towards last.
template <typename Iterator>
int CountSame(Iterator first, Iterator last, int kind) {
    int count = 0;
    for (; first != last && first->kind == kind; ++first) {
        ++count;
    }
    return count;
}

class TrayStep : public SimPlayer {
public:
    TrayStep(std::unique_ptr<SimPlayer> player, std::FILE* trace, std::shared_ptr<SimPace> pace)
        : mPlayer(std::move(player)), mTrace(trace), mPace(std::move(pace)) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        if (gRulesBoard != nullptr && gRulesBoard->GetMiniGame() != nullptr && board.IsRunning() &&
            mPace->IsReady(gameTime) &&
            ClickTrayRun(*gRulesBoard->GetMiniGame(), gameTime, mTrace)) {
            mPace->Acted(gameTime);
        }
        mPlayer->BeforeUpdate(board, gameTime);
    }
    void Report(std::FILE* out) const override { mPlayer->Report(out); }

private:
    std::unique_ptr<SimPlayer> mPlayer;
    std::FILE* mTrace;
    std::shared_ptr<SimPace> mPace;
};

}  // namespace

bool ClickTrayRun(KCMiniGame& miniGame, double gameTime, std::FILE* trace) {
    const std::list<KCTrayItem>& items = miniGame.GetTrayItems();
    const auto end = EndOfRest(items);
    int position = 1;
    for (auto it = items.begin(); it != end; ++it, ++position) {
        if (it == items.begin() || std::next(it) == end || it->button->mDisabled) {
            continue;
        }
        const int kind = std::prev(it)->kind;
        const int left = CountSame(std::make_reverse_iterator(it), items.rend(), kind);
        const int right = CountSame(std::next(it), end, kind);
        if (it->kind == kind || right == 0 || left + right < 3) {
            continue;
        }
        const std::size_t before = items.size();
        miniGame.OnButtonClick(reinterpret_cast<std::intptr_t>(it->button));
        // The tray refuses clicks while the pause menu is up or the tutorial holds them.
        if (items.size() == before) {
            return false;
        }
        if (trace != nullptr) {
            std::fprintf(trace, "tray  %7.2f s item %d of %zu joins %d of kind %d\n", gameTime,
                         position, before, left + right, kind);
        }
        return true;
    }
    return false;
}

std::unique_ptr<SimPlayer> WithTrayStep(std::unique_ptr<SimPlayer> player, std::FILE* trace,
                                        std::shared_ptr<SimPace> pace) {
    return std::make_unique<TrayStep>(std::move(player), trace, std::move(pace));
}
