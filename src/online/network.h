#pragma once
// The duel's network node, named "Session" and the application root's first child (the
// name and place are the path under which the two ends address their calls). In a server
// run it is the room server: serve, then one room step at each fixed tick. In a game run
// the shell gives it a DuelShell and it is the duel client. It also works outside any
// tree: whoever owns it then calls tick() itself.
#include "engine/net/net.h"
#include "engine/core/node.h"
#include "online/client.h"
#include "online/room.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

namespace zarvo::online {

// Reading of the server's environment values.
// ZARVO_PORT: a whole number 1..65535 (nullopt otherwise); absent means 7000.
std::optional<uint16_t> parse_port(const char* text);
// ZARVO_TEST_SECONDS: a finite real, at least 1; nullopt (the match's own 180 s) when
// absent, not a number or not finite.
std::optional<double> parse_half_seconds(const char* text);
// The per-user data folder for result files, from XDG_DATA_HOME or HOME: the same folder
// the engine's files layer gives the game (SDL's preference path on the desktop), found
// without creating it, since a server run creates nothing until a duel ends.
std::string default_results_dir(const std::function<const char*(const char*)>& env);

struct ServeOptions {
    bool loopback_only = false;                   // --test
    std::function<const char*(const char*)> env;  // environment lookup; null reads the process's
    std::ostream* out = nullptr;                  // console lines; null is standard output
    std::ostream* err = nullptr;                  // error log; null is standard error
    std::function<int64_t()> clock;               // ms of a monotonic clock; null is the steady clock
};

class Network final : public Node {
  public:
    static constexpr const char* NODE_NAME = "Session";
    static constexpr int DEFAULT_PORT = 7000;
    static constexpr size_t MOST_CLIENTS = 8;
    // Transport events handled in one server tick; the rest wait for the next tick, so a
    // flood can delay its own packets but never stall the room step.
    static constexpr int MOST_EVENTS_A_TICK = 256;

    Network();
    ~Network() override;

    // Opens the room. 0 on success; 1 after logging the error when the port or DTLS
    // can't be set up (the program then exits with that status).
    int serve(const ServeOptions& options = {});
    // One fixed tick (1/60 s): incoming events, then the room step or the client's timers.
    void tick(double dt) override;
    // The server's sleep between frames: `usec` until the next tick while anything is
    // going on; with nobody connected or connecting and nothing due, until a datagram
    // arrives (at most IDLE_WAIT_MS), so an empty room costs next to nothing.
    void wait(int64_t usec);
    static constexpr uint32_t IDLE_WAIT_MS = 1000;

    // The client role, for a game run.
    DuelClient& client(DuelShell& shell);

    bool serving = false;
    uint16_t port = DEFAULT_PORT;
    std::unique_ptr<Room> room;        // the server's room
    std::unique_ptr<DuelClient> duel;  // the client role

  private:
    class Link;
    std::unique_ptr<net::Host> host_;
    std::unique_ptr<Link> link_;
    std::function<int64_t()> clock_;
    net::Event event_;  // reused tick after tick, its bytes' storage with it
};

}  // namespace zarvo::online
