#include "engine/net/net.h"

#include "engine/net/net_dtls.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace zarvo::net {
namespace {

// ENet's own allocations (its packets, and the commands queued for each of them) come
// from a few free lists of fixed-size blocks, so a steady stream of datagrams reuses the
// same blocks instead of asking the heap for some each tick. Every ENet host in the
// process shares it, from any thread. Under AddressSanitizer ENet keeps the heap, where
// the checks see each block.
class BlockPool {
  public:
    void* take(size_t size) {
        const int c = size_class(size);
        Block* b = nullptr;
        if (c >= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            if ((b = free_[c])) {
                free_[c] = b->next;
                --kept_[c];
            }
        }
        if (!b) b = static_cast<Block*>(std::malloc(HEADER + (c >= 0 ? SMALLEST << c : size)));
        if (!b) return nullptr;
        b->size_class = c;
        return reinterpret_cast<uint8_t*>(b) + HEADER;
    }
    void give(void* memory) {
        if (!memory) return;
        auto* b = reinterpret_cast<Block*>(static_cast<uint8_t*>(memory) - HEADER);
        const int c = b->size_class;
        if (c >= 0) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (kept_[c] < KEEP) {
                b->next = free_[c];
                free_[c] = b;
                ++kept_[c];
                return;
            }
        }
        std::free(b);
    }

  private:
    // A block's header: its size class while in use, the next free block while kept.
    union Block {
        int size_class;
        Block* next;
    };
    static constexpr size_t HEADER = 16;  // keeps what ENet gets aligned as malloc's is
    static constexpr size_t SMALLEST = 64;
    static constexpr int CLASSES = 7;  // 64 bytes to 4 KiB, a whole packet; larger go to the heap
    static constexpr size_t KEEP = 64;  // free blocks kept per class; beyond, back to the heap

    static int size_class(size_t size) {
        size_t cap = SMALLEST;
        for (int c = 0; c < CLASSES; ++c, cap <<= 1)
            if (size <= cap) return c;
        return -1;
    }

    std::mutex mutex_;
    Block* free_[CLASSES] = {};
    size_t kept_[CLASSES] = {};
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool POOLED = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool POOLED = false;
#else
constexpr bool POOLED = true;
#endif
#else
constexpr bool POOLED = true;
#endif

// Never destroyed: ENet may free a block from a static destructor anywhere.
BlockPool& pool() {
    static BlockPool* p = new BlockPool;
    return *p;
}

bool enet_ready() {
    static const bool ok = [] {
        if (!POOLED) return enet_initialize() == 0;
        ENetCallbacks calls{};
        calls.malloc = [](size_t size) { return pool().take(size); };
        calls.free = [](void* memory) { pool().give(memory); };
        return enet_initialize_with_callbacks(ENET_VERSION, &calls) == 0;
    }();
    return ok;
}

void cap_host(ENetHost* host) {
    host->maximumPacketSize = MAX_PACKET;
    host->maximumWaitingData = MAX_WAITING;
    host->mtu = PEER_MTU;
}

void tune_peer(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, TIMEOUT_MIN_MS, TIMEOUT_MAX_MS);
}

ENetPacket* make_packet(uint8_t channel, const uint8_t* data, size_t size) {
    const uint32_t flags = channel == CHANNEL_CALLS ? static_cast<uint32_t>(ENET_PACKET_FLAG_RELIABLE) : 0u;
    return enet_packet_create(data, size, flags);
}

Event received(uint32_t peer, const ENetEvent& ev) {
    Event e;
    e.kind = EventKind::RECEIVED;
    e.peer = peer;
    e.channel = ev.channelID;
    e.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
    return e;
}

// Events waiting to be handed out, in arrival order. The slots are kept, bytes and all,
// and swapped with the caller's event, so a steady stream allocates nothing.
class EventQueue {
  public:
    bool empty() const { return head_ == tail_; }
    // A fresh slot at the back; the caller fills every field it needs.
    Event& push(EventKind kind, uint32_t peer) {
        if (tail_ == slots_.size()) slots_.emplace_back();
        Event& e = slots_[tail_++];
        e.kind = kind;
        e.peer = peer;
        e.data = 0;
        e.address = 0;
        e.channel = 0;
        e.bytes.clear();
        return e;
    }
    bool pop(Event& out) {
        if (empty()) return false;
        Event& e = slots_[head_++];
        out.kind = e.kind;
        out.peer = e.peer;
        out.data = e.data;
        out.address = e.address;
        out.channel = e.channel;
        out.bytes.swap(e.bytes);
        if (empty()) head_ = tail_ = 0;
        return true;
    }

