// The goal nets: mesh sizes and sharing, the impact prediction on sample pairs with
// worked values, and the in-net animation of the ball and the net's "seconds".
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "scene/goal_net.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

void expect_near(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

NetHit pair(const Match& m, BallSample a, BallSample b) {
    const std::vector<BallSample> s = {a, b};
    return GoalNet::collision(m, s);
}

// A Field with only its two nets built (no stands, no figures).
struct NetScene {
    FixedPlatform platform;
    Match m;
    std::unique_ptr<Field> f;
    explicit NetScene(int n, bool compact = false) : m(match(n)) {
        f = field(platform, compact ? Field::LOW : Field::HIGH, compact);
        f->compact = compact;
        f->sim = &m;
        f->goal_net.build(*f, -1);
        f->goal_net.build(*f, 1);
    }
    ShaderMaterial& net(int side) { return *f->goal_net.nets.at(side); }
};

}  // namespace

TEST(GoalNetMesh, VertexAndTriangleCountsBySizeAndProfile) {
    struct Case {
        float goal, bar;
        bool compact;
        size_t vertices, triangles;
    };
    const Case cases[] = {
        {3.66f, 2.44f, false, 1240, 2184},
        {3.66f, 2.44f, true, 526, 864},
        {1.5f, 2.0f, false, 614, 1036},
        {1.5f, 2.0f, true, 277, 428},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.goal << " " << c.bar << " compact " << c.compact);
        const auto mesh = GoalNet::mesh(c.goal, c.bar, c.compact);
        ASSERT_EQ(mesh->surface_count(), 1u);
        const MeshSurface& s = mesh->surface(0);
        EXPECT_EQ(s.vertex_count(), c.vertices);
        EXPECT_EQ(s.triangle_count(), c.triangles);
        // The back panel comes first: its first vertex at (DEPTH, 0, −g) and its first cell's
        // triangles over (0,0) (1,0) (1,1) and (0,0) (1,1) (0,1).
        EXPECT_EQ(s.positions[0], (Vec3{GoalNet::DEPTH, 0, -c.goal}));
        const uint32_t cols1 = uint32_t(std::ceil(2 * c.goal / (c.compact ? 0.31f : 0.19f))) + 1;
        const std::vector<uint32_t> first(s.indices.begin(), s.indices.begin() + 6);
        EXPECT_EQ(first, (std::vector<uint32_t>{0, 1, cols1 + 1, 0, cols1 + 1, cols1}));
        // The pattern repeats about every 0.134 m: the back's far corner is at (Nu, Nv).
        EXPECT_NEAR(s.uvs[cols1 - 1].x, std::round(2 * c.goal / 0.134f), 1e-4f);
        const Aabb b = s.bounds();
        EXPECT_NEAR(b.max.y, c.bar, 1e-5f);
        EXPECT_NEAR(b.max.x, GoalNet::DEPTH, 1e-5f);
    }
    EXPECT_EQ(GoalNet::mesh(3.66f, 2.44f, false), GoalNet::mesh(3.66f, 2.44f, false));
    EXPECT_NE(GoalNet::mesh(3.66f, 2.44f, false), GoalNet::mesh(3.66f, 2.44f, true));
    // Nothing keeps a mesh once no scene holds it.
    std::weak_ptr<Mesh> gone = GoalNet::mesh(2.5f, 2.0f, false);
    EXPECT_TRUE(gone.expired());
}

TEST(GoalNetBuild, BothGoalsAndALaterSceneShareOneMeshWithTheirOwnMaterials) {
    NetScene a(11), b(11);
    auto nodes = [](Field& f) {
        std::vector<MeshInstance3D*> out;
        for (size_t i = 0; i < f.child_count(); ++i)
            if (auto* m = dynamic_cast<MeshInstance3D*>(f.child(i)); m && m->mesh && m->mesh->surface_count() &&
                                                                       m->mesh->surface(0).name == "Net")
                out.push_back(m);
        return out;
    };
    const auto na = nodes(*a.f), nb = nodes(*b.f);
    ASSERT_EQ(na.size(), 2u);
    ASSERT_EQ(nb.size(), 2u);
    EXPECT_EQ(na[0]->mesh, na[1]->mesh);
    EXPECT_EQ(na[0]->mesh, nb[0]->mesh);
    EXPECT_NE(na[0]->material_override, na[1]->material_override);
    EXPECT_EQ(na[0]->material_override, a.f->goal_net.nets.at(-1));
    for (MeshInstance3D* n : na) {
        EXPECT_FALSE(n->cast_shadow);
        EXPECT_FLOAT_EQ(n->extra_cull_margin, 1.1f);
    }
    // Net-local (x, y, z) lies at scene (side (w + x), y, side z).
    expect_near(na[0]->global_transform().xform({1, 2, 3}), {-53.5f, 2, -3}, 1e-4f, "goal at -w");
    expect_near(na[1]->global_transform().xform({1, 2, 3}), {53.5f, 2, 3}, 1e-4f, "goal at +w");
    // Back posts and ground bars at both corners, the back crossbar: five white boxes a goal.
    int posts = 0;
    for (size_t i = 0; i < a.f->child_count(); ++i)
        if (a.f->child(i)->name() == "NetPost") ++posts;
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(a.f->failures, std::vector<std::string>{});
}

