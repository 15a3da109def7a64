#include "tools/level-sim/SimHints.h"

#include <cstdint>
#include <vector>

#include "engine/ui/Dialog.h"
#include "game/world/Boss.h"
#include "game/world/Hud.h"
#include "game/world/RulesBoard.h"
#include "game/world/Tutorial.h"

bool IsWidgetUp(const KCCandyWidget& widget) {
    return (widget.mVisible || widget.IsShowing()) && !widget.IsHiding();
}

namespace {

// Every hint the script may show, by name.
std::set<std::string> HintNames(const KCTutorialScript& script) {
    std::set<std::string> names;
    std::vector<std::string> pieces;
    for (const KCTutorialRule& rule : script.rules) {
        SplitList(rule.show, ';', pieces);
        names.insert(pieces.begin(), pieces.end());
        for (const KCTutorialRule& alternative : rule.alternatives) {
            SplitList(alternative.show, ';', pieces);
            names.insert(pieces.begin(), pieces.end());
        }
    }
    return names;
}

}  // namespace

void SimHintPresser::Press(double gameTime) {
    if (gRulesBoard == nullptr || !gTutorial.IsRunning()) {
        return;
    }
    KBoard_Hud& hud = *gRulesBoard->GetHud();
    for (const std::string& name : HintNames(*gTutorial.GetScript())) {
        auto* hint = dynamic_cast<KCTutorialDialog*>(hud.GetTutorialWidget(name));
        if (hint == nullptr) {
            continue;
        }
        if (!IsWidgetUp(*hint)) {
            mPressed.erase(name);
            continue;
        }
        KCCandyWidget* button = hint->FindChild("ok");
        if (button == nullptr || !mPressed.insert(name).second) {
            continue;
        }
        if (mTrace != nullptr) {
            std::fprintf(mTrace, "hint    %7.2f s %s, boss at %s\n", gameTime, name.c_str(),
                         gBoss != nullptr ? gBoss->GetCurrentPoint().c_str() : "-");
        }
        hint->ButtonReleased(reinterpret_cast<std::intptr_t>(button));
        // The press may end the script, and with it the list of names.
        if (!gTutorial.IsRunning()) {
            return;
        }
    }
}
