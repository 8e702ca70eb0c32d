/*
 * Plans a goal celebration once, then plays that plan against a smoothed clock. The first frame of
 * a goal pause picks the scorer, his style, the end point and the facing, and stores a path per
 * player; later frames only move the clock. Placement and eye aim are computed from the clock and
 * the stored plan, so advancing has to come first in a frame. A negative scorer means that nothing
 * runs, and it is also how planning reports that it gave up.
 */
#include "figures/celebration.h"

#include <algorithm>
#include <cmath>

#include "engine/render/node3d.h"
#include "figures/figure_host.h"
#include "figures/pose_math.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// The result lies in 0..m−1 for negative x too: mod(−1, 16) is 15, where % alone gives −1. Callers
// index tables with it.
int mod(int64_t x, int m) {
    const int64_t r = x % m;
    return int(r < 0 ? r + m : r);
}

Vec2f v2(Vec2 v) {
    return {float(v.x), float(v.y)};
}
float dot2(Vec2f a, Vec2f b) {
    return a.x * b.x + a.y * b.y;
}
float len2(Vec2f a) {
    return std::sqrt(dot2(a, a));
}
Vec2f capped(Vec2f v, float most) {
    const float l = len2(v);
    return l > most ? v * (most / l) : v;
}
Vec2f clamp_box(Vec2f p, float hx, float hy) {
    return {clampf(p.x, -hx, hx), clampf(p.y, -hy, hy)};
}
// With yaw 0 along (0, 1) this gives (1, 0), so yaw grows toward the left.
Vec2f left_of(Vec2f f) {
    return {f.y, -f.x};
}
// Brings an angle into −PI..PI; fmod keeps the sign of its input, hence the correction for
// negative remainders.
float wrap(float a) {
    a = std::fmod(a + PI, 2 * PI);
    if (a < 0) a += 2 * PI;
    return a - PI;
}
// Blends the shorter way round: from 3.0 to −3.0 it turns by +0.28, not by −6.
float lerp_angle(float a, float b, float w) {
    return a + wrap(b - a) * w;
}
float yaw_of(Vec2f d) {
    return std::atan2(d.x, d.y);
}

}  // namespace

float Celebration::pulse(float t, float start_at, float peak, float end) {
    return zarvo::pulse(t, start_at, peak, end);
}

// Negative until the club ending begins, 0.77 s after the huddle but not before 3.45 s. A huddle
// at 2.32 gives 3.45, one at 3.0 gives 3.77.
float Celebration::group_time() const {
    return time - std::max(3.45f, huddle_at + 0.77f);
}

// A parabola over 0.69 to 1.19 s, zero at both ends and about 0.31 m high at 0.94 s. It runs on
// the raw clock, not on solo time, so tempo does not shift it.
float Celebration::jump_height() const {
    if (style != LEAP) return 0;
    const float f = clampf(time - 0.69f, 0, 0.5f);
    return 4.905f * f * (0.5f - f);
}

void Celebration::select_style(int64_t identity, int club_id, int ordinal) {
    const int club = mod(club_id, 16);
    ending = CLUBS[size_t(club)][1];
    const int c = CLUBS[size_t(club)][0];
    // The bracket is identity / 8 rounded down, also for negative identities: −1 and −8 both give
    // −1, −9 gives −2.
    const int personal = mod(5 * identity + 3 * (identity >= 0 ? identity / 8 : -((-identity + 7) / 8)), 8);
    const int base = (personal + c + 2 * ending) % 8;
    // When the club's style is already the base style, a style three further on keeps the first
    // two entries different.
    const int second = c == base ? (base + 3) % 8 : c;
    int repertoire[8];
    int count = 0;
    auto add = [&](int s) {
        for (int k = 0; k < count; ++k)
            if (repertoire[k] == s) return;
        if (count < 8) repertoire[count++] = s;
    };
    // The list ends with all eight styles and duplicates are dropped, so the repertoire always
    // fills. Identity 10 at club 0 has personal 5 and base 2, giving SKY, DANCE, LEAP, BOW, WINGS,
    // CROWD, BADGE, FISTS.
    for (int s : {base, second, personal, int(LEAP), int(BOW), int(SKY), int(DANCE), int(WINGS), int(CROWD),
                  int(BADGE), int(FISTS)})
        add(s);
    // Eight successive goals show eight different styles; the ninth repeats the first.
    style = repertoire[mod(int64_t(ordinal) - 1, 8)];
    strong = mod(3 * identity + club, 5) < 2 ? -1.0f : 1.0f;
    tempo = 0.947f + 0.023f * float(mod(identity + 3 * int64_t(club), 6));
}

