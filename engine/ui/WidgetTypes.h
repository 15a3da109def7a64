// The widget types a dialog element may hold, by the name in its `type` attribute: each row
// makes a widget of its type with the dialog as parent and loads it from the element. Types are
// compared exactly (case matters).
#pragma once

#include <string_view>

#include "engine/core/Xml.h"

class KCCandyWidget;
class KCDialog;

// A new widget loaded from the element, or null when it cannot be made here.
using KCWidgetCreator = KCCandyWidget* (*)(KCDialog& parent, XmlNode element);

struct KCWidgetType {
    std::string_view mName;
    KCWidgetCreator mCreate;
};

// The creator of the type; null for a type the kit does not know.
KCWidgetCreator FindWidgetCreator(std::string_view type);
