/*
 * Passes printf-style arguments on to the platform log.
 */
#include "framework/app/Log.h"

#include <cstdarg>

namespace Zest {

void LogWrite(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Plat::VLog(format, args);
    va_end(args);
}

}  // namespace Zest