  private:
    std::vector<Event> slots_;
    size_t head_ = 0, tail_ = 0;
};

// Resolves an IPv4 address or host name; false when it names nothing usable.
bool resolve(const std::string& address, sockaddr_in& out) {
    if (address.empty() || address.size() > 253) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* res = nullptr;
    if (::getaddrinfo(address.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
    out = *reinterpret_cast<const sockaddr_in*>(res->ai_addr);
    ::freeaddrinfo(res);
    return true;
}

// ---------------------------------------------------------------- server

class EnetHost final : public Host {
  public:
    ~EnetHost() override {
        if (host_) enet_host_destroy(host_);
    }

    // `per_address` caps the connections from one address; behind the DTLS relay every
    // peer is the relay on this machine, and the relay holds that limit instead.
    bool open(uint16_t port, bool loopback_only, size_t max_peers, bool per_address) {
        ENetAddress a{};
        a.host = loopback_only ? htonl(INADDR_LOOPBACK) : ENET_HOST_ANY;
        a.port = port;
        host_ = enet_host_create(&a, max_peers, CHANNEL_COUNT, 0, 0);
        if (!host_) return false;
        cap_host(host_);
        if (per_address) host_->duplicatePeers = MAX_PEERS_PER_ADDRESS;
        handshake_since_.assign(host_->peerCount, std::nullopt);
        ENetAddress bound{};
        enet_socket_get_address(host_->socket, &bound);
        enet_port_ = bound.port;
        return true;
    }

    void set_relay(std::unique_ptr<DtlsServerRelay> relay) { relay_ = std::move(relay); }
    uint16_t enet_port() const { return enet_port_; }
    uint16_t port() const override { return relay_ ? relay_->port() : enet_port_; }

    bool poll(Event& out) override {
        if (queue_.empty()) {
            if (relay_) relay_->pump();
            service();
            if (relay_) relay_->pump();
        }
        return queue_.pop(out);
    }

    void receive() override {
        // Events left from the last tick go first; the sockets wait until they are out.
        if (!queue_.empty()) return;
        if (relay_) relay_->pump_in();
        service();
    }

    bool next(Event& out) override { return queue_.pop(out); }

    void send(uint32_t peer, uint8_t channel, const uint8_t* data, size_t size) override {
        auto it = peers_.find(peer);
        if (it == peers_.end() || channel >= CHANNEL_COUNT || size > MAX_PACKET) return;
        ENetPacket* p = make_packet(channel, data, size);
        if (p && enet_peer_send(it->second, channel, p) != 0) enet_packet_destroy(p);
    }

    void disconnect(uint32_t peer) override {
        auto it = peers_.find(peer);
        if (it != peers_.end()) enet_peer_disconnect_later(it->second, 0);
    }

    void drop(uint32_t peer) override {
        auto it = peers_.find(peer);
        if (it == peers_.end()) return;
        ENetPeer* p = it->second;
        const uint16_t from_port = p->address.port;
        p->data = nullptr;
        enet_peer_reset(p);
        peers_.erase(it);
        if (relay_) relay_->close_by_local_port(from_port);
    }

    void flush() override {
        enet_host_flush(host_);
        if (relay_) {
            // Datagrams ENet sent, to the relay's sessions only, since the last flush.
            const bool sent = host_->totalSentPackets != sent_mark_;
            sent_mark_ = host_->totalSentPackets;
            relay_->pump_out(sent);
        }
    }

    void wait(uint32_t timeout_ms) override {
        fds_.clear();
        fds_.push_back(host_->socket);
        if (relay_) relay_->sockets(fds_);
        polled_.resize(fds_.size());
        for (size_t i = 0; i < fds_.size(); ++i) polled_[i] = pollfd{fds_[i], POLLIN, 0};
        ::poll(polled_.data(), polled_.size(), static_cast<int>(timeout_ms));
    }

    bool idle() const override {
        if (relay_ && !relay_->idle()) return false;
        for (const ENetPeer* p = host_->peers; p < host_->peers + host_->peerCount; ++p) {
            if (p->state != ENET_PEER_STATE_DISCONNECTED) return false;
        }
        return true;
    }

  private:
    // A peer still in its handshake gets the short timeouts too, and one whose handshake
    // has not finished within HANDSHAKE_MS is dropped: a connect that is never completed
    // frees its slot within seconds instead of ENet's half minute.
    void tune_pending() {
        const enet_uint32 now = enet_time_get();
        for (ENetPeer* p = host_->peers; p < host_->peers + host_->peerCount; ++p) {
            const size_t slot = static_cast<size_t>(p - host_->peers);
            if (p->state == ENET_PEER_STATE_DISCONNECTED || p->state >= ENET_PEER_STATE_CONNECTED) {
                handshake_since_[slot].reset();
                continue;
            }
            if (!handshake_since_[slot]) {
                handshake_since_[slot] = now;
                tune_peer(p);
            } else if (now - *handshake_since_[slot] > HANDSHAKE_MS) {
                enet_peer_reset(p);
                handshake_since_[slot].reset();
            }
        }
    }

    // One pass over the socket: the first service reads every datagram waiting (it stops
    // early only at a connect or a disconnect, and is then called again); the events it
    // queued are taken without further reads.
    void service() {
        ENetEvent ev;
        int got = enet_host_service(host_, &ev, 0);
        for (int guard = 0; guard < 1024 && got > 0; ++guard) {
            const bool link_change = ev.type != ENET_EVENT_TYPE_RECEIVE;
            take(ev);
            got = enet_host_check_events(host_, &ev);
            if (got == 0 && link_change) got = enet_host_service(host_, &ev, 0);
        }
        tune_pending();
    }

    void take(ENetEvent& ev) {
        switch (ev.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                const uint32_t id = next_id_++;
                ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
                tune_peer(ev.peer);
                peers_[id] = ev.peer;
                Event& e = queue_.push(EventKind::CONNECTED, id);
                e.data = ev.data;
                e.address = relay_ ? relay_->address_by_local_port(ev.peer->address.port)
                                   : ntohl(ev.peer->address.host);
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
                if (id != 0) {
                    Event& e = queue_.push(EventKind::RECEIVED, id);
                    e.channel = ev.channelID;
                    e.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
                }
                enet_packet_destroy(ev.packet);
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
                const uint16_t from_port = ev.peer->address.port;
                ev.peer->data = nullptr;
                if (id == 0) break;
                peers_.erase(id);
                if (relay_) relay_->close_by_local_port(from_port);
                queue_.push(EventKind::DISCONNECTED, id);
                break;
            }
            default:
                break;
        }
    }

    ENetHost* host_ = nullptr;
    uint16_t enet_port_ = 0;
    std::vector<int> fds_;
    std::vector<pollfd> polled_;
    std::vector<std::optional<enet_uint32>> handshake_since_;  // per peer slot, while it connects
    std::unique_ptr<DtlsServerRelay> relay_;
    std::map<uint32_t, ENetPeer*> peers_;
    uint32_t next_id_ = 2;  // 1 names the server itself
    enet_uint32 sent_mark_ = 0;  // ENet's count of datagrams sent, at the last flush
    EventQueue queue_;
};

// ---------------------------------------------------------------- client

class EnetClient final : public Client {
  public:
    ~EnetClient() override {
        // Tell the server at once, so it sees a closed link rather than waiting for a timeout.
        if (peer_ && host_) {
            if (connected_)
                enet_peer_disconnect_now(peer_, 0);
            else
                enet_peer_reset(peer_);
            if (relay_) relay_->pump();
        }
        if (host_) enet_host_destroy(host_);
    }

    bool open(const sockaddr_in& server, uint32_t data, std::unique_ptr<DtlsClientRelay> relay, uint32_t source) {
        relay_ = std::move(relay);
        // Behind the relay, ENet talks only to it on this machine.
        ENetAddress from{};
        from.host = htonl(source);
        from.port = 0;
        host_ = enet_host_create(source != 0 && !relay_ ? &from : nullptr, 1, CHANNEL_COUNT, 0, 0);
        if (!host_) return false;
        cap_host(host_);
        ENetAddress a{};
        if (relay_) {
            a.host = htonl(INADDR_LOOPBACK);
            a.port = relay_->local_port();
        } else {
            a.host = server.sin_addr.s_addr;
            a.port = ntohs(server.sin_port);
        }
        peer_ = enet_host_connect(host_, &a, CHANNEL_COUNT, data);
        if (!peer_) return false;
        tune_peer(peer_);
        return true;
    }

    bool poll(Event& out) override {
        if (queue_.empty()) gather();
        if (queue_.empty()) return false;
        out = std::move(queue_.front());
        queue_.pop_front();
        return true;
    }

    void send(uint8_t channel, const uint8_t* data, size_t size) override {
        if (!connected_ || !peer_ || channel >= CHANNEL_COUNT || size > MAX_PACKET) return;
        ENetPacket* p = make_packet(channel, data, size);
        if (p && enet_peer_send(peer_, channel, p) != 0) enet_packet_destroy(p);
    }

    void flush() override {
        if (!host_) return;
        enet_host_flush(host_);
        if (relay_ && !relay_->pump()) lose();
    }

    bool untrusted() const override { return relay_ && relay_->untrusted(); }

  private:
    void lose() {
        if (!peer_) return;
        enet_peer_reset(peer_);
        peer_ = nullptr;
        connected_ = false;
        Event e;
        e.kind = EventKind::DISCONNECTED;
        e.peer = 1;
        queue_.push_back(std::move(e));
    }

    void gather() {
        if (!peer_) return;
        if (relay_ && !relay_->pump()) return lose();
        ENetEvent ev;
        for (int guard = 0; guard < 1024 && peer_ && enet_host_service(host_, &ev, 0) > 0; ++guard) {
            Event e;
            e.peer = 1;
            switch (ev.type) {
                case ENET_EVENT_TYPE_CONNECT:
                    connected_ = true;
                    e.kind = EventKind::CONNECTED;
                    queue_.push_back(std::move(e));
                    break;
                case ENET_EVENT_TYPE_RECEIVE:
                    queue_.push_back(received(1, ev));
                    enet_packet_destroy(ev.packet);
                    break;
                case ENET_EVENT_TYPE_DISCONNECT:
                    peer_ = nullptr;
                    connected_ = false;
                    e.kind = EventKind::DISCONNECTED;
                    queue_.push_back(std::move(e));
                    break;
                default:
                    break;
            }
        }
        if (relay_ && peer_ && !relay_->pump()) lose();
    }

    ENetHost* host_ = nullptr;
    ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    std::unique_ptr<DtlsClientRelay> relay_;
    std::deque<Event> queue_;
};

}  // namespace

