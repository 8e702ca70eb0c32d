// The goal nets: back frames, the shared net meshes, the impact prediction and the
// in-net animation of the ball and the net.
#include "scene/goal_net.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <tuple>

#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

constexpr float GRAVITY = 9.81f;

// Smooth 0 to 1 ramp with flat ends. With equal edges a numeric x returns before the division;
// step(0, 0.65, 0.325) has t = 0.5 and gives 0.5.
float step(float e0, float e1, float x) {
    if (x <= e0) return 0;
    if (x >= e1) return 1;
    const float t = (x - e0) / (e1 - e0);
    return t * t * (3 - 2 * t);
}

float sign_of(float x) {
    return x > 0 ? 1.0f : (x < 0 ? -1.0f : 0.0f);
}

// One flat grid panel: vertices row by row (v outer, u inner), two triangles a cell.
void panel(MeshSurface& s, Vec3 origin, Vec3 u, Vec3 v, double spacing) {
    const double lu = length(u), lv = length(v);
    // Enough cells that none is longer than `spacing`. Taking off 1e-9 keeps a quotient a hair
    // above a whole number from adding a cell. DEPTH 1.7 at 0.19 is 8.95, so 9 columns.
    const int cols = std::max(1, int(std::ceil(lu / spacing - 1e-9)));
    const int rows = std::max(1, int(std::ceil(lv / spacing - 1e-9)));
    // Pattern repeats are rounded to whole numbers so that the pattern ends complete at the
    // panel's edge: 1.7 / 0.134 = 12.7 becomes 13.
    const float nu = std::round(float(lu / GoalNet::CELL)), nv = std::round(float(lv / GoalNet::CELL));
    const uint32_t base = uint32_t(s.positions.size());
    for (int j = 0; j <= rows; ++j) {
        for (int i = 0; i <= cols; ++i) {
            const float fi = float(i) / float(cols), fj = float(j) / float(rows);
            s.positions.push_back(origin + u * fi + v * fj);
            s.uvs.push_back({fi * nu, fj * nv});
        }
    }
    const uint32_t stride = uint32_t(cols + 1);
    for (int j = 1; j <= rows; ++j) {
        for (int i = 1; i <= cols; ++i) {
            const uint32_t a = base + uint32_t(j - 1) * stride + uint32_t(i - 1);  // (i − 1, j − 1)
            const uint32_t b = a + 1;                                             // (i, j − 1)
            const uint32_t c = b + stride;                                        // (i, j)
            const uint32_t d = a + stride;                                        // (i − 1, j)
            s.indices.insert(s.indices.end(), {a, b, c, a, c, d});
        }
    }
}

}  // namespace

std::shared_ptr<Mesh> GoalNet::mesh(float goal, float bar, bool compact) {
    // Shared by every scene alive with the same sizes; the last scene to go takes the mesh
    // (and its GPU copy) with it.
    static std::mutex lock;
    static std::map<std::tuple<float, float, bool>, std::weak_ptr<Mesh>> cache;
    // Held through the build as well, so two threads asking for the same new size can't both make
    // a mesh.
    std::lock_guard<std::mutex> guard(lock);
    // A first request creates an empty entry, and an entry whose mesh has gone fails lock() in the
    // same way; both lead to a build that refills it.
    std::weak_ptr<Mesh>& entry = cache[{goal, bar, compact}];
    if (auto kept = entry.lock()) return kept;
    const double spacing = compact ? COMPACT_SPACING : SPACING;
    const float g = goal, h = bar;
    MeshSurface s;
    s.name = "Net";
    panel(s, {DEPTH, 0, -g}, {0, 0, 2 * g}, {0, h, 0}, spacing);  // back
    panel(s, {0, h, -g}, {0, 0, 2 * g}, {DEPTH, 0, 0}, spacing);  // roof
    panel(s, {0, 0, -g}, {DEPTH, 0, 0}, {0, h, 0}, spacing);      // side at −g
    panel(s, {0, 0, g}, {DEPTH, 0, 0}, {0, h, 0}, spacing);       // side at +g
    auto made = make_mesh(std::move(s));
    entry = made;
    return made;
}

