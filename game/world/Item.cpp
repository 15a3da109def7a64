/*
 * Builds the scene's items from the level description and runs them each frame. CreateItemsFromXml
 * makes each object through the factory row of its class, binds named singletons, loads it and
 * files it in gItemList and the name index gItemMap; LoadItemStates then gives each item its level
 * state, and RegisterItemParts enters the parts into the draw order. Each item owns its parts and
 * an optional effect, and passes skin, orientation, animation, visibility and messages down to
 * every part. Update drives the effect, the parts, an idle-animation timer and one scheduled
 * event, and FindPlaceOwner maps a place item to the worker or client that owns it.
 */
#include "game/world/Item.h"

#include <cstdint>
#include <unordered_map>

#include "engine/core/EngineUtil.h"
#include "engine/fx/EffectFile.h"
#include "framework/app/GameStep.h"
#include "framework/app/IntConversion.h"
#include "game/world/Client.h"
#include "game/world/ItemPart.h"
#include "game/world/Worker.h"
#include "game/world/WorldXml.h"
#include "game/world/ZOrder.h"

namespace {

// An item's name is cut to the same 127 characters as every reference to it (graph points,
// pick and pair items, stage objects), so that a long name still finds its item.
std::string ReadItemName(XmlNode node) {
    return XmlGetAttrText(node, L"name");
}

}  // namespace

KCItem::KCItem() {
    // The effect block's reserved slot points at this item's active flag, so the effect that
    // receives the block through kParamPartTable can reach it.
    mEffectBlock.mReserved = &mActive;
}

KCItem::~KCItem() = default;

void KCItem::SetVisible(bool visible) {
    // Any change of visibility clears the highlight.
    mVisible = visible;
    mHighlighted = false;
}

void KCItem::Activate(bool on) {
    // Only switching on does anything; Activate(false) leaves visibility as it is.
    if (on) {
        Show(true);
    }
}

void KCItem::SetHighlight(KCPoint point, bool on) {
    (void)point;
    // The point is ignored; only the flag is kept.
    mHighlighted = on;
}

void KCItem::LoadFromXml(XmlNode node) {
    mName = ReadItemName(node);
    XmlGetAttrStdString(node, "orient", mOrientation);
    XmlGetAttrInt(node, L"pos_x", mPosition.mX);
    XmlGetAttrInt(node, L"pos_y", mPosition.mY);
    XmlGetAttrInt(node, L"offs_x", mOffset.mX);
    XmlGetAttrInt(node, L"offs_y", mOffset.mY);

    std::string effectName;
    XmlGetAttrStdString(node, "effect", effectName);
    // The old effect is dropped first, so reloading a node without "effect" leaves the item with
    // none.
    mEffect.reset();
    if (!effectName.empty()) {
        mEffect = CreateEffect(effectName);
    }
    // An empty name and a null result both leave the effect parameters unset.
    if (mEffect != nullptr) {
        mEffect->SetParam(kParamPartTable, &mEffectBlock);
        mEffect->SetParam(kParamVisible, &mVisible);
        mEffect->SetOwner(this);
    }

    XmlForEachNode(node, "part", [this](XmlNode partNode) {
        // The part enters its effect record into this item's table while it is constructed.
        mParts.push_back(std::make_unique<KCItemPart>(this));
        // Parts stay in document order, which is the order FindPart's index counts.
        mParts.back()->LoadFromXml(partNode);
        return true;
    });
}

void KCItem::LoadState(XmlNode node) {
    std::string skin;
    std::string anim;
    XmlGetAttrStdString(node, "skin", skin);
    XmlGetAttrStdString(node, "anim", anim);
    // The skin reaches the parts even when it is empty, but images are only reloaded for a named
    // skin.
    SetSkin(skin, true);
    if (!mSkin.empty()) {
        // No part plays the empty name: this re-applies skin and orientation and loads images.
        StartAnimation("");
    }
    if (!anim.empty()) {
        SetAnimation(anim, false);
    }
    bool stop = false;
    // "stop" counts only when it is present and true; otherwise the item becomes active and keeps
    // the visibility set above.
    if (XmlGetAttrBool(node, L"stop", stop) && stop) {
        SetVisible(false);
        mActive = false;
    } else {
        mActive = true;
    }
}

void KCItem::ResetParts() {
    for (auto& part : mParts) {
        part->ReleaseFrameImages();
    }
}

