#pragma once
// UDP channels for the online duel: an ENet host (server) or peer (client) with three
// channels, optionally behind DTLS. The rest of the game sees only connection ids,
// channels and byte strings; ENet and mbedTLS stay inside net.cpp and net_dtls.cpp.
//
// Channels: 0 carries reliable calls, 1 the unreliable ordered input stream, 2 the
// unreliable ordered state stream. "Unreliable ordered" means a datagram older than one
// already delivered on the same channel is dropped.
//
// With DTLS the public UDP port terminates DTLS for each client (with the stateless
// cookie exchange) and forwards the plaintext datagrams through one loopback socket per
// client to an ENet host bound to 127.0.0.1; the client does the mirror image, its ENet
// peer talking to a local relay socket that encrypts toward the server.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zarvo::net {

constexpr uint8_t CHANNEL_CALLS = 0;
constexpr uint8_t CHANNEL_INPUT = 1;
constexpr uint8_t CHANNEL_STATE = 2;
constexpr size_t CHANNEL_COUNT = 3;

// Largest packet a peer may send or receive, and the most data (bytes) a peer may have
// waiting for delivery or reassembly; anything beyond is dropped by the transport.
constexpr size_t MAX_PACKET = 4096;
constexpr size_t MAX_WAITING = 8192;
// Datagram size ENet builds; leaves room for the DTLS record overhead under 1280.
constexpr uint32_t PEER_MTU = 1200;
// A reliable packet unacknowledged this long (ms) ends the connection: a dead link is
// seen within a few seconds.
constexpr uint32_t TIMEOUT_MIN_MS = 2000;
constexpr uint32_t TIMEOUT_MAX_MS = 4000;
// A server drops a connection whose handshake has not finished this long (ms).
constexpr uint32_t HANDSHAKE_MS = 2000;
// Connections a server holds at once from one IPv4 address, handshakes included: enough
// for two players and a reconnect on one machine, too few for one address to fill a room.
constexpr size_t MAX_PEERS_PER_ADDRESS = 3;

enum class EventKind { CONNECTED, DISCONNECTED, RECEIVED };

struct Event {
    EventKind kind = EventKind::RECEIVED;
    uint32_t peer = 0;  // connection id, 1 and up; a client's server is always 1
    uint32_t data = 0;  // the connect data of a CONNECTED event
    uint32_t address = 0;  // the client's IPv4 address (host order) with a server's CONNECTED
    uint8_t channel = 0;
    std::vector<uint8_t> bytes;
};

// DTLS identity of a server: PEM or DER files.
struct TlsIdentity {
    std::string cert_path;
    std::string key_path;
};

// How a DTLS client checks the server: against `ca_pem` when it is not empty, else the
// system's trusted authorities; the certificate must name `server_name`.
struct TlsTrust {
    std::string server_name;
    std::string ca_pem;
};

enum class OpenError { NONE, UDP, DTLS };

class Host {
  public:
    virtual ~Host() = default;
    // Next pending event, without blocking. Services the sockets as it goes.
    virtual bool poll(Event& out) = 0;
    // The same in two steps, for a loop that reads the sockets once a tick: receive()
    // reads what they hold now and queues its events (unless events are still queued),
    // next() hands them out without touching the sockets. `out` may be reused from call to call: its bytes keep their
    // storage, so a steady tick allocates nothing for its events.
    virtual void receive() = 0;
    virtual bool next(Event& out) = 0;
    virtual void send(uint32_t peer, uint8_t channel, const uint8_t* data, size_t size) = 0;
    // Closes a connection once what was already queued for it has gone out.
    virtual void disconnect(uint32_t peer) = 0;
    // Closes a connection at once, without a disconnect event.
    virtual void drop(uint32_t peer) = 0;
    // Sends whatever is queued now.
    virtual void flush() = 0;
    virtual uint16_t port() const = 0;
    // Sleeps until a datagram arrives on any of the server's sockets or `timeout_ms` passes.
    virtual void wait(uint32_t timeout_ms) = 0;
    // Whether no client is connected or connecting (the transport has nothing to time).
    virtual bool idle() const = 0;
};

// Opens a server on `port` (0 picks a free one) for up to `max_peers` clients, bound to
// 127.0.0.1 when `loopback_only`, else every address. With `tls` the port speaks DTLS.
// Returns null and sets `error` when the port or DTLS can't be set up.
std::unique_ptr<Host> open_server(uint16_t port, bool loopback_only, size_t max_peers, const TlsIdentity* tls,
                                  OpenError& error);

class Client {
  public:
    virtual ~Client() = default;
    // CONNECTED once the server answers (peer 1), DISCONNECTED when the attempt fails,
    // times out or the link drops; RECEIVED for each packet.
    virtual bool poll(Event& out) = 0;
    virtual void send(uint8_t channel, const uint8_t* data, size_t size) = 0;
    virtual void flush() = 0;
    // After a DISCONNECTED: whether the DTLS handshake refused the server's certificate
    // (not trusted, or not for that name) rather than the link failing.
    virtual bool untrusted() const { return false; }
};

// Starts connecting to `address`:`port` with `connect_data` (the protocol version).
// Returns null when the address can't be used or, with `tls`, DTLS can't be set up;
// `error` says which. `source`, when not empty, is the local IPv4 address to send from
// (a machine with several addresses; tests use other loopback addresses).
std::unique_ptr<Client> connect_client(const std::string& address, uint16_t port, uint32_t connect_data,
                                       const TlsTrust* tls, OpenError& error, const std::string& source = "");

// Fills `out` with bytes from the operating system's secure source. False on failure.
bool secure_random(uint8_t* out, size_t size);
// `count` secure random bytes as 2 × count lower-case hex digits ("" on failure).
std::string secure_random_hex(size_t count);

}  // namespace zarvo::net
