// The build plan, the shared materials, the lights and the frame update of the match
// scene, on scripted Match states (no GL context: nothing is drawn).
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "figures/facial_motion.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

constexpr float EPS = 0.01f;

void expect_near(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

Vec3 forward(const Node3D& n) {
    return normalized(-n.global_transform().basis.z);
}

// Runs frame updates until the camera has settled on a still ball.
void settle(Field& f, int frames = 240) {
    for (int i = 0; i < frames; ++i) f.update(1.0 / 60);
}

}  // namespace

TEST(FieldPlan, TasksByFormatPlatformAndLevel) {
    struct Case {
        int n;
        bool mobile;
        int quality;
        size_t tasks;
        bool compact;
    };
    const Case cases[] = {
        {11, false, Field::LOW, 34, false},   {11, false, Field::MEDIUM, 34, false},
        {11, false, Field::HIGH, 34, false},  {11, false, Field::ULTRA, 34, false},
        {11, true, Field::LOW, 36, true},     {11, true, Field::MEDIUM, 34, false},
        {5, false, Field::LOW, 22, false},    {5, false, Field::ULTRA, 22, false},
        {5, true, Field::LOW, 24, true},
    };
    FixedPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " mobile " << c.mobile << " level " << c.quality);
        Match m = match(c.n);
        auto f = field(platform, c.quality, c.mobile);
        const std::vector<LoadTask> tasks = f->plan(m, 3, {"d01c1f", "1f4fd0"});
        ASSERT_EQ(tasks.size(), c.tasks);
        EXPECT_EQ(f->compact, c.compact);
        EXPECT_EQ(f->model_path(), c.compact ? "assets/player_mobile.glb" : "assets/footballer.glb");
        std::vector<std::string> want = {"environment", "pitch", "goal_side", "stand", "stand", "goal_side",
                                         "stand", "stand", "finish_stadium", "prepare_official", "weather"};
        for (int i = 0; i < 2 * c.n; ++i) want.push_back("add_player");
        if (c.compact) {
            want.push_back("warm_goal");
            want.push_back("warm_stands");
        }
        want.push_back("finish_build");
        for (size_t i = 0; i < tasks.size(); ++i) EXPECT_EQ(tasks[i].name, want[i]) << "task " << i + 1;
        EXPECT_EQ(tasks[11].name, "add_player");  // task 12
    }
}

TEST(FieldPlan, BuildReportsEachMissingFileOnceAndStillBuilds) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = std::make_unique<Field>(platform, "/nonexistent-packed-folder");
    std::vector<std::string> lines;
    f->log = [&](const std::string& l) { lines.push_back(l); };
    EXPECT_FALSE(f->build(m, 0, {"d01c1f", "1f4fd0"}));
    const std::vector<std::string> want = {"assets/shaders/turf.glsl", "assets/shaders/contact_shadow.glsl",
                                           "assets/shaders/net.glsl",  "assets/shaders/teluvia.glsl",
                                           "assets/grass.png",         "assets/teluvia-boards.png",
                                           "assets/tribuna.png",       "assets/teluvia-screen.png",
                                           "assets/footballer.glb"};
    EXPECT_EQ(f->failures, want);
    // Each once, though 23 figures and four stands asked; the model's line is the figure
    // builder's, which says why it refused the model.
    ASSERT_EQ(lines.size(), want.size() - 1);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_NE(lines[i].find(want[i]), std::string::npos) << lines[i];
    // Built and updated all the same: the lawn, the ball and one empty record per player,
    // so that figures stay in match order.
    EXPECT_NE(f->turf_material, nullptr);
    EXPECT_NE(f->ball, nullptr);
    ASSERT_EQ(f->athletes.size(), 22u);
    for (const ActorRecord& a : f->athletes) EXPECT_EQ(a.root, nullptr);
    EXPECT_EQ(f->athletes[7].identity, m.players[7].identity.value_or(7));
    EXPECT_FALSE(f->referee.has_value());
    f->update(1.0 / 60);
    EXPECT_EQ(f->sim, &m);
}

TEST(FieldPlan, TheBuiltSceneHasEveryFigureInMatchOrder) {
    FixedPlatform platform;
    Match m = match(5);
    auto f = field(platform, Field::LOW);
    EXPECT_TRUE(f->build(m, 0, {"d01c1f", "1f4fd0"})) << (f->failures.empty() ? "" : f->failures[0]);
    ASSERT_EQ(f->athletes.size(), 10u);
    for (int i = 0; i < 10; ++i) {
        const ActorRecord& a = f->athletes[size_t(i)];
        ASSERT_NE(a.root, nullptr) << i;
        EXPECT_EQ(a.kit, Color::hex(f->kit_colors[size_t(i)])) << i;
        EXPECT_NEAR(a.root->position.x, float(m.players[size_t(i)].p.x), 1e-4f);
        EXPECT_NEAR(a.root->position.z, float(m.players[size_t(i)].p.y), 1e-4f);
    }
    ASSERT_TRUE(f->referee.has_value());
    ASSERT_NE(f->referee->root, nullptr);
    EXPECT_EQ(f->referee->kit, Color::hex("fff124"));
    EXPECT_EQ(f->referee->root->position, (Vec3{0, 0, -4.5f}));  // the ball on the centre spot
}

