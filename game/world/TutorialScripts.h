// The scripts the tutorial runs, built into the program: the main script of career day 1 and
// one short script per bonus kind that explains the bonus the first time it fires for a player.
// The tables are built on first use, so no order of static initialisation matters.
#pragma once

#include <array>

#include "game/world/Tutorial.h"

// The bonus kinds (coin, clean, clean, happy, clean, coin) of the first six items the bonus
// chain drops into the mini-game while the main script runs.
inline constexpr int TutorialSequence[] = {0, 2, 2, 1, 2, 0};

// The main script: 50 rules and TutorialSequence.
const KCTutorialScript& MainTutorialScript();
// Indexed by bonus kind: 0 coin, 1 happy, 2 clean (no rules), 3 speed, 4 ice.
const std::array<KCTutorialScript, 5>& BonusTutorialScripts();
// The bonus kind's script, or null for the clean bonus and kinds out of range.
const KCTutorialScript* BonusTutorialScript(int kind);
