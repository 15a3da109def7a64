/*
 * Holds the worker records in a table made on first use, and the settings in one global.
 * LoadWorkerParams resets the settings, reads them from the "workers" node, then has the table
 * read each "worker" element, numbering records from 1 in reading order. Lookups belong after
 * loading. FindWorkerParams can bind a worker to its record, and ForgetWorkers unbinds every
 * record.
 */
#include "game/world/WorkerParams.h"

#include "game/world/ParamTable.h"

namespace {

// Built on the first call, so it exists before any use whatever the order of static
// initialization.
ParamTable<WorkerParams>& Table() {
    static ParamTable<WorkerParams> table("ERROR: Undefined worker skin name: ");
    return table;
}

WorkerSettings gSettings;

// Each attribute name is paired with the member it fills; ReadParamFloats and ReadParamInts read
// these tables.
constexpr ParamFloat<WorkerParams> kFloats[] = {
    {L"work_time", &WorkerParams::work_time},
    {L"tidiness_up", &WorkerParams::tidiness_up},
    {L"tidiness_down", &WorkerParams::tidiness_down},
    {L"idle_rastart_time_min", &WorkerParams::idle_rastart_time_min},
    {L"idle_rastart_time_max", &WorkerParams::idle_rastart_time_max},
    {L"direct_character_break_time", &WorkerParams::direct_character_break_time},
    {L"upgrade_tidiness_down", &WorkerParams::upgrade_tidiness_down},
    {L"upgrade_work_speed", &WorkerParams::upgrade_work_speed},
};

constexpr ParamInt<WorkerParams> kInts[] = {
    {L"idle_stop_frame", &WorkerParams::idle_stop_frame},
    {L"direct_character_break_frame", &WorkerParams::direct_character_break_frame},
};

constexpr ParamFloat<WorkerSettings> kSettings[] = {
    {L"tidiness_g_level", &WorkerSettings::tidiness_g_level},
    {L"tidiness_y_level", &WorkerSettings::tidiness_y_level},
    {L"tidiness_r_level", &WorkerSettings::tidiness_r_level},
    {L"cleanser_effect", &WorkerSettings::cleanser_effect},
    {L"brush_effect", &WorkerSettings::brush_effect},
    {L"worker_alpha_blend_time", &WorkerSettings::worker_alpha_blend_time},
};

void ReadWorker(XmlNode node, WorkerParams& record) {
    ReadParamFloats(node, record, kFloats);
    ReadParamInts(node, record, kInts);
    record.snd_worker_begin = XmlGetAttrText(node, L"snd_worker_begin");
    record.product = XmlGetAttrText(node, L"product");
    record.product_type = XmlGetAttrText(node, L"product_type");
    // A badly formed product is only logged; the record is kept as read.
    if (!IsSingleProductCode(record.product)) {
        Zest::LogWrite("ERROR: Worker product code is not of the form AA00: '%s'",
                       record.product.c_str());
    }
}

}  // namespace

void LoadWorkerParams(XmlNode gameSection) {
    XmlNode workers = XmlSelectNode(gameSection, "workers");
    // Reset first, so values from an earlier load do not carry over into this one.
    gSettings = WorkerSettings();
    ReadParamFloats(workers, gSettings, kSettings);
    // Counted on each call of the loader, so the first element read gets 1 and the next gets 2.
    int nextId = 1;
    Table().Load(workers, "worker", [&nextId](XmlNode node, WorkerParams& record) {
        record.id = nextId++;
        ReadWorker(node, record);
    });
}

WorkerParams* FindWorkerParams(const std::string& name, KCWorker* worker) {
    WorkerParams* record = Table().Find(name);
    // A null worker leaves any earlier binding in place; a given worker replaces it.
    if (record != nullptr && worker != nullptr) {
        record->worker = worker;
    }
    return record;
}

const WorkerParams& WorkerParamsOrZero(const std::string& name) {
    return Table().FindOrZero(name);
}

void ClearWorkerParams() {
    Table().Clear();
}

void ForgetWorkers() {
    for (auto& [name, record] : Table().Records()) {
        record.worker = nullptr;
    }
}

const WorkerSettings& GetWorkerSettings() {
    return gSettings;
}
