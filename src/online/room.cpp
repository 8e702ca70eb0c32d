#include "online/room.h"

#include "online/snapshot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace zarvo::online {
namespace {

constexpr const char* WRONG_CODE = "Código incorrecto";
constexpr const char* ROOM_TAKEN = "La sala está ocupada";

bool is_action_key(const std::string& key) {
    for (std::string_view k : Match::ACTION_KEYS)
        if (k == key) return true;
    return false;
}

// A vector longer than 1 scaled down to length 1; shorter ones pass unchanged.
Vec2 limit_length(WireVec2 v) {
    const double len = std::sqrt(v.x * v.x + v.y * v.y);
    if (len > 1.0) return {v.x / len, v.y / len};
    return {v.x, v.y};
}

int64_t absence_key(int seat) {
    return -1 - seat;
}

// The channel each call from a client must arrive on.
bool right_channel(CallId call, uint8_t channel) {
    if (call == CallId::DIRECTION) return channel == 1;
    return channel == 0;
}

}  // namespace

bool same_code(const std::string& a, const std::string& b) {
    const size_t n = std::max(a.size(), b.size());
    unsigned diff = a.size() == b.size() ? 0u : 1u;
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        diff |= static_cast<unsigned>(x ^ y);
    }
    return diff == 0;
}

std::string result_json(const std::string& match_id, const Match& m) {
    nlohmann::json stats = nlohmann::json::array();
    for (const StatsRow& r : m.stats) stats.push_back({r.possession, r.shots, r.passes, r.fouls, r.cards});
    const nlohmann::json j = {{"id", match_id}, {"score", {m.score[0], m.score[1]}}, {"stats", stats}};
    return j.dump();
}

Room::Room(RoomLink& link, RoomSetup setup) : link_(link), setup_(std::move(setup)) {}

void Room::peer_added(uint32_t id, int64_t now, uint32_t address) {
    // A connection that says nothing goes soon; once it has spoken it has until the
    // identification deadline.
    deadlines[id] = now + RoomRules::FIRST_MESSAGE_MS;
    silent[id] = now;
    if (address != 0) origins[id] = address;
}

void Room::peer_lost(uint32_t id, int64_t now) {
    deadlines.erase(id);
    rates.erase(id);
    silent.erase(id);
    origins.erase(id);
    auto it = players.find(id);
    if (it == players.end()) return;
    const int seat = it->second;
    players.erase(it);
    if (started) {
        seats[seat] = 0;
        if (match_state) {
            match_state->humans[seat] = false;
            // The computer takes the side from a neutral command, not a stale held key.
            match_state->commands[seat] = Command{};
        }
        deadlines[absence_key(seat)] = now + RoomRules::ABSENCE_MS;
    } else {
        seats = {0, 0};
        players.clear();
        tokens.clear();
    }
    if (players.empty() && completed) reset_room();
}

void Room::receive(uint32_t id, uint8_t channel, const uint8_t* data, size_t size, int64_t now) {
    if (auto s = silent.find(id); s != silent.end()) {
        if (auto d = deadlines.find(id); d != deadlines.end()) d->second = s->second + RoomRules::IDENTIFY_MS;
        silent.erase(s);
    }
    const Message m = decode(data, size);
    const bool from_client =
        m.call == CallId::IDENTIFY || m.call == CallId::DIRECTION || m.call == CallId::ORDER;
    if (!m.valid || !from_client || !right_channel(*m.call, channel)) {
        // Unknown, malformed, misplaced or server-only: dropped, and it counts.
        allowed(id, m.call == CallId::DIRECTION ? RoomRules::DIRECTION_COST : RoomRules::OTHER_COST, now);
        return;
    }
    switch (*m.call) {
        case CallId::IDENTIFY:
            identify(id, m.identify, now);
            break;
        case CallId::DIRECTION:
            direction(id, m.direction, now);
            break;
        case CallId::ORDER:
            order(id, m.order, now);
            break;
        default:
            break;
    }
}

bool Room::allowed(uint32_t id, int cost, int64_t now) {
    if (!started || completed || !players.count(id)) return false;
    auto it = rates.find(id);
    if (it == rates.end()) it = rates.emplace(id, Budget{now, 0}).first;
    Budget& b = it->second;
    if (now - b.start > RoomRules::BUDGET_WINDOW_MS) b = Budget{now, 0};
    b.used += cost;
    return b.used <= RoomRules::BUDGET_UNITS;
}

