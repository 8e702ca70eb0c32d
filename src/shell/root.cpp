#include "shell/root.h"

#include <memory>

namespace zarvo {

Main::Main(Engine& engine) : Node(NAME), engine_(engine) {}

bool Main::is_server_run(const Platform& platform) {
    return platform.has_arg("--server") || platform.has_feature("dedicated_server");
}

const char* Main::env_text(const char* name) {
    auto it = env_.find(name);
    if (it == env_.end()) it = env_.emplace(name, engine_.platform().env(name)).first;
    return it->second ? it->second->c_str() : nullptr;
}

void Main::on_enter() {
    if (started_) return;
    started_ = true;
    const Platform& platform = engine_.platform();
    dedicated = is_server_run(platform);
    net = add_child(std::make_unique<online::Network>());
    if (!dedicated) return;  // the game client is not built yet

    online::ServeOptions options;
    options.loopback_only = platform.has_arg("--test");
    options.env = [this](const char* name) { return env_text(name); };
    options.clock = [this] { return engine_.ticks_msec(); };
    exit_status = net->serve(options);
    if (exit_status != 0) engine_.quit();
}

}  // namespace zarvo
