// The contact poses on the footballer skeleton with the real arm solver, without a window.
#include "figures/contact_pose.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/random.h"
#include "figure_fixture.h"
#include "figures/figure_host.h"
#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

// A posed figure in the locomotion's standing pose (the rest pose with the hips at 0.95 m).
class Contact : public ::testing::Test {
  protected:
    // Each test gets a new figure. The grip starts at 0.09 and 0.1, the values the tests compare
    // with later.
    void SetUp() override {
        fig = std::make_unique<PosedFigure>(host);
        a().compact = true;
        a().grip = {0.09f, 0.1f};
    }
    ActorRecord& a() { return fig->a; }
    Skeleton& sk() { return fig->a.sk->skeleton; }
    // Restores the bones and the grip only. The pace and the model's position and scale keep what
    // the test last gave them, so a test that needs another pace must set it itself.
    void reset() {
        sk().reset_pose();
        a().grip = {0.09f, 0.1f};
    }
    // Largest change of any bone's local rotation or position against `before`.
    float change(const Skeleton& before) {
        float most = 0;
        for (int b = 0; b < sk().bone_count(); ++b) {
            // A quaternion and its negative are the same rotation, hence the absolute value, and
            // the cap at 1 keeps rounding from handing acos a value that yields NaN. A dot product
            // of 0.995 gives 2 × acos(0.995), about 0.2 rad. Radians and metres share one maximum,
            // so a small result means that neither changed much.
            const float d = std::fabs(dot(sk().pose_rotation(b), before.pose_rotation(b)));
            most = std::max(most, 2 * std::acos(std::min(1.0f, d)));
            most = std::max(most, distance(sk().pose_position(b), before.pose_position(b)));
        }
        return most;
    }
    // The preparation of 0.3 and the end at 1.3 are fixed, so the save runs from t = -0.3 to 1.3
    // and the tests pick their edge times from that.
    static SaveRecord save(double t, double x, double y, double side, int result) {
        SaveRecord r;
        r.t = t;
        r.prep = 0.3;
        r.x = x;
        r.y = y;
        r.side = side;
        r.end = 1.3;
        r.result = result;
        return r;
    }
    // Declared before the figure that is built on it: members are destroyed in reverse order, so
    // the host outlives the figure.
    TestHost host;
    std::unique_ptr<PosedFigure> fig;
};

TEST_F(Contact, TheReadyStanceByAmountAndPace) {
    Skeleton before = sk();
    ContactPose::ready(a(), &arm, 0.009f);
    // Compared with zero and not with a tolerance: so small an amount must leave the pose
    // untouched.
    EXPECT_EQ(change(before), 0);
    EXPECT_FLOAT_EQ(a().grip.x, 0.09f);
    // Running at 3 m/s: spine, neck and arms only.
    a().pace = 3;
    ContactPose::ready(a(), &arm, 1);
    EXPECT_EQ(sk().pose_position(bones::HIPS), before.pose_position(bones::HIPS));
    // Each entry of LEGS is the first of three consecutive bone indices; the slide test below
    // relies on the same order.
    for (int leg : bones::LEGS)
        for (int b = leg; b < leg + 3; ++b) EXPECT_EQ(sk().pose_rotation(b), before.pose_rotation(b));
    EXPECT_GT(change(before), 0.2f);
    // Standing: the crouch.
    reset();
    // The reset left the pace at 3, which would keep the legs out of the stance.
    a().pace = 0;
    ContactPose::ready(a(), &arm, 1);
    EXPECT_NEAR(sk().pose_position(bones::HIPS).y, 0.886f, 0.02f);
    EXPECT_NEAR(a().grip.x, 0.105f, 1e-6);
    // The caller's fade by the distance to the ball: eleven and five a side.
    struct Fade {
        // Both rows fade over the same shares of w, 0.3 to 0.72: 52.5 × 0.3 = 15.75 and 52.5 ×
        // 0.72 = 37.8, and likewise 6 and 14.4 for 20.
        float w, from, to;
    } fades[] = {{52.5f, 15.75f, 37.8f}, {20, 6, 14.4f}};
    for (const Fade& f : fades) {
        EXPECT_FLOAT_EQ(ContactPose::ready_amount(f.from, f.w), 1);
        EXPECT_FLOAT_EQ(ContactPose::ready_amount(f.to, f.w), 0);
        EXPECT_GT(ContactPose::ready_amount(f.from + 0.5f, f.w), 0.9f);
        EXPECT_LT(ContactPose::ready_amount(f.to - 0.5f, f.w), 0.1f);
    }
}

