/*
 * Keeps the boss's character records in one table built on first use; loading reads every float
 * attribute listed in kFloats and the int attribute in kInts into the record of each element, and
 * the lookups and the clearing go through the same table.
 */
#include "game/world/PersParams.h"

#include "game/world/ParamTable.h"

namespace {

ParamTable<PersParams>& Table() {
    // A function-local static, so the table exists before the first load or lookup, whatever the
    // order of static initialisation.
    static ParamTable<PersParams> table("ERROR: Undefined pers name: ");
    return table;
}

constexpr ParamFloat<PersParams> kFloats[] = {
    {L"wash_time", &PersParams::wash_time},
    {L"speed_add_upgrade", &PersParams::speed_add_upgrade},
    {L"speed_add_bonus", &PersParams::speed_add_bonus},
    {L"bonus_speed_time3", &PersParams::bonus_speed_time3},
    {L"bonus_speed_time4", &PersParams::bonus_speed_time4},
    {L"idle_rastart_time_min", &PersParams::idle_rastart_time_min},
    {L"idle_rastart_time_max", &PersParams::idle_rastart_time_max},
};

// overridden and savedSpeed appear in neither list, so loading never sets them from the
// configuration; they keep whatever the record already holds.
constexpr ParamInt<PersParams> kInts[] = {
    {L"idle_stop_frame", &PersParams::idle_stop_frame},
};

}  // namespace

void LoadPersParams(XmlNode gameSection) {
    // Floats are read first, then the int.
    Table().Load(gameSection, "perses/pers", [](XmlNode node, PersParams& record) {
        ReadParamFloats(node, record, kFloats);
        ReadParamInts(node, record, kInts);
    });
}

PersParams* FindPersParams(const std::string& name) {
    return Table().Find(name);
}

const PersParams& PersParamsOrZero(const std::string& name) {
    return Table().FindOrZero(name);
}

void ClearPersParams() {
    Table().Clear();
}