void KCItem::Unload() {
    mParts.clear();
    mEffect.reset();
    // Zeroing the count empties the table the parts filled while they were constructed, since
    // those parts were just freed.
    mEffectBlock.mCount = 0;
}

void KCItem::Update() {
    // The effect advances even for a hidden or inactive item; the parts, the idle timer and the
    // scheduled event do not.
    UpdateEffect(gGameStep);
    if (!mActive || !mVisible) {
        return;
    }
    for (auto& part : mParts) {
        part->Update();
    }
    if (mIdleRunning) {
        StepIdleTimer();
    }
    // A delay of exactly 0 means nothing is scheduled. With 0.5 and a step of 0.2 the delay goes
    // 0.3, 0.1, -0.1, and the event fires on the third update. The delay is reset to 0 before
    // OnTimedEvent runs, so the handler can schedule a new event.
    if (mScheduledDelay == 0.0f) {
        return;
    }
    // A negative delay is due at once, like one that has run out.
    if (mScheduledDelay > 0.0f) {
        mScheduledDelay -= gGameStep;
    }
    if (mScheduledDelay <= 0.0f) {
        mScheduledDelay = 0.0f;
        OnTimedEvent(mScheduledCode);
    }
}

bool KCItem::Interact(KCItem* other, bool testOnly) {
    KCItem* owner = FindPlaceOwner(this);
    // The owner == this check keeps the call from forwarding to itself forever; an item that is
    // not a place answers false.
    if (owner == nullptr || owner == this) {
        return false;
    }
    return owner->Interact(other, testOnly);
}

void KCItem::PlayAnimation(const std::string& name) {
    for (auto& part : mParts) {
        part->PlayVariant(name);
    }
}

void KCItem::ApplyUpgradeSkin(const std::string& skin) {
    SetSkin(skin, true);
    // Restarting the current animation reapplies the skin to the parts and reloads their images.
    StartAnimation(mCurrentAnimation);
}

void KCItem::KeepLooksForChange() {
    for (auto& part : mParts) {
        part->KeepLookForChange();
    }
}

void KCItem::Show(bool show) {
    // When the effect takes the onshow or onhide message, it handles the visibility and the parts
    // are left alone.
    if (mEffect != nullptr && mEffect->Trigger(show ? "onshow" : "onhide")) {
        return;
    }
    SetVisible(show);
    for (auto& part : mParts) {
        part->Show(show);
    }
}

void KCItem::SetSkin(const std::string& name, bool applyToParts) {
    if (applyToParts) {
        for (auto& part : mParts) {
            part->SetSkin(name);
        }
    }
    // The name is stored even when the parts are not changed; StartAnimation later applies it to
    // each part.
    mSkin = name;
}

void KCItem::SetOrientation(const std::string& name, bool applyToParts) {
    mOrientation = name;
    if (applyToParts) {
        for (auto& part : mParts) {
            part->SetOrientation(name, true);
        }
    }
}

// Each part gets the skin, the orientation and its images before it plays. Play is called before
// the ||, so every part tries even after one has played. longest ends at the greatest part
// duration, for example 1.2 for parts of 1.2 and 0.8, and it stays -1 when there are no parts.
bool KCItem::StartAnimation(const std::string& name, float* longest) {
    if (longest != nullptr) {
        *longest = -1.0f;
    }
    bool played = false;
    for (auto& part : mParts) {
        part->SetSkin(mSkin);
        part->SetOrientation(mOrientation, false);
        part->LoadImages();
        played = part->Play(name, false) || played;
        if (longest != nullptr && part->GetDuration() > *longest) {
            *longest = part->GetDuration();
        }
    }
    if (played) {
        mCurrentAnimation = name;
        mIdleRunning = false;
        StartIdle(name);
    }
    return played;
}

// Unlike StartAnimation, this loads no skin or images, and StartIdle runs again for each part that
// plays the name.
void KCItem::SetAnimation(const std::string& name, bool reorient) {
    for (auto& part : mParts) {
        if (reorient) {
            part->SetOrientation(mOrientation, false);
        }
        if (part->Play(name, false)) {
            mCurrentAnimation = name;
            mIdleRunning = false;
            StartIdle(name);
        }
    }
}

void KCItem::TriggerEffect(const std::string& message) {
    if (mEffect != nullptr) {
        mEffect->Trigger(message);
    }
    for (auto& part : mParts) {
        part->TriggerEffect(message);
    }
}