std::unique_ptr<Host> open_server(uint16_t port, bool loopback_only, size_t max_peers, const TlsIdentity* tls,
                                  OpenError& error) {
    error = OpenError::UDP;
    if (!enet_ready()) return nullptr;
    auto host = std::make_unique<EnetHost>();
    if (!tls) {
        if (!host->open(port, loopback_only, max_peers, true)) return nullptr;
        error = OpenError::NONE;
        return host;
    }
    // Behind DTLS, ENet only ever hears the relay on this machine.
    if (!host->open(0, true, max_peers, false)) return nullptr;
    auto relay = make_server_relay(port, loopback_only, *tls, host->enet_port(), error);
    if (!relay) return nullptr;
    host->set_relay(std::move(relay));
    return host;
}

std::unique_ptr<Client> connect_client(const std::string& address, uint16_t port, uint32_t connect_data,
                                       const TlsTrust* tls, OpenError& error, const std::string& source) {
    error = OpenError::UDP;
    if (!enet_ready()) return nullptr;
    sockaddr_in server{};
    if (!resolve(address, server)) return nullptr;
    server.sin_port = htons(port);
    uint32_t from = 0;
    if (!source.empty()) {
        in_addr a{};
        if (::inet_pton(AF_INET, source.c_str(), &a) != 1) return nullptr;
        from = ntohl(a.s_addr);
    }
    std::unique_ptr<DtlsClientRelay> relay;
    if (tls) {
        relay = make_client_relay(server, *tls, from, error);
        if (!relay) return nullptr;
        error = OpenError::UDP;
    }
    auto client = std::make_unique<EnetClient>();
    if (!client->open(server, connect_data, std::move(relay), from)) return nullptr;
    error = OpenError::NONE;
    return client;
}

bool secure_random(uint8_t* out, size_t size) {
    while (size > 0) {
        const ssize_t n = ::getrandom(out, size, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

std::string secure_random_hex(size_t count) {
    static const char DIGITS[] = "0123456789abcdef";
    std::string bytes(count, '\0');
    if (!secure_random(reinterpret_cast<uint8_t*>(bytes.data()), count)) return "";
    std::string hex;
    hex.reserve(count * 2);
    for (char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        hex += DIGITS[b >> 4];
        hex += DIGITS[b & 15];
    }
    return hex;
}

}  // namespace zarvo::net
