/*
 * Runs either end of an online duel from one tick. Serving reads its settings from the
 * environment, opens a UDP host, with DTLS if a certificate is set, and builds a room that answers
 * through a link to that host. Each server tick then receives, passes a limited number of
 * transport events to the room, steps it and flushes, all on one clock reading. Without a running
 * server the tick goes to the duel client, if one was created. The server's loop sleeps in wait,
 * which returns early from idling but still holds the frame pace.
 */
#include "online/network.h"

#include <time.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace zarvo::online {
namespace {

// Has to agree with DuelClient::SHORTEST_CODE: a lower value here would accept a room code that
// the client refuses to send.
constexpr size_t SHORTEST_CODE = 6;
constexpr size_t GENERATED_CODE_BYTES = 5;

int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const char* process_env(const char* name) {
    return std::getenv(name);
}

}  // namespace

class Network::Link final : public RoomLink {
  public:
    explicit Link(net::Host& host) : host_(host) {}
    void send(uint32_t peer, uint8_t channel, const Bytes& m) override {
        host_.send(peer, channel, m.data(), m.size());
    }
    void disconnect(uint32_t peer) override { host_.disconnect(peer); }

  private:
    net::Host& host_;
};

std::optional<uint16_t> parse_port(const char* text) {
    if (!text || !*text) return std::nullopt;
    long value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + (*c - '0');
        // Tested after each digit, so a long run of digits can't overflow: "99999999999" stops at
        // 99999. Signs and spaces are refused above, while leading zeros pass, so "0080" gives 80.
        if (value > 65535) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::optional<double> parse_half_seconds(const char* text) {
    if (!text || !*text) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    // "90 " passes because trailing blanks were skipped, but "90s" does not. strtod also accepts
    // "inf" and "nan" and returns infinity on overflow, hence the finite test.
    if (!end || *end != '\0' || !std::isfinite(v)) return std::nullopt;
    return v < 1.0 ? 1.0 : v;
}

// An empty variable counts as unset. With neither set the result is a relative path, resolved
// against the working directory.
std::string default_results_dir(const std::function<const char*(const char*)>& env) {
    const char* xdg = env("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/Zarvo/ZarvoFC";
    const char* home = env("HOME");
    if (home && *home) return std::string(home) + "/.local/share/Zarvo/ZarvoFC";
    return "ZarvoFC";
}

Network::Network() : Node(NODE_NAME) {}
// Defined here, where Link is complete: the header only declares it, and unique_ptr needs the full
// type to delete it.
Network::~Network() = default;

int Network::serve(const ServeOptions& options) {
    // Set before anything can fail; tick and wait therefore also check host_ and room, which are
    // still null after a failed first call.
    serving = true;
    const auto env = options.env ? options.env : std::function<const char*(const char*)>(process_env);
    std::ostream& out = options.out ? *options.out : std::cout;
    std::ostream& err = options.err ? *options.err : std::cerr;
    clock_ = options.clock ? options.clock : std::function<int64_t()>(steady_ms);

    const char* port_text = env("ZARVO_PORT");
    if (port_text) {
        const auto p = parse_port(port_text);
        if (!p) {
            err << "No fue posible abrir UDP " << port_text << std::endl;
            return 1;
        }
        port = *p;
    } else {
        port = DEFAULT_PORT;
    }

    std::string code = env("ZARVO_CODE") ? env("ZARVO_CODE") : "";
    // A code that no client could send as it stands is refused, never replaced or cut.
    const size_t chars = utf8_length(code);
    // Must come before the length test: size_t's -1 is its largest value, so invalid text would
    // otherwise be reported as too long.
    if (chars == static_cast<size_t>(-1)) {
        err << "ZARVO_CODE no es texto UTF-8 válido" << std::endl;
        return 1;
    }
    if (chars > CODE_CHARS) {
        err << "ZARVO_CODE tiene más de " << CODE_CHARS << " caracteres" << std::endl;
        return 1;
    }
    // An unset code has 0 characters and lands here too. Five random bytes give 10 hex digits,
    // above the minimum of 6.
    if (chars < SHORTEST_CODE) {
        code = net::secure_random_hex(GENERATED_CODE_BYTES);
        if (code.empty()) {
            err << "No fue posible abrir UDP " << port << std::endl;
            return 1;
        }
        out << "Zarvo FC · Código temporal de sala: " << code << std::endl;
    }

    const char* cert = env("ZARVO_TLS_CERT");
    net::TlsIdentity identity;
    if (cert) identity = {cert, env("ZARVO_TLS_KEY") ? env("ZARVO_TLS_KEY") : ""};
    net::OpenError open_error = net::OpenError::NONE;
    host_ =
        net::open_server(port, options.loopback_only, MOST_CLIENTS, cert ? &identity : nullptr, open_error);
    if (!host_) {
        if (open_error == net::OpenError::DTLS)
            err << "No se pudo habilitar DTLS" << std::endl;
        else
            err << "No fue posible abrir UDP " << port << std::endl;
        return 1;
    }
    if (!cert) out << "Modo LAN sin cifrado. No abrir este puerto a Internet." << std::endl;

    RoomSetup setup;
    setup.secret = code;
    setup.half_seconds = parse_half_seconds(env("ZARVO_TEST_SECONDS"));
    const char* results = env("ZARVO_RESULTS");
    setup.results_dir = results && *results ? std::string(results) : default_results_dir(env);
    // The room keeps this pointer and prints each final score to it, so a stream passed in the
    // options must outlive the room.
    setup.console = &out;
    setup.random_hex = [](size_t n) { return net::secure_random_hex(n); };
    // Link holds a reference to the host and Room one to the link, so they are created in this
    // order and the first two must stay in place while the room is in use.
    link_ = std::make_unique<Link>(*host_);
    room = std::make_unique<Room>(*link_, std::move(setup));
    port = host_->port();
    out << "ZARVO FC · Sala lista UDP " << port << std::endl;
    return 0;
}

void Network::tick(double dt) {
    if (serving && host_ && room) {
        const int64_t now = clock_();
        net::Event& e = event_;
        host_->receive();
        // The count is tested first, so at the limit next is not called and no event is taken out
        // and lost.
        for (int handled = 0; handled < MOST_EVENTS_A_TICK && host_->next(e); ++handled) {
            switch (e.kind) {
                case net::EventKind::CONNECTED:
                    // Another build speaks another protocol: refuse it before any call.
                    if (e.data != PROTOCOL_VERSION)
                        host_->disconnect(e.peer);
                    else
                        room->peer_added(e.peer, now, e.address);
                    break;
                // For a peer refused over its version the room has no record, and peer_lost
                // returns without touching any seat.
                case net::EventKind::DISCONNECTED:
                    room->peer_lost(e.peer, now);
                    break;
                case net::EventKind::RECEIVED:
                    room->receive(e.peer, e.channel, e.bytes.data(), e.bytes.size(), now);
                    break;
            }
        }
        // The events took microseconds: the tick's one reading of the clock serves the step too.
        room->tick(now, dt);
        host_->flush();
        return;
    }
    if (duel) duel->tick(dt);
}

void Network::wait(int64_t usec) {
    // One reading of the clock and one absolute sleep to the tick: no second reading to
    // turn the wait into a relative one, none after waking to check it.
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    // The clock was read before this wait, so time spent idling counts towards the frame. If it
    // ran past the target, the sleep below returns at once.
    if (serving && host_ && room && host_->idle() && room->idle()) host_->wait(IDLE_WAIT_MS);
    // Never back before the frame cap's wait: a datagram that wakes an idle server is
    // read at the next tick, and the frames keep their pace.
    if (usec <= 0) return;
    // Whole seconds are carried over because tv_nsec must stay below 1,000,000,000: 990,000,000 ns
    // plus 16,667 µs makes 1,006,667,000, which becomes one second more and 6,667,000 ns.
    const int64_t ns = static_cast<int64_t>(until.tv_nsec) + (usec % 1'000'000) * 1000;
    until.tv_sec += static_cast<time_t>(usec / 1'000'000 + ns / 1'000'000'000);
    until.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    // A signal only restarts the sleep, and since the target is absolute the retry adds no delay.
    // The error is the return value, not errno.
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}

DuelClient& Network::client(DuelShell& shell) {
    // Only the first call's shell is used, and it is held by reference, so it must outlive the
    // client. Later calls return the same client whatever shell they pass.
    if (!duel) duel = std::make_unique<DuelClient>(shell);
    return *duel;
}

}  // namespace zarvo::online
