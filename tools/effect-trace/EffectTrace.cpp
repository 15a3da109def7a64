// effect-trace: shows what an effect of a description does over its first half second.
//   effect-trace FILE NAME
// Opens FILE as the effect description, creates the effect NAME on an owner that prints every
// setter call, triggers "onshow" and then updates it 50 times by 0.01 s. Every callback the
// effect calls is printed with the time, the control, t and its declared parameters; the
// callbacks themselves only record, so the trace shows the effect's timing and nothing else.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/fx/CallBackParams.h"
#include "engine/fx/Effect.h"
#include "engine/fx/EffectCallbacks.h"
#include "engine/fx/EffectFile.h"
#include "engine/fx/EffectTimer.h"
#include "engine/fx/KCIEffect.h"
#include "framework/files/DataPath.h"

namespace {

// Fifty steps of 0.01 s give the half second of the trace, and the last step prints as 0.50.
constexpr float kStep = 0.01f;
constexpr int kSteps = 50;

// The game's callback names; the forms follow the table built below.
constexpr std::string_view kNames[] = {
    "EffectItemShow", "EffectItemHide", "EffectBlinkHP", "EffectBlinkHPOff", "EffectScaleZero",
    "EffectScaleUpRecoil", "EffectScalePulse", "EffectScaleDownToOne", "EffectScaleDown",
    "EffectFadeIn", "EffectFadeOut", "EffectFadeOne", "EffectFadeZero", "EffectJumpUp",
    "EffectSlideUpAccel", "EffectSlideFromBottomDecel", "EffectShake",
    "EffectSetCheckmarkScalepoint", "EffectSetCashBonusColor", "EffectSetCashPenaltyColor",
    "EffectSetCashPenaltyOffset", "EffectSetChainColor", "UpgradeEffectBlink", "WindowFadeOut",
    "WindowReset", "DlgShow", "DlgHide", "DlgSetCenterScalePoint", "DlgReset", "DlgScaleUpRecoil",
    "DlgScaleUpEaseOut", "DlgSmallScaleUpAccel", "DlgSmallScaleDownAccel", "DlgBigScaleDownAccel",
    "DlgStampSplash", "DlgFadeIn", "DlgTypeIn", "DlgFadeOut", "DlgSetAlpha0", "DlgSetAlpha1",
    "DlgShiftDown", "DlgShiftToRight", "SparklingStar", "Rotate360", "DlgShiftDownAccel",
    "DlgSlideDownAccel", "DlgSlideDownAccel485", "DlgSlideFromBottomAccel",
    "DlgSlideFromBottomAccel485", "DlgSlideRightAccel", "DlgSlideFromLeftAccel",
    "DlgSlideLeftAccel", "DlgSlideUp20", "DlgSlideDown20", "DlgSlideFromLeftAccel400",
    "DlgSlideLeftAccel400", "DlgSlideFromLeftAccel400M", "DlgSlideLeftAccel400M",
    "DlgSlideRightAccelGirl", "DlgSlideFromRightAccel", "DlgSlideFromRightAccelGirl",
    "DlgSetRandomScale", "DlgSetRandomRotation", "DlgUpgradeBtnBlink", "FuncOnGoalExpertPSEffect",
    // Called with the effect:
    "FuncOnWorkerWorkingPSEffect", "RenderPSFunc", "StopPSFunc",
    // Either form:
    "WidgetsLock", "WidgetsUnlock"};
// These indices split kNames into three forms and must follow the list's comments: 65 is
// "FuncOnWorkerWorkingPSEffect", the first name called with the effect, and 68 is "WidgetsLock",
// the first name that takes either form.
constexpr size_t kFirstEffectForm = 65;
constexpr size_t kFirstEitherForm = 68;
constexpr size_t kNameCount = std::size(kNames);

// This is the time stamp every printer reads. main sets it before each update, so it stays 0 while
// "onshow" is triggered.
float gTime = 0.0f;

// Prints only the parameters declared for this callback name that params actually holds. It prints
// nothing for a null params or a name with no declarations, which is why LoadCallbackParamDecls
// must run first.
void PrintParams(std::string_view name, const KCCallBackParams* params) {
    std::vector<KCCallBackParamDecl> decls;
    if (params == nullptr || !FindCallbackParamDecls(name, decls)) {
        return;
    }
    for (const KCCallBackParamDecl& decl : decls) {
        float value = 0.0f;
        if (params->Get(decl.mName, value, 0.0f)) {
            std::printf(" %s=%g", decl.mName.c_str(), value);
        }
    }
}

// There is one instantiation per index, so each handler is a plain function that knows its own
// name without capturing anything. Returning 1 reports the call as handled.
template <size_t I>
int PrintTimerCall(KCTimerCallArgs* args) {
    // kNames holds string_views, which need not end in a null, so each one is copied into a
    // std::string for printf.
    std::printf("%.2f %s %s %d t=%.4f", gTime, std::string(kNames[I]).c_str(),
                args->mKind == kControlRange ? "range" : "point", args->mId, args->mT);
    PrintParams(kNames[I], args->mParams);
    std::printf("\n");
    return 1;
}

template <size_t I>
int PrintEffectCall(KCEffect* effect) {
    std::printf("%.2f call %s on %s\n", gTime, std::string(kNames[I]).c_str(),
                effect->GetName().c_str());
    return 1;
}

// if constexpr picks the form from the index alone, so each index instantiates only the handlers
// its form uses.
template <size_t I>
constexpr KCEffectCallback Entry() {
    if constexpr (I >= kFirstEitherForm) {
        // Either-form entries carry both handlers, and the effect chooses which one to call.
        return {kNames[I], KCCallbackForm::Either, PrintTimerCall<I>, PrintEffectCall<I>};
    } else if constexpr (I >= kFirstEffectForm) {
        return EffectCallback(kNames[I], PrintEffectCall<I>);
    } else {
        return RecordCallback(kNames[I], PrintTimerCall<I>);
    }
}

template <size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
    return std::array<KCEffectCallback, sizeof...(I)>{Entry<I>()...};
}
// The table is built at compile time with one entry per name in kNames order, so its size always
// matches kNameCount.
constexpr auto kTable = MakeTable(std::make_index_sequence<kNameCount>());