void Room::decline(uint32_t id, const std::string& reason) {
    link_.send(id, 0, encode_decline(reason));
    link_.disconnect(id);
}

bool Room::locked_out(uint32_t address, int64_t now) {
    auto it = strikes.find(address);
    if (it == strikes.end() || now >= it->second.locked_until) return false;
    // Trying on while locked out makes the lockout longer.
    Strikes& s = it->second;
    s.lockout = std::min(s.lockout * 2, RoomRules::LONGEST_LOCKOUT_MS);
    s.locked_until = now + s.lockout;
    return true;
}

void Room::wrong_code(uint32_t address, int64_t now) {
    Strikes& s = strikes[address];
    std::erase_if(s.wrong, [&](int64_t at) { return now - at >= RoomRules::WRONG_CODE_WINDOW_MS; });
    s.wrong.push_back(now);
    if (static_cast<int>(s.wrong.size()) < RoomRules::WRONG_CODES) return;
    s.wrong.clear();
    s.lockout = s.lockout == 0 ? RoomRules::LOCKOUT_MS : std::min(s.lockout * 2, RoomRules::LONGEST_LOCKOUT_MS);
    s.locked_until = now + s.lockout;
}

// Drops the records of addresses that are neither locked out nor within a window.
void Room::forget_strikes(int64_t now) {
    std::erase_if(strikes, [&](const auto& entry) {
        const Strikes& s = entry.second;
        const bool recent = !s.wrong.empty() && now - s.wrong.back() < RoomRules::WRONG_CODE_WINDOW_MS;
        return !recent && now >= s.locked_until + s.lockout;
    });
}

void Room::identify(uint32_t id, const Identify& m, int64_t now) {
    if (!deadlines.count(id) || players.count(id)) return;
    deadlines.erase(id);
    // The room code is the one secret checked from outside: an address that keeps
    // guessing is declined without its code being looked at.
    const auto origin = origins.find(id);
    const uint32_t address = origin == origins.end() ? 0 : origin->second;
    if (address != 0 && locked_out(address, now)) return decline(id, WRONG_CODE);
    if (!same_code(m.code, setup_.secret)) {
        if (address != 0) wrong_code(address, now);
        return decline(id, WRONG_CODE);
    }
    if (address != 0) strikes.erase(address);

    int seat = 0;
    if (!started) {
        // Only a player coming back holds a token, and no duel runs here to come back
        // to (this server was restarted, or the room was reset): seated, it would start
        // a new duel that its client takes for the old one.
        if (!m.token.empty()) return decline(id, ROOM_TAKEN);
        seat = seats[0] == 0 ? 0 : 1;
    } else {
        // Tokens are secrets like the code: every one is compared, each in constant time.
        auto t = tokens.end();
        for (auto it = tokens.begin(); it != tokens.end(); ++it)
            if (same_code(it->first, m.token)) t = it;
        if (m.token.empty() || t == tokens.end() || completed) return decline(id, ROOM_TAKEN);
        seat = t->second;
        tokens.erase(t);
        // The seat's old connection may not have timed out yet: the token wins and the
        // old link goes, so a player whose link died is never locked out of the duel.
        if (const uint32_t old = seats[seat]; old != 0) {
            players.erase(old);
            rates.erase(old);
            link_.disconnect(old);
        }
        deadlines.erase(absence_key(seat));
        if (match_state) match_state->humans[seat] = true;
    }
    seat_player(id, seat);

    if (!started) {
        if (seats[0] != 0 && seats[1] != 0) start_duel();
    } else {
        // A returning player resumes at once, even while the other seat is empty.
        link_.send(id, 0, encode_commence(seat));
    }
}

void Room::seat_player(uint32_t id, int seat) {
    seats[seat] = id;
    players[id] = seat;
    for (auto it = tokens.begin(); it != tokens.end();)
        it = it->second == seat ? tokens.erase(it) : std::next(it);
    const std::string token = setup_.random_hex(RoomRules::TOKEN_BYTES);
    tokens[token] = seat;
    link_.send(id, 0, encode_accepted(token));
}

