#pragma once
// Input events as the game sees them: positions in design-canvas units, our own key
// codes (the game never includes SDL). A key code of a printable key is its lower-case
// ASCII value ('a', '0', ' '); the others are the KEY_* constants below.
#include <cstdint>
#include <string>

#include "base/vec2f.h"

namespace zarvo {

enum KeyCode : int32_t {
    KEY_UNKNOWN = 0,
    KEY_BACKSPACE = 8,
    KEY_TAB = 9,
    KEY_ENTER = 13,
    KEY_ESCAPE = 27,
    KEY_SPACE = 32,
    KEY_DELETE = 127,
    KEY_LEFT = 0x1000,
    KEY_RIGHT,
    KEY_UP,
    KEY_DOWN,
    KEY_HOME,
    KEY_END,
    KEY_KP_ENTER,
    KEY_BACK,  // the Android back key (the game treats it as a back request)
    KEY_SHIFT,
    KEY_CTRL,
    KEY_ALT,
    KEY_OTHER,  // any key the game has no name for
};

enum class InputType : uint8_t {
    TOUCH_DOWN,
    TOUCH_UP,
    TOUCH_DRAG,
    MOUSE_DOWN,
    MOUSE_UP,
    MOUSE_MOTION,
    KEY_DOWN,
    KEY_UP,
    TEXT,  // typed text (UTF-8), delivered to the focused text field
};

enum MouseButton : int32_t { MOUSE_LEFT = 1, MOUSE_MIDDLE = 2, MOUSE_RIGHT = 3 };

struct InputEvent {
    InputType type = InputType::MOUSE_MOTION;
    Vec2f pos;            // pointer position in canvas units (touch and mouse)
    Vec2f relative;       // motion since the previous event of this pointer, canvas units
    int32_t finger = 0;  // touch: finger index from 0 upward
    int32_t button = 0;  // mouse: MouseButton
    int32_t key = KEY_UNKNOWN;
    bool repeat = false;    // key: an auto-repeat of a held key
    bool emulated = false;  // mouse: synthesised by the platform from a touch
    bool ctrl = false, shift = false;
    std::string text;  // TEXT events

    bool is_pointer() const { return type <= InputType::MOUSE_MOTION; }
    bool is_key() const { return type == InputType::KEY_DOWN || type == InputType::KEY_UP; }
    bool is_press() const {
        return type == InputType::TOUCH_DOWN || type == InputType::MOUSE_DOWN || type == InputType::KEY_DOWN;
    }
};

}  // namespace zarvo
