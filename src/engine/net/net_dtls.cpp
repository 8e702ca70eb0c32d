/*
 * Carries ENet's datagrams over DTLS, with mbedTLS doing the cryptography on non-blocking sockets.
 * On the server, one public socket feeds a table of sessions keyed by client address and port;
 * once a session's handshake completes it gets its own loopback socket, so ENet sees each client
 * as a different local port. pump_in decrypts toward ENet, while pump_out encrypts ENet's answers
 * and expires sessions. The client relay holds a single DTLS context between a socket connected to
 * the server and a loopback socket that ENet talks to. Nothing here runs by itself: handshakes,
 * retransmissions and timeouts advance only when the owner pumps.
 */
#include "engine/net/net_dtls.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/error.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/ssl_cookie.h>
#include <mbedtls/timing.h>
#include <mbedtls/x509_crt.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <map>
#include <vector>

namespace zarvo::net {
namespace {

// A datagram larger than this is not ours (ENet's MTU plus the record overhead).
constexpr size_t DATAGRAM = 2048;
// DTLS sessions held at once by a server; new clients beyond are ignored until some leave.
constexpr size_t MAX_SESSIONS = 32;
// A session that hears nothing from its client this long (ms) is dropped; ENet pings
// every half second, so only a dead or finished link stays silent.
constexpr int64_t IDLE_MS = 15000;
// A handshake that has not finished this long after its start (ms) is dropped.
constexpr int64_t HANDSHAKE_MS = 10000;
// The bundle file is tried first; the directory is read only when the file gives a negative
// result.
constexpr const char* SYSTEM_CA_FILE = "/etc/ssl/certs/ca-certificates.crt";
constexpr const char* SYSTEM_CA_DIR = "/etc/ssl/certs";

// Steady time, so a change of the wall clock can neither expire a session nor prolong it.
int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The pump loops read until a call fails, so a blocking socket would hang them once it ran empty.
// Returns -1 when no socket can be made.
int udp_socket() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    const int flags = ::fcntl(fd, F_GETFL, 0);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    return fd;
}

// Takes address and port in host order. Port 0 lets the system choose one, which local_port_of
// then reads back.
bool bind_to(int fd, uint32_t host_order_ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(host_order_ip);
    a.sin_port = htons(port);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
}

// Host order, to match the ports ENet reports for its peers; 0 when the socket can't be queried.
uint16_t local_port_of(int fd) {
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// Entropy and the DRBG that every DTLS context of one relay draws from.
struct Random {
    // The seeded DRBG keeps a pointer to this entropy context, and the DTLS configurations keep
    // one to the DRBG. A Random must therefore stay at one address and outlive the contexts that
    // use it.
    mbedtls_entropy_context entropy;
    mbedtls_ctr_drbg_context drbg;
    Random() {
        mbedtls_entropy_init(&entropy);
        mbedtls_ctr_drbg_init(&drbg);
    }
    ~Random() {
        // Reverse order of setup, because the DRBG refers to the entropy context.
        mbedtls_ctr_drbg_free(&drbg);
        mbedtls_entropy_free(&entropy);
    }
    bool seed() {
        static const char PERS[] = "zarvo dtls";
        // The personalization string is passed without its terminating NUL, hence the minus one.
        return mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy,
                                     reinterpret_cast<const unsigned char*>(PERS), sizeof PERS - 1) == 0;
    }
};

// ---------------------------------------------------------------- server relay

class ServerRelay final : public DtlsServerRelay {
  public:
    // Each context is initialized here so that the destructor can free them all, however far
    // setup_tls got.
    ServerRelay() {
        mbedtls_ssl_config_init(&conf_);
        mbedtls_x509_crt_init(&cert_);
        mbedtls_pk_init(&key_);
        mbedtls_ssl_cookie_init(&cookie_);
    }
    ~ServerRelay() override {
        // Sessions go first: their close notices leave through fd_, and their contexts refer to
        // conf_.
        for (auto& [k, s] : sessions_) finish(*s, true);
        sessions_.clear();
        if (fd_ >= 0) ::close(fd_);
        mbedtls_ssl_cookie_free(&cookie_);
        mbedtls_pk_free(&key_);
        mbedtls_x509_crt_free(&cert_);
        mbedtls_ssl_config_free(&conf_);
    }

