#pragma once
// Translation of SDL's events into the game's (engine-internal).
#include <SDL2/SDL.h>

#include <cstdint>
#include <vector>

#include "engine/core/input.h"
#include "engine/core/window.h"

namespace zarvo {

// Stable finger indices: the lowest free index at a press, kept until the release.
class FingerSlots {
  public:
    int press(int64_t id);
    int find(int64_t id) const;  // 0 for an unknown finger
    void release(int64_t id);

  private:
    std::vector<int64_t> ids_;
    std::vector<bool> used_;
};

int32_t key_from_sdl(SDL_Keycode key);

// Fills `out` from an SDL input event; false for events that are not input (window,
// quit, text). `points` maps window points to the canvas; touches come normalised to
// the window and are scaled by the window size in points.
bool translate_event(const SDL_Event& e, const CanvasMapping& points, int window_width, int window_height,
                     FingerSlots& fingers, InputEvent& out);

}  // namespace zarvo
