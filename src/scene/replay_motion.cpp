// The pose recorder: taking frames of the figures, seeking a time and blending the pose.
#include "scene/replay_motion.h"

#include <algorithm>
#include <cmath>

#include "engine/render/skeleton.h"
#include "engine/render/skinned_model.h"
#include "figures/rig.h"
#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// Ends bit for bit: a at u = 0, b at u = 1.
float mixf(float a, float b, float u) {
    if (u <= 0) return a;
    if (u >= 1) return b;
    return a * (1 - u) + b * u;
}

Vec3 mixv(Vec3 a, Vec3 b, float u) {
    return {mixf(a.x, b.x, u), mixf(a.y, b.y, u), mixf(a.z, b.z, u)};
}

// Each end returns the stored rotation untouched. In between, the slerp result is normalised again
// so that rounding can't leave a scaled quaternion for the skeleton.
Quat mixq(Quat a, Quat b, float u) {
    if (u <= 0) return a;
    if (u >= 1) return b;
    return slerp(a, b, u).normalized();
}

// Brings an angle into −π up to π, so that a yaw blend takes the short way round. From yaw 3.0 to
// −3.0 the plain difference is −6.0, and this turns it into 0.283. fmod keeps the sign of its
// input, hence the extra turn added to a negative remainder.
float wrap_pi(float a) {
    a = std::fmod(a + PI, 2 * PI);
    if (a < 0) a += 2 * PI;
    return a - PI;
}

// Only the turn about y is kept. apply_actor rebuilds the root's rotation from this one angle, so
// any pitch or roll of the root is not replayed.
float yaw_of(const Node3D& n) {
    return n.rotation.to_euler().y;
}

// The figure's pose into `moves` and `joints` at figure slot k.
void take(const ActorRecord& a, PoseFrame& f, int k) {
    Vec3* mv = &f.moves[size_t(k) * ReplayMotion::STRIDE];
    Quat* jt = &f.joints[size_t(k) * ReplayMotion::BONES];
    // The arrays may come from a spare frame and still hold another figure's pose, so a figure
    // without a root must overwrite its whole slot. The same holds below, where a missing model or
    // skeleton writes default values instead of skipping.
    if (!a.root) {
        for (int i = 0; i < ReplayMotion::STRIDE; ++i) mv[i] = {};
        for (int i = 0; i < ReplayMotion::BONES; ++i) jt[i] = {};
        return;
    }
    mv[0] = a.root->position;
    mv[1] = {yaw_of(*a.root), float(Rig::grip(a, 0)), float(Rig::grip(a, 1))};
    mv[2] = a.model ? a.model->position : Vec3{};
    const Skeleton* sk = a.sk ? &a.sk->skeleton : nullptr;
    for (size_t i = 0; i < ReplayMotion::ANCHORS.size(); ++i)
        mv[3 + i] = sk ? sk->pose_position(ReplayMotion::ANCHORS[i]) : Vec3{};
    for (int i = 0; i < ReplayMotion::BONES; ++i)
        jt[i] = sk ? sk->pose_rotation(Rig::BODY[size_t(i)]).normalized() : Quat{};
}

}  // namespace

// Hands out a dropped frame with its arrays' capacity intact, so that steady recording needs few
// new allocations. Its time, counts and contents are stale, and record must overwrite all of them.
PoseFrame ReplayMotion::take_spare() {
    if (spare_.empty()) return {};
    PoseFrame f = std::move(spare_.back());
    spare_.pop_back();
    return f;
}

void ReplayMotion::record(const Field& field, double time, double window) {
    const double step = field.compact ? 2 * STEP : STEP;
    // Without EPS, a caller ticking at exactly the step could be refused through rounding and
    // record at half the rate. The test also refuses a time earlier than the newest frame, which
    // keeps the frames in the rising order that seek's binary search needs.
    if (!frames.empty() && time - frames.back().time < step - EPS) return;
    // Keep at most one frame older than the window's start.
    size_t drop = 0;
    while (frames.size() - drop >= 2 && frames[drop + 1].time < time - window) ++drop;
    if (drop > 0) {
        for (size_t i = 0; i < drop; ++i) spare_.push_back(std::move(frames[i]));
        frames.erase(frames.begin(), frames.begin() + std::ptrdiff_t(drop));
    }
    const int players = field.sim ? std::min(int(field.athletes.size()), int(field.sim->players.size()))
                                  : int(field.athletes.size());
    PoseFrame f = take_spare();
    f.time = time;
    f.figures = players + 1;
    f.joints.resize(size_t(f.figures) * BONES);
    f.moves.resize(size_t(f.figures) * STRIDE);
    for (int i = 0; i < players; ++i) take(field.athletes[size_t(i)], f, i);
    static const ActorRecord NOBODY;
    // The referee's slot is filled even when there is none, from an empty record. Ten players give
    // 11 figures, with the referee at index 10.
    take(field.referee ? *field.referee : NOBODY, f, players);
    f.spin = field.pelota ? field.pelota->rotation.normalized() : Quat{};
    frames.push_back(std::move(f));
}

