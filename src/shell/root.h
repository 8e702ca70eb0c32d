#pragma once
// The application root, `Main`: the root node of the program's one scene. At start it
// decides the role of the run and makes the top-level objects in a fixed order, the
// network node "Session" first of all. A room-server run makes that node alone, asks it to
// serve and stops there: no store, save file, audio, interface or scene, and no display.
#include <map>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "online/network.h"

namespace zarvo {

class Main final : public Node {
  public:
    static constexpr const char* NAME = "Main";

    explicit Main(Engine& engine);

    // Whether the run is the room server: "--server" among the user arguments, or a build
    // made for the room server only. Known before the engine exists, since the server's
    // engine is headless.
    static bool is_server_run(const Platform& platform);

    // Start-up, once, when the root enters the tree.
    void on_enter() override;

    bool dedicated = false;          // the run is the room server
    online::Network* net = nullptr;  // the child "Session"
    int exit_status = 0;             // 1 when the room could not be opened (the engine then quits)

  private:
    // Environment values as the room server reads them; each one is read from the platform
    // once and kept, so the texts handed out stay valid for the whole run.
    const char* env_text(const char* name);

    Engine& engine_;
    bool started_ = false;
    std::map<std::string, std::optional<std::string>> env_;
};

}  // namespace zarvo
