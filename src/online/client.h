#pragma once
// The client end of the duel: joins a room by address and code, waits for its seat,
// sends the local player's input and actions, applies every state packet to the mirror
// Match, and after a drop during play keeps the picture frozen under "Reconectando…"
// while it tries to return to its seat with its reconnect token.
#include "engine/net/net.h"
#include "online/calls.h"
#include "simulation/match.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zarvo::online {

// What the client needs of the game shell around it.
class DuelShell {
  public:
    virtual ~DuelShell() = default;
    virtual std::string screen() const = 0;  // current screen id: "online", "match", "result", …
    virtual void set_status(const std::string& text) = 0;  // the online screen's status line
    virtual void go_online() = 0;                          // back to the online screen
    virtual void begin_online(int seat) = 0;               // start or resume a duel on that seat
    virtual Match& sim() = 0;                              // the mirror Match
};

// Addresses joined without DTLS: "localhost", 127.0.0.1, 10.x, 192.168.x and
// 172.16-31.x written as IPv4 addresses.
bool private_address(const std::string& address);

// Why a room code can't be used, as the online screen's status text; empty when it can:
// valid UTF-8 of SHORTEST_CODE to LONGEST_CODE characters.
std::string code_problem(const std::string& code);

class DuelClient {
  public:
    static constexpr int PORT = 7000;
    static constexpr size_t SHORTEST_CODE = 6;
    static constexpr size_t LONGEST_CODE = CODE_CHARS;  // what identify carries, never cut
    static constexpr double CONNECT_TIMEOUT = 10.0;     // s
    static constexpr double RECONNECT_WINDOW = 27.0;    // s
    static constexpr int RETRY_EVERY = 90;              // ticks between attempts in the window
    // A return attempt that has not connected by then (s) is dropped, and the next one
    // starts at the following multiple of RETRY_EVERY: one attempt every 3 s all
    // through the window, so a link that comes back late in it still finds its seat. (The
    // transport itself would wait about 7.5 s before giving up on a connect.)
    static constexpr double RETRY_TIMEOUT = 2.9;

    explicit DuelClient(DuelShell& shell) : shell_(shell) {}

    void join(const std::string& address, const std::string& code, bool again = false);
    void close();
    // Every tick of live play with the local command; sent on even ticks only.
    void send_cmd(const Command& c);
    void send_action(const std::string& key, double power, Vec2 aim);
    // One tick of `dt` seconds: transport events first, then the timers.
    void tick(double dt);

    // Fields of the client role.
    int port = PORT;  // the room's port; tests point it elsewhere
    std::string address;
    std::string secret;
    std::string reconnect_key;
    bool connected = false;
    double timeout = 0;
    double retry = 0;
    int64_t last_seq = -1;
    int64_t frame = 0;
    // A certificate authority handed in by code (tests); empty trusts the system store.
    std::string trusted_ca;
    // Tests set this to reach a DTLS room on the loopback address.
    bool dtls_on_private = false;
    // The local address to send from; empty lets the system choose (tests use other
    // loopback addresses).
    std::string source;
    // Set when a join was made; false after close.
    bool has_transport() const { return peer_ != nullptr; }

  private:
    void client_ready();
    void lost_server();
    void handle(const uint8_t* data, size_t size);
    void sync_state(int64_t frame_number, const StatePacket& packet);
    void send(uint8_t channel, const Bytes& b);

    DuelShell& shell_;
    std::unique_ptr<net::Client> peer_;
};

}  // namespace zarvo::online
