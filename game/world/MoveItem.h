// Moving items: a scene item that stands on a named point of its movement graph, keeps a queue
// of pick items to visit, walks to each along the shortest route of its route set, turns to face
// where it goes, and on arrival runs the two-phase interaction with the target. Its speed comes
// from the movement parameters of the game configuration ("perses/pers").
//
// The mover reaches the board through KCMoverHost: the board hands out the route set of a mover's
// name and is told when the drawing order must be rebuilt. A mover without a route set, without
// movement parameters or with a speed that is not positive never walks. Everything here runs on
// the main thread while a level runs; the parameter table is filled while the configuration is
// read.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "engine/core/Xml.h"
#include "game/world/Item.h"

class KCPickItem;
class KCRouteSet;

// What a mover needs of the game board.
class KCMoverHost {
public:
    // The route set of the mover's name; null when the board keeps none for it.
    virtual KCRouteSet* FindRouteSet(const std::string& name) = 0;
    // A mover moved or changed its targets: the next draw rebuilds the drawing order.
    virtual void SetZOrderDirty() = 0;

protected:
    ~KCMoverHost() = default;
};

// The board installs itself; null (the default) gives every mover no route set.
void SetMoverHost(KCMoverHost* host);
KCMoverHost* GetMoverHost();

// One "pers" element of the game configuration: the mover's name and its pace in pixels per
// second (0 when absent).
struct KCMoveParams {
    std::string name;
    float moveSpeed = 0.0f;
};

// Refills the table from the "perses/pers" elements below the game section; of two records of a
// name the first counts.
void LoadMoveParams(XmlNode gameSection);
// The record of the name, or null. The level overrides change a record's speed in place.
KCMoveParams* FindMoveParams(const std::string& name);
void FreeMoveParams();

// The compass name of a direction given as an angle in radians, clockwise from screen-up: the
// last sector whose threshold is strictly less than the angle. The diagonal sectors are 67.5
// degrees wide and the axis sectors 22.5.
struct FacingSector {
    float threshold;
    const char* name;
};
inline constexpr float kPi = 3.14159265358979f;
inline constexpr FacingSector FacingSectors[] = {
    {0.0f, "t"},
    {kPi / 16.0f, "tr"},
    {7.0f * kPi / 16.0f, "r"},
    {9.0f * kPi / 16.0f, "br"},
    {15.0f * kPi / 16.0f, "b"},
    {17.0f * kPi / 16.0f, "bl"},
    {23.0f * kPi / 16.0f, "l"},
    {25.0f * kPi / 16.0f, "tl"},
    {31.0f * kPi / 16.0f, "t"},
};
// The compass name of a movement vector (x to the right, y downwards); empty for (0, 0).
std::string_view FacingFromVector(float dx, float dy);

class KCMoveItem : public KCItem {
public:
    KCMoveItem();
    ~KCMoveItem() override;

    // On: takes its route set, stands on the start point facing "b" with no targets. Off: drops
    // the targets, the walk and the route set.
    void Activate(bool on) override;
    bool IsMoveItem() const override { return true; }
    bool IsMoving() const override { return mMoving; }
    // Walking, or an event of the item is pending.
    bool IsBusy() const override { return mMoving || HasScheduledEvent(); }
    // The item, then "start_point" as both the current and the start point.
    void LoadFromXml(XmlNode node) override;
    void Update() override;

    virtual void BindMoveParams();
    // Queues the pick item and shows its checkmark; null is ignored.
    virtual void AddTarget(KCPickItem* target);
    // Returns the previous target, whose pending clicks are cleared.
    virtual KCPickItem* SetCurrentTarget(KCPickItem* target);
    // Stands on the point when the working graph has it, else nothing.
    virtual void PlaceAt(const std::string& point);
    virtual void UpdateAnimation() {}
    // The pace of the movement parameters; 0 without them.
    virtual float GetSpeed() const;

    // Starts a walk from the current point to the named one; false, changing nothing, when the
    // item is inactive, already there or has no route. A mover that cannot walk at all (no route
    // set, no parameters, a speed that is not positive) says so once in the log.
    bool WalkTo(const std::string& point, float speed);
    // Every queued target loses one checkmark and the queue is emptied.
    void ClearTargets();
    // Clears the walking flag, so that the mover stands where it was placed.
    void StopWalking() { mMoving = false; }
    void SetTrail(bool enabled, float rate, float period);
    // Stores the facing of the vector and applies it to the item and its parts; (0, 0) changes
    // nothing.
    void SetFacingFromVector(float dx, float dy);
    // Every part is sorted as a 40-pixel-wide object at the mover's feet.
    void UpdatePartOrderPoints();
    // Every part adds a trail copy.
    void EmitTrail();

    const std::string& GetCurrentPoint() const { return mCurrentPoint; }
    const std::string& GetStartPoint() const { return mStartPoint; }
    const std::string& GetFacing() const { return mFacing; }
    const std::deque<KCPickItem*>& GetTargets() const { return mTargets; }
    KCPickItem* GetCurrentTarget() const { return mCurrentTarget; }
    KCMoveParams* GetMoveParams() const { return mMoveParams; }
    KCRouteSet* GetRouteSet() const { return mRouteSet; }

protected:
    void Walk(float step);
    void ServeTargets();
    void ServeArrival(KCPickItem* target);
    void Trail(float step);
    bool CanWalk(float speed);

    std::string mCurrentPoint;
    std::string mStartPoint;
    std::string mFacing;
    bool mMoving = false;
    KCMoveParams* mMoveParams = nullptr;
    KCRouteSet* mRouteSet = nullptr;
    std::deque<KCPickItem*> mTargets;
    KCPickItem* mCurrentTarget = nullptr;
    bool mTrailEnabled = false;
    float mTrailPeriod = 0.0f;
    float mTrailRate = 0.0f;
    float mTrailTimer = 0.0f;
    bool mWalkRefusalLogged = false;
};
