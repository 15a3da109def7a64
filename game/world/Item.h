// Scene items: every object of a level's scene (the boss, clients, workers, tables, machines,
// status bubbles, decoration) is a KCItem, a named and positioned container of drawable parts
// (KCItemPart) with a skin, an orientation, a current animation, idle animations replayed after
// random pauses, an optional effect, a one-shot timed event and the two-phase interaction through
// which a walking item acts on its target.
//
// The items of the loaded level live in gItemList (which owns them, in creation order) and in
// gItemMap (by name, the first item of a name). Items are created and deleted on the
// level-loading thread while the board is hidden; while a level runs only the main thread
// touches them.
#pragma once

#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Xml.h"
#include "engine/fx/Effect.h"
#include "engine/fx/KCIEffect.h"
#include "engine/fx/PartTable.h"

class KCItem;
class KCItemPart;

using EffectPartBlock = KCPartTable;
using PartEffectRecord = KCPartRecord;

// What a bought upgrade changes in an item's looks.
class KCIUpgrade {
public:
    virtual void ApplyUpgradeSkin(const std::string& skin) = 0;

protected:
    ~KCIUpgrade() = default;
};

struct IdleAnimation {
    std::string mName;
    int mStartFrame = 0;
    float mMinDelay = 0.0f;
    float mMaxDelay = 0.0f;
};

struct KCPoint {
    int mX = 0;
    int mY = 0;
    bool operator==(const KCPoint&) const = default;
};

class KCItem : public KCIEffect, public KCIUpgrade {
public:
    KCItem();
    virtual ~KCItem();
    KCItem(const KCItem&) = delete;
    KCItem& operator=(const KCItem&) = delete;

    // KCIEffect: the item keeps only its visibility and drawing offset.
    void SetAlpha(float) override {}
    void SetScale(float) override {}
    void SetVisible(bool visible) override;
    void SetScalePointX(int) override {}
    void SetScalePointY(int) override {}
    void SetOffsetX(int x) override { mOffset.mX = x; }
    void SetOffsetY(int y) override { mOffset.mY = y; }
    std::string GetName() override { return mName; }

    virtual void Activate(bool on);
    virtual bool IsMoveItem() const { return false; }
    // Called when a scheduled event falls due.
    virtual void OnTimedEvent(int code) { (void)code; }
    // Arms the next idle pause when the finished animation is an idle one.
    virtual void OnAnimationFinished(KCItemPart* part, const std::string& animation);
    virtual bool IsMoving() const { return false; }
    virtual bool IsBusy() const { return false; }
    virtual void SetHighlight(KCPoint point, bool on);
    virtual bool IsHighlighted() const { return mHighlighted; }
    // Applies the item's state in a level file: skin, animation and whether it sits out.
    virtual void LoadState(XmlNode node);
    // Every part gives up its frame images.
    virtual void ResetParts();
    virtual void LoadFromXml(XmlNode node);
    // Deletes every part and the effect.
    virtual void Unload();
    virtual void Update();
    // Both phases forward to the owner of a place; false without one.
    virtual bool Interact(KCItem* other, bool testOnly);
    // Every part plays a variant of the animation, keeping its time.
    virtual void PlayAnimation(const std::string& name);
    // KCIUpgrade: the new skin, then the current animation again.
    void ApplyUpgradeSkin(const std::string& skin) override;
    // Every part keeps the look it shows now under the look that comes next, while the item's
    // effect plays the change (KCItemPart::KeepLookForChange).
    void KeepLooksForChange();

    // Shows or hides through the effect's "onshow" / "onhide" when it has them, else at once.
    void Show(bool show);
    void SetSkin(const std::string& name, bool applyToParts);
    void SetOrientation(const std::string& name, bool applyToParts);
    // Re-skins every part and plays the animation on it; whether any part played. longest, when
    // given, becomes the longest duration among the parts (-1 with no parts).
    bool StartAnimation(const std::string& name, float* longest = nullptr);
    void SetAnimation(const std::string& name, bool reorient);
    void TriggerEffect(const std::string& message);
    // Advances the item's own effect by the step, in seconds (its parts' effects stay).
    void UpdateEffect(float step);