void Celebration::start(const Match& g) {
    const int count = std::min(2 * g.n, int(g.players.size()));
    const bool last_ok = g.last >= 0 && g.last < count;
    // Returning before the scorer is set leaves him negative, which the caller tests.
    if (g.n <= 0 || count < 2 * g.n) return;
    // 1, 2. Side and scorer.
    if (g.goal_team >= 0) {
        team = g.goal_team == 1 ? 1 : 0;
    } else if (last_ok) {
        team = g.side(g.last);
    } else {
        return;  // a goal banner without a scoring side or a toucher: nothing to celebrate
    }
    // When the last toucher is not on the scoring side, as after an own goal, the team's player
    // nearest the ball celebrates instead.
    scorer = last_ok && g.side(g.last) == team ? g.last : g.nearest(team, g.ball);
    if (scorer < 0 || scorer >= count) scorer = team * g.n;
    const PlayerState& hero = g.players[size_t(scorer)];
    // 3. Style.
    select_style(hero.identity.value_or(scorer), g.club_ids[size_t(team)], std::max(1, g.goal_ordinal));
    // 4, 5. Facing and end point.
    Vec2f forward = v2(hero.face);
    // A zero facing has no direction to normalize, so the sign given for the team along x stands
    // in.
    forward = len2(forward) > 0 ? forward * (1 / len2(forward)) : Vec2f{float(g.sign_for(team)), 0};
    Vec2f left = left_of(forward);
    Vec2f final_ = v2(hero.p) + capped(v2(hero.v), 5) * 0.29f + forward * 0.34f;
    // 6. Buddies: outfield team-mates with fewer than two cards, nearest the end point first;
    // equal distances go to the lower index.
    std::vector<std::pair<float, int>> candidates;
    for (int i = team * g.n + 1; i < team * g.n + g.n; ++i) {
        if (i == scorer || g.players[size_t(i)].cards >= 2) continue;
        const Vec2f d = v2(g.players[size_t(i)].p) - final_;
        candidates.push_back({dot2(d, d), i});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first || (a.first == b.first && a.second < b.second); });
    buddies.clear();
    for (size_t k = 0; k < candidates.size() && k < 2; ++k) buddies.push_back(candidates[k].second);
    trajectories.clear();
    // 7. Turn so the first buddy comes to one side and the second to the other.
    float first_side = 1;
    if (!buddies.empty()) {
        const Vec2f b0 = v2(g.players[size_t(buddies[0])].p);
        Vec2f line = b0 - final_;
        if (buddies.size() == 2) {
            const Vec2f b1 = v2(g.players[size_t(buddies[1])].p);
            const float d0 = len2(b0 - final_);
            line = b0 - b1;
            const Vec2f to_mid = (b0 + b1) * 0.5f - final_;
            // The end point moves toward the buddies' midpoint only if the nearer one is over 11 m
            // away, by at most 4 m and not past the midpoint. At 13 m it moves 2 m.
            const float gap = len2(to_mid), most = clampf(d0 - 11, 0, 4);
            if (gap > 0) final_ = final_ + to_mid * (std::min(most, gap) / gap);
        }
        // Flipping the line when it points to the right keeps the turn below a quarter circle; the
        // clamp then limits it to 1.16 rad.
        if (dot2(line, left) < 0) first_side = -1;
        if (len2(line) > 0) {
            const Vec2f want = line * first_side;
            const float angle =
                clampf(std::atan2(left.x * want.y - left.y * want.x, dot2(left, want)), -1.16f, 1.16f);
            const float c = std::cos(angle), s = std::sin(angle);
            left = {left.x * c - left.y * s, left.x * s + left.y * c};
            // The inverse of left_of, so that forward and left stay perpendicular after the turn.
            forward = {-left.y, left.x};
        }
    }
    // 8, 9.
    const float w = float(g.w), h = float(g.h);
    final_ = clamp_box(final_, w - 0.86f, h - 0.86f);
    goal_yaw = yaw_of(forward);
    camera_yaw = goal_yaw - 0.28f;
    goal_length_ = float(g.goal_duration());
    // Stays at the end of the pause unless a buddy arrives in time, so without one neither huddle
    // nor club ending begins.
    huddle_at = goal_length_;
    // 10. Everyone's path.
    trajectories.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        const PlayerState& p = g.players[size_t(i)];
        const Vec2f pos = v2(p.p);
        const Vec2f drift = capped(v2(p.v), 5) * (i == scorer ? 0.29f : 0.18f);
        Vec2f end = clamp_box(pos + drift, w - 0.2f, h - 0.2f);
        if (i == scorer) {
            end = final_;
        } else if (rank_of(i) < 0 && len2(end - final_) < 1.35f) {
            const Vec2f away = end - final_;
            // Players who would stop within 1.35 m of the scorer are moved out to 1.45 m, before
            // the pitch clamp. One exactly on his spot goes behind him.
            const Vec2f dir = len2(away) > 0 ? away * (1 / len2(away)) : forward * -1.0f;
            end = clamp_box(final_ + dir * 1.45f, w - 0.2f, h - 0.2f);
        }
        CelebrationPath& path = trajectories[size_t(i)];
        path = CelebrationPath{};
        path.drift = drift;
        // The run covers what the drift leaves, so drift plus run lands on the end point.
        path.run = end - pos - drift;
    }
    // 11. The buddies' runs.
    float first_arrival = 2.32f;
    for (int r = 0; r < int(buddies.size()); ++r) {
        const int i = buddies[size_t(r)];
        CelebrationPath& path = trajectories[size_t(i)];
        path.rank = r;
        path.side = r == 0 ? first_side : -first_side;
        const Vec2f flank = left * path.side;
        const Vec2f from = v2(g.players[size_t(i)].p) + path.drift;
        const Vec2f slot = final_ + flank * 0.424f + forward * (0.074f + 0.022f * float(r));
        path.run = slot - from;
        path.delay = 0.2f + 0.115f * float(r);
        const float A = r == 0 ? 2.32f : first_arrival;
        // Allows 0.45 s plus the distance at 7.25 m/s. A first buddy with 14.5 m to run arrives at
        // 0.2 + 0.45 + 2 = 2.65 s, and the second then no earlier than 3.17 s.
        path.arrival = std::max(A + 0.52f * float(r), path.delay + 0.45f + len2(path.run) / 7.25f);
        if (r == 0) first_arrival = path.arrival;
        // A buddy who comes in the last 0.35 s or later does not postpone the huddle.
        if (path.arrival < goal_length_ - 0.35f) huddle_at = path.arrival;
        // The sideways bulge vanishes for a buddy already 5 m out on his own side and grows to
        // 1.35 m for one from the other side, who so swings round the scorer.
        path.arc = flank * clampf(1 - 0.2f * dot2(from - final_, flank), 0, 1.35f) + forward * 0.14f;
    }
    // 12.
    time = 0;
}

