// Pick items: the scene items the player clicks (tables, machines, the trash bin, trays, period
// items). A pick item adds a polygon click region, the pick items lying on top of it that take
// the click first (covers), the items lit together with it (pairs), up to two checkmark parts
// marking clicks that are queued and not yet served, and pick points telling each mover where to
// stand and which way to face while using it.
//
// gPickItemMap holds the pick items of the loaded level by name (the first of a name; it owns
// nothing). Like every scene item, pick items are read on the level-loading thread and used on
// the main thread afterwards.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Xml.h"
#include "game/world/Item.h"
#include "game/world/RouteSet.h"
#include "platform/Region.h"

// Where the mover named owner stands to use the item, and which way it faces there.
struct PickPoint {
    std::string owner;
    std::string direction;
    int x = 0;
    int y = 0;
};

class KCPickItem : public KCItem {
public:
    KCPickItem();
    ~KCPickItem() override;

    // When on, both checkmarks are hidden and play "idle".
    void Activate(bool on) override;
    // Lights the item, the owner of its place and its paired items.
    void SetHighlight(KCPoint point, bool on) override;
    // Resolves the pair and cover names; names that find nothing are skipped.
    void LoadState(XmlNode node) override;
    // Also forgets the pair and cover names and what they resolved to.
    void ResetParts() override;
    void LoadFromXml(XmlNode node) override;
    // Removes the map entry of the item's name, then drops the parts.
    void Unload() override;

    virtual void AddPendingClick() { ++mPendingClicks; }
    virtual void ClearPendingClicks() { mPendingClicks = 0; }
    virtual bool IsClickable(bool inside) const { return mActive && mVisible && inside; }

    // Inside the region and not taken by a visible, active cover that is hit itself. A cover
    // reached again through a cycle of covers does not take the click.
    bool HitTest(KCPoint point) const;
    // Shows the first checkmark not shown; with none left the over-click warning is logged.
    void ShowCheckmark();
    // Hides the second checkmark marked shown, else the first.
    void HideCheckmark();
    // The first pick point of the mover; false when it has none.
    bool GetPickPoint(const std::string& owner, KCPoint& point, std::string& direction) const;
    // A region through at least two points, else none.
    void BuildRegion();

    int GetPendingClicks() const { return mPendingClicks; }
    bool IsCheckmarkShown(int index) const { return mCheckmarkShown[index]; }
    KCItemPart* GetCheckmark(int index) const { return mCheckmarks[index]; }
    const std::vector<Plat::RegionPoint>& GetRegionPoints() const { return mRegionPoints; }
    bool HasRegion() const { return mRegion.has_value(); }
    const std::vector<PickPoint>& GetPickPoints() const { return mPickPoints; }
    const std::vector<KCItem*>& GetPairedItems() const { return mPairedItems; }
    const std::vector<KCPickItem*>& GetCoverItems() const { return mCoverItems; }

private:
    struct HitVisit;
    bool HitTest(KCPoint point, HitVisit& visit) const;

    KCItemPart* mCheckmarks[2] = {nullptr, nullptr};
    bool mCheckmarkShown[2] = {false, false};
    std::vector<std::string> mPairNames;
    std::vector<KCItem*> mPairedItems;
    std::vector<std::string> mCoverNames;
    std::vector<KCPickItem*> mCoverItems;
    std::vector<PickPoint> mPickPoints;
    std::vector<Plat::RegionPoint> mRegionPoints;
    std::optional<Plat::PolygonRegion> mRegion;
    int mPendingClicks = 0;
};

// The pick items of the loaded level by name, the first of a name; not owning.
extern std::map<std::string, KCPickItem*> gPickItemMap;

KCPickItem* FindPickItem(const std::string& name);

// The creator of the class "pickable".
std::unique_ptr<KCItem> CreatePickItem();
inline constexpr ItemFactoryEntry kPickItemFactoryRow = {"pickable", &CreatePickItem};

// The region text: integers separated by white space, read up to the end or the first token
// that is not an integer, taken in pairs (x, y); an odd last number is ignored.
std::vector<Plat::RegionPoint> ParseRegionPoints(std::string_view text);

// The mover's pick points of every pick item, in ascending item name order, each named like its
// item: what the mover's route set builds its pick graph from.
std::vector<KCRoutePick> GatherRoutePicks(const std::string& moverName);