void GoalNet::build(Field& field, int side) {
    if (!field.sim) return;
    const Match& m = *field.sim;
    const float d = side < 0 ? -1.0f : 1.0f;
    const float w = float(m.w), g = float(m.goal), bar = float(m.bar);
    for (float z : {-g, g}) {
        field.piece(&field, {d * (w + DEPTH), bar / 2, z}, {0.043f, bar, 0.043f}, Field::WHITE)->set_name("NetPost");
        field.piece(&field, {d * (w + DEPTH / 2), 0.025f, z}, {DEPTH, 0.045f, 0.045f}, Field::WHITE);
    }
    field.piece(&field, {d * (w + DEPTH), bar, 0}, {0.045f, 0.045f, 2 * g}, Field::WHITE);

    std::shared_ptr<ShaderMaterial> material;
    if (field.compact) {
        material = field.mobile.effect(0);
    } else {
        auto shader = field.mobile.shaders()->get("net");
        if (!shader) field.fail("assets/shaders/net.glsl");
        material = std::make_shared<ShaderMaterial>(shader);
    }
    // The net's outline, so that the ripple keeps its edges on the frame.
    material->set("frame", Vec3{DEPTH, bar, g});
    nets[side < 0 ? -1 : 1] = material;

    auto node = std::make_unique<MeshInstance3D>(side < 0 ? "NetMinus" : "NetPlus");
    node->mesh = mesh(g, bar, field.compact);
    node->position = {d * w, 0, 0};
    // The half turn about y sends local (x, z) to (−x, −z), which lets one mesh serve both goals.
    node->rotation = Quat::axis_angle({0, 1, 0}, side < 0 ? PI : 0.0f);
    node->extra_cull_margin = 1.1f;
    node->cast_shadow = false;
    node->material_override = material;
    field.add_child(std::move(node));
}

NetHit GoalNet::collision(const Match& m, std::span<const BallSample> frames) {
    NetHit h;
    if (frames.empty()) return h;
    const float w = float(m.w), g = float(m.goal), bar = float(m.bar);
    const BallSample& b = frames.back();
    h.valid = true;
    h.side = b.ball.x >= 0 ? 1 : -1;
    const float d = float(h.side);
    h.width = w;
    h.bar = bar;
    h.goal = g;
    // Multiplying y by d is the same half turn as the net node's. The clamp keeps the centre a
    // radius away from the back, roof, ground and sides even when the sample lies outside them.
    h.from = {clampf(std::fabs(b.ball.x) - w, 0, DEPTH - R), clampf(b.height, R, bar - R),
              clampf(d * b.ball.y, -g + R, g - R)};
    if (frames.size() == 1) {
        h.v = {15, 0, 0};
    } else {
        const BallSample& a = frames[frames.size() - 2];
        const float dt = float(std::max(0.001, b.time - a.time));
        h.v = Vec3{d * (b.ball.x - a.ball.x), b.height - a.height, d * (b.ball.y - a.ball.y)} / dt;
        if (!std::isfinite(h.v.x) || !std::isfinite(h.v.y) || !std::isfinite(h.v.z)) h.v = {15, 0, 0};
        // The floor of 2.5 keeps the ball moving into the net, so the division for eta below has a
        // positive divisor; the speed cap scales the whole vector and leaves x positive.
        h.v.x = clampf(h.v.x, 2.5f, 43);
        const float speed = length(h.v);
        if (speed > 46) h.v = h.v * (46 / speed);
    }
    h.normal = {1, 0, 0};
    h.eta = (DEPTH - R - h.from.x) / h.v.x;
    if (std::fabs(h.v.z) > 0.001f) {
        // Time to the side panel the ball is heading for: g 3, from.z 1 and v.z −10 give (3 −
        // 0.123 + 1) / 10 = 0.388 s. The earliest of the three panels wins.
        const float t = (g - R - h.from.z * sign_of(h.v.z)) / std::fabs(h.v.z);
        if (t < h.eta) {
            h.eta = t;
            h.normal = {0, 0, sign_of(h.v.z)};
        }
    }
    // Negative when gravity turns the ball before it reaches the roof. The smaller root is the
    // crossing on the way up: v.y 5 with 1 m to rise gives (5 − √5.38) / 9.81 = 0.273 s.
    const float disc = h.v.y * h.v.y - 2 * GRAVITY * (bar - R - h.from.y);
    if (h.v.y > 0 && disc >= 0) {
        const float t = (h.v.y - std::sqrt(disc)) / GRAVITY;
        if (t < h.eta) {
            h.eta = t;
            h.normal = {0, 1, 0};
        }
    }
    h.eta = std::max(0.0f, h.eta);
    h.hit = h.from + h.v * h.eta - Vec3{0, 0.5f * GRAVITY * h.eta * h.eta, 0};
    h.hit.y = std::max(h.hit.y, R);
    // Only the speed square to the panel counts: 15 m/s straight into the back gives 0.495, and
    // the cap is reached near 25.5 m/s.
    h.push = clampf(dot(h.v, h.normal) * 0.033f, 0.18f, 0.84f);
    // The give fades to 0 towards the goal line and the ground, and is full from 0.65 m deep and
    // 0.23 m up. A deep ball on the ground (y 0.123) gets 0.55.
    h.slack = step(0, 0.65f, h.hit.x) * step(0, 0.23f, h.hit.y);
    return h;
}

