#pragma once
// Renders the loopback device's mix on a driven clock and measures it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"

namespace zarvo::testing {

// Interleaved stereo frames rendered so far, with helpers to measure spans of them.
struct Mix {
    AudioDevice& device;
    std::vector<int16_t> samples;

    // Renders `seconds` of mix (whole frames) and returns the frames made.
    int64_t render(double seconds) {
        const int frames = int(std::lround(seconds * device.rate()));
        const size_t at = samples.size();
        samples.resize(at + size_t(frames) * 2);
        device.render(samples.data() + at, frames);
        return frames;
    }
    double now() const { return double(samples.size() / 2) / device.rate(); }
    // RMS of the left channel over [from, to) seconds, as a share of full scale.
    double rms(double from, double to) const {
        const size_t a = size_t(std::max(0.0, from) * device.rate()), b = size_t(to * device.rate());
        double sum = 0.0;
        size_t n = 0;
        for (size_t f = a; f < b && 2 * f < samples.size(); ++f, ++n) sum += double(samples[2 * f]) * samples[2 * f];
        return n ? std::sqrt(sum / double(n)) / 32768.0 : 0.0;
    }
    // The mix as a 16-bit stereo WAV, for listening and for sox.
    bool write_wav(const std::string& path) const {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) return false;
        auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const uint32_t bytes = uint32_t(samples.size() * 2);
        std::fwrite("RIFF", 1, 4, f), u32(36 + bytes), std::fwrite("WAVEfmt ", 1, 8, f);
        u32(16), u16(1), u16(2), u32(uint32_t(device.rate())), u32(uint32_t(device.rate()) * 4), u16(4), u16(16);
        std::fwrite("data", 1, 4, f), u32(bytes);
        std::fwrite(samples.data(), 2, samples.size(), f);
        return std::fclose(f) == 0;
    }
};

inline double db_to_ratio(double db) { return std::pow(10.0, db / 20.0); }

}  // namespace zarvo::testing
