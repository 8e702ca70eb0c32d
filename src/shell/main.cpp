// Zarvo FC's entry point. The root `Main` decides the role of the run. A room-server run has
// a headless engine whose fixed 60 Hz tick steps the network node until SIGINT or SIGTERM;
// a game run opens the window on the home cover and runs until the player quits.
#include "engine/core/engine.h"
#include "engine/core/platform.h"
#include "shell/root.h"

#include <csignal>
#include <iostream>
#include <memory>

namespace {

// Set by SIGINT or SIGTERM; the one piece of process-wide state, owned by the root module.
volatile std::sig_atomic_t stop_requested = 0;

void on_stop(int) {
    stop_requested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    zarvo::SystemPlatform platform(argc, argv);
    const bool server = zarvo::Main::is_server_run(platform);

    zarvo::EngineConfig config;
    if (server) {
        config.headless = true;
        config.frame_cap = config.tick_rate;  // one frame a tick, sleeping in between
    }
    zarvo::Engine engine(platform, config);
    if (!engine.ok()) {
        std::cerr << engine.error() << std::endl;
        return 1;
    }
    std::signal(SIGINT, on_stop);
    std::signal(SIGTERM, on_stop);
    auto* root = static_cast<zarvo::Main*>(engine.tree().set_root(std::make_unique<zarvo::Main>(engine)));
    if (root->exit_status != 0) return root->exit_status;
    while (!stop_requested && engine.iterate()) {
    }
    return root->exit_status;
}
