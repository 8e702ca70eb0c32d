#pragma once
// One step of a scene's build plan.
#include <functional>
#include <string>

namespace zarvo {

// One step of a scene's build plan: its operation's name, readable without running it,
// and the bound operation, run on the main thread with no arguments.
struct LoadTask {
    std::string name;  // "add_player" for the task that builds one match player
    std::function<void()> run;
};

}  // namespace zarvo
