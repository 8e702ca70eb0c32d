/*
 * Turns match events and ball possession into requests for commentary lines. observe() keeps the
 * running record: who holds the ball, how many passes were joined, when it was won, switched or
 * parried, and which reaction is due. tick() reads that record while the narrator is idle and
 * walks a ladder of candidates down to fillers, handing most choices to pick(), which refuses keys
 * heard too recently. on_air() closes the loop by clearing what has started and stamping its time.
 * observe() has to see the current owner before tick() runs, because analysis() indexes the
 * players with the remembered holder.
 */
#include "commentary/broadcast.h"

#include <cmath>

#include "club/squads.h"
#include "commentary/lines.h"
#include "commentary/sound.h"
#include "simulation/match.h"

namespace zarvo {

namespace {
bool starts(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
double dist(Vec2 a, Vec2 b) { return length(a - b); }
}  // namespace

Broadcast::Broadcast(std::vector<std::string> names, const Squads2* teams, const RosterNames* table)
    : clubs(std::move(names)), sheets(teams), table_(table ? table : &PLAYERS) {}

// -100 stands for long ago: the windows tested on these times are at most 3.7 s wide, so now -
// regained < 3.7 fails even at clock 0. The parry time and flank memory are left alone; callers
// that want them gone reset them.
void Broadcast::forget() {
    possession = holder = passed_by = previous = -1;
    streak = 0;
    regained = repeated = switched = wall = -100.0;
}

// Matched by exact display name, not by team id; -1 means no fictional club, which rules out club
// calls.
int Broadcast::club_index(int side) const {
    if (clubs.size() != 2 || side < 0 || side > 1) return -1;
    for (size_t i = 0; i < Squads::NAMES.size(); ++i) {
        if (clubs[size_t(side)] == Squads::NAMES[i]) return int(i);
    }
    return -1;
}

std::string Broadcast::club_call(int side) const {
    const int n = club_index(side);
    return n < 0 ? "" : "ofclub" + std::to_string(n) + "_";
}

// Takes the sheet entry at id % m.n on the player's side and prefers a name clip over a surname
// line. With prefix "touch", a member 50003 found in the table gives "touch@50003"; otherwise
// "Nico Rivas" gives "touch0_", since Rivas is LAST[0]. A one-word name or unlisted surname gives
// "", which pick() skips.
std::string Broadcast::identify(const Match& m, int id, const std::string& prefix) const {
    if (id < 0 || id >= int(m.players.size()) || !sheets || m.n <= 0) return "";
    const auto& list = (*sheets)[size_t(m.side(id))];
    const size_t at = size_t(id % m.n);
    if (at >= list.size()) return "";
    const PlayerRecord& member = list[at];
    if (table_->find(member.id)) return prefix + "@" + std::to_string(member.id);
    // The second blank-separated word of the name.
    const std::string& name = member.name;
    const size_t a = name.find(' ');
    if (a == std::string::npos) return "";
    const size_t b = name.find(' ', a + 1);
    const std::string surname = name.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
    for (size_t i = 0; i < Squads::LAST.size(); ++i) {
        if (surname == Squads::LAST[i]) return prefix + std::to_string(i) + "_";
    }
    return "";
}

void Broadcast::observe(const Match& m, double now, const std::string& event) {
    if (m.half != period) {
        period = m.half;
        forget();
        coda.clear(), scorer.clear(), reaction.clear(), chance.clear();
        parry = -100.0;
        flank = {0, 0};
    }
    if (starts(event, "stop:")) {
        forget();
        coda.clear(), scorer.clear(), reaction.clear();
        if (contains(event, "GOL") && !m.shootout) {
            const int side = m.goal_team >= 0 ? m.goal_team : m.side(m.last);
            // The scorer is named only when m.last is on the scoring side, so an own goal goes
            // unnamed. The chance noted at the shot becomes the reaction here, which is why chance
            // is cleared only after this branch.
            if (m.last >= 0 && m.last < int(m.players.size()) && m.side(m.last) == side) {
                scorer = identify(m, m.last, "scorer");
                reaction = chance;
            }
            if (reaction.empty()) reaction = m.score[0] == m.score[1] ? "a_tied" : "a_goal";
            until = now + m.goal_duration() + 5.35;
            // The score line needs more than 21 s since last_score, so backdating by 13 allows it
            // a little over 8 s after the goal.
            last_score = now - 13.0;
        } else if (m.booking) {
            const auto& b = *m.booking;
            reaction = b.mode == 2 ? "a_red" : b.mode == 3 ? "a_double" : b.fake ? "a_fake" : "a_block";
            until = now + b.length + 4.5;
        } else if (contains(event, "Amarilla") && contains(event, "Tiro libre") && !contains(event, "Simulación")) {
            reaction = "a_block";
            until = now + 6.0;
        }
        chance.clear();
        parry = -100.0;
        return;
    }
    if (event == "shoot" || event == "finesse" || event == "spot") {
        passed_by = -1;
        const int shooter_side = m.last >= 0 && m.last < int(m.players.size()) ? m.side(m.last) : 0;
        // The first match wins: a curled shot soon after a parry counts as a rebound, not a curve.
        // The note waits for the goal branch and is dropped as soon as another player takes the
        // ball.
        if (now - parry < 3.4) {
            chance = "a_rebound";
        } else if (dist(m.ball, m.target(shooter_side)) > 0.44 * m.w) {
            chance = "a_long";
        } else if (event == "finesse") {
            chance = "a_curve";
        } else if (streak >= 3) {
            chance = "a_short";
        } else {
            chance.clear();
        }
        reaction.clear(), coda.clear(), scorer.clear();
    } else if (event == "catch" || event == "low" || event == "high" || event == "parry" || event == "wood" ||
               event == "save_pen") {
        // With possession forgotten, whoever gets the ball next is not taken to have won it from
        // the other side, so that pickup raises no steal or breakaway.
        forget();
        chance.clear();
        parry = event == "parry" ? now : -100.0;
        reaction = event == "parry"   ? "a_follow"
                   : event == "catch" ? "a_catch"
                   : event == "low"   ? "a_low"
                   : event == "high"  ? "a_high"
                                      : "";
        until = now + 6.7;
    } else if (event == "pass" || event == "through" || event == "cross" || event == "Saque de centro") {
        passed_by = m.last;
        passed_at = now;
        origin = m.ball;
    }
    // Possession.
    if (m.owner == holder) return;
    // A loose ball is stored as holder -1 and ends the call on the next line; possession, streak
    // and the pending pass survive until a player controls it.
    holder = m.owner;
    if (m.owner < 0 || m.owner >= int(m.players.size())) return;
    received = now;
    const int side = m.side(m.owner);
    const Vec2 p = m.players[size_t(m.owner)].p;
    const int lane = std::fabs(p.y) > 0.52 * m.h ? (p.y > 0 ? 1 : -1) : 0;
    if (side != possession) {
        const int before = possession;  // read before it is forgotten
        forget();
        possession = side;
        holder = m.owner;
        // Only a ball taken from a known side counts as regained. After a parry possession is -1,
        // so the first player to reach the ball keeps the parry time and a rebound shot can still
        // be recognised.
        if (before >= 0) {
            regained = now;
            regained_at = p.x;
            parry = -100.0;
        }
    } else if (passed_by >= 0 && passed_by < int(m.players.size()) && passed_by != holder &&
               m.side(passed_by) == side) {
        ++streak;
        // previous is the passer of the pass before. Player 4 finds 7, so previous is 4; if 7
        // gives it back in under 1.6 s over less than 19, the holder is 4 again and it is a wall
        // pass.
        if (previous == holder && now - passed_at < 1.6 && dist(p, origin) < 19.0) wall = now;
        if (std::fabs(p.y - origin.y) > 1.04 * m.h) switched = now;
        // Compared before the flank memory is updated below. A central reception leaves that
        // memory as it was, so play can return to a flank through the middle and still count.
        if (lane != 0 && lane == flank[size_t(side)]) repeated = now;
        previous = passed_by;
    } else {
        previous = -1;
        streak = 0;
    }
    if (lane != 0) flank[size_t(side)] = lane;
    // Used up, so one pass cannot be counted for two receivers.
    passed_by = -1;
    chance.clear();
}

void Broadcast::on_air(const std::string& key, double now) {
    // A question that starts makes its answer the reaction: "ask_draw" leaves "a_unlock" waiting
    // for 4.7 s, the same span tick() allows for answering.
    for (const auto& qa : ANSWERS) {
        if (key == qa[0]) {
            reaction = qa[1];
            last_question = now;
            until = now + 4.7;
        }
    }
    // "scorer" also begins with "score", so it is excluded by hand; otherwise naming the scorer
    // would postpone the score line.
    if (starts(key, "touch")) {
        last_name = now;
    } else if (starts(key, "team")) {
        last_club = now;
    } else if (starts(key, "score") && !starts(key, "scorer")) {
        last_score = now;
    } else if (starts(key, "a_") || key == "chain" || key == "play") {
        last_analysis = now;
    }
    // Cleared when the line starts, not when it is requested, so a request that never gets on air
    // can be made again.
    if (key == reaction) reaction.clear();
    if (key == scorer) scorer.clear();
    if (key == coda) coda.clear();
}

// Tries keys in order of preference; empty ones are skipped, so callers can pass names they may
// not have. True means a request was made, not that it is playing, and tick() uses false to fall
// through to a later step.
bool Broadcast::pick(Audio& s, const std::vector<std::string>& keys, int rank) {
    const double now = s.speak_clock;
    for (const std::string& key : keys) {
        if (key.empty()) continue;
        auto it = s.played.find(key);
        const double at = it == s.played.end() ? -100.0 : it->second.at;
        if (starts(key, "touch@")) {
            if (!s.known_key(key) || now - at < 10.0) continue;
        } else {
            const auto* lines = bank_lines(key);
            if (!lines) continue;
            // A key with a single line rests 28 s. With several, analyst and surname lines rest 16
            // s and others 9 s; a key never played has an assumed time of -100 and passes.
            const double rest = lines->size() == 1 ? 28.0 : (starts(key, "a_") || starts(key, "touch")) ? 16.0 : 9.0;
            if (now - at < rest) continue;
        }
        s.request(key, rank);
        return true;
    }
    return false;
}

bool Broadcast::safe_link(const Match& m, double now, const std::string& key) const {
    const bool held = m.owner >= 0;
    const int who = held ? m.owner : m.receiver;
    if (who < 0 || who >= int(m.players.size())) return false;
    const PlayerState& pl = m.players[size_t(who)];
    const int side = m.side(who);
    if (!held) {
        if (passed_by < 0 || passed_by >= int(m.players.size()) || m.side(passed_by) != side) return false;
        if (m.sound_event != "pass" || now - passed_at < 0.1 || dist(pl.p, m.ball) > 0.32 * m.w) return false;
    } else if (now - received < 0.14) {
        return false;
    }
    const double reach = (key == "tl_play_a" || key == "tl_play_e") ? 0.31 : 0.55;
    if (std::fabs(m.ball.x) > reach * m.w) return false;
    const double dir = m.sign_for(side);
    const double progress = dir * pl.p.x / m.w;
    const double advance = dir * pl.v.x;
    // Rules out play beyond 0.24 progress, a player who is down or sliding, and a fast advance
    // unless it is still deep: at progress -0.2 a run is acceptable.
    if (progress > 0.24 || pl.down > 0.0 || pl.slide > 0.0 || (advance > 3.9 && progress > -0.12)) return false;
    if (now - regained < 0.85 || now - parry < 2.5 || now - wall < 1.0 || now - last_question < 4.7) return false;
    const int rival = m.nearest(1 - side, pl.p, -1, true);
    if (rival >= 0 && rival < int(m.players.size()) &&
        dist(m.players[size_t(rival)].p, pl.p) <= (m.n == 5 ? 1.45 : 2.25)) {
        return false;
    }
    // A holder with no joined pass behind him must keep the ball 0.45 s first; from minute 13 that
    // wait is lifted.
    return !held || streak > 0 || now - received >= 0.45 || m.minute() >= 13;
}

// The order is the priority, since pick() takes the first usable key. holder must be a valid
// player index.
std::vector<std::string> Broadcast::analysis(const Match& m, double now, bool counter) const {
    std::vector<std::string> out;
    const int minute = m.minute();
    if (m.half == 0 && minute >= 42) out.push_back("a_break");
    if (counter) out.push_back("a_change");
    if (streak >= 3) out.push_back("a_pass");
    const PlayerState& me = m.players[size_t(holder)];
    const Vec2 p = me.p;
    const int side = m.side(holder);
    if (now - repeated < 2.0 && std::fabs(p.y) > 0.5 * m.h) out.push_back("a_again");
    int markers = 0;
    double closest = 1e9;
    bool open = false;
    for (int i = 0; i < int(m.players.size()); ++i) {
        if (i == holder) continue;
        const PlayerState& o = m.players[size_t(i)];
        if (o.cards >= 2 || o.down > 0.0) continue;
        if (m.side(i) != side) {
            const double d = dist(o.p, p);
            if (d < 3.9) ++markers;
            closest = std::min(closest, d);
        } else if (o.p.y * p.y < 0.0 && std::fabs(o.p.y) > 0.55 * m.h && std::fabs(o.p.x - p.x) < 0.55 * m.w) {
            // A team-mate is open when he is wide on the other flank, not too far ahead or behind,
            // and his closest rival is more than 4.0 away.
            const int r = m.nearest(1 - side, o.p, -1, true);
            if (r >= 0 && r < int(m.players.size()) && dist(m.players[size_t(r)].p, o.p) > 4.0) open = true;
        }
    }
    if (markers >= 2) out.push_back("a_press");
    if (open && std::fabs(p.y) < 0.33 * m.h && markers >= 2) out.push_back("a_inside");
    if (open && std::fabs(p.y) > 0.28 * m.h) out.push_back("a_width");
    if (m.rainy && now - last_question < 34.0) out.push_back("a_rain");
    if (minute >= 8) {
        const StatsRow& home = m.stats[0];
        const StatsRow& away = m.stats[1];
        if (home.shots + away.shots == 0) out.push_back("a_noshot");
        if (home.shots - away.shots >= 2 && m.score[0] == 0) out.push_back("a_home_shots");
        if (away.shots - home.shots >= 2) out.push_back("a_away_shots");
        if (home.possession > 1.4 * away.possession && m.score[0] <= m.score[1]) out.push_back("a_local");
        if (away.possession > 1.4 * home.possession) out.push_back("a_away");
        if (m.score[0] == 0 && m.score[1] == 0) out.push_back("a_draw");
    }
    const bool keeper = m.is_keeper(holder);
    if (closest > 6.0 && !keeper) out.push_back("a_space");
    if (now - received > 2.0 && !keeper) out.push_back("a_touch");
    return out;
}

// A ladder of steps: one that requests a line ends the tick. Where pick() refuses, many steps fall
// through to the next, while the loose-ball and danger steps end the tick either way.
void Broadcast::tick(Audio& s, const Match& m) {
    const double now = s.speak_clock;
    // 1. Pacing.
    if (now < next_scan || m.finished || m.penalty || m.shootout) return;
    next_scan = now + 0.09;
    // 2. Lapsed goal, card and save lines.
    if (now > until) coda.clear(), scorer.clear(), reaction.clear();
    // 3. Only an idle narrator.
    if (s.next || (s.narrator && s.narrator->playing())) return;
    const double silence = s.silent_for;
    // 4. Goal follow-ups: a recorded name, then the coda, then a surname line.
    if (starts(scorer, "scorer@")) {
        if (silence > 0.15) s.request(scorer, 3);
        // Returns even while waiting for the pause, so no other line can slip in before the name.
        return;
    }
    if (!coda.empty()) {
        if (silence > 0.22) s.request(coda, 3);
        return;
    }
    if (!scorer.empty() && silence > 0.15) {
        s.request(scorer, 3);
        return;
    }
    // 5. Stoppages and set pieces.
    if (m.freeze > 0.0 || !m.restart_type.empty()) return;
    const bool kicking = m.windup.has_value();
    const bool has_holder = m.owner >= 0 && m.owner < int(m.players.size());
    // 6. Back to play after the first sponsor read.
    if (s.handoff) {
        // Waits for a short pause, then has until 2.0 s of silence to name the holder; after that
        // the handoff is dropped and the normal steps resume.
        if (silence < 0.32) return;
        if (silence > 2.0) {
            s.handoff = false;
        } else if (has_holder && !kicking && std::fabs(m.ball.x) < 0.54 * m.w) {
            const std::string key = identify(m, m.owner, "touch");
            if (!key.empty() && pick(s, {key})) return;
        }
    }
    // 7. The analyst answers the question.
    if (now - last_question < 4.7 && silence > 0.3 && std::fabs(m.ball.x) < 0.52 * m.w && !kicking) {
        for (const auto& qa : ANSWERS) {
            if (reaction == qa[1] && pick(s, {reaction})) return;
        }
    }
    // 8. A loose ball fought over.
    if (!has_holder) {
        const bool flying = passed_by >= 0;
        if (!flying && length(m.vel) < 7.0 && silence > 1.15 && m.free_time > 0.42) {
            const int a = m.nearest(0, m.ball), b = m.nearest(1, m.ball);
            const bool close_a = a >= 0 && a < int(m.players.size()) && dist(m.players[size_t(a)].p, m.ball) <= 3.0;
            const bool close_b = b >= 0 && b < int(m.players.size()) && dist(m.players[size_t(b)].p, m.ball) <= 3.0;
            if (close_a && close_b) pick(s, {"duel"});
        }
        return;
    }
    // 9. The holder's situation.
    const PlayerState& me = m.players[size_t(m.owner)];
    const int side = m.side(m.owner);
    const double dir = m.sign_for(side);
    const double progress = dir * me.p.x / m.w;
    const double advance = dir * me.v.x;
    const double width = std::fabs(me.p.y) / m.h;
    const bool run = advance > 4.0;
    // At progress 0.45 a player advancing at 4.5 is danger and one standing still is not; above
    // 0.61 speed no longer matters.
    const bool danger = progress > 0.61 || (run && progress > 0.4);
    const bool counter = now - regained < 3.7 && dir * (me.p.x - regained_at) > 0.17 * m.w;
    const bool recent = now - received < 1.35;
    const std::string name = identify(m, m.owner, "touch");
    // 10. A recorded name call.
    if (now - last_name > 3.2 && now - received > 0.08 && (recent || now - last_name > 6.0) && silence > 0.34 &&
        !kicking && progress < 0.8 && starts(name, "touch@") && reaction.empty()) {
        if (pick(s, {name})) return;
    }
    // 11.
    const std::string touch = (now - last_name > 4.5 && (recent || !m.is_keeper(m.owner))) ? name : "";
    // 12.
    if (silence < (danger ? 0.34 : 0.54)) return;
    // 13. Danger: each choice falls to the next only when its own condition fails.
    if (danger) {
        // Staying silent this close to goal or during a windup leaves the narrator free for what
        // follows.
        if (kicking || progress > 0.84) return;
        if (width < 0.42 && progress > 0.67 && me.face.x * dir > 0.3) {
            pick(s, {"edge"});
        } else if (counter) {
            pick(s, {"breakaway"});
        } else if (advance > 1.2) {
            pick(s, run ? std::vector<std::string>{"near", "run"} : std::vector<std::string>{"near"});
        } else {
            pick(s, {touch});
        }
        return;
    }
    // 14-20.
    if (!reaction.empty() && progress < 0.36 && pick(s, {reaction})) return;
    if (now - switched < 1.45 && pick(s, {"switch_field"})) return;
    if (counter && run && pick(s, {"breakaway"})) return;
    if (now - regained < 0.88 && pick(s, {"steal"})) return;
    if (now - wall < 2.0 && now - last_analysis > 5.0 && pick(s, {"a_return"})) return;
    const int minute = m.minute();
    const int diff = m.score[0] - m.score[1];
    if (((m.half == 1 && minute >= 82) || (m.half == 3 && minute >= 116)) && progress < 0.25 &&
        now - last_analysis > 7.0 && std::abs(diff) <= 1) {
        if (pick(s, {diff == 0 ? "a_few" : "a_last"})) return;
    }
    // The key holds one digit per side, 2-1 being "score21", so ten goals or more cannot be
    // expressed.
    if (progress < 0.29 && now - last_score > 21.0 && m.score[0] <= 9 && m.score[1] <= 9) {
        if (pick(s, {"score" + std::to_string(m.score[0]) + std::to_string(m.score[1])})) return;
    }
    // 21. Calm: a question, or analysis.
    const bool calm = progress < 0.22 && !(progress > -0.18 && run);
    if (calm && now - last_analysis > 7.0 && now > 5.0 && silence > 0.64) {
        if (now - last_question > 34.0 && progress < 0.08 && now - received > 0.46 && minute >= 5) {
            std::vector<std::string> asks;
            auto rain = s.played.find("a_rain");
            if (m.rainy && (rain == s.played.end() || now - rain->second.at > 23.0)) asks.push_back("ask_rain");
            if (m.stats[0].shots + m.stats[1].shots == 0) asks.push_back("ask_finish");
            if (diff == 0) asks.push_back("ask_draw");
            if (pick(s, asks)) return;
        }
        if (pick(s, analysis(m, now, counter))) return;
    }
    // 22.
    if (silence < 0.78) return;
    // 23. Club and flank.
    const int club = club_index(side);
    // last_club starts at -8, so the first club call can come once the clock passes 7, and only
    // while progress is negative.
    const std::string team = (club >= 0 && now - last_club > 15.0 && progress < 0) ? "team" + std::to_string(club) + "_" : "";
    const std::string flank_key = (recent && width > 0.55) ? (me.p.y * dir < 0 ? "side_l" : "side_r") : "";
    if (pick(s, {team, touch, flank_key, run ? "run" : ""})) return;
    // 24-26.
    if (silence < 1.55) return;
    if (progress < -0.25 && pick(s, {"restart_build"})) return;
    if (silence > 2.1) {
        if (diff == 0 && minute > 12 && pick(s, {"balanced"})) return;
        pick(s, {"noise"});
    }
}

}  // namespace zarvo
