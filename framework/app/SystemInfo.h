// Operating-system version tests. The program distinguishes old systems in a few places; this
// system answers as a current one: not Windows 9x, and Vista or later.
#pragma once

namespace Zest {

constexpr bool IsWindows9x() {
    return false;
}

constexpr bool IsVistaOrLater() {
    return true;
}

}  // namespace Zest
