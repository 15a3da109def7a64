/*
 * Moving items: a board-installed host and a name-keyed table of movement parameters give each
 * mover its route set and its speed. Each frame, Update advances a running walk (position, facing,
 * drawing-order points), then, once the mover is idle, serves the front queued target, then runs
 * the trail. Activate must come before any walk, since it fetches the route set, and
 * BindMoveParams must run after LoadMoveParams, because clearing the table leaves earlier pointers
 * into it dangling.
 */
#include "game/world/MoveItem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/EngineUtil.h"
#include "framework/app/GameStep.h"
#include "framework/app/IntConversion.h"
#include "game/world/ItemPart.h"
#include "game/world/PickItem.h"
#include "game/world/RouteSet.h"
#include "game/world/WorldXml.h"

namespace {

// Null until the board installs itself; without it movers get no route set and no drawing-order
// notices.
KCMoverHost* gMoverHost = nullptr;
// Map nodes stay put on insertion, so pointers from FindMoveParams hold until the table is
// cleared.
std::map<std::string, KCMoveParams> gMoveParams;

// The arrival notice a mover gets when it stands on its front target's point.
constexpr int kArrivalEvent = 3;
// Half the width of the mover's footprint for the drawing order.
constexpr int kFootHalfWidth = 20;

void SetZOrderDirty() {
    if (gMoverHost != nullptr) {
        gMoverHost->SetZOrderDirty();
    }
}

}  // namespace

void SetMoverHost(KCMoverHost* host) {
    gMoverHost = host;
}

KCMoverHost* GetMoverHost() {
    return gMoverHost;
}

void LoadMoveParams(XmlNode gameSection) {
    gMoveParams.clear();
    XmlForEachNode(gameSection, "perses/pers", [](XmlNode pers) {
        KCMoveParams params;
        params.name = XmlGetAttrText(pers, L"name");
        XmlGetAttrFloat(pers, L"move_speed", params.moveSpeed);
        // emplace leaves an existing entry alone, so the first record of a name is kept.
        gMoveParams.emplace(params.name, params);
        return true;
    });
}

KCMoveParams* FindMoveParams(const std::string& name) {
    const auto it = gMoveParams.find(name);
    return it == gMoveParams.end() ? nullptr : &it->second;
}

void FreeMoveParams() {
    gMoveParams.clear();
}

std::string_view FacingFromVector(float dx, float dy) {
    // v turns screen y (downwards) into upwards, so that angles run clockwise from screen-up.
    const float v = -dy;
    if (dx == 0.0f) {
        // Straight up or down; (0, 0) gives the empty name.
        return v > 0.0f ? "t" : v < 0.0f ? "b" : "";
    }
    if (v == 0.0f) {
        return dx > 0.0f ? "r" : "l";
    }
    // r is the angle from the horizontal axis, in (0, pi/2). Example: (1, -1) gives v = 1 and r =
    // pi/4.
    const float r = std::acos(std::fabs(dx) / std::sqrt(dx * dx + v * v));
    float angle = 0.0f;
    if (dx > 0.0f) {
        // The right half maps into (0, pi); (1, -1) gives pi/4, about 0.785, which passes pi/16
        // but not 7pi/16, so the result is "tr".
        angle = v > 0.0f ? kPi / 2.0f - r : kPi / 2.0f + r;
    } else {
        // The left half maps into (pi, 2pi).
        angle = v > 0.0f ? 3.0f * kPi / 2.0f + r : 3.0f * kPi / 2.0f - r;
    }
    std::string_view name = FacingSectors[0].name;
    // The last sector whose threshold lies below the angle wins; angles above 31pi/16 fall back to
    // "t".
    for (const FacingSector& sector : FacingSectors) {
        if (sector.threshold < angle) {
            name = sector.name;
        }
    }
    return name;
}

KCMoveItem::KCMoveItem() = default;

KCMoveItem::~KCMoveItem() = default;

void KCMoveItem::LoadFromXml(XmlNode node) {
    KCItem::LoadFromXml(node);
    mStartPoint = XmlGetAttrText(node, L"start_point");
    mCurrentPoint = mStartPoint;
}

void KCMoveItem::Activate(bool on) {
    ScheduleEvent(0.0f, 0);
    if (on) {
        mRouteSet = gMoverHost != nullptr ? gMoverHost->FindRouteSet(mName) : nullptr;
        mCurrentPoint = mStartPoint;
        // Without a route set, or with a start point missing from the graph, the position stays as
        // it was while mCurrentPoint still names the start point.
        PlaceAt(mCurrentPoint);
        mMoving = false;
        mCurrentTarget = nullptr;
        ClearTargets();
        SetOrientation("b", false);
    } else {
        ClearTargets();
        mMoving = false;
        mCurrentTarget = nullptr;
        mRouteSet = nullptr;
    }
    KCItem::Activate(on);
}

void KCMoveItem::BindMoveParams() {
    mMoveParams = FindMoveParams(mName);
}

void KCMoveItem::AddTarget(KCPickItem* target) {
    if (target == nullptr) {
        return;
    }
    mTargets.push_back(target);
    // Every queued copy shows one checkmark, which ClearTargets hides again one per entry.
    target->ShowCheckmark();
}

KCPickItem* KCMoveItem::SetCurrentTarget(KCPickItem* target) {
    KCPickItem* previous = mCurrentTarget;
    mCurrentTarget = target;
    if (previous != nullptr) {
        previous->ClearPendingClicks();
    }
    return previous;
}