void Celebration::advance(const Match& g, double dt) {
    if (!(g.freeze > 0) || g.banner.find("¡GOL!") == std::string::npos) {
        scorer = -1;
        return;
    }
    if (scorer < 0) {
        start(g);
        if (scorer < 0) return;
    }
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const float length = float(g.goal_duration());
    const float at = clampf(length - float(g.freeze), 0, length);
    // Large gaps, such as the first frame or a jump in a replay, snap to the match clock. Small
    // ones are blended and the clock is held rather than run back: time 1.00, dt 0.02 and match
    // time 1.01 give about 1.015.
    if (std::fabs(time - at) > 0.12f) {
        time = at;
    } else {
        time = std::max(time, 0.52f * (time + float(dt)) + 0.48f * at);
    }
}

int Celebration::rank_of(int i) const {
    for (size_t r = 0; r < buddies.size(); ++r)
        if (buddies[r] == i) return int(r);
    return -1;
}

const CelebrationPath* Celebration::path_of(int i) const {
    return i >= 0 && i < int(trajectories.size()) ? &trajectories[size_t(i)] : nullptr;
}

float Celebration::move_actor(ActorRecord& a, const PlayerState& p, int i, double dt) const {
    const float match_speed = float(std::hypot(p.v.x, p.v.y));
    const CelebrationPath* path = path_of(i);
    if (!path || !a.root) return match_speed;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    const bool hero = i == scorer;
    // 1-3. Coasting, and the run's progress k with its rate q.
    const float stop = hero ? 0.58f : 0.36f;
    const float u = clampf(time / stop, 0, 1);
    const float D = path->arrival - path->delay;
    float k = 0, q = 0;
    if (D > 0) {
        const float tau = clampf(time - path->delay, 0, D);
        // The speed ramps up for r, holds, and ramps down for r. The area under that unit-height
        // profile is D − r, so dividing by c takes k from 0 to 1. With D = 1.03, r is 0.412 and c
        // is 0.618; at half time 0.309 is covered and k = 0.5.
        const float r = std::min(0.42f, 0.4f * D), c = D - r;
        float covered;
        if (tau < r) covered = tau * tau / (2 * r);
        else if (tau > c) covered = c - (D - tau) * (D - tau) / (2 * r);
        else covered = tau - r / 2;
        k = covered / c;
        // The time derivative of k, zero at both ends of the run.
        q = clampf(std::min(tau, D - tau) / r, 0, 1) / c;
    } else {
        k = time >= path->delay ? 1.0f : 0.0f;
    }
    // 4-6. Placement.
    const Vec2f point = v2(p.p) + path->drift * (u * (2 - u)) + path->run * k + path->arc * (4 * k * (1 - k));
    // The derivative of the placement above. At u = 0 the drift term equals the capped match
    // velocity for everyone, since 2 × 0.29 / 0.58 and 2 × 0.18 / 0.36 are both 1; coasting
    // therefore starts without a jump in speed.
    const Vec2f velocity = path->drift * ((2 - 2 * u) / stop) + (path->run + path->arc * (4 - 8 * k)) * q;
    a.root->position = {point.x, 0, point.y};
    // 7, 8. Facing.
    const float current = a.root->rotation.to_euler().y;
    float target = (p.face.x != 0 || p.face.y != 0) ? std::atan2(float(p.face.x), float(p.face.y)) : current;
    if (hero) {
        target = lerp_angle(target, goal_yaw, sstep(0.06f, 0.94f, time));
    } else if (path->rank >= 0) {
        // The direction of the path itself, without the rate q, so it stays defined while the
        // buddy is not yet moving.
        const Vec2f heading = path->run + path->arc * (4 - 8 * k);
        if (len2(heading) > 0) target = lerp_angle(target, yaw_of(heading), sstep(0.06f, path->delay + 0.27f, time));
        // Near arrival the buddy turns inward from the scorer's facing: one on the left turns
        // toward the right and the other way round.
        target = lerp_angle(target, goal_yaw - path->side * 1.04f,
                            sstep(path->arrival - 0.61f, path->arrival - 0.04f, time));
    }
    // The exponential makes the turning rate independent of the frame rate; a frame of 1/60 s
    // closes about 22% of the gap.
    const float yaw = lerp_angle(current, target, 1 - std::exp(-15 * float(dt)));
    // The figure's `yaw` stays the facing that locomotion saw last, so it banks into this turn.
    a.root->rotation = Quat::axis_angle({0, 1, 0}, yaw);
    return len2(velocity);
}

