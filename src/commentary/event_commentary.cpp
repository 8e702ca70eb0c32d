// Match events into tones, crowd swells and commentary requests; the goal cry and its
// coda; the staged card lines; the half-time and skip-goal hooks.
#include <algorithm>
#include <cmath>

#include "commentary/broadcast.h"
#include "commentary/sound.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {

namespace {
bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool starts(const std::string& s, const char* part) { return s.rfind(part, 0) == 0; }
}  // namespace

// The order of the steps matters. The booth observes a new event before the later branches read
// its reaction and scorer, and a change of m.sound_seq is handled once because seq is then brought
// up to it.
void Audio::action(const Match& m) {
    const bool fresh = m.sound_seq != seq;
    // 1. Name-call upkeep.
    if (booth && next && starts(next->key, "touch@")) {
        // A queued name call is checked again on each call. During a freeze or a penalty the
        // carrier becomes empty, which matches no key, so the cue is dropped below.
        live_carrier = (m.freeze <= 0.0 && !m.penalty) ? booth->identify(m, m.owner, "touch") : "";
        if (next->key != live_carrier) next.reset();
    } else if (booth && m.owner >= 0 && narrator && !narrator->playing()) {
        // Kept current while nothing is being said, because update_narrator discards a touch@ cue
        // whose key differs from live_carrier.
        live_carrier = booth->identify(m, m.owner, "touch");
    } else {
        live_carrier.clear();
    }
    // 2. A ball still loose after a parry.
    if (loose_after >= 0.0) {
        // An owner, a freeze or any new event ends the wait. A parry at clock 40.0 sets 41.02, and
        // the line is requested only if the ball is still free by then.
        if (m.owner >= 0 || m.freeze > 0.0 || fresh) {
            loose_after = -1.0;
        } else if (speak_clock >= loose_after) {
            loose_after = -1.0;
            request("loose", 3);
        }
    }
    // 3. The director.
    if (booth && narrate && enabled && live) {
        // The event text is passed only on the call that first sees it; otherwise the booth gets
        // an empty string, so one event is not observed twice.
        booth->observe(m, speak_clock, fresh ? m.sound_event : std::string());
        if (!fresh) {
            offer_first(m);
            if (booth) booth->tick(*this, m);
        }
    }
    // 4. Between events: the card lines.
    if (!fresh) {
        call_booking(m);
        return;
    }
    // 5. A new event.
    seq = m.sound_seq;
    // Rewinds the staged card lines, so a later booking starts again from its first line.
    booking_step = 0;
    const std::string& e = m.sound_event;
    if (starts(e, "stop:")) {
        const std::string banner = e.substr(5);
        if (m.booking) {
            play(2080);
            // A booking is decided before the banner text is read. A penalty outranks a faked fall
            // here, and call_booking adds the card lines later in the freeze.
            request(m.booking->pen ? "pen" : m.booking->fake ? "card_claim" : "card_foul", 5);
        } else if (has(banner, "GOL") || has(banner, "Gol de penal")) {
            crowd_rise();
            if (has(banner, "Gol de penal")) {
                request("pen_goal", 6);
            } else {
                goal_call(m);
            }
        } else if (has(banner, "Penal atajado")) {
            request("save_pen", 5);
        } else if (has(banner, "Penal fallado")) {
            request("miss", 5);
        } else if (has(banner, "Simulación")) {
            play(2080);
            request(has(banner, "Roja") ? "red" : "fake", 5);
        } else if (has(banner, "Penal") || has(banner, "Tiro libre")) {
            // The plain "Penal" test has to follow the saved, missed and scored cases, since
            // "Penal atajado" and "Penal fallado" contain the same word and would be announced as
            // a new penalty.
            play(2080);
            request(has(banner, "Penal")      ? "pen"
                    : has(banner, "Roja")     ? "red"
                    : has(banner, "Amarilla") ? "yellow"
                                              : "foul",
                    5);
        } else if (has(banner, "Córner")) {
            request("corner", 3);
        } else if (has(banner, "Saque de arco")) {
            request("goal_kick", 3);
        } else if (has(banner, "banda")) {
            request("out", 1);
        } else if (has(banner, "Fuera de juego")) {
            play(2080);
            request("offside", 4);
        }
        return;
    }
    if (e == "low" || e == "high" || e == "catch" || e == "parry" || e == "wood" || e == "save_pen") {
        play(235);
        swell = 1.15;
        // These event names double as bank keys, so a new one added to the condition also needs a
        // row in the bank or request drops it.
        request(e, 5);
        if (e == "parry") loose_after = speak_clock + 1.02;
    } else if (e == "play" || e == "clean") {
        request(e, 4);
    } else if (e == "spot") {
        request("spot", 3);
    } else if (e == "shoot" || e == "finesse") {
        play(94);
        swell = 0.85;
        // In a penalty the tone and the swell remain but no shot line is asked for.
        if (!m.penalty) request(e == "finesse" ? "curve" : "shot", 4);
    } else if (e == "cross" || e == "Córner") {
        play(265);
        request("cross", 3);
    } else if (e == "through") {
        play(160);
        request("through", 3);
    } else if (e == "pass") {
        // The tone has already played; only the spoken line gives way to a pending reaction or
        // scorer.
        play(160);
        // The pass rule: the first that applies.
        if (booth && (!booth->reaction.empty() || !booth->scorer.empty()) && speak_clock < booth->until) return;
        if (booth && booth->streak >= 3 && speak_clock - booth->last_analysis > 8.0 &&
            std::fabs(m.ball.x) < 0.24 * m.w) {
            // The branch is settled by the conditions and not by whether request accepts the line,
            // so a refused "chain" does not fall through to "wide" or "pass".
            request("chain", 2);
        } else if (m.receiver >= 0 && m.receiver < int(m.players.size()) &&
                   std::fabs(m.players[size_t(m.receiver)].p.y) > 0.59 * m.h) {
            request("wide", 2);
        } else if (rng.randf() < 0.29 && std::fabs(m.ball.x) < 0.35 * m.w) {
            request("pass", 1);
        }
    } else {
        play(160);
        if (e != "Saque de centro") request("restart", 1);
    }
}

