#pragma once
// The envelopes the pose layers share.
#include <cmath>

namespace zarvo {

// Smooth step: 0 for x ≤ a, 1 for x ≥ b, 3u² − 2u³ between. Edges that meet or cross
// (b ≤ a) make a plain step at a, so no record can make it divide by zero.
inline float sstep(float a, float b, float x) {
    if (!(b > a)) return x < a ? 0.0f : 1.0f;
    float u = (x - a) / (b - a);
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    return u * u * (3 - 2 * u);
}

// Hump: 0 up to `start_at`, 1 at `peak`, back to 0 at `end`.
inline float pulse(float t, float start_at, float peak, float end) {
    return sstep(start_at, peak, t) * (1 - sstep(peak, end, t));
}

}  // namespace zarvo