TEST_F(Contact, TheSaveAtItsEdgesAndItsGrips) {
    // Three different factors, so that the position check below shows which axis scales the
    // sideways shift.
    a().model->scale = {1.05f, 0.98f, 1.03f};
    PlayerState p;
    p.dive_dir = 1;
    // Before the preparation: no weight, no offset.
    p.save = save(-0.31, 1.4, 0.8, 1, 1);
    Skeleton before = sk();
    ContactPose::keeper(a(), p, &arm);
    EXPECT_LT(change(before), 1e-6);
    EXPECT_FLOAT_EQ(a().model->position.x, 0);
    // After the end: standing at the landing spot.
    reset();
    p.save = save(1.3, 1.4, 0.8, 1, 1);
    ContactPose::keeper(a(), p, &arm);
    EXPECT_LT(change(before), 1e-5);
    // The pose has faded out, but the sideways offset stays. It is the keeper's shift times the
    // model's x scale of 1.05.
    EXPECT_NEAR(a().model->position.x, Keeper::shift(*p.save) * 1.05, 1e-5);
    EXPECT_GT(a().model->position.x, 0.5f);
    // Mid-save: a caught ball closes the hands to 0.302, any other only to 0.105.
    for (int result : {1, 0, -1, 2}) {
        reset();
        p.save = save(0.5, 0.3, 1.2, 0, result);
        ContactPose::keeper(a(), p, &arm);
        const float expect = result == 1 ? 0.302f : 0.105f;
        EXPECT_NEAR(a().grip.x, expect, 1e-5) << result;
        EXPECT_NEAR(a().grip.y, expect, 1e-5) << result;
    }
}

TEST_F(Contact, TheSlideAtItsEdgesAndAtFullWeight) {
    Skeleton before = sk();
    // The argument is the time left of 0.5 s, so these are progress 0 and 1; 0.3 left is (0.5 -
    // 0.3) / 0.5 = 0.4.
    for (float left : {0.5f, 0.0f}) {
        reset();
        ContactPose::slide(a(), left, &arm);
        EXPECT_LT(change(before), 1e-6) << left;
    }
    reset();
    ContactPose::slide(a(), 0.3f, &arm);  // progress 0.4: full weight
    // Index 2 within a leg is its last bone. The two legs have different target angles, so
    // swapping them would fail.
    const Vec3 right = sk().pose_rotation(bones::LEGS[1] + 2).to_euler();
    const Vec3 left = sk().pose_rotation(bones::LEGS[0] + 2).to_euler();
    EXPECT_NEAR(right.x, 0.61f, 1e-4);
    EXPECT_NEAR(left.x, 0.5f, 1e-4);
}

TEST_F(Contact, FallsHaveNoWeightAtTheirEnds) {
    Skeleton before = sk();
    for (int kind : {Rules::TRIP, Rules::ROLL, Rules::CLAIM, Rules::SLIP}) {
        const double T = kind == Rules::ROLL ? 1.55 : 1.34;
        // The two ends of the fall: its full duration, and a moment so close to zero that no
        // visible pose may remain.
        for (double down : {T, 1e-7}) {
            reset();
            PlayerState p;
            p.fall = kind;
            p.down = down;
            p.fall_side = -1;
            ContactPose::fall(a(), p, &arm);
            EXPECT_LT(change(before), 1e-4) << kind << " " << down;
        }
        // Midway the body is down: the head has come low.
        reset();
        PlayerState p;
        p.fall = kind;
        p.down = T / 2;
        ContactPose::fall(a(), p, &arm);
        EXPECT_LT(sk().global_pose(bones::HEAD).origin.y, kind == Rules::SLIP ? 1.3f : 0.9f) << kind;  // standing: 1.52 m
    }
}

TEST_F(Contact, NoCountedPointEndsUnderTheGround) {
    // The fixed seed lets a failing k be run again with the same build. The 600 rounds give each
    // of the four layers 150 poses.
    Rng rng(99);
    auto rf = [&](double lo, double hi) { return rng.randf_range(lo, hi); };
    for (int k = 0; k < 600; ++k) {
        reset();
        a().pace = rf(0, 6);
        const int layer = k % 4;
        bool arms = true;
        if (layer == 0) {
            PlayerState p;
            // Only multiples of 4 get here, so k % 8 is 0 or 4 and the dive direction alternates.
            p.dive_dir = k % 8 < 4 ? 1 : -1;
            // The time range reaches beyond both ends of the save, so poses without any weight are
            // checked too.
            SaveRecord r = save(rf(-0.4, 1.5), rf(-2.2, 2.2), rf(0.12, 2.45), rf(0, 1), int(rng.randi_range(-1, 2)));
            r.end = rf(0.9, 1.42);
            p.save = r;
            ContactPose::keeper(a(), p, &arm);
        } else if (layer == 1) {
            ContactPose::slide(a(), float(rf(0, 0.5)), &arm);
        } else if (layer == 2) {
            PlayerState p;
            p.fall = int(rng.randi_range(1, 4));
            p.down = rf(0.001, p.fall == Rules::ROLL ? 1.55 : 1.34);
            p.fall_side = k % 3 ? 1 : -1;
            ContactPose::fall(a(), p, &arm);
        } else {
            a().pace = rf(0, 0.5);
            ContactPose::ready(a(), &arm, float(rf(0.3, 1)));
            // The ready stance is measured without the arms; the other three layers count them.
            arms = false;
        }
        EXPECT_GE(ContactPose::lowest(sk(), arms), 0.001f - 1e-5f) << k;
        EXPECT_GE(sk().pose_position(bones::HIPS).y, 0.126f - 1e-5f) << k;
    }
}

}  // namespace
}  // namespace zarvo
