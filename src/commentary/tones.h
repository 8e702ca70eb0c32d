#pragma once
// The seven effect tones, generated at start-up as 16-bit mono PCM at 22050 Hz: the
// thuds of kicks and saves, the interface tap, the countdown beep and the whistle.
#include <array>
#include <cstdint>
#include <vector>

#include "base/random.h"
#include "simulation/vec.h"

namespace zarvo {

struct ToneSpec {
    int id;         // the tone's name: a frequency in hertz (2080 is the whistle)
    double length;  // s
    int wave;       // THUD, PLAIN or WHISTLE
    double volume;  // dB
};

struct Tones {
    static constexpr int RATE = 22050;
    static constexpr double SCALE = 6800.0;  // full amplitude in sample units
    enum Wave { THUD, PLAIN, WHISTLE };
    static constexpr std::array<ToneSpec, 7> TABLE{{
        {94, 0.18, THUD, -5.5},
        {160, 0.09, THUD, -5.5},
        {235, 0.08, THUD, -5.5},
        {265, 0.16, THUD, -5.5},
        {380, 0.06, PLAIN, -5.5},
        {635, 0.18, PLAIN, -5.5},
        {2080, 0.25, WHISTLE, -3.0},
    }};

    // The samples of one tone: floor(22050 × length) of them, each a × 6800 truncated
    // toward zero. The thuds mix in noise drawn from `rng`.
    static std::vector<int16_t> make(const ToneSpec& row, Rng& rng);
};


}  // namespace zarvo
