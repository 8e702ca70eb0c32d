// Picture settings by renderer and level, the weather change, the kick-off intro, the
// drill camera and the player studio, on scripted Match states (no GL context).
#include <gtest/gtest.h>

#include <cmath>

#include "figures/facial_motion.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

// Compares axis by axis, so eps bounds each component rather than the distance between the points.
// `what` labels the failure.
void expect_near(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

// Scans ids 0 to 15 and passes over sunset venues for either value of `night`. Returns 0 when none
// of the sixteen matches.
int first_venue(bool night) {
    for (int v = 0; v < 16; ++v)
        if (Venues::info(v).night == night && !Venues::info(v).sunset) return v;
    return 0;
}

// The cast gives null when the turf uses another material type, and the result is then a default
// Color. Reading the parameter as the wrong type makes std::get throw.
Color lawn_color(const Field& f) {
    auto m = std::dynamic_pointer_cast<ShaderMaterial>(f.turf_material);
    return m ? std::get<Color>(m->get("lawn_color")) : Color{};
}

// A turf without a ShaderMaterial reads as dry, so an EXPECT_FALSE on this alone does not prove
// that the material exists.
bool lawn_wet(const Field& f) {
    auto m = std::dynamic_pointer_cast<ShaderMaterial>(f.turf_material);
    return m && std::get<bool>(m->get("wet"));
}

// Every material the weather wets on one figure, all showing `wet`.
void expect_figure_wet(const ActorRecord& a, bool wet, int i) {
    auto flag = [](const std::shared_ptr<ShaderMaterial>& m) { return std::get<bool>(m->get("wet")); };
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // figure. `i` tells the figures apart in the output.
    ASSERT_NE(a.skin, nullptr) << i;
    EXPECT_EQ(flag(a.skin), wet) << i;
    if (a.wide_skin) {
        EXPECT_EQ(flag(a.wide_skin), wet) << i;
    }
    for (const auto& m : a.layers) EXPECT_EQ(flag(m), wet) << i;
    // Gear slots may be null, unlike the entries of `layers`, which are read without a check.
    for (const auto& m : a.gear) {
        if (m) {
            EXPECT_EQ(flag(m), wet) << i;
        }
    }
    // The far body takes its wet flag from its material override, so it is checked apart from the
    // near materials.
    if (a.distant) {
        EXPECT_EQ(flag(std::dynamic_pointer_cast<ShaderMaterial>(a.distant->material_override)), wet) << i;
    }
}

}  // namespace

