// The numbers the rules board plays a level by: the game constants of the configuration, the
// goals and skin names of the loaded level, and the upgrade records with the layout of the 29
// owned-upgrade bytes that a profile (career) or the board (survival run) keeps.
//
// The constants and the upgrade lists are read once on the resource-loading thread; the level
// values are read on the level-loading thread while the board is hidden. Everything else runs on
// the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Xml.h"

class KCIUpgrade;

// What a level is judged by, and the skins its upgradable items switch between.
struct KCLevelParams {
    int moneyGoal = 0;
    int expertGoal = 0;
    std::string upgradeSkin;
    std::string defaultSkin;
};

// The attributes of the configuration's "level" element; 0 until it is read.
struct KCLevelConstants {
    int valBonusCoin3 = 0;
    int valBonusCoin4 = 0;
    int valBonusCoin3Upgrade = 0;
    int valBonusCoin4Upgrade = 0;
    float bonus_wstamina = 0.0f;
    float bonus_cstamina = 0.0f;
    float bonus_iceagetimeout = 0.0f;
    float client_pause = 0.0f;
};

extern KCLevelConstants gLevelConstants;

// Reads the constants from the "level" element below the root; an absent attribute leaves its
// constant as it was, and an absent element logs one warning and changes nothing.
void LoadLevelConstants(XmlNode cfgRoot);

enum UpgradeKind : int { kUpgradeNone = 0, kUpgradeFunctional = 1, kUpgradeVisual = 2 };

// Results of a career day.
enum DayResult : int { kDayExpert = 0, kDayGoal = 1, kDayMissed = 2, kDayVipFailed = 3 };

// "func" and "vis"; anything else is none.
int ParseUpgradeKind(const std::string& text);

inline constexpr int kUpgradeFlagCount = 29;
using UpgradeFlagTable = std::array<std::uint8_t, kUpgradeFlagCount>;

// One element of the configuration's upgrade lists.
struct KCUpgradeInfo {
    std::string name;
    std::string object;
    // The upgraded worker's looks; null for the boss, the bonus, visual upgrades and workers the
    // level has no item for.
    KCIUpgrade* target = nullptr;
    // Visual upgrades: the scene items that take the upgrade skin.
    std::vector<std::string> itemNames;
    int kind = kUpgradeNone;
    int minLevel = 0;
    int maxLevel = 0;
    // The byte of the owned-flag table, set when the upgrade is bound; none while unbound or when
    // the upgrade has no byte. An index, not a pointer: the table it indexes is chosen at each
    // read or write (the profile's in a career day, the run's in survival).
    std::optional<int> flag;
    // The missing byte was logged once.
    bool noFlagLogged = false;
};

// A survival stage that earns an upgrade of a kind.
struct KCStageUpgrade {
    int stage = 0;
    int kind = kUpgradeNone;
};

// The byte of an upgrade. Functional: "bonus"/"money" 13, "boss"/"speed" 12, and for a worker at
// list position 1-6 "tidiness" position - 1 and "speed" position + 5 (workerPosition is 0 when
// the object names no worker record). Visual: by the object's prefix and a min level of 1-3,
// 5 * min level + 9 ("floor"), + 10 ("worker_table"), + 11 ("bar"), + 12 ("decor"), + 13
// ("client_table"). Anything else has no byte: a position or level outside those ranges would
// index bytes of other upgrades or past the table.
std::optional<int> UpgradeFlagIndex(const KCUpgradeInfo& upgrade, int workerPosition);

// The "upgrade/functional" elements, then the "upgrade/visual" ones, in file order.
void ReadUpgradeLists(XmlNode cfgRoot, std::vector<KCUpgradeInfo>& functional,
                      std::vector<KCUpgradeInfo>& visual);
