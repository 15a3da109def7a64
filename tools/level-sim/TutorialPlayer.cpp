// The tutorial player: follows day 1's tutorial as a new player would. It clicks an object as soon
// as the tutorial opens it (in the order the hints open them, each once), presses the button of
// every hint as it comes up, and clicks out the tray item the script makes clickable. Once the
// script has ended it plays greedily.
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "engine/ui/Button.h"
#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/MiniGame.h"
#include "game/world/PickItem.h"
#include "game/world/RulesBoard.h"
#include "game/world/Tutorial.h"
#include "tools/level-sim/SimHints.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

class TutorialPlayer : public SimPlayer {
public:
    explicit TutorialPlayer(std::FILE* trace) : mTrace(trace), mGreedy(MakeGreedyPlayer(trace)) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        KCBoard_Game3* rules = gRulesBoard;
        if (!gTutorial.IsRunning() || rules == nullptr) {
            if (mEndTime < 0.0) {
                mEndTime = gameTime;
                NoteTray(rules);
            }
            mGreedy->BeforeUpdate(board, gameTime);
            return;
        }
        mHints.Press(gameTime);
        if (!gTutorial.IsRunning()) {
            return;
        }
        TakeTrayItem(*rules->GetMiniGame(), gameTime);
        ClickOpenedObjects(board, gameTime);
    }

    void Report(std::FILE* out) const override {
        if (mEndTime < 0.0) {
            std::fprintf(out, "tutorial: still running at rule %d\n", gTutorial.GetRuleIndex());
        } else {
            std::fprintf(out, "tutorial: ended at %.2f s, tray %d item(s), %d clickable\n",
                         mEndTime, mTrayItems, mTrayClickable);
        }
        mGreedy->Report(out);
    }

private:
    // The script makes one tray item clickable while the others stay shut: click it out.
    void TakeTrayItem(KCMiniGame& tray, double gameTime) {
        for (const KCTrayItem& item : tray.GetTrayItems()) {
            if (item.button == nullptr || item.button->mDisabled) {
                continue;
            }
            if (mTrace != nullptr) {
                std::fprintf(mTrace, "tray    %7.2f s kind %d\n", gameTime, item.kind);
            }
            tray.OnButtonClick(reinterpret_cast<std::intptr_t>(item.button));
            return;
        }
    }

    // An object the tutorial had shut and now opens is clicked once, in the order opened.
    void ClickOpenedObjects(KCBoard_Game& board, double gameTime) {
        for (const auto& [name, item] : gPickItemMap) {
            const bool allowed = gTutorial.IsObjectAllowed(name);
            if (!allowed) {
                mShut.insert(name);
            } else if (mShut.erase(name) > 0) {
                mOpened.push_back(item);
            }
        }
        // One errand at a time, as a player who watches the boss go.
        if (!board.IsRunning() || gBoss == nullptr || !gBoss->GetTargets().empty() ||
            !board.GetClickQueue().empty()) {
            return;
        }
        while (!mOpened.empty()) {
            KCPickItem* item = mOpened.front();
            mOpened.pop_front();
            if (!gTutorial.IsObjectAllowed(item->Name())) {
                continue;
            }
            board.QueueClick(item);
            if (mTrace != nullptr) {
                std::fprintf(mTrace, "click %7.2f s %s\n", gameTime, item->Name().c_str());
            }
            return;
        }
    }

    void NoteTray(KCBoard_Game3* rules) {
        if (rules == nullptr) {
            return;
        }
        for (const KCTrayItem& item : rules->GetMiniGame()->GetTrayItems()) {
            ++mTrayItems;
            mTrayClickable += item.button != nullptr && !item.button->mDisabled ? 1 : 0;
        }
    }

    std::FILE* mTrace;
    std::unique_ptr<SimPlayer> mGreedy;
    SimHintPresser mHints{mTrace};
    std::set<std::string> mShut;
    std::deque<KCPickItem*> mOpened;
    double mEndTime = -1.0;
    int mTrayItems = 0;
    int mTrayClickable = 0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeTutorialPlayer(std::FILE* trace) {
    return std::make_unique<TutorialPlayer>(trace);
}
