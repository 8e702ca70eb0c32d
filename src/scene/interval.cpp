// The recorder of the match and its goal clips, the goal scene and the quick replay's timing.
#include "scene/interval.h"

#include <algorithm>
#include <cmath>

#include "scene/field.h"

namespace zarvo {

namespace {

bool has_goal_banner(const Match& m) {
    return m.banner.find("¡GOL!") != std::string::npos;
}

// With position 0, rfind tests just the start of s instead of searching all of it.
bool starts_with(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

double plane_distance(Vec2 a, Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

BallSample sample_of(Vec2 ball, double height, double time) {
    return {{float(ball.x), float(ball.y)}, float(height), time};
}

}  // namespace

// The order of the tests matters: a goal to 1-0 also has margin 1 but is caught earlier as
// "ht_open". A goal to 1-1 gives "ht_equal", and one that still leaves its side 1-2 down gives
// "ht_less".
std::string goal_key(int margin, int total, bool penalty, bool own) {
    if (own) return "ht_own";
    if (penalty) return "ht_pen";
    if (total == 1) return "ht_open";
    if (margin == 0) return "ht_equal";
    if (margin == 1) return "ht_again";
    if (margin > 1) return "ht_more";
    return "ht_less";
}

Interval::Interval() = default;
Interval::~Interval() = default;

// More than a read: it also removes frames older than WINDOW from `history` and keeps their arrays
// in `spare_`, so in steady play a new frame can reuse them instead of allocating.
ReplayFrame Interval::snapshot(const Match& m) {
    // Frames older than the window go; the last one's arrays carry the new frame.
    size_t drop = 0;
    while (drop < history.size() && history[drop].time < elapsed - WINDOW) ++drop;
    if (drop > 0) {
        for (size_t i = 0; i < drop; ++i) spare_.push_back(std::move(history[i]));
        history.erase(history.begin(), history.begin() + std::ptrdiff_t(drop));
    }
    ReplayFrame f;
    if (!spare_.empty()) {
        // A recycled frame still holds its old values, so every field of ReplayFrame has to be
        // written below; a new field left unset here would carry stale data into the replay.
        f = std::move(spare_.back());
        spare_.pop_back();
    }
    const size_t players = m.players.size();
    f.data.resize(players * STRIDE);
    f.saves.clear();
    for (size_t i = 0; i < players; ++i) {
        const PlayerState& p = m.players[i];
        // The slot order must match the list at ReplayFrame::data, and the number of slots STRIDE;
        // player 2 starts at index 30.
        double* d = &f.data[i * STRIDE];
        d[0] = p.p.x;
        d[1] = p.p.y;
        d[2] = p.v.x;
        d[3] = p.v.y;
        d[4] = std::atan2(p.face.y, p.face.x);
        d[5] = p.gait;
        d[6] = p.kick;
        d[7] = p.slide;
        d[8] = p.throw_;
        d[9] = p.dive;
        d[10] = p.dive_dir;
        d[11] = p.down;
        d[12] = double(p.fall);
        d[13] = p.fall_side;
        d[14] = double(p.cards);
        if (p.save) f.saves.emplace_back(int(i), *p.save);
    }
    f.time = elapsed;
    f.ball = m.ball;
    f.height = m.height;
    f.owner = m.owner;
    f.last = m.last;
    f.penalty = m.penalty;
    f.active = m.active;
    f.side = m.pen_side;
    return f;
}

void Interval::discard_history() {
    for (ReplayFrame& f : history) spare_.push_back(std::move(f));
    history.clear();
    motion.clear();
}

void Interval::record(ReplayGame& game, double dt) {
    if (!game.sim) return;
    const Match& m = *game.sim;
    // A negative or NaN step would turn the clock back or spoil it, and the window's time
    // comparisons rely on it.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    // 1. Without a recorder only the net hit of a goal is tracked.
    if (!m.interval_enabled || m.shootout) {
        const bool goal_stop = m.freeze > 0 && starts_with(m.banner, m.shootout ? "¡Gol de penal!" : "¡GOL!");
        if (goal_stop) {
            // The hit is predicted on the first tick of the stoppage, from the last ball before it
            // (time 0) and the present one (time dt); later ticks only age it.
            if (!short_hit) {
                std::vector<BallSample> samples;
                if (last_ball) samples.push_back(*last_ball);
                samples.push_back(sample_of(m.ball, m.height, last_ball ? dt : 0.0));
                short_hit = GoalNet::collision(m, samples);
                hit_age = 0;
            } else {
                hit_age += dt;
            }
        } else {
            short_hit.reset();
            last_ball = sample_of(m.ball, m.height, 0.0);
        }
        return;
    }
    // 2-3. The clock; a duel records once per applied packet.
    elapsed += dt;
    if (game.mode == "online") {
        // The clock has already advanced, so the frame of the next new packet still gets the full
        // time passed.
        if (game.last_seq == packet) return;
        packet = game.last_seq;
    }
    // 4. A goal.
    const int total = m.score[0] + m.score[1];
    const bool goal = total > seen && m.goal_team >= 0 && has_goal_banner(m);
    seen = total;
    if (!goal) {
        // 5-7. A stoppage breaks the window; play resumed forgets the last goal; 30 a second.
        if (m.freeze > 0 || m.finished) {
            // This path returns before `latest` is reset, which keeps the clip available to
            // goal_scene() and show_quick() during the stoppage.
            discard_history();
            return;
        }
        latest.reset();
        // EPS lets two ticks of 1/60 s pass as a full step even if their sum rounds to just under
        // 1/30. A goal frame skips this limit.
        if (!history.empty() && elapsed - history.back().time < STEP - EPS) return;
    }
    // 8. A gap or a jump of the ball breaks the window.
    if (!history.empty() && (elapsed - history.back().time > BREAK_GAP ||
                             plane_distance(m.ball, history.back().ball) > BREAK_JUMP))
        discard_history();
    // 9-10.
    history.push_back(snapshot(m));
    // Must follow the push, because the clip and its net prediction take the goal frame from the
    // end of `history`.
    if (goal) make_clip(game);
}

void Interval::make_clip(ReplayGame& game) {
    const Match& m = *game.sim;
    auto clip = std::make_shared<GoalClip>();
    const int s = m.goal_team == 1 ? 1 : 0;
    const int players = int(m.players.size());
    const bool toucher = m.last >= 0 && m.last < players;
    const bool own = m.last < 0 || (toucher && m.side(m.last) != s);
    clip->team = s;
    clip->score = m.score;
    clip->ordinal = m.score[0] + m.score[1];
    if (own) {
        clip->author = OWN_GOAL;
    } else if (toucher && m.n > 0) {
        const std::vector<PlayerRecord>* list = s == 0 ? game.squad : game.visitors;
        // Place within the side's own sheet: with n = 5, last = 7 becomes 2. If the sheet is null
        // or too short, the author stays empty.
        const int place = ((m.last % m.n) + m.n) % m.n;
        if (list && place < int(list->size())) clip->author = (*list)[size_t(place)].name;
    }
    clip->lineup.reserve(size_t(players));
    for (int i = 0; i < players; ++i) {
        const PlayerState& p = m.players[size_t(i)];
        clip->lineup.push_back({p.identity.value_or(i), p.num});
    }
    // The shot: the last pair in which the ball went loose from a player or a penalty spot.
    const std::vector<ReplayFrame>& F = history;
    // Runs from the newest pair backwards, so the first match is the last shot. Four frames give j
    // = 3, 2, 1; with fewer than two the body doesn't run and `impact` stays −1.
    for (size_t j = F.size(); j-- > 1;) {
        const ReplayFrame& later = F[j];
        const ReplayFrame& earlier = F[j - 1];
        if (later.owner != -1) continue;
        bool struck = earlier.owner != -1;
        if (!struck && earlier.penalty) {
            // A penalty kick can have no owner in either frame, so it is found by movement: under
            // 5 cm in the step before, over 5 cm in this one. Without an earlier step the ball
            // counts as still.
            const double before = j >= 2 ? plane_distance(F[j - 2].ball, earlier.ball) : 0.0;
            struck = plane_distance(earlier.ball, later.ball) > 0.05 && before < 0.05;
        }
        if (struck) {
            clip->impact = later.time;
            break;
        }
    }
    bool penalty = false;
    // The goal frame takes the penalty flag and active players of the frame before it. F refers to
    // `history`, so the change is seen through both and goes into the clip.
    if (F.size() >= 2 && F[F.size() - 2].penalty) {
        penalty = true;
        history.back().penalty = true;
        history.back().active = F[F.size() - 2].active;
    }
    clip->key = goal_key(m.score[size_t(s)] - m.score[size_t(1 - s)], clip->ordinal, penalty, own);
    clip->minute = std::max(1, m.minute());
    clip->half = m.half;
    std::vector<BallSample> samples;
    // Has to run before `history` is moved into the clip below. A lone goal frame gives
    // collision() a single sample.
    for (size_t i = F.size() >= 2 ? F.size() - 2 : 0; i < F.size(); ++i)
        samples.push_back(sample_of(F[i].ball, F[i].height, F[i].time));
    clip->net = GoalNet::collision(m, samples);
    // The window and its poses go to the clip; their spare arrays stay for the next window.
    clip->frames = std::move(history);
    clip->motion.frames = std::move(motion.frames);
    history = {};
    motion.frames = {};
    motion.clear();
    // Both lists share the one clip, so poses that goal_scene() later adds through `latest` also
    // reach the entry in `clips`.
    latest = clip;
    if (clip->half == 0) clips.push_back(clip);
}

// Poses are stamped with `elapsed`, the same clock as the frames, so that the two line up in a
// clip.
void Interval::record_pose(ReplayGame& game) {
    if (!game.sim || !game.field || history.empty() || game.sim->freeze > 0 || game.sim->shootout) return;
    motion.record(*game.field, elapsed, WINDOW);
}

void Interval::goal_scene(ReplayGame& game) {
    if (!game.sim || !game.field) return;
    const Match& m = *game.sim;
    Field& field = *game.field;
    const double celebration = field.joy.scorer >= 0 ? double(field.joy.time) : m.goal_duration() - m.freeze;
    const double t = short_hit ? hit_age : std::max(0.0, celebration);
    const NetHit* hit = short_hit ? &*short_hit : latest ? &latest->net : nullptr;
    if (!hit) {
        field.celebrate();
        return;
    }
    // Comes before the camera code, which aims at the ball position set here.
    field.goal_net.animate(field, *hit, t);
    // The clip's poses run on past the goal, so its start is not trimmed.
    if (!short_hit && latest && t < 0.75 && !latest->frames.empty())
        latest->motion.record(field, latest->frames.back().time + t, WINDOW + 0.85);
    // The close-up ends after 0.64 s in ordinary play; in a shoot-out it holds for as long as
    // there is a hit to show.
    if (!(t < 0.64 || m.shootout) || !field.camera || hit->empty()) {
        field.celebrate();
        return;
    }
    // The net close-up from the far side of the goal's centre line.
    const float d = float(hit->side);
    const float side = hit->hit.z >= 0 ? 1.0f : -1.0f;
    const float scale = m.n == 5 ? 0.74f : 1.0f;
    const Vec3 goal{hit->width * d, hit->bar * 0.46f, 0};
    // The camera creeps in from 8.1 to 7.46 before scaling, then stands still in a longer
    // shoot-out close-up.
    const float near = 8.1f - float(std::min(t, 0.64));
    field.camera->position = goal + Vec3{-d * near, 1.68f, -side * d * 5.7f} * scale;
    const Vec3 ball = field.pelota ? field.pelota->position : goal;
    field.camera->look_at(lerp(goal, ball, 0.56f));
}

// A clip of 2 s gets 2.5 s, while a full window of 4.15 s would need 5.19 and is cut to 2.8. Fewer
// than three frames give 0, which show_quick() rejects.
double Interval::quick_span(const GoalClip& clip) {
    if (clip.frames.size() < 3) return 0;
    return std::min(QUICK_TIME, (clip.frames.back().time - clip.frames.front().time) * 1.25);
}

bool Interval::show_quick(ReplayGame& game, double dt) {
    if (!game.sim) return false;
    const Match& m = *game.sim;
    if (!latest || m.freeze <= 0 || !has_goal_banner(m) || latest->frames.size() < 3) {
        end_quick(game);
        return false;
    }
    const double span = quick_span(*latest);
    // The replay takes up the last `span` seconds of the stoppage; before that, false tells the
    // caller that nothing was drawn.
    if (span < BREAK_GAP || m.freeze > span) return false;
    if (!quick) {
        quick = true;
        // A reference of its own, so the clip shown doesn't depend on `latest` staying set.
        current = latest;
        shot_time = latest->impact;
        kicked = false;
        if (game.clear_inputs) game.clear_inputs();
        if (game.clear_hits) game.clear_hits();
    }
    // Driven by the stoppage left, not by dt: with a span of 2.8, freeze 2.8 gives 0 and freeze
    // 0.7 gives 0.75.
    progress = std::clamp(1 - m.freeze / span, 0.0, 1.0);
    render_clip(game, dt, QUICK_SLOT);
    return true;
}

// Does nothing unless a quick replay runs, so show_quick() can call it on every frame without one.
// restore() goes first, while `current` and `playback` are still set.
void Interval::end_quick(ReplayGame& game) {
    if (!quick) return;
    restore(game);
    quick = false;
    current.reset();
    playback.reset();
    progress = 0;
    if (game.clear_hits) game.clear_hits();
    if (game.clear_inputs) game.clear_inputs();
}

// Counts capacities instead of sizes, since recycled arrays keep their memory after being cleared.
size_t Interval::window_bytes() const {
    size_t total = (history.capacity() + spare_.capacity()) * sizeof(ReplayFrame) + motion.bytes();
    auto add = [&total](const ReplayFrame& f) {
        total += f.data.capacity() * sizeof(double) + f.saves.capacity() * sizeof(f.saves[0]);
    };
    for (const ReplayFrame& f : history) add(f);
    for (const ReplayFrame& f : spare_) add(f);
    return total;
}

size_t Interval::clip_bytes(const GoalClip& clip) {
    size_t total = sizeof(GoalClip) + clip.frames.capacity() * sizeof(ReplayFrame) + clip.motion.bytes() +
                   clip.lineup.capacity() * sizeof(clip.lineup[0]);
    for (const ReplayFrame& f : clip.frames)
        total += f.data.capacity() * sizeof(double) + f.saves.capacity() * sizeof(f.saves[0]);
    return total;
}

}  // namespace zarvo
