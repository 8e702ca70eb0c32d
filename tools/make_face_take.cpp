// Writes the recorded face take as two base64 texts (the channel values and the motion
// block), to the file named on the command line or to standard output. Deterministic: every
// draw goes through zarvo::Rng and the curves use only polynomial smoothing.
//
// The take is one performance of 335 frames at 30 frames a second: a calm stretch (frames 4
// to 27), a cheer (84 to 190), a disappointed and then concentrated stretch (194 to 232) and
// an effort (295 to 329), with slow personal noise on every channel in between.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/random.h"
#include "table_output.h"

namespace {

constexpr int FRAMES = 335, CHANNELS = 32, AXES = 5;

double smooth01(double t) {
    t = std::clamp(t, 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// 1 inside frames a..b, easing in and out over `ease` frames.
double window(int f, int a, int b, double ease = 5) {
    return smooth01((f - a + ease) / ease) * smooth01((b + ease - f) / ease);
}

// Slow noise: random keys every `step` frames, eased between.
std::vector<double> noise(zarvo::Rng& rng, double amplitude, int step) {
    std::vector<double> keys;
    for (int k = 0; k <= FRAMES / step + 1; ++k) keys.push_back(rng.randf_range(-amplitude, amplitude));
    std::vector<double> out(FRAMES);
    for (int f = 0; f < FRAMES; ++f) {
        const int k = f / step;
        out[static_cast<size_t>(f)] = keys[static_cast<size_t>(k)] +
                                      (keys[static_cast<size_t>(k + 1)] - keys[static_cast<size_t>(k)]) *
                                          smooth01(double(f % step) / step);
    }
    return out;
}

struct Feature {
    int a, b;
    std::vector<std::pair<int, double>> channels;  // channel, level
};

std::string base64(const std::vector<uint8_t>& bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t(bytes[i + 2]) : 0);
        out += digits[(n >> 18) & 63];
        out += digits[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    return out;
}

std::string generate() {
    zarvo::Rng rng(0x46414345ULL);
    const std::vector<Feature> features = {
        // The cheer: mouth open, broad smile, cheeks up, brows raised.
        {84, 190, {{0, 0.55}, {1, 0.08}, {2, 0.72}, {3, 0.66}, {4, 0.3}, {5, 0.28}, {11, 0.5}, {12, 0.46},
                   {13, 0.62}, {14, 0.58}, {17, 0.36}, {18, 0.34}, {19, 0.18}, {20, 0.16}, {7, 0.3}, {8, 0.28}}},
        // Disappointment: inner brows up, mouth corners down, lids low.
        {194, 214, {{21, 0.62}, {22, 0.58}, {6, 0.55}, {9, 0.22}, {10, 0.2}, {25, 0.5}, {15, 0.2}}},
        // Concentration: brows drawn, a slight squint.
        {201, 232, {{15, 0.42}, {16, 0.34}, {17, 0.3}, {18, 0.3}, {11, 0.22}, {12, 0.22}, {21, 0.2}, {22, 0.2}}},
        // Effort: teeth set, nose wrinkled, brows down hard.
        {295, 329, {{0, 0.22}, {1, 0.42}, {4, 0.62}, {5, 0.6}, {19, 0.5}, {20, 0.46}, {30, 0.44}, {31, 0.42},
                    {15, 0.52}, {16, 0.4}, {11, 0.4}, {12, 0.38}, {9, 0.12}, {10, 0.12}}},
    };
    std::vector<double> level(size_t(FRAMES) * CHANNELS, 0.0);
    for (int j = 0; j < CHANNELS; ++j) {
        const double base = j == 25 ? 0.23 : (j == 23 || j == 24) ? 0.3 : 0.04;
        const std::vector<double> n = noise(rng, j == 0 ? 0.12 : 0.05, 6 + j % 5);
        for (int f = 0; f < FRAMES; ++f) level[size_t(f) * CHANNELS + size_t(j)] = base + n[size_t(f)];
    }
    for (const Feature& feature : features) {
        const std::vector<double> n = noise(rng, 0.18, 7);
        for (int f = 0; f < FRAMES; ++f) {
            const double w = window(f, feature.a, feature.b);
            for (const auto& [j, amount] : feature.channels)
                level[size_t(f) * CHANNELS + size_t(j)] += w * amount * (1 + n[size_t(f)]);
        }
    }
    std::vector<uint8_t> values(level.size());
    for (size_t i = 0; i < level.size(); ++i)
        values[i] = static_cast<uint8_t>(std::clamp(level[i], 0.0, 1.0) * 255 + 0.5);

    // Motion: slow neck and eye noise; the head lifts in the cheer and drops in disappointment.
    std::vector<uint8_t> motion;
    std::vector<std::vector<double>> axes;
    for (int k = 0; k < AXES; ++k) axes.push_back(noise(rng, k < 3 ? 320 : 180, 9 + k));
    for (int f = 0; f < FRAMES; ++f) {
        for (int k = 0; k < AXES; ++k) {
            double v = axes[size_t(k)][size_t(f)];
            if (k == 0) v += -1400 * window(f, 84, 150) + 1100 * window(f, 194, 222);
            if (k == 4) v += -260 * window(f, 84, 150) + 300 * window(f, 194, 222);
            const int16_t s = static_cast<int16_t>(std::clamp(v, -32000.0, 32000.0) + (v < 0 ? -0.5 : 0.5));
            const uint16_t u = static_cast<uint16_t>(s);
            motion.push_back(static_cast<uint8_t>(u & 0xff));
            motion.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    std::ostringstream out;
    out << "// Generated by tools/make_face_take.cpp; regenerate instead of editing.\n"
           "// The recorded face take, included by src/figures/facial_motion.cpp: channel values\n"
           "// (frame f, channel j at byte 32 f + j) and the motion block (frame f, axis k as a\n"
           "// little-endian 16-bit value at byte 2 (5 f + k)), each as standard base64.\n\n";
    out << "constexpr std::string_view TAKE_VALUES =\n";
    const std::string v64 = base64(values), m64 = base64(motion);
    for (size_t i = 0; i < v64.size(); i += 96) out << "    \"" << v64.substr(i, 96) << "\"\n";
    out << ";\n\nconstexpr std::string_view TAKE_MOTION =\n";
    for (size_t i = 0; i < m64.size(); i += 96) out << "    \"" << m64.substr(i, 96) << "\"\n";
    out << ";\n";
    return out.str();
}

}  // namespace

int main(int argc, char** argv) {
    return zarvo::tools::write_table("make_face_take", argc, argv, generate());
}
