// The small pick items of the cafe: trays, which hold a product the boss takes by her own rules,
// and the trash bin she empties a hand into. Each plays "activation" when used and returns to
// "idle" when any of its animations ends. Main thread only, like every scene item in play.
#pragma once

#include <memory>
#include <string>

#include "game/world/PickItem.h"

// The longest product code an item's "thing" gives.
inline constexpr std::size_t kMaxThing = 259;
// The product an item hands out, from its attribute "thing", cut to kMaxThing characters.
std::string ReadThing(XmlNode node);

// A pick item with the two use states of trays and the trash bin.
class KCUsedPickItem : public KCPickItem {
public:
    // When on, the item starts idle.
    void Activate(bool on) override;
    void OnAnimationFinished(KCItemPart* part, const std::string& animation) override;

    // 0 plays "idle", 1 "activation"; a call made while one runs is ignored.
    void SetState(int state);
    int GetState() const { return mState; }

private:
    int mState = 0;
    bool mInSetState = false;
};

class KCTray : public KCUsedPickItem {
public:
    // Also the product it holds, from "thing".
    void LoadFromXml(XmlNode node) override;
    // Only the level's boss uses a tray; performing raises tutorial event 5.
    bool Interact(KCItem* other, bool testOnly) override;
};

class KCTrash : public KCUsedPickItem {
public:
    // Only the boss with something in a hand uses the bin.
    bool Interact(KCItem* other, bool testOnly) override;
};

std::unique_ptr<KCItem> CreateTray();
std::unique_ptr<KCItem> CreateTrash();