TEST(FieldPlan, OneMaterialPerColourSharedByPieces) {
    FixedPlatform platform;
    for (bool mobile : {false, true}) {
        auto f = field(platform, Field::LOW, mobile);
        Match m = match(11);
        f->plan(m, 0, {"d01c1f", "1f4fd0"});
        EXPECT_EQ(f->mat("123456"), f->mat("123456"));
        EXPECT_NE(f->mat("123456"), f->mat("654321"));
        MeshInstance3D* a = f->piece(f.get(), {}, {1, 1, 1}, "abcdef");
        MeshInstance3D* b = f->piece(f.get(), {}, {2, 2, 2}, "abcdef", true);
        EXPECT_EQ(a->material_override, b->material_override);
        EXPECT_EQ(a->mesh, f->unit_cube);
        EXPECT_EQ(b->mesh, f->unit_ball);
        // The compact profile's plain materials are the world shader's kind 0.
        auto* shader_mat = dynamic_cast<ShaderMaterial*>(a->material_override.get());
        EXPECT_EQ(shader_mat != nullptr, mobile);
        if (shader_mat) {
            EXPECT_EQ(std::get<int>(shader_mat->get("surface_kind")), 0);
            EXPECT_EQ(shader_mat->warnings(), 0);
        }
    }
}

TEST(FieldPlan, KeeperKitsAndOutfieldColours) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    ASSERT_EQ(f->kit_colors.size(), 22u);
    EXPECT_EQ(f->kit_colors[0], "ffcd1b");
    EXPECT_EQ(f->kit_colors[11], "eb71ff");
    EXPECT_EQ(f->kit_colors[1], "d01c1f");
    EXPECT_EQ(f->kit_colors[21], "1f4fd0");
}

TEST(FieldPlan, CompactWarmUpViewsAndHomeCamera) {
    FixedPlatform platform = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    Match m = match(11, true);
    auto f = field(platform, Field::LOW, true);
    std::vector<LoadTask> tasks = f->plan(m, 0, {"d01c1f", "1f4fd0"});
    for (size_t i = 0; i + 1 < tasks.size(); ++i) {
        tasks[i].run();
        if (tasks[i].name == "warm_goal") {
            expect_near(f->camera->position, {42.5f, 3, 2}, EPS, "warm_goal camera");
            expect_near(forward(*f->camera), normalized(Vec3{10, -2, -2}), EPS, "warm_goal aim");
        }
    }
    f->home_camera();
    expect_near(f->camera->position, {0, 19, 16}, EPS, "home camera");
    expect_near(forward(*f->camera), normalized(Vec3{0, -19, -16}), EPS, "home aim");
    tasks.back().run();
    // The compact profile shows no sun, rim, key or fill light and draws no fog.
    EXPECT_FALSE(f->sun->visible);
    EXPECT_FALSE(f->rim->visible);
    EXPECT_EQ(f->key, nullptr);
    EXPECT_EQ(f->fill, nullptr);
    EXPECT_FALSE(f->sky_env->fog_enabled);
    EXPECT_TRUE(f->compact);
}

