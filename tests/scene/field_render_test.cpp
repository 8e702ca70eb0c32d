// The match scene drawn offscreen: pixel probes of the markings from straight above, of
// the goal frame and the stands from the broadcast camera, and views at 1280 × 720 written
// as PNG files for a look.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

using zarvo_test::OffscreenTest;
using zarvo_test::Rgb;

constexpr int W = 1280, H = 720;

class FieldRender : public OffscreenTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_view());
    }
    Field* add_field(const Match& m, int venue, int quality, int n_view = 0) {
        auto f = field(platform, quality);
        f->view = n_view;
        Field* raw = root->add_child(std::move(f));
        raw->build(m, venue, {"d01c1f", "1f4fd0"});
        return raw;
    }
    void draw(const std::string& png = "") {
        step(1.0 / 60, png);
    }
    // The brightest pixel (by its darkest channel) within `r` pixels of where a point lands.
    Rgb brightest_near(const Camera3D& cam, Vec3 p, int r = 2) const {
        const Vec2f c = cam.project_to_canvas(p);
        Rgb best{0, 0, 0};
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const Rgb v = at(int(std::lround(c.x)) + dx, int(std::lround(c.y)) + dy);
                if (v.min() > best.min()) best = v;
            }
        return best;
    }
    Rgb at_point(const Camera3D& cam, Vec3 p) const {
        const Vec2f c = cam.project_to_canvas(p);
        return at(int(std::lround(c.x)), int(std::lround(c.y)));
    }
    // An orthographic camera straight above the centre spot, +x to the right and +z down
    // the picture, seeing `size` metres from top to bottom.
    Camera3D* top_camera(float size) {
        auto c = std::make_unique<Camera3D>("Top");
        c->position = {0, 100, 0};
        c->near = 50;  // depth precision for markings 1 cm above the lawn
        c->far = 150;
        c->orthographic = true;
        c->size = size;
        c->look_at({0, 0, 0}, {0, 0, -1});
        c->environment = std::make_shared<Environment>();
        c->environment->ambient = {1, 1, 1, 1};
        c->environment->ambient_energy = 0.6f;
        Camera3D* raw = root->add_child(std::move(c));
        raw->make_current();
        return raw;
    }
    static std::string view_path(const std::string& name) {
        return png_path(ZARVO_PACKED_DIR, "scene_views", name);
    }
};

bool marking(Rgb c) {
    return c.min() > 150;
}
bool lawn(Rgb c) {
    return c.g > c.r && c.g > c.b && c.min() < 120;
}

}  // namespace

