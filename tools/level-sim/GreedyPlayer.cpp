// The greedy player: looks at the cafe whenever the boss is free and clicks the pick item that
// helps most now. It reads the guests' wishes, the workers' states and the hands, never the
// plan, so it plays any level the way a quick, short-sighted player would. It presses the button
// of a tutorial hint that shows (a first bonus explains itself and holds the game meanwhile).
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/world/Board.h"
#include "game/world/Boss.h"
#include "game/world/Client.h"
#include "game/world/Item.h"
#include "game/world/PeriodItem.h"
#include "game/world/PickItem.h"
#include "game/world/Products.h"
#include "game/world/RulesBoard.h"
#include "game/world/UpgradeShop.h"
#include "game/world/Worker.h"
#include "tools/level-sim/SimHints.h"
#include "tools/level-sim/SimPlayer.h"
#include "tools/level-sim/TrayPlayer.h"

namespace {

constexpr const char* kBrush = "wash";
constexpr const char* kSuper = "super";

// The machines and boxes the boss takes a product from, by item name.
bool IsDispenserName(const std::string& name) {
    static constexpr const char* kMachines[] = {"coffeemachine", "colamachine", "candymachine",
                                                "super_material"};
    return name.starts_with("material") ||
           std::find(std::begin(kMachines), std::end(kMachines), name) != std::end(kMachines);
}

// The single products a code is made of: itself for a single product, both halves of a
// combination, nothing for the magic jar, the brush or an empty hand.
std::vector<ProductCode> SingleHalves(const ProductCode& code) {
    if (IsSingleProductCode(code)) {
        return {code};
    }
    if (code.size() != 4 || code == "0000") {
        return {};
    }
    return {code.substr(0, 2) + "00", code.substr(2, 2) + "00"};
}

struct Guest {
    KCClient* client;
    KCPickItem* place;
};

// What the player sees of the cafe at one moment.
struct CafeView {
    Hands hands;
    std::vector<Guest> ordering;  // waiting to give an order
    std::vector<Guest> wishing;   // waiting with a wish
    std::vector<KCWorker*> workers;
    std::vector<KCPickItem*> dispensers;
    KCPickItem* washStand = nullptr;
    KCPickItem* trash = nullptr;
    // Singles the wishes still need, beyond what the hands already hold.
    std::map<ProductCode, int> missing;
};

bool IsUsable(const KCItem* item) {
    return item != nullptr && item->IsActive() && item->IsVisible();
}

CafeView LookAtCafe() {
    CafeView view;
    view.hands = gBoss->GetHands();
    for (const auto& owned : gItemList) {
        KCItem* item = owned.get();
        if (auto* client = dynamic_cast<KCClient*>(item)) {
            auto* place = dynamic_cast<KCPickItem*>(client->GetPlace());
            if (place == nullptr || !client->IsVisible() ||
                client->GetState() != KCClient::kWaiting) {
                continue;
            }
            (client->productCode.empty() ? view.ordering : view.wishing).push_back({client, place});
        } else if (auto* worker = dynamic_cast<KCWorker*>(item)) {
            if (worker->IsActive() && dynamic_cast<KCPickItem*>(worker->GetTable()) != nullptr) {
                view.workers.push_back(worker);
            }
        } else if (auto* pick = dynamic_cast<KCPickItem*>(item);
                   pick != nullptr && IsUsable(pick)) {
            if (IsDispenserName(pick->Name())) {
                view.dispensers.push_back(pick);
            } else if (pick->Name() == "wash_stand") {
                view.washStand = pick;
            } else if (pick->Name().starts_with("trash_bin")) {
                view.trash = pick;
            }
        }
    }
    // The guests who waited longest (least patience) come first.
    for (std::vector<Guest>* guests : {&view.ordering, &view.wishing}) {
        std::stable_sort(guests->begin(), guests->end(), [](const Guest& a, const Guest& b) {
            return a.client->GetPatience() < b.client->GetPatience();
        });
    }
    for (const Guest& guest : view.wishing) {
        for (const ProductCode& half : SingleHalves(guest.client->productCode)) {
            ++view.missing[half];
        }
    }
    for (const ProductCode* hand : {&view.hands.first, &view.hands.second}) {
        for (const ProductCode& half : SingleHalves(*hand)) {
            --view.missing[half];
        }
    }
    return view;
}

bool HasFreeHand(const Hands& hands) {
    return hands.first.empty() || hands.second.empty();
}

// The product fits a free hand, or joins a hand's product into something a guest wishes.
bool CanTake(const Hands& hands, const ProductCode& product) {
    if (HasFreeHand(hands)) {
        return true;
    }
    for (const ProductCode* hand : {&hands.first, &hands.second}) {
        if (CanJoinProducts(*hand, product) && IsProductWanted(JoinProducts(*hand, product))) {
            return true;
        }
    }
    return false;
}

// A hand's product some waiting guest wishes, or a half of a wished combination.
bool IsUseful(const CafeView& view, const ProductCode& code) {
    if (code.empty()) {
        return false;
    }
    if (code == kSuper) {
        return !view.wishing.empty() || !view.ordering.empty();
    }
    for (const Guest& guest : view.wishing) {
        const ProductCode& wish = guest.client->productCode;
        if (guest.client->WantsProduct(code, "")) {
            return true;
        }
        const std::vector<ProductCode> halves = SingleHalves(wish);
        if (halves.size() == 2 && std::find(halves.begin(), halves.end(), code) != halves.end()) {
            return true;
        }
    }
    return false;
}

int Missing(const CafeView& view, const ProductCode& product) {
    const auto it = view.missing.find(product);
    return it == view.missing.end() ? 0 : it->second;
}

// Singles the workers are making or hold ready.
int InProduction(const CafeView& view, const ProductCode& product) {
    int count = 0;
    for (const KCWorker* worker : view.workers) {
        const int state = worker->GetState();
        if ((state == KCWorker::kWorking || state == KCWorker::kReady) &&
            worker->GetWorkProduct() == product) {
            ++count;
        }
    }
    return count;
}

KCPickItem* TableOf(const KCWorker* worker) {
    return dynamic_cast<KCPickItem*>(worker->GetTable());
}

KCPickItem* ChooseBrushUse(const CafeView& view) {
    // The brush cleans a broken worker, and is used up on any table otherwise.
    for (KCWorker* worker : view.workers) {
        if (worker->GetState() == KCWorker::kBroken) {
            return TableOf(worker);
        }
    }
    return view.workers.empty() ? view.trash : TableOf(view.workers.front());
}

// A step towards a half the guest's wish still misses: take it ready from its worker, take it
// from a machine, or start its worker.
KCPickItem* StepTowards(const CafeView& view, const ProductCode& half) {
    if (Missing(view, half) <= 0) {
        return nullptr;
    }
    const bool takeable = CanTake(view.hands, half);
    for (KCWorker* worker : view.workers) {
        if (takeable && worker->GetState() == KCWorker::kReady &&
            worker->GetWorkProduct() == half) {
            return TableOf(worker);
        }
    }
    // A machine or a box gives its product only while a hand is free; the product then joins a
    // single product held when a waiting guest wants the two together, else takes a free hand.
    for (KCPickItem* dispenser : view.dispensers) {
        const auto* period = dynamic_cast<const KCPeriodItem*>(dispenser);
        if (HasFreeHand(view.hands) && dispenser->productCode == half &&
            (period == nullptr || period->GetState() == KCPeriodItem::kOffering)) {
            return dispenser;
        }
    }
    if (Missing(view, half) <= InProduction(view, half)) {
        return nullptr;
    }
    for (KCWorker* worker : view.workers) {
        if (worker->GetState() == KCWorker::kIdle && worker->GetWorkProduct() == half) {
            return TableOf(worker);
        }
    }
    return nullptr;
}

// The most urgent guest's wish first.
KCPickItem* ChooseProduct(const CafeView& view) {
    for (const Guest& guest : view.wishing) {
        for (const ProductCode& half : SingleHalves(guest.client->productCode)) {
            if (KCPickItem* step = StepTowards(view, half)) {
                return step;
            }
        }
    }
    return nullptr;
}

// The magic jar, when a guest waits for a wish and no other step helps.
KCPickItem* ChooseSuper(const CafeView& view) {
    if (!HasFreeHand(view.hands) || view.wishing.empty()) {
        return nullptr;
    }
    for (const ProductCode* hand : {&view.hands.first, &view.hands.second}) {
        if (*hand == kSuper) {
            return nullptr;
        }
    }
    for (KCPickItem* dispenser : view.dispensers) {
        if (dispenser->productCode == kSuper) {
            return dispenser;
        }
    }
    return nullptr;
}

// A worker is making a single product that joins a hand's product into something a waiting
// guest wishes.
bool AwaitsJoin(const CafeView& view) {
    for (const KCWorker* worker : view.workers) {
        if (worker->GetState() != KCWorker::kWorking) {
            continue;
        }
        const ProductCode product = worker->GetWorkProduct();
        for (const ProductCode* hand : {&view.hands.first, &view.hands.second}) {
            if (CanJoinProducts(*hand, product) && IsProductWanted(JoinProducts(*hand, product))) {
                return true;
            }
        }
    }
    return false;
}

KCPickItem* ChooseClick(const CafeView& view) {
    const Hands& hands = view.hands;
    for (const Guest& guest : view.wishing) {
        if (guest.client->WantsProduct(hands.first, hands.second)) {
            return guest.place;
        }
    }
    if (hands.first == kBrush || hands.second == kBrush) {
        return ChooseBrushUse(view);
    }
    const bool broken = std::any_of(view.workers.begin(), view.workers.end(),
                                    [](KCWorker* w) { return w->GetState() == KCWorker::kBroken; });
    if (broken && HasFreeHand(hands) && view.washStand != nullptr) {
        return view.washStand;
    }
    if (!view.ordering.empty()) {
        return view.ordering.front().place;
    }
    if (KCPickItem* product = ChooseProduct(view)) {
        return product;
    }
    // The bin empties the second hand first: only a useless one goes.
    const bool secondUseless = !hands.second.empty() && !IsUseful(view, hands.second);
    const bool firstUseless =
        hands.second.empty() && !hands.first.empty() && !IsUseful(view, hands.first);
    if ((secondUseless || firstUseless) && view.trash != nullptr) {
        return view.trash;
    }
    if (KCPickItem* jar = ChooseSuper(view)) {
        return jar;
    }
    // Full hands that no step can use (a broken worker needs the brush, a machine a free hand)
    // would hold the boss still while the guests wait: the second hand goes into the bin. While
    // a worker makes what joins a hand into a wished combination, the player waits for it
    // instead: the product in hand would only have to be made again.
    if (!HasFreeHand(hands) && !view.wishing.empty() && view.trash != nullptr &&
        (broken || !AwaitsJoin(view))) {
        return view.trash;
    }
    return nullptr;
}

class GreedyPlayer : public SimPlayer {
public:
    GreedyPlayer(std::FILE* trace, double hintWait, std::shared_ptr<SimPace> pace)
        : mTrace(trace), mPace(pace), mHints(trace, hintWait, std::move(pace)) {}

