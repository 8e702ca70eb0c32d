// Set-up, formation spots, kick-off, the hand-over of the ball and the helpers.
#include "simulation/match.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zarvo {
namespace {

constexpr double EPS = 1e-9;

// The formation is side 0's only; side 1 keeps formation 0. Side 0 belongs to a person, and the
// default seed is the one that the weather check below repeats.
Match eleven(int formation = 0, uint64_t seed = 7) {
    Match m;
    m.setup(11, 180, 2, false, formation, false, seed);
    return m;
}

TEST(MatchSetup, ElevenASideStandsAtTheFirstKickoff) {
    Match m = eleven();
    ASSERT_EQ(m.players.size(), 22u);
    EXPECT_EQ(m.n, 11);
    EXPECT_DOUBLE_EQ(m.w, 52.5);
    EXPECT_DOUBLE_EQ(m.h, 34.0);
    EXPECT_DOUBLE_EQ(m.goal, 3.66);
    EXPECT_DOUBLE_EQ(m.bar, 2.44);
    // The keeper's spot is 1.4 m in front of his goal line on both pitch sizes: 52.5 − 1.4 = 51.1
    // here and 20 − 1.4 = 18.6 in five a side.
    EXPECT_NEAR(m.players[0].home.x, -51.1, EPS);
    EXPECT_NEAR(m.players[0].home.y, 0.0, EPS);
    EXPECT_NEAR(m.players[1].home.x, -30.975, EPS);
    EXPECT_NEAR(m.players[1].home.y, -22.44, EPS);

    // The last index of the side takes the kick-off. He leaves his formation spot and stands 0.6 m
    // behind the ball, on his own half.
    EXPECT_EQ(m.owner, 10);
    EXPECT_NEAR(m.players[10].p.x, -0.6, EPS);
    EXPECT_NEAR(m.players[10].p.y, 0.0, EPS);
    // The side-1 forward on the centre line is moved out of the circle to 9.3 m.
    EXPECT_NEAR(m.players[20].home.x, 4.4625, EPS);
    EXPECT_NEAR(m.players[20].p.x, 9.3, EPS);
    EXPECT_NEAR(m.players[20].p.y, 0.0, EPS);
    // Side 1's active player is its man nearest the ball, the forward just moved to 9.3 m.
    EXPECT_EQ(m.active, (std::array<int, 2>{10, 20}));
    EXPECT_EQ(m.banner, "¡A jugar!");
    EXPECT_DOUBLE_EQ(m.freeze, 0.78);
    EXPECT_EQ(m.restart_type, "Saque de centro");
    EXPECT_EQ(m.pending, "");
    EXPECT_EQ(m.half, 0);
    EXPECT_EQ(m.seconds, 0.0);
    EXPECT_EQ(m.brains.size(), 2u);
    EXPECT_EQ(m.brains[1].side, 1);
    EXPECT_EQ(m.brains[0].destinations.size(), 22u);
    for (int i = 0; i < 22; ++i) {
        const PlayerState& p = m.players[static_cast<size_t>(i)];
        EXPECT_EQ(p.level, 76);
        EXPECT_EQ(p.num, i % 11 + 1);
        EXPECT_DOUBLE_EQ(p.face.x, i < 11 ? 1.0 : -1.0);
    }
    // The weather is the generator's first draw and the only one of the set-up.
    Rng first(7);
    EXPECT_EQ(m.rainy, first.randf() < 0.3);
    // Comparing the whole generator proves that nothing else was drawn. An extra draw in set-up
    // would shift all the random choices that follow.
    EXPECT_EQ(m.seed_rng, first);
}

TEST(MatchSetup, ArgumentsAreLimitedAndASecondSetupStartsAfresh) {
    struct Case {
        int count, level, formation;
        int n, diff, form;
    };
    // The limits work in two ways. A level is clamped, so 9 becomes 4 and −1 becomes 0, while a
    // formation outside 0 to 3 falls back to 0, as 4 does. Counts of 7 and 0 become eleven a side.
    const Case cases[] = {
        {11, 9, 0, 11, 4, 0}, {11, -1, 3, 11, 0, 3}, {5, 2, 2, 5, 2, 2},
        {7, 2, 4, 11, 2, 0},  {0, 2, -1, 11, 2, 0},
    };
    for (const Case& c : cases) {
        Match m;
        m.setup(c.count, 180, c.level, false, c.formation, false, 1);
        EXPECT_EQ(m.n, c.n) << c.count;
        EXPECT_EQ(m.players.size(), static_cast<size_t>(2 * c.n));
        EXPECT_EQ(m.diff, c.diff) << c.level;
        EXPECT_EQ(m.forms[0], c.form) << c.formation;
        EXPECT_EQ(m.forms[1], 0);
    }

    Match m;
    m.setup(5, 120, 2, true, 0, true, 3);
    EXPECT_EQ(m.players.size(), 10u);
    EXPECT_TRUE(m.knockout);
    // The sixth argument puts a person in charge of side 1 as well; side 0 has one either way.
    EXPECT_EQ(m.humans, (std::array<bool, 2>{true, true}));
    // A dirty score and a five-a-side pitch are left behind so that the next set-up has something
    // to erase.
    m.score = {2, 1};
    m.setup(11, 180, 1, false, 0, false, 3);
    EXPECT_EQ(m.players.size(), 22u);
    EXPECT_DOUBLE_EQ(m.w, 52.5);
    EXPECT_FALSE(m.knockout);
    EXPECT_EQ(m.humans, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(m.score, (std::array<int, 2>{0, 0}));

    // A half length that is not positive and finite is refused.
    for (double bad :
         {0.0, -30.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        // A valid set-up comes first each time, so the 240 found afterwards shows that the refused
        // call left the old length alone. NaN needs its own case because a test such as "bad <= 0"
        // is false for it.
        m.setup(11, 240, 2, false, 0, false, 1);
        m.setup(11, bad, 2, false, 0, false, 1);
        EXPECT_DOUBLE_EQ(m.duration, 240.0) << bad;
    }
}

TEST(MatchSetup, FiveASide) {
    Match m;
    m.setup(5, 120, 2, false, 3, false, 1);
    EXPECT_DOUBLE_EQ(m.w, 20.0);
    EXPECT_DOUBLE_EQ(m.h, 12.0);
    EXPECT_DOUBLE_EQ(m.goal, 1.5);
    EXPECT_DOUBLE_EQ(m.bar, 2.0);
    EXPECT_DOUBLE_EQ(m.duration, 120.0);
    // The 1-2-1 shape whatever the formation; side 1 mirrors x.
    const Vec2 side0[5] = {{-18.6, 0}, {-11.8, 0}, {-6.75, -5.28}, {-6.75, 5.28}, {-1.7, 0}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(m.players[static_cast<size_t>(i)].home.x, side0[i].x, EPS) << i;
        EXPECT_NEAR(m.players[static_cast<size_t>(i)].home.y, side0[i].y, EPS) << i;
        EXPECT_NEAR(m.players[static_cast<size_t>(i + 5)].home.x, -side0[i].x, EPS) << i;
        EXPECT_NEAR(m.players[static_cast<size_t>(i + 5)].home.y, side0[i].y, EPS) << i;
    }
    EXPECT_EQ(m.owner, 4);
    // The rival forward stands 3.15 m from the centre spot.
    EXPECT_NEAR(m.players[9].p.x, 3.15, EPS);
    EXPECT_EQ(m.active[1], 9);
}

// Spots of side 0 in the first half for each formation, in index order 1..10.
TEST(MatchSetup, FormationSpots) {
    // A row of k players splits the band from −0.88 h to +0.88 h into k equal parts, with one man
    // in the middle of each. For three players a part is 34 · 1.76 / 3 = 19.95 m wide, so the
    // first stands half a part in from −29.92.
    const double third = 34.0 * 1.76 / 6.0 - 29.92;  // the outer y of a row of three: −19.9466…
    const double back4[4] = {-22.44, -7.48, 7.48, 22.44};
    const double row3[3] = {third, 0.0, -third};
    const double row2[2] = {-14.96, 14.96};
    const double row5[5] = {-23.936, -11.968, 0.0, 11.968, 23.936};
    // One line of the formation: its x, and one y for each player in it.
    struct Row {
        double x;
        std::vector<double> ys;
    };
    // A pair of pointers builds the list of y values from an array, while {0.0} is a single value.
    // The x values are evenly spaced from the back line to the front: 13.25625 m apart with three
    // rows and 8.8375 m with the four rows of formation 2.
    const std::vector<std::vector<Row>> forms = {
        {{-30.975, {back4, back4 + 4}}, {-17.71875, {row3, row3 + 3}}, {-4.4625, {row3, row3 + 3}}},
        {{-30.975, {back4, back4 + 4}}, {-17.71875, {back4, back4 + 4}}, {-4.4625, {row2, row2 + 2}}},
        {{-30.975, {back4, back4 + 4}},
         {-22.1375, {row2, row2 + 2}},
         {-13.3, {row3, row3 + 3}},
         {-4.4625, {0.0}}},
        {{-30.975, {row3, row3 + 3}}, {-17.71875, {row5, row5 + 5}}, {-4.4625, {row2, row2 + 2}}},
    };
    for (int f = 0; f < 4; ++f) {
        Match m = eleven(f);
        // Set-up takes a formation for side 0 only, so side 1's is written by hand and the spots
        // are computed again.
        m.forms[1] = f;
        m.positions();
        // Index 0 is the keeper, who is not in the table.
        int i = 1;
        for (const Row& row : forms[static_cast<size_t>(f)]) {
            for (double y : row.ys) {
                for (int s = 0; s < 2; ++s) {
                    const Vec2 home = m.players[static_cast<size_t>(i + 11 * s)].home;
                    EXPECT_NEAR(home.x, s == 0 ? row.x : -row.x, EPS) << "formation " << f << " index " << i;
                    EXPECT_NEAR(home.y, y, EPS) << "formation " << f << " index " << i;
                }
                ++i;
            }
        }
        // Ten outfielders were compared, so no row of the table is short or too long.
        EXPECT_EQ(i, 11);
        // The second half mirrors x only.
        m.half = 1;
        // The spots do not follow the half by themselves; they change only when positions() runs.
        m.positions();
        EXPECT_NEAR(m.players[0].home.x, 51.1, EPS);
        EXPECT_NEAR(m.players[1].home.x, 30.975, EPS);
        EXPECT_NEAR(m.players[1].home.y, forms[static_cast<size_t>(f)][0].ys[0], EPS);
    }
}

TEST(MatchKickoff, TheLoneStrikerLeavesTheCircleAndASentOffTakerIsPassedOver) {
    Match m = eleven(2);
    // Formation 2 has a single forward, index 10, whose spot at x = −4.4625 lies inside the
    // circle. With side 1 kicking off he has to retreat to 9.3 m.
    m.kickoff(1);
    EXPECT_NEAR(m.players[10].p.x, -9.3, EPS);
    EXPECT_NEAR(m.players[10].p.y, 0.0, EPS);
    EXPECT_EQ(m.owner, 21);
    EXPECT_NEAR(m.players[21].p.x, 0.6, EPS);
    // The clock still reads zero, so this counts as the opening kick-off whichever side takes it.
    EXPECT_EQ(m.banner, "¡A jugar!");

    // A kick-off after play has started shows "Saque de centro" and clears the past.
    m.seconds = 30.0;
    // With 10 sent off, the kick passes to 9. He is lying down at the time, which does not rule
    // him out, because the kick-off puts the players back on their feet.
    m.players[10].cards = 2;
    m.players[9].down = 1.0;
    m.players[9].fall = 4;
    m.players[3].save = SaveRecord{};
    m.players[3].energy = 0.4;
    m.buffered = BufferedKick{5, "pass", 0.5, {}, 99};
    m.delivery = DeliveryRecord{1, "pass", false, 3.0};
    m.receiver = 4;
    m.kickoff(0);
    EXPECT_EQ(m.owner, 9);
    EXPECT_EQ(m.banner, "Saque de centro");
    EXPECT_EQ(m.players[9].down, 0.0);
    EXPECT_EQ(m.players[9].fall, 0);
    EXPECT_FALSE(m.players[3].save.has_value());
    // Tiredness is not part of what is cleared: energy carries over from before the kick-off.
    EXPECT_DOUBLE_EQ(m.players[3].energy, 0.4);
    EXPECT_FALSE(m.buffered.has_value());
    EXPECT_FALSE(m.delivery.has_value());
    EXPECT_EQ(m.receiver, -1);
    EXPECT_EQ(m.restart_type, "Saque de centro");
}

TEST(MatchHelpers, SignTargetMinuteAndInterval) {
    Match m = eleven();
    const int signs[4] = {1, -1, 1, -1};
    for (int half = 0; half < 4; ++half) {
        m.half = half;
        EXPECT_EQ(m.sign_for(0), signs[half]);
        EXPECT_EQ(m.sign_for(1), -signs[half]);
    }
    m.half = -1;  // safe for any half
    // In C++ −1 % 2 is −1, so a parity test against 1 would take this half for an even one. The
    // expected sign treats it as odd.
    EXPECT_EQ(m.sign_for(0), -1);
    m.half = 0;
    EXPECT_EQ(m.target(1), (Vec2{-52.5, 0.0}));

    struct Case {
        int half;
        double seconds;
        int minute;
    };
    // A half of 180 s makes 4 s a minute: 179.9 s is minute 44, and 185 s stays at 45. Extra-time
    // halves last 60 s, so 65 s is held at 105. Half 9 is read as 3, giving 105 + 10 / 4 = 107,
    // and half −3 as 0.
    const Case cases[] = {{0, 0.0, 0},    {0, 179.9, 44}, {0, 185.0, 45}, {1, 0.0, 45},
                          {1, 200.0, 90}, {2, 59.9, 104}, {2, 65.0, 105}, {3, 0.0, 105},
                          {3, 70.0, 120}, {9, 10.0, 107}, {-3, 10.0, 2}};
    for (const Case& c : cases) {
        m.half = c.half;
        m.seconds = c.seconds;
        EXPECT_EQ(m.minute(), c.minute) << c.half << " " << c.seconds;
    }
    m.shootout = true;
    // The shoot-out overrides half and clock, which still hold the last case's −3 and 10 s.
    EXPECT_EQ(m.minute(), 120);

    EXPECT_NEAR(m.interval_length(), 13.55, EPS);
    m.score = {2, 1};
    // The score alone makes the interval longer here; nothing else has changed since the line
    // above.
    EXPECT_NEAR(m.interval_length(), 27.5, EPS);
}

TEST(MatchHelpers, NearestSkipsTheUnavailableAndTiesToTheLowerIndex) {
    Match m = eleven();
    for (PlayerState& p : m.players) p.p = {40.0, 30.0};
    // Players 3 and 5 are both exactly 1 m from the origin, so only the tie rule can choose
    // between them.
    m.players[3].p = {1.0, 0.0};
    m.players[5].p = {-1.0, 0.0};
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}), 3);
    // The third argument leaves one player out of the search.
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}, 3), 5);
    m.players[3].down = 0.5;
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}), 5);
    m.players[0].p = {0.0, 0.0};
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}, -1, true), 0);
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}), 5);  // the keeper only when asked for
    // Every outfielder down or sent off: the keeper, whatever his own state.
    for (int i = 1; i < 11; ++i) m.players[static_cast<size_t>(i)].cards = 2;
    m.players[0].down = 1.0;
    EXPECT_EQ(m.nearest(0, {0.0, 0.0}), 0);
    EXPECT_EQ(m.nearest(1, {40.0, 30.0}), 12);  // all side 1 tie at one spot: the lowest outfielder
}

