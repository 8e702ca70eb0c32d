// Zarvo FC's entry point. The run is the room server when the command line holds
// "--server": then the only object is the network node "Session", which serves the
// room and is stepped 60 times a second until the process is stopped.
#include "online/network.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

// Set by SIGINT or SIGTERM; the one piece of process-wide state, owned by the root.
volatile std::sig_atomic_t stop_requested = 0;

void on_stop(int) {
    stop_requested = 1;
}

bool has_arg(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return true;
    return false;
}

int run_server(bool loopback_only) {
    zarvo::online::Network session;  // the root's only child, "Session"
    zarvo::online::ServeOptions options;
    options.loopback_only = loopback_only;
    if (const int status = session.serve(options); status != 0) return status;

    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    using clock = std::chrono::steady_clock;
    constexpr double DT = 1.0 / 60.0;
    const auto step = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(DT));
    auto next = clock::now();
    while (!stop_requested) {
        session.tick(DT);
        next += step;
        const auto now = clock::now();
        // After a long stall, start afresh rather than running a burst of ticks.
        if (now - next > std::chrono::milliseconds(250)) next = now;
        std::this_thread::sleep_until(next);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (has_arg(argc, argv, "--server")) return run_server(has_arg(argc, argv, "--test"));
    std::cout << "Zarvo FC: el cliente del juego aún no está disponible; usa --server para la sala."
              << std::endl;
    return 0;
}
