/*
 * Turns SDL events into the game's input events and keeps the state that outlasts a single event.
 * translate_event resets the output, maps positions to the canvas and asks FingerSlots for a small
 * index for each touch. InputState::feed folds finished events into the set of held keys and the
 * last mouse position. The rumble device is opened on the first vibration request and held until
 * close.
 */
#include "engine/core/input_state.h"

#include <SDL2/SDL.h>

#include "engine/core/input_sdl.h"

namespace zarvo {

InputState::~InputState() {
    close();
}

// May be called repeatedly, as the destructor calls it again: the cleared pointer makes a second
// call do nothing. haptic_tried_ stays set, so a later vibrate does not reopen the device.
void InputState::close() {
    if (haptic_) SDL_HapticClose(static_cast<SDL_Haptic*>(haptic_));
    haptic_ = nullptr;
}

void InputState::feed(const InputEvent& e) {
    switch (e.type) {
        case InputType::KEY_DOWN:
            // Held keys form a set, so auto-repeated presses change nothing and a single release
            // clears the key.
            keys_.insert(e.key);
            break;
        case InputType::KEY_UP:
            keys_.erase(e.key);
            break;
        case InputType::MOUSE_MOTION:
        case InputType::MOUSE_DOWN:
        case InputType::MOUSE_UP:
            // Mouse events that SDL makes from touches are ignored, so a finger does not move the
            // stored mouse position.
            if (!e.emulated) mouse_ = e.pos;
            break;
        default:
            break;
    }
}

// Makes a single attempt for the object's lifetime. Without the flag, a device with no motor would
// be probed again at each vibrate call.
void InputState::open_haptic() {
    if (haptic_tried_) return;
    haptic_tried_ = true;
    if (SDL_WasInit(SDL_INIT_HAPTIC) == 0 && SDL_InitSubSystem(SDL_INIT_HAPTIC) != 0) return;
    for (int i = 0; i < SDL_NumHaptics(); ++i) {
        SDL_Haptic* h = SDL_HapticOpen(i);
        // A device that fails to open or cannot rumble is passed over, and the next one is tried.
        if (!h) continue;
        if (SDL_HapticRumbleInit(h) == 0) {
            haptic_ = h;
            return;
        }
        SDL_HapticClose(h);
    }
}

bool InputState::can_vibrate() {
    open_haptic();
    return haptic_ != nullptr;
}

void InputState::vibrate(int ms) {
    // Negative durations must stop here: cast to Uint32, -1 would become 4294967295, which SDL
    // takes as endless.
    if (ms <= 0 || !can_vibrate()) return;
    SDL_HapticRumblePlay(static_cast<SDL_Haptic*>(haptic_), 1.0f, Uint32(ms));
}

int32_t key_from_sdl(SDL_Keycode k) {
    if (k >= 'A' && k <= 'Z') return k - 'A' + 'a';
    // ASCII codes pass through unchanged, which also covers Backspace (8), Tab (9), Enter (13) and
    // Escape (27), whose KEY_ constants have the same values.
    if (k > 0 && k < 127 && k != SDLK_DELETE) return int32_t(k);
    switch (k) {
        case SDLK_DELETE:
            return KEY_DELETE;
        case SDLK_LEFT:
            return KEY_LEFT;
        case SDLK_RIGHT:
            return KEY_RIGHT;
        case SDLK_UP:
            return KEY_UP;
        case SDLK_DOWN:
            return KEY_DOWN;
        case SDLK_HOME:
            return KEY_HOME;
        case SDLK_END:
            return KEY_END;
        case SDLK_KP_ENTER:
            return KEY_KP_ENTER;
        case SDLK_AC_BACK:
            return KEY_BACK;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return KEY_SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return KEY_CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return KEY_ALT;
        default:
            return KEY_OTHER;
    }
}

// Freed slots are reused before the list grows. With fingers A at 0 and B at 1, lifting A and
// pressing C gives C index 0, while B keeps 1.
int FingerSlots::press(int64_t id) {
    const size_t known = size_t(find(id));
    // find also answers 0 for an unknown id, so the slot itself is checked before it counts as a
    // repeated press.
    if (known < ids_.size() && used_[known] && ids_[known] == id) return int(known);
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (!used_[i]) {
            used_[i] = true;
            ids_[i] = id;
            return int(i);
        }
    }
    ids_.push_back(id);
    used_.push_back(true);
    return int(ids_.size() - 1);
}

int FingerSlots::find(int64_t id) const {
    for (size_t i = 0; i < ids_.size(); ++i) {
        if (used_[i] && ids_[i] == id) return int(i);
    }
    return 0;
}

void FingerSlots::release(int64_t id) {
    for (size_t i = 0; i < ids_.size(); ++i) {
        // The slot is marked free, not erased, since erasing would shift the indices of fingers
        // still down.
        if (used_[i] && ids_[i] == id) used_[i] = false;
    }
}

bool translate_event(const SDL_Event& e, const CanvasMapping& points, int window_width, int window_height,
                     FingerSlots& fingers, InputEvent& out) {
    // Resetting first keeps fields of an earlier event from leaking into this one. The output is
    // overwritten even when the result is false.
    out = InputEvent{};
    const SDL_Keymod mods = SDL_GetModState();
    out.ctrl = (mods & KMOD_CTRL) != 0;
    out.shift = (mods & KMOD_SHIFT) != 0;
    auto point = [&](float x, float y) { return points.to_canvas({x, y}); };
    // A motion is a difference, so only the scale applies and no offset: 30 window points at scale
    // 1.5 are 20 canvas units.
    auto delta = [&](float dx, float dy) { return Vec2f{dx / points.scale, dy / points.scale}; };
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.type = e.type == SDL_KEYDOWN ? InputType::KEY_DOWN : InputType::KEY_UP;
            out.key = key_from_sdl(e.key.keysym.sym);
            out.repeat = e.key.repeat != 0;
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? InputType::MOUSE_DOWN : InputType::MOUSE_UP;
            out.pos = point(float(e.button.x), float(e.button.y));
            out.button = e.button.button;
            out.emulated = e.button.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_MOUSEMOTION:
            out.type = InputType::MOUSE_MOTION;
            out.pos = point(float(e.motion.x), float(e.motion.y));
            out.relative = delta(float(e.motion.xrel), float(e.motion.yrel));
            out.emulated = e.motion.which == SDL_TOUCH_MOUSEID;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            out.type = e.type == SDL_FINGERDOWN ? InputType::TOUCH_DOWN
                       : e.type == SDL_FINGERUP ? InputType::TOUCH_UP
                                                : InputType::TOUCH_DRAG;
            // Normalised touch coordinates become window points before the mapping: x = 0.5 in a
            // window 800 wide is 400.
            out.pos = point(e.tfinger.x * float(window_width), e.tfinger.y * float(window_height));
            out.relative = delta(e.tfinger.dx * float(window_width), e.tfinger.dy * float(window_height));
            // SDL's finger ids are arbitrary: each finger gets the lowest free index at
            // its press and keeps it until its release.
            const int64_t id = int64_t(e.tfinger.touchId) * 1000003 + int64_t(e.tfinger.fingerId);
            out.finger = e.type == SDL_FINGERDOWN ? fingers.press(id) : fingers.find(id);
            // The slot is freed only after the lookup above, so the release event still carries
            // the finger's own index.
            if (e.type == SDL_FINGERUP) fingers.release(id);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace zarvo