    void BeforeUpdate(KCBoard_Game& board, double gameTime) override {
        if (AnswerShop(gameTime)) {
            return;
        }
        // A first bonus's explanation holds the game until its button is pressed; while the
        // player reads it, nothing else is clicked.
        if (mHints.Press(gameTime)) {
            return;
        }
        if (gBoss == nullptr || !gBoss->GetTargets().empty() || !board.GetClickQueue().empty() ||
            !board.IsRunning() || !mPace->IsReady(gameTime)) {
            return;
        }
        const CafeView view = LookAtCafe();
        KCPickItem* item = ChooseClick(view);
        if (item == nullptr) {
            return;
        }
        board.QueueClick(item);
        mPace->Acted(gameTime);
        ++mClicks;
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "click %7.2f s %s [%s] [%s]\n", gameTime, item->Name().c_str(),
                         view.hands.first.c_str(), view.hands.second.c_str());
        }
    }

    void Report(std::FILE* out) const override {
        std::fprintf(out, "greedy: %d clicks\n", mClicks);
    }

private:
    // A survival upgrade waits: open the shop, take the first offer (opening selects it) and
    // close it again. True while the shop takes the turn.
    bool AnswerShop(double gameTime) {
        KCBoard_Game3* rules = gRulesBoard;
        if (rules == nullptr || !rules->IsSurvival()) {
            return false;
        }
        KCBoard_Upgrade& shop = *rules->GetUpgradeShop();
        if (!(shop.mVisible || shop.IsShowing()) || shop.IsHiding()) {
            if (rules->GetPendingUpgradeKinds().empty() || rules->GetPauseCount() > 0) {
                return false;
            }
            if (mTrace != nullptr) {
                std::fprintf(mTrace, "upgrade %7.2f s: %zu kind(s) pending, first %s\n", gameTime,
                             rules->GetPendingUpgradeKinds().size(),
                             rules->GetPendingUpgradeKinds().front() == kUpgradeVisual
                                 ? "visual"
                                 : "functional");
            }
            rules->ShowUpgradeShop();
            return true;
        }
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "shop %7.2f s offers", gameTime);
            for (const KCUpgradeInfo* offer : shop.GetOffers()) {
                std::fprintf(mTrace, " %s", offer->name.c_str());
            }
            std::fprintf(
                mTrace, ", took %s\n",
                shop.GetSelected() != nullptr ? shop.GetSelected()->name.c_str() : "nothing");
        }
        shop.OnButtonClick(reinterpret_cast<std::intptr_t>(shop.GetCloseButton()));
        return true;
    }

    std::FILE* mTrace;
    std::shared_ptr<SimPace> mPace;
    SimHintPresser mHints;
    int mClicks = 0;
};

}  // namespace

std::unique_ptr<SimPlayer> MakeGreedyPlayer(std::FILE* trace, double hintWait,
                                            std::shared_ptr<SimPace> pace) {
    if (pace == nullptr) {
        pace = std::make_shared<SimPace>();
    }
    return WithTrayStep(std::make_unique<GreedyPlayer>(trace, hintWait, pace), trace, pace);
}