void KCItem::UpdateEffect(float step) {
    if (mEffect != nullptr) {
        mEffect->Update(step);
    }
}

// A linear search that returns the first entry with the name.
const IdleAnimation* KCItem::FindIdle(const std::string& name) const {
    for (const IdleAnimation& idle : mIdleAnimations) {
        if (idle.mName == name) {
            return &idle;
        }
    }
    return nullptr;
}

// An existing entry is updated in place, so each name appears only once.
void KCItem::AddIdleAnimation(const std::string& name, int frame, float minDelay, float maxDelay) {
    for (IdleAnimation& idle : mIdleAnimations) {
        if (idle.mName == name) {
            idle.mStartFrame = frame;
            idle.mMinDelay = minDelay;
            idle.mMaxDelay = maxDelay;
            return;
        }
    }
    mIdleAnimations.push_back({name, frame, minDelay, maxDelay});
}

// Holds on the name are released and the idle timer resumes on mCurrentIdle, even when no entry
// had the name.
void KCItem::RemoveIdleAnimation(const std::string& name) {
    for (auto it = mIdleAnimations.begin(); it != mIdleAnimations.end(); ++it) {
        if (it->mName == name) {
            mIdleAnimations.erase(it);
            break;
        }
    }
    for (auto& part : mParts) {
        part->ReleaseHold(name);
    }
    mIdleRunning = true;
}

void KCItem::StartIdle(const std::string& name) {
    const IdleAnimation* idle = FindIdle(name);
    if (idle == nullptr) {
        return;
    }
    mIdleRunning = true;
    // The wait is drawn fresh between the entry's minimum and maximum delay each time.
    mIdleTimer = RandomFloatRange(idle->mMinDelay, idle->mMaxDelay);
    mCurrentIdle = name;
    SetFrameAll(idle->mStartFrame);
}

// Finishing an idle animation rearms the timer, so that animation replays after a new random wait.
void KCItem::OnAnimationFinished(KCItemPart* part, const std::string& animation) {
    (void)part;
    const IdleAnimation* idle = FindIdle(animation);
    if (idle == nullptr) {
        return;
    }
    mIdleRunning = true;
    mIdleTimer = RandomFloatRange(idle->mMinDelay, idle->mMaxDelay);
    mCurrentIdle = animation;
}

// The timer fires only once it is below zero. With a wait of 2.0 and a step of 0.5 it goes 1.5,
// 1.0, 0.5, 0.0, -0.5, and the animation plays from its start frame on the fifth step. The timer
// then stays off until OnAnimationFinished or StartIdle rearms it.
void KCItem::StepIdleTimer() {
    mIdleTimer -= gGameStep;
    if (mIdleTimer >= 0.0f) {
        return;
    }
    const IdleAnimation* idle = FindIdle(mCurrentIdle);
    if (idle == nullptr) {
        return;
    }
    const int frame = idle->mStartFrame;
    PlayAnimation(mCurrentIdle);
    SetFrameAll(frame);
    PauseAnimations(false);
    mIdleRunning = false;
}

void KCItem::SetFrameAll(int frame) {
    for (auto& part : mParts) {
        part->SetFrame(frame);
    }
}

void KCItem::PauseAnimations(bool pause) {
    for (auto& part : mParts) {
        if (pause) {
            part->Pause();
        } else {
            part->Resume();
        }
    }
}

void KCItem::ScheduleEvent(float delay, int code) {
    mScheduledDelay = delay;
    mScheduledCode = code;
}

// index picks among parts sharing a name, counting from 0 in load order, so index 1 returns the
// second one. index only counts down when the name matches.
KCItemPart* KCItem::FindPart(const std::string& name, int index) const {
    if (index < 0) {
        return nullptr;
    }
    for (const auto& part : mParts) {
        if (part->Name() == name && index-- == 0) {
            return part.get();
        }
    }
    return nullptr;
}

bool KCItem::NameStartsWith(const std::string& text) const {
    return mName.starts_with(text);
}

KCPoint KCItem::GetScreenPoint(KCPoint point) const {
    // Positions and offsets come from the scene: the sums are taken wide and stop at the ends of
    // the int range.
    return {Zest::ClampToInt(int64_t{mPosition.mX} + mOffset.mX + point.mX),
            Zest::ClampToInt(int64_t{mPosition.mY} + mOffset.mY + point.mY)};
}