Vec2f Celebration::gaze(int i) const {
    const CelebrationPath* path = path_of(i);
    if (i != scorer && !path) return {};
    if (i != scorer) {
        if (path->rank >= 0) {
            const float close = sstep(path->arrival - 0.73f, path->arrival - 0.13f, time);
            return {-0.32f * path->side * close, 0.04f - 0.135f * close};
        }
        // The index shifts the phase so that team-mates and opponents do not look about in unison.
        return {0.09f * std::sin(2 * time + float(i)), 0};
    }
    const float sigma = solo_time();
    Vec2f aim{0.035f * std::sin(3 * time), 0.17f * pulse(time, 0.03f, 0.39f, 1.14f)};
    if (style == SKY) aim.y += 0.22f * pulse(sigma, 0.01f, 0.38f, 1.89f);
    if (style == BADGE) aim.y -= 0.39f * pulse(sigma, 0.11f, 0.38f, 0.83f);
    if (style == CROWD) aim.x -= 0.28f * strong * pulse(sigma, 0.07f, 0.46f, 1.61f);
    if (style == BOW) aim.x += 0.35f * strong * pulse(sigma, 0.07f, 0.49f, 1.62f);
    // Glances toward each arriving buddy, starting 1.03 s before he arrives and ending 0.32 s
    // after.
    for (int b : buddies) {
        const CelebrationPath* m = path_of(b);
        if (m) aim.x += 0.44f * m->side * pulse(time - m->arrival, -1.03f, -0.44f, 0.32f);
    }
    if (!buddies.empty()) {
        if (const CelebrationPath* m = path_of(buddies[0])) {
            const float hh = time - huddle_at;
            aim.x += 0.29f * m->side * (pulse(hh, 0.11f, 0.62f, 1.16f) - pulse(hh, 1.22f, 1.72f, 2.52f));
        }
    }
    return aim;
}

}  // namespace zarvo