TEST(PictureSettings, ByRendererKindAndLevel) {
    // One row of expected values. `glow_intensity`, `detail` and `amount` are compared only when
    // `glow`, `ssao` and `lens` are true, so a 0 beside a false flag is not an expectation.
    struct Case {
        RendererKind kind;
        int level;
        ToneMap tonemap;
        float exposure, ambient;
        bool adjust, glow;
        float glow_intensity;
        bool ssao;
        float detail;
        bool lens;
        float amount;
    };
    using K = RendererKind;
    // FORWARD at HIGH and ULTRA gets everything; MOBILE at those levels keeps adjustment and glow
    // but has no SSAO or lens; COMPATIBILITY gets linear tone mapping and a higher ambient, 0.381
    // against 0.238, with the effects off.
    const Case cases[] = {
        {K::FORWARD, Field::ULTRA, ToneMap::ACES, 1.06f, 0.238f, true, true, 0.21f, true, 0.68f, true, 0.032f},
        {K::FORWARD, Field::HIGH, ToneMap::ACES, 1.06f, 0.238f, true, true, 0.15f, true, 0.41f, true, 0.022f},
        {K::MOBILE, Field::HIGH, ToneMap::ACES, 1.06f, 0.238f, true, true, 0.15f, false, 0, false, 0},
        {K::MOBILE, Field::ULTRA, ToneMap::ACES, 1.06f, 0.238f, true, true, 0.21f, false, 0, false, 0},
        {K::COMPATIBILITY, Field::ULTRA, ToneMap::LINEAR, 1.0f, 0.381f, false, false, 0, false, 0, false, 0},
        {K::COMPATIBILITY, Field::LOW, ToneMap::LINEAR, 1.0f, 0.381f, false, false, 0, false, 0, false, 0},
        {K::FORWARD, Field::MEDIUM, ToneMap::ACES, 1.06f, 0.238f, false, false, 0, false, 0, false, 0},
        {K::FORWARD, Field::LOW, ToneMap::ACES, 1.06f, 0.238f, false, false, 0, false, 0, false, 0},
        {K::MOBILE, Field::LOW, ToneMap::ACES, 1.06f, 0.238f, false, false, 0, false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " level " << c.level);
        // Platform, match and field are new for each row, so no setting can carry over from the
        // row before.
        FixedPlatform platform;
        platform.renderer = c.kind;
        Match m = match(11);
        auto f = field(platform, c.level);
        f->environment(m, 0, {"d01c1f", "1f4fd0"});
        const Environment& e = *f->sky_env;
        EXPECT_EQ(e.tonemap, c.tonemap);
        EXPECT_FLOAT_EQ(e.exposure, c.exposure);
        EXPECT_NEAR(e.ambient_energy, c.ambient, 1e-5f);
        EXPECT_EQ(e.adjustment_enabled, c.adjust);
        if (c.adjust) {
            EXPECT_FLOAT_EQ(e.saturation, 0.96f);
            EXPECT_FLOAT_EQ(e.contrast, 1.035f);
        }
        EXPECT_EQ(e.glow_enabled, c.glow);
        if (c.glow) {
            EXPECT_FLOAT_EQ(e.glow_intensity, c.glow_intensity);
        }
        EXPECT_EQ(e.ssao_enabled, c.ssao);
        if (c.ssao) {
            EXPECT_FLOAT_EQ(e.ssao_radius, 0.36f);
            EXPECT_FLOAT_EQ(e.ssao_intensity, 1.5f);
            EXPECT_FLOAT_EQ(e.ssao_detail, c.detail);
            EXPECT_FLOAT_EQ(e.ssao_light_affect, 0.16f);
        }
        // Must be an ASSERT: the block below dereferences the lens when the row expects one.
        ASSERT_EQ(f->lens != nullptr, c.lens);
        // Holds for both outcomes: the camera shares the field's own lens object, or both are
        // null.
        EXPECT_EQ(f->camera->lens, f->lens);
        if (c.lens) {
            // Setting up the environment creates the lens with far blur off; a shot such as the
            // intro close-up switches it on later.
            EXPECT_FALSE(f->lens->far_enabled);
            EXPECT_FLOAT_EQ(f->lens->far_distance, 3.9f);
            EXPECT_FLOAT_EQ(f->lens->far_transition, 8.0f);
            EXPECT_FLOAT_EQ(f->lens->amount, c.amount);
        }
    }
}

TEST(PictureSettings, ANewLevelReplacesThePreviousOneWithoutRaisingAmbientTwice) {
    // The two kinds cover a renderer with a lens and one without, and also both ambient levels of
    // the table above.
    for (RendererKind kind : {RendererKind::FORWARD, RendererKind::COMPATIBILITY}) {
        FixedPlatform platform;
        platform.renderer = kind;
        Match m = match(11);
        auto f = field(platform, Field::ULTRA);
        f->environment(m, 0, {"d01c1f", "1f4fd0"});
        // Taken after the first setup, so any renderer-specific raise is already in it. Applying
        // that raise again on a level change would show up as a difference in the last comparison.
        const float ambient = f->sky_env->ambient_energy;
        // Dropping to LOW must actively clear what ULTRA switched on, including the camera's own
        // reference to the lens.
        f->set_quality(Field::LOW);
        EXPECT_FALSE(f->sky_env->glow_enabled);
        EXPECT_FALSE(f->sky_env->ssao_enabled);
        EXPECT_EQ(f->lens, nullptr);
        EXPECT_EQ(f->camera->lens, nullptr);
        f->set_quality(Field::ULTRA);
        EXPECT_NEAR(f->sky_env->ambient_energy, ambient, 1e-6f);
        // Going back up has to create the lens again, but only for FORWARD.
        EXPECT_EQ(f->camera->lens != nullptr, kind == RendererKind::FORWARD);
    }
}