void Room::start_duel() {
    started = true;
    completed = false;
    match_id = setup_.random_hex(RoomRules::MATCH_ID_BYTES);
    match_state.emplace();
    match_state->setup(11, 180, 2, false, 0, true);
    match_state->interval_enabled = true;
    if (setup_.half_seconds) match_state->duration = std::max(1.0, *setup_.half_seconds);
    for (int s = 0; s < 2; ++s) link_.send(seats[s], 0, encode_commence(s));
}

void Room::direction(uint32_t id, const Direction& m, int64_t now) {
    if (!allowed(id, RoomRules::DIRECTION_COST, now)) return;
    if (match_state->interval_left > 0) return;
    if (!std::isfinite(m.move.x) || !std::isfinite(m.move.y)) return;
    Command c;
    c.move = limit_length(m.move);
    c.run = m.run;
    c.hold = m.hold;
    c.press = m.press;
    c.keeper = m.keeper;
    match_state->commands[players.at(id)] = c;
}

void Room::order(uint32_t id, const Order& m, int64_t now) {
    if (!allowed(id, RoomRules::ORDER_COST, now)) return;
    if (!std::isfinite(m.power) || !std::isfinite(m.aim.x) || !std::isfinite(m.aim.y)) return;
    if (!is_action_key(m.key)) return;
    match_state->action(players.at(id), m.key, std::clamp(m.power, 0.0, 1.0), limit_length(m.aim));
}

void Room::tick(int64_t now, double dt) {
    ++frame;
    if (frame % 60 == 0 && !strikes.empty()) forget_strikes(now);
    // Deadlines whose time has passed, earliest key first.
    std::vector<int64_t> due;
    for (const auto& [key, at] : deadlines)
        if (now > at) due.push_back(key);
    for (int64_t key : due) {
        if (!deadlines.erase(key)) continue;
        if (key > 0) {
            link_.disconnect(static_cast<uint32_t>(key));
            continue;
        }
        if (!started) continue;
        if (players.empty()) {
            reset_room();
            return;
        }
        if (!completed && match_state) {
            const int absent = static_cast<int>(-1 - key);
            match_state->score = absent == 1 ? std::array<int, 2>{3, 0} : std::array<int, 2>{0, 3};
            match_state->end_game();
        }
    }

    if (completed && now - finished_at > RoomRules::RESET_MS) {
        for (const auto& [id, seat] : players) link_.disconnect(id);
        reset_room();
        return;
    }

    if (!started || completed || !match_state) return;
    match_state->step(dt);
    if (match_state->finished) {
        finish_duel(now);
    } else if (frame % RoomRules::STATE_EVERY == 0) {
        send_state(CallId::SYNC_STATE);
    }
}

void Room::send_state(CallId call) {
    if (players.empty()) return;
    snapshot(*match_state, packet_);
    encode_state(call, frame, packet_, message_);
    const uint8_t channel = call == CallId::SYNC_STATE ? 2 : 0;
    for (const auto& [id, seat] : players) link_.send(id, channel, message_);
}

void Room::finish_duel(int64_t now) {
    completed = true;
    finished_at = now;
    send_state(CallId::FINAL_STATE);
    if (setup_.console) {
        *setup_.console << "ZARVO_FINAL " << match_id << " [" << match_state->score[0] << ", "
                        << match_state->score[1] << "]" << std::endl;
    }
    write_result();
}

void Room::write_result() const {
    if (setup_.results_dir.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir(setup_.results_dir);
    fs::create_directories(dir, ec);
    const fs::path final_path = dir / (match_id + ".json");
    const fs::path tmp = dir / (match_id + ".json.tmp");
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) return;
        f << result_json(match_id, *match_state) << '\n';
        f.flush();
        if (!f) {
            f.close();
            fs::remove(tmp, ec);
            return;
        }
    }
    fs::rename(tmp, final_path, ec);
    if (ec) fs::remove(tmp, ec);
}

void Room::reset_room() {
    // Connections that never identified are closed too, so none outlives the room.
    for (const auto& [key, at] : deadlines)
        if (key > 0) link_.disconnect(static_cast<uint32_t>(key));
    players.clear();
    seats = {0, 0};
    tokens.clear();
    deadlines.clear();
    rates.clear();
    match_state.reset();
    started = false;
    completed = false;
}

}  // namespace zarvo::online
