/*
 * Builds comic-strip actors from XML elements and runs them against the strip's objects.
 * CreateComixActor looks the element's `action` up in a constant table that pairs each name with a
 * family and a setter function pointer. The variant alternative that holds the setter fixes the
 * value type, and MakeActor picks a SetValue or ChangeValue actor for it. Load resolves the
 * targets through LoadTarget and reads that family's attributes; Update, Skip and Finish then
 * write values into every target through the setter. A setter ignores a target of the wrong kind,
 * so one action can address a mixed group.
 */
#include "game/screens/ComixActor.h"

#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/core/EngineUtil.h"
#include "framework/app/IntConversion.h"
#include "game/screens/Comix.h"
#include "game/screens/ComixObject.h"

using Zest::ZestVector2;

namespace {

// The attribute getter of each value type: points "x;y", booleans as integers ("true" reads as
// 0), floats without exponent.
bool ReadValue(XmlNode node, const char* name, ZestVector2& value) {
    return XmlGetAttrVector2(node, name, value);
}
bool ReadValue(XmlNode node, const char* name, bool& value) {
    return XmlGetAttrBoolA(node, name, value);
}
bool ReadValue(XmlNode node, const char* name, float& value) {
    return XmlGetAttrFloatA(node, name, value);
}

// Reads a required attribute; a missing one logs the actor's message.
template <typename T>
bool ReadRequired(XmlNode node, const char* name, T& value, const char* prefix) {
    // Only an attribute that reads successfully counts; the prefix names the actor class in the
    // warning, so a SetValue failure and a ChangeValue failure can be told apart.
    if (ReadValue(node, name, value)) {
        return true;
    }
    LogWrite("WARNING: %s - bad atribute '%s'", prefix, name);
    return false;
}

constexpr const char* kSetValueName = "KCComixActorSetValue";
constexpr const char* kChangeValueName = "KSComixActorChangeValue";

// The property setters.

KCComixPicState* PicState(KCComixObject& target) {
    // Every picture setter goes through here: a target that is not a picture yields null and the
    // setter does nothing.
    KCComixObjectPic* pic = target.AsPic();
    return pic != nullptr ? &pic->mState : nullptr;
}

// The member pointer is a template argument, so each instantiation is a distinct plain function
// that fits KCComixSetter without any captured state.
template <typename T, T KCComixPicState::*Member>
void SetPic(KCComixObject& target, T value) {
    if (KCComixPicState* state = PicState(target)) {
        state->*Member = value;
    }
}

// Writes one coordinate of a vector property and leaves the other, so set_pos_x keeps the current
// y.
template <ZestVector2 KCComixPicState::*Member, float ZestVector2::*Axis>
void SetPicAxis(KCComixObject& target, float value) {
    if (KCComixPicState* state = PicState(target)) {
        (state->*Member).*Axis = value;
    }
}

template <int Zest::Rect::*First, int Zest::Rect::*Second>
void SetClip(KCComixObject& target, ZestVector2 value) {
    if (KCComixPicState* state = PicState(target)) {
        // The rectangle's fields are integers, so an animated clip moves in whole units even
        // though the actor interpolates floats.
        state->mClipRect.*First = Zest::TruncToInt(value.x);
        state->mClipRect.*Second = Zest::TruncToInt(value.y);
    }
}

// The sound setters act only on objects that AsSound returns; pictures are left alone.
void SetPlay(KCComixObject& target, bool value) {
    if (KCComixObjectSound* sound = target.AsSound()) {
        sound->SetPlay(value);
    }
}

void SetPan(KCComixObject& target, float value) {
    if (KCComixObjectSound* sound = target.AsSound()) {
        sound->SetPan(value);
    }
}

void SetVolume(KCComixObject& target, float value) {
    if (KCComixObjectSound* sound = target.AsSound()) {
        sound->SetVolume(value);
    }
}

using S = KCComixPicState;
using V = ZestVector2;

// Shared constants let the set_ and change_ actions of one property use the identical setter
// function.
constexpr auto kPos = &SetPic<V, &S::mPos>;
constexpr auto kOffset = &SetPic<V, &S::mOffset>;
constexpr auto kMaskStaticPos = &SetPic<V, &S::mMaskStaticPos>;
constexpr auto kCenterpos = &SetPic<V, &S::mCenterpos>;
constexpr auto kClipPos = &SetClip<&Zest::Rect::mX, &Zest::Rect::mY>;
constexpr auto kClipSize = &SetClip<&Zest::Rect::mWidth, &Zest::Rect::mHeight>;
constexpr auto kPosX = &SetPicAxis<&S::mPos, &V::x>;
constexpr auto kPosY = &SetPicAxis<&S::mPos, &V::y>;
constexpr auto kOffsetX = &SetPicAxis<&S::mOffset, &V::x>;
constexpr auto kOffsetY = &SetPicAxis<&S::mOffset, &V::y>;
constexpr auto kCenterposX = &SetPicAxis<&S::mCenterpos, &V::x>;
constexpr auto kCenterposY = &SetPicAxis<&S::mCenterpos, &V::y>;
constexpr auto kScale = &SetPic<float, &S::mScale>;
constexpr auto kAlpha = &SetPic<float, &S::mAlpha>;
constexpr auto kAngle = &SetPic<float, &S::mAngle>;
constexpr auto kVisible = &SetPic<bool, &S::mVisible>;
constexpr auto kStaticMask = &SetPic<bool, &S::mStaticMask>;
constexpr auto kCenterposGlobal = &SetPic<bool, &S::mCenterposGlobal>;

enum class Family { SetValue, ChangeValue };

// The setter's value type is the action's value type.
using AnySetter =
    std::variant<KCComixSetter<ZestVector2>, KCComixSetter<bool>, KCComixSetter<float>>;

// One row of the action table: the XML name, the actor family it builds, and a setter whose
// variant alternative fixes the value type read from the attributes.
struct Action {
    std::string_view mName;
    Family mFamily;
    AnySetter mSetter;
};

constexpr Family kSet = Family::SetValue;
constexpr Family kChange = Family::ChangeValue;

// Lookup is linear and by exact name; the bool setters (set_play, set_visible, set_staticMask,
// set_centerposGlobal) appear only with kSet, which the assertions below check.
constexpr Action kActions[] = {
    {"set_pos", kSet, kPos},
    {"set_offset", kSet, kOffset},
    {"set_play", kSet, &SetPlay},
    {"set_pan", kSet, &SetPan},
    {"set_volume", kSet, &SetVolume},
    {"set_pos_x", kSet, kPosX},
    {"set_pos_y", kSet, kPosY},
    {"set_offset_x", kSet, kOffsetX},
    {"set_offset_y", kSet, kOffsetY},
    {"set_maskStaticPos", kSet, kMaskStaticPos},
    {"set_clipRectPos", kSet, kClipPos},
    {"set_clipRectSize", kSet, kClipSize},
    {"set_centerpos", kSet, kCenterpos},
    {"set_centerpos_x", kSet, kCenterposX},
    {"set_centerpos_y", kSet, kCenterposY},
    {"set_scale", kSet, kScale},
    {"set_alpha", kSet, kAlpha},
    {"set_visible", kSet, kVisible},
    {"set_staticMask", kSet, kStaticMask},
    {"set_centerposGlobal", kSet, kCenterposGlobal},
    {"set_angle", kSet, kAngle},
    {"change_pan", kChange, &SetPan},
    {"change_volume", kChange, &SetVolume},
    {"change_pos", kChange, kPos},
    {"change_pos_x", kChange, kPosX},
    {"change_pos_y", kChange, kPosY},
    {"change_maskStaticPos", kChange, kMaskStaticPos},
    {"change_clipRectPos", kChange, kClipPos},
    {"change_clipRectSize", kChange, kClipSize},
    {"change_offset", kChange, kOffset},
    {"change_offset_x", kChange, kOffsetX},
    {"change_offset_y", kChange, kOffsetY},
    {"change_scale", kChange, kScale},
    {"change_alpha", kChange, kAlpha},
    {"change_centerpos", kChange, kCenterpos},
    {"change_centerpos_x", kChange, kCenterposX},
    {"change_centerpos_y", kChange, kCenterposY},
    {"change_angle", kChange, kAngle},
};

// Booleans cannot be animated: no ChangeValue action may carry a boolean setter.
constexpr bool NoAnimatedBooleans() {
    // Evaluated at compile time: a ChangeValue row with a bool setter would need
    // KCComixActorChangeValue<bool>, which is never instantiated below.
    for (const Action& action : kActions) {
        if (action.mFamily == kChange &&
            std::holds_alternative<KCComixSetter<bool>>(action.mSetter)) {
            return false;
        }
    }
    return true;
}
static_assert(NoAnimatedBooleans());
// Pins the table's size; adding or removing an action means updating this count too.
static_assert(std::size(kActions) == 38);

template <typename T>
std::unique_ptr<KCComixActor> MakeActor(Family family, KCComixSetter<T> setter) {
    // The bool branch is discarded at compile time, so KCComixActorChangeValue<bool> is never
    // named; a bool setter yields a SetValue actor whatever the row's family.
    if constexpr (!std::is_same_v<T, bool>) {
        if (family == kChange) {
            return std::make_unique<KCComixActorChangeValue<T>>(setter);
        }
    }
    return std::make_unique<KCComixActorSetValue<T>>(setter);
}

}  // namespace

