/*
 * Runs the player's side of an online duel: it opens the connection, identifies with the room
 * code, sends inputs and orders, and mirrors the server's state packets into the shell's match.
 * tick() drives it: it drains network events, then runs the connection timeout and the reconnect
 * window. A link lost during a match keeps the key from the accepted call, and tick() joins again
 * with it until the window closes. close() forgets that key, so the return path must avoid it.
 */
#include "online/client.h"

#include "online/snapshot.h"

#include <arpa/inet.h>

#include <iostream>

namespace zarvo::online {
namespace {

// Also shown for an empty address, which is why it mentions the server.
constexpr const char* SHORT_CODE = "Usa un servidor y un código de al menos seis caracteres.";
constexpr const char* LONG_CODE = "El código de sala admite como mucho 64 caracteres.";
constexpr const char* BAD_CODE = "El código de sala tiene caracteres no válidos.";
// A return refused by the room: the duel it knew is gone (the server was restarted, or
// the duel ended while this player was away).
constexpr const char* DUEL_LOST = "El duelo anterior se perdió. Entra de nuevo para jugar otro.";
constexpr const char* NO_ADDRESS = "Dirección no disponible.";
constexpr const char* NEEDS_DTLS = "El servidor requiere DTLS con certificado válido.";
constexpr const char* CONNECTING = "Conectando…";
constexpr const char* NO_LINK = "Sin conexión. Verifica la dirección y el puerto UDP.";
constexpr const char* RESERVED = "Sala reservada. Esperando al segundo jugador…";
constexpr const char* RECONNECTING = "Reconectando…";

}  // namespace

bool private_address(const std::string& address) {
    if (address == "localhost") return true;
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) return false;
    const uint32_t ip = ntohl(a.s_addr);
    const uint32_t b0 = ip >> 24, b1 = (ip >> 16) & 0xff;
    return ip == 0x7f000001u || b0 == 10 || (b0 == 192 && b1 == 168) || (b0 == 172 && b1 >= 16 && b1 <= 31);
}

// Returns an empty string for a usable code. Bad UTF-8 is tested first because its length value
// would otherwise be reported as too long.
std::string code_problem(const std::string& code) {
    const size_t chars = utf8_length(code);
    if (chars == static_cast<size_t>(-1)) return BAD_CODE;
    if (chars < DuelClient::SHORTEST_CODE) return SHORT_CODE;
    if (chars > DuelClient::LONGEST_CODE) return LONG_CODE;
    return "";
}

void DuelClient::join(const std::string& addr, const std::string& code, bool again) {
    std::string problem = code_problem(code);
    if (problem.empty() && addr.empty()) problem = SHORT_CODE;
    if (!problem.empty()) {
        shell_.set_status(problem);
        return;
    }
    // A retry skips close(), which would wipe the reconnect key and the running window. A rejected
    // code or address has returned by now, leaving any current connection as it was.
    if (!again) close();
    address = addr;
    secret = code;
    net::OpenError err = net::OpenError::NONE;
    const net::TlsTrust trust{addr, trusted_ca};
    // Trust data is passed for every address except a private one while dtls_on_private is off.
    peer_ = net::connect_client(addr, static_cast<uint16_t>(port), PROTOCOL_VERSION,
                                private_address(addr) && !dtls_on_private ? nullptr : &trust, err, source);
    if (!peer_) {
        shell_.set_status(err == net::OpenError::DTLS ? NEEDS_DTLS : NO_ADDRESS);
        return;
    }
    shell_.set_status(CONNECTING);
    // client_ready() stops this timer; if it runs out first, tick() treats the server as lost.
    timeout = again ? RETRY_TIMEOUT : CONNECT_TIMEOUT;
}

void DuelClient::close() {
    connected = false;
    reconnect_key.clear();
    timeout = 0;
    retry = 0;
    last_seq = -1;
    peer_.reset();
}

void DuelClient::send(uint8_t channel, const Bytes& b) {
    if (peer_) peer_->send(channel, b.data(), b.size());
}

// Sends on even frames only, so 60 ticks a second give 30 messages.
void DuelClient::send_cmd(const Command& c) {
    if (!connected || frame % 2 != 0) return;
    Direction d;
    d.move = {c.move.x, c.move.y};
    d.run = c.run;
    d.hold = c.hold;
    d.press = c.press;
    d.keeper = c.keeper;
    send(net::CHANNEL_INPUT, encode_direction(d));
}

