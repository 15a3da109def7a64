// The effect callbacks the program provides by name: fades, scalings with overshoot, slides,
// shakes, blinks, the colours of money pop-ups, particle bursts and the input lock during
// transitions. Each reads the progress t of its call and the parameters its effect's owner
// bound (KCEffectParam) and writes into the target. A callback checks every binding it uses and
// skips only the piece that is missing, so an effect bound to the wrong kind of owner does
// nothing instead of reading one kind of owner as another.
//
// Random values come from the standard generator (Zest::CrtRand), except "SparklingStar", which
// draws from the framework's own (Zest::RandomFloat). Particle systems are made in the engine's
// particle registry (gParticleRegistry) on behalf of the effect; without a registry none are
// made. Main thread only.
#pragma once

#include <span>

#include "engine/fx/EffectCallbacks.h"

// Every exported callback, in one table. The engine installs it with SetEffectCallbacks.
std::span<const KCEffectCallback> GetExportedCallbacks();
