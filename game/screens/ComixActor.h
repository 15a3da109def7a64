// The actors of a comic strip: timed actions of an episode that set one property of their
// targets at a moment (SetValue) or move it from one value to another over a span, shaped by an
// easing rule (ChangeValue). An actor names one `object` or a `group` of its strip; picture
// properties change the current state of every picture or text among the targets, sound
// properties act on every sound or music object among them, and a target of the other kind is
// left alone. Times are seconds from the start of the actor's episode.
//
// The 38 actions, each with its family, value type and property, are one table
// (ComixActor.cpp); CreateComixActor builds the actor an `actor` element asks for.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Vector2.h"
#include "engine/core/Xml.h"
#include "game/screens/ComixRules.h"

class KCComix;
class KCComixObject;

using KCComixTargets = std::vector<KCComixObject*>;

class KCComixActor {
public:
    virtual ~KCComixActor() = default;

    // True when the actor read everything it needs; the base fails.
    virtual bool Load(KCComix& strip, XmlNode node);
    virtual float GetEndTime() const { return 0.0f; }
    virtual void Update(float time);
    // The episode is cut short at that time.
    virtual void Skip(float time);
    // The episode has ended.
    virtual void Finish() {}

    // `object` (the actor's own one-object list) or else `group` (the strip's list); false,
    // with a warning, when neither names something of the strip.
    bool LoadTarget(KCComix& strip, XmlNode node);
    const KCComixTargets& GetTargets() const { return *mTargets; }

private:
    KCComixTargets mOwnTargets;
    const KCComixTargets* mTargets = &mOwnTargets;
};

// How an action writes its value into one target; a target of the other kind ignores it.
template <typename T>
using KCComixSetter = void (*)(KCComixObject& target, T value);

// Sets the property at moment t, once.
template <typename T>
class KCComixActorSetValue : public KCComixActor {
public:
    explicit KCComixActorSetValue(KCComixSetter<T> setter) : mSetter(setter) {}

    bool Load(KCComix& strip, XmlNode node) override;
    float GetEndTime() const override { return mT; }
    void Update(float time) override;
    void Skip(float time) override;

    T mVal{};
    float mT = 0.0f;
    bool mDone = false;

private:
    void Fire();

    KCComixSetter<T> mSetter;
};

// Moves the property from val1 to val2 between t1 and t2 along the rule; with loop it repeats
// every t2 - t1 from t1 on. A local actor stops with its episode and jumps to val2 when the
// episode is skipped; a non-local one runs on through the following episodes.
template <typename T>
class KCComixActorChangeValue : public KCComixActor {
public:
    explicit KCComixActorChangeValue(KCComixSetter<T> setter) : mSetter(setter) {}

    bool Load(KCComix& strip, XmlNode node) override;
    float GetEndTime() const override { return mT2; }
    void Update(float time) override;
    void Skip(float time) override;
    void Finish() override;

    T mVal1{};
    T mVal2{};
    float mT1 = 0.0f;
    float mT2 = 0.0f;
    bool mLoop = false;
    bool mLocal = true;
    bool mDone = false;
    KCComixRule mRule = nullptr;

private:
    void Apply(const T& value);

    KCComixSetter<T> mSetter;
};

// The actor of the element's `action`, loaded; null (with a warning for an unknown action)
// when it cannot be made or fails to load.
std::unique_ptr<KCComixActor> CreateComixActor(KCComix& strip, XmlNode node);

// The number of actions CreateComixActor knows.
size_t GetComixActionCount();