// Chooses a cry and a follow-up line from the score, which must already include this goal. The cry
// goes out through request, while the follow-up is left in booth->coda.
void Audio::goal_call(const Match& m) {
    // Falls back to the side of the last player on the ball, then to side 0, so the score lookups
    // below have a usable index.
    const int side = m.goal_team >= 0 ? m.goal_team : (m.last >= 0 && m.last < int(m.players.size()) ? m.side(m.last) : 0);
    const int margin = m.score[size_t(side)] - m.score[size_t(1 - side)];
    const bool first = m.score[0] + m.score[1] == 1;
    const bool decisive = m.dramatic_goal();
    const int personal = m.goal_ordinal;
    const bool special =
        booth && (booth->reaction == "a_curve" || booth->reaction == "a_long" || booth->reaction == "a_rebound");
    std::vector<std::string> preferred = first ? std::vector<std::string>{"hold", "climb", "double"}
                                               : std::vector<std::string>{"wave", "triple", "answer"};
    // Each later test overwrites the list, so the strongest is last: a decisive goal beats a
    // personal second or third, which beats a level score, which beats a special strike.
    if (special) preferred = {"strike", "climb", "wave"};
    if (margin == 0) preferred = {"double", "triple", "wave"};
    if (personal == 2 || personal == 3) preferred = {"triple", "answer", "wave"};
    if (decisive) preferred = {"finish", "wave", "double"};
    auto recent = [&](const std::string& style) {
        return std::find(recent_songs.begin(), recent_songs.end(), style) != recent_songs.end();
    };
    std::vector<std::string> candidates;
    for (const auto& st : preferred) {
        if (!recent(st)) candidates.push_back(st);
    }
    // Reached when all three preferred styles are among the last three used. "finish" and "strike"
    // stay reserved for the goals they describe.
    if (candidates.empty()) {
        for (const char* st : SONGS) {
            const std::string style = st;
            if (recent(style) || (style == "finish" && !decisive) || (style == "strike" && !special)) continue;
            candidates.push_back(style);
        }
    }
    std::string style = "wave";
    if (!candidates.empty()) {
        style = candidates[size_t(rng.randi_range(0, int64_t(candidates.size()) - 1))];
        // A decisive goal takes "finish" whenever it was not used recently, whatever the draw
        // gave.
        if (decisive && std::find(candidates.begin(), candidates.end(), "finish") != candidates.end()) style = "finish";
    }
    recent_songs.push_back(style);
    while (recent_songs.size() > 3) recent_songs.pop_front();
    if (booth) {
        const std::string club = booth->club_call(side);
        // Margin is seen from the scoring side after the goal: 1-1 gives draw_level, 2-1 in_front,
        // 3-1 more, and 1-3 reduce.
        std::string coda = first ? "opener" : margin == 0 ? "draw_level" : margin == 1 ? "in_front" : margin > 1 ? "more" : "reduce";
        if (decisive) {
            coda = margin == 0 ? "late_draw" : "late_lead";
        } else if (personal == 3) {
            coda = "treble";
        } else if (personal == 2) {
            // A second goal that makes it 2-1 is therefore called "brace" and not "in_front",
            // unless it is decisive.
            coda = "brace";
        } else if (!club.empty() && club != recent_coda && (first || (margin > 1 && rng.randf() < 0.65))) {
            coda = club;
        }
        recent_coda = coda;
        booth->coda = coda;
    }
    request("song_" + style, 6);
}

