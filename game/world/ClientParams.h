// The client parameters: one record per "clients/client" element of the game section of the
// configuration, by the element's name (the client skin name), and the client settings, the
// attributes of the "clients" element itself.
#pragma once

#include <algorithm>
#include <string>

#include "engine/core/Xml.h"

struct ClientParams {
    float idle_restart_time_min = 0.0f;
    float idle_restart_time_max = 0.0f;
    int idle_stop_frame = 0;
    float client_patience_speed = 0.0f;
    float client_decision_timeout = 0.0f;
    float client_eating_time = 0.0f;
    int client_money01_g = 0;
    int client_money01_y = 0;
    int client_money01_r = 0;
    int client_losses_money = 0;
    float client_scandal_level = 0.0f;
    float client_scandal_timeout = 0.0f;
    float client_bonus_timeout = 0.0f;
    float client_bonus_time_effect = 0.0f;

    // Level overrides: while set, arriving clients start with startPatience; the saved values
    // restore the record when the override ends.
    bool overridden = false;
    float savedPatienceSpeed = 0.0f;
    int savedMoneyG = 0;
    int savedMoneyY = 0;
    int savedMoneyR = 0;
    int savedLossesMoney = 0;
    float startPatience = 0.0f;
};

// The money a client who leaves unserved costs is given as a positive number: a negative one (a
// reward for leaving, and -2^31 cannot even be negated) counts as 0.
inline int ClampLossesMoney(int losses) {
    return std::max(losses, 0);
}

// Attributes of the "clients" element; 0 when absent.
struct ClientSettings {
    float patience_g_level = 0.0f;
    float patience_y_level = 0.0f;
    float patience_r_level = 0.0f;
    float patience_critical = 0.0f;
    float scandal_effect = 0.0f;
    float client_reminder_timeout = 0.0f;
    float client_alpha_blend_time = 0.0f;
    float client_scandal_bubble_present = 0.0f;
};

// Reads the client settings, then empties the table and reads the records.
void LoadClientParams(XmlNode gameSection);
// The record of that skin; null for a skin without one, whose error is logged the first time.
ClientParams* FindClientParams(const std::string& skin);
// The record of that skin, or (with the error logged once) an all-zero record.
const ClientParams& ClientParamsOrZero(const std::string& skin);
// Empties the table; the settings stay until the next load.
void ClearClientParams();

const ClientSettings& GetClientSettings();
