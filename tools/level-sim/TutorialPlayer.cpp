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
#include "game/world/Hud.h"
#include "game/world/MiniGame.h"
#include "game/world/PickItem.h"
#include "game/world/RulesBoard.h"
#include "game/world/Tutorial.h"
#include "tools/level-sim/SimHints.h"
#include "tools/level-sim/SimPlayer.h"

namespace {

class TutorialPlayer : public SimPlayer {
public:
    TutorialPlayer(const TutorialPlayerOptions& options, std::FILE* trace)
        : mOptions(options),
          mTrace(trace),
          mPace(std::make_shared<SimPace>(options.pace)),
          mGreedy(MakeGreedyPlayer(trace, 0.0, mPace)),
          mHints(trace, 0.0, mPace) {}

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
        if (gTutorial.GetRuleIndex() == mOptions.skipRule) {
            Skip(*rules->GetHud(), gameTime);
            return;
        }
        mHints.Press(gameTime);
        if (!gTutorial.IsRunning() || Waits(gameTime)) {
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
    // The display's "skip" button.
    void Skip(KBoard_Hud& hud, double gameTime) {
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "skip    %7.2f s at rule %d\n", gameTime,
                         gTutorial.GetRuleIndex());
        }
        if (KCCandyWidget* skip = hud.GetPart("skip")) {
            hud.OnButtonClick(reinterpret_cast<std::intptr_t>(skip));
        }
    }

    // At the rule to wait at, the first time it is reached, the player looks away for a while.
    bool Waits(double gameTime) {
        if (mOptions.waitRule < 0 || gTutorial.GetRuleIndex() != mOptions.waitRule) {
            return mWaitStart >= 0.0 && gameTime < mWaitStart + mOptions.waitSeconds;
        }
        if (mWaitStart < 0.0) {
            mWaitStart = gameTime;
            if (mTrace != nullptr) {
                std::fprintf(mTrace, "wait    %7.2f s at rule %d\n", gameTime, mOptions.waitRule);
            }
        }
        if (gameTime < mWaitStart + mOptions.waitSeconds) {
            return true;
        }
        mOptions.waitRule = -1;  // once only
        return false;
    }

    // The script makes one tray item clickable while the others stay shut: click it out.
    void TakeTrayItem(KCMiniGame& tray, double gameTime) {
        if (!mPace->IsReady(gameTime)) {
            return;
        }
        for (const KCTrayItem& item : tray.GetTrayItems()) {
            if (item.button == nullptr || item.button->mDisabled) {
                continue;
            }
            if (mTrace != nullptr) {
                std::fprintf(mTrace, "tray    %7.2f s kind %d\n", gameTime, item.kind);
            }
            tray.OnButtonClick(reinterpret_cast<std::intptr_t>(item.button));
            mPace->Acted(gameTime);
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
            !board.GetClickQueue().empty() || !mPace->IsReady(gameTime)) {
            return;
        }
        while (!mOpened.empty()) {
            KCPickItem* item = mOpened.front();
            mOpened.pop_front();
            if (!gTutorial.IsObjectAllowed(item->Name())) {
                continue;
            }
            board.QueueClick(item);
            mPace->Acted(gameTime);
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

    TutorialPlayerOptions mOptions;
    double mWaitStart = -1.0;
    std::FILE* mTrace;
    std::shared_ptr<SimPace> mPace;
    std::unique_ptr<SimPlayer> mGreedy;
    SimHintPresser mHints;
    std::set<std::string> mShut;
    std::deque<KCPickItem*> mOpened;
    double mEndTime = -1.0;
    int mTrayItems = 0;
    int mTrayClickable = 0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeTutorialPlayer(const TutorialPlayerOptions& options,
                                              std::FILE* trace) {
    return std::make_unique<TutorialPlayer>(options, trace);
}
