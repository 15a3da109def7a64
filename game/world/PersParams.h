// The boss's character parameters: one record per "perses/pers" element of the game section
// of the configuration, by the element's name (the boss item's name).
#pragma once

#include <string>

#include "engine/core/Xml.h"

struct PersParams {
    float wash_time = 0.0f;
    float speed_add_upgrade = 0.0f;
    float speed_add_bonus = 0.0f;
    float bonus_speed_time3 = 0.0f;
    float bonus_speed_time4 = 0.0f;
    float idle_rastart_time_min = 0.0f;
    float idle_rastart_time_max = 0.0f;
    int idle_stop_frame = 0;

    // Level overrides: set while the walking speed is overridden, with the speed to restore.
    bool overridden = false;
    float savedSpeed = 0.0f;
};

// Empties the table and reads the records below the game section.
void LoadPersParams(XmlNode gameSection);
// The record of that name, or null.
PersParams* FindPersParams(const std::string& name);
// The record of that name; a name without one logs its error once and gives an all-zero record.
const PersParams& PersParamsOrZero(const std::string& name);
void ClearPersParams();
