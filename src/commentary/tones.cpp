/*
 * Synthesises each effect tone sample by sample from a formula chosen by its wave; a 0.18 s tone
 * gives 3969 samples.
 */
#include "commentary/tones.h"

#include <cmath>

namespace zarvo {

std::vector<int16_t> Tones::make(const ToneSpec& row, Rng& rng) {
    const size_t count = size_t(std::floor(RATE * row.length));
    std::vector<int16_t> out(count);
    const double f = row.id;
    for (size_t i = 0; i < count; ++i) {
        const double v = double(i) / RATE;
        double a = 0.0;
        switch (row.wave) {
            case PLAIN:
                a = std::sin(2 * M_PI * f * v + std::sin(72 * v)) * (1.0 - double(i) / double(count));
                break;
            case WHISTLE:
                // The whistle's pitches are fixed here and `f` is not used; the gates ramp it in
                // over 9 ms and out between 0.19 and 0.25 s.
                a = (std::sin(2 * M_PI * 2230 * v + 3 * std::sin(116 * v)) + 0.53 * std::sin(2 * M_PI * 2430 * v)) *
                    smoothstep(0, 0.009, v) * (1.0 - smoothstep(0.19, 0.25, v)) * 0.58;
                break;
            default: {
                const double r = rng.randf_range(-1.0, 1.0);
                // The inner exponential makes the pitch sink as the thud decays. The weights 0.56
                // and 0.44 sum to 1, which keeps the peak within SCALE.
                a = std::exp(-33 * v) * (0.56 * std::sin(2 * M_PI * f * v * std::exp(-5 * v)) + 0.44 * r);
            }
        }
        out[i] = int16_t(std::trunc(a * SCALE));
    }
    return out;
}

}  // namespace zarvo
