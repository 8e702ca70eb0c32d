// Preloaded into a game process by the end-to-end duel test: times every buffer swap and,
// as the process ends, writes the frame count, the median and 90th-percentile frame
// intervals and the process's CPU time to the file named by SWAP_PROBE_OUT.
#include <dlfcn.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace {

struct Probe {
    std::mutex lock;
    std::vector<double> intervals_ms;
    std::chrono::steady_clock::time_point last{};
    bool started = false;

    void swapped() {
        const auto now = std::chrono::steady_clock::now();
        std::lock_guard<std::mutex> hold(lock);
        if (started) intervals_ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
        started = true;
    }

    ~Probe() {
        const char* out = std::getenv("SWAP_PROBE_OUT");
        if (!out) return;
        std::FILE* f = std::fopen(out, "w");
        if (!f) return;
        std::vector<double> v = intervals_ms;
        std::sort(v.begin(), v.end());
        const auto at = [&v](double q) { return v.empty() ? 0.0 : v[static_cast<size_t>(q * (v.size() - 1))]; };
        rusage use{};
        ::getrusage(RUSAGE_SELF, &use);
        const double cpu = use.ru_utime.tv_sec + use.ru_stime.tv_sec +
                           (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
        std::fprintf(f, "frames %zu median_ms %.2f p90_ms %.2f cpu_s %.2f\n", v.size() + (started ? 1 : 0),
                     at(0.5), at(0.9), cpu);
        std::fclose(f);
    }
};

Probe probe;

}  // namespace

extern "C" void SDL_GL_SwapWindow(void* window) {
    using Swap = void (*)(void*);
    static Swap real = reinterpret_cast<Swap>(::dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    probe.swapped();
    if (real) real(window);
}