TEST(FieldLights, TheFourLightsByTimeOfDayAndRenderer) {
    // Venue ids by light value: find one day, one sunset and one night venue.
    int day = -1, sunset = -1, night = -1;
    for (int v = 0; v < Venues::COUNT; ++v) {
        const VenueInfo i = Venues::info(v);
        if (i.light == 0 && day < 0) day = v;
        if (i.light == 1 && sunset < 0) sunset = v;
        if (i.light == 2 && night < 0) night = v;
    }
    ASSERT_TRUE(day >= 0 && sunset >= 0 && night >= 0);
    for (RendererKind kind : {RendererKind::FORWARD, RendererKind::COMPATIBILITY}) {
        FixedPlatform platform;
        platform.renderer = kind;
        const bool compat = kind == RendererKind::COMPATIBILITY;
        for (int v : {day, sunset, night}) {
            SCOPED_TRACE(testing::Message() << "venue " << v << " compat " << compat);
            Match m = match(11);
            auto f = field(platform);
            f->build(m, v, {"d01c1f", "1f4fd0"});
            const VenueInfo g = Venues::info(v);
            ASSERT_NE(f->sun, nullptr);
            ASSERT_NE(f->rim, nullptr);
            if (g.sunset) {
                expect_near(f->sun->direction(), {-0.553f, -0.438f, -0.708f}, 0.002f, "sunset sun");
                EXPECT_EQ(f->sun->color, Color::hex("ffcb91"));
            } else {
                expect_near(f->sun->direction(), {0.374f, -0.743f, -0.555f}, 0.002f, "sun");
                EXPECT_EQ(f->sun->color, Color::hex(g.night ? "e3eeff" : "fff5e6"));
            }
            expect_near(f->rim->direction(), {0.703f, -0.53f, 0.474f}, 0.002f, "rim");
            EXPECT_EQ(f->rim->color, Color::hex("9be8ff"));
            EXPECT_FLOAT_EQ(f->rim->specular, 0.78f);
            EXPECT_EQ(f->key != nullptr, g.night);
            EXPECT_EQ(f->fill != nullptr, !g.night);
            if (f->key) {
                expect_near(f->key->direction(), {-0.799f, -0.602f, 0.014f}, 0.002f, "night key");
                EXPECT_EQ(f->key->color, Color::hex("ffe7cd"));
                EXPECT_FLOAT_EQ(f->key->energy, compat ? 0.58f : 0.69f);
                EXPECT_FLOAT_EQ(f->key->specular, 0.74f);
                EXPECT_FALSE(f->key->shadow_enabled);
            }
            if (f->fill) {
                // Attached to the camera: its direction in the camera's frame.
                const Vec3 local = f->camera->global_transform().basis.inverse() * f->fill->direction();
                expect_near(local, {-0.396f, -0.225f, -0.89f}, 0.002f, "day fill");
                EXPECT_EQ(f->fill->color, Color::hex("ffecdb"));
                EXPECT_FLOAT_EQ(f->fill->energy, compat ? 0.385f : 0.54f);
                EXPECT_FLOAT_EQ(f->fill->specular, 0.16f);
                EXPECT_EQ(f->fill->cull_mask, 2u);
            }
            EXPECT_FALSE(f->rim->shadow_enabled);
            // Environment.
            EXPECT_EQ(f->camera->environment, f->sky_env);
            EXPECT_FLOAT_EQ(f->camera->fov, 43);
            EXPECT_FLOAT_EQ(f->camera->far, 230);
            EXPECT_EQ(f->sky_env->ambient, Color::hex("eef3ff"));
            // The compatibility renderer's picture settings raise the ambient light by 0.143.
            EXPECT_FLOAT_EQ(f->sky_env->ambient_energy, compat ? 0.381f : 0.238f);
            EXPECT_EQ(f->sky_env->fog_enabled, g.night);
            EXPECT_FLOAT_EQ(f->sky_env->fog_density, 0.002f);
        }
    }
}

TEST(FieldLights, SunShadowsAndTheFlatBallShadowByLevel) {
    FixedPlatform platform;
    for (int q = Field::LOW; q <= Field::ULTRA; ++q) {
        Match m = match(11, true);
        auto f = field(platform, q);
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        EXPECT_EQ(f->sun->shadow_enabled, q >= Field::MEDIUM) << q;
        if (q >= Field::MEDIUM) {
            EXPECT_EQ(f->sun->shadow_splits, q == Field::MEDIUM ? 1 : 2);
        }
        EXPECT_FLOAT_EQ(f->sun->shadow_max_distance, 47);
        EXPECT_FLOAT_EQ(f->sun->shadow_opacity, 0.58f);
        ASSERT_NE(f->shadow, nullptr);
        EXPECT_EQ(f->shadow->visible, q == Field::LOW) << q;
        EXPECT_FALSE(f->shadow->cast_shadow);
        EXPECT_TRUE(f->sky_env->fog_enabled);  // rainy
        EXPECT_FLOAT_EQ(f->sky_env->fog_density, 0.004f);
    }
}

TEST(FieldFrame, SkyColoursAndLightEnergies) {
    struct Case {
        int light;
        bool rainy;
        const char* background;
        float sun;
    };
    const Case cases[] = {
        {2, false, "0c2033", 0.94f * 0.89f}, {2, true, "0c2033", 0.68f * 0.89f}, {1, true, "475866", 0.68f},
        {1, false, "e8a377", 0.94f},         {0, false, "6c9abe", 0.94f},        {0, true, "475866", 0.68f},
    };
    FixedPlatform platform;
    for (const Case& c : cases) {
        int v = 0;
        while (Venues::info(v).light != c.light) ++v;
        Match m = match(11, c.rainy);
        auto f = field(platform);
        f->build(m, v, {"d01c1f", "1f4fd0"});
        f->update(1.0 / 60);
        EXPECT_EQ(f->sky_env->background, Color::hex(c.background)) << v << " rainy " << c.rainy;
        EXPECT_NEAR(f->sun->energy, c.sun, 1e-5f) << v << " rainy " << c.rainy;
        if (c.light == 2) {
            // The night rim grows from 0.87 with a high camera to 1.03 below 2 m.
            f->camera->position = {0, 30, 20};
            f->update(1.0 / 60);
            EXPECT_NEAR(f->rim->energy, 0.87f, 1e-4f);
            f->camera->position = {0, 1.5f, 20};
            f->update(1.0 / 60);
            EXPECT_NEAR(f->rim->energy, 1.03f, 1e-4f);
        } else {
            EXPECT_FLOAT_EQ(f->rim->energy, 0.49f);
        }
    }
}

