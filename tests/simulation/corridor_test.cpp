// The lane test of a ball path against the rivals of a side.
#include <gtest/gtest.h>

#include "simulation/match.h"

namespace zarvo {
namespace {

// Side 0's brain at level 2; every player parked far from the path along y = 0.
Match lane_fixture() {
    Match m;
    m.setup(11, 180, 2, false, 0, false, 4);
    for (int i = 0; i < 22; ++i) m.players[static_cast<size_t>(i)].p = {-50.0 + 4.0 * i, -30.0};
    return m;
}

TEST(Corridor, MarginOfAPathAgainstTheRivals) {
    const Vec2 start{0.0, 0.0};
    const Vec2 end{20.0, 0.0};
    const double pace = 11.0 + 0.46 * 20.0;
    const double time_half = 10.0 / pace;
    struct Case {
        Vec2 rival;
        Vec2 velocity;
        bool loft;
        double margin;
    };
    const Case cases[] = {
        {{10.0, 0.0}, {}, false, -0.7 - 2.25 * (time_half - 0.26)},       // standing on the path
        {{10.0, 3.0}, {}, false, 3.0 - 0.7 - 2.25 * (time_half - 0.26)},  // 3 m beside it
        {{10.0, 3.0}, {0.0, -4.0}, false, 3.0 - 4.0 * 0.31 - 0.7 - 2.25 * (time_half - 0.26)},
        {{10.0, 0.0}, {}, true, 5.0},       // a lofted ball passes above him
        {{2.0, 1.0}, {}, true, 1.0 - 0.7},  // but not near the kicker
        {{3.7, 0.5}, {}, true, 0.5 - 0.7},  // nor before 19 % of the path
        {{3.9, 0.5}, {}, true, 5.0},
        {{15.1, 0.5}, {}, true, 5.0},
        {{15.3, 0.5}, {}, true, 0.5 - 0.7 - 2.25 * (15.3 / pace - 0.26)},  // nor after 76 %
        {{-3.0, 0.0}, {}, false, 3.0 - 0.7},                               // behind the start
    };
    for (const Case& c : cases) {
        Match m = lane_fixture();
        m.players[15].p = c.rival;
        m.players[15].v = c.velocity;
        EXPECT_NEAR(m.brains[0].corridor(m, start, end, c.loft), c.margin, 1e-9)
            << c.rival.x << "," << c.rival.y << " loft " << c.loft;
    }
    // Team-mates and sent-off rivals are no obstacle; a rival on the ground is.
    Match m = lane_fixture();
    m.players[4].p = {10.0, 0.0};
    m.players[15].p = {10.0, 0.0};
    m.players[15].cards = 2;
    EXPECT_DOUBLE_EQ(m.brains[0].corridor(m, start, end), 5.0);
    m.players[15].cards = 0;
    m.players[15].down = 1.0;
    EXPECT_LT(m.brains[0].corridor(m, start, end), 0.0);
    // A path of no length is measured as 0.1 m: a plain distance, never a division by zero.
    m.players[3].p = {2.0, -30.0};
    EXPECT_NEAR(m.brains[1].corridor(m, {0.0, -30.0}, {0.0, -30.0}), 2.0 - 0.7, 1e-9);
}

}  // namespace
}  // namespace zarvo