TEST(MatchGive, BookkeepingOfTheHandOver) {
    Match m = eleven();
    // These values are what a ball in play leaves behind, so the checks below can tell what is
    // cleared from what is kept.
    m.possession = 0.8;
    m.vel = {3.0, 1.0};
    m.vz = 2.0;
    m.height = 1.2;
    m.offside = {7};
    // To the owner himself: no pass, possession runs on, the ball is stopped on the grass.
    m.give(10);
    EXPECT_DOUBLE_EQ(m.possession, 0.8);
    EXPECT_EQ(m.vel, Vec2{});
    EXPECT_EQ(m.vz, 0.0);
    EXPECT_DOUBLE_EQ(m.height, 0.11);
    EXPECT_TRUE(m.offside.empty());
    // The taker's own touch does not end the set piece, so its name stays.
    EXPECT_EQ(m.restart_type, "Saque de centro");

    // A pass of side 0 received by a team-mate.
    m.last_passer = 10;
    // The ball is made loose, as during a pass, while last_passer still remembers who sent it.
    m.owner = -1;
    m.give(8);
    EXPECT_EQ(m.stats[0].passes, 1);
    EXPECT_EQ(m.done_pass, 1);
    EXPECT_EQ(m.last_passer, -1);
    // A new owner starts a new spell, so the time on the ball returns to zero and the carry begins
    // where he stands.
    EXPECT_EQ(m.possession, 0.0);
    EXPECT_EQ(m.owner, 8);
    EXPECT_EQ(m.last, 8);
    EXPECT_EQ(m.active[0], 8);
    EXPECT_EQ(m.carry_start, m.players[8].p);
    // The passer collecting his own ball counts nothing; a rival's take clears the set piece.
    m.last_passer = 8;
    m.owner = -1;
    m.give(8);
    EXPECT_EQ(m.stats[0].passes, 1);
    m.restart_type = "Córner";
    m.diff = 9;  // written from outside: the brain's level stays within its tables
    m.give(15);
    EXPECT_EQ(m.restart_type, "");
    EXPECT_EQ(m.active[1], 15);
    // The level is copied at the hand-over and limited to 4 on the way, although diff itself holds
    // 9.
    EXPECT_EQ(m.brains[1].level, 4);
    EXPECT_EQ(m.brains[0].level, 2);  // a person's side
    // Side 1's completed passes do not count for the drill.
    m.last_passer = 15;
    m.owner = -1;
    m.give(16);
    EXPECT_EQ(m.stats[1].passes, 1);
    EXPECT_EQ(m.done_pass, 1);

    // The indirect taker keeps his mark; anybody else's touch clears it.
    m.indirect = 16;
    m.give(16);
    EXPECT_EQ(m.indirect, 16);
    m.give(17);
    EXPECT_EQ(m.indirect, -1);
    // Any hand-over cancels a wind-up.
    m.windup = WindupRecord{-1, 17, "pass", 0.5, {}, 0.1, false};
    m.give(18);
    EXPECT_FALSE(m.windup.has_value());
}

