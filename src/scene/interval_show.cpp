// The playback side of the Interval: a goal clip sampled into a puppet match that the
// scene draws in place of the live one, the replay camera, and the half-time show.
#include <algorithm>
#include <cmath>
#include <string>

#include "figures/figure_builder.h"
#include "scene/field.h"
#include "scene/interval.h"

namespace zarvo {

namespace {

// Ends bit for bit: a at u = 0, b at u = 1.
double mix(double a, double b, double u) {
    if (u <= 0) return a;
    if (u >= 1) return b;
    return a * (1 - u) + b * u;
}

Vec2 mix2(Vec2 a, Vec2 b, double u) {
    return {mix(a.x, b.x, u), mix(a.y, b.y, u)};
}

// Brings an angle into -π up to π. fmod keeps the sign of its input, hence the added turn for
// negatives: 270° becomes 450°, then 90°, then -90°.
double wrap_pi(double a) {
    a = std::fmod(a + M_PI, 2 * M_PI);
    if (a < 0) a += 2 * M_PI;
    return a - M_PI;
}

// The same wrap for a phase whose full cycle is 1: a step of -0.8 becomes 0.2, the short way
// round.
double wrap_half(double a) {
    a = std::fmod(a + 0.5, 1.0);
    if (a < 0) a += 1.0;
    return a - 0.5;
}

// The pointer leads into the frame's own list, so it lasts no longer than the frame. Null means
// player i has no save in that frame.
const SaveRecord* save_of(const ReplayFrame& f, int i) {
    for (const auto& [who, save] : f.saves)
        if (who == i) return &save;
    return nullptr;
}

}  // namespace

std::string Interval::headline(const Match& m) {
    if (m.score[0] == 0 && m.score[1] == 0) return "ht_nil";
    if (m.score[0] == m.score[1]) return "ht_tied";
    return m.score[0] > m.score[1] ? "ht_home" : "ht_away";
}

// The order of the tests is the ranking. A home side 1-2 down with 62 % of the ball gets
// "a_ht_home", although the margin alone would give "a_ht_close". Needs possession, which tick
// works out as the show opens.
std::string Interval::analysis_key(const Match& m) const {
    const int margin = m.score[0] - m.score[1];
    const int goals = m.score[0] + m.score[1];
    if (goals == 0) return m.stats[0].shots == 0 && m.stats[1].shots == 0 ? "a_ht_quiet" : "a_ht_nil";
    if (possession >= 60 && margin < 0) return "a_ht_home";
    if (possession <= 40 && margin > 0) return "a_ht_away";
    if (goals >= 4) return "a_ht_goals";
    if (margin == 0) return "a_ht_draw";
    if (margin == 1 || margin == -1) return "a_ht_close";
    return "a_ht_clear";
}

// Derives stage, slot and count afresh from the match's remaining interval time on each call, so a
// long frame can skip a stage without leaving the show out of step.
void Interval::tick(ReplayGame& game) {
    if (!game.sim) return;
    const Match& m = *game.sim;
    if (!active) {
        // The show opens.
        end_quick(game);
        active = true;
        started = true;
        if (game.clear_inputs) game.clear_inputs();
        if (game.clear_hits) game.clear_hits();
        discard_history();
        latest.reset();
        if (game.audio) {
            game.audio->intermission();
            game.audio->set_seq(m.sound_seq);
        }
        const double a = m.stats[0].possession, b = m.stats[1].possession;
        // Home share in whole percent: 30 against 50 gives 37.5, rounded to 38. With no possession
        // on either side it is 50, which also avoids dividing by zero.
        possession = a + b > 0 ? int(std::lround(a * 100 / (a + b))) : 50;
        // No stage has an empty name, so this makes the comparison below report a change on the
        // opening tick.
        stage.clear();
        slot = -1;
        count = 0;
    }
    const double left = m.interval_left;
    const double t = m.interval_length() - left;
    std::string new_stage;
    int new_slot = -1, new_count = 0;
    // Tested from the end of the interval backwards: the countdown wins over the analysis, and the
    // analysis over any replay slot that would still be running.
    if (left <= Match::COUNTDOWN + EPS) {
        new_stage = "count";
        // With 2.4 s left the count is 3 and progress 0.6. EPS keeps a hair over 2.0 from still
        // reading as 3, and the clamp holds the count at 1 once the time has run out.
        new_count = std::clamp(int(std::ceil(left - EPS)), 1, 3);
        progress = std::clamp(new_count - left, 0.0, 1.0);
    } else if (left <= Match::COUNTDOWN + Match::HALF_ANALYSIS) {
        new_stage = "analysis";
        progress = 1 - (left - Match::COUNTDOWN) / Match::HALF_ANALYSIS;
    } else if (t >= Match::HALF_OPEN) {
        new_stage = "replay";
        // k counts highlight slots: 1.25 is slot 1, a quarter of the way through.
        const double k = (t - Match::HALF_OPEN) / Match::HIGHLIGHT_TIME;
        new_slot = int(std::floor(k));
        progress = k - std::floor(k);
    } else {
        new_stage = "start";
        progress = std::max(0.0, t / Match::HALF_OPEN);
    }
    progress = std::clamp(progress, 0.0, 1.0);
    if (new_stage != stage || new_slot != slot || new_count != count) stage_changed(game, new_stage, new_slot, new_count);
    // The stage's comment, once, while the narrator is silent and before 65 % of the stage.
    if (!comment.empty() && !called && progress > 0.06 && !(game.audio && game.audio->speaking())) {
        called = true;
        if (progress < 0.65 && game.audio) game.audio->report(comment);
    }
    // A narrator still busy at this point costs the stage its comment; it is marked as called so
    // that it can't come late.
    if (!comment.empty() && !called && progress >= 0.65) called = true;
    if (stage == "replay" && current && !cheering && progress > 0.92) {
        cheering = true;
        if (game.audio) game.audio->crowd_rise();
    }
}

// Stores the new stage first, then drops what belonged to the old one, so the once-only flags
// start afresh for each slot and each countdown digit. Dereferences game.sim, which tick has
// checked.
void Interval::stage_changed(ReplayGame& game, const std::string& new_stage, int new_slot, int new_count) {
    const Match& m = *game.sim;
    stage = new_stage;
    slot = new_slot;
    count = new_count;
    current.reset();
    called = cheering = kicked = false;
    // Negative means there is no kick to sound; render_clip tests for that.
    shot_time = -1;
    comment.clear();
    if (game.clear_hits) game.clear_hits();
    if (stage == "start") {
        comment = headline(m);
    } else if (stage == "analysis") {
        comment = analysis_key(m);
    } else if (stage == "replay") {
        // Slots count from 0 and ordinals from 1, so slot 0 takes the clip with ordinal 1. Without
        // a match current stays null and render draws the live match.
        for (const auto& c : clips) {
            if (c && c->ordinal == slot + 1) {
                current = c;
                break;
            }
        }
        if (current) {
            comment = current->key;
            shot_time = current->impact;
        }
    } else if (stage == "count") {
        if (count == 3) {
            if (game.clear_inputs) game.clear_inputs();
            if (game.audio) game.audio->skip_goal();
        }
        if (game.client_test && game.print) game.print("ZARVO_INTERVAL " + std::to_string(count));
        if (game.audio) game.audio->play(BEEP);
    }
}

// Puts the live figures back before dropping the clip's state. tick opens a new show whenever
// active is false, so it must not be called again for the same interval after this.
void Interval::finish(ReplayGame& game) {
    restore(game);
    active = false;
    stage.clear();
    comment.clear();
    slot = -1;
    count = 0;
    progress = 0;
    current.reset();
    clips.clear();
    playback.reset();
    if (game.clear_inputs) game.clear_inputs();
    if (game.clear_hits) game.clear_hits();
    if (game.audio) {
        game.audio->skip_goal();
        game.audio->play(WHISTLE);
        game.audio->request("half", 3);
    }
}

void Interval::side_pan(Field& field) {
    if (!field.camera || !field.sim) return;
    // Slides from x = -3 to x = 3 as progress goes from 0 to 1.
    field.camera->position = {float(6 * (progress - 0.5)), 5.4f, float(field.sim->h) * 0.94f};
    field.camera->look_at({0, 1.2f, 0});
}

void Interval::render(ReplayGame& game, double dt) {
    if (stage == "replay" && current) {
        render_clip(game, dt, slot);
        // render_clip resets shown to -1 through restore when it rejects the clip, so equality
        // here means the slot was handled and the live match must not be drawn over it.
        if (shown == slot) return;  // drawn
    }
    restore(game);
    if (!game.field) return;
    game.field->focus = {};
    game.field->update(dt);
    // Comes after the update, which places the broadcast camera itself. During the countdown that
    // camera is left as it stands.
    if (stage != "count") side_pan(*game.field);
}

// Turns slot progress into clip time. The clip plays up to phase cross, slightly fast at first and
// slower towards its end, then time runs on for up to 0.62 s past the last frame. A clip from 10 s
// to 14 s in an ordinary slot reads 14 at phase 0.855 and 14.62 at phase 1. The quick slot uses at
// most the last 2.31 s.
double Interval::clip_time(const GoalClip& clip, double phase, int slot) {
    if (clip.frames.empty()) return 0;
    const double first = clip.frames.front().time, end = clip.frames.back().time;
    const bool fast = slot == QUICK_SLOT;
    const double start = fast ? std::max(first, end - 2.31) : first;
    const double cross = fast ? 0.8 : 0.855;
    const double u = std::min(1.0, phase / cross);
    return start + (end - start) * u * (1.1 - 0.1 * u) + 0.62 * std::max(0.0, phase - cross) / (1 - cross);
}

// Writes the clip's state at time t into the playback match. False means nothing was written, and
// render_clip then goes back to the live match.
bool Interval::sample(double t) {
    if (!current || !playback || current->frames.empty()) return false;
    const std::vector<ReplayFrame>& F = current->frames;
    Match& m = *playback;
    const size_t players = m.players.size();
    // Needs frames in ascending time. For frames at 1.0, 1.1 and 1.2, t = 1.125 picks the last two
    // with u = 0.25. Before the first frame both ends are that frame; past the last one u clamps
    // to 1 and the final pose holds.
    auto it = std::lower_bound(F.begin(), F.end(), t, [](const ReplayFrame& f, double v) { return f.time < v; });
    const size_t ib = it == F.end() ? F.size() - 1 : size_t(it - F.begin());
    const size_t ia = ib == 0 ? 0 : ib - 1;
    const ReplayFrame& a = F[ia];
    const ReplayFrame& b = F[ib];
    // Both frames must hold STRIDE numbers for each player of this match, or the indexing below
    // would run past their ends.
    if (a.data.size() != players * STRIDE || b.data.size() != players * STRIDE) return false;
    const double span = std::max(EPS, b.time - a.time);
    const double u = std::clamp((t - a.time) / span, 0.0, 1.0);
    // Owner, flags and card counts can't be blended, so they come from the nearer frame.
    const ReplayFrame& near = u < 0.5 ? a : b;
    m.ball = mix2(a.ball, b.ball, u);
    m.height = mix(a.height, b.height, u);
    m.vel = {(b.ball.x - a.ball.x) / span, (b.ball.y - a.ball.y) / span};
    m.vz = 0;
    m.last = near.last;
    m.owner = near.owner;
    m.penalty = near.penalty;
    m.active = near.active;
    m.pen_side = near.side;
    for (size_t i = 0; i < players; ++i) {
        const double* da = &a.data[i * STRIDE];
        const double* db = &b.data[i * STRIDE];
        const double* dn = &near.data[i * STRIDE];
        PlayerState& p = m.players[i];
        p.p = {mix(da[0], db[0], u), mix(da[1], db[1], u)};
        p.v = {mix(da[2], db[2], u), mix(da[3], db[3], u)};
        // Turns the short way: from 170° to -170° the halfway heading is 180°, where a plain blend
        // would give 0°.
        const double angle = u <= 0 ? da[4] : u >= 1 ? db[4] : da[4] + wrap_pi(db[4] - da[4]) * u;
        p.face = {std::cos(angle), std::sin(angle)};
        if (u <= 0) {
            p.gait = da[5];
        } else if (u >= 1) {
            p.gait = db[5];
        } else {
            // From 0.9 to 0.1 the phase runs forward through 1: at u = 0.75 it is 1.05, stored as
            // 0.05.
            const double g = da[5] + u * wrap_half(db[5] - da[5]);
            p.gait = g - std::floor(g);
        }
        p.kick = mix(da[6], db[6], u);
        p.slide = mix(da[7], db[7], u);
        p.throw_ = mix(da[8], db[8], u);
        p.dive = mix(da[9], db[9], u);
        p.dive_dir = dn[10];
        p.down = mix(da[11], db[11], u);
        p.fall = int(dn[12]);
        p.fall_side = dn[13];
        p.cards = int(dn[14]);
        const SaveRecord* sn = save_of(near, int(i));
        if (sn) {
            p.save = *sn;
            const SaveRecord* sa = save_of(a, int(i));
            const SaveRecord* sb = save_of(b, int(i));
            // The save's clock is blended only between frames with the same result; otherwise the
            // nearer frame's time stands, so two different saves are not mixed.
            if (sa && sb && sa->result == sb->result) p.save->t = mix(sa->t, sb->t, u);
        } else {
            p.save.reset();
        }
    }
    return true;
}

// Makes the field's figures match the wanted identities. actors holds pairs of identity and shirt
// number; players beyond its end, or all of them when it is null, come from the match.
void Interval::lineup(Field& field, const Match& m, const std::vector<std::array<int64_t, 2>>* actors) {
    const size_t count = std::min(field.athletes.size(), m.players.size());
    for (size_t i = 0; i < count; ++i) {
        const bool given = actors && i < actors->size();
        const int64_t want = given ? (*actors)[i][0] : m.players[i].identity.value_or(int(i));
        const int number = given ? int((*actors)[i][1]) : m.players[i].num;
        // Only a differing identity rebuilds a figure, so a line-up already in place costs nothing
        // here.
        if (field.athletes[i].identity != want && field.athletes[i].root)
            FigureBuilder::replace_actor(field.host(), int(i), want, number);
    }
}

void Interval::restore(ReplayGame& game) {
    // -1 means the live match is already in place, which makes this cheap enough for render to
    // call on every frame without a clip.
    if (shown == -1) return;
    shown = -1;
    angle.clear();
    if (!game.field || !game.sim) return;
    Field& field = *game.field;
    field.sim = game.sim;
    lineup(field, *game.sim, nullptr);
    field.focus = {};
    // Otherwise the next update would measure the ball's roll from where the clip left it.
    field.last_pos = {float(game.sim->ball.x), float(game.sim->ball.y)};
    if (field.camera) field.camera->fov = 43;
    field.goal_net.clear();
}

void Interval::render_clip(ReplayGame& game, double dt, int for_slot) {
    if (!current || !game.sim) return;
    GoalClip& clip = *current;
    const Match& live = *game.sim;
    const bool first = shown != for_slot || !playback;
    if (first) {
        shown = for_slot;
        playback = std::make_unique<Match>();
        playback->setup(live.n, live.duration, live.diff, false, 0, false, 1);
        playback->half = clip.half;
        playback->rainy = live.rainy;
        playback->club_ids = live.club_ids;
        playback->score = clip.score;
        playback->interval_enabled = true;
        for (size_t i = 0; i < playback->players.size() && i < clip.lineup.size(); ++i) {
            playback->players[i].identity = clip.lineup[i][0];
            playback->players[i].num = int(clip.lineup[i][1]);
        }
        if (game.field) lineup(*game.field, *playback, &clip.lineup);
        previous_time = clip.frames.empty() ? 0 : clip.frames.front().time;
    }
    const double t = clip_time(clip, progress, for_slot);
    if (!sample(t)) {
        // A clip that doesn't fit the match is shown as a slot without one.
        restore(game);
        return;
    }
    if (!kicked && shot_time >= 0 && t >= shot_time) {
        kicked = true;
        // The kick sounds only if this frame passed it by at most 0.18 s; after a longer hitch it
        // stays silent, but still counts as done.
        if (t - shot_time <= 0.18 && game.audio) game.audio->play(KICK);
    }
    if (!game.field) {
        previous_time = t;
        return;
    }
    Field& field = *game.field;
    if (first) {
        // A new clip starts with ball and headings already in place, so the first frame neither
        // rolls the ball across from the live match nor turns the figures out of their old
        // headings.
        field.last_pos = {float(playback->ball.x), float(playback->ball.y)};
        for (size_t i = 0; i < field.athletes.size() && i < playback->players.size(); ++i) {
            ActorRecord& a = field.athletes[i];
            const Vec2 f = playback->players[i].face;
            if (a.root) a.root->rotation = Quat::axis_angle({0, 1, 0}, float(std::atan2(f.x, f.y)));
        }
    }
    const Vec3 focus = field.focus;
    const bool poses = clip.motion.seek(t);
    const Match* shown_match = field.sim;
    // The field borrows the playback match for this one update and gets its own match back
    // straight after. Focus is saved as well, because the update moves it.
    field.sim = playback.get();
    // Figures advance by clip time, not frame time, so their motion keeps the replay's pace. A
    // null motion makes the field pose them from the sampled players.
    field.update(first ? dt : std::max(0.0001, t - previous_time), poses ? &clip.motion : nullptr);
    field.sim = shown_match;
    field.focus = focus;
    // The net replays the ball's impact; before the goal frame it rests.
    field.goal_net.animate(field, clip.net, t - clip.frames.back().time);
    previous_time = t;
    camera(field, progress, first, dt);
}

void Interval::camera(Field& field, double phase, bool first, double dt) {
    if (!field.camera || !playback || !current) return;
    const Match& m = *playback;
    const GoalClip& clip = *current;
    const float d = float(m.sign_for(clip.team));
    const float scale = m.n == 5 ? 0.76f : 1.0f;
    // Odd and even ordinals are filmed from opposite sides.
    const float side = clip.ordinal % 2 == 1 ? 1.0f : -1.0f;
    const float p = float(phase);
    Vec3 target = field.pelota ? field.pelota->position : Vec3{float(m.ball.x), float(m.height), float(m.ball.y)};
    target.y = std::clamp(target.y * 0.65f, 0.68f, 2.8f);
    const Vec3 goal{float(m.w) * d, 1.1f, 0};
    const float reach = distance(target, goal);
    // Looks ahead of the ball towards the goal: 1.7 m at a reach of 10 m, never more than 2.2 m.
    const float lead = std::min(2.2f, 0.17f * reach);
    Vec3 focus = reach > 0 ? target + (goal - target) * (lead / reach) : target;
    const std::string label = shown == QUICK_SLOT ? FOLLOW : phase < 0.52 ? STAND : BOX;
    // Within one shot the focus eases, covering about 27 % of the gap in a 1/60 s frame; on a
    // change of shot it jumps, as a cut should.
    if (label == angle && !first) focus = previous_focus + (focus - previous_focus) * float(1 - std::exp(-19 * dt));
    angle = label;
    previous_focus = focus;
    field.focus = focus;
    Vec3 at;
    if (label == FOLLOW) {
        field.camera->fov = 47;
        at = focus + Vec3{-d * (9.2f - 2.1f * p), 5.2f - 0.85f * p, side * (10.8f - 1.4f * p)} * scale;
    } else if (label == STAND) {
        field.camera->fov = 45;
        at = focus + Vec3{-d * 4.2f, 10.6f - 2.0f * p, -side * (17.6f - 3.2f * p)} * scale;
    } else {
        field.camera->fov = 52;
        at = goal + Vec3{-d * 6.85f * scale, 4.35f - 0.64f * p, side * (float(m.goal) + 7.4f * scale)};
    }
    const float edge = float(m.h) + 1.6f;
    at.z = std::clamp(at.z, -edge, edge);
    field.camera->position = at;
    field.camera->look_at(focus);
}

}  // namespace zarvo