void Audio::call_booking(const Match& m) {
    if (!m.booking || m.freeze <= 0.0 || !live || !enabled || !narrate) return;
    if (narrator->playing() || next || silent_for < 0.095) return;
    const BookingRecord& b = *m.booking;
    // Time since the card was drawn, negative before that. With length 5.0, freeze 3.0 and draw
    // 1.2, t is 0.8.
    const double t = b.length - m.freeze - b.draw;
    if (b.mode == Rules::SECOND_YELLOW && t >= b.span + 0.55) {
        if (booking_step < 2) request("card_out", 5);
        // The step advances whether or not request took the line, so each stage is tried once.
        booking_step = 2;
    } else if (booking_step == 0 && t >= 0.26 * b.span) {
        std::string line = b.fake ? "fake" : b.pen ? "card_pen" : "yellow";
        if (b.mode == Rules::SECOND_YELLOW) line = b.fake ? "card_dive_again" : "card_second";
        if (b.mode == Rules::DIRECT_RED) line = "card_violent";
        request(line, 5);
        booking_step = 1;
    }
}

void Audio::intermission() {
    skip_goal();
    loose_after = -1.0;
    // Effects are stopped before the tone is started, so the stop cannot fall on the new tone.
    stop_effects();
    play(2080);
}

void Audio::report(const std::string& key) {
    if (!live || !enabled || !narrate || !bank_lines(key) || (narrator && narrator->playing())) return;
    // The pending cue keeps its chosen line and its load.
    if (background_voice && next && next->key == key) return;
    // Goes straight to deliver, past the rank, rest and goal-line rules of request.
    deliver(key, 3);
}

void Audio::skip_goal() {
    sponsored = false;
    handoff = false;
    // Empty scorer and coda strings also lift the hold that request places on lower ranks.
    if (booth) booth->scorer.clear(), booth->coda.clear(), booth->reaction.clear();
    next.reset();
    if (narrator) narrator->stop();
    if (supporters) supporters->stop();
    swell = 0.0;
    cheer_until = 0.0;
    until = 0.0;
    caption.clear();
}

}  // namespace zarvo