TEST(PictureSettings, FarBlurOnlyThroughTheIntroCloseUpAtItsOwnDistance) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform, Field::HIGH);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    ASSERT_NE(f->lens, nullptr);
    f->lens->far_distance = 4.1f;  // as another shot left it
    // intro_distance is the time left of 5.4 s, so 3.7 left means 1.7 s in, just before the
    // close-up ends at 1.75 s.
    for (double left : {5.4, 3.7}) {
        f->intro_distance = left;
        f->update(1.0 / 60);
        EXPECT_TRUE(f->lens->far_enabled) << left;
        EXPECT_FLOAT_EQ(f->lens->far_distance, 3.9f);
    }
    // 3.6 left is 1.8 s in, past the close-up, so the same update must now switch the blur off.
    f->intro_distance = 3.6;
    f->update(1.0 / 60);
    EXPECT_FALSE(f->lens->far_enabled);
}

TEST(WeatherChange, DryToWetAndBackAtADayVenueOncePerChange) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform, Field::HIGH);
    const int venue = first_venue(false);
    ASSERT_TRUE(f->build(m, venue, {"d01c1f", "1f4fd0"}));
    // The dry lawn colour, kept as the reference for both the darkening and the return.
    const Color turf = f->grass_base;
    EXPECT_FALSE(f->rain->emitting);
    EXPECT_FALSE(f->sky_env->fog_enabled);
    EXPECT_FALSE(lawn_wet(*f));

    // Only the match flag changes here. The field notices it in its next update, so the test needs
    // one frame after each switch.
    m.rainy = true;
    f->update(1.0 / 60);
    EXPECT_TRUE(f->last_rain);
    EXPECT_TRUE(f->rain->emitting);
    EXPECT_TRUE(lawn_wet(*f));
    const Color wet = lawn_color(*f);
    // Rain darkens each colour channel to 87 %: a dry value of 0.50 becomes 0.435.
    EXPECT_NEAR(wet.r, turf.r * 0.87f, 1e-4f);
    EXPECT_NEAR(wet.g, turf.g * 0.87f, 1e-4f);
    EXPECT_NEAR(wet.b, turf.b * 0.87f, 1e-4f);
    EXPECT_TRUE(f->sky_env->fog_enabled);
    EXPECT_FLOAT_EQ(f->sky_env->fog_density, 0.004f);
    for (size_t i = 0; i < f->athletes.size(); ++i) expect_figure_wet(f->athletes[i], true, int(i));
    ASSERT_TRUE(f->referee.has_value());
    // 99 is only a label, chosen outside the athletes' indices so that a referee failure can be
    // recognised.
    expect_figure_wet(*f->referee, true, 99);

    // Once per change: a later frame leaves the lawn alone.
    std::dynamic_pointer_cast<ShaderMaterial>(f->turf_material)->set("lawn_color", Color{1, 0, 0, 1});
    // The rain flag has not changed since the last frame, so the red marker must survive.
    // Rewriting the lawn every frame would replace it.
    f->update(1.0 / 60);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(lawn_color(*f), (Color{1, 0, 0, 1}));

    m.rainy = false;
    f->update(1.0 / 60);
    EXPECT_FALSE(f->rain->emitting);
    EXPECT_FALSE(lawn_wet(*f));
    // Exact equality, starting from the red marker: the dry colour has to be restored from the
    // stored base, not worked back from the current colour.
    EXPECT_EQ(lawn_color(*f), turf);
    EXPECT_FALSE(f->sky_env->fog_enabled);
    // The density returns to its dry value even though the fog is disabled.
    EXPECT_FLOAT_EQ(f->sky_env->fog_density, 0.002f);
    for (size_t i = 0; i < f->athletes.size(); ++i) expect_figure_wet(f->athletes[i], false, int(i));
}