TEST(FieldFrame, BroadcastCameraOffsetsAndBallScaleBySettingAndFormat) {
    struct Case {
        int n, view;
        Vec3 offset;
        float scale;
    };
    const Case cases[] = {
        {11, 0, {0, 20.71f, 17.44f}, 1.0f},
        {11, 1, {0, 29.26f, 24.64f}, 1.0f},
        {11, 2, {0, 6.96f, 11.02f}, 0.953f},
        {5, 2, {0, 5.15f, 8.15f}, 0.840f},
    };
    FixedPlatform platform;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " view " << c.view);
        Match m = match(c.n);
        auto f = field(platform);
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        f->view = c.view;
        m.ball = {3, -4};
        m.vel = {};
        settle(*f);
        expect_near(f->focus, {3, 0, -4}, 0.001f, "focus");
        expect_near(f->camera->position - f->focus, c.offset, 0.006f, "camera - focus");
        expect_near(forward(*f->camera), normalized(c.offset * -1.0f), 1e-3f, "aim");
        f->update(1.0 / 60);  // one more frame scales the ball for the settled camera
        EXPECT_NEAR(f->pelota->scale.x, c.scale, 0.002f);
    }
}

TEST(FieldFrame, FocusEasesAtRateSevenAndSnapsBeyondFifteenMetres) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    m.ball = {10, 0};
    m.vel = {};
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    // The build's own frame of 0.01 s moves the focus by 1 − e^(−0.07) of the way.
    EXPECT_NEAR(f->focus.x, 10 * (1 - std::exp(-0.07f)), 1e-4f);
    EXPECT_NEAR(f->focus.x / 10, 0.0676f, 1e-4f);
    settle(*f);
    m.ball = {24.9f, 0};  // 14.9 m: eased
    f->update(0.1);
    EXPECT_NEAR(f->focus.x, 10 + 14.9f * (1 - std::exp(-0.7f)), 1e-3f);
    settle(*f);
    m.ball = {-6.0f, 0};  // a long clearance: snaps
    f->update(0.1);
    EXPECT_NEAR(f->focus.x, -6.0f, 1e-4f);
    // The ball's velocity leads the focus, and the focus stays 5 m inside the goal lines.
    m.ball = {50, 0};
    m.vel = {40, 0};
    f->update(0.1);
    EXPECT_NEAR(f->focus.x, 47.5f, 1e-4f);
}

TEST(FieldFrame, FinalThirdOnAFlankWidensTheShot) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    m.ball = {40, 25};  // f and g both part-way
    m.vel = {};
    settle(*f, 400);
    const float fw = smoothstep(0.43f, 0.86f, 40 / 52.5f), gw = smoothstep(0.16f, 0.7f, 25 / 34.0f);
    EXPECT_NEAR(f->focus.x, 40 + fw * gw * 0.055f * 52.5f, 1e-3f);
    expect_near(f->camera->position - f->focus, Vec3{0, 19, 16} * (1.09f * (1 + 0.1f * fw * gw)), 0.01f, "grown");
}

TEST(FieldFrame, PenaltyCameraBehindTheSpotAndBroadcastResumesWithoutEasing) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    m.penalty = true;
    m.pen_side = 0;
    const float d = float(m.sign_for(0));
    m.ball = {d * 41.5f, 0};
    m.vel = {};
    f->update(1.0 / 60);
    expect_near(f->camera->position, {d * 41.5f - 8 * d, 4, 0}, 1e-4f, "penalty camera");
    expect_near(forward(*f->camera), normalized(Vec3{14 * d, -3, 0}), 1e-4f, "penalty aim");
    expect_near(f->focus, {d * 41.5f, 0, 0}, 1e-4f, "focus set");
    m.penalty = false;
    f->update(1.0 / 60);
    expect_near(f->camera->position, f->focus + Vec3{0, 19, 16} * 1.09f, 1e-3f, "broadcast at once");
    expect_near(f->focus, {d * 41.5f, 0, 0}, 1e-4f, "no easing");
}

TEST(FieldFrame, BallRollsWithoutSlippingButNotAcrossARestart) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    const Quat start = f->pelota->rotation;
    m.ball = {0.16f * 0.5f, 0};  // 0.08 m toward +x: half a radian about −z
    f->update(1.0 / 60);
    const Quat want = Quat::axis_angle({0, 0, 1}, -0.5f) * start;
    EXPECT_NEAR(std::fabs(dot(f->pelota->rotation, want)), 1.0f, 1e-5f);
    // A restart jump of 1.8 m leaves the orientation alone.
    const Quat before = f->pelota->rotation;
    m.ball = {m.ball.x + 1.8, 0};
    f->update(1.0 / 60);
    EXPECT_EQ(f->pelota->rotation, before);
    // The ball rests on the lawn at its scale, its shadow under it.
    const float s = f->pelota->scale.x;
    EXPECT_NEAR(f->pelota->position.y, 0.11f + 0.16f * s - 0.11f, 1e-5f);
    EXPECT_NEAR(f->shadow->position.x, f->pelota->position.x, 1e-6f);
    EXPECT_NEAR(f->shadow->position.y, 0.021f, 1e-6f);
    // A keeper holding the ball shows it at 0.708.
    m.owner = 0;
    m.players[0].save = SaveRecord{};
    f->update(1.0 / 60);
    EXPECT_NEAR(f->pelota->scale.x, 0.708f, 1e-6f);
    // An owner index that no player has is read as no owner.
    m.owner = 40;
    f->update(1.0 / 60);
    EXPECT_NE(f->pelota->scale.x, 0.708f);
}

