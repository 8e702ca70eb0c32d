// CPU particle emitters: emission over the lifetime, pre-simulation, motion, local or
// world coordinates, and one instanced draw.
#include "engine/render/particles.h"

#include "render_fixture.h"

using namespace render_test;

namespace {

// The match's rain, full profile at the lowest level.
void make_rain(CpuParticles3D& rain) {
    rain.amount = 560;
    rain.lifetime = 0.82f;
    rain.preprocess = 0.85f;
    rain.emission_box_extents = {26, 0.25f, 20};
    rain.direction = {-0.17f, -1, 0.02f};
    rain.spread = 3.5f;
    rain.initial_velocity_min = 15;
    rain.initial_velocity_max = 19;
    rain.gravity = {0, -5, 0};
    rain.local_coords = false;
    rain.mesh = make_mesh(box_surface({0.006f, 0.23f, 0.006f}));
}

Vec3 particle_position(const CpuParticles3D& p, size_t i) {
    const Vec3 at = p.batch().transform(i).origin;
    return p.local_coords ? p.global_transform().xform(at) : at;
}

}  // namespace

TEST(CpuParticles, RainIsFullOnTheFirstFrameAndGoneOneLifetimeAfterItStops) {
    CpuParticles3D rain;
    make_rain(rain);
    rain.advance(1.0f / 60);
    EXPECT_EQ(rain.alive_count(), 560);
    // Every drop is below the top of its box and within what 0.85 s of falling can reach.
    for (int i = 0; i < rain.alive_count(); ++i) {
        const Vec3 p = particle_position(rain, size_t(i));
        EXPECT_LE(p.y, 0.25f + 1e-3f);
        EXPECT_GE(p.y, -0.25f - 19 * 0.87f - 2.5f * 0.87f * 0.87f);
        EXPECT_LE(std::fabs(p.x), 26 + 19 * 0.87f * 0.25f);
    }
    // Emitting stops: the living drops fall on, evenly fewer, and are gone after one lifetime.
    rain.emitting = false;
    float t = 0;
    int half_way = -1;
    while (t < 0.82f - 1e-4f) {
        rain.advance(1.0f / 60);
        t += 1.0f / 60;
        if (half_way < 0 && t >= 0.41f) half_way = rain.alive_count();
    }
    rain.advance(0.82f - t + 1e-4f);
    EXPECT_NEAR(half_way, 280, 14);
    EXPECT_EQ(rain.alive_count(), 0);
    EXPECT_EQ(rain.batch().drawn_count(), 0u);
    // Emitting again brings the stream back at the same rate, without the pre-simulation.
    rain.emitting = true;
    rain.advance(0.41f);
    EXPECT_NEAR(rain.alive_count(), 280, 2);
}

TEST(CpuParticles, ADropFollowsItsSpeedAndGravity) {
    struct Case {
        Vec3 direction;
        float speed;
        Vec3 gravity;
        float age;
        Vec3 want;
    } cases[] = {
        {{1, 0, 0}, 10, {0, 0, 0}, 0.5f, {5, 0, 0}},
        {{1, 0, 0}, 10, {0, -5, 0}, 0.5f, {5, -0.625f, 0}},
        {{0, -2, 0}, 15, {0, -5, 0}, 0.2f, {0, -3.1f, 0}},
    };
    for (const Case& c : cases) {
        CpuParticles3D p;
        p.amount = 1;
        p.lifetime = 10;
        p.emission_box_extents = {0, 0, 0};
        p.direction = c.direction;
        p.spread = 0;
        p.initial_velocity_min = p.initial_velocity_max = c.speed;
        p.gravity = c.gravity;
        p.mesh = make_mesh(box_surface());
        for (float t = 0; t < c.age - 1e-4f; t += 0.05f) p.advance(0.05f);
        ASSERT_EQ(p.alive_count(), 1);
        const Vec3 at = particle_position(p, 0);
        EXPECT_NEAR(at.x, c.want.x, 1e-3f);
        EXPECT_NEAR(at.y, c.want.y, 1e-3f);
        EXPECT_NEAR(at.z, c.want.z, 1e-3f);
    }
}

TEST(CpuParticles, LocalParticlesMoveWithTheEmitterAndWorldOnesStay) {
    for (bool local : {true, false}) {
        Node root("root");
        auto* p = root.add_child(std::make_unique<CpuParticles3D>());
        p->amount = 4;
        p->lifetime = 100;
        p->preprocess = 90;  // all four out, resting where they were emitted
        p->emission_box_extents = {0.5f, 0.5f, 0.5f};
        p->initial_velocity_min = p->initial_velocity_max = 0;
        p->gravity = {0, 0, 0};
        p->local_coords = local;
        p->mesh = make_mesh(box_surface());
        p->advance(0.01f);
        ASSERT_EQ(p->alive_count(), 4);
        const Vec3 before = particle_position(*p, 2);
        p->position = {1, 0, 0};
        p->advance(0.01f);
        const Vec3 after = particle_position(*p, 2);
        EXPECT_NEAR(after.x - before.x, local ? 1.0f : 0.0f, 1e-4f) << local;
        EXPECT_NEAR(after.y, before.y, 1e-4f);
    }
}

TEST_F(RenderFixture, AnEmitterIsOneInstancedDraw) {
    camera->position = {0, 1, 8};
    env->background = Color::hex("475866");
    auto* rain = add(std::make_unique<CpuParticles3D>("rain"));
    make_rain(*rain);
    rain->emission_box_extents = {6, 0.25f, 3};
    rain->position = {0, 11, 0};
    rain->mesh = make_mesh(box_surface({0.03f, 0.4f, 0.03f}));
    auto m = plain(Color{0.71f, 0.85f, 0.94f, 0.8f}, true);
    m->blend = BlendMode::ALPHA;
    m->depth_write = false;
    rain->material_override = m;
    draw();
    save_png("rain_560");
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    EXPECT_GT(renderer->stats().instances, 100);  // those whose box is in view are all drawn at once
    EXPECT_EQ(renderer->stats().instances, rain->alive_count());
    // Streaks lighten the grey background somewhere in the picture.
    int lighter = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) lighter += at(x, y).b > 0x66 + 10;
    EXPECT_GT(lighter, 20);
}
