/*
 * Implements the clickable scene items. Loading reads the pair and cover names, pick points and
 * the polygon text, registers the item by name and builds its region; LoadState later turns the
 * names into item pointers, and ResetParts empties both. Hit tests walk the covers with a shared
 * visit record so cycles end, and the name map both feeds FindPickItem and GatherRoutePicks and is
 * kept in step by Unload and the destructor.
 */
#include "game/world/PickItem.h"

#include <charconv>
#include <unordered_map>

#include "engine/core/EngineUtil.h"
#include "game/world/ItemPart.h"
#include "game/world/WorldXml.h"

std::map<std::string, KCPickItem*> gPickItemMap;

namespace {

// The same six characters the C locale's isspace accepts, tested directly so no locale is
// consulted.
bool IsRegionSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The whole token as an int: an optional sign and decimal digits, nothing else, in range.
bool ParseRegionInt(std::string_view token, int& value) {
    // from_chars takes a leading '-' but not a '+', so the '+' is dropped here; "+-3" would then
    // read as -3 and is refused instead. "+12" gives 12.
    if (token.starts_with('+')) {
        token.remove_prefix(1);
        if (token.starts_with('-')) {
            return false;
        }
    }
    const char* end = token.data() + token.size();
    // last == end rejects trailing characters ("12a"), and an out-of-range value ("99999999999")
    // reports an error, so both fail.
    const auto [last, error] = std::from_chars(token.data(), end, value);
    return error == std::errc() && last == end;
}

}  // namespace

// The state of one hit test: the pick items whose test is under way (a cover reached again
// through them closes a cycle, which is cut there) and the answers found, so that each item is
// tested once however many items it covers.
struct KCPickItem::HitVisit {
    enum class State { UnderWay, Hit, Missed };
    std::unordered_map<const KCPickItem*, State> states;
};