TEST(WeatherChange, NightFogStaysWhenDryAndCompactFarBodiesGetWet) {
    FixedPlatform night_platform;
    Match m = match(5);
    auto night = field(night_platform, Field::HIGH);
    night->build(m, first_venue(true), {"d01c1f", "1f4fd0"});
    // A full wet and dry cycle, because the way back to dry is where a night venue could lose its
    // fog.
    m.rainy = true;
    night->update(1.0 / 60);
    m.rainy = false;
    night->update(1.0 / 60);
    EXPECT_TRUE(night->sky_env->fog_enabled);
    EXPECT_FLOAT_EQ(night->sky_env->fog_density, 0.002f);

    // The LL suffix matters: 3 << 30 does not fit in a 32-bit int.
    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
    Match c = match(5);
    auto compact = field(phone, Field::LOW, true);
    compact->build(c, first_venue(false), {"d01c1f", "1f4fd0"});
    ASSERT_TRUE(compact->compact);
    c.rainy = true;
    compact->update(1.0 / 60);
    EXPECT_FALSE(compact->sky_env->fog_enabled);  // never fog in the compact profile
    int distant = 0;
    for (size_t i = 0; i < compact->athletes.size(); ++i) {
        expect_figure_wet(compact->athletes[i], true, int(i));
        // The comparison adds 1 for each athlete that has a far body.
        distant += compact->athletes[i].distant != nullptr;
    }
    // Without at least one far body the check inside expect_figure_wet would be skipped and the
    // test would pass without proving anything.
    EXPECT_GT(distant, 0);
}

namespace {

// A built scene with the intro driven as the shell drives it: the frame update, then the
// intro at the same time.
struct Intro {
    // Declaration order matters: `f` is initialised from `platform`, so it has to come after it.
    FixedPlatform platform;
    Match m;
    std::unique_ptr<Field> f;
    explicit Intro(int n) : m(match(n)), f(field(platform, Field::HIGH)) {
        // The last player is the runner. Placing him before build makes (-0.6, 0) the spot where
        // his run ends.
        m.players[size_t(n - 1)].p = {-0.6, 0};
        f->build(m, 0, {"d01c1f", "1f4fd0"});
    }
    ActorRecord& runner() { return f->athletes[size_t(m.n - 1)]; }
    void frame(double time, double dt = 1.0 / 60) {
        // The field counts down while the intro counts up: at time 1.75 the distance left is 3.65.
        f->intro_distance = 5.4 - time;
        f->update(dt);
        f->intro(time, dt);
    }
    // Runs the intro from `from` to `to` in steps of dt.
    void run(double from, double to, double dt = 1.0 / 60) {
        // Stops just short of `to` so that rounding cannot play the end twice; the last frame then
        // lands on it exactly. From 0 to 1.75 at 1/60 that is 105 steps and one final frame.
        for (double t = from; t < to - 1e-9; t += dt) frame(t, dt);
        frame(to, dt);
    }
};

}  // namespace

TEST(KickOffIntro, RunnerPathByFormatAndTheBallAtRest) {
    for (int n : {11, 5}) {
        SCOPED_TRACE(n);
        Intro s(n);
        // The close-up ends at 1.75 s, with the runner at his starting mark: 11.5 m behind the
        // ball spot's -0.6 for eleven a side, 8.2 m for five.
        s.run(0, 1.75);
        EXPECT_NEAR(s.runner().root->position.x, n == 11 ? -12.1f : -8.8f, 1e-4f);
        EXPECT_NEAR(s.runner().root->position.z, 0, 1e-4f);
        double at = 1.75;
        if (n == 11) {
            // The run lasts 2.86 s, from 1.75 to 4.61. This samples it at 76 %, 3.924 s, while he
            // is still moving at pace 4.55.
            at = 1.75 + 0.76 * 2.86;
            s.run(1.75, at);
            EXPECT_NEAR(s.runner().root->position.x, -2.168f, 2e-3f);
            EXPECT_NEAR(s.runner().pace, 4.55, 1e-3);
        }
        // For five a side `at` is still 1.75, so the whole run is played here in one go.
        s.run(at, 4.61);
        // Checks the arrival and two later moments: runner and ball must stay put until the intro
        // ends.
        for (double t : {4.61, 5.0, 5.4}) {
            s.frame(t);
            EXPECT_NEAR(s.runner().root->position.x, -0.6f, 1e-4f) << t;
            EXPECT_NEAR(s.runner().pace, 0.0, 1e-6) << t;
            EXPECT_NEAR(s.f->pelota->position.x, 0.0f, 1e-4f) << t;
        }
        EXPECT_NEAR(s.f->pelota->scale.x, 1.0f, 1e-5f);
        // Facing +x (yaw π/2).
        const Vec3 ahead = s.runner().root->rotation.rotate({0, 0, 1});
        expect_near(ahead, {1, 0, 0}, 1e-4f, "facing +x");
    }
}

