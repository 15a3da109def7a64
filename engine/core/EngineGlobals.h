// The engine's single instances and the hooks through which it asks the game world, all set and
// cleared here. The engine never includes the game: the game installs its answers into the hooks
// when its objects come to life and removes them when they go. Tests call ResetEngineGlobals to
// start from a process with no engine, no game and no level running.
#pragma once

#include <string>

#include "framework/app/GameStep.h"

class KCEngine;
class KCParticleRegistry;

namespace Zest {
class Font;
}

// The one engine object; null before it is constructed and after it is destroyed.
extern KCEngine* gEngine;

// The particle systems of every effect; set by the engine, null before it exists.
extern KCParticleRegistry* gParticleRegistry;

// The running tutorial, as the engine sees it.
class KCTutorialHook {
public:
    // The event key that stands for every event.
    static constexpr int kEventAll = 7;

    virtual ~KCTutorialHook() = default;
    // False while a tutorial script runs whose current rule blocks the event key (or every
    // event); true when no script runs.
    virtual bool IsEventAllowed(int eventKey) = 0;
    // A button of a tutorial hint bubble was clicked (KCTutorial::OnHintClick).
    virtual void OnHintClick() {}
};

// Installed by the game's tutorial; null while there is none.
extern KCTutorialHook* gTutorialHook;

// KCTutorial::OnHintClick through the hook; nothing when no tutorial is installed.
void RaiseTutorialHintClick();

// The managers the widget kit reaches (engine/ui/UiServices.h); null before the engine has
// them, and then widgets run without particles, cursor changes or sounds.
struct KCUiServices;
extern KCUiServices* gUiServices;

// KCTutorial::IsEventAllowed through the hook; true when no tutorial is installed.
bool IsTutorialEventAllowed(int eventKey);

// How GetFontByName finds a registered font; installed by the font registry.
using KCFontLookup = Zest::Font* (*)(const std::string& name);
extern KCFontLookup gFontLookup;

// The application as a question's modal loop sees it: the loop runs application steps until the
// question is answered, with the engine's modal-loop flag set so that the game board and the comic
// player stand still meanwhile.
class KCModalLoopHost {
public:
    virtual ~KCModalLoopHost() = default;
    // One application step (Zest::ZestAppBase::StepApp); false once the application is stopping.
    virtual bool StepApp() = 0;
    // Sets or clears the engine's modal-loop flag.
    virtual void SetModalLoop(bool running) = 0;
};

// Installed by the engine; null while there is none, and then a question cannot wait and stays
// open.
extern KCModalLoopHost* gModalLoopHost;

// Clears every global of the engine and the game step.
void ResetEngineGlobals();
