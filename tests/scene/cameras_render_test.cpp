// The scripted shots and the player studio drawn offscreen at 1280 × 720: frames of the
// kick-off intro and the studio portrait written as PNG files for a look, with pixel
// probes that catch a black frame, a missing figure or a backdrop in the wrong colours.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "figures/skeleton_table.h"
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
        const std::string path = png_path(ZARVO_PACKED_DIR, "scene_views", name);
        step(1.0 / 60, path);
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

namespace {

// A scorer's place at a goal end, in the goal's own terms: `behind` metres behind the goal
// line (negative on the pitch) and `across` metres from the middle of the mouth, in units
// of the goal's half-width `g` plus metres.
struct Spot {
    const char* name;
    float behind, across_g, across_m;
};

constexpr Spot SPOTS[] = {
    {"on_the_line_by_the_near_post", 0, 1, -0.3f},
    {"on_the_line_by_the_far_post", 0, -1, 0.3f},
    {"just_outside_the_near_post", -0.4f, 1, 0.5f},
    {"just_outside_the_far_post", -0.4f, -1, -0.5f},
    {"on_the_line_in_the_middle", 0, 0, 0},
    {"goal_area_near_side", -2.5f, 0.5f, 0},
    {"goal_area_far_side", -2.5f, -0.5f, 0},
    {"goal_area_middle", -4.5f, 0, 0},
};
constexpr int YAWS = 12;
constexpr int STYLES[] = {0, 6};  // FISTS (the closest framing), LEAP (the widest, with the hop)
constexpr double STEP = 1.0 / 15;

// One goal camera placement of the sweep, and how close it came to failing.
struct Placement {
    int spot = -1, frame = 0, yaw = 0, style = 0;
    float post = 1e9f;   // horizontal metres from the camera to the nearest post's axis
    float edge = 1e9f;   // pixels from the scorer's head to the nearest edge of the picture
};

}  // namespace