bool ReplayMotion::seek(double time) {
    if (frames.size() < 2) return false;
    // The search keeps frames[lo] at or before `time` and frames[hi] after it, except at the two
    // ends of the recording. There the outermost pair is taken and the clamp below holds the
    // weight at 0 or 1, so a slightly early or late time shows the end pose instead of running
    // past it.
    size_t lo = 0, hi = frames.size() - 1;
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (frames[mid].time <= time) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    left = lo;
    right = hi;
    const double a = frames[lo].time, b = frames[hi].time;
    if (b - a > GAP) return false;
    mix_weight = b > a ? std::clamp((time - a) / (b - a), 0.0, 1.0) : 0.0;
    return time >= a - BEFORE && time <= b + AFTER;
}

// Reads the pair and weight left by the last seek, so a seek that returned true must come first.
// Parts the figure lacks are passed over, and the rest of the pose is still applied.
void ReplayMotion::apply_actor(ActorRecord& figure, int index) const {
    if (left >= frames.size() || right >= frames.size() || index < 0) return;
    const PoseFrame& A = frames[left];
    const PoseFrame& B = frames[right];
    // A recording made before a figure was rebuilt may not hold it.
    if (index >= A.figures || index >= B.figures || !figure.root) return;
    const float u = float(mix_weight);
    const Vec3* ma = &A.moves[size_t(index) * STRIDE];
    const Vec3* mb = &B.moves[size_t(index) * STRIDE];
    figure.root->position = mixv(ma[0], mb[0], u);
    const float yaw = u <= 0 ? ma[1].x : u >= 1 ? mb[1].x : ma[1].x + wrap_pi(mb[1].x - ma[1].x) * u;
    figure.root->rotation = Quat::axis_angle({0, 1, 0}, yaw);
    figure.yaw = yaw;
    Rig::set_grip(figure, 0, mixf(ma[1].y, mb[1].y, u));
    Rig::set_grip(figure, 1, mixf(ma[1].z, mb[1].z, u));
    figure.point = 0.0;
    if (figure.model) figure.model->position = mixv(ma[2], mb[2], u);
    if (!figure.sk) return;
    Skeleton& sk = figure.sk->skeleton;
    for (size_t i = 0; i < ANCHORS.size(); ++i) sk.set_pose_position(ANCHORS[i], mixv(ma[3 + i], mb[3 + i], u));
    const Quat* ja = &A.joints[size_t(index) * BONES];
    const Quat* jb = &B.joints[size_t(index) * BONES];
    for (int i = 0; i < BONES; ++i) sk.set_pose_rotation(Rig::BODY[size_t(i)], mixq(ja[i], jb[i], u).normalized());
}

Quat ReplayMotion::spin() const {
    if (left >= frames.size() || right >= frames.size()) return {};
    return mixq(frames[left].spin, frames[right].spin, float(mix_weight));
}

void ReplayMotion::clear() {
    for (PoseFrame& f : frames) spare_.push_back(std::move(f));
    frames.clear();
    // With no frames left, index 0 is already out of range, so apply_actor and spin do nothing
    // until frames are recorded and sought again.
    left = right = 0;
    mix_weight = 0;
}

// Counts capacity, not size, because reused arrays hold on to their memory after a shorter frame
// is put in them.
size_t ReplayMotion::bytes() const {
    size_t total = frames.capacity() * sizeof(PoseFrame) + spare_.capacity() * sizeof(PoseFrame);
    auto add = [&total](const PoseFrame& f) {
        total += f.joints.capacity() * sizeof(Quat) + f.moves.capacity() * sizeof(Vec3);
    };
    for (const PoseFrame& f : frames) add(f);
    for (const PoseFrame& f : spare_) add(f);
    return total;
}

}  // namespace zarvo