TEST(MatchGive, AQueuedKickStartsOnlyForItsPlayerWithinItsExpiry) {
    struct Case {
        int queued_for;
        int64_t expires;
        bool starts;
    };
    // The expiry tick still counts: at tick 100 a kick that expires at 100 starts, and one that
    // expires at 99 does not. The last case is in time but was queued for another player.
    const Case cases[] = {{8, 100, true}, {8, 99, false}, {7, 100, false}};
    for (const Case& c : cases) {
        Match m = eleven();
        m.tick = 100;
        m.owner = -1;
        m.buffered = BufferedKick{c.queued_for, "shoot", 0.8, {0.0, 1.0}, c.expires};
        m.give(8);
        // The queue is emptied even when the kick is refused, so an old order cannot fire at a
        // later touch.
        EXPECT_FALSE(m.buffered.has_value());
        // This has to be an ASSERT because the lines below read through the optional.
        ASSERT_EQ(m.windup.has_value(), c.starts) << c.queued_for << " " << c.expires;
        if (c.starts) {
            EXPECT_EQ(m.windup->id, 8);
            EXPECT_EQ(m.windup->key, "shoot");
            EXPECT_DOUBLE_EQ(m.windup->power, 0.8);
            EXPECT_DOUBLE_EQ(m.players[8].kick, 0.22 + 0.3167);
        }
    }
}

TEST(MatchHash, EqualMatchesHashEqualAndAnyFieldChangesIt) {
    const Match a = eleven(0, 11);
    Match b = eleven(0, 11);
    EXPECT_EQ(state_hash(a), state_hash(b));
    EXPECT_EQ(a, b);
    b.players[4].gait = 0.25;
    EXPECT_NE(state_hash(a), state_hash(b));
    // Starting again from a means that each difference below comes from one change only.
    b = a;
    // The risk table is a map deep inside a brain, so this shows that the hash reaches nested
    // containers too.
    b.brains[1].history.risk["cross"] = 0.1;
    EXPECT_NE(state_hash(a), state_hash(b));
    b = a;
    // The drawn number is thrown away. Only the generator has moved on, which nobody could see on
    // the pitch yet but which would change later play.
    b.seed_rng.next_u32();
    EXPECT_NE(state_hash(a), state_hash(b));
    EXPECT_NE(state_hash(a), state_hash(eleven(0, 12)));
}

}  // namespace
}  // namespace zarvo