TEST(GoalNetCollision, WorkedImpacts) {
    const Match m = match(11);
    // A single sample on the goal line: straight in at 15 m/s to the back.
    {
        const std::vector<BallSample> one = {{{52.5f, 1.0f}, 1.0f, 3.0}};
        const NetHit h = GoalNet::collision(m, one);
        ASSERT_FALSE(h.empty());
        EXPECT_EQ(h.side, 1);
        expect_near(h.from, {0, 1, 1}, 1e-5f, "from");
        expect_near(h.v, {15, 0, 0}, 1e-5f, "v");
        EXPECT_NEAR(h.eta, (1.7 - 0.123) / 15, 1e-5);
        expect_near(h.normal, {1, 0, 0}, 0, "normal");
        EXPECT_NEAR(h.push, 0.495f, 1e-5f);
        expect_near(h.hit, {1.577f, 1 - 0.0542f, 1}, 1e-3f, "hit");
        EXPECT_FLOAT_EQ(h.width, 52.5f);
        EXPECT_FLOAT_EQ(h.bar, 2.44f);
        EXPECT_FLOAT_EQ(h.goal, 3.66f);
    }
    // Fast and wide: over 46 m/s scaled down, the side at +goal comes first.
    {
        const NetHit h = pair(m, {{52.5f, 2.0f}, 1.0f, 0}, {{52.6f, 2.5f}, 1.0f, 0.01});
        expect_near(h.v, {9.02134f, 0, 45.1067f}, 1e-3f, "v");
        EXPECT_NEAR(h.eta, 0.0229899f, 1e-5f);
        expect_near(h.normal, {0, 0, 1}, 0, "normal");
        expect_near(h.hit, {0.3074f, 0.997408f, 3.537f}, 1e-4f, "hit");
        EXPECT_NEAR(h.push, 0.84f, 1e-6f);
        EXPECT_NEAR(h.slack, 0.459424f, 1e-4f);
    }
    // Rising fast enough to meet the roof before the back.
    {
        const NetHit h = pair(m, {{52.5f, 0}, 1.5f, 0}, {{52.7f, 0}, 1.66f, 0.02});
        EXPECT_NEAR(h.eta, 0.0867378f, 1e-4f);
        expect_near(h.normal, {0, 1, 0}, 0, "normal");
        expect_near(h.hit, {1.06738f, 2.317f, 0}, 1e-3f, "hit");
        EXPECT_NEAR(h.push, 0.264f, 1e-4f);
        EXPECT_NEAR(h.slack, 1.0f, 1e-6f);
    }
    // At the goal at −w a ball barely moving, or moving back out, still goes in at 2.5 m/s;
    // a falling ball never meets the roof and the impact is on the ground at height R.
    for (float bx : {-52.9f, -52.79f}) {
        const NetHit h = pair(m, {{-52.8f, 1}, 0.5f, 0}, {{bx, 1}, 0.5f, 0.1});
        EXPECT_EQ(h.side, -1);
        EXPECT_NEAR(h.v.x, 2.5f, 1e-6f);
        EXPECT_NEAR(h.from.z, -1.0f, 1e-6f);  // pitch y times side
        expect_near(h.normal, {1, 0, 0}, 0, "normal");
        EXPECT_NEAR(h.hit.y, GoalNet::R, 1e-6f);
        EXPECT_NEAR(h.push, 0.18f, 1e-6f);
    }
    // No sideways speed: no side; samples at one instant still give a finite impact inside.
    {
        const NetHit h = pair(m, {{53.0f, 3.6f}, 3.0f, 1}, {{53.0f, 3.6f}, 3.0f, 1});
        expect_near(h.from, {0.5f, 2.317f, 3.537f}, 1e-4f, "clamped from");
        expect_near(h.normal, {1, 0, 0}, 0, "normal");
        EXPECT_TRUE(std::isfinite(h.eta));
        EXPECT_GE(h.eta, 0);
        EXPECT_LE(h.eta, 0.6308f + 1e-4f);
    }
    EXPECT_TRUE(GoalNet::collision(m, std::vector<BallSample>{}).empty());
}