bool KCComixActor::Load(KCComix&, XmlNode) {
    return false;
}

void KCComixActor::Update(float) {}

void KCComixActor::Skip(float) {}

bool KCComixActor::LoadTarget(KCComix& strip, XmlNode node) {
    std::string objectName;
    std::string groupName;
    // The group is read first even when an object is given, so that the warning below can name
    // both.
    const bool hasGroup = XmlGetAttrStdString(node, "group", groupName);
    if (XmlGetAttrStdString(node, "object", objectName)) {
        KCComixObject* object = strip.FindObject(objectName);
        if (object == nullptr) {
            LogWrite("WARNING: KCComixActor - object '%s' does not exist", objectName.c_str());
            return false;
        }
        // A single object goes into the actor's own one-element list, so GetTargets returns a list
        // in both cases.
        mOwnTargets.assign(1, object);
        mTargets = &mOwnTargets;
        if (hasGroup) {
            LogWrite(
                "WARNING: KCComixActor - group '%s' and object '%s' in single actor not "
                "supported.",
                groupName.c_str(), objectName.c_str());
        }
        return true;
    }
    if (hasGroup) {
        const KCComixTargets* group = strip.FindGroup(groupName);
        if (group == nullptr) {
            LogWrite("WARNING: KCComixActor - group '%s' does not exist", groupName.c_str());
            return false;
        }
        // The strip's group list is held by pointer, not copied into the actor.
        mTargets = group;
        return true;
    }
    LogWrite("WARNING: KCComixActor - no atributes 'object' or 'group'");
    return false;
}

