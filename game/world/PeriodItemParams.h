// The period items' parameters: one record per "period_items/period_item" element of the game
// section of the configuration, by the element's name (the period item's item name).
#pragma once

#include <string>

#include "engine/core/Xml.h"

struct PeriodItemParams {
    float timeout_min = 0.0f;
    float timeout_max = 0.0f;
};

// Empties the table and reads the records below the game section.
void LoadPeriodItemParams(XmlNode gameSection);
// The record of that name, or null.
PeriodItemParams* FindPeriodItemParams(const std::string& name);
// The record of that name; a name without one logs its error once and gives an all-zero record.
const PeriodItemParams& PeriodItemParamsOrZero(const std::string& name);
void ClearPeriodItemParams();