TEST(KickOffIntro, TheBallNeverSinksIntoTheLawn) {
    Intro s(11);
    // Starts where the close-up ends and uses 120 steps per second to catch brief dips between
    // ordinary frames.
    for (double t = 1.75; t <= 5.4; t += 1.0 / 120) {
        s.frame(t, 1.0 / 120);
        // The ball's radius follows its vertical scale, so a squashed ball may sit lower. At scale
        // 0.5 the centre may come down to 0.08.
        const float r = 0.16f * s.f->pelota->scale.y;
        ASSERT_GE(s.f->pelota->position.y, r - 1e-5f) << t;
    }
}

TEST(KickOffIntro, CloseUpCameraPushesInOnTheHeadPoint) {
    Intro s(11);
    const Vec3 dir = normalized(Vec3{0.878f, 0, 0.479f});
    // The second time is a hair before 1.75 because the close-up framing no longer applies from
    // there on. Between the two the reach shrinks from 1.148 to 1.024.
    for (auto [t, reach] : {std::pair{0.0, 1.148f}, std::pair{1.75 - 1e-6, 1.024f}}) {
        s.frame(t);
        ActorRecord& a = s.runner();
        const Vec3 head{-0.6f, 1.451f * a.model->scale.y, 0};
        const Vec3 d = s.f->camera->position - head;
        EXPECT_NEAR(d.y, 0.033f, 1e-4f) << t;
        // The height was checked separately, so it is dropped here to compare only the horizontal
        // reach and direction.
        const Vec3 flat{d.x, 0, d.z};
        EXPECT_NEAR(length(flat), reach * length(Vec3{0.878f, 0, 0.479f}), 1e-3f) << t;
        expect_near(normalized(flat), dir, 1e-4f, "along the face");
        EXPECT_EQ(a.mood, FacialMotion::CONCENTRATE);
        // The camera looks at the head point.
        const Vec3 fwd = normalized(-s.f->camera->global_transform().basis.z);
        expect_near(fwd, normalized(head - s.f->camera->position), 1e-4f, "looks at the head");
    }
}

TEST(KickOffIntro, TeamMatesOnTheRunInLineStepAsideAndReturn) {
    Intro s(11);
    // Player 3 stands 1 m beside the run-in line, between its start at -12.1 and its end at -0.6.
    // Player 4 is on the line but behind the start, so he should not move.
    s.m.players[3].p = {-5, 1};
    s.m.players[4].p = {-20, 0};
    s.run(0, 1.75);
    s.run(1.75, 1.75 + 2.5);
    // He steps 3.4 m sideways, from z = 1 to -2.4, and keeps his x.
    EXPECT_NEAR(s.f->athletes[3].root->position.z, 1 - 3.4f, 1e-4f);
    EXPECT_NEAR(s.f->athletes[3].root->position.x, -5, 1e-4f);
    EXPECT_NEAR(s.f->athletes[4].root->position.z, 0, 1e-4f);
    // 1.75 + 3.6 is 5.35 s, so he has to be back in place just before the intro ends at 5.4 s.
    s.run(1.75 + 2.5, 1.75 + 3.6);
    EXPECT_NEAR(s.f->athletes[3].root->position.z, 1, 1e-4f);
    EXPECT_NEAR(s.f->athletes[4].root->position.x, -20, 1e-4f);
}

TEST(KickOffIntro, HandsOverToTheBroadcastCamera) {
    Intro s(11);
    s.run(0, 5.4);
    // At 5.4 s the intro leaves the broadcast camera exactly where the update put it.
    s.f->intro_distance = 0;
    s.f->update(1.0 / 60);
    const Vec3 broadcast = s.f->camera->position;
    // The update is repeated with a zero time step so that no further time passes; any shift from
    // the first position then comes from the intro call.
    s.f->intro_distance = 0;
    s.f->update(0);
    s.f->intro(5.4, 0);
    expect_near(s.f->camera->position, broadcast, 1e-3f, "broadcast view");
}