    // DTLS half first: with a bad certificate the port is never opened.
    bool setup_tls(const TlsIdentity& id) {
        // Comes before the other steps because the cookie setup below already draws random bytes.
        if (!random_.seed()) return false;
        if (mbedtls_x509_crt_parse_file(&cert_, id.cert_path.c_str()) != 0) return false;
        if (mbedtls_pk_parse_keyfile(&key_, id.key_path.c_str(), nullptr) != 0) return false;
        // A key that isn't the certificate's would fail every handshake: refuse it now.
        if (mbedtls_pk_check_pair(&cert_.pk, &key_) != 0) return false;
        if (mbedtls_ssl_config_defaults(&conf_, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_DATAGRAM,
                                        MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        mbedtls_ssl_conf_rng(&conf_, mbedtls_ctr_drbg_random, &random_.drbg);
        if (mbedtls_ssl_conf_own_cert(&conf_, &cert_, &key_) != 0) return false;
        // The cookie key lives in the relay rather than in a session, so a cookie sent by one
        // short-lived session can be checked by the next one.
        if (mbedtls_ssl_cookie_setup(&cookie_, mbedtls_ctr_drbg_random, &random_.drbg) != 0) return false;
        mbedtls_ssl_conf_dtls_cookies(&conf_, mbedtls_ssl_cookie_write, mbedtls_ssl_cookie_check, &cookie_);
        // Retransmission waits double from 500 ms up to 4000: 500, 1000, 2000, 4000. An unanswered
        // flight thus fails after about 7.5 s, inside the 10 s limit that pump_out puts on the
        // whole handshake.
        mbedtls_ssl_conf_handshake_timeout(&conf_, 500, 4000);
        // Major 3, minor 3 is the library's notation for version 1.2, the lowest accepted.
        mbedtls_ssl_conf_min_version(&conf_, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        return true;
    }

    bool open(uint16_t port, bool loopback_only, uint16_t enet_port) {
        enet_ = loopback(enet_port);
        fd_ = udp_socket();
        if (fd_ < 0) return false;
        if (!bind_to(fd_, loopback_only ? INADDR_LOOPBACK : INADDR_ANY, port)) return false;
        // Read back from the socket, since the requested port may have been 0.
        port_ = local_port_of(fd_);
        return true;
    }

    uint16_t port() const override { return port_; }

    void pump_in() override {
        const int64_t now = now_ms();
        uint8_t buf[DATAGRAM];
        // Bounds one pass, so a constant stream of datagrams can't keep the caller from its other
        // work; the rest stays in the socket for the next call.
        for (int guard = 0; guard < 256; ++guard) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;
            // A datagram that fills the buffer may have been cut short, so 2047 bytes is the
            // largest accepted. Empty ones carry no record.
            if (n == 0 || static_cast<size_t>(n) >= sizeof buf || len != sizeof from) continue;
            const uint64_t k = key_of(from);
            auto it = sessions_.find(k);
            if (it == sessions_.end()) {
                // Both limits count sessions still in their handshake and apply to new ones only.
                // With three sessions from one address, a datagram from a fourth port there is
                // ignored while the three go on.
                if (sessions_.size() >= MAX_SESSIONS || sessions_from(from.sin_addr.s_addr) >= MAX_PEERS_PER_ADDRESS)
                    continue;
                auto s = start(from, now);
                if (!s) continue;
                it = sessions_.emplace(k, std::move(s)).first;
            }
            Session& s = *it->second;
            s.last_heard = now;
            // The record before is read by now; one still waiting goes to the library
            // before this one takes its place.
            if (s.inbox_size > 0 && !advance(s)) {
                close_key(k, false);
                continue;
            }
            std::memcpy(s.inbox, buf, static_cast<size_t>(n));
            s.inbox_size = static_cast<size_t>(n);
            // For a first hello without a cookie this closes the session just created. The
            // client's second hello, now with the cookie, starts a fresh one that is kept.
            if (!advance(s)) close_key(k, false);
        }
    }

    // The caller passes false when ENet has sent nothing since the last flush, which saves a read
    // on each session's socket; handshakes and time limits are still handled.
    void pump_out(bool enet_sent) override {
        const int64_t now = now_ms();
        uint8_t buf[DATAGRAM];
        // close_key erases from sessions_, which would invalidate the loop's iterator, so keys are
        // collected here and closed after the loop.
        std::vector<uint64_t>& dead = dead_;
        dead.clear();
        for (auto& [k, sp] : sessions_) {
            Session& s = *sp;
            if (!s.ready) {
                // HANDSHAKE_MS is the 10 s constant of this namespace, which hides the 2 s one in
                // net.h. Calling advance with an empty inbox still matters: it lets the library
                // notice an expired timer and resend its last flight.
                if (now - s.started > HANDSHAKE_MS || !advance(s)) dead.push_back(k);
                continue;
            }
            if (now - s.last_heard > IDLE_MS) {
                dead.push_back(k);
                continue;
            }
            for (int guard = 0; enet_sent && guard < 256; ++guard) {
                const ssize_t n = ::recv(s.local, buf, sizeof buf, 0);
                if (n < 0) break;
                if (n == 0) continue;
                const int r = mbedtls_ssl_write(&s.ssl, buf, static_cast<size_t>(n));
                // A write that would block leaves the session alive; other errors end it.
                if (r < 0 && r != MBEDTLS_ERR_SSL_WANT_WRITE && r != MBEDTLS_ERR_SSL_WANT_READ) {
                    dead.push_back(k);
                    break;
                }
            }
        }
        for (uint64_t k : dead) close_key(k, true);
    }

    // ENet knows a client only by the loopback port its datagrams come from, so that port leads
    // back to the session. The owner calls this when ENet's peer is gone, so that both ends are
    // released together.
    void close_by_local_port(uint16_t port) override {
        for (auto& [k, s] : sessions_) {
            if (s->local >= 0 && s->local_port == port) {
                close_key(k, true);
                // Must leave at once: close_key has erased the entry the loop stands on.
                return;
            }
        }
    }

    // Recovers the client's real address, in host order, because ENet itself sees only loopback.
    // Gives 0 when no session owns the port.
    uint32_t address_by_local_port(uint16_t port) const override {
        for (const auto& [k, s] : sessions_) {
            if (s->local >= 0 && s->local_port == port) return ntohl(s->from.sin_addr.s_addr);
        }
        return 0;
    }

    // The descriptors are borrowed and may be closed by the next pump, so the list has to be
    // collected anew for each wait. Sessions still in their handshake have no socket of their own
    // and are covered by fd_.
    void sockets(std::vector<int>& out) const override {
        out.push_back(fd_);
        for (const auto& [k, s] : sessions_) {
            if (s->local >= 0) out.push_back(s->local);
        }
    }

    bool idle() const override { return sessions_.empty(); }

  private:
    // The DTLS context holds raw pointers to its Session and to the timer inside it, so a Session
    // stays on the heap and is never moved. It has no destructor of its own: finish must release
    // it before it is erased.
    struct Session {
        ServerRelay* relay = nullptr;
        sockaddr_in from{};
        mbedtls_ssl_context ssl;
        mbedtls_timing_delay_context timer{};
        uint8_t inbox[DATAGRAM];  // the datagram the library reads next
        size_t inbox_size = 0;    // 0 when there is none
        // Set once the handshake is complete and the loopback socket is connected; from then on
        // the idle limit applies instead of the handshake limit.
        bool ready = false;
        // Stays -1 until the handshake succeeds, so an unproven client costs no descriptor.
        int local = -1;
        uint16_t local_port = 0;
        int64_t started = 0;
        int64_t last_heard = 0;
    };

    // Compares in network order, as stored in the sockaddr, so the argument must not be converted
    // first.
    size_t sessions_from(uint32_t net_order_ip) const {
        size_t n = 0;
        for (const auto& [k, s] : sessions_) n += s->from.sin_addr.s_addr == net_order_ip;
        return n;
    }

    // The address sits above the 16 port bits, so each pair has its own key: address 0x7F000001
    // with port 0x1388 gives 0x7F0000011388.
    static uint64_t key_of(const sockaddr_in& a) {
        return (static_cast<uint64_t>(ntohl(a.sin_addr.s_addr)) << 16) | ntohs(a.sin_port);
    }

    // All sessions share the unconnected public socket, so the destination must be given with each
    // send. WANT_WRITE tells the library to try later; -1 fails the session.
    static int bio_send(void* ctx, const unsigned char* buf, size_t len) {
        auto* s = static_cast<Session*>(ctx);
        const ssize_t n =
            ::sendto(s->relay->fd_, buf, len, 0, reinterpret_cast<const sockaddr*>(&s->from), sizeof s->from);
        if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? MBEDTLS_ERR_SSL_WANT_WRITE : -1;
        return static_cast<int>(n);
    }

    // Hands over the datagram pump_in left in the inbox, at most once. An empty inbox reports
    // WANT_READ, which is what makes handshake and read calls return instead of waiting.
    static int bio_recv(void* ctx, unsigned char* buf, size_t len) {
        auto* s = static_cast<Session*>(ctx);
        if (s->inbox_size == 0) return MBEDTLS_ERR_SSL_WANT_READ;
        const size_t n = s->inbox_size < len ? s->inbox_size : len;
        std::memcpy(buf, s->inbox, n);
        s->inbox_size = 0;
        return static_cast<int>(n);
    }

    // Builds a session that has sent nothing yet; the caller stores it and feeds it the first
    // datagram. Returns null when the context can't be set up, having freed it.
    std::unique_ptr<Session> start(const sockaddr_in& from, int64_t now) {
        auto s = std::make_unique<Session>();
        s->relay = this;
        s->from = from;
        s->started = now;
        s->last_heard = now;
        mbedtls_ssl_init(&s->ssl);
        if (mbedtls_ssl_setup(&s->ssl, &conf_) != 0) {
            mbedtls_ssl_free(&s->ssl);
            return nullptr;
        }
        // The pointer stays good when the unique_ptr moves into the map, since the Session itself
        // doesn't move.
        mbedtls_ssl_set_bio(&s->ssl, s.get(), bio_send, bio_recv, nullptr);
        // DTLS needs a timer to know when a lost flight must be resent.
        mbedtls_ssl_set_timer_cb(&s->ssl, &s->timer, mbedtls_timing_set_delay, mbedtls_timing_get_delay);
        // The cookie is bound to these six bytes, four of address and two of port, so one obtained
        // at one address doesn't verify from another.
        unsigned char id[6];
        std::memcpy(id, &from.sin_addr.s_addr, 4);
        std::memcpy(id + 4, &from.sin_port, 2);
        mbedtls_ssl_set_client_transport_id(&s->ssl, id, sizeof id);
        return s;
    }

    // Runs the handshake or reads records; false when the session must go.
    bool advance(Session& s) {
        if (!s.ready) {
            const int r = mbedtls_ssl_handshake(&s.ssl);
            // A first hello without a valid cookie: the verify request has gone out and no
            // state is kept until the client proves it owns its address.
            if (r == MBEDTLS_ERR_SSL_HELLO_VERIFY_REQUIRED) return false;
            // Waiting for the client's next flight is normal progress; pump_out enforces the
            // overall time limit.
            if (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE) return true;
            if (r != 0) return false;
            // Binding to port 0 gives this client its own loopback port, and connecting to ENet's
            // port means only ENet's datagrams are received. On failure the session is dropped
            // while ready is still false, and finish closes the socket.
            s.local = udp_socket();
            if (s.local < 0 || !bind_to(s.local, INADDR_LOOPBACK, 0) ||
                ::connect(s.local, reinterpret_cast<const sockaddr*>(&enet_), sizeof enet_) != 0)
                return false;
            s.local_port = local_port_of(s.local);
            s.ready = true;
        }
        uint8_t buf[DATAGRAM];
        // Loops because one datagram can hold several records. Each decrypted record becomes one
        // datagram to ENet, which keeps ENet's packet boundaries.
        for (int guard = 0; guard < 64; ++guard) {
            const int r = mbedtls_ssl_read(&s.ssl, buf, sizeof buf);
            if (r > 0) {
                ::send(s.local, buf, static_cast<size_t>(r), 0);
                continue;
            }
            if (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE) return true;
            return false;  // close notice, or a fatal alert
        }
        return true;
    }

    // The close notice must precede the free, and is sent only after a completed handshake. Call
    // it once per session and erase the entry afterwards: local is not reset, so a second call
    // would close the same descriptor number again.
    void finish(Session& s, bool notify) {
        if (notify && s.ready) mbedtls_ssl_close_notify(&s.ssl);
        if (s.local >= 0) ::close(s.local);
        mbedtls_ssl_free(&s.ssl);
    }

    void close_key(uint64_t k, bool notify) {
        auto it = sessions_.find(k);
        if (it == sessions_.end()) return;
        finish(*it->second, notify);
        sessions_.erase(it);
    }

    Random random_;
    mbedtls_ssl_config conf_;
    mbedtls_x509_crt cert_;
    mbedtls_pk_context key_;
    mbedtls_ssl_cookie_ctx cookie_;
    int fd_ = -1;
    uint16_t port_ = 0;
    sockaddr_in enet_{};
    std::map<uint64_t, std::unique_ptr<Session>> sessions_;
    // Cleared at the start of each pump_out; it carries nothing from one pass to the next.
    std::vector<uint64_t> dead_;  // sessions to close after a pass, kept for its storage
};

// ---------------------------------------------------------------- client relay

class ClientRelay final : public DtlsClientRelay {
  public:
    ClientRelay() {
        mbedtls_ssl_config_init(&conf_);
        mbedtls_x509_crt_init(&ca_);
        mbedtls_ssl_init(&ssl_);
    }
    ~ClientRelay() override {
        // The notice lets the server end the session now rather than after its idle limit; it
        // needs the context and remote_ still alive.
        if (ready_) mbedtls_ssl_close_notify(&ssl_);
        mbedtls_ssl_free(&ssl_);
        mbedtls_x509_crt_free(&ca_);
        mbedtls_ssl_config_free(&conf_);
        if (remote_ >= 0) ::close(remote_);
        if (local_ >= 0) ::close(local_);
    }

    // Prepares trust and configuration, then the two sockets, then sends the first hello. On false
    // the relay is only fit to be destroyed, and the destructor releases whatever was opened.
    bool setup(const sockaddr_in& server, const TlsTrust& trust, uint32_t source) {
        if (!random_.seed()) return false;
        if (!trust.ca_pem.empty()) {
            const std::string pem = trust.ca_pem;  // the parser wants the terminating NUL counted
            // A positive result counts certificates that failed to parse, so a supplied bundle
            // must parse in full, unlike the system store below.
            if (mbedtls_x509_crt_parse(&ca_, reinterpret_cast<const unsigned char*>(pem.c_str()),
                                       pem.size() + 1) != 0)
                return false;
        } else {
            // Some entries of a system store may not parse; any usable authority will do.
            if (mbedtls_x509_crt_parse_file(&ca_, SYSTEM_CA_FILE) < 0 &&
                mbedtls_x509_crt_parse_path(&ca_, SYSTEM_CA_DIR) < 0)
                return false;
            // Non-negative results can still leave the list empty; a version of 0 means that no
            // certificate was stored.
            if (ca_.version == 0) return false;
        }
        if (mbedtls_ssl_config_defaults(&conf_, MBEDTLS_SSL_IS_CLIENT, MBEDTLS_SSL_TRANSPORT_DATAGRAM,
                                        MBEDTLS_SSL_PRESET_DEFAULT) != 0)
            return false;
        mbedtls_ssl_conf_rng(&conf_, mbedtls_ctr_drbg_random, &random_.drbg);
        // The handshake fails unless the server's chain leads to one of the authorities in ca_.
        mbedtls_ssl_conf_authmode(&conf_, MBEDTLS_SSL_VERIFY_REQUIRED);
        mbedtls_ssl_conf_ca_chain(&conf_, &ca_, nullptr);
        mbedtls_ssl_conf_handshake_timeout(&conf_, 500, 4000);
        mbedtls_ssl_conf_min_version(&conf_, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
        if (mbedtls_ssl_setup(&ssl_, &conf_) != 0) return false;
        // Sets the name the certificate must carry, which is also sent to the server in the hello.
        if (mbedtls_ssl_set_hostname(&ssl_, trust.server_name.c_str()) != 0) return false;

        remote_ = udp_socket();
        local_ = udp_socket();
        if (remote_ < 0 || local_ < 0) return false;
        // Has to precede connect, which would otherwise pick the local address itself. A source of
        // 0 leaves that choice to the system.
        if (source != 0 && !bind_to(remote_, source, 0)) return false;
        if (::connect(remote_, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) return false;
        if (!bind_to(local_, INADDR_LOOPBACK, 0)) return false;
        // EnetClient connects its ENet peer to this port instead of to the server.
        local_port_ = local_port_of(local_);
        mbedtls_ssl_set_bio(&ssl_, this, bio_send, bio_recv, nullptr);
        mbedtls_ssl_set_timer_cb(&ssl_, &timer_, mbedtls_timing_set_delay, mbedtls_timing_get_delay);
        // Also true while the handshake is merely under way; the later pumps complete it.
        return step_handshake();
    }

    uint16_t local_port() const override { return local_port_; }
    bool untrusted() const override { return untrusted_; }

    // One pass in three stages: advance the handshake, pass the server's records to ENet, then
    // encrypt what ENet sent. False means the link is over, and it stays so because failed_ is
    // never cleared.
    bool pump() override {
        if (failed_) return false;
        uint8_t buf[DATAGRAM];
        if (!ready_ && !step_handshake()) return false;
        // Tested again because step_handshake may just have completed.
        if (ready_) {
            for (int guard = 0; guard < 256; ++guard) {
                const int r = mbedtls_ssl_read(&ssl_, buf, sizeof buf);
                if (r > 0) {
                    // ENet's address is learned from its first datagram; a record arriving before
                    // that has nowhere to go and is dropped.
                    if (have_enet_)
                        ::sendto(local_, buf, static_cast<size_t>(r), 0,
                                 reinterpret_cast<const sockaddr*>(&enet_), sizeof enet_);
                    continue;
                }
                if (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE) break;
                failed_ = true;
                return false;
            }
        }
        for (int guard = 0; guard < 256; ++guard) {
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n =
                ::recvfrom(local_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) break;
            // Only our own ENet peer on this machine may use the relay.
            if (len != sizeof from || from.sin_addr.s_addr != htonl(INADDR_LOOPBACK)) continue;
            enet_ = from;
            have_enet_ = true;
            // An empty datagram still teaches the address above but leaves nothing to encrypt.
            if (n == 0) continue;
            // Until the handshake is done ENet's first datagrams wait here (a few at most;
            // ENet sends its connect again anyway), so the link comes up without a
            // retransmission delay.
            if (!ready_) {
                if (early_.size() < MAX_EARLY) early_.emplace_back(buf, buf + n);
                continue;
            }
            if (!write(buf, static_cast<size_t>(n))) return false;
        }
        // early_ fills only before the handshake is done, so this sends something only on the pass
        // that completes it; later it finds the list empty.
        if (ready_) {
            for (const auto& d : early_)
                if (!write(d.data(), d.size())) return false;
            early_.clear();
        }
        return true;
    }

  private:
    static constexpr size_t MAX_EARLY = 8;

    // A write that would block counts as success and is not repeated here; other errors mark the
    // whole link as failed.
    bool write(const uint8_t* data, size_t size) {
        const int r = mbedtls_ssl_write(&ssl_, data, size);
        if (r < 0 && r != MBEDTLS_ERR_SSL_WANT_WRITE && r != MBEDTLS_ERR_SSL_WANT_READ) {
            failed_ = true;
            return false;
        }
        return true;
    }

    // Does as much of the handshake as is possible without blocking. Repeated calls also drive the
    // resending of lost flights, so pump must keep being called while the server is silent.
    bool step_handshake() {
        const int r = mbedtls_ssl_handshake(&ssl_);
        if (r == 0) {
            ready_ = true;
            return true;
        }
        if (r == MBEDTLS_ERR_SSL_WANT_READ || r == MBEDTLS_ERR_SSL_WANT_WRITE) return true;
        failed_ = true;
        // The verify result is all ones while no certificate has been checked yet.
        const uint32_t verify = mbedtls_ssl_get_verify_result(&ssl_);
        // Separates a refused certificate from a dead link. A verify result of 0 means the
        // certificate passed and something else failed; UINT32_MAX means none was seen, as after a
        // timeout; other values are flags naming what was wrong with it.
        untrusted_ = r == MBEDTLS_ERR_X509_CERT_VERIFY_FAILED || (verify != 0 && verify != UINT32_MAX);
        return false;
    }

    static int bio_send(void* ctx, const unsigned char* buf, size_t len) {
        auto* self = static_cast<ClientRelay*>(ctx);
        const ssize_t n = ::send(self->remote_, buf, len, 0);
        if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? MBEDTLS_ERR_SSL_WANT_WRITE : -1;
        return static_cast<int>(n);
    }

    // Reads straight from the socket, with no inbox as on the server, because remote_ is connected
    // and carries this one session only.
    static int bio_recv(void* ctx, unsigned char* buf, size_t len) {
        auto* self = static_cast<ClientRelay*>(ctx);
        const ssize_t n = ::recv(self->remote_, buf, len, 0);
        if (n < 0) {
            // A refused port shows up as an error on a connected UDP socket: nobody is there.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)
                return MBEDTLS_ERR_SSL_WANT_READ;
            return -1;
        }
        return static_cast<int>(n);
    }

    Random random_;
    mbedtls_ssl_config conf_;
    mbedtls_x509_crt ca_;
    mbedtls_ssl_context ssl_;
    mbedtls_timing_delay_context timer_{};
    int remote_ = -1;
    int local_ = -1;
    uint16_t local_port_ = 0;
    // Meaningful only once have_enet_ is true; refreshed by each loopback datagram pump accepts.
    sockaddr_in enet_{};
    bool have_enet_ = false;
    std::vector<std::vector<uint8_t>> early_;
    bool ready_ = false;
    bool failed_ = false;
    bool untrusted_ = false;
};

}  // namespace

// `error` tells which half failed: DTLS for the identity or configuration, UDP for the public
// socket. The partly built relay cleans up after itself.
std::unique_ptr<DtlsServerRelay> make_server_relay(uint16_t public_port, bool loopback_only,
                                                   const TlsIdentity& identity, uint16_t enet_port,
                                                   OpenError& error) {
    auto r = std::make_unique<ServerRelay>();
    if (!r->setup_tls(identity)) {
        error = OpenError::DTLS;
        return nullptr;
    }
    if (!r->open(public_port, loopback_only, enet_port)) {
        error = OpenError::UDP;
        return nullptr;
    }
    error = OpenError::NONE;
    return r;
}

// All setup failures are reported as DTLS, including those of the two sockets.
std::unique_ptr<DtlsClientRelay> make_client_relay(const sockaddr_in& server, const TlsTrust& trust,
                                                   uint32_t source, OpenError& error) {
    auto r = std::make_unique<ClientRelay>();
    if (!r->setup(server, trust, source)) {
        error = OpenError::DTLS;
        return nullptr;
    }
    error = OpenError::NONE;
    return r;
}

}  // namespace zarvo::net
