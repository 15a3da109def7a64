// What the 3D device shares with the display services inside this folder.
#pragma once

#include "platform/DDraw.h"

namespace Plat {

// Counts a call of the named operation and answers the failure the configuration asks for, or
// kDDOk.
DDResult DDInjectedResult(const char* name);

}  // namespace Plat
