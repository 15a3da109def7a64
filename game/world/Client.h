// Clients: the cafe's guests. KCClient is what a guest at the bar and a family at a table share:
// patience that falls while they wait and its colour levels, scandals that upset the others,
// payment and penalty, the visit with its list of orders, the exchange with the boss at the
// client's place, the highlight and the skeleton of the state machine (0 away, 1 waiting,
// 2 thinking, 3 eating). The kinds (ClientStand.h, ClientSit.h) fill in each state.
//
// Every client is entered in the client map by name while its level is loaded, and in the
// active set while it is in play. Clients are created and unloaded on the level-loading thread
// with the board hidden; everything else runs on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/fx/GameClock.h"
#include "game/world/ActiveClients.h"
#include "game/world/Boss.h"
#include "game/world/ClientEvent.h"
#include "game/world/ClientParams.h"
#include "game/world/Item.h"
#include "game/world/StatDetail.h"
#include "game/world/StatSrc.h"

class KCItemPart;

class KCClient : public KCItem,
                 public KIStatSrc,
                 public KIStatDetail,
                 public KIActiveClient,
                 public KCIClientPlace {
public:
    enum State { kAway = 0, kWaiting = 1, kThinking = 2, kEating = 3 };

    KCClient();
    // Leaves the active set and the client map, releases the visit.
    ~KCClient() override;

    // Hiding a client in play makes it leave the active set.
    void SetVisible(bool visible) override;
    // On: hidden, away, its place, shadows and money part looked up. Off: out of play.
    void Activate(bool on) override;
    // A highlight, scandal or arrival animation that ends returns to the colour animation.
    void OnAnimationFinished(KCItemPart* part, const std::string& animation) override;
    bool IsBusy() const override { return state == kThinking; }
    void SetHighlight(KCPoint point, bool on) override;
    void LoadFromXml(XmlNode node) override;
    void Unload() override;
    void Update() override;
    bool Interact(KCItem* other, bool testOnly) override { return TakeProduct(other, testOnly); }

    // Enters a state; a call made while the same class's SetState runs does nothing.
    virtual void SetState(int newState);
    virtual void JoinActiveSet();
    virtual void LeaveActiveSet();
    // Amount paid when served.
    virtual int GetPayment() const = 0;
    // Negative amount when the client leaves without patience.
    virtual int GetPenalty() const = 0;
    virtual KCItem* FindPlace() const = 0;
    bool IsSelected() const { return mHighlighted; }
    // Finds the place's shadow parts and hides them.
    virtual void UpdateShadow() = 0;
    virtual void ShowShadow(bool on) = 0;
    virtual void OnServed() {}
    // The wish equals first or second, or either of them is "super".
    bool WantsProduct(const ProductCode& first, const ProductCode& second) const override;
    bool IsWaiting() const override { return state == kWaiting; }

    // The exchange with the boss at the client's place; true only for a test that succeeds.
    bool TakeProduct(KCItem* other, bool testOnly);
    // Adds delta within 0..100 and returns the new patience.
    float ChangePatience(float delta);
    // Pays when satisfied, else takes the penalty; the pop-up, the money and tutorial event 3.
    void Pay();
    // The visit (null releases it) and the position of its next order.
    void SetVisit(std::shared_ptr<KCClientEvent> event, int orderPosition);
    // 0 when no order is left; otherwise 1, and unless peekOnly the next order becomes the wish.
    int NextOrder(bool peekOnly);
    // The first order of the visit comes next again.
    void RestartOrders() { nextOrder = 0; }
    // The visit from its first order again, as the guest was when it had just arrived: no wish,
    // and a present guest waits for the boss, whatever was under way (a decision that would take
    // an order, a meal). A guest who is away keeps its state.
    void RestartVisit();
    void SetPatience(float value) { patience = value; }
    bool IsIceFrozen() const;

    // KIStatSrc.
    bool IsPresent() const override { return state != kAway; }
    bool IsFlagged() const override { return false; }
    bool GetGauge(float& out) const override;
    bool GetBubbleText(std::string& out) const override;
    bool GetBubbleStyle(std::string& out) const override;
    bool GetProductCode(std::string&) const override { return false; }

    int GetState() const { return state; }
    float GetPatience() const { return patience; }
    bool IsSatisfied() const { return satisfied; }
    bool IsVip() const override { return vip; }
    void SetVip(bool on) { vip = on; }
    bool IsInActiveSet() const { return activeEntry.has_value(); }
    KCItem* GetPlace() const { return place; }
    KCItemPart* GetMoneyPart() const { return moneyPart; }
    const KCClientEvent* GetVisit() const { return visit.get(); }
    // The parameters of the client's skin, or an all-zero record while it has none.
    const ClientParams& Params() const;
    bool IsScandalBubbleShown() const { return scandalBubbleTimer.IsRunning(); }

protected:
    // What a served wish leads to: payment, then thinking about the next order or leaving.
    virtual void OnWishServed();
    // "idle_green", "idle_yellow" or "discontent" by the patience colour.
    void PlayColourAnimation();
    // Registers the three colour animations as idle animations with the record's timing.
    void AddColourIdles();
    // Hides the client and makes sure it is out of play, also when an effect does the hiding.
    void Leave();
    void LookUpParams();
    void PlayClientSound(const std::string& name) const;
    // Patience passed a level upwards (old <= level < new) or downwards (old > level >= new).
    static bool RoseThroughLevel(float oldValue, float newValue);
    static bool FellThroughLevel(float oldValue, float newValue);

    int state = kAway;
    const ClientParams* params = nullptr;
    std::shared_ptr<KCClientEvent> visit;
    int nextOrder = 0;
    KCItem* place = nullptr;
    KCItemPart* moneyPart = nullptr;
    bool satisfied = true;
    float patience = 100.0f;
    KCCountdown actionTimer{true};
    KCCountdown scandalTimer{true};
    KCCountdown scandalBubbleTimer{true};
    KCCountdown bonusTimer{true};
    bool vip = false;
    std::optional<ActiveClientSet::Entry> activeEntry;

private:
    static bool sInSetState;
};

// The client of that item name, null when there is none.
KCClient* FindClient(const std::string& name);
// True when no client is in play.
bool NoActiveClients();
// For every client in play and present: mode 1 adds amount to its patience; mode 2 takes it from
// every one but source (a scandal). Other modes do nothing.
void ApplyPatienceToClients(int mode, float amount, const KCClient* source);

// The colour of a patience value by the client settings: green above the green level, yellow
// above the yellow level, red at or below it.
enum class PatienceColour { kGreen, kYellow, kRed };
PatienceColour ColourOfPatience(float patience);
// The record's payment for that colour.
int PaymentForColour(const ClientParams& params, PatienceColour colour);