void KCItem::RegisterParts() {
    // Without a draw order nothing is registered. "held_items" parts are skipped, and "over" parts
    // go to the top layer.
    if (gZOrder == nullptr) {
        return;
    }
    for (auto& part : mParts) {
        if (part->Name() == "held_items") {
            continue;
        }
        if (part->IsZOver()) {
            gZOrder->AddOver(part.get());
        } else {
            gZOrder->AddPart(part.get(), IsMoveItem());
        }
    }
}

std::unique_ptr<KCItem> CreateItem() {
    return std::make_unique<KCItem>();
}

void CreateItemsFromXml(XmlNode root, std::span<const ItemFactoryEntry> factory,
                        std::span<const ItemSingletonEntry> singletons) {
    XmlForEachNode(root, "objects/object", [&](XmlNode node) {
        std::string className;
        XmlGetAttrStdString(node, "class", className);
        const std::string name = ReadItemName(node);
        const ItemFactoryEntry* entry = nullptr;
        for (const ItemFactoryEntry& row : factory) {
            if (className == row.mClassName) {
                entry = &row;
                break;
            }
        }
        // Objects whose class has no factory row are skipped silently.
        if (entry == nullptr) {
            return true;
        }
        std::unique_ptr<KCItem> item = entry->mCreate();
        for (const ItemSingletonEntry& singleton : singletons) {
            if (name == singleton.mName) {
                // The singleton is bound before LoadFromXml.
                singleton.mBind(item.get());
                break;
            }
        }
        item->LoadFromXml(node);
        // With duplicate names, the first item keeps the index entry; later ones are only in the
        // list.
        gItemMap.try_emplace(item->Name(), item.get());
        gItemList.push_back(std::move(item));
        return true;
    });
}

KCItem* FindItem(const std::string& name) {
    auto it = gItemMap.find(name);
    return it != gItemMap.end() ? it->second : nullptr;
}

void LoadItemStates(XmlNode level) {
    // The level's states by name, the first in document order winning; names are matched here
    // rather than in a query, so no name can change what is selected.
    std::unordered_map<std::string, XmlNode> states;
    XmlForEachNode(level, "objects//object", [&states](XmlNode node) {
        if (XmlGetAttrNode(node, L"name")) {
            states.try_emplace(ReadItemName(node), node);
        }
        return true;
    });
    for (auto& item : gItemList) {
        auto it = states.find(item->Name());
        if (it != states.end()) {
            item->LoadState(it->second);
        } else {
            item->SetVisible(false);
            item->SetActive(false);
        }
    }
}

void RegisterItemParts() {
    for (auto& item : gItemList) {
        item->RegisterParts();
    }
    if (gZOrder != nullptr) {
        // The draw order is rebuilt once, after every item's parts are in.
        gZOrder->Rebuild();
    }
}

void UpdateItems() {
    for (auto& item : gItemList) {
        // Only active items take part in the per-frame and activation passes.
        if (item->IsActive()) {
            item->Update();
        }
    }
}

void ActivateItems() {
    for (auto& item : gItemList) {
        if (item->IsActive()) {
            item->Activate(true);
        }
    }
}

void DeactivateItems() {
    for (auto& item : gItemList) {
        if (item->IsActive()) {
            item->Activate(false);
        }
    }
}

void ResetItemParts() {
    for (auto& item : gItemList) {
        if (item->IsActive()) {
            item->ResetParts();
        }
    }
}

void DeleteAllItems() {
    for (auto& item : gItemList) {
        item->Unload();
    }
    // The index is cleared before the list, so it never holds a pointer to a freed item.
    gItemMap.clear();
    gItemList.clear();
}

KCItem* FindPlaceOwner(KCItem* place) {
    if (place == nullptr) {
        return nullptr;
    }
    const std::string& name = place->Name();
    // The suffix carries over: "table3" gives "worker3", returned only while active.
    // "client_place2" gives "client2" and "client_sit_place1" gives "client_sit1", with no
    // activity check.
    if (name.starts_with("table")) {
        KCWorker* worker = FindWorker("worker" + name.substr(5));
        return worker != nullptr && worker->IsActive() ? worker : nullptr;
    }
    if (name.starts_with("client_place")) {
        return FindClient("client" + name.substr(12));
    }
    if (name.starts_with("client_sit_place")) {
        return FindClient("client_sit" + name.substr(16));
    }
    return nullptr;
}
