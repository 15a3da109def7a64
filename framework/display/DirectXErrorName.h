// Names of the 32-bit result codes of the display, 3D and sound services, for error texts.
#pragma once

#include <cstdint>
#include <string>

namespace Zest {

// The symbolic name of a result code; a code without a name (success included) is written in
// lower-case hexadecimal without prefix, as "%x" writes it.
std::string DirectXErrorName(std::uint32_t result);

}  // namespace Zest