namespace {

int boxes_of(Node* root, const std::shared_ptr<Material>& m) {
    return count_nodes<MeshInstance3D>(root, [&](const MeshInstance3D& n) { return n.material_override == m; });
}
// Box batches (the stands' seat lights are instanced batches of their own).
int batches(Node* root) {
    return count_nodes<MultiMeshInstance3D>(root, [](const MultiMeshInstance3D& b) { return b.name() == "Batch"; });
}
// No group of three or more boxes of one material and section is left unbatched.
void expect_nothing_batchable(Field& f, Node* parent) {
    std::map<std::pair<const Material*, long>, int> groups;
    for (size_t i = 0; i < parent->child_count(); ++i) {
        auto* m = dynamic_cast<MeshInstance3D*>(parent->child(i));
        if (m && m->mesh == f.unit_cube && m->material_override != f.turf_material)
            ++groups[{m->material_override.get(), std::lround(m->position.x / 22)}];
    }
    for (const auto& [key, count] : groups) EXPECT_LT(count, 3);
}
Node3D* stand_node(Field& f, const char* name) {
    return dynamic_cast<Node3D*>(f.get_child(name));
}

}  // namespace

TEST(FieldStadium, BoxesBatchPerMaterialAndSectionFromThreeUp) {
    FixedPlatform platform;
    auto f = field(platform, Field::LOW);
    Node3D* parent = f->joint(f.get(), {});
    // Two of A in section 0 stay; three of B, at x 11, 32 and 20 (all section 1, halves
    // away from zero), batch; one of B at −11 (section −1) stays; a sphere never batches.
    f->piece(parent, {1, 0, 0}, {1, 1, 1}, "aaaaaa");
    f->piece(parent, {-10, 0, 0}, {1, 1, 1}, "aaaaaa");
    f->piece(parent, {11, 0, 0}, {1, 2, 1}, "bbbbbb");
    f->piece(parent, {32, 0, 0}, {1, 1, 1}, "bbbbbb");
    f->piece(parent, {33, 0, 0}, {1, 1, 1}, "cccccc");  // 1.5 sections: section 2, alone
    f->piece(parent, {20, 0, 0}, {1, 1, 1}, "bbbbbb");
    f->piece(parent, {-11, 0, 0}, {1, 1, 1}, "bbbbbb");
    f->piece(parent, {12, 0, 0}, {1, 1, 1}, "bbbbbb", true);
    f->batch_boxes(parent);
    EXPECT_EQ(boxes_of(parent, f->mat("aaaaaa")), 2);
    EXPECT_EQ(boxes_of(parent, f->mat("bbbbbb")), 2);  // the lone box and the sphere
    ASSERT_EQ(batches(parent), 1);
    auto* b = dynamic_cast<MultiMeshInstance3D*>(parent->child(parent->child_count() - 1));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->material_override, f->mat("bbbbbb"));
    ASSERT_EQ(b->multimesh->instance_count(), 3u);
    EXPECT_EQ(b->multimesh->mesh, f->unit_cube);
    // Each box's whole transform, in the group's order.
    EXPECT_EQ(b->multimesh->transform(0).origin, (Vec3{11, 0, 0}));
    EXPECT_FLOAT_EQ(b->multimesh->transform(0).basis.y.y, 2);
    EXPECT_EQ(b->multimesh->transform(2).origin, (Vec3{20, 0, 0}));
}

TEST(FieldStadium, BatchingAtLowAndMediumOnly) {
    FixedPlatform platform;
    for (int q = Field::LOW; q <= Field::ULTRA; ++q) {
        Match m = match(11);
        auto f = field(platform, q);
        f->build(m, 2, {"d01c1f", "1f4fd0"});
        const int count = batches(f.get());
        if (q <= Field::MEDIUM) {
            EXPECT_GT(count, 8) << q;
            // Apron (alone in its colour) and lawn stay single boxes of the Field.
            EXPECT_NE(f->get_child("Apron"), nullptr);
            EXPECT_NE(f->get_child("Lawn"), nullptr);
            EXPECT_EQ(boxes_of(f.get(), f->mat(Field::WHITE)), 0);  // frames and circles batched
            expect_nothing_batchable(*f, f.get());
        } else {
            EXPECT_EQ(count, 0) << q;
        }
    }
}

