// The worker parameters: one record per "workers/worker" element of the game section of the
// configuration, by the element's name (a worker type, the worker's skin), numbered from 1 in
// reading order; and the worker settings, the attributes of the "workers" element itself.
#pragma once

#include <string>

#include "engine/core/Xml.h"
#include "game/world/Products.h"

class KCWorker;

struct WorkerParams {
    // Running number of the record, 1 for the first one entered.
    int id = 0;
    float work_time = 0.0f;
    float tidiness_up = 0.0f;
    float tidiness_down = 0.0f;
    float idle_rastart_time_min = 0.0f;
    float idle_rastart_time_max = 0.0f;
    int idle_stop_frame = 0;
    int direct_character_break_frame = 0;
    float direct_character_break_time = 0.0f;
    float upgrade_tidiness_down = 0.0f;
    float upgrade_work_speed = 0.0f;
    std::string snd_worker_begin;
    ProductCode product;
    std::string product_type;

    // The worker of this type in the loaded level, not owning; null between levels.
    KCWorker* worker = nullptr;

    // Level overrides: while set, workers start with startTidiness; the saved values restore
    // the record when the override ends.
    bool overridden = false;
    float savedWorkTime = 0.0f;
    float savedTidinessUp = 0.0f;
    float savedTidinessDown = 0.0f;
    float startTidiness = 0.0f;
};

// Attributes of the "workers" element; 0 when absent.
struct WorkerSettings {
    float tidiness_g_level = 0.0f;
    float tidiness_y_level = 0.0f;
    float tidiness_r_level = 0.0f;
    float cleanser_effect = 0.0f;
    float brush_effect = 0.0f;
    float worker_alpha_blend_time = 0.0f;
};

// Reads the worker settings, then empties the table and reads the records. A product that is
// not a single product code (AA00) is logged.
void LoadWorkerParams(XmlNode gameSection);
// The record of that type, or null; when a worker is given it is kept in the record.
WorkerParams* FindWorkerParams(const std::string& name, KCWorker* worker = nullptr);
// The record of that type; a type without one logs its error once and gives an all-zero record.
const WorkerParams& WorkerParamsOrZero(const std::string& name);
void ClearWorkerParams();
// Clears every record's worker (when a level is unloaded).
void ForgetWorkers();

const WorkerSettings& GetWorkerSettings();
