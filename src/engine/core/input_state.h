#pragma once
// What is held right now (keys, pointer), fed by the engine from the events, and the
// device's vibration.
#include <cstdint>
#include <unordered_set>

#include "engine/core/input.h"

namespace zarvo {

class InputState {
  public:
    InputState() = default;
    ~InputState();
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    void feed(const InputEvent& event);
    // Forgets every held key (the window lost the focus: releases will not come).
    void release_all() { keys_.clear(); }

    bool is_key_pressed(int32_t key) const { return keys_.count(key) != 0; }
    Vec2f mouse_position() const { return mouse_; }

    // Vibrates for `ms` milliseconds at full strength where the device has a rumble
    // motor; does nothing otherwise.
    void vibrate(int ms);
    bool can_vibrate();
    // Closes the vibration device (before the platform layer shuts down).
    void close();

  private:
    void open_haptic();
    std::unordered_set<int32_t> keys_;
    Vec2f mouse_{-50, -50};
    void* haptic_ = nullptr;
    bool haptic_tried_ = false;
};

}  // namespace zarvo