TEST(FieldStadium, RoofsByKindAndRowCap) {
    FixedPlatform platform;
    struct Case {
        int venue;
        int panels_per_stand;  // roof panels "17232f" of one stand
        int risers;
        bool lamps;
    };
    // Venue 0 is open, venue 1 has a straight roof, venue 8 a stepped one.
    const Case cases[] = {{0, 0, 0, false}, {1, 1, 0, true}, {8, 13, 13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.venue);
        Match m = match(11);
        auto f = field(platform, Field::HIGH);
        f->build(m, c.venue, {"d01c1f", "1f4fd0"});
        Node3D* side = stand_node(*f, "Stand-Side");
        ASSERT_NE(side, nullptr);
        EXPECT_EQ(boxes_of(side, f->mat("17232f")), c.panels_per_stand);
        EXPECT_EQ(boxes_of(side, f->mat("405264")), c.risers);
        const int lamps = count_nodes<MeshInstance3D>(side, [](const MeshInstance3D& n) {
            auto* s = dynamic_cast<StandardMaterial*>(n.material_override.get());
            return s && s->emission_energy == 3;
        });
        EXPECT_EQ(lamps > 0, c.lamps);
        const int rows = Venues::info(c.venue).rows;
        const float L = 2 * 52.5f + 1.82f * float(rows);
        // One lamp bar, beam and column every 6 m along the roof.
        EXPECT_EQ(lamps, c.lamps ? (2 * int(L / 2) + 5) / 6 : 0);
        EXPECT_EQ(boxes_of(side, f->mat("506372")), lamps);
    }
    // A stand of 23 rows is built with 12 in the compact profile (its roof at 0.58 × 12 + 3).
    Match m = match(11);
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    auto f = field(phone, Field::LOW, true);
    f->build(m, 15, {"d01c1f", "1f4fd0"});
    ASSERT_EQ(Venues::info(15).rows, 23);
    ASSERT_EQ(f->roofs.size(), 4u);
    for (const Field::Roof& r : f->roofs) EXPECT_FLOAT_EQ(r.height, 0.58f * 12 + 3);
    // Five panels, their fascias and risers and the lamp bars batched under each canopy.
    for (const Field::Roof& r : f->roofs) {
        EXPECT_GT(batches(r.node), 0);
        expect_nothing_batchable(*f, r.node);
    }
}

TEST(FieldStadium, CompactRoofHidesWhileTheCameraIsHighAndNearItsLine) {
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    Match m = match(11);
    auto f = field(phone, Field::LOW, true);
    f->build(m, 15, {"d01c1f", "1f4fd0"});
    // The side stand at −h (edge 34): its canopy's frame has the pitch toward +z.
    const Field::Roof& side = f->roofs[0];
    ASSERT_FLOAT_EQ(side.edge, 34);
    struct Case {
        Vec3 camera;
        bool shown;
    };
    const Case cases[] = {
        {{0, 25, 0}, true},     // 34 m inside the line
        {{0, 25, -31}, false},  // 3 m inside, high: hidden
        {{0, 8, -31}, true},    // below the roof height − 1
        {{0, 25, -29}, true},   // 5 m inside
    };
    for (const Case& c : cases) {
        f->camera->position = c.camera;
        f->mobile_details();
        EXPECT_EQ(side.node->visible, c.shown) << c.camera.y << " " << c.camera.z;
    }
}

TEST(FieldWeather, EmittersByLevelAndProfileAndTheirStateAfterTheBuild) {
    struct Case {
        bool mobile;
        int quality;
        int rain, spray;
        float preprocess;
    };
    const Case cases[] = {
        {false, Field::LOW, 560, 58, 0.85f},    {false, Field::MEDIUM, 1450, 122, 0.85f},
        {false, Field::HIGH, 2850, 205, 0.85f}, {false, Field::ULTRA, 4600, 315, 0.85f},
        {true, Field::LOW, 160, 58, 0.0f},      {true, Field::MEDIUM, 1450, 122, 0.85f},
    };
    for (const Case& c : cases) {
        for (bool rainy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mobile " << c.mobile << " level " << c.quality << " rainy " << rainy);
            FixedPlatform platform = c.mobile ? FixedPlatform::android(3LL << 30, RendererKind::MOBILE) : FixedPlatform{};
            Match m = match(11, rainy);
            auto f = field(platform, c.quality, c.mobile);
            f->build(m, 0, {"d01c1f", "1f4fd0"});
            ASSERT_NE(f->rain, nullptr);
            ASSERT_NE(f->spray, nullptr);
            EXPECT_EQ(f->rain->amount, c.rain);
            EXPECT_EQ(f->spray->amount, c.spray);
            EXPECT_FLOAT_EQ(f->rain->preprocess, c.preprocess);
            EXPECT_EQ(f->rain->emitting, rainy);
            EXPECT_FALSE(f->spray->emitting);
            EXPECT_TRUE(f->spray->local_coords);
            EXPECT_FALSE(f->rain->local_coords);
            // The compact profile shares one effect material between rain and spray.
            EXPECT_EQ(f->rain->material_override == f->spray->material_override, f->compact);
            // The rain stands over the focus.
            expect_near(f->rain->position, f->focus + Vec3{1, 11, 0}, 1e-4f, "rain over the focus");
        }
    }
}

