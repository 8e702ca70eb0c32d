// The play history: lanes, direct play, the shot average, outcomes and the reading.
#include "simulation/play_history.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zarvo {
namespace {

// Feeds short sequences of play into a history and compares its running values with hand-worked
// numbers. Observations shift the lane weights, the share of direct play and the shot average, and
// from these the history picks one reading as text. Outcomes go through a separate path into a
// risk value per kind. Because older entries fade with each new one, the order of the calls is
// part of every expected value.
constexpr double EPS = 1e-9;

// relative_y is the position across the pitch as the team sees it: negative is left, positive is
// right.
struct Observation {
    const char* kind;
    double relative_y;
};

History after(const std::vector<Observation>& seen) {
    History h;
    for (const Observation& o : seen) h.observe(o.kind, o.relative_y);
    return h;
}

TEST(PlayHistory, ShotsOnlyMoveTheShotAverage) {
    History h = after({{"shoot", 2.0}});
    EXPECT_NEAR(h.shot_bias, 0.31, EPS);  // the width is limited to 1
    h.observe("finesse", -0.5);
    // The average moves 31 % of the way to each new shot: from 0.31 toward -0.5 it drops by 0.2511
    // to 0.0589.
    EXPECT_NEAR(h.shot_bias, 0.31 + (-0.5 - 0.31) * 0.31, EPS);
    EXPECT_EQ(h.attempts, 0);
    EXPECT_EQ(h.passes, 0);
    EXPECT_EQ(h.lanes, (std::array<double, 3>{0.0, 0.0, 0.0}));
    EXPECT_EQ(h.direct, 0.0);
}

TEST(PlayHistory, PassesAndCarriesDecayTheLanesAndCountAttempts) {
    // Exactly ±0.25 is central; the width is not limited for the lanes.
    History h = after({{"pass", -0.25}, {"carry", 0.25}, {"cross", 3.0}, {"through", -0.2501}});
    EXPECT_EQ(h.attempts, 4);
    EXPECT_EQ(h.passes, 3);  // the carry is no pass
    EXPECT_NEAR(h.lanes[0], 1.0, EPS);
    // Each pass or carry first multiplies all three lanes by 0.8 and then adds 1 to its own. The
    // centre goes 1, 1.8, 1.44, 1.152; the cross on the right has faded once, and the through ball
    // on the left not at all.
    EXPECT_NEAR(h.lanes[1], (1.0 * 0.8 + 1.0) * 0.8 * 0.8, EPS);
    EXPECT_NEAR(h.lanes[2], 0.8, EPS);
    EXPECT_NEAR(h.direct, 0.24, EPS);  // three non-through observations, then one through ball
}

TEST(PlayHistory, ThreeThroughBallsInARowCrossTheDirectThreshold) {
    History h;
    // Each through ball closes 24 % of the distance to 1: 0.24, then 0.24 + 0.76 * 0.24 = 0.4224,
    // then 0.561024. Only the third value is above the limit, which lies between 0.48 and 0.49.
    const std::array<double, 3> expected{0.24, 0.4224, 0.561024};
    for (double share : expected) {
        EXPECT_NE(h.tendency(), "Protege la espalda de la defensa");
        h.observe("through", 0.0);
        EXPECT_NEAR(h.direct, share, EPS);
    }
    EXPECT_EQ(h.tendency(), "Protege la espalda de la defensa");
    h.observe("carry", 0.0);
    EXPECT_NEAR(h.direct, 0.561024 * 0.76, EPS);
    EXPECT_EQ(h.tendency(), "Cierra el pasillo central");
}

TEST(PlayHistory, ThreePassesToTheRightLeanToThatWing) {
    const History h = after({{"pass", 0.6}, {"pass", 0.6}, {"pass", 0.6}});
    EXPECT_NEAR(h.lanes[2], 2.44, EPS);
    // With all the weight in one lane, the lean is that weight divided by itself plus 1.7, here
    // 2.44 / 4.14. The added 1.7 keeps a few early plays from counting as a full lean.
    EXPECT_NEAR(h.wing(), 2.44 / 4.14, EPS);
    EXPECT_NEAR(h.wing(), 0.589, 0.001);
    EXPECT_EQ(h.tendency(), "Refuerza tu banda derecha");
    EXPECT_NEAR(after({{"pass", -0.6}, {"carry", -0.9}, {"cross", -1.0}}).wing(), -0.589, 0.001);
}

TEST(PlayHistory, TheReadingTakesTheFirstRuleThatHolds) {
    struct Case {
        std::vector<Observation> seen;
        std::string reading;
    };
    // The three through balls at 0.9 also lean clearly to the right, yet the direct-play reading
    // is expected, so that rule has to be tested before the wings.
    const std::vector<Case> cases{
        {{}, "Observando tu salida"},
        // Two through balls and any number of shots are still fewer than three attempts.
        {{{"through", 0.9}, {"through", 0.9}, {"shoot", 1.0}, {"shoot", 1.0}, {"finesse", 1.0}},
         "Observando tu salida"},
        {{{"through", 0.9}, {"through", 0.9}, {"through", 0.9}}, "Protege la espalda de la defensa"},
        {{{"pass", -0.9}, {"carry", -0.9}, {"pass", 0.0}}, "Refuerza tu banda izquierda"},
        {{{"pass", 0.9}, {"pass", 0.9}, {"carry", 0.9}}, "Refuerza tu banda derecha"},
        {{{"pass", 0.0}, {"carry", 0.1}, {"cross", -0.1}}, "Cierra el pasillo central"},
        {{{"pass", -0.9}, {"pass", 0.0}, {"pass", 0.9}}, "Mantiene la cobertura equilibrada"},
    };
    for (const Case& c : cases) EXPECT_EQ(after(c.seen).tendency(), c.reading) << c.reading;

    // Just either side of the direct-play and wing thresholds.
    struct Record {
        double direct;
        std::array<double, 3> lanes;
        std::string reading;
    };
    const std::vector<Record> records{
        {0.49, {0.0, 1.0, 0.0}, "Protege la espalda de la defensa"},
        {0.48, {0.0, 1.0, 0.0}, "Cierra el pasillo central"},
        {0.0, {0.0, 0.0, 0.5}, "Refuerza tu banda derecha"},           // wing 0.227
        {0.0, {0.45, 0.0, 0.0}, "Mantiene la cobertura equilibrada"},  // wing −0.209
    };
    for (const Record& r : records) {
        History h;
        // Three attempts are the fewest that get past the opening reading, so the hand-set values
        // below decide the result.
        h.attempts = 3;
        h.direct = r.direct;
        h.lanes = r.lanes;
        EXPECT_EQ(h.tendency(), r.reading) << r.direct << " " << h.wing();
    }
}

TEST(PlayHistory, OutcomesAreClampedAndEveryKindDecays) {
    History h;
    // The value is limited to the range -1 to 1 before it is weighted by 0.32, so 5.0 counts as 1
    // and -3.0 below as -1.
    h.resolve("pass", 5.0);
    EXPECT_NEAR(h.risk["pass"], 0.32, EPS);
    h.resolve("shoot", -3.0);
    EXPECT_NEAR(h.risk["shoot"], -0.32, EPS);
    EXPECT_NEAR(h.risk["pass"], 0.32 * 0.973, EPS);  // not resolved, still decays
    h.resolve("carry", 0.55);
    EXPECT_NEAR(h.risk["carry"], 0.55 * 0.32, EPS);
    EXPECT_NEAR(h.risk["shoot"], -0.32 * 0.973, EPS);
    // The resolved kind decays before its own update.
    h.resolve("pass", 1.0);
    // The first 0.32 has faded three times, for the shot, the carry and this call. It then keeps
    // 68 % and gains 0.32, which gives about 0.5204.
    EXPECT_NEAR(h.risk["pass"], 0.32 * 0.973 * 0.973 * 0.973 * 0.68 + 0.32, EPS);
    EXPECT_EQ(h.risk.size(), 6u);
}

TEST(PlayHistory, UnknownKindsAndNaNChangeNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    History h = after({{"pass", 0.6}});
    const History before = h;
    h.observe("skill", 0.6);
    h.observe("pass", nan);
    h.observe("shoot", nan);
    h.resolve("tackle", 1.0);
    h.resolve("pass", nan);
    // NaN is unequal even to itself, so one that slipped into a compared value would make this
    // fail as well.
    EXPECT_EQ(h, before);
    // The unknown kind must not leave a new entry behind.
    EXPECT_EQ(h.risk.size(), 6u);
}

}  // namespace
}  // namespace zarvo
