// Key numbers and character codes as the program knows them: the Win32 virtual-key numbers and
// the control characters of its text entry. The SDL layer maps its keys to these once, so nothing
// above the platform sees SDL's numbering.
#pragma once

namespace Plat::Key {

constexpr int Backspace = 8;
constexpr int Tab = 9;
constexpr int Return = 13;
constexpr int Shift = 16;
constexpr int Control = 17;
constexpr int Alt = 18;
constexpr int Pause = 19;
constexpr int CapsLock = 20;
constexpr int Escape = 27;
constexpr int Space = 32;
constexpr int PageUp = 33;
constexpr int PageDown = 34;
constexpr int End = 35;
constexpr int Home = 36;
constexpr int Left = 37;
constexpr int Up = 38;
constexpr int Right = 39;
constexpr int Down = 40;
constexpr int Insert = 45;
constexpr int Delete = 46;
// '0'-'9' are 48-57 and 'A'-'Z' are 65-90, the characters themselves.
constexpr int Numpad0 = 96;  // to Numpad9 = 105
constexpr int Multiply = 106;
constexpr int Add = 107;
constexpr int Separator = 108;
constexpr int Subtract = 109;
constexpr int Decimal = 110;
constexpr int Divide = 111;
constexpr int F1 = 112;  // to F12 = 123
constexpr int F4 = 115;
constexpr int F10 = 121;
constexpr int Semicolon = 186;
constexpr int Plus = 187;
constexpr int Comma = 188;
constexpr int Minus = 189;
constexpr int Period = 190;
constexpr int Slash = 191;
constexpr int Grave = 192;
constexpr int LeftBracket = 219;
constexpr int Backslash = 220;
constexpr int RightBracket = 221;
constexpr int Quote = 222;

}  // namespace Plat::Key
