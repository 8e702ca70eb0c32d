#pragma once
// One step of a scene's build plan, and the resources kept between compact matches.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace zarvo {

// One step of a scene's build plan: its operation's name, readable without running it,
// and the bound operation, run on the main thread with no arguments.
struct LoadTask {
    std::string name;  // "add_player" for the task that builds one match player
    std::function<void()> run;
};

// Packaged path → loaded resource (a model's data or a texture), kept for the whole run in
// the compact profile; shared by the paced loader and the start-up shader warm-up.
using RetainedScenes = std::unordered_map<std::string, std::shared_ptr<void>>;

}  // namespace zarvo