template <typename T>
bool KCComixActorSetValue<T>::Load(KCComix& strip, XmlNode node) {
    // Short-circuit order: targets, then val, then t; the first failure stops loading, and later
    // attributes are neither read nor warned about.
    return LoadTarget(strip, node) && ReadRequired(node, "val", mVal, kSetValueName) &&
           ReadRequired(node, "t", mT, kSetValueName);
}

template <typename T>
void KCComixActorSetValue<T>::Update(float time) {
    // Fires on the first update at or after t (with t = 0, the very first update); mDone keeps it
    // from firing twice.
    if (!mDone && mT <= time) {
        Fire();
    }
}

template <typename T>
void KCComixActorSetValue<T>::Skip(float) {
    // A skipped episode applies the value at once, whatever the time, so the strip is left in the
    // state the actor would have reached.
    if (!mDone) {
        Fire();
    }
}

template <typename T>
void KCComixActorSetValue<T>::Fire() {
    for (KCComixObject* target : GetTargets()) {
        mSetter(*target, mVal);
    }
    mDone = true;
}

template <typename T>
bool KCComixActorChangeValue<T>::Load(KCComix& strip, XmlNode node) {
    // Required attributes in this order: targets, val1, val2, t1, t2; loop, local and rule are
    // optional.
    if (!LoadTarget(strip, node) || !ReadRequired(node, "val1", mVal1, kChangeValueName) ||
        !ReadRequired(node, "val2", mVal2, kChangeValueName) ||
        !ReadRequired(node, "t1", mT1, kChangeValueName) ||
        !ReadRequired(node, "t2", mT2, kChangeValueName)) {
        return false;
    }
    // The results are not checked: these flags are optional.
    XmlGetAttrBoolA(node, "loop", mLoop);
    XmlGetAttrBoolA(node, "local", mLocal);
    // Starts as lerp and is replaced when the element names a rule; GetComixRule gives null for a
    // name it does not know, which fails the load.
    std::string rule = "lerp";
    XmlGetAttrStdString(node, "rule", rule);
    mRule = GetComixRule(rule);
    if (mRule == nullptr) {
        LogWrite("WARNING: KSComixActorChangeValue - rule '%s' is unknown.", rule.c_str());
        return false;
    }
    return true;
}