void KCMoveItem::PlaceAt(const std::string& point) {
    int x = 0;
    int y = 0;
    if (mRouteSet == nullptr || !mRouteSet->GetPointPos(point, x, y)) {
        return;
    }
    mCurrentPoint = point;
    SetPosition({x, y});
    UpdatePartOrderPoints();
}

float KCMoveItem::GetSpeed() const {
    return mMoveParams != nullptr ? mMoveParams->moveSpeed : 0.0f;
}

bool KCMoveItem::CanWalk(float speed) {
    if (mRouteSet != nullptr && mMoveParams != nullptr && speed > 0.0f) {
        return true;
    }
    if (!mWalkRefusalLogged) {
        // The flag is never reset, so the log line appears at most once per mover.
        mWalkRefusalLogged = true;
        LogWrite("Mover '%s' cannot walk: it has no route set, no movement parameters or no speed",
                 mName.c_str());
    }
    return false;
}

bool KCMoveItem::WalkTo(const std::string& point, float speed) {
    if (!mActive || point == mCurrentPoint || !CanWalk(speed)) {
        return false;
    }
    // The route is computed from the mover's own point.
    mRouteSet->SetCurrentPoint(mCurrentPoint);
    if (!mRouteSet->SetRoute(point, speed)) {
        return false;
    }
    // The destination becomes the current point as soon as the walk starts; ServeTargets only
    // looks at it once the walk has ended.
    mCurrentPoint = point;
    mMoving = true;
    return true;
}

void KCMoveItem::ClearTargets() {
    for (KCPickItem* target : mTargets) {
        target->HideCheckmark();
    }
    mTargets.clear();
}

void KCMoveItem::SetTrail(bool enabled, float rate, float period) {
    if (enabled) {
        if (!mTrailEnabled) {
            // The timer restarts only when the trail is switched from off to on, so enabling it
            // again keeps the current timing.
            mTrailTimer = 0.0f;
        }
        mTrailPeriod = period;
        mTrailRate = rate;
    }
    mTrailEnabled = enabled;
}

void KCMoveItem::SetFacingFromVector(float dx, float dy) {
    const std::string_view facing = FacingFromVector(dx, dy);
    if (facing.empty()) {
        return;
    }
    // Built apart and moved in: assigning the view in place trips a false overlap warning
    // (-Wrestrict) in GCC 12's optimised builds.
    mFacing = std::string(facing);
    SetOrientation(mFacing, true);
}

void KCMoveItem::UpdatePartOrderPoints() {
    const KCPoint p = GetPosition();
    for (const auto& part : mParts) {
        // A graph point may lie at the end of the int range: the footprint stops there.
        part->SetOrderPoint(0, {Zest::ClampToInt(int64_t{p.mX} - kFootHalfWidth), p.mY});
        part->SetOrderPoint(1, p);
        part->SetOrderPoint(2, {Zest::ClampToInt(int64_t{p.mX} + kFootHalfWidth), p.mY});
    }
}

void KCMoveItem::EmitTrail() {
    for (const auto& part : mParts) {
        part->AddGhost();
    }
}

void KCMoveItem::Update() {
    KCItem::Update();
    const float step = gGameStep;
    if (mMoving) {
        // mMoving is only set by WalkTo after CanWalk has passed, so the route set is there.
        Walk(step);
    }
    if (!mTargets.empty() && !IsBusy()) {
        ServeTargets();
    }
    UpdateAnimation();
    Trail(step);
}

void KCMoveItem::Walk(float step) {
    // The speed is read again each step, so a record changed in place takes effect mid-walk.
    mRouteSet->SetSpeed(GetSpeed());
    KCRoutePos position{GetPosition().mX, GetPosition().mY};
    Zest::ZestVector2 facing;
    // Advance writes the new position and direction and reports whether the walk goes on.
    mMoving = mRouteSet->Advance(step, position, facing);
    SetFacingFromVector(facing.x, facing.y);
    SetPosition({position.x, position.y});
    UpdatePartOrderPoints();
    SetZOrderDirty();
}

void KCMoveItem::ServeTargets() {
    KCPickItem* target = mTargets.front();
    if (mCurrentPoint == target->Name()) {
        ServeArrival(target);
    } else if (!WalkTo(target->Name(), GetSpeed())) {
        // A target that cannot be reached drops the whole queue instead of retrying every frame.
        ClearTargets();
    }
    SetZOrderDirty();
}

void KCMoveItem::ServeArrival(KCPickItem* target) {
    OnTimedEvent(kArrivalEvent);
    // A trial run (true) on both sides comes first; && skips asking the mover when the target
    // refuses.
    const bool agreed = target->Interact(this, true) && Interact(target, true);
    if (!agreed) {
        for (KCPickItem* queued : mTargets) {
            queued->ClearPendingClicks();
        }
        ClearTargets();
        return;
    }
    target->Interact(this, false);
    Interact(target, false);
    target->ClearPendingClicks();
    target->HideCheckmark();
    // The real interaction may have changed the queue; the served target leaves it once.
    const auto it = std::find(mTargets.begin(), mTargets.end(), target);
    if (it != mTargets.end()) {
        mTargets.erase(it);
    }
}

void KCMoveItem::Trail(float step) {
    for (const auto& part : mParts) {
        // Old copies keep fading even while the trail is off.
        part->FadeGhosts(mTrailRate * step);
    }
    if (!mTrailEnabled) {
        return;
    }
    mTrailTimer += step;
    if (mTrailTimer >= mTrailPeriod) {
        EmitTrail();
        // At most one copy per update; time beyond the period is discarded.
        mTrailTimer = 0.0f;
    }
}