TEST(DrillCamera, BehindTheStrikerThenFollowingTheBall) {
    FixedPlatform platform;
    Match m = match(11);
    auto f = field(platform, Field::HIGH);
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    const Vec3 r = f->athletes[10].root->position;
    // Close to the striker's root, which selects the view from his side. The later position, 20 m
    // away, selects the view that follows the ball.
    f->pelota->position = r + Vec3{0.3f, 0.2f, 0};
    f->training_camera(10);
    expect_near(f->camera->position, r + Vec3{-1.77f, 0.9f, 3.17f}, 1e-4f, "at his side");
    EXPECT_NEAR(f->pelota->scale.x, 0.74f, 1e-6f);
    // The 0.2 set above is overwritten: the height comes from the match, plus a small 0.008 lift.
    EXPECT_NEAR(f->pelota->position.y, float(m.height) + 0.008f, 1e-6f);
    f->pelota->position = r + Vec3{20, 1, 2};
    f->training_camera(10);
    // Read back after the call, because training_camera may have rewritten the ball's height.
    const Vec3 ball = f->pelota->position;
    expect_near(f->camera->position, ball + Vec3{-5.2f, 2.5f, 3.5f}, 1e-4f, "following the ball");
    f->training_camera(99);  // no such player: nothing happens
    f->training_camera(-1);
    expect_near(f->camera->position, ball + Vec3{-5.2f, 2.5f, 3.5f}, 1e-4f, "unchanged");
}

namespace {

struct Studio {
    FixedPlatform platform;
    Match m = match(11);
    std::unique_ptr<Field> f;
    explicit Studio(RendererKind kind = RendererKind::FORWARD) {
        // The renderer has to be chosen before the field is made, since the light and ambient
        // levels checked below depend on it.
        platform.renderer = kind;
        f = field(platform, Field::HIGH);
        built = f->studio(m, "d01c1f", 1234, 9);
    }
    // The false initialiser runs before the constructor body although it is written after it, so
    // studio()'s result is not overwritten.
    bool built = false;
};

}  // namespace

TEST(PlayerStudio, BuildsOneFigureCameraAndEnvironment) {
    Studio s;
    ASSERT_TRUE(s.built);
    Field& f = *s.f;
    EXPECT_FALSE(f.compact);
    ASSERT_EQ(f.athletes.size(), 1u);
    EXPECT_TRUE(f.camera->current());
    EXPECT_FLOAT_EQ(f.camera->fov, 29);
    // The camera heights scale with the figure, so the expected y values are multiplied by his
    // height scale.
    const float k = f.height_scale(f.athletes[0]);
    // One tick of 0.01 s has eased the camera a little toward the same framing it starts at.
    expect_near(f.camera->position, {0.227f, 1.556f * k, 1.27f}, 1e-5f, "normal framing");
    expect_near(normalized(-f.camera->global_transform().basis.z), {0, 0, -1}, 1e-5f, "aimed along -z");
    EXPECT_EQ(f.sky_env->background, Color::hex("102337"));
    EXPECT_NEAR(f.sky_env->ambient_energy, 0.276f, 1e-6f);
    EXPECT_EQ(count_nodes<DirectionalLight3D>(&f, [](const DirectionalLight3D&) { return true; }), 4);

    Studio compat(RendererKind::COMPATIBILITY);
    EXPECT_NEAR(compat.f->sky_env->ambient_energy, 0.419f, 1e-6f);
    float energy = 0;
    // Used here as a visitor: the lambda sums the energies and the count is ignored. The expected
    // total is 2.78 × 0.76 = 2.113.
    count_nodes<DirectionalLight3D>(compat.f.get(), [&](const DirectionalLight3D& l) {
        energy += l.energy;
        return true;
    });
    EXPECT_NEAR(energy, (0.95f + 1.02f + 0.35f + 0.46f) * 0.76f, 1e-5f);
}

