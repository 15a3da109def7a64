/*
 * Builds the constant table of named effect callbacks that GetExportedCallbacks hands out,
 * together with the functions behind its entries. A timer calls each function with a
 * KCTimerCallArgs record. The function reaches the effect's bound parameters by number (part
 * table, offset, scale point, widget, graphics, particle systems) or the effect's owner, and
 * writes values computed from the progress t, usually through a small curve given as a template
 * argument. Helper templates such as ForEachRecord, WithOwner and SlideX absorb null records and
 * missing bindings, so an absent binding only skips the write it feeds. FuncOnGoalExpertPSEffect
 * and FuncOnWorkerWorkingPSEffect create particle systems through the global registry and bind
 * them into the effect, where RenderPSFunc and StopPSFunc later find them.
 */
#include "engine/fx/ExportedCallbacks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/EngineGlobals.h"
#include "engine/core/EngineUtil.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/PartTable.h"
#include "engine/fx/ParticleRegistry.h"
#include "engine/ui/CandyWidget.h"
#include "engine/ui/RootDialog.h"
#include "engine/ui/Text.h"
#include "framework/app/IntConversion.h"
#include "framework/app/Random.h"

namespace {

// Single precision, as every formula below computes.
constexpr float kPi = 3.1415927f;

// ---------------------------------------------------------------------------------------------
// What a call reaches.

KCEffect* EffectOf(const KCTimerCallArgs* args) {
    // A null record gives a null effect, so every helper built on this one accepts a null record
    // without further checks.
    return args != nullptr ? args->mEffect : nullptr;
}

KCIEffect* OwnerOf(const KCTimerCallArgs* args) {
    // Null when either the record or its effect is missing; callers then skip the owner entirely.
    const KCEffect* effect = EffectOf(args);
    return effect != nullptr ? effect->GetOwner() : nullptr;
}

// For a range this is 0..1; for a point it is the sweep's end in seconds, so a curve bound to a
// point sees seconds rather than progress.
float ProgressOf(const KCTimerCallArgs* args) {
    return args != nullptr ? args->mT : 0.0f;
}

// A named parameter of the control, or the default when the control has none.
float NamedParam(const KCTimerCallArgs* args, const char* name, float defaultValue) {
    // The value starts at the default so it stands when the control declared no parameters; Get is
    // also handed the default for a name the map lacks.
    float value = defaultValue;
    if (args != nullptr && args->mParams != nullptr) {
        args->mParams->Get(name, value, defaultValue);
    }
    return value;
}

template <typename T>
T* BoundParam(const KCTimerCallArgs* args, int32_t number) {
    // Looks up the effect's parameter under the number, typed as T; null without an effect, so
    // every binding lookup below can be tested for null alone.
    const KCEffect* effect = EffectOf(args);
    return effect != nullptr ? effect->GetParamAs<T>(number) : nullptr;
}

// A value of t for a scale, an alpha or an offset.
using Curve = float (*)(float t);

// ---------------------------------------------------------------------------------------------
// Scene objects and parts: the part table of parameter 256.

constexpr uint32_t PackColor(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    // Red lands in the top byte and alpha in the lowest: PackColor(90, 255, 0, 255) is 0x5AFF00FF.
    return red << 24 | green << 16 | blue << 8 | alpha;
}

// The records a callback may touch: never more than the table can hold, whatever its count says.
std::span<KCPartRecord> RecordsOf(const KCTimerCallArgs* args) {
    // A missing table gives an empty span, so the loops over it do nothing.
    KCPartTable* table = BoundParam<KCPartTable>(args, kParamPartTable);
    if (table == nullptr) {
        return {};
    }
    // The stored count is clamped before the span is built: a count of -3 gives no records, and
    // one above kMaxRecords gives kMaxRecords.
    const int32_t count = std::clamp<int32_t>(table->mCount, 0, KCPartTable::kMaxRecords);
    return {table->mRecords, static_cast<size_t>(count)};
}

// Writes through a record's pointer when the record has that field.
template <typename T, typename V>
void Store(T* field, V value) {
    // A null field means the record does not carry that property; the value is converted to the
    // field's type with static_cast.
    if (field != nullptr) {
        *field = static_cast<T>(value);
    }
}

// Each coordinate is written only when its pointer is given, so a caller can change y and keep x
// as it is.
void StoreOffset(KCPartPoint* offset, const int32_t* x, const int32_t* y) {
    if (offset == nullptr) {
        return;
    }
    if (x != nullptr) {
        offset->mX = *x;
    }
    if (y != nullptr) {
        offset->mY = *y;
    }
}

void StoreOffsetY(KCPartRecord& record, float y) {
    // Passing null for x leaves the record's x offset untouched; only y is converted with
    // TruncToInt and stored.
    const int32_t value = Zest::TruncToInt(y);
    StoreOffset(record.mOffset, nullptr, &value);
}

// Each entry's field set to f(t).
template <typename Write>
int ForEachRecord(KCTimerCallArgs* args, Write write) {
    // Every record receives the same t; the result is 1 whether or not any record exists.
    for (KCPartRecord& record : RecordsOf(args)) {
        write(record, ProgressOf(args));
    }
    return 1;
}

template <typename Write>
int ForRecord(KCTimerCallArgs* args, size_t index, Write write) {
    // An index past the clamped record count does nothing: EffectBlinkHP, which uses index 1, acts
    // only when the table holds at least two records.
    const std::span<KCPartRecord> records = RecordsOf(args);
    if (index < records.size()) {
        write(records[index], ProgressOf(args));
    }
    return 1;
}

template <Curve F>
int EachScale(KCTimerCallArgs* args) {
    // F is fixed at compile time, so each table entry instantiates its own callback; the lambdas
    // in the table capture nothing, which lets them stand as function pointer arguments.
    return ForEachRecord(args, [](KCPartRecord& r, float t) { Store(r.mScale, F(t)); });
}

template <Curve F>
int EachAlpha(KCTimerCallArgs* args) {
    return ForEachRecord(args, [](KCPartRecord& r, float t) { Store(r.mAlpha, F(t)); });
}

template <Curve F>
int EachOffsetY(KCTimerCallArgs* args) {
    return ForEachRecord(args, [](KCPartRecord& r, float t) { StoreOffsetY(r, F(t)); });
}

// Entry 0's two text colours and full opacity: the money and chain pop-ups.
template <uint32_t Text, uint32_t Second>
int FirstColors(KCTimerCallArgs* args) {
    // Only record 0 is touched and t is ignored; both colours are set and the record made fully
    // opaque in a single call.
    return ForRecord(args, 0, [](KCPartRecord& r, float) {
        Store(r.mTextColor, Text);
        Store(r.mSecondTextColor, Second);
        Store(r.mAlpha, 1.0f);
    });
}

int EffectItemShow(KCTimerCallArgs* args) {
    // Shows the owner, not a part record; with no effect or owner nothing happens.
    if (KCIEffect* owner = OwnerOf(args)) {
        owner->SetVisible(true);
    }
    return 1;
}

int EffectItemHide(KCTimerCallArgs* args) {
    if (KCIEffect* owner = OwnerOf(args)) {
        owner->SetVisible(false);
    }
    return 1;
}

int EffectBlinkHP(KCTimerCallArgs* args) {
    // Alpha runs 0.5 at t = 0, up to 1 at t = 0.5, and back to about 0.5 at t = 1, on record 1
    // only.
    return ForRecord(args, 1, [](KCPartRecord& r, float t) {
        Store(r.mAlpha, std::sin(t * kPi) * 0.5f + 0.5f);
    });
}

int EffectShake(KCTimerCallArgs* args) {
    // Each call draws a fresh random offset per record; static_cast truncates toward zero, so 1.9
    // becomes 1 and -1.9 becomes -1, and both axes change together.
    return ForEachRecord(args, [](KCPartRecord& r, float) {
        const int32_t x = static_cast<int32_t>(RandomFloatRange(-2.0f, 2.0f));
        const int32_t y = static_cast<int32_t>(RandomFloatRange(-2.0f, 2.0f));
        StoreOffset(r.mOffset, &x, &y);
    });
}

int EffectJumpUp(KCTimerCallArgs* args) {
    // The height comes from "jumpheight", 5 by default; the y offset is -sin(t·π)·height, so it is
    // 0 at both ends and -5 at t = 0.5 with the default height.
    const float height = NamedParam(args, "jumpheight", 5.0f);
    return ForEachRecord(
        args, [height](KCPartRecord& r, float t) { StoreOffsetY(r, -std::sin(t * kPi) * height); });
}

int EffectSetCheckmarkScalepoint(KCTimerCallArgs* args) {
    // Record 0's scale point is set to the fixed point (13, 15) whatever t is.
    return ForRecord(args, 0, [](KCPartRecord& r, float) {
        const int32_t x = 13;
        const int32_t y = 15;
        StoreOffset(r.mScalePoint, &x, &y);
    });
}

int UpgradeEffectBlink(KCTimerCallArgs* args) {
    // Alpha follows t but is lifted by 0.3 (capped at 1) whenever the fractional part of 10t
    // exceeds 0.3: t = 0.25 gives v = 2.5 and alpha 0.55, while t = 0.22 gives v = 2.2 and alpha
    // 0.22.
    return ForEachRecord(args, [](KCPartRecord& r, float t) {
        const float v = 10.0f * t;
        Store(r.mAlpha, v - std::floor(v) > 0.3f ? std::min(t + 0.3f, 1.0f) : t);
    });
}

int WindowFadeOut(KCTimerCallArgs* args) {
    // Alpha falls as 1 − t; records are hidden only when t is exactly 1, which a range reaches at
    // its end because progress is kept within 0..1.
    return ForEachRecord(args, [](KCPartRecord& r, float t) {
        Store(r.mAlpha, 1.0f - t);
        if (t == 1.0f) {
            Store(r.mVisible, false);
        }
    });
}

int WindowReset(KCTimerCallArgs* args) {
    // The effect's own visibility binding is set to true before every record is made visible and
    // opaque again.
    Store(BoundParam<bool>(args, kParamVisible), true);
    return ForEachRecord(args, [](KCPartRecord& r, float) {
        Store(r.mVisible, true);
        Store(r.mAlpha, 1.0f);
    });
}

// The parabola through (0, 0), (p, q) and (1, 1) at t.
constexpr float Recoil(float t, float p, float q) {
    // Solving for the coefficients with f(0) = 0 and f(1) = 1 leaves a = (q − p)/(p² − p), so p
    // must differ from 0 and 1. With p = 0.9 and q = 1.1, a ≈ −2.22, f(0.9) = 1.1, and the curve
    // overshoots before settling at 1.
    const float a = (q - p) / (p * p - p);
    return a * t * t + (1.0f - a) * t;
}

// ---------------------------------------------------------------------------------------------
// Widgets and dialogs: the owner, the effect offset (3), the scale point (5) and the widget (6).

Zest::Point2I* OffsetOf(const KCTimerCallArgs* args) {
    // The effect offset binding; the slide and shift callbacks write their result here.
    return BoundParam<Zest::Point2I>(args, kParamOffset);
}

Zest::Point2I* ScalePointOf(const KCTimerCallArgs* args) {
    return BoundParam<Zest::Point2I>(args, kParamScalePoint);
}

KCCandyWidget* WidgetOf(const KCTimerCallArgs* args) {
    return BoundParam<KCCandyWidget>(args, kParamWidget);
}

template <typename Call>
int WithOwner(KCTimerCallArgs* args, Call call) {
    // Null record, effect or owner skips the call; the result is 1 either way.
    if (KCIEffect* owner = OwnerOf(args)) {
        call(*owner, ProgressOf(args));
    }
    return 1;
}

template <Curve F>
int OwnerScale(KCTimerCallArgs* args) {
    // Sets the owner's scale to F(t); OwnerAlpha below does the same for alpha.
    return WithOwner(args, [](KCIEffect& owner, float t) { owner.SetScale(F(t)); });
}

template <Curve F>
int OwnerAlpha(KCTimerCallArgs* args) {
    return WithOwner(args, [](KCIEffect& owner, float t) { owner.SetAlpha(F(t)); });
}

// The offset's x or y set from t and the widget's size; nothing without both bindings.
using SizeCurve = float (*)(float t, float size);

template <SizeCurve F>
int SlideX(KCTimerCallArgs* args) {
    // Both the offset and the widget binding are required; the curve gets t and the widget width,
    // e.g. DlgSlideRightAccel at t = 0.5 on a 200-wide widget gives x = 50.
    Zest::Point2I* offset = OffsetOf(args);
    const KCCandyWidget* widget = WidgetOf(args);
    if (offset != nullptr && widget != nullptr) {
        offset->x = Zest::TruncToInt(F(ProgressOf(args), static_cast<float>(widget->mWidth)));
    }
    return 1;
}

template <SizeCurve F>
int SlideY(KCTimerCallArgs* args) {
    // As SlideX but on y with the widget height: DlgShiftDown at t = 0.5 and height 300 gives y =
    // 30.
    Zest::Point2I* offset = OffsetOf(args);
    const KCCandyWidget* widget = WidgetOf(args);
    if (offset != nullptr && widget != nullptr) {
        offset->y = Zest::TruncToInt(F(ProgressOf(args), static_cast<float>(widget->mHeight)));
    }
    return 1;
}

// The offset's y from t alone.
template <Curve F>
int ShiftY(KCTimerCallArgs* args) {
    // Needs only the offset binding, since the curve uses t alone.
    if (Zest::Point2I* offset = OffsetOf(args)) {
        offset->y = Zest::TruncToInt(F(ProgressOf(args)));
    }
    return 1;
}

// The offset's x from t and the slide distance "dlgslideoffset".
using DistanceCurve = float (*)(float t, float distance);

template <DistanceCurve F>
int SlideBy400(KCTimerCallArgs* args) {
    // The distance comes from "dlgslideoffset", 400 by default: DlgSlideLeftAccel400 at t = 0.5
    // gives 400 − trunc(100) = 300.
    const float distance = NamedParam(args, "dlgslideoffset", 400.0f);
    if (Zest::Point2I* offset = OffsetOf(args)) {
        offset->x = Zest::TruncToInt(F(ProgressOf(args), distance));
    }
    return 1;
}

int DlgShow(KCTimerCallArgs* args) {
    // Same effect as EffectItemShow, reached through WithOwner; DlgHide mirrors it.
    return WithOwner(args, [](KCIEffect& owner, float) { owner.SetVisible(true); });
}

int DlgHide(KCTimerCallArgs* args) {
    return WithOwner(args, [](KCIEffect& owner, float) { owner.SetVisible(false); });
}

int DlgSetCenterScalePoint(KCTimerCallArgs* args) {
    // The centre is computed in 64 bits and then clamped to int, so a large position plus half the
    // width cannot overflow; x = 100, width 301 gives 100 + 150 = 250 by integer division.
    Zest::Point2I* scalePoint = ScalePointOf(args);
    const KCCandyWidget* widget = WidgetOf(args);
    if (scalePoint != nullptr && widget != nullptr) {
        scalePoint->x = Zest::ClampToInt(int64_t{widget->mX} + widget->mWidth / 2);
        scalePoint->y = Zest::ClampToInt(int64_t{widget->mY} + widget->mHeight / 2);
    }
    return 1;
}

int DlgReset(KCTimerCallArgs* args) {
    // Restores the owner's alpha, scale and both offsets to their neutral values, whatever t is.
    return WithOwner(args, [](KCIEffect& owner, float) {
        owner.SetAlpha(1.0f);
        owner.SetScale(1.0f);
        owner.SetOffsetX(0);
        owner.SetOffsetY(0);
    });
}

int DlgStampSplash(KCTimerCallArgs* args) {
    // s = 0.7t, so a range spans s from 0 to 0.7. Below 0.4, alpha equals s and scale falls from 4
    // to 1.6. From 0.4 to 0.5, alpha rises from 0.4 toward 0.46 and scale continues down to 1.
    // From s = 0.5 (t ≈ 0.714) on, alpha and scale are both 1.
    return WithOwner(args, [](KCIEffect& owner, float t) {
        const float s = 0.7f * t;
        float alpha = 1.0f;
        float scale = 1.0f;
        if (s < 0.4f) {
            alpha = s;
            scale = 4.0f - 6.0f * s;
        } else if (s < 0.5f) {
            alpha = (s - 0.4f) * 0.6f + 0.4f;
            scale = 4.0f - 6.0f * s;
        }
        owner.SetAlpha(alpha);
        owner.SetScale(scale);
    });
}

// The alpha is set even on a widget that is no text, which only has nothing to type in.
int DlgTypeIn(KCTimerCallArgs* args) {
    // The owner's alpha is set before the widget is checked, so it applies even when no text is
    // found.
    WithOwner(args, [](KCIEffect& owner, float) { owner.SetAlpha(1.0f); });
    KCCandyWidget* widget = WidgetOf(args);
    KCText* text = widget != nullptr ? widget->AsText() : nullptr;
    if (text != nullptr) {
        const float length = static_cast<float>(text->GetDisplayedText().size());
        // The visible length rounds up: a ten-character text at t = 0.25 shows ceil(2.5) = 3
        // characters, and t = 0 shows none.
        text->SetVisibleLength(Zest::TruncToInt(std::ceil(ProgressOf(args) * length)));
    }
    return 1;
}

int DlgShiftToRight(KCTimerCallArgs* args) {
    // Linear from "startvalue" to "endvalue", −200 and 200 by default: t = 0.25 gives x = −100.
    const float start = NamedParam(args, "startvalue", -200.0f);
    const float end = NamedParam(args, "endvalue", 200.0f);
    if (Zest::Point2I* offset = OffsetOf(args)) {
        offset->x = Zest::TruncToInt(start + (end - start) * ProgressOf(args));
    }
    return 1;
}

int DlgShiftDownAccel(KCTimerCallArgs* args) {
    // y = t²·factor·height with "maxdistfactor" defaulting to 0.2: t = 0.5 and height 300 give
    // 0.25 · 0.2 · 300 = 15.
    const float factor = NamedParam(args, "maxdistfactor", 0.2f);
    Zest::Point2I* offset = OffsetOf(args);
    const KCCandyWidget* widget = WidgetOf(args);
    if (offset != nullptr && widget != nullptr) {
        const float t = ProgressOf(args);
        offset->y = Zest::TruncToInt(t * t * factor * static_cast<float>(widget->mHeight));
    }
    return 1;
}

// A random place on the screen for a star widget, from the framework's generator, with the
// scale point at the star's centre there.
int SparklingStar(KCTimerCallArgs* args) {
    // t is unused; every call picks a new place. The offset and widget are required, while the
    // scale point is optional.
    Zest::Point2I* offset = OffsetOf(args);
    Zest::Point2I* scalePoint = ScalePointOf(args);
    const KCCandyWidget* widget = WidgetOf(args);
    if (offset == nullptr || widget == nullptr) {
        return 1;
    }
    const int w = widget->mWidth;
    const int h = widget->mHeight;
    // The screen size minus the widget size is taken in 64 bits before conversion to float, so the
    // subtraction cannot overflow int.
    offset->x = Zest::TruncToInt(
        Zest::RandomFloat(static_cast<float>(int64_t{KCCandyWidget::kScreenWidth} - w)));
    offset->y = Zest::TruncToInt(
        Zest::RandomFloat(static_cast<float>(int64_t{KCCandyWidget::kScreenHeight} - h)));
    if (scalePoint != nullptr) {
        // The scale point is the star's centre at its new offset, clamped to int.
        scalePoint->x = Zest::ClampToInt(int64_t{w} / 2 + offset->x);
        scalePoint->y = Zest::ClampToInt(int64_t{h} / 2 + offset->y);
    }
    return 1;
}

int Rotate360(KCTimerCallArgs* args) {
    // Rotation is 360·t, so t = 0.25 gives 90; a point control would pass seconds instead.
    if (KCCandyWidget* widget = WidgetOf(args)) {
        widget->mRotation = 360.0f * ProgressOf(args);
    }
    return 1;
}

// The dialog slides by x; its child "girl_front" is held in place (and shown) by the opposite
// effect offset. Without the child the dialog still slides.
void HoldGirlInPlace(KCCandyWidget* widget, float x) {
    // The child's offset is the negative of the dialog's, which cancels the slide; it is also made
    // opaque each call.
    KCCandyWidget* girl = widget != nullptr ? widget->FindChild("girl_front") : nullptr;
    if (girl != nullptr) {
        girl->SetOffsetX(Zest::TruncToInt(-x));
        girl->SetAlpha(1.0f);
    }
}

template <SizeCurve F>
int SlideXWithGirl(KCTimerCallArgs* args) {
    // Unlike SlideX, only the widget is required: without an offset binding the dialog does not
    // move, but the girl child is still shifted by −x.
    Zest::Point2I* offset = OffsetOf(args);
    KCCandyWidget* widget = WidgetOf(args);
    if (widget == nullptr) {
        return 1;
    }
    const float x = F(ProgressOf(args), static_cast<float>(widget->mWidth));
    if (offset != nullptr) {
        offset->x = Zest::TruncToInt(x);
    }
    HoldGirlInPlace(widget, x);
    return 1;
}

int DlgSetRandomScale(KCTimerCallArgs* args) {
    // Both bounds default to 1, so without parameters the scale is always 1; they are read once
    // and captured by value.
    const float from = NamedParam(args, "from", 1.0f);
    const float to = NamedParam(args, "to", 1.0f);
    return WithOwner(args,
                     [=](KCIEffect& owner, float) { owner.SetScale(RandomFloatRange(from, to)); });
}

int DlgSetRandomRotation(KCTimerCallArgs* args) {
    // As DlgSetRandomScale, but written to the widget's rotation; defaults of 1 for both bounds
    // give a rotation of 1.
    const float from = NamedParam(args, "from", 1.0f);
    const float to = NamedParam(args, "to", 1.0f);
    if (KCCandyWidget* widget = WidgetOf(args)) {
        widget->mRotation = RandomFloatRange(from, to);
    }
    return 1;
}

int DlgUpgradeBtnBlink(KCTimerCallArgs* args) {
    // The hover state is read once, before the owner is reached; a missing widget counts as not
    // hovered, and a hovered button keeps alpha 1.
    const KCCandyWidget* widget = WidgetOf(args);
    const bool over = widget != nullptr && widget->mIsOver;
    return WithOwner(args, [over](KCIEffect& owner, float t) {
        float alpha = 1.0f;
        // Two fades from 1 to 0: over (0, 0.2] and over (0.3, 0.5]; t = 0.1 gives 0.5 and t = 0.4
        // gives 0.5. Everywhere else alpha is 1.
        if (!over && t > 0.0f && t <= 0.2f) {
            alpha = 1.0f - t / 0.2f;
        } else if (!over && t > 0.3f && t <= 0.5f) {
            alpha = 1.0f - (t - 0.3f) / 0.2f;
        }
        owner.SetAlpha(alpha);
    });
}

// ---------------------------------------------------------------------------------------------
// Particles: systems 258-261 of the effect, made in the engine's registry.

KCParticleParams StarBurst(const char* texture, float lifetime, double driftY) {
    // Settings shared by both star kinds, which differ only in texture, lifetime, vertical drift
    // and speed; strncpy copies at most size − 1 characters, leaving the name's last byte
    // untouched.
    KCParticleParams params;
    std::strncpy(params.mTextureName, texture, sizeof(params.mTextureName) - 1);
    params.mEmissionRate = 30.0f;
    params.mStartScale = 0.3f;
    params.mEndScale = 1.2f;
    params.mLifetime = lifetime;
    params.mEmitterX = 400.0f;
    params.mEmitterY = 300.0f;
    params.mDriftY = driftY;
    params.mDirectionSpread = 360.0f;
    params.mSpeedFadeTime = 1.3f;
    params.mRandomSpread = 0.5f;
    params.mRandomFlags = KCParticleParams::kRandomStartScale | KCParticleParams::kRandomEndScale |
                          KCParticleParams::kRandomSpeed | KCParticleParams::kRandomLifetime;
    params.mColorKeyCount = 3;
    params.mColorKeys[0] = {0.0f, 255, 255, 255, 1};
    params.mColorKeys[1] = {0.1f, 255, 255, 255, 255};
    params.mColorKeys[2] = {1.01f, 255, 255, 255, 1};
    return params;
}

KCParticleParams SmallStars() {
    // The small stars live longer and move faster than the big ones (1.0 s at 400 against 0.8 s at
    // 300).
    KCParticleParams params = StarBurst("fx_goal_star_small", 1.0f, 20.0);
    params.mSpeed = 400.0f;
    return params;
}

KCParticleParams BigStars() {
    KCParticleParams params = StarBurst("fx_goal_star_big", 0.8f, 50.0);
    params.mSpeed = 300.0f;
    return params;
}

KCParticleParams WorkSmoke(float x, float y, float direction) {
    // Emitter position and direction come from the caller, so one smoke setup serves every vent in
    // kSmokeVents.
    KCParticleParams params;
    std::strncpy(params.mTextureName, "fx_work_smoke", sizeof(params.mTextureName) - 1);
    params.mEmissionRate = 5.0f;
    params.mSpeed = 30.0f;
    params.mStartScale = 0.5f;
    params.mEndScale = 1.0f;
    params.mLifetime = 1.5f;
    params.mEmitterX = x;
    params.mEmitterY = y;
    params.mDirection = direction;
    params.mDirectionSpread = 180.0f;
    params.mSpeedFadeTime = 1.5f;
    params.mRandomSpread = 0.5f;
    params.mRandomFlags = KCParticleParams::kRandomEndScale | KCParticleParams::kRandomLifetime;
    params.mColorKeyCount = 4;
    params.mColorKeys[0] = {0.0f, 255, 255, 255, 1};
    params.mColorKeys[1] = {0.2f, 255, 255, 255, 255};
    params.mColorKeys[2] = {0.8f, 255, 255, 255, 255};
    params.mColorKeys[3] = {1.01f, 255, 255, 255, 1};
    return params;
}

// A particle system bound under the number, or null when none is bound.
KCParticleSystem* SystemOf(const KCEffect& effect, int32_t number) {
    return effect.GetParamAs<KCParticleSystem>(number);
}

// The system bound under the number, made from the parameters and bound when there is none.
KCParticleSystem* EnsureSystem(KCEffect& effect, int32_t number, const KCParticleParams& params) {
    // An existing system is returned as it is and the parameters are ignored; without the global
    // registry nothing is created or bound.
    if (KCParticleSystem* system = SystemOf(effect, number)) {
        return system;
    }
    if (gParticleRegistry == nullptr) {
        return nullptr;
    }
    KCParticleSystem* system = gParticleRegistry->Create(&effect, &params);
    effect.SetParam(number, system);
    return system;
}

int FuncOnGoalExpertPSEffect(KCTimerCallArgs* args) {
    KCEffect* effect = EffectOf(args);
    if (effect == nullptr) {
        return 1;
    }
    const float t = ProgressOf(args);
    // Only the exact values 0 and 1 act, which for a range are its start and end; every t in
    // between does nothing.
    if (t == 0.0f) {
        const KCParticleParams small = SmallStars();
        const KCParticleParams big = BigStars();
        for (KCParticleSystem* system : {EnsureSystem(*effect, kParamParticleFirst, small),
                                         EnsureSystem(*effect, kParamParticleFirst + 1, big)}) {
            if (system != nullptr) {
                system->Start();
            }
        }
    } else if (t == 1.0f) {
        // Stopping only looks up existing systems and never creates them.
        for (const int32_t number :
             {int32_t{kParamParticleFirst}, int32_t{kParamParticleFirst + 1}}) {
            if (KCParticleSystem* system = SystemOf(*effect, number)) {
                system->Stop();
            }
        }
    }
    return 1;
}

// A row of the vent table: the orientation and mirror flag it matches, then the emitter offset and
// direction it supplies.
struct SmokeVent {
    std::string_view mOrientation;
    bool mMirrored;
    int mOffsetX;
    int mOffsetY;
    float mDirection;
};

// Mirrored rows negate the x offset of their unmirrored twin.
constexpr SmokeVent kSmokeVents[] = {
    {"tr", false, 25, -5, 228.0f},
    {"br", false, 24, 2, -60.0f},
    {"tr", true, -25, -5, 139.0f},
    {"br", true, -24, 2, 20.0f},
};

int FuncOnWorkerWorkingPSEffect(KCEffect* effect) {
    if (effect == nullptr) {
        return 1;
    }
    const std::string* orientation = effect->GetParamAs<std::string>(kParamOrientation);
    const bool* mirrored = effect->GetParamAs<bool>(kParamMirrored);
    SmokeVent vent{"", false, 0, 0, 0.0f};
    // A later matching row would overwrite an earlier one. With no match, or no orientation bound,
    // the zero vent stays: no offset and direction 0. A missing mirror flag counts as false.
    for (const SmokeVent& entry : kSmokeVents) {
        if (orientation != nullptr && *orientation == entry.mOrientation &&
            (mirrored != nullptr && *mirrored) == entry.mMirrored) {
            vent = entry;
        }
    }
    // Both coordinates start at 0 before GetParamValue; the vent offset is added in intptr_t and
    // only the sum is converted to float.
    std::intptr_t x = 0;
    std::intptr_t y = 0;
    effect->GetParamValue(kParamScreenX, x);
    effect->GetParamValue(kParamScreenY, y);
    const KCParticleParams params =
        WorkSmoke(static_cast<float>(x + vent.mOffsetX), static_cast<float>(y + vent.mOffsetY),
                  vent.mDirection);
    // A system already bound under kParamParticleFirst is reused, so the newly computed position
    // matters only on the first call.
    if (KCParticleSystem* system = EnsureSystem(*effect, kParamParticleFirst, params)) {
        system->Start();
    }
    return 1;
}

template <typename Act>
int ForEachBoundSystem(KCEffect* effect, Act act) {
    // Graphics are required even for stopping. The result is 0 without an effect or graphics, and
    // 1 otherwise, even when no system is bound in kParamParticleFirst..kParamParticleLast
    // (inclusive).
    Zest::Graphics* graphics =
        effect != nullptr ? effect->GetParamAs<Zest::Graphics>(kParamGraphics) : nullptr;
    if (graphics == nullptr) {
        return 0;
    }
    for (int32_t number = kParamParticleFirst; number <= kParamParticleLast; ++number) {
        if (KCParticleSystem* system = SystemOf(*effect, number)) {
            act(*system, *graphics);
        }
    }
    return 1;
}

int RenderPSFunc(KCEffect* effect) {
    // Renders each system bound in the particle range with the effect's graphics.
    return ForEachBoundSystem(effect, [](KCParticleSystem& system, Zest::Graphics& graphics) {
        system.Render(graphics);
    });
}

int StopPSFunc(KCEffect* effect) {
    // Stops every bound system, but only when a graphics binding exists.
    return ForEachBoundSystem(effect,
                              [](KCParticleSystem& system, Zest::Graphics&) { system.Stop(); });
}

// Takes no call record; EitherCallback registers it for both kinds of call under "WidgetsLock".
int LockAll() {
    LockWidgets();
    return 1;
}

int UnlockAll() {
    UnlockWidgets();
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The curves.

constexpr float Zero(float) {
    // Basic curves over t, used as template arguments in the table; each returns its value for any
    // t, not only 0..1.
    return 0.0f;
}
constexpr float One(float) {
    return 1.0f;
}
constexpr float Same(float t) {
    return t;
}
constexpr float Inverse(float t) {
    return 1.0f - t;
}
constexpr float Square(float t) {
    return t * t;
}
constexpr float InverseSquare(float t) {
    return (1.0f - t) * (1.0f - t);
}

// clang-format off
constexpr KCEffectCallback kCallbacks[] = {
    // Scene objects and parts.
    RecordCallback("EffectItemShow", EffectItemShow),
    RecordCallback("EffectItemHide", EffectItemHide),
    RecordCallback("EffectBlinkHP", EffectBlinkHP),
    RecordCallback("EffectBlinkHPOff", EachAlpha<One>),
    RecordCallback("EffectScaleZero", EachScale<Zero>),
    RecordCallback("EffectScaleUpRecoil", EachScale<[](float t) { return Recoil(t, 0.9f, 1.1f); }>),
    RecordCallback("EffectScalePulse", EachScale<[](float t) { return std::sin(t * kPi) * 0.2f + 1.0f; }>),
    RecordCallback("EffectScaleDownToOne", EachScale<[](float t) { return (1.0f - t) * 1.5f + 1.0f; }>),
    RecordCallback("EffectScaleDown", EachScale<Inverse>),
    RecordCallback("EffectFadeIn", EachAlpha<Same>),
    RecordCallback("EffectFadeOut", EachAlpha<Inverse>),
    RecordCallback("EffectFadeOne", EachAlpha<One>),
    RecordCallback("EffectFadeZero", EachAlpha<Zero>),
    RecordCallback("EffectJumpUp", EffectJumpUp),
    RecordCallback("EffectSlideUpAccel", EachOffsetY<[](float t) { return -Square(t) * 20.0f; }>),
    RecordCallback("EffectSlideFromBottomDecel", EachOffsetY<[](float t) { return InverseSquare(t) * 20.0f; }>),
    RecordCallback("EffectShake", EffectShake),
    RecordCallback("EffectSetCheckmarkScalepoint", EffectSetCheckmarkScalepoint),
    RecordCallback("EffectSetCashBonusColor", FirstColors<PackColor(90, 255, 0, 255), PackColor(0, 0, 0, 255)>),
    RecordCallback("EffectSetCashPenaltyColor", FirstColors<PackColor(255, 0, 0, 255), PackColor(255, 255, 255, 255)>),
    RecordCallback("EffectSetCashPenaltyOffset", EachOffsetY<[](float) { return 50.0f; }>),
    RecordCallback("EffectSetChainColor", FirstColors<PackColor(255, 247, 194, 255), PackColor(76, 25, 0, 255)>),
    RecordCallback("UpgradeEffectBlink", UpgradeEffectBlink),
    RecordCallback("WindowFadeOut", WindowFadeOut),
    RecordCallback("WindowReset", WindowReset),

    // Widgets and dialogs.
    RecordCallback("DlgShow", DlgShow),
    RecordCallback("DlgHide", DlgHide),
    RecordCallback("DlgSetCenterScalePoint", DlgSetCenterScalePoint),
    RecordCallback("DlgReset", DlgReset),
    RecordCallback("DlgScaleUpRecoil", OwnerScale<[](float t) { return Recoil(t, 0.85f, 1.05f); }>),
    RecordCallback("DlgScaleUpEaseOut", OwnerScale<[](float t) { return -1.2f * t * t + 2.2f * t + 1.0f; }>),
    RecordCallback("DlgSmallScaleUpAccel", OwnerScale<[](float t) { return 1.1f - 0.1f * t * t; }>),
    RecordCallback("DlgSmallScaleDownAccel", OwnerScale<[](float t) { return 1.0f - 0.1f * t * t; }>),
    RecordCallback("DlgBigScaleDownAccel", OwnerScale<[](float t) { return (1.0f - t * t) * 3.0f + 1.0f; }>),
    RecordCallback("DlgStampSplash", DlgStampSplash),
    RecordCallback("DlgFadeIn", OwnerAlpha<Same>),
    RecordCallback("DlgTypeIn", DlgTypeIn),
    RecordCallback("DlgFadeOut", OwnerAlpha<Inverse>),
    RecordCallback("DlgSetAlpha0", OwnerAlpha<Zero>),
    RecordCallback("DlgSetAlpha1", OwnerAlpha<One>),
    RecordCallback("DlgShiftDown", SlideY<[](float t, float h) { return t * 0.2f * h; }>),
    RecordCallback("DlgShiftToRight", DlgShiftToRight),
    RecordCallback("SparklingStar", SparklingStar),
    RecordCallback("Rotate360", Rotate360),
    RecordCallback("DlgShiftDownAccel", DlgShiftDownAccel),
    RecordCallback("DlgSlideDownAccel", SlideY<[](float t, float h) { return Square(t) * h; }>),
    RecordCallback("DlgSlideDownAccel485", ShiftY<[](float t) { return InverseSquare(t) * (-std::cos(2.0f * kPi * t * t) * 242.0f); }>),
    RecordCallback("DlgSlideFromBottomAccel", SlideY<[](float t, float h) { return InverseSquare(t) * h; }>),
    RecordCallback("DlgSlideFromBottomAccel485", ShiftY<[](float t) { return InverseSquare(t) * (242.0f - std::sin(2.0f * kPi * t * t) * 242.0f) - 242.0f; }>),
    RecordCallback("DlgSlideRightAccel", SlideX<[](float t, float w) { return Square(t) * w; }>),
    RecordCallback("DlgSlideFromLeftAccel", SlideX<[](float t, float w) { return std::trunc(Square(t) * w) - w; }>),
    RecordCallback("DlgSlideLeftAccel", SlideX<[](float t, float w) { return -(Square(t) * w); }>),
    RecordCallback("DlgSlideUp20", ShiftY<[](float t) { return -(20.0f * t); }>),
    RecordCallback("DlgSlideDown20", ShiftY<[](float t) { return -(20.0f * (1.0f - t)); }>),
    RecordCallback("DlgSlideFromLeftAccel400", SlideBy400<[](float t, float d) { return Square(t) * d; }>),
    RecordCallback("DlgSlideLeftAccel400", SlideBy400<[](float t, float d) { return d - std::trunc(Square(t) * d); }>),
    RecordCallback("DlgSlideFromLeftAccel400M", SlideBy400<[](float t, float d) { return std::trunc(Square(t) * d) - d; }>),
    RecordCallback("DlgSlideLeftAccel400M", SlideBy400<[](float t, float d) { return -(Square(t) * d); }>),
    RecordCallback("DlgSlideRightAccelGirl", SlideXWithGirl<[](float t, float w) { return Square(t) * w; }>),
    RecordCallback("DlgSlideFromRightAccel", SlideX<[](float t, float w) { return InverseSquare(t) * w; }>),
    RecordCallback("DlgSlideFromRightAccelGirl", SlideXWithGirl<[](float t, float w) { return InverseSquare(t) * w; }>),
    RecordCallback("DlgSetRandomScale", DlgSetRandomScale),
    RecordCallback("DlgSetRandomRotation", DlgSetRandomRotation),
    RecordCallback("DlgUpgradeBtnBlink", DlgUpgradeBtnBlink),

    // Particles.
    RecordCallback("FuncOnGoalExpertPSEffect", FuncOnGoalExpertPSEffect),
    EffectCallback("FuncOnWorkerWorkingPSEffect", FuncOnWorkerWorkingPSEffect),
    EffectCallback("RenderPSFunc", RenderPSFunc),
    EffectCallback("StopPSFunc", StopPSFunc),

    // Input lock.
    EitherCallback<LockAll>("WidgetsLock"),
    EitherCallback<UnlockAll>("WidgetsUnlock"),
};
// clang-format on

static_assert(std::size(kCallbacks) == 70);

}  // namespace

// The span refers to a static constexpr table, so it stays valid for the program's whole run; the
// static_assert fixes its length at 70.
std::span<const KCEffectCallback> GetExportedCallbacks() {
    return kCallbacks;
}