// Not thinned out like send_cmd: an order is a single event, and skipping a frame would lose it.
void DuelClient::send_action(const std::string& key, double power, Vec2 aim) {
    if (!connected) return;
    send(net::CHANNEL_CALLS, encode_order(Order{key, power, {aim.x, aim.y}}));
}

void DuelClient::client_ready() {
    connected = true;
    timeout = 0;
    // The key is empty on a first entry; on a return it is the token the server gave, which claims
    // the old seat.
    send(net::CHANNEL_CALLS, encode_identify(Identify{secret, reconnect_key}));
}

void DuelClient::lost_server() {
    if (!peer_) return;
    // A server whose certificate (or its name) did not verify says so, not "no link".
    const bool untrusted = peer_->untrusted();
    connected = false;
    peer_.reset();
    timeout = 0;
    shell_.set_status(untrusted ? NEEDS_DTLS : NO_LINK);
    const std::string screen = shell_.screen();
    // A window already running matches neither branch, so a failed retry doesn't restart or
    // lengthen it. The result screen stays up; elsewhere the player goes back to the online
    // screen.
    if (screen == "match" && !reconnect_key.empty() && retry <= 0) {
        retry = RECONNECT_WINDOW;
    } else if (screen != "result" && retry <= 0) {
        shell_.go_online();
    }
}

void DuelClient::sync_state(int64_t frame_number, const StatePacket& packet) {
    // Sync and final states use different channels and may overtake each other: after frame 500, a
    // late 499 or a repeated 500 is dropped.
    if (shell_.screen() != "match" || frame_number <= last_seq) return;
    // A packet that apply_state refuses doesn't advance last_seq.
    if (apply_state(packet, shell_.sim())) last_seq = frame_number;
}

void DuelClient::handle(const uint8_t* data, size_t size) {
    const Message m = decode(data, size);
    if (!m.valid) return;
    switch (*m.call) {
        case CallId::ACCEPTED:
            reconnect_key = m.text;
            shell_.set_status(RESERVED);
            break;
        case CallId::DECLINE: {
            // A refused return: the seat it held is gone, and so is the duel.
            const bool returning = retry > 0;
            // Sets retry to 0, so whether this was a return has to be noted before.
            close();
            shell_.set_status(returning ? DUEL_LOST : m.text);
            shell_.go_online();
            break;
        }
        case CallId::COMMENCE:
            // Back to -1 so that any frame from 0 up is taken. Clearing retry ends the reconnect
            // window, and tick() stops freezing the match.
            last_seq = -1;
            retry = 0;
            shell_.begin_online(m.seat);
            std::cout << "ZARVO_CONNECTED " << m.seat << std::endl;
            break;
        case CallId::SYNC_STATE:
        case CallId::FINAL_STATE:
            sync_state(m.frame, m.state);
            break;
        default:
            break;  // calls that only a client sends
    }
}

void DuelClient::tick(double dt) {
    net::Event e;
    // peer_ is tested again each round because handling an event can drop the connection.
    while (peer_ && peer_->poll(e)) {
        switch (e.kind) {
            case net::EventKind::CONNECTED:
                client_ready();
                break;
            case net::EventKind::DISCONNECTED:
                lost_server();
                break;
            case net::EventKind::RECEIVED:
                handle(e.bytes.data(), e.bytes.size());
                break;
        }
    }
    ++frame;
    if (timeout > 0) {
        timeout -= dt;
        if (timeout <= 0) {
            timeout = 0;
            lost_server();
        }
    }
    if (retry > 0) {
        // While the window runs, the banner and freeze are set anew each tick.
        retry -= dt;
        Match& mirror = shell_.sim();
        mirror.banner = RECONNECTING;
        mirror.freeze = 1;
        if (retry <= 0) {
            close();
            shell_.go_online();
        } else if (!peer_ && frame % RETRY_EVERY == 0) {
            // Reached only without a peer, so attempts don't overlap: the previous one must have
            // failed or timed out first.
            join(address, secret, true);
        }
    }
    if (peer_) peer_->flush();
}

}  // namespace zarvo::online