TEST(GoalNetAnimate, SecondsThroughTheWindowThenMinusOneOnce) {
    NetScene s(11);
    GoalNet& g = s.f->goal_net;
    const NetHit h = pair(s.m, {{52.5f, 0.5f}, 1.0f, 0}, {{52.8f, 0.6f}, 1.1f, 1.0 / 30});
    g.animate(*s.f, h, h.eta + 0.5);
    EXPECT_EQ(g.active, 1);
    EXPECT_NEAR(s.net(1).get_float("seconds"), 0.5f, 1e-5f);
    expect_near(std::get<Vec3>(s.net(1).get("strike")), h.hit + h.normal * GoalNet::R, 1e-5f, "strike");
    expect_near(std::get<Vec3>(s.net(1).get("impulse")), h.normal * h.push, 1e-5f, "impulse");
    g.animate(*s.f, h, h.eta + 1.0);
    EXPECT_NEAR(s.net(1).get_float("seconds"), 1.0f, 1e-5f);
    g.animate(*s.f, h, h.eta + 1.5);
    EXPECT_FLOAT_EQ(s.net(1).get_float("seconds"), -1.0f);
    // Past the window nothing is written again.
    s.net(1).set("seconds", 7.0f);
    g.animate(*s.f, h, h.eta + 2.0);
    g.animate(*s.f, h, h.eta + 9.0);
    EXPECT_FLOAT_EQ(s.net(1).get_float("seconds"), 7.0f);
    // Before the impact the age is negative and written as it is (the shader rests).
    g.clear();
    g.animate(*s.f, h, h.eta * 0.5);
    EXPECT_NEAR(s.net(1).get_float("seconds"), -h.eta * 0.5f, 1e-5f);
    // A first call far past the window writes −1 once.
    g.clear();
    s.net(1).set("seconds", 7.0f);
    g.animate(*s.f, h, h.eta + 5);
    EXPECT_FLOAT_EQ(s.net(1).get_float("seconds"), -1.0f);
}

TEST(GoalNetAnimate, TheOtherEndResetsTheFirstNetAndEmptyOrNegativeClears) {
    NetScene s(11);
    GoalNet& g = s.f->goal_net;
    const NetHit plus = pair(s.m, {{52.5f, 0}, 1.0f, 0}, {{52.8f, 0}, 1.0f, 1.0 / 30});
    const NetHit minus = pair(s.m, {{-52.5f, 0}, 1.0f, 0}, {{-52.8f, 0}, 1.0f, 1.0 / 30});
    g.animate(*s.f, plus, plus.eta + 0.3);
    g.animate(*s.f, minus, minus.eta + 0.2);
    EXPECT_EQ(g.active, -1);
    EXPECT_FLOAT_EQ(s.net(1).get_float("seconds"), -1.0f);
    EXPECT_NEAR(s.net(-1).get_float("seconds"), 0.2f, 1e-5f);
    // The ball stays where the caller put it.
    s.f->pelota->position = {1, 2, 3};
    g.animate(*s.f, NetHit{}, 0.5);
    EXPECT_EQ(g.active, 0);
    EXPECT_EQ(g.last_age, -1);
    EXPECT_FLOAT_EQ(s.net(-1).get_float("seconds"), -1.0f);
    g.animate(*s.f, minus, minus.eta);
    s.f->pelota->position = {1, 2, 3};
    g.animate(*s.f, minus, -0.01);
    EXPECT_EQ(g.active, 0);
    EXPECT_EQ(s.f->pelota->position, (Vec3{1, 2, 3}));
}

TEST(GoalNetAnimate, TheBallStaysAboveRInsideTheNet) {
    NetScene s(11);
    GoalNet& g = s.f->goal_net;
    const Match& m = s.m;
    const NetHit hits[] = {
        pair(m, {{52.5f, 0}, 1.0f, 0}, {{52.9f, 0}, 0.4f, 1.0 / 30}),         // low and dropping, back
        pair(m, {{-52.5f, 2}, 1.0f, 0}, {{-52.6f, 2.6f}, 1.0f, 1.0 / 60}),  // side at −w
        pair(m, {{52.5f, 0}, 1.5f, 0}, {{52.7f, 0}, 1.66f, 0.02}),           // roof
        pair(m, {{52.4f, 3.0f}, 1.0f, 0}, {{52.5f, 3.6f}, 1.0f, 1.0 / 30}),  // at the post, on the line
    };
    for (const NetHit& h : hits) {
        g.clear();
        float lowest = 99, innermost = 99, give_max = 0;
        for (int k = 0; k <= 180; ++k) {
            const double t = k / 60.0;
            g.animate(*s.f, h, t);
            const Vec3 p = s.f->pelota->position;
            lowest = std::min(lowest, p.y);
            innermost = std::min(innermost, float(h.side) * p.x - h.width);
            if (t >= h.eta) give_max = std::max(give_max, dot(Vec3{h.side * p.x - h.width, p.y, h.side * p.z} - h.hit, h.normal));
            EXPECT_NEAR(s.f->pelota->scale.x, GoalNet::R / 0.16f, 1e-6f);
        }
        EXPECT_GE(lowest, GoalNet::R - 1e-6f);
        EXPECT_GE(innermost, -1e-5f);
        // The net gives by its slack: none at the goal line.
        if (h.slack == 0) {
            EXPECT_LE(give_max, 1e-5f);
        } else {
            EXPECT_GT(give_max, 0.01f);
        }
    }
    // A side hit comes off the side net by up to 0.42 m.
    const NetHit& side = hits[1];
    ASSERT_NE(side.normal.z, 0);
    g.clear();
    g.animate(*s.f, side, side.eta + 3);
    EXPECT_NEAR(-s.f->pelota->position.z, side.hit.z - side.normal.z * 0.42f * (1 - std::exp(-4 * (3 - 0.087f))), 1e-3f);
}