std::vector<Plat::RegionPoint> ParseRegionPoints(std::string_view text) {
    std::vector<Plat::RegionPoint> points;
    int pending = 0;
    bool hasPending = false;
    std::size_t at = 0;
    // Example: "10 20 30 x 40" gives (10,20); 30 waits as the pending x, "x" stops the loop, and
    // 30 and 40 are dropped.
    while (at < text.size()) {
        while (at < text.size() && IsRegionSpace(text[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < text.size() && !IsRegionSpace(text[at])) {
            ++at;
        }
        // Reached only when trailing white space runs to the end of the text.
        if (start == at) {
            break;
        }
        int value = 0;
        if (!ParseRegionInt(text.substr(start, at - start), value)) {
            break;
        }
        if (hasPending) {
            points.push_back({pending, value});
        } else {
            pending = value;
        }
        // Flips after every number, so even numbers open a pair and odd ones close it.
        hasPending = !hasPending;
    }
    return points;
}

KCPickItem::KCPickItem() = default;

KCPickItem::~KCPickItem() {
    // An item deleted without being unloaded must not stay behind in the map.
    auto it = gPickItemMap.find(mName);
    // The map keeps only the first item of a name, so the entry is erased only when it points at
    // this item and not at another of the same name.
    if (it != gPickItemMap.end() && it->second == this) {
        gPickItemMap.erase(it);
    }
}

void KCPickItem::Activate(bool on) {
    KCItem::Activate(on);
    if (!on) {
        return;
    }
    // A missing checkmark part leaves a null slot, which ShowCheckmark and HideCheckmark skip.
    for (int i = 0; i < 2; ++i) {
        mCheckmarks[i] = FindPart("checkmark", i);
        if (mCheckmarks[i] != nullptr) {
            mCheckmarks[i]->SetVisible(false);
            mCheckmarks[i]->Play("idle", false);
        }
        mCheckmarkShown[i] = false;
    }
}

void KCPickItem::SetHighlight(KCPoint point, bool on) {
    KCItem::SetHighlight(point, on);
    // The owner (a worker or a client, never a pick item) answers in its own way; the pairs are
    // lit as plain items: a paired pick item does not light its own pairs in turn, so pairs
    // naming each other stay finite.
    KCItem* owner = FindPlaceOwner(this);
    if (owner != nullptr && owner != this) {
        owner->SetHighlight(point, on);
    }
    for (KCItem* item : mPairedItems) {
        if (item != this && item != owner) {
            // The qualified call skips the override, so a paired pick item lights only itself and
            // does not go on to its own owner and pairs.
            item->KCItem::SetHighlight(point, on);
        }
    }
}

void KCPickItem::LoadState(XmlNode node) {
    KCItem::LoadState(node);
    // Pairs may be any item, covers only registered pick items. Resolved items are appended;
    // ResetParts is what empties these lists.
    for (const std::string& name : mPairNames) {
        if (KCItem* item = FindItem(name)) {
            mPairedItems.push_back(item);
        }
    }
    for (const std::string& name : mCoverNames) {
        if (KCPickItem* item = FindPickItem(name)) {
            mCoverItems.push_back(item);
        }
    }
}

void KCPickItem::ResetParts() {
    KCItem::ResetParts();
    mCoverNames.clear();
    mCoverItems.clear();
    mPairNames.clear();
    mPairedItems.clear();
}

void KCPickItem::LoadFromXml(XmlNode node) {
    KCItem::LoadFromXml(node);
    // try_emplace keeps an existing entry, so a later item with the same name is not registered
    // and FindPickItem answers with the first.
    gPickItemMap.try_emplace(mName, this);

    XmlForEachNode(node, "select_block", [this](XmlNode block) {
        std::string name = XmlGetAttrText(block, L"pair_item");
        if (!name.empty()) {
            mPairNames.push_back(std::move(name));
        }
        return true;
    });
    XmlForEachNode(node, "picks", [this](XmlNode picks) {
        std::string name = XmlGetAttrText(picks, L"pick");
        if (!name.empty()) {
            mCoverNames.push_back(std::move(name));
        }
        return true;
    });
    XmlForEachNode(node, "point", [this](XmlNode element) {
        PickPoint point;
        point.owner = XmlGetAttrText(element, L"owner");
        point.direction = XmlGetAttrText(element, L"direction");
        XmlGetAttrInt(element, L"offs_x", point.x);
        XmlGetAttrInt(element, L"offs_y", point.y);
        mPickPoints.push_back(std::move(point));
        return true;
    });
    // The whole attribute is read, however long the polygon.
    const XmlAttr rgn = XmlGetAttrNode(node, L"rgn");
    if (rgn) {
        // Points are appended to those already held, so a region can grow across loads until the
        // points are cleared elsewhere.
        const std::vector<Plat::RegionPoint> points = ParseRegionPoints(rgn.value());
        mRegionPoints.insert(mRegionPoints.end(), points.begin(), points.end());
    }
    // Called even without "rgn", so the region always matches the points held.
    BuildRegion();
}

void KCPickItem::Unload() {
    gPickItemMap.erase(mName);
    KCItem::Unload();
}

void KCPickItem::BuildRegion() {
    mRegion.reset();
    // With fewer than two points there is no region and HitTest answers false.
    if (mRegionPoints.size() >= 2) {
        mRegion.emplace(mRegionPoints);
    }
}

bool KCPickItem::HitTest(KCPoint point) const {
    // Without covers no visit map is needed.
    if (mCoverItems.empty()) {
        return mRegion.has_value() && mRegion->Contains(point.mX, point.mY);
    }
    HitVisit visit;
    return HitTest(point, visit);
}

bool KCPickItem::HitTest(KCPoint point, HitVisit& visit) const {
    using State = HitVisit::State;
    // A first visit marks the item under way. A repeat finds either a stored answer or UnderWay,
    // which is not Hit, so a cover reached through a cycle never takes the click. Example: A
    // covered by B and B by A; testing A tests B, B finds A under way, so B is hit and A misses.
    const auto [entry, first] = visit.states.try_emplace(this, State::UnderWay);
    if (!first) {
        return entry->second == State::Hit;
    }
    bool hit = mRegion.has_value() && mRegion->Contains(point.mX, point.mY);
    for (const KCPickItem* cover : mCoverItems) {
        // Once a cover takes the click the remaining covers are not tested.
        if (!hit) {
            break;
        }
        if (cover->IsActive() && cover->IsVisible() && cover->HitTest(point, visit)) {
            hit = false;
        }
    }
    // The cover tests may have grown the map, so the entry is looked up again.
    visit.states[this] = hit ? State::Hit : State::Missed;
    return hit;
}

void KCPickItem::ShowCheckmark() {
    for (int i = 0; i < 2; ++i) {
        // IsShown is asked, so a part shown by other code is passed over; mCheckmarkShown records
        // only what this item showed.
        if (mCheckmarks[i] != nullptr && !mCheckmarks[i]->IsShown()) {
            mCheckmarks[i]->Show(true);
            mCheckmarkShown[i] = true;
            return;
        }
    }
    LogWrite("Warning: object <%s> is over clicked... oh... slowly, please!", mName.c_str());
}

void KCPickItem::HideCheckmark() {
    // Last shown, first hidden: after two clicks show checkmarks 0 then 1, one hide removes 1.
    for (int i = 1; i >= 0; --i) {
        if (mCheckmarks[i] != nullptr && mCheckmarkShown[i]) {
            mCheckmarks[i]->Show(false);
            mCheckmarkShown[i] = false;
            return;
        }
    }
}

bool KCPickItem::GetPickPoint(const std::string& owner, KCPoint& point,
                              std::string& direction) const {
    // Only the first point for a mover counts; later ones with the same owner are ignored.
    for (const PickPoint& pick : mPickPoints) {
        if (pick.owner == owner) {
            point = {pick.x, pick.y};
            direction = pick.direction;
            return true;
        }
    }
    return false;
}

KCPickItem* FindPickItem(const std::string& name) {
    auto it = gPickItemMap.find(name);
    return it != gPickItemMap.end() ? it->second : nullptr;
}

std::unique_ptr<KCItem> CreatePickItem() {
    return std::make_unique<KCPickItem>();
}

std::vector<KCRoutePick> GatherRoutePicks(const std::string& moverName) {
    std::vector<KCRoutePick> picks;
    // Items are visited in map order, and only those with a point for this mover yield a pick.
    for (const auto& [name, item] : gPickItemMap) {
        KCPoint point;
        std::string direction;
        if (item->GetPickPoint(moverName, point, direction)) {
            picks.push_back({name, point.mX, point.mY, std::move(direction)});
        }
    }
    return picks;
}