TEST(FieldWeather, SprayRunsInTheIntroAndBelowFiveMetresOnlyWhenRainy) {
    FixedPlatform platform;
    for (bool rainy : {false, true}) {
        Match m = match(11, rainy);
        auto f = field(platform);
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        f->intro_distance = 2;  // the intro until its last second
        f->update(1.0 / 60);
        EXPECT_EQ(f->spray->emitting, rainy);
        f->update(1.0 / 60);  // the settled broadcast camera stays above 5 m
        EXPECT_FALSE(f->spray->emitting);
        f->camera->position = {0, 1.7f, 20};  // a frame that left the camera low
        f->camera->look_at({0, 0, 0});
        f->update(1.0 / 60);
        EXPECT_EQ(f->spray->emitting, rainy);
        if (rainy) {
            const Vec3 ahead = normalized(Vec3{0, -1.7f, -20});
            expect_near(f->spray->position, Vec3{0, 1.7f, 20} + ahead * 3.8f + Vec3{0, 3.1f, 0}, 1e-3f, "spray");
        }
    }
}

namespace {

// Records with a root only, as many as asked, for the frame update's figure steps (in
// place of the built figures, with `keep` false).
void add_roots(Field& f, int count, bool keep = false) {
    if (!keep) f.athletes.clear();
    for (int i = 0; i < count; ++i) {
        ActorRecord a;
        a.root = f.joint(&f, {});
        f.athletes.push_back(std::move(a));
    }
}

}  // namespace

TEST(FieldFigures, VisibilityOfSentOffPlayersAndDuringAPenalty) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    add_roots(*f, 22);
    m.players[4].cards = 2;
    m.players[5].cards = 1;
    f->update(1.0 / 60);
    EXPECT_FALSE(f->athletes[4].root->visible);
    EXPECT_TRUE(f->athletes[5].root->visible);
    // His own booking is being shown: he stays for it.
    m.booking = BookingRecord{};
    m.booking->id = 4;
    f->update(1.0 / 60);
    EXPECT_TRUE(f->athletes[4].root->visible);
    m.booking.reset();
    // A penalty shows the taker and the keeper only.
    m.penalty = true;
    m.active = {9, 11};
    f->update(1.0 / 60);
    for (int i = 0; i < 22; ++i) EXPECT_EQ(f->athletes[size_t(i)].root->visible, i == 9 || i == 11) << i;
}

TEST(FieldFigures, PlacementFacingMoodAndAim) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    add_roots(*f, 22);
    m.ball = {0, 0};
    m.height = 0.11;
    m.owner = -1;
    m.players[3].p = {3, 4};  // 5 m from the ball
    m.players[3].v = {};
    m.players[3].face = {0, 1};  // yaw 0
    m.players[3].kick = 0;
    m.players[7].p = {-20, 10};
    m.players[7].v = {5, 0};  // faster than 4.7 m/s
    m.players[8].p = {-20, -10};
    m.players[8].v = {};
    m.players[8].face = {1, 0};  // yaw π/2, turned at 17 dt of the way per frame
    for (auto& p : m.players) p.down = 0, p.dive = 0;
    f->update(0.01);
    EXPECT_EQ(f->athletes[3].root->position, (Vec3{3, 0, 4}));
    EXPECT_EQ(f->athletes[3].mood, FacialMotion::CONCENTRATE);
    EXPECT_EQ(f->athletes[7].mood, FacialMotion::STRAIN);
    EXPECT_EQ(f->athletes[8].mood, FacialMotion::REST);
    EXPECT_NEAR(f->athletes[8].root->rotation.to_euler().y, PI / 2 * 0.17f, 1e-4f);
    // Facing +y with the ball 4 m behind and 3 m toward −x: aim sideways, clamped.
    const Vec2f aim = f->athletes[3].aim;
    EXPECT_NEAR(aim.x, clampf(0.13f * -3, -0.42f, 0.42f), 1e-5f);
    EXPECT_NEAR(aim.y, 0.19f * (0.11f - 1.1f), 1e-5f);
    // A goal pause: the scoring side cheers and the other mourns; the shoot-out's banner does not count.
    m.freeze = 3;
    m.goal_team = 1;
    m.banner = "¡GOL! 0 - 1";
    f->update(0.01);
    EXPECT_EQ(f->athletes[3].mood, FacialMotion::LOSS);
    EXPECT_EQ(f->athletes[15].mood, FacialMotion::GOAL);
    m.banner = "¡Gol de penal!";
    f->update(0.01);
    EXPECT_NE(f->athletes[15].mood, FacialMotion::GOAL);
}

TEST(FieldFigures, FiguresAndPlayersOfOtherCountsAreSkippedNotReadOutOfRange) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    add_roots(*f, 5);  // only five figures were built
    m.booking = BookingRecord{};
    m.booking->id = 77;
    m.owner = 500;
    m.active = {-3, 400};
    m.penalty = true;
    f->update(1.0 / 60);
    add_roots(*f, 30, true);  // more figures than players
    m.players.resize(7);  // a mirror with fewer players than the format
    m.penalty = false;
    f->update(1.0 / 60);
    EXPECT_EQ(f->athletes[6].root->position, (Vec3{float(m.players[6].p.x), 0, float(m.players[6].p.y)}));
    // A record whose figure could not be built (no root) is passed over.
    f->athletes[2].root = nullptr;
    f->update(1.0 / 60);
    SUCCEED();
}