TEST_F(FieldRender, MarkingsOfTheElevenASidePitchFromAbove) {
    Match m = match(11);
    add_field(m, 0, Field::LOW);
    Camera3D* top = top_camera(72);
    draw(view_path("markings_eleven_top"));
    std::printf("markings view: %s\n", view_path("markings_eleven_top").c_str());
    const Vec3 marks[] = {
        {0, 0, 10},       {52.5f, 0, 10},  {-52.5f, 0, 10}, {36, 0, 5},          {-36, 0, 5},
        {47, 0, 3},       {-47, 0, 3},     {41.5f, 0, 0},   {-41.5f, 0, 0},      {6.47f, 0, 6.47f},
        {-9.15f, 0, 0},   {0, 0, -9.15f},  {36, 0, -12},    {-36, 0, 12},        {-6.47f, 0, -6.47f},
    };
    for (Vec3 p : marks) {
        const Rgb c = brightest_near(*top, p);
        EXPECT_TRUE(marking(c)) << "(" << p.x << ", " << p.z << "): " << c.r << " " << c.g << " " << c.b;
    }
    const Vec3 grass[] = {{20, 0, 5}, {-20, 0, -5}, {44, 0, 10}, {-44, 0, -10}, {4, 0, 2}, {30, 0, -25}};
    for (Vec3 p : grass) {
        const Rgb c = brightest_near(*top, p, 1);
        EXPECT_TRUE(lawn(c)) << "(" << p.x << ", " << p.z << "): " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(FieldRender, MarkingsOfTheFiveASidePitchFromAbove) {
    Match m = match(5);
    add_field(m, 4, Field::LOW);
    Camera3D* top = top_camera(36);
    draw(view_path("markings_five_top"));
    const Vec3 marks[] = {{14, 0, 3}, {-14, 0, -3}, {20, 0, 5}, {-20, 0, 5}, {14, 0, 0}, {3, 0, 0},
                          {0, 0, -3}, {2.12f, 0, 2.12f}, {17, 0, 6}, {-17, 0, -6}};
    for (Vec3 p : marks) {
        const Rgb c = brightest_near(*top, p);
        EXPECT_TRUE(marking(c)) << "(" << p.x << ", " << p.z << "): " << c.r << " " << c.g << " " << c.b;
    }
    // No penalty arc outside the box, no second box.
    const Vec3 grass[] = {{10.5f, 0, 0}, {-10.5f, 0, 0}, {9.5f, 0, 4}, {17, 0, 2.5f}, {-17, 0, -2.5f}};
    for (Vec3 p : grass) {
        const Rgb c = brightest_near(*top, p, 1);
        EXPECT_TRUE(lawn(c)) << "(" << p.x << ", " << p.z << "): " << c.r << " " << c.g << " " << c.b;
    }
}

TEST_F(FieldRender, GoalFrameAndStandsFromTheBroadcastCamera) {
    Match m = match(11);
    Field* f = add_field(m, 2, Field::MEDIUM);
    m.ball = {46, 0};
    for (int i = 0; i < 200; ++i) f->update(1.0 / 60);
    draw(view_path("goal_frame_probe"));
    const float w = 52.5f, g = 3.66f, t = 2.44f;
    for (Vec3 p : {Vec3{w, t / 2, -g}, Vec3{w, t / 2, g}, Vec3{w, t, 0}, Vec3{w, t, -2}}) {
        const Rgb c = brightest_near(*f->camera, p, 1);
        EXPECT_GT(c.min(), 170) << "frame at (" << p.x << ", " << p.y << ", " << p.z << "): " << c.r << " " << c.g
                                << " " << c.b;
    }
    // The far stand at −h, seen with the ball near that touch line: the navy hoarding in the
    // nameplate's gap, and the crowd that covers the terrace rows (row 3), lighter than the steps.
    m.ball = {0, -30};
    for (int i = 0; i < 200; ++i) f->update(1.0 / 60);
    draw();
    const Rgb hoarding = at_point(*f->camera, {0, 0.48f, -34 - 3.2f});
    EXPECT_LT(hoarding.max(), 120) << hoarding.r << " " << hoarding.g << " " << hoarding.b;
    EXPECT_GE(hoarding.b, hoarding.r) << "navy";
    Rgb crowd{0, 0, 0};
    for (float x = -12; x <= -8; x += 0.25f) {
        const Rgb c = at_point(*f->camera, {x, 0.25f + 0.58f * 3 + 0.5f, -34 - 4.8f - 3});
        if (c.max() > crowd.max()) crowd = c;
    }
    EXPECT_GT(crowd.max(), 120) << crowd.r << " " << crowd.g << " " << crowd.b;
}

TEST_F(FieldRender, BroadcastViewsAtKickoffCornerAndGoalMouth) {
    struct View {
        const char* name;
        int venue, quality;
        bool rainy;
        Vec2 ball;
    };
    const View views[] = {
        {"kickoff", 2, Field::HIGH, false, {0, 0}},
        {"corner", 5, Field::MEDIUM, false, {52.2, 33.7}},
        {"goal_mouth", 12, Field::HIGH, true, {47.5, 2}},
    };
    for (const View& v : views) {
        engine->tree().set_root(std::make_unique<Node>("root"));
        root = engine->root();
        Match m = match(11, v.rainy);
        Field* f = add_field(m, v.venue, v.quality);
        m.ball = v.ball;
        for (int i = 0; i < 200; ++i) f->update(1.0 / 60);
        const std::string path = view_path(std::string("broadcast_") + v.name);
        draw(path);
        std::printf("broadcast view: %s\n", path.c_str());
        EXPECT_TRUE(std::filesystem::exists(path));
        // Not a black frame: the lawn under the focus shows.
        EXPECT_TRUE(lawn(at(W / 2 + 150, H / 2 + 40))) << v.name;
    }
}

TEST_F(FieldRender, AGoalCelebrationADiveAFallAndABookingInTheMatchScene) {
    Match m = match(11);
    Field* f = add_field(m, 2, Field::HIGH);
    if (f->athletes.size() < 22 || !f->referee) GTEST_SKIP() << "the packaged models are not built";
    const double dt = 1.0 / 60;
    // A goal: the scorer coming in at speed, two team-mates near, an opponent close by.
    m.players[9].p = {40, 5};
    m.players[9].v = {4, 0};
    m.players[9].face = {1, 0};
    m.players[7].p = {36, 9};
    m.players[10].p = {38, 1};
    m.players[15].p = {43, 7};
    m.goal_team = 0;
    m.last = 9;
    m.goal_ordinal = 1;
    m.banner = "¡GOL!   1  –  0";
    m.freeze = m.goal_duration();
    for (int k = 0; k < 200; ++k) {
        m.freeze -= dt;
        f->update(dt);
    }
    ASSERT_EQ(f->joy.scorer, 9);
    const Vec3 hero = f->athletes[9].root->position;
    f->camera->position = hero + Vec3{std::sin(f->joy.camera_yaw) * 5.5f, 1.7f, std::cos(f->joy.camera_yaw) * 5.5f};
    f->camera->look_at(hero + Vec3{0, 1, 0});
    std::string path = view_path("celebration_hug");
    draw(path);
    std::printf("celebration view: %s\n", path.c_str());
    // Both buddies have come within a metre of the scorer.
    for (int b : f->joy.buddies) EXPECT_LT(distance(f->athletes[size_t(b)].root->position, hero), 1.0f) << b;
    // While the celebration runs nobody is posed falling, but a keeper's save keeps its pose.
    m.players[4].down = 0.7;
    m.players[4].fall = 1;
    SaveRecord dive;
    dive.t = 0.15, dive.prep = 0.3, dive.x = 1.5, dive.y = 0.9, dive.side = 1, dive.end = 1.42, dive.result = 1;
    m.players[11].save = dive;
    m.freeze -= dt;
    f->update(dt);
    auto hips = [&](int i) { return f->athletes[size_t(i)].sk->skeleton.pose_position(0).y; };
    EXPECT_GT(hips(4), 0.8f);
    EXPECT_LT(hips(11), 0.8f);
    m.players[4].down = 0;
    m.players[11].save.reset();
    // After the pause: a keeper's dive and a player down.
    m.freeze = 0;
    m.banner.clear();
    m.players[0].p = {-51, 0};
    m.players[0].face = {1, 0};
    SaveRecord save;
    save.t = 0.15, save.prep = 0.3, save.x = 1.5, save.y = 0.9, save.side = 1, save.end = 1.42, save.result = 1;
    m.players[0].save = save;
    m.players[3].p = {-47, 3};
    m.players[3].down = 0.7;
    m.players[3].fall = 1;
    m.ball = {-48, 0};
    f->update(dt);
    EXPECT_EQ(f->joy.scorer, -1);
    f->camera->position = {-44, 2.2f, -4};
    f->camera->look_at({-50, 0.6f, 1.5f});
    path = view_path("dive_and_fall");
    draw(path);
    std::printf("contact view: %s\n", path.c_str());
    m.players[0].save.reset();
    m.players[3].down = 0;
    // A caution: the referee walks in, draws the card, and the close-up camera shows him.
    BookingRecord b;
    b.id = 12, b.mode = 1, b.gesture = 0, b.draw = 0.83, b.span = 2.48, b.length = 3.5;
    m.players[12].p = {f->referee->root->position.x + 3.0, f->referee->root->position.z + 1.0};
    m.booking = b;
    m.sound_seq += 1;
    m.freeze = b.length;
    for (double t = 0; t < 2.25; t += dt) {
        m.freeze -= dt;
        f->update(dt);
    }
    EXPECT_TRUE(f->official.close_up);
    ASSERT_TRUE(f->signal_card);
    EXPECT_TRUE(f->signal_card->visible);
    EXPECT_EQ(f->official.stage, 1);
    path = view_path("booking_close_up");
    draw(path);
    std::printf("booking view: %s\n", path.c_str());
}
