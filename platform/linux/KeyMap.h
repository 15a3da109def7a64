// SDL's key codes mapped to the program's virtual-key numbers, in one table. Letters and digits
// map to themselves in upper case ('A'-'Z', '0'-'9') and are handled outside the table.
#pragma once

#include <SDL_keycode.h>

#include "platform/Keys.h"

namespace Plat::Internal {

struct KeyMapEntry {
    SDL_Keycode sdl;
    int vk;
};

constexpr KeyMapEntry kKeyMap[] = {
    {SDLK_BACKSPACE, Key::Backspace},
    {SDLK_TAB, Key::Tab},
    {SDLK_RETURN, Key::Return},
    {SDLK_RETURN2, Key::Return},
    {SDLK_KP_ENTER, Key::Return},
    {SDLK_LSHIFT, Key::Shift},
    {SDLK_RSHIFT, Key::Shift},
    {SDLK_LCTRL, Key::Control},
    {SDLK_RCTRL, Key::Control},
    {SDLK_LALT, Key::Alt},
    {SDLK_RALT, Key::Alt},
    {SDLK_PAUSE, Key::Pause},
    {SDLK_CAPSLOCK, Key::CapsLock},
    {SDLK_ESCAPE, Key::Escape},
    {SDLK_SPACE, Key::Space},
    {SDLK_PAGEUP, Key::PageUp},
    {SDLK_PAGEDOWN, Key::PageDown},
    {SDLK_END, Key::End},
    {SDLK_HOME, Key::Home},
    {SDLK_LEFT, Key::Left},
    {SDLK_UP, Key::Up},
    {SDLK_RIGHT, Key::Right},
    {SDLK_DOWN, Key::Down},
    {SDLK_INSERT, Key::Insert},
    {SDLK_DELETE, Key::Delete},
    {SDLK_KP_0, Key::Numpad0},
    {SDLK_KP_1, Key::Numpad0 + 1},
    {SDLK_KP_2, Key::Numpad0 + 2},
    {SDLK_KP_3, Key::Numpad0 + 3},
    {SDLK_KP_4, Key::Numpad0 + 4},
    {SDLK_KP_5, Key::Numpad0 + 5},
    {SDLK_KP_6, Key::Numpad0 + 6},
    {SDLK_KP_7, Key::Numpad0 + 7},
    {SDLK_KP_8, Key::Numpad0 + 8},
    {SDLK_KP_9, Key::Numpad0 + 9},
    {SDLK_KP_MULTIPLY, Key::Multiply},
    {SDLK_KP_PLUS, Key::Add},
    {SDLK_KP_COMMA, Key::Separator},
    {SDLK_KP_MINUS, Key::Subtract},
    {SDLK_KP_PERIOD, Key::Decimal},
    {SDLK_KP_DIVIDE, Key::Divide},
    {SDLK_F1, Key::F1},
    {SDLK_F2, Key::F1 + 1},
    {SDLK_F3, Key::F1 + 2},
    {SDLK_F4, Key::F1 + 3},
    {SDLK_F5, Key::F1 + 4},
    {SDLK_F6, Key::F1 + 5},
    {SDLK_F7, Key::F1 + 6},
    {SDLK_F8, Key::F1 + 7},
    {SDLK_F9, Key::F1 + 8},
    {SDLK_F10, Key::F1 + 9},
    {SDLK_F11, Key::F1 + 10},
    {SDLK_F12, Key::F1 + 11},
    {SDLK_SEMICOLON, Key::Semicolon},
    {SDLK_EQUALS, Key::Plus},
    {SDLK_COMMA, Key::Comma},
    {SDLK_MINUS, Key::Minus},
    {SDLK_PERIOD, Key::Period},
    {SDLK_SLASH, Key::Slash},
    {SDLK_BACKQUOTE, Key::Grave},
    {SDLK_LEFTBRACKET, Key::LeftBracket},
    {SDLK_BACKSLASH, Key::Backslash},
    {SDLK_RIGHTBRACKET, Key::RightBracket},
    {SDLK_QUOTE, Key::Quote},
};

// The virtual-key number of an SDL key; 0 for keys the program does not know.
constexpr int VirtualKeyFor(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) {
        return 'A' + (key - SDLK_a);
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return '0' + (key - SDLK_0);
    }
    for (const KeyMapEntry& entry : kKeyMap) {
        if (entry.sdl == key) {
            return entry.vk;
        }
    }
    return 0;
}

// The control character a key produces by itself in the text-entry widget's terms: the keys that
// SDL delivers no text for. 0 for others.
constexpr char16_t ControlCharFor(int vk, bool ctrl) {
    switch (vk) {
        case Key::Backspace:
            return 8;
        case Key::Tab:
            return 9;
        case Key::Return:
            return 13;
        case Key::Escape:
            return 27;
        default:
            break;
    }
    if (ctrl && vk >= 'A' && vk <= 'Z') {
        return static_cast<char16_t>(vk - 'A' + 1);
    }
    return 0;
}

}  // namespace Plat::Internal