// Prints what the callbacks would set on a widget or scene object.
class PrintingOwner : public KCIEffect {
public:
    // Every setter goes through one printer as a float, so visibility prints as 1 or 0 and the
    // integer points print without a fraction.
    void SetAlpha(float alpha) override { Print("SetAlpha", alpha); }
    void SetScale(float scale) override { Print("SetScale", scale); }
    void SetVisible(bool visible) override { Print("SetVisible", visible ? 1.0f : 0.0f); }
    void SetScalePointX(int x) override { Print("SetScalePointX", static_cast<float>(x)); }
    void SetScalePointY(int y) override { Print("SetScalePointY", static_cast<float>(y)); }
    void SetOffsetX(int x) override { Print("SetOffsetX", static_cast<float>(x)); }
    void SetOffsetY(int y) override { Print("SetOffsetY", static_cast<float>(y)); }
    std::string GetName() override { return "owner"; }

private:
    static void Print(const char* what, float value) {
        std::printf("%.2f owner %s %g\n", gTime, what, value);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: effect-trace FILE NAME\n");
        return 2;
    }
    // The path is made absolute so parent_path is not empty for a bare file name. The data folder
    // is set before the file is opened by its bare name.
    const std::filesystem::path file = std::filesystem::absolute(argv[1]);
    Zest::SetDataFolder(file.parent_path().string());
    OpenEffectFile(file.filename().string().c_str());
    // Declarations are loaded before the table is installed, so the first callback can already
    // print its parameters.
    LoadCallbackParamDecls();
    SetEffectCallbacks(kTable);

    std::unique_ptr<KCEffect> effect = CreateEffect(argv[2]);
    if (!effect) {
        std::fprintf(stderr, "effect-trace: no effect \"%s\" in %s\n", argv[2], argv[1]);
        CloseEffectFile();
        return 1;
    }
    PrintingOwner owner;
    // The owner is attached before the trigger so that setters called by "onshow" are printed too.
    effect->SetOwner(&owner);
    std::printf("0.00 trigger onshow\n");
    // A missing message is only reported, and the updates still run so that any timers the effect
    // starts alone are traced.
    if (!effect->Trigger("onshow")) {
        std::printf("0.00 no message onshow\n");
    }
    for (int step = 1; step <= kSteps; ++step) {
        // The time is set before each Update, so each line carries the end of its step: step 1
        // prints 0.01 and step 50 prints 0.50.
        gTime = static_cast<float>(step) * kStep;
        effect->Update(kStep);
    }
    // The effect is released while owner is still alive and before the file is closed. Left to
    // scope order, owner would be destroyed first.
    effect.reset();
    CloseEffectFile();
    return 0;
}
