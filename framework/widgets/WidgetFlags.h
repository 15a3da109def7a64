// The flags handed down the update, draw and hit-test walks of the widget tree, the modifier
// that a node or a modal layer applies to them, and the record a walk carries.
#pragma once

#include <cstdint>

namespace Zest {

enum WidgetFlag : int {
    kWidgetFlagUpdate = 1,     // Update runs in the update walk, UpdateF in the fractional one
    kWidgetFlagMarkDirty = 2,  // the widget marks itself dirty whenever the update walk reaches it
    kWidgetFlagDraw = 4,       // Draw runs in the draw walk
    kWidgetFlagClip = 8,       // drawing is clipped to the widget's rectangle
    kWidgetFlagMouse = 16,     // the hit test looks into the widget and its subtree
    kWidgetFlagKeyboard = 32,  // the widget may keep the keyboard focus under a modal layer
};

struct WidgetFlagsMod {
    int32_t addFlags = 0;
    int32_t removeFlags = 0;

    constexpr int Apply(int flags) const { return (flags | addFlags) & ~removeFlags; }
    constexpr bool Removes(int flag) const { return (removeFlags & flag) != 0; }
    constexpr bool operator==(const WidgetFlagsMod&) const = default;
};

// Handed by reference down a walk. Once the walk meets the manager's base-modal widget,
// aboveModal stays set for everything the walk visits afterwards.
struct WidgetWalkFlags {
    int aboveFlags = 0;
    int belowFlags = 0;
    bool aboveModal = false;

    constexpr int InForce() const { return aboveModal ? aboveFlags : belowFlags; }
    constexpr bool Has(int flag) const { return (InForce() & flag) != 0; }
};

// Applies a node's modifier to both flag sets of a walk for the node's visit and restores them
// when the visit ends; aboveModal keeps whatever the visit made of it.
class ScopedWalkFlags {
public:
    ScopedWalkFlags(WidgetWalkFlags& walk, const WidgetFlagsMod& mod)
        : mWalk(walk), mAbove(walk.aboveFlags), mBelow(walk.belowFlags) {
        walk.aboveFlags = mod.Apply(mAbove);
        walk.belowFlags = mod.Apply(mBelow);
    }
    ~ScopedWalkFlags() {
        mWalk.aboveFlags = mAbove;
        mWalk.belowFlags = mBelow;
    }
    ScopedWalkFlags(const ScopedWalkFlags&) = delete;
    ScopedWalkFlags& operator=(const ScopedWalkFlags&) = delete;

private:
    WidgetWalkFlags& mWalk;
    int mAbove;
    int mBelow;
};

}  // namespace Zest
