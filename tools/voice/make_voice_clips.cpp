// Speaks the commentary line bank into the build's audio folder: one OGG clip per bank
// line, "audio/<key><index>.ogg", and synthesises the crowd bed (a seamless loop) and the
// crowd roar. Clips come from the voice cache when their text and voice are unchanged;
// files are rewritten only when their bytes change, and stale clips are removed.
//
//   make_voice_clips <audio folder> [cache folder]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "base/random.h"
#include "commentary/lines.h"
#include "voice/voice_pipeline.h"

using namespace zarvo;
using namespace zarvo::tools;
namespace fs = std::filesystem;

namespace {

constexpr int RATE = 22050;

// Noise shaped like a distant crowd: a sum of band-limited murmurs whose swells repeat
// within the loop, so the end meets the start; a crossfade over the seam makes the
// filters' state meet too.
std::vector<int16_t> crowd_bed(double seconds) {
    Rng rng(2026, 11);
    const size_t n = size_t(seconds * RATE), fade = RATE / 2;
    std::vector<double> x(n + fade);
    double lp1 = 0, lp2 = 0, hp = 0, prev = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        const double t = double(i) / RATE;
        const double white = rng.randf_range(-1.0, 1.0);
        lp1 += 0.18 * (white - lp1);  // body of the murmur, under ~700 Hz
        lp2 += 0.05 * (lp1 - lp2);
        hp = 0.97 * (hp + lp1 - prev);  // keep the rumble out
        prev = lp1;
        // Swells on periods that divide the loop length.
        const double swell = 0.75 + 0.15 * std::sin(2 * M_PI * t * 2.0 / seconds) +
                             0.10 * std::sin(2 * M_PI * t * 5.0 / seconds + 1.3);
        x[i] = (0.8 * hp + 0.6 * lp2) * swell;
    }
    std::vector<int16_t> out(n);
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    const double gain = peak > 0 ? 0.7 / peak : 0.0;
    for (size_t i = 0; i < n; ++i) {
        double v = x[i];
        if (i < fade) {
            const double f = double(i) / fade;
            v = x[i] * f + x[n + i] * (1.0 - f);
        }
        out[i] = int16_t(std::lround(std::clamp(v * gain, -1.0, 1.0) * 32000));
    }
    return out;
}

// A roar: the crowd rising fast on a goal and dying away, with cheering voices on top.
std::vector<int16_t> crowd_roar(double seconds) {
    Rng rng(2026, 12);
    const size_t n = size_t(seconds * RATE);
    std::vector<double> x(n);
    double a = 0, b = 0, band = 0, prev = 0;
    std::vector<double> voices(12), phases(12, 0.0);
    for (double& v : voices) v = rng.randf_range(260.0, 720.0);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / RATE;
        const double white = rng.randf_range(-1.0, 1.0);
        a += 0.30 * (white - a);
        b += 0.08 * (a - b);
        band = 0.95 * (band + a - prev);
        prev = a;
        double sing = 0;
        for (size_t k = 0; k < voices.size(); ++k) {
            phases[k] += 2 * M_PI * voices[k] * (1.0 + 0.04 * std::sin(t * (3.0 + double(k)))) / RATE;
            sing += std::sin(phases[k]) * (0.5 + 0.5 * std::sin(t * (1.7 + 0.3 * double(k)) + double(k)));
        }
        const double env = (1.0 - std::exp(-t / 0.22)) * std::exp(-std::max(0.0, t - 1.2) / 1.1);
        x[i] = env * (0.9 * band + 0.5 * b + 0.035 * sing);
    }
    double peak = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = int16_t(std::lround(x[i] / peak * 0.8 * 32000));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_voice_clips <audio folder> [cache folder]\n");
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::string out_dir = argv[1];
    const std::string cache = argc > 2 ? argv[2] : default_cache_dir();
    fs::create_directories(out_dir);
    const VoicePipeline voice(cache, out_dir + "/.work");

    struct Job {
        std::string text;
        std::string file;
    };
    std::vector<Job> jobs;
    for (const BankEntry& e : BANK) {
        for (size_t i = 0; i < e.lines.size(); ++i) jobs.push_back({e.lines[i], e.key + std::to_string(i) + ".ogg"});
    }
    std::atomic<size_t> at{0};
    std::atomic<int> spoken{0}, failed{0};
    auto worker = [&] {
        for (size_t i; (i = at++) < jobs.size();) {
            bool fresh = false;
            auto bytes = voice.speak(jobs[i].text, ClipFormat::OGG, &fresh);
            if (!bytes || !write_if_changed(out_dir + "/" + jobs[i].file, *bytes)) {
                ++failed;
                continue;
            }
            if (fresh) ++spoken;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();

    // The crowd.
    const std::pair<const char*, std::vector<int16_t>> crowd[] = {
        {"stands.ogg", crowd_bed(8.0)},
        {"roar.ogg", crowd_roar(3.6)},
    };
    for (const auto& [file, pcm] : crowd) {
        auto bytes = voice.encode(pcm, RATE, ClipFormat::OGG);
        if (!bytes || !write_if_changed(out_dir + "/" + file, *bytes)) ++failed;
    }

    // Only the bank's clips and the crowd stay in the folder.
    std::set<std::string> keep{"stands.ogg", "roar.ogg"};
    for (const Job& j : jobs) keep.insert(j.file);
    for (const auto& entry : fs::directory_iterator(out_dir)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && entry.path().extension() == ".ogg" && !keep.count(name)) fs::remove(entry.path());
    }
    std::error_code ec;
    fs::remove_all(out_dir + "/.work", ec);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    std::printf("make_voice_clips: %zu bank clips (%d spoken, %zu from the cache), crowd bed and roar, %.0f ms\n",
                jobs.size(), spoken.load(), jobs.size() - size_t(spoken.load()) - size_t(failed.load()), ms);
    if (failed) {
        std::fprintf(stderr, "make_voice_clips: %d clips failed\n", failed.load());
        return 1;
    }
    return 0;
}