TEST(FieldFigures, ContactShadowQuadsOfTheFiguresAndTheBall) {
    FixedPlatform desktop, phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    struct Case {
        const char* scene;
        bool mobile;
        int quality;
        bool figures;  // the figures stand on contact shadows (no sun shadows)
    } cases[] = {
        {"full profile at LOW", false, Field::LOW, true},
        {"compact profile", true, Field::LOW, true},
        {"full profile at MEDIUM, whose sun casts shadows", false, Field::MEDIUM, false},
    };
    // The box of a quad node in the frame of `frame` (the figure's root, or the scene).
    auto box = [](const MeshInstance3D& q, const Node3D& frame) {
        Aabb out;
        const Aabb b = q.mesh->bounds();
        const Transform t = frame.global_inverse() * q.global_transform();
        for (int c = 0; c < 8; ++c)
            out.expand(t.xform({c & 1 ? b.max.x : b.min.x, c & 2 ? b.max.y : b.min.y, c & 4 ? b.max.z : b.min.z}));
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Match m = match(5);
        auto f = field(c.mobile ? phone : desktop, c.quality, c.mobile);
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        std::vector<const ActorRecord*> figures;
        for (const ActorRecord& a : f->athletes) figures.push_back(&a);
        ASSERT_TRUE(f->referee);
        figures.push_back(&*f->referee);
        ASSERT_EQ(figures.size(), 11u);
        for (const ActorRecord* a : figures) {
            ASSERT_NE(a->root, nullptr);
            int found = 0;
            for (size_t k = 0; k < a->root->child_count(); ++k) {
                auto* q = dynamic_cast<MeshInstance3D*>(a->root->child(k));
                if (!q || q->name() != "Footprint") continue;
                ++found;
                const Aabb b = box(*q, *a->root);
                EXPECT_NEAR(b.max.x - b.min.x, 0.97f, 1e-4f);  // across the shoulders
                EXPECT_NEAR(b.max.z - b.min.z, 0.66f, 1e-4f);  // front to back
                EXPECT_NEAR(b.min.y, 0.021f, 1e-5f);           // just above the lawn
                EXPECT_NEAR(b.max.y, 0.021f, 1e-5f);
                EXPECT_NEAR(b.center().x, 0, 1e-4f);
                EXPECT_NEAR(b.center().z, 0, 1e-4f);
                EXPECT_FALSE(q->cast_shadow);
                EXPECT_EQ(q->material_override, f->contact_material());
            }
            EXPECT_EQ(found, c.figures ? 1 : 0) << "figure " << a->identity;
        }
        // The compact ball's shadow is a footprint too: 0.47 × 0.43 at the same height.
        if (!f->compact) continue;
        ASSERT_NE(f->shadow, nullptr);
        const Aabb b = box(*f->shadow, *f);
        EXPECT_NEAR(b.max.x - b.min.x, 0.47f, 1e-4f);
        EXPECT_NEAR(b.max.z - b.min.z, 0.43f, 1e-4f);
        EXPECT_NEAR(b.min.y, 0.021f, 1e-5f);
    }
}

TEST(FieldFigures, CompactBodySwitchKeepsItsBodyBetweenNineAndTenMetres) {
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    Match m = match(11);
    auto f = field(phone, Field::LOW, true);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    f->athletes.clear();
    ActorRecord a;
    a.root = f->joint(f.get(), {});
    a.broadcast = a.root->add_child(std::make_unique<MeshInstance3D>("Broadcast"));
    a.distant = a.root->add_child(std::make_unique<MeshInstance3D>("Distant"));
    a.cap = a.root->add_child(std::make_unique<MeshInstance3D>("Cap"));
    a.face = a.root->add_child(std::make_unique<MeshInstance3D>("Eyes"));
    a.broadcast->visible = false;  // starts far
    a.cap->visible = false;
    f->athletes.push_back(a);
    f->camera->position = {0, 0, 0};
    struct Step {
        float metres;
        bool near_body, eyes;
    };
    // Eyes within BODY_LOD (4.2 m at LOW) + 2 m.
    const Step steps[] = {{9.5f, false, false}, {8.9f, true, false}, {9.5f, true, false},
                          {10.1f, false, false}, {9.5f, false, false}, {6.0f, true, true}};
    for (const Step& s : steps) {
        f->athletes[0].root->position = {s.metres, 0, 0};
        f->mobile_details();
        const ActorRecord& r = f->athletes[0];
        EXPECT_EQ(r.broadcast->visible, s.near_body) << s.metres;
        EXPECT_EQ(r.cap->visible, s.near_body) << s.metres;
        EXPECT_EQ(r.distant->visible, !s.near_body) << s.metres;
        EXPECT_EQ(r.face->visible, s.eyes) << s.metres;
    }
}
