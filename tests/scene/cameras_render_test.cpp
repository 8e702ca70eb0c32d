// The scripted shots and the player studio drawn offscreen at 1280 × 720: frames of the
// kick-off intro and the studio portrait written as PNG files for a look, with pixel
// probes that catch a black frame, a missing figure or a backdrop in the wrong colours.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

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

class CamerasRender : public OffscreenTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_view());
    }
    Field* add(int quality) {
        auto f = field(platform, quality);
        return root->add_child(std::move(f));
    }
    void draw(const std::string& name) {
        const std::string dir = std::string(ZARVO_PACKED_DIR) + "/scene_views";
        std::filesystem::create_directories(dir);
        const std::string path = dir + "/" + name + ".png";
        engine->capture_next_frame(path);
        step();
        std::printf("camera view: %s\n", path.c_str());
    }
    // Share of sampled pixels that differ from `c` by more than `tolerance` in any channel.
    double share_unlike(Rgb c, int tolerance) const {
        int differ = 0, all = 0;
        for (int y = 8; y < H; y += 16)
            for (int x = 8; x < W; x += 16) {
                const Rgb p = at(x, y);
                ++all;
                differ += std::abs(p.r - c.r) > tolerance || std::abs(p.g - c.g) > tolerance ||
                          std::abs(p.b - c.b) > tolerance;
            }
        return double(differ) / all;
    }
};

}  // namespace

TEST_F(CamerasRender, FiveFramesOfTheKickOffIntro) {
    Match m = match(11);
    m.players[10].p = {-0.6, 0};
    Field* f = add(Field::HIGH);
    ASSERT_TRUE(f->build(m, 0, {"d01c1f", "1f4fd0"}));
    const double shots[] = {0.3, 1.0, 2.4, 3.6, 5.0};
    const char* names[] = {"intro_1_close_up", "intro_2_fist", "intro_3_run_in", "intro_4_orbit", "intro_5_hand_over"};
    double t = 0;
    for (int k = 0; k < 5; ++k) {
        for (; t < shots[k]; t += 1.0 / 30) {
            f->intro_distance = 5.4 - t;
            f->update(1.0 / 30);
            f->intro(t, 1.0 / 30);
        }
        f->intro_distance = 5.4 - shots[k];
        f->update(0);
        f->intro(shots[k], 0);
        draw(names[k]);
        // Not a black or flat frame: the figure, the lawn or the stands fill it.
        const Rgb corner = at(4, 4);
        EXPECT_GT(share_unlike(corner, 12), 0.05) << names[k];
    }
    // The runner is centred in the close-up: skin or kit, not the sky, at the head point.
    const Rgb centre = at(W / 2, H / 2);
    EXPECT_GT(centre.r + centre.g + centre.b, 30);
}

TEST_F(CamerasRender, TheStudioPortrait) {
    Match m = match(11);
    Field* f = add(Field::HIGH);
    ASSERT_TRUE(f->studio(m, "d01c1f", 4321, 10));
    for (int i = 0; i < 30; ++i) f->studio_tick(1.0 / 60);
    draw("studio_portrait");
    // Backdrop: dark blue at the right edge, brightest left of centre, never black.
    const Rgb edge = at(W - 8, 40);
    EXPECT_GT(edge.b, edge.r);
    EXPECT_GT(edge.b, 0);
    EXPECT_LT(edge.b, 80);
    const Rgb glow = at(int(0.2 * W), int(0.55 * H));
    EXPECT_GE(glow.b, edge.b);
    // The face stands left of centre (warm skin, not the blue backdrop).
    const Rgb face = at(int(0.33 * W), int(0.5 * H));
    EXPECT_GT(face.r, face.b) << face.r << " " << face.g << " " << face.b;

    f->preview_goal();
    for (int i = 0; i < 90; ++i) f->studio_tick(1.0 / 60);
    draw("studio_preview");
}

TEST_F(CamerasRender, TheGoalCamera) {
    Match m = match(11);
    Field* f = add(Field::HIGH);
    ASSERT_TRUE(f->build(m, 0, {"d01c1f", "1f4fd0"}));
    m.players[9].p = {30, -5};
    m.goal_team = 0;
    m.last = 9;
    m.freeze = m.goal_duration();
    m.banner = "¡GOL!   1  –  0";
    for (double t = 0; t < 1.6; t += 1.0 / 30) {
        f->update(1.0 / 30);
        f->celebrate();
        m.freeze -= 1.0 / 30;
    }
    ASSERT_EQ(f->joy.scorer, 9);
    draw("goal_camera");
    // The scorer fills the middle of the frame: kit red there, not lawn or sky.
    const Camera3D& cam = *f->camera;
    const Vec2f chest = cam.project_to_canvas(f->athletes[9].root->position + Vec3{0, 1.2f, 0});
    const Rgb c = at(int(chest.x), int(chest.y));
    EXPECT_GT(c.r, c.g + 40) << c.r << " " << c.g << " " << c.b;
}
