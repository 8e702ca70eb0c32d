// A goal replayed on the drawn scene: frames of the quick replay and of a half-time slot
// under each camera label, written as PNG files for a look.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "scene/interval.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

using zarvo_test::OffscreenTest;
using zarvo_test::Rgb;

// contrast() steps through the frame by this size, so it has to agree with the size open_view()
// uses by default.
constexpr int W = 1280, H = 720;
constexpr double DT = 1.0 / 60;

// The match, the recorder and the bundle handed to the recorder's calls are members. The scene
// belongs to the root node, and the fixture keeps a plain pointer to it.
class ReplayRender : public OffscreenTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_view());
        m.interval_enabled = true;
        auto f = field(platform, Field::HIGH);
        scene = root->add_child(std::move(f));
        scene->build(m, 2, {"d01c1f", "1f4fd0"});
        g.sim = &m;
        g.field = scene;
    }
    // Scripted play toward side 0's attacking goal: a run, a loose ball, a goal.
    void attack_and_score() {
        // The sign of side 0's attack multiplies the x values below, so the same script works
        // toward either end. With d = 1 the ball goes from 25 to 36 in 110 ticks at 6 per second,
        // then to 52 in 40 ticks at 24.
        const double d = m.sign_for(0);
        m.freeze = 0;
        m.banner.clear();
        m.owner = 9;
        m.ball = {d * 25, -4};
        for (int k = 0; k < 150; ++k) {
            if (k == 110) m.owner = -1;  // the shot
            const double speed = m.owner >= 0 ? 6.0 : 24.0;
            m.ball = m.ball + Vec2{d * speed * DT, 0.05 * speed * DT};
            // The shot rises and falls along nearly half a sine wave: at k = 130 the angle is 1.55
            // and the height about 0.61, and by k = 149 it is back near 0.17.
            m.height = m.owner >= 0 ? 0.11 : 0.11 + 0.5 * std::sin(std::min(1.0, (k - 110) / 40.0) * 3.1);
            for (size_t i = 0; i < m.players.size(); ++i) {
                PlayerState& p = m.players[i];
                const Vec2 to{m.ball.x - p.p.x, m.ball.y - p.p.y};
                // The floor of 1 keeps the divisions below defined for a player standing on the
                // ball. Speed is 0.4 of the distance, capped at 6.5: a player 10 away runs at 4,
                // and the cap takes over beyond 16.25.
                const double len = std::max(1.0, std::hypot(to.x, to.y));
                p.v = to * (std::min(6.5, 0.4 * len) / len);
                p.p = p.p + p.v * DT;
                if (len > 0) p.face = to * (1 / len);
            }
            // Placed after the chase loop so that it overrides it: the carrier stays 0.6 behind
            // the ball until the shot, then keeps the position the chase gave him.
            m.players[9].p = m.owner >= 0 ? m.ball - Vec2{d * 0.6, 0} : m.players[9].p;
            iv.record(g, DT);
            // The figures are posed between the two recordings, so the stored pose belongs to the
            // match state recorded in the same tick.
            scene->update(DT);
            iv.record_pose(g);
        }
        // The ball is put just past the goal line, and scorer and score are set before the pause
        // begins, so the last recorded frame shows the goal complete.
        m.ball = {d * (m.w + 0.5), 0.8};
        m.last = 9;
        m.score[0] += 1;
        m.goal_pause(0);
        iv.record(g, DT);
    }
    // Reads a grid of 31 by 17 pixels, 40 apart, and averages the upper three bytes of each,
    // leaving out the lowest.
    double contrast() const {
        // The spread of the frame's brightness: a black or flat frame has none.
        double lo = 255, hi = 0;
        for (int y = 40; y < H; y += 40)
            for (int x = 40; x < W; x += 40) {
                const uint32_t p = engine->last_frame_pixels().at(x, y);
                const double v = ((p >> 24) + ((p >> 16) & 255) + ((p >> 8) & 255)) / 3.0;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        return hi - lo;
    }
    // The frame has to be stepped first, because contrast() reads the pixels of the last one
    // drawn.
    void draw(const std::string& name) {
        const std::string path = png_path(ZARVO_PACKED_DIR, "replay_views", name);
        step(DT, path);
        std::printf("replay view (%s): %s\n", iv.angle.c_str(), path.c_str());
        EXPECT_GT(contrast(), 40) << name;
    }

    Match m = match(11);
    Field* scene = nullptr;
    Interval iv;
    ReplayGame g;
};

}  // namespace

TEST_F(ReplayRender, QuickReplayAndHalfTimeSlotUnderEachLabel) {
    attack_and_score();
    ASSERT_TRUE(iv.latest);
    ASSERT_GE(iv.latest->frames.size(), 70u);
    // The quick replay at the end of the stoppage.
    bool early = false, late = false, closeup = false;
    // The test counts the stoppage down itself, without stepping the match. While show_quick()
    // returns false the live scene is updated and the goal scene runs on top of it.
    while (m.freeze > 0) {
        if (iv.show_quick(g, DT)) {
            EXPECT_EQ(iv.angle, Interval::FOLLOW);
            // The flags limit each picture to the first frame past its mark, as progress stays
            // above the mark for many frames.
            if (!early && iv.progress > 0.35) {
                early = true;
                draw("quick_follow_early");
            } else if (!late && iv.progress > 0.85) {
                late = true;
                draw("quick_follow_goal");
            }
        } else {
            scene->update(DT);
            iv.goal_scene(g);
            if (!closeup && m.goal_duration() - m.freeze > 0.4) {
                closeup = true;
                EXPECT_NE(scene->goal_net.active, 0);
                draw("goal_net_closeup");
            }
        }
        m.freeze -= DT;
    }
    // Without this the test could pass with a view never reached, and its checks never run.
    EXPECT_TRUE(early && late && closeup);
    m.banner.clear();
    // One more call after the stoppage lets the quick replay hand the scene back before half-time
    // starts.
    iv.show_quick(g, DT);
    // The half-time show's slot for the goal.
    m.freeze = 0;
    m.interval_left = m.interval_length();
    bool stand = false, box = false, pan = false;
    while (m.interval_left > 0) {
        // Stage, angle and progress are read after tick() and render(), so they describe the frame
        // about to be drawn. Progress is compared anew within each stage.
        iv.tick(g);
        iv.render(g, DT);
        if (iv.stage == "start" && !pan && iv.progress > 0.5) {
            pan = true;
            draw("halftime_side_pan");
        } else if (iv.stage == "replay" && iv.angle == Interval::STAND && !stand && iv.progress > 0.35) {
            stand = true;
            draw("halftime_stand");
        } else if (iv.stage == "replay" && iv.angle == Interval::BOX && !box && iv.progress > 0.8) {
            box = true;
            draw("halftime_box");
        }
        // The clamp ends the countdown at exactly zero, so the match never sees a negative
        // interval.
        m.interval_left = std::max(0.0, m.interval_left - DT);
    }
    EXPECT_TRUE(stand && box && pan);
}
