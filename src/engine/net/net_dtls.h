#pragma once
// DTLS relays in front of ENet (internal to the net area). Both work on non-blocking
// IPv4 UDP sockets and are pumped from the owner's poll; nothing runs on its own thread.
#include "engine/net/net.h"

#include <netinet/in.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo::net {

// Server side: terminates DTLS on the public port and forwards each client's plaintext
// through its own loopback socket to the ENet host at 127.0.0.1:`enet_port`.
class DtlsServerRelay {
  public:
    virtual ~DtlsServerRelay() = default;
    // Moves every pending datagram one step in either direction.
    void pump() {
        pump_in();
        pump_out(true);
    }
    // Client records to ENet: decrypted and forwarded.
    virtual void pump_in() = 0;
    // ENet to the clients, encrypted; and the timers of handshakes and silent sessions.
    // Without `enet_sent` (ENet has sent nothing since the last call) the sessions'
    // sockets are known to be empty and are not read.
    virtual void pump_out(bool enet_sent) = 0;
    // Ends the DTLS session whose loopback socket has this local port (the port ENet sees
    // as the peer's), after telling the client.
    virtual void close_by_local_port(uint16_t port) = 0;
    // The client address (IPv4, host order) behind the loopback socket with this local
    // port, 0 when there is none.
    virtual uint32_t address_by_local_port(uint16_t port) const = 0;
    virtual uint16_t port() const = 0;
    // The sockets a sleeping owner should watch: the public one and each session's.
    virtual void sockets(std::vector<int>& out) const = 0;
    virtual bool idle() const = 0;
};

std::unique_ptr<DtlsServerRelay> make_server_relay(uint16_t public_port, bool loopback_only,
                                                   const TlsIdentity& identity, uint16_t enet_port,
                                                   OpenError& error);

// Client side: a loopback socket that the ENet peer talks to; what arrives there goes
// encrypted to the server and the server's records come back decrypted.
class DtlsClientRelay {
  public:
    virtual ~DtlsClientRelay() = default;
    // False once the DTLS link has failed (handshake refused, certificate not trusted,
    // close notice from the server).
    virtual bool pump() = 0;
    virtual uint16_t local_port() const = 0;
    // Whether the handshake failed because the server's certificate or its name did not
    // verify against the trusted authorities.
    virtual bool untrusted() const = 0;
};

// `source` (IPv4, host order; 0 lets the system choose) is the address the relay sends from.
std::unique_ptr<DtlsClientRelay> make_client_relay(const sockaddr_in& server, const TlsTrust& trust,
                                                   uint32_t source, OpenError& error);

}  // namespace zarvo::net
