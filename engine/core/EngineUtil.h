// Free functions of the engine layer that the engine, the widget kit and the game call
// everywhere: the log, random ranges on the standard generator, the directory set-up at start,
// the line intersection behind the scene's depth ordering, the normalisation of two-part product
// codes and the lookup of a font by name.
#pragma once

#include <string>

#include "framework/app/Log.h"

namespace Zest {
class Font;
}

// The program's one log (silent unless ZEST_LOG=1, capturable by tests with Zest::LogCapture).
using Zest::LogWrite;
// The timed trace of the sound code; it goes to the same log as the debugger output.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// a + (b - a) * r with r from 0 to 1 drawn from the calling thread's standard generator, so both
// ends can occur; b may be below a.
float RandomFloatRange(float a, float b);
// A whole number from a to b, both included, each equally likely for ranges up to 32768 values;
// a when b <= a.
int RandomIntRange(int a, int b);

// Makes the program file's folder the current directory; nothing when it cannot be found.
void SetCurrentDirToExe();

// The crossing of two lines, each through an integer point at an angle in degrees, in screen
// coordinates (y grows downwards), truncated toward zero. False, leaving the point alone, for
// lines of equal slope or a crossing 2^30 or more away from the origin on either axis.
bool IntersectLinesByAngle(int x1, int y1, float angle1, int x2, int y2, float angle2, int& x,
                           int& y);

// A two-part product code of four digits ("0312") with its halves ordered: with ascending false
// the larger half comes first ("1203"), with ascending true the smaller one. Codes of other
// lengths, with other characters, or whose second half is "00" (single products) are returned
// unchanged.
std::string NormalizeOrderCode(const std::string& code, bool ascending);

// The font registered under the name; null when there is none or no registry exists.
Zest::Font* GetFontByName(const std::string& name);