TEST(PlayerStudio, ZoomTurnAndMood) {
    Studio s;
    ASSERT_TRUE(s.built);
    Field& f = *s.f;
    const float k = f.height_scale(f.athletes[0]);
    f.studio_zoom = true;
    f.studio_yaw = 3.0f;
    f.studio_mood = FacialMotion::LOSS;
    // Five seconds of ticks, long enough for the eased camera and turn to settle within 1e-3.
    for (int i = 0; i < 300; ++i) f.studio_tick(1.0 / 60);
    expect_near(f.camera->position, {0.15f, 1.631f * k, 0.854f}, 1e-3f, "close framing");
    EXPECT_NEAR(f.athletes[0].root->rotation.to_euler().y, 3.0f, 1e-3f);
    EXPECT_EQ(f.athletes[0].mood, FacialMotion::LOSS);
    // Turning from 3.0 to −3.0 takes the short way across π.
    f.studio_yaw = -3.0f;
    f.studio_tick(1.0 / 60);
    const float yaw = f.athletes[0].root->rotation.to_euler().y;
    // The short way is about 0.28 rad and the long way 6. After one tick the yaw is still above 3
    // or has wrapped to below -3; the long way would give a value between them.
    EXPECT_TRUE(yaw > 3.0f || yaw < -3.0f) << yaw;
}

TEST(PlayerStudio, PreviewTimingOnADrivenClock) {
    Studio s;
    ASSERT_TRUE(s.built);
    Field& f = *s.f;
    f.studio_mood = FacialMotion::STRAIN;
    f.preview_goal();
    EXPECT_TRUE(f.studio_fest);
    EXPECT_EQ(f.preview_index, 1);
    constexpr double DT = 0.001;
    double cheer_at = -1, end_at = -1;
    // The cap of 5 s ends the loop even if the preview never finishes; end_at then stays -1 and
    // fails below.
    for (int i = 1; i <= 5000 && end_at < 0; ++i) {
        f.studio_tick(DT);
        if (cheer_at < 0 && f.athletes[0].mood == FacialMotion::GOAL) cheer_at = i * DT;
        if (!f.studio_fest) end_at = i * DT;
    }
    // The preview clock starts at -0.27 and runs at 0.82 of real time, so it crosses zero and the
    // cheer begins after 0.329 s.
    EXPECT_NEAR(cheer_at, 0.27 / 0.82, 0.002);
    // The preview ends when the clock reaches 2.72, which is 2.99 / 0.82 = 3.646 s after the tap.
    EXPECT_NEAR(end_at, (2.72 + 0.27) / 0.82, 0.002);
    EXPECT_EQ(f.athletes[0].mood, FacialMotion::STRAIN);

    // Previews cycle through the eight, a second tap restarts the clock, and stopping
    // brings the chosen mood back at once.
    for (int want : {2, 3, 4, 5, 6, 7, 8, 1}) {
        f.preview_goal();
        EXPECT_EQ(f.preview_index, want);
    }
    // Half a second moves the clock to -0.27 + 0.41 = 0.14, past zero, so the goal mood is showing
    // before the restart.
    for (int i = 0; i < 500; ++i) f.studio_tick(DT);
    EXPECT_EQ(f.athletes[0].mood, FacialMotion::GOAL);
    f.preview_goal();
    EXPECT_DOUBLE_EQ(f.fest_time, -0.27);
    // The studio's single figure is athlete 0, so he is the scorer; -1 further down means that
    // nobody is celebrating.
    EXPECT_EQ(f.joy.scorer, 0);
    EXPECT_FLOAT_EQ(f.joy.time, -0.27f);
    EXPECT_FLOAT_EQ(f.joy.huddle_at, 4.0f);
    f.stop_preview();
    EXPECT_FALSE(f.studio_fest);
    EXPECT_EQ(f.joy.scorer, -1);
    // No tick runs between stop_preview and this check, so the mood has to be restored by the call
    // itself.
    EXPECT_EQ(f.athletes[0].mood, FacialMotion::STRAIN);
}

