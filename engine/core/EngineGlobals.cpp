#include "engine/core/EngineGlobals.h"

KCEngine* gEngine = nullptr;
KCTutorialHook* gTutorialHook = nullptr;
KCParticleRegistry* gParticleRegistry = nullptr;
KCFontLookup gFontLookup = nullptr;

bool IsTutorialEventAllowed(int eventKey) {
    return gTutorialHook == nullptr || gTutorialHook->IsEventAllowed(eventKey);
}

void ResetEngineGlobals() {
    gEngine = nullptr;
    gTutorialHook = nullptr;
    gParticleRegistry = nullptr;
    gFontLookup = nullptr;
    ResetGameStep();
}
