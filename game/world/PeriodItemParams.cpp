/*
 * Keeps the period item records in one table built on first use, and fills each record's two
 * floats from the attributes that kFloats pairs with its fields; the loader, both lookups and the
 * clearing all reach that same table through Table().
 */
#include "game/world/PeriodItemParams.h"

#include "game/world/ParamTable.h"

namespace {

ParamTable<PeriodItemParams>& Table() {
    // A function-local static, so the table exists before the first load or lookup reaches it,
    // whatever order static objects are initialised in.
    static ParamTable<PeriodItemParams> table("ERROR: Undefined period item name: ");
    return table;
}

constexpr ParamFloat<PeriodItemParams> kFloats[] = {
    {L"timeout_min", &PeriodItemParams::timeout_min},
    {L"timeout_max", &PeriodItemParams::timeout_max},
};

}  // namespace

void LoadPeriodItemParams(XmlNode gameSection) {
    Table().Load(
        gameSection, "period_items/period_item",
        [](XmlNode node, PeriodItemParams& record) { ReadParamFloats(node, record, kFloats); });
}

PeriodItemParams* FindPeriodItemParams(const std::string& name) {
    return Table().Find(name);
}

const PeriodItemParams& PeriodItemParamsOrZero(const std::string& name) {
    return Table().FindOrZero(name);
}

void ClearPeriodItemParams() {
    Table().Clear();
}
