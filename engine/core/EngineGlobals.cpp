/*
 * Defines the engine's globals, all null at start, and the two tutorial forwarders, which act as
 * if no tutorial runs when no hook is installed.
 */
#include "engine/core/EngineGlobals.h"

KCEngine* gEngine = nullptr;
KCTutorialHook* gTutorialHook = nullptr;
KCParticleRegistry* gParticleRegistry = nullptr;
KCFontLookup gFontLookup = nullptr;
KCUiServices* gUiServices = nullptr;
KCModalLoopHost* gModalLoopHost = nullptr;

bool IsTutorialEventAllowed(int eventKey) {
    return gTutorialHook == nullptr || gTutorialHook->IsEventAllowed(eventKey);
}

void RaiseTutorialHintClick() {
    if (gTutorialHook != nullptr) {
        gTutorialHook->OnHintClick();
    }
}

// Clears everything back to null and also resets the game step, so tests begin with nothing
// installed.
void ResetEngineGlobals() {
    gUiServices = nullptr;
    gModalLoopHost = nullptr;
    gEngine = nullptr;
    gTutorialHook = nullptr;
    gParticleRegistry = nullptr;
    gFontLookup = nullptr;
    ResetGameStep();
}
