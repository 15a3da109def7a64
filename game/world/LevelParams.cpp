/*
 * Reads the level constants and the upgrade lists from the configuration XML, and maps each
 * upgrade record to its byte in the 29-byte owned-flag table. LoadLevelConstants fills the global
 * constants. ReadUpgradeLists turns each functional and visual element into a record whose flag is
 * still unbound. UpgradeFlagIndex then gives the byte by kind: functional bytes 0 to 13 come from
 * the object and the worker position, and visual bytes 14 to 28 come from the object's prefix and
 * its min level.
 */
#include "game/world/LevelParams.h"

#include <string_view>

#include "engine/core/EngineUtil.h"
#include "game/world/WorldXml.h"

KCLevelConstants gLevelConstants;

void LoadLevelConstants(XmlNode cfgRoot) {
    const XmlNode level = cfgRoot.child("level");
    if (!level) {
        LogWrite("WARNING: No 'level' element in the game configuration");
        return;
    }
    KCLevelConstants& c = gLevelConstants;
    XmlGetAttrInt(level, L"valBonusCoin3", c.valBonusCoin3);
    XmlGetAttrInt(level, L"valBonusCoin4", c.valBonusCoin4);
    XmlGetAttrInt(level, L"valBonusCoin3Upgrade", c.valBonusCoin3Upgrade);
    XmlGetAttrInt(level, L"valBonusCoin4Upgrade", c.valBonusCoin4Upgrade);
    XmlGetAttrFloat(level, L"bonus_wstamina", c.bonus_wstamina);
    XmlGetAttrFloat(level, L"bonus_cstamina", c.bonus_cstamina);
    XmlGetAttrFloat(level, L"bonus_iceagetimeout", c.bonus_iceagetimeout);
    XmlGetAttrFloat(level, L"client_pause", c.client_pause);
}

// The match is exact and case-sensitive, so "Func" or " func" reads as none.
int ParseUpgradeKind(const std::string& text) {
    if (text == "func") {
        return kUpgradeFunctional;
    }
    if (text == "vis") {
        return kUpgradeVisual;
    }
    return kUpgradeNone;
}

namespace {

// The visual prefixes in the order they are tested, with the byte offset past 5 * min level.
struct VisualFlagRow {
    std::string_view prefix;
    int offset;
};
// The prefixes are tested in this order and the first one that starts the object wins. The offsets
// 9 to 13 give each prefix its own byte within a level's block of five; for example, "decor" at
// min level 2 is 5 * 2 + 12 = 22.
constexpr VisualFlagRow kVisualFlagRows[] = {
    {"floor", 9}, {"bar", 11}, {"client_table", 13}, {"worker_table", 10}, {"decor", 12}};

constexpr int kMaxUpgradeWorkers = 6;
constexpr int kMaxCafe = 3;

// Bonus and boss objects have one byte each and ignore the position. Any other object counts as a
// worker: its tidiness bytes are 0-5 and its speed bytes 6-11 by position, so "speed" at position
// 6 is 11.
std::optional<int> FunctionalFlagIndex(const KCUpgradeInfo& upgrade, int workerPosition) {
    if (upgrade.object == "bonus") {
        return upgrade.name == "money" ? std::optional<int>(13) : std::nullopt;
    }
    if (upgrade.object == "boss") {
        return upgrade.name == "speed" ? std::optional<int>(12) : std::nullopt;
    }
    if (workerPosition < 1 || workerPosition > kMaxUpgradeWorkers) {
        return std::nullopt;
    }
    if (upgrade.name == "speed") {
        return workerPosition + 5;
    }
    if (upgrade.name == "tidiness") {
        return workerPosition - 1;
    }
    return std::nullopt;
}

std::optional<int> VisualFlagIndex(const KCUpgradeInfo& upgrade) {
    // This range includes excluding the 0 that an absent min_level leaves. For example, "floor"
    // would get 9 (a worker's speed byte) at level 0 and 29 at level 4.
    if (upgrade.minLevel < 1 || upgrade.minLevel > kMaxCafe) {
        return std::nullopt;
    }
    for (const VisualFlagRow& row : kVisualFlagRows) {
        if (std::string_view(upgrade.object).starts_with(row.prefix)) {
            return 5 * upgrade.minLevel + row.offset;
        }
    }
    return std::nullopt;
}

// The flag and target stay unset here, and the min and max levels stay 0 when their attributes are
// absent.
KCUpgradeInfo ReadUpgrade(XmlNode node, int kind) {
    KCUpgradeInfo upgrade;
    upgrade.kind = kind;
    upgrade.name = XmlGetAttrText(node, L"name");
    upgrade.object = XmlGetAttrText(node, L"object");
    XmlGetAttrInt(node, L"min_level", upgrade.minLevel);
    XmlGetAttrInt(node, L"max_level", upgrade.maxLevel);
    return upgrade;
}

}  // namespace

std::optional<int> UpgradeFlagIndex(const KCUpgradeInfo& upgrade, int workerPosition) {
    switch (upgrade.kind) {
        case kUpgradeFunctional:
            return FunctionalFlagIndex(upgrade, workerPosition);
        case kUpgradeVisual:
            return VisualFlagIndex(upgrade);
        default:
            return std::nullopt;
    }
}

void ReadUpgradeLists(XmlNode cfgRoot, std::vector<KCUpgradeInfo>& functional,
                      std::vector<KCUpgradeInfo>& visual) {
    // Both lists are emptied first, so a second read replaces their contents rather than appending
    // to them.
    functional.clear();
    visual.clear();
    const XmlNode lists = cfgRoot.child("upgrade");
    for (XmlNode node : lists.children("functional")) {
        functional.push_back(ReadUpgrade(node, kUpgradeFunctional));
    }
    for (XmlNode node : lists.children("visual")) {
        KCUpgradeInfo upgrade = ReadUpgrade(node, kUpgradeVisual);
        // Each nested "object" element names one scene item, and the names are kept in file order.
        for (XmlNode item : node.children("object")) {
            upgrade.itemNames.push_back(XmlGetAttrText(item, L"name"));
        }
        visual.push_back(std::move(upgrade));
    }
}