template <typename T>
void KCComixActorChangeValue<T>::Update(float time) {
    if (mDone) {
        return;
    }
    // Without a span there is no way between the values: the end value at t1.
    if (!(mT2 > mT1)) {
        // For t2 <= t1 the value jumps once to val2 when time reaches t1, and the actor finishes.
        if (time >= mT1) {
            mDone = true;
            Apply(mVal2);
        }
        return;
    }
    // A looping actor stays active from t1 on; a one-shot actor is active only inside the closed
    // span [t1, t2].
    const bool active = mLoop ? time >= mT1 : (mT1 <= time && time <= mT2);
    if (active) {
        // At t2 a run that does not loop is at its end, not at the start of a next phase.
        float phase = 1.0f;
        if (mLoop || time < mT2) {
            // Example: t1 = 2, t2 = 4, loop, time = 5 gives x = 1.5 and phase 0.5, the middle of
            // the second cycle. Without loop at time = 4 this branch is skipped and phase stays 1,
            // where floor would have turned x = 1 into 0.
            const float x = (time - mT1) / (mT2 - mT1);
            phase = x - std::floor(x);
        }
        // The rule maps the phase to a blend factor: val1 = 10, val2 = 20 and a factor of 0.25
        // give 12.5.
        Apply(mVal1 + (mVal2 - mVal1) * mRule(phase));
    }
    // Past t2 a one-shot run snaps to exactly val2, so a frame that lands beyond t2 still ends on
    // the final value; looping actors are never finished here.
    if (time > mT2 && !mLoop) {
        mDone = true;
        Apply(mVal2);
    }
}

template <typename T>
void KCComixActorChangeValue<T>::Skip(float time) {
    // Local actors, and any whose end lies at or after the skip time, jump to val2; a non-local
    // actor whose span ended before the skip time is left to Update.
    if (mT2 >= time || mLocal) {
        mDone = true;
        Apply(mVal2);
    }
}

template <typename T>
void KCComixActorChangeValue<T>::Finish() {
    // Only local actors are marked done when their episode ends; a non-local actor is not stopped
    // here.
    if (mLocal) {
        mDone = true;
    }
}

template <typename T>
void KCComixActorChangeValue<T>::Apply(const T& value) {
    for (KCComixObject* target : GetTargets()) {
        mSetter(*target, value);
    }
}

// Explicit instantiations for the table's three value types; ChangeValue has no bool version,
// matching MakeActor and the assertion.
template class KCComixActorSetValue<ZestVector2>;
template class KCComixActorSetValue<bool>;
template class KCComixActorSetValue<float>;
template class KCComixActorChangeValue<ZestVector2>;
template class KCComixActorChangeValue<float>;

std::unique_ptr<KCComixActor> CreateComixActor(KCComix& strip, XmlNode node) {
    std::string name;
    XmlGetAttrStdString(node, "action", name);
    // The first row whose name equals the action is used; a name found in no row ends in the
    // warning below.
    for (const Action& action : kActions) {
        if (action.mName != name) {
            continue;
        }
        // std::visit hands MakeActor the setter with its concrete type, so the actor's value type
        // follows the table row.
        std::unique_ptr<KCComixActor> actor = std::visit(
            [&](auto setter) { return MakeActor(action.mFamily, setter); }, action.mSetter);
        // Load reports its own warnings; the half-built actor is destroyed and null is returned.
        if (!actor->Load(strip, node)) {
            return nullptr;
        }
        return actor;
    }
    LogWrite("WARNING: Can not create actor for action '%s'", name.c_str());
    return nullptr;
}

// Equals the table's row count, which the assertion above fixes at 38.
size_t GetComixActionCount() {
    return std::size(kActions);
}
