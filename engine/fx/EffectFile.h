// The effect description "cfg\effect.xml": the engine's tuning constants, the declarations of the
// callbacks' named parameters and the effects themselves. The engine opens the file once during
// its initialisation on the main thread and keeps the document until it ends; effects are built
// from the kept document on demand, on loading threads, while nothing changes it.
//
// A missing or unreadable file leaves the constants at their built-in values and no declarations,
// and CreateEffect returns null for every name, so widgets and objects run without effects.
#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Xml.h"
#include "engine/fx/Effect.h"

// Where the description lives.
inline constexpr const char* kEffectFilePath = "cfg\\effect.xml";

// The tuning constants of the game, set from "effects/constants" (see kEffectConstants).
extern float gDebriefingFirstAchievementDelay;
extern float gDebriefingNextAchievementDelay;
extern float gMatch3EffectFlyTime;
extern float gMatch3PosX;
extern float gCareerAchievX;
extern float gCareerAchievY;
extern float gCareerAchievW;

struct KCEffectConstant {
    std::string_view mName;
    float* mVariable;
    float mDefault;
};
extern const KCEffectConstant kEffectConstants[7];

// Applies the constants of the description (read into a document of its own), then loads the
// description again into the kept document. Called once by the engine's initialisation.
void OpenEffectFile(const char* path = kEffectFilePath);
// Releases the kept document (engine destruction).
void CloseEffectFile();
// Sets every registered constant that a `const` element names and gives a value.
void LoadEffectConstants(const char* path = kEffectFilePath);
// Back to the built-in values (tests).
void ResetEffectConstants();

// Reads the callback parameter declarations under the kept document; nothing when the file is
// not open. Called on the loading thread at the start of the configuration step.
void LoadCallbackParamDecls();
// Reads one `function` element's `param` list into the declarations, replacing any earlier list
// of that function.
void ReadCallbackParamDecls(XmlNode function);

// A new effect loaded from the kept description's `effect` of that name; null when there is none
// or the file is not open. The caller sets the owner and binds the parameters.
std::unique_ptr<KCEffect> CreateEffect(std::string_view name);