TEST(PlayerStudio, PreviewPullsTheCameraBackToTheFullBody) {
    Studio s;
    ASSERT_TRUE(s.built);
    Field& f = *s.f;
    const float k = f.height_scale(f.athletes[0]);
    f.preview_goal();
    // Two seconds put the preview clock at 1.37, well before its end at 2.72, so the camera has
    // settled but is still in the preview framing.
    for (int i = 0; i < 120; ++i) f.studio_tick(1.0 / 60);
    EXPECT_NEAR(f.camera->position.z, 3.42f, 0.01f);
    EXPECT_NEAR(f.camera->position.x, 0.68f, 0.01f);
    EXPECT_GT(f.camera->position.y, 1.43f * k);
}

namespace {

// A built scene in the first frame of a goal pause: player 9 of side 0 scored.
struct GoalPause {
    FixedPlatform platform;
    Match m = match(11);
    std::unique_ptr<Field> f;
    GoalPause() : f(field(platform, Field::HIGH)) {
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        // Moved after build, so the figure takes up this position in the update at the end of the
        // constructor.
        m.players[9].p = {30, -5};
        m.goal_team = 0;
        m.last = 9;
        // A freeze equal to the whole goal duration marks the very start of the pause.
        m.freeze = m.goal_duration();
        m.banner = "¡GOL!   1  –  0";
        // This update picks up the goal and starts the celebration; the tests rely on it having
        // set joy.scorer to 9.
        f->update(1.0 / 60);
    }
};

}  // namespace

TEST(GoalCamera, InFrontOfTheScorerAtTheStartWhateverTheStyle) {
    GoalPause g;
    Field& f = *g.f;
    ASSERT_EQ(f.joy.scorer, 9);
    const ActorRecord& a = f.athletes[9];
    const float k = f.height_scale(a);
    for (int style = 0; style < 8; ++style) {
        SCOPED_TRACE(style);
        // The celebration state is written directly and celebrate() is called without an update,
        // so time stays at 0 and only the style varies.
        f.joy.style = style;
        f.joy.time = 0;
        f.joy.camera_yaw = 0.7f;
        f.celebrate();
        const Vec3 centre = a.root->position + Vec3{0, 1.27f * k, 0};
        const Vec3 d = f.camera->position - centre;
        EXPECT_NEAR(std::hypot(d.x, d.z), 2.56f * k, 1e-4f);
        // The camera sits slightly below the point it looks at: 0.154 m at a height scale of 1.
        EXPECT_NEAR(d.y, -0.06f * 2.56f * k, 1e-4f);
        // The yaw is measured from +z towards +x, hence x as the first argument.
        EXPECT_NEAR(std::atan2(d.x, d.z), 0.7f, 1e-4f);
        expect_near(normalized(-f.camera->global_transform().basis.z), normalized(centre - f.camera->position), 1e-4f,
                    "looks at the centre");
    }
    ASSERT_NE(f.lens, nullptr);
    EXPECT_TRUE(f.lens->far_enabled);
    // The goal shot uses its own blur distance, 4.1 against the intro's 3.9, on the same lens, so
    // each shot has to set it.
    EXPECT_FLOAT_EQ(f.lens->far_distance, 4.1f);
}

TEST(GoalCamera, PullsBackForTheLeapAndDoesNothingWithoutACelebration) {
    GoalPause g;
    Field& f = *g.f;
    const ActorRecord& a = f.athletes[9];
    // Measures the horizontal distance only, so the scorer's root serves as well as the raised
    // centre point above it.
    auto distance_at = [&](int style, float t) {
        f.joy.style = style;
        f.joy.time = t;
        f.celebrate();
        const Vec3 d = f.camera->position - a.root->position;
        return std::hypot(d.x, d.z);
    };
    // At the solo peak (0.54 s) the leap is framed 1.67 m further out than the fists.
    EXPECT_NEAR(distance_at(6, 0.54f) - distance_at(0, 0.54f), 1.67f * f.height_scale(a), 0.02f);
    f.joy.scorer = -1;
    const Vec3 before = f.camera->position;
    f.celebrate();
    // Exact equality: with no scorer the camera must not be touched at all.
    EXPECT_EQ(f.camera->position, before);
}