TEST_F(CamerasRender, TheGoalCameraStaysOutOfTheGoalAndKeepsTheScorersHead) {
    Match matches[] = {match(11), match(5)};  // outlive their scenes, freed at the end of a frame
    for (Match& m : matches) {
        const int n = m.n;
        Field* f = add(Field::HIGH);
        ASSERT_TRUE(f->build(m, 0, {"d01c1f", "1f4fd0"}));
        const float w = float(m.w), g = float(m.goal), bar = float(m.bar);
        const int s = n - 2;  // the scorer, a side-0 outfield player
        // Replays one spot's goal pause up to `last` frames (all when −1), calling `look`
        // with the frame number after each update.
        auto pause = [&](int end, const Spot& spot, int last, auto&& look) {
            m.freeze = 0;
            m.banner.clear();
            f->update(STEP);
            ASSERT_EQ(f->joy.scorer, -1);
            const float e = float(end);
            PlayerState& p = m.players[size_t(s)];
            p.p = {e * (w + spot.behind), e * (g * spot.across_g + spot.across_m)};
            p.v = {4 * e, 0};  // still running at the goal
            p.face = {e, 0};
            for (int j = 0; j < 2; ++j) {  // two team-mates close enough that he celebrates here
                m.players[size_t(1 + j)].p = {e * (w - 7), j == 0 ? 4.0 : -4.0};
                m.players[size_t(1 + j)].v = {0, 0};
            }
            m.goal_team = 0;
            m.last = s;
            m.freeze = m.goal_duration();
            m.banner = "¡GOL!   1  –  0";
            for (int frame = 0; m.freeze > 0 && (last < 0 || frame <= last); ++frame) {
                f->update(STEP);
                ASSERT_EQ(f->joy.scorer, s);
                look(frame);
                m.freeze -= STEP;
            }
        };
        auto place = [&](int yaw, int style) {
            f->joy.camera_yaw = float(yaw) * 2 * PI / YAWS;
            f->joy.style = style;
            f->celebrate();
        };
        for (const int end : {1, -1}) {
            SCOPED_TRACE(testing::Message() << n << " a side, goal at x = " << end * w);
            Placement nearest_post, nearest_edge;
            int placements = 0, failures = 0;
            float most_jump = 0;
            for (int k = 0; k < int(std::size(SPOTS)); ++k) {
                const Spot& spot = SPOTS[k];
                Vec3 before[YAWS][std::size(STYLES)];
                pause(end, spot, -1, [&](int frame) {
                    for (int yaw = 0; yaw < YAWS; ++yaw)
                        for (size_t st = 0; st < std::size(STYLES); ++st) {
                            const int style = STYLES[st];
                            place(yaw, style);
                            ++placements;
                            const Camera3D& cam = *f->camera;
                            const Vec3 c = cam.position;
                            // It follows its orbit without a cut across the goal (at most about a
                            // stretch of the orbit in one step of 1/15 s).
                            const float jump = frame > 0 ? distance(c, before[yaw][st]) : 0.0f;
                            most_jump = std::max(most_jump, jump);
                            before[yaw][st] = c;
                            // Never inside the frame (posts included) nor behind the line within the mouth.
                            const bool inside = std::fabs(c.x) > w - 0.075f && std::fabs(c.z) < g + 0.075f;
                            // The scorer's head, from the neck to the top of the hair, in the picture,
                            // and once he has stepped out of the goal mouth not behind a post.
                            const ActorRecord& a = f->athletes[size_t(s)];
                            const bool on_pitch = std::fabs(a.root->position.x) < w - 0.3f;
                            const Vec3 head = a.sk->bone_global(bones::HEAD).origin;
                            float edge = 1e9f;
                            bool hidden = false;
                            for (const Vec3 q : {head, head + Vec3{0, 0.24f, 0}}) {
                                if (cam.is_behind(q)) hidden = true;
                                const Vec2f px = cam.project_to_canvas(q);
                                edge = std::min({edge, px.x, float(W) - px.x, px.y, float(H) - px.y});
                            }
                            float post = 1e9f;
                            for (const float px : {-w, w})
                                for (const float pz : {-g, g}) {
                                    post = std::min(post, std::hypot(c.x - px, c.z - pz));
                                    // The sight line below the bar passes clear of the post.
                                    for (int i = 0; i <= 32; ++i) {
                                        const Vec3 q = lerp(c, head, float(i) / 32);
                                        if (on_pitch && q.y < bar && std::hypot(q.x - px, q.z - pz) < 0.1f)
                                            hidden = true;
                                    }
                                }
                            if (inside || hidden || edge < 0 || jump > 2) {
                                if (++failures <= 5)
                                    ADD_FAILURE() << spot.name << " frame " << frame << " yaw " << yaw << " style "
                                                  << style << ": camera (" << c.x << ", " << c.y << ", " << c.z
                                                  << ")" << (inside ? " inside the goal" : "")
                                                  << (hidden ? " head hidden" : "") << " head edge " << edge
                                                  << " jump " << jump;
                            }
                            if (post < nearest_post.post) nearest_post = {k, frame, yaw, style, post, edge};
                            if (edge < nearest_edge.edge) nearest_edge = {k, frame, yaw, style, post, edge};
                        }
                });
            }
            EXPECT_EQ(failures, 0) << "of " << placements << " placements";
            std::printf("%d a side, goal at x = %.1f: %d placements, largest step %.2f m\n", n, end * w, placements,
                        most_jump);
            // The worst cases, drawn for a look.
            for (const auto& [what, worst] : {std::pair{"post", nearest_post}, std::pair{"edge", nearest_edge}}) {
                ASSERT_GE(worst.spot, 0);
                pause(end, SPOTS[worst.spot], worst.frame, [](int) {});
                place(worst.yaw, worst.style);
                const std::string name = std::string("goal_camera_worst_") + what + "_" + std::to_string(n) + "_" +
                                         (end > 0 ? "east_" : "west_") + SPOTS[worst.spot].name;
                std::printf("%s: frame %d, camera yaw %d/%d, style %d; %.2f m from a post, head %.0f px from the edge\n",
                            name.c_str(), worst.frame, worst.yaw, YAWS, worst.style, worst.post, worst.edge);
                draw(name);
            }
        }
        root->remove_child(f);
    }
}