void GoalNet::clear() {
    if (active != 0)
        if (auto it = nets.find(active); it != nets.end() && it->second) it->second->set("seconds", -1.0f);
    active = 0;
    last_age = -1;
}

void GoalNet::animate(Field& field, const NetHit& H, double t) {
    if (H.empty() || !(t >= 0)) {
        clear();
        return;
    }
    const int d = H.side < 0 ? -1 : 1;
    auto it = nets.find(d);
    ShaderMaterial* net = it != nets.end() ? it->second.get() : nullptr;
    // Strike and impulse are written once, when a side becomes active; a different hit on the same
    // side is taken up only after clear() has put `active` back to 0.
    if (active != d) {
        clear();
        active = d;
        if (net) {
            net->set("strike", H.hit + H.normal * R);
            net->set("impulse", H.normal * H.push);
        }
    }
    const float age = float(t - H.eta);
    // Driven through the ripple window, then −1 once on the first call past it.
    if ((age <= RIPPLE || last_age <= RIPPLE) && net) net->set("seconds", age < RIPPLE ? age : -1.0f);
    last_age = age;

    Vec3 p;
    const float ft = float(t);
    if (age < 0) {
        // The same arc as in collision(), 4.905 being half of GRAVITY, so the ball meets H.hit as
        // t reaches eta.
        p = H.from + H.v * ft - Vec3{0, 4.905f * ft * ft, 0};
    } else {
        const float s = std::max(0.0f, age - 0.087f);
        // A single bulge: the sine runs for π / 17 = 0.185 s, then min() holds it at its end so
        // that it can't swing again. Push 0.84 at full slack peaks near 0.84 m, 0.073 s after the
        // impact.
        const float give =
            H.push * H.slack * 1.62f * std::max(0.0f, std::sin(std::min(PI, 17 * age))) * std::exp(-5.8f * age);
        p = H.hit + H.normal * give;
        // The ball comes back by at most 72% of the depth it reached, so it stays behind the goal
        // line: 0.5 m deep allows 0.36 m, 1.577 m is held to 0.79 m.
        p.x -= std::min(0.79f, 0.72f * H.hit.x) * (1 - std::exp(-3.2f * s));
        p.y -= 4.905f * s * s;
        p.z += clampf(0.024f * H.v.z, -0.3f, 0.3f) * (1 - std::exp(-5 * age));
        // Replaces the sideways drift set just above, so it has to come after it: on a side panel
        // the ball bulges outward, then returns by up to 0.42 m.
        if (H.normal.z != 0) p.z = H.hit.z + H.normal.z * (give - 0.42f * (1 - std::exp(-4 * s)));
    }
    p.y = std::max(p.y, R);
    const float fd = float(d);
    if (field.pelota) {
        field.pelota->position = {fd * (H.width + p.x), p.y, fd * p.z};
        const float k = R / 0.16f;
        field.pelota->scale = {k, k, k};
    }
    if (field.shadow && field.pelota)
        field.shadow->position = {field.pelota->position.x, 0.021f, field.pelota->position.z};
}

}  // namespace zarvo