    void AddIdleAnimation(const std::string& name, int frame, float minDelay, float maxDelay);
    void RemoveIdleAnimation(const std::string& name);
    void StartIdle(const std::string& name);
    void SetFrameAll(int frame);
    void PauseAnimations(bool pause);

    // A pending event replaces the earlier one. A delay of 0 means none; a negative delay falls
    // due on the next update, as one that ran out.
    void ScheduleEvent(float delay, int code);
    bool HasScheduledEvent() const { return mScheduledDelay != 0.0f; }

    // The index-th part (from 0) of exactly that name; null when there is none.
    KCItemPart* FindPart(const std::string& name, int index) const;
    bool NameStartsWith(const std::string& text) const;
    void SetPosition(KCPoint point) { mPosition = point; }
    KCPoint GetScreenPoint(KCPoint point) const;
    // Enters the parts in gZOrder, "held_items" excepted.
    void RegisterParts();
    // Called by each new part; the first fifteen reach the item's effect.
    void AddEffectRecord(const PartEffectRecord& record) { mEffectBlock.Add(record); }

    const std::string& Name() const { return mName; }
    bool IsVisible() const { return mVisible; }
    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    const std::string& GetSkin() const { return mSkin; }
    const std::string& GetOrientation() const { return mOrientation; }
    const std::string& GetCurrentAnimation() const { return mCurrentAnimation; }
    const std::vector<std::unique_ptr<KCItemPart>>& GetParts() const { return mParts; }
    KCEffect* GetEffect() const { return mEffect.get(); }
    const EffectPartBlock& GetEffectBlock() const { return mEffectBlock; }
    KCPoint GetPosition() const { return mPosition; }
    KCPoint GetOffset() const { return mOffset; }
    bool IsIdleRunning() const { return mIdleRunning; }
    float GetIdleTimer() const { return mIdleTimer; }
    const std::string& GetCurrentIdle() const { return mCurrentIdle; }
    const std::vector<IdleAnimation>& GetIdleAnimations() const { return mIdleAnimations; }

    std::string productCode;

protected:
    void StepIdleTimer();
    const IdleAnimation* FindIdle(const std::string& name) const;

    std::string mName;
    bool mVisible = false;
    bool mActive = false;
    bool mHighlighted = false;
    std::string mSkin;
    std::string mOrientation;
    std::string mCurrentAnimation;
    std::vector<std::unique_ptr<KCItemPart>> mParts;
    std::vector<IdleAnimation> mIdleAnimations;
    std::string mCurrentIdle;
    bool mIdleRunning = false;
    float mIdleTimer = 0.0f;
    std::unique_ptr<KCEffect> mEffect;
    EffectPartBlock mEffectBlock;
    KCPoint mPosition;
    KCPoint mOffset;
    float mScheduledDelay = 0.0f;
    int mScheduledCode = 0;
};

// One row of the item factory: a class name and the creator of a new item of that class.
struct ItemFactoryEntry {
    const char* mClassName;
    std::unique_ptr<KCItem> (*mCreate)();
};
// One named singleton: the object name and the binder that stores the item in its global.
struct ItemSingletonEntry {
    const char* mName;
    void (*mBind)(KCItem* item);
};

// The items of the loaded level, owned, in creation order; the first item of each name.
extern std::vector<std::unique_ptr<KCItem>> gItemList;
extern std::map<std::string, KCItem*> gItemMap;

// The creator of the class "item".
std::unique_ptr<KCItem> CreateItem();

// Every objects/object of the scene root becomes an item of the first factory row whose class
// name equals its class exactly; an object of an unknown class is skipped.
void CreateItemsFromXml(XmlNode root, std::span<const ItemFactoryEntry> factory,
                        std::span<const ItemSingletonEntry> singletons = {});
KCItem* FindItem(const std::string& name);
// Each item reads the first objects//object of its name in the level element, or sits out.
void LoadItemStates(XmlNode level);
void RegisterItemParts();
void UpdateItems();
void ActivateItems();
void DeactivateItems();
void ResetItemParts();
void DeleteAllItems();

// The item that owns a place: "table<x>" belongs to the active worker "worker<x>",
// "client_place<x>" to the client "client<x>" and "client_sit_place<x>" to "client_sit<x>";
// null for any other name or an owner that is missing (or, for a table, inactive).
KCItem* FindPlaceOwner(KCItem* place);
