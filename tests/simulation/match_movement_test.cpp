// Player movement and slips: what drives each player, the locomotion model, stamina,
// the slip test and the fall.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

// The tests place players by hand in a quiet open-play match, drive one part of the movement code,
// and compare the outcome with figures worked out from the model's constants. Some call travel,
// losing_grip or Rules::down directly for a single player; others go through move_teams or step,
// where roles, commands and the order of players matter too. Tests with hand-set plans call
// hold_plans after choosing the owner. Chance comes from the match's own seed_rng, so a test can
// seed it, copy it and compare copies to count draws. Where slips would disturb a measurement, a
// huge slip_delay switches them off. The last test plays whole matches and checks what must hold
// throughout.
constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// Live open play in the first half between two computer sides, nobody on the ball,
// the ball still at the centre spot. Side 0 attacks +x.
Match open_play(int count = 11, uint64_t seed = 21) {
    Match m;
    m.setup(count, 180, 2, false, 0, false, seed);
    m.humans = {false, false};
    // A positive freeze or a non-empty restart_type rules out the slip test and changes how rivals
    // approach the ball, so both must be cleared for play to count as open.
    m.freeze = 0.0;
    m.banner.clear();
    m.restart_type.clear();
    // An index of -1 stands for nobody.
    m.owner = -1;
    m.receiver = -1;
    m.last_passer = -1;
    m.ball = {};
    m.vel = {};
    // A dry pitch leaves the braking and acceleration figures unscaled; tests about rain switch it
    // on themselves.
    m.rainy = false;
    return m;
}

// Keeps both brains on their current plan (no re-plan on the next calls), so that a
// hand-placed press, cover, runner and destinations stand.
void hold_plans(Match& m) {
    for (Tactics& b : m.brains) {
        // The owner is copied at this moment, so call this after setting m.owner. A later change
        // of owner no longer matches the stored one.
        b.previous = m.owner;
        b.next_scan = 1e9;
    }
}

double agility(int level) {
    // Ratings of 60 and below give 0 and 100 and above give 1. The rating of 76 used in many
    // expected values gives 16 / 40 = 0.4.
    return clamp((level - 60) / 40.0, 0.0, 1.0);
}

// Runs a player in a straight line until his speed settles, then compares it with the product of
// base pace, energy factor and rating factor. A computer keeper is exempt from the last two: his
// 6.65 m/s stands whatever his rating or energy.
TEST(MatchMovement, TopSpeedByRatingEnergyAndRole) {
    struct Case {
        const char* who;
        int i;
        bool owner;
        bool sprint;
        bool keeper_flag;
        double energy;
        int level;
        double speed;
    };
    // The energy factor is 0.86 + 0.14 × energy, and the rating factor fits 0.85 + 0.2 × rating /
    // 100. The sprinter at energy 0.5 and rating 100 thus reaches 7.95 × 0.93 × 1.05 = 7.763 m/s.
    // Having the ball costs a further factor of 0.95 + 0.03 × agility.
    const Case cases[] = {
        {"runner", 3, false, false, false, 1.0, 76, 5.9 * 1.002},
        {"sprinter", 3, false, true, false, 0.5, 100, 7.95 * 0.93 * 1.05},
        {"tired and poor", 3, false, false, false, 0.0, 0, 5.9 * 0.86 * 0.85},
        {"rating above 100 counts as 100", 3, false, false, false, 1.0, 250, 5.9 * 1.05},
        {"keeper steered by a person", 0, false, true, false, 1.0, 76, 7.95 * 1.002},
        {"computer keeper, poor and tired", 0, false, true, true, 0.1, 30, 6.65},
        {"computer keeper, top rating", 0, false, false, true, 1.0, 100, 6.65},
        {"on the ball", 3, true, false, false, 1.0, 76, 5.9 * 1.002 * (0.95 + 0.03 * 0.4)},
        {"computer keeper on the ball", 0, true, false, true, 1.0, 100, 6.65 * 0.98},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        // While this delay is positive the slip test is ruled out, so a random fall cannot cut the
        // run short.
        m.slip_delay = 1e9;
        if (c.owner) m.owner = c.i;
        PlayerState& p = m.players[static_cast<size_t>(c.i)];
        p.level = c.level;
        for (int t = 0; t < 300; ++t) {
            // travel changes the energy on each call, and the top speed depends on it, so it is
            // set back before each tick.
            p.energy = c.energy;
            m.travel(c.i, p, {1.0, 0.0}, c.sprint, c.keeper_flag, false, DT);
        }
        EXPECT_NEAR(p.v.x, c.speed, 1e-9) << c.who;
        EXPECT_NEAR(p.v.y, 0.0, 1e-12) << c.who;
        EXPECT_NEAR(p.face.x, 1.0, 1e-9) << c.who;
    }
    // A computer keeper sprinting with the ball never goes above 6.65 m/s.
    Match m = open_play();
    // With the ball at agility 1 the factor is 0.98, and 6.65 × 0.98 = 6.517 lies between the two
    // bounds below. The maximum over the whole run is kept, so a brief overshoot past 6.65 would
    // fail as well. No slip_delay is needed because a keeper is ruled out of the slip test.
    m.owner = 0;
    PlayerState& k = m.players[0];
    k.level = 100;
    double fastest = 0.0;
    for (int t = 0; t < 400; ++t) {
        m.travel(0, k, {0.0, 1.0}, true, true, false, DT);
        fastest = std::max(fastest, length(k.v));
    }
    EXPECT_LE(fastest, 6.65);
    EXPECT_GT(fastest, 6.4);
}

// Checks that a wish against the current run first sheds speed at the braking rate and then builds
// speed at the acceleration rate, and that rain weakens braking (0.84) more than acceleration
// (0.94).
TEST(MatchMovement, AReversalBrakesToAStopFirst) {
    for (const bool wet : {false, true}) {
        Match m = open_play();
        m.rainy = wet;
        m.slip_delay = 1e9;
        PlayerState& p = m.players[3];  // rating 76: agility 0.4
        p.v = {6.0, 0.0};
        p.face = {1.0, 0.0};
        const double brake = (19.2 + 4.0 * 0.4) * (wet ? 0.84 : 1.0);
        int braking = 0;
        // Down to about 2.1 m/s the loss per tick must equal the braking rate exactly. Dry, that
        // is 20.8 / 60 = 0.347 m/s a tick, so shedding 3.9 m/s takes 11.25 ticks, rounded up to
        // 12; wet it takes 14.
        while (p.v.x > 2.1) {
            const double before = p.v.x;
            m.travel(3, p, {-1.0, 0.0}, false, false, false, DT);
            EXPECT_NEAR(before - p.v.x, brake * DT, 1e-9);
            ++braking;
        }
        EXPECT_EQ(braking, static_cast<int>(std::ceil((6.0 - 2.1) / (brake * DT))));
        // Then he accelerates the new way.
        const double accel = (13.2 + 5.5 * 0.4) / (0.97 + 0.012 * mod(9, 8)) * (wet ? 0.94 : 1.0);
        // The divisor in accel varies with the player's index through 3 × index modulo 8. For
        // player 3 that is 9 modulo 8 = 1, giving 0.982 and a dry acceleration of 15.4 / 0.982 =
        // 15.68 m/s².
        const double before = p.v.x;
        m.travel(3, p, {-1.0, 0.0}, false, false, false, DT);
        EXPECT_NEAR(before - p.v.x, accel * DT, 1e-9);
        for (int t = 0; t < 120; ++t) m.travel(3, p, {-1.0, 0.0}, false, false, false, DT);
        EXPECT_NEAR(p.v.x, -5.9 * 1.002, 1e-9);
        EXPECT_NEAR(p.face.x, -1.0, 1e-9);
    }
    // A right-angle turn at speed shrinks the wish to 0.79 of his speed, and as it is
    // slower than his pace he brakes toward it.
    Match m = open_play();
    m.slip_delay = 1e9;
    PlayerState& p = m.players[3];
    // The shrunken wish is 5.9118 × 0.79 = 4.67 m/s, below his 5 m/s, which is what selects
    // braking instead of acceleration.
    p.v = {5.0, 0.0};
    const Vec2 wish{0.0, 5.9 * 1.002 * 0.79};
    // The velocity moves in a straight line toward the wished velocity, so the distance between
    // the two shrinks by exactly one tick of braking, 20.8 / 60.
    const double before = distance(p.v, wish);
    m.travel(3, p, {0.0, 1.0}, false, false, false, DT);
    EXPECT_NEAR(before - distance(p.v, wish), (19.2 + 1.6) * DT, 1e-9);
}

// Checks one tick of energy and stride change for each kind of movement, then the ends of both
// ranges.
TEST(MatchMovement, StaminaAndStride) {
    struct Case {
        const char* what;
        double speed;
        Vec2 direction;
        bool sprint;
        double rate;    // energy a second
        double cycles;  // stride cycles a second where the limits apply, else 0
    };
    // Energy drains only when sprint is asked, the stick is full and he is fast enough; a short
    // stick or 4.0 m/s still recovers at the moving rate. Standing recovers three times as fast as
    // moving, 0.018 against 0.006.
    const Case cases[] = {
        {"standing with no wish", 0.0, {}, false, 0.018, 0.83},
        {"jogging", 3.0, {1.0, 0.0}, false, 0.006, 0.0},
        {"sprinting flat out", 5.0, {1.0, 0.0}, true, -0.041, 0.0},
        {"sprint asked with a short stick", 5.0, {0.6, 0.0}, true, 0.006, 0.0},
        {"sprint asked below 4.4 m/s", 4.0, {1.0, 0.0}, true, 0.006, 0.0},
        {"sprinting at top speed", 7.7, {1.0, 0.0}, true, -0.041, 2.31},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.slip_delay = 1e9;
        PlayerState& p = m.players[4];
        p.level = 100;  // his sprint wish is above 7.7 m/s: speeds change by acceleration only
        p.v = {c.speed, 0.0};
        p.energy = 0.5;
        p.gait = 0.25;
        m.travel(4, p, c.direction, c.sprint, false, false, DT);
        EXPECT_NEAR(p.energy, 0.5 + c.rate * DT, 1e-12) << c.what;
        // The stride covers 2.64 m a cycle, using the speed after the tick, and is held between
        // 0.83 and 2.31 cycles a second. At 7.7 m/s the plain quotient would be 2.92, so the upper
        // limit applies; standing still gets the lower one.
        const double cycles = c.cycles > 0.0 ? c.cycles : length(p.v) / 2.64;
        EXPECT_NEAR(p.gait, 0.25 + cycles * DT, 1e-12) << c.what;
    }
    // Energy stays within 0..1 and the stride within [0, 1).
    Match m = open_play();
    PlayerState& p = m.players[4];
    p.energy = 1.0;
    // One tick at 0.83 cycles a second takes the stride to about 1.0128, which must wrap to
    // 0.0128. Energy is already full, so the recovery of the same tick must be cut off at 1.
    p.gait = 0.999;
    m.travel(4, p, {}, false, false, false, DT);
    EXPECT_EQ(p.energy, 1.0);
    EXPECT_GE(p.gait, 0.0);
    EXPECT_LT(p.gait, 0.1);
    // A sprinting tick costs 0.041 / 60 = 0.00068, more than he has left, so the result must stop
    // at exactly 0.
    p.energy = 0.0001;
    p.v = {6.0, 0.0};
    m.slip_delay = 1e9;
    m.travel(4, p, {1.0, 0.0}, true, false, false, DT);
    EXPECT_EQ(p.energy, 0.0);
}

// Measures how far the facing turns in one tick, and toward what: the ball when standing or
// containing, the run when moving fast, the target when a kick is being prepared.
TEST(MatchMovement, TheFacingTurnsAtItsRate) {
    struct Case {
        const char* what;
        Vec2 v;
        bool contain;
        bool preparing;
        double rate;
    };
    // For player 5 the divisor is 0.97 + 0.012 × 7 = 1.054, as 15 modulo 8 is 7. The rate is then
    // 12.64 / 1.054 = 11.99 rad/s, about 0.2 rad a tick.
    const double normal = (10.8 + 4.6 * 0.4) / (0.97 + 0.012 * mod(3 * 5, 8));
    const Case cases[] = {
        {"standing, looking at the ball", {}, false, false, normal},
        {"fast, looking along his run", {0.0, 5.0}, false, false, normal * 0.67},
        {"containing, still looking at the ball", {0.0, 3.0}, true, false, normal},
        {"on the ball preparing a kick", {0.0, 5.0}, false, true, 23.0},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.slip_delay = 1e9;
        PlayerState& p = m.players[5];
        p.p = {0.0, 0.0};
        p.face = {-1.0, 0.0};
        p.v = c.v;
        m.ball = {-20.0, -20.0};
        Vec2 look = unit(c.v);
        // The ball lies 45° from the starting face and the run 90° from it. Both are more than one
        // tick of turning away, so the turn is limited by its rate and does not reach the target.
        if (length_squared(c.v) == 0.0 || c.contain) look = unit(m.ball - p.p);
        if (c.preparing) {
            m.owner = 5;
            // The aim has length 10 on purpose of the check on direction: the facing must still
            // come out with length 1, turned toward (0, -1).
            m.windup = WindupRecord{-1, 5, "pass", 0.5, {0.0, -10.0}, 0.1, false};
            look = {0.0, -1.0};
        }
        // atan2 of cross and dot gives the signed angle from face to target. The drop in its size
        // over the tick is the angle turned, whichever way round he went.
        const double before = std::atan2(cross(p.face, look), dot(p.face, look));
        m.travel(5, p, unit(c.v), false, false, c.contain, DT);
        const double after = std::atan2(cross(p.face, look), dot(p.face, look));
        EXPECT_NEAR(std::abs(before) - std::abs(after), c.rate * DT, 5e-3) << c.what;
        EXPECT_NEAR(length(p.face), 1.0, 1e-12);
    }
    // A shot being prepared turns him toward the centre of the goal, not along the aim.
    Match m = open_play();
    PlayerState& p = m.players[5];
    p.p = {40.0, 10.0};
    m.owner = 5;
    m.windup = WindupRecord{-1, 5, "shoot", 0.8, {0.0, 1.0}, 0.2, false};
    // Half a second at 23 rad/s is more than a full turn, so he has settled on his target. From
    // (40, 10) the goal direction has x = 12.5 / 16.01 = 0.781, whereas the aim of (0, 1) would
    // give 0.
    for (int t = 0; t < 30; ++t) m.travel(5, p, {}, false, false, false, DT);
    EXPECT_NEAR(p.face.x, unit(Vec2{52.5, 0.0} - p.p).x, 1e-6);
}

// A player at full pace wishing to reverse: a hard plant if nothing rules the test out.
struct Plant {
    Match m = open_play();
    int i = 3;
    Vec2 direction{-1.0, 0.0};

    // These values give the strongest strain and the poorest grip: top pace, an exact reversal,
    // rating 60 for agility 0, and no energy. Tests then weaken one condition at a time.
    Plant() {
        PlayerState& p = m.players[3];
        p.v = {7.7, 0.0};
        p.face = {1.0, 0.0};
        p.level = 60;
        p.energy = 0.0;
    }
    // The player is looked up through i on each call, so a case that changes i makes the whole
    // fixture follow another player.
    PlayerState& p() { return m.players[static_cast<size_t>(i)]; }
    // Calls losing_grip as travel would for this player and returns whether he slips. The turn is
    // passed as 1 - cosine of the angle between run and wish: 0 straight on, 1 at a right angle, 2
    // for a reversal. The call also updates plant_wait and may draw from seed_rng.
    bool test() {
        PlayerState& q = p();
        return m.losing_grip(i, q, length(q.v), 1.0 - dot(unit(q.v), unit(direction)), direction,
                             agility(q.level), DT);
    }
};

// Starts from a plant that could slip, applies one change that rules the test out, and checks
// three things: no slip, no new wait, and no random draw. The last matters because an extra draw
// would shift the random events that follow in a seeded match.
TEST(MatchMovement, SomeMomentsNeverSlip) {
    struct Case {
        const char* what;
        void (*change)(Plant&);
    };
    const Case cases[] = {
        {"below 5.55 m/s",
         [](Plant& c) {
             c.p().v = {5.54, 0.0};
         }},
        {"within 5 s of a slip", [](Plant& c) { c.m.slip_delay = 0.2; }},
        {"within 1.1 s of his last plant", [](Plant& c) { c.p().plant_wait = 0.5; }},
        {"a keeper",
         [](Plant& c) {
             // The copy has to come before i changes, since p() would otherwise already return
             // player 0 and copy him onto himself.
             c.m.players[0] = c.p();
             c.i = 0;
         }},
        {"kicking", [](Plant& c) { c.p().kick = 0.1; }},
        {"sliding", [](Plant& c) { c.p().slide = 0.1; }},
        {"throwing in", [](Plant& c) { c.p().throw_ = 0.1; }},
        {"on a cool-down", [](Plant& c) { c.p().cool = 0.1; }},
        {"on the ground", [](Plant& c) { c.p().down = 0.1; }},
        {"in a stoppage", [](Plant& c) { c.m.freeze = 0.5; }},
        {"in a penalty", [](Plant& c) { c.m.penalty = true; }},
        {"in a shoot-out", [](Plant& c) { c.m.shootout = true; }},
        {"during a set piece", [](Plant& c) { c.m.restart_type = "Saque de banda"; }},
        {"while a kick is prepared", [](Plant& c) { c.m.windup = WindupRecord{}; }},
        {"turning less than 81° without braking",
         [](Plant& c) {
             // The wish is 53° off the run, a turn value of 1 - 0.6 = 0.4, while 81° corresponds
             // to about 0.84. At full stick he does not count as braking either.
             c.direction = {0.6, 0.8};
         }},
    };
    for (const Case& c : cases) {
        for (int trial = 0; trial < 200; ++trial) {
            Plant plant;
            plant.m.rainy = true;
            plant.m.seed_rng.seed(static_cast<uint64_t>(trial));
            c.change(plant);
            // Read after the change, because one case sets plant_wait itself.
            const double wait = plant.p().plant_wait;
            const Rng before = plant.m.seed_rng;
            ASSERT_FALSE(plant.test()) << c.what;
            // With a wait of 0.5 the bound is strict, so the call must also run the wait down. In
            // the other cases the wait was below 0.001, and staying there shows that the 1.1 s of
            // a hard plant were not set.
            EXPECT_LT(plant.p().plant_wait, std::max(wait, 0.001)) << c.what;  // no hard plant either
            EXPECT_EQ(plant.p().fall, 0) << c.what;
            EXPECT_EQ(plant.m.seed_rng, before) << c.what;  // and no draw
        }
    }
    // A hard plant makes him wait 1.1 s for the next test, slip or not, and takes one
    // draw; at exactly 5.55 m/s the strain is nil and nothing is drawn.
    for (const double pace : {7.7, 5.55}) {
        Plant plant;
        plant.m.rainy = true;
        plant.p().v = {pace, 0.0};
        Rng after = plant.m.seed_rng;
        // The expected generator is a copy advanced by one draw at 7.7 m/s and left alone at 5.55
        // m/s. Comparing generator states catches a surplus draw as well as a missing one.
        if (pace > 5.55) after.randf();
        plant.test();
        EXPECT_DOUBLE_EQ(plant.p().plant_wait, 1.1) << pace;
        EXPECT_EQ(plant.m.seed_rng, after) << pace;
    }
}

// Estimates each slip chance by repeating the same plant 40000 times and counting. The generator
// is seeded once per case, so the count is the same on each run while the trials within it differ.
TEST(MatchMovement, TheSlipChanceFollowsStrainPitchAgilityAndEnergy) {
    struct Case {
        const char* what;
        bool wet;
        int level;
        double energy;
        Vec2 direction;
        double pace;
        double chance;
    };
    // The wet chances build on 0.048: times 1.8 it gives 0.0864 for a tired, clumsy player, and
    // times 0.71 the agile, fresh one. Strain starts at 5.55 m/s and is half at 6.6. The braking
    // case keeps his direction and shortens the stick to 0.1, so its strain comes from slowing
    // down, not from turning.
    const Case cases[] = {
        {"full strain, wet", true, 60, 0.0, {-1.0, 0.0}, 7.7, 0.0864},
        {"full strain, dry", false, 60, 0.0, {-1.0, 0.0}, 7.7, 0.0045},
        {"braking, wet", true, 60, 0.0, {0.1, 0.0}, 7.7, 0.0864 * 0.57},
        {"agile and fresh, wet", true, 100, 1.0, {-1.0, 0.0}, 7.7, 0.048 * 0.71},
        {"half strain by pace, wet", true, 60, 0.0, {-1.0, 0.0}, 6.6, 0.0864 * 0.5},
    };
    constexpr int TRIALS = 40000;
    for (const Case& c : cases) {
        Plant plant;
        plant.m.rainy = c.wet;
        plant.m.seed_rng.seed(77);
        plant.direction = c.direction;
        PlayerState base = plant.p();
        base.level = c.level;
        base.energy = c.energy;
        base.v = {c.pace, 0.0};
        int slips = 0;
        for (int t = 0; t < TRIALS; ++t) {
            // The player must be restored before each trial, since a hard plant leaves plant_wait
            // at 1.1 and would rule out the next test. seed_rng is deliberately not restored here.
            plant.p() = base;
            plant.m.slip_delay = 0.0;
            slips += plant.test() ? 1 : 0;
        }
        const double expected = c.chance * TRIALS;
        // The allowance is at least five standard deviations of the count. For the wet full-strain
        // case it is 3456 slips give or take about 295; for the dry one, 180 give or take about
        // 68.
        EXPECT_NEAR(slips, expected, 5.0 * std::sqrt(expected) + 1.0) << c.what;
    }
}

// Goes through travel, so that the slip test, the fall and the early end of the tick are checked
// together.
TEST(MatchMovement, ASlipPutsHimDownForAWhileAndStopsEveryoneSlipping) {
    Match m = open_play();
    m.rainy = true;
    m.owner = 3;
    m.active[0] = 3;
    m.ball = {0.5, 0.0};
    PlayerState base = m.players[3];
    base.p = {0.0, 0.0};
    base.v = {7.7, 0.0};
    base.face = {-1.0, 0.0};  // facing back: the fall itself picks +1 for odd index 3
    base.level = 60;
    base.energy = 0.0;
    // Run (1, 0) crossed with this wish gives -0.8, a fall to side -1. Crossing his facing (-1, 0)
    // with it would give +0.8, so the two possible rules lead to different answers.
    const Vec2 direction{-0.6, -0.8};
    int tries = 0;
    while (tries < 1000) {
        // A slip is a matter of chance, so the same tick is replayed from the same state until one
        // happens. seed_rng runs on between tries, which gives each try new numbers.
        ++tries;
        m.players[3] = base;
        m.slip_delay = 0.0;
        m.owner = 3;
        m.travel(3, m.players[3], direction, true, false, false, DT);
        if (m.players[3].down > 0.0) break;
    }
    ASSERT_LT(tries, 1000);
    const PlayerState& p = m.players[3];
    EXPECT_EQ(p.fall, Rules::SLIP);
    EXPECT_DOUBLE_EQ(p.down, 1.34);
    EXPECT_EQ(p.fall_side, -1.0);  // drift × direction
    EXPECT_DOUBLE_EQ(m.slip_delay, 5.0);
    EXPECT_EQ(p.p, base.p);  // travel stopped for this tick
    // His 7.7 m/s are cut to 5, scaled by 0.64 and pushed by 1.25 along his run, giving 4.45. A
    // push along the wish, with x = -0.6, would give 2.45 instead.
    EXPECT_NEAR(p.v.x, 5.0 * 0.64 + 1.25, EPS);
    EXPECT_EQ(m.owner, -1);
    // A person must not be left steering a player who is on the ground, so control passes to
    // someone else.
    EXPECT_NE(m.active[0], 3);
}

// Repeats hard reversals for 600 simulated seconds on each pitch. As one slip blocks further ones
// for 5 s, at most about 120 can occur in a run.
TEST(MatchMovement, RainMakesShuttleRunnersSlipFarMoreAndKeepersNever) {
    // Ten players, keepers 0 and 11 among them, sprint back and forth over 16 m.
    const int runners[] = {0, 1, 2, 3, 4, 11, 12, 13, 14, 15};
    int slips[2] = {0, 0};
    for (const bool wet : {false, true}) {
        Match m = open_play(11, 3);
        m.rainy = wet;
        double heading[22];
        for (double& h : heading) h = 1.0;
        for (int t = 0; t < 60 * 600; ++t) {
            // The loop calls travel directly, without move_teams or step, so it has to run down
            // the slip delay, the cool-down and the time on the ground itself.
            m.slip_delay = std::max(0.0, m.slip_delay - DT);
            for (const int i : runners) {
                PlayerState& p = m.players[static_cast<size_t>(i)];
                p.cool = std::max(0.0, p.cool - DT);
                if (p.down > 0.0) {
                    p.down = std::max(0.0, p.down - DT);
                    p.v = {};
                    continue;
                }
                // Energy is pinned because it affects both speed and slip chance; otherwise the
                // two runs would also depend on how tired the players became.
                p.energy = 0.6;
                // The heading flips only past the ends of the band, so a player whose starting
                // place lies outside it first runs into it.
                if (p.p.x > 8.0) heading[i] = -1.0;
                if (p.p.x < -8.0) heading[i] = 1.0;
                m.travel(i, p, {heading[i], 0.0}, true, false, false, DT);
                if (p.down > 0.0) {
                    // Keepers are in the list on purpose of this check: they make the same
                    // reversals as the others and must still stay up.
                    EXPECT_FALSE(m.is_keeper(i));
                    slips[wet ? 1 : 0] += 1;
                }
            }
        }
    }
    EXPECT_GE(slips[1], 20);
    EXPECT_LE(slips[0] * 5, slips[1]);
}

// Calls the fall directly and checks the player, the ball he had, and the match state that
// depended on him having it.
TEST(MatchMovement, TheFallPutsHimDownAndTheBallLoose) {
    struct Case {
        int kind;
        double down;
        Vec2 face;
        Vec2 direction;
        int i;
        double fall_side;
    };
    // The side is the sign of face × direction: (1, 0) with (0, 1) gives +1, and with (0, -1)
    // gives -1. When the two are parallel the product is zero, and the index decides: odd falls to
    // +1, even to -1.
    const Case cases[] = {
        {Rules::TRIP, 1.34, {1.0, 0.0}, {0.0, 1.0}, 3, 1.0},
        {Rules::ROLL, 1.55, {1.0, 0.0}, {0.0, -1.0}, 3, -1.0},
        {Rules::CLAIM, 1.34, {1.0, 0.0}, {1.0, 0.0}, 3, 1.0},   // straight along: odd index
        {Rules::SLIP, 1.34, {1.0, 0.0}, {-1.0, 0.0}, 4, -1.0},  // even index
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.owner = c.i;
        m.active[0] = c.i;
        m.last_passer = 7;
        m.free_time = 3.0;
        m.restart_type = "Tiro libre";
        m.windup = WindupRecord{-1, c.i, "pass", 0.5, {}, 0.1, false};
        m.buffered = BufferedKick{c.i, "pass", 0.5, {}, 1000};
        m.brains[0].next_scan = 0.3;
        m.ball = m.players[static_cast<size_t>(c.i)].p + Vec2{0.4, 0.0};
        PlayerState& p = m.players[static_cast<size_t>(c.i)];
        p.face = c.face;
        p.v = {8.0, 6.0};  // 10 m/s: shortened to 5
        p.kick = 0.2;
        p.throw_ = 0.2;
        p.slide = 0.2;
        // Asked before the fall, while the ball is still at his feet, because the fall knocks it
        // away.
        const int next = m.nearest(0, m.ball, c.i);
        Rules::down(m, c.i, c.kind, c.direction);
        EXPECT_EQ(p.fall, c.kind);
        EXPECT_DOUBLE_EQ(p.down, c.down);
        // The cool-down outlasts the time on the ground by 0.09 s, so he cannot act at the very
        // moment he is up.
        EXPECT_DOUBLE_EQ(p.cool, c.down + 0.09);
        EXPECT_EQ(p.fall_side, c.fall_side);
        EXPECT_EQ(p.kick + p.throw_ + p.slide, 0.0);
        // Velocity (8, 6) is shortened to (4, 3), scaled by 0.64 to (2.56, 1.92), and then pushed
        // by 1.25 along the given direction. For the trip this gives (2.56, 3.17).
        EXPECT_NEAR(p.v.x, 4.0 * 0.64 + c.direction.x * 1.25, EPS);
        EXPECT_NEAR(p.v.y, 3.0 * 0.64 + c.direction.y * 1.25, EPS);
        EXPECT_EQ(m.active[0], next);
        // A next_scan of 0 makes the side plan again at once, since its plan still counted on the
        // fallen player.
        EXPECT_EQ(m.brains[0].next_scan, 0.0);
        EXPECT_EQ(m.owner, -1);
        EXPECT_EQ(m.last, c.i);
        EXPECT_EQ(m.last_passer, -1);
        EXPECT_EQ(m.free_time, 0.0);
        EXPECT_TRUE(m.restart_type.empty());
        EXPECT_FALSE(m.windup);
        EXPECT_FALSE(m.buffered);
        EXPECT_NEAR(m.height, 0.11, EPS);
        // The ball leaves with the velocity he has after the fall plus 2.3 m/s along his facing,
        // so it runs ahead of him.
        EXPECT_NEAR(m.vel.x, p.v.x + c.face.x * 2.3, EPS);
        EXPECT_NEAR(m.vel.y, p.v.y + c.face.y * 2.3, EPS);
        EXPECT_NEAR(m.vz, 0.56, EPS);
    }
    // A player without the ball leaves it where it is; bad input changes nothing.
    Match m = open_play();
    m.owner = 8;
    m.vel = {1.0, 2.0};
    Rules::down(m, 3, Rules::TRIP, {0.0, 1.0});
    EXPECT_EQ(m.owner, 8);
    EXPECT_EQ(m.vel, (Vec2{1.0, 2.0}));
    const Match before = m;
    // Indices outside the list must be refused before anything is touched; comparing the entire
    // match shows there is no side effect.
    Rules::down(m, 99, Rules::TRIP, {0.0, 1.0});
    Rules::down(m, -1, Rules::TRIP, {0.0, 1.0});
    EXPECT_EQ(m, before);
    // A direction that is not a number must not reach the velocity, as it would spread to
    // positions and every later sum.
    Rules::down(m, 4, Rules::TRIP, {std::numeric_limits<double>::quiet_NaN(), 1.0});
    EXPECT_TRUE(finite(m.players[4].v));
}

// Checks that step makes the stick finite and no longer than 1 before movement uses it, for both
// sides, though only side 0 has a person.
TEST(MatchMovement, TheStickIsCleanedAtTheStartOfTheTick) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Vec2 move;
        Vec2 clean;
    };
    // A stick longer than 1 is shortened: (3, 4) becomes (0.6, 0.8). Components that are not
    // finite become 0 one by one, so (nan, 1) keeps its valid 1. A short stick such as (0.3, -0.4)
    // keeps its length of 0.5.
    for (const Case c : {Case{{3.0, 4.0}, {0.6, 0.8}}, Case{{nan, 1.0}, {0.0, 1.0}},
                         Case{{inf, -inf}, {0.0, 0.0}}, Case{{0.3, -0.4}, {0.3, -0.4}}}) {
        Match m = open_play();
        m.humans = {true, false};
        m.commands[0].move = c.move;
        m.commands[1].move = c.move;
        m.step(DT);
        for (const Command& cmd : m.commands) {
            EXPECT_NEAR(cmd.move.x, c.clean.x, EPS);
            EXPECT_NEAR(cmd.move.y, c.clean.y, EPS);
        }
        for (const PlayerState& p : m.players) EXPECT_TRUE(finite(p.p) && finite(p.v));
    }
}

TEST(MatchMovement, TheActivePlayerSwitchesToThePresserOnlyWhenIdleOnTheBeat) {
    struct Case {
        const char* what;
        int64_t tick;
        Vec2 move;
        bool hold;
        bool sent_off;
        bool rivals_have_it;
        bool switched;
    };
    // Ticks 72 and 36 fall on the beat and 73 does not. The stick counts as idle below 0.1, so
    // 0.09 switches and 0.1 does not. A sent-off active player is replaced regardless of both
    // conditions.
    const Case cases[] = {
        {"idle on the beat", 72, {}, false, false, true, true},
        {"idle between beats", 73, {}, false, false, true, false},
        {"a small stick is idle", 36, {0.09, 0.0}, false, false, true, true},
        {"stick moved", 72, {0.1, 0.0}, false, false, true, false},
        {"holding", 72, {}, true, false, true, false},
        {"active player sent off, stick moved", 73, {0.5, 0.0}, false, true, true, true},
        {"his side has the ball", 72, {}, false, false, false, false},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.humans = {true, false};
        m.tick = c.tick;
        m.active[0] = 8;
        // With eleven a side, indices 0 to 10 belong to side 0 and 11 to 21 to side 1, so 18 is a
        // rival and 6 a team-mate.
        m.owner = c.rivals_have_it ? 18 : 6;
        m.brains[0].press = 4;
        hold_plans(m);
        m.commands[0] = Command{c.move, false, c.hold, false, false};
        if (c.sent_off) m.players[8].cards = 2;
        m.move_teams(DT);
        EXPECT_EQ(m.active[0], c.switched ? 4 : 8) << c.what;
    }
    // While a pass is coming to his side nobody is switched.
    Match m = open_play();
    m.humans = {true, false};
    // The tick is on the beat and the stick idle, so the coming pass is what holds the switch
    // back.
    m.tick = 72;
    m.active[0] = 8;
    m.receiver = 9;
    m.brains[0].press = 4;
    hold_plans(m);
    m.move_teams(DT);
    EXPECT_EQ(m.active[0], 8);
}

// With the stick released the receiver is steered to the meeting point; with it half pushed the
// person's direction wins.
TEST(MatchMovement, AHumanReceiverWhoLetsGoRunsToMeetThePass) {
    for (const double stick : {0.0, 0.5}) {
        Match m = open_play();
        m.humans = {true, false};
        m.active[0] = 7;
        m.receiver = 7;
        m.ball = {-10.0, 5.0};
        m.vel = {6.0, 0.0};
        hold_plans(m);
        PlayerState& p = m.players[7];
        p.p = {0.0, 0.0};
        // From rest, one tick of acceleration points exactly along the wish, so the direction of
        // the new velocity shows which drive was used.
        p.v = {};
        m.commands[0].move = {0.0, -stick};
        // Taken before move_teams, because the tick moves him and the answer depends on where he
        // stands.
        const Vec2 meet = m.meeting_point(p);
        m.move_teams(DT);
        const Vec2 wanted = stick > 0.0 ? Vec2{0.0, -1.0} : unit(meet - Vec2{});
        EXPECT_NEAR(dot(unit(p.v), wanted), 1.0, 1e-9) << stick;
    }
}

// The drive each computer player gets from his role: where he heads, whether he
// sprints and how early he eases off. He already runs at the wish the drive should give,
// so any other drive changes his velocity.
TEST(MatchMovement, EachPlayersDriveFollowsHisRole) {
    const double run = 5.9 * 1.002;
    const double sprint = 7.95 * 1.002;
    const Vec2 carrier_at{20.0, 5.0};
    const Vec2 carrier_v{3.0, -2.0};
    struct Case {
        const char* what;
        bool human;  // side 0 has a person, its active player the presser 4
        bool press;  // the person holds press
        int owner;   // 16: a rival, 9: a team-mate
        int i;       // the player watched
        Vec2 at;     // where he stands
        Vec2 dest;   // where he should head
        double energy;
        double wish;  // m/s expected, along dest − at
    };
    const double e = 0.5;
    const double fresh = 0.86 + 0.14 * e;
    const double tired = 0.86 + 0.14 * 0.15;
    const double keen = 0.86 + 0.14 * 0.3;
    // The first 0.08 m do not count, so 1.5 m leaves 1.42. Easing off early divides by 2.35 and
    // gives a drive of 0.604; easing off late divides by 0.73 instead.
    const double eased = 1.42 / 2.35;  // 1.5 m from his spot, easing off early
    const Vec2 near_carrier = carrier_at + Vec2{-3.0, 0.0};
    const Vec2 lead = carrier_at + carrier_v * 0.18;
    // The lead is 0.038 s for each metre of distance, up to 0.18 s. From 3 m that is 0.114 s and
    // aims at (20.342, 4.772); from the origin, over 20 m away, the limit applies and the aim is
    // (20.54, 4.64).
    const Vec2 short_lead = carrier_at + carrier_v * (0.038 * 3.0);
    const Vec2 spot{1.5, 0.0};
    const Vec2 far{-30.0, 0.0};
    const Case cases[] = {
        {"the presser closes on the carrier's next step", false, false, 16, 4, {}, lead, e, sprint * fresh},
        {"closer in he leads less", false, false, 16, 4, near_carrier, short_lead, e, sprint * fresh},
        {"the cover closes too while press is held", true, true, 16, 6, {}, lead, e, sprint * fresh},
        {"without press the cover keeps to his spot", true, false, 16, 6, {}, spot, e, run * fresh * eased},
        {"the runner sprints, easing off early", false, false, 9, 7, {}, spot, 0.3, sprint * keen * eased},
        {"a tired runner does not sprint", false, false, 9, 7, {}, spot, 0.15, run * tired * eased},
        {"without the ball, far from his spot he sprints", false, false, 16, 8, {}, far, e, sprint * fresh},
        {"without the ball, tired, he runs", false, false, 16, 8, {}, far, 0.15, run * tired},
        {"with the ball a far spot is no sprint", false, false, 9, 8, {}, far, e, run * fresh},
        {"at his spot he stands", false, false, 16, 8, {}, {0.09, 0.09}, e, 0.0},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.slip_delay = 1e9;
        m.humans = {c.human, false};
        m.active[0] = 4;
        m.commands[0] = Command{{}, false, false, c.press, false};
        m.owner = c.owner;
        m.possession = 0.1;  // too soon for the rivals' carrier to be challenged
        if (c.owner == 16) {
            m.players[16].p = carrier_at;
            m.players[16].v = carrier_v;
            m.ball = carrier_at;
        } else if (c.owner == 9) {
            m.players[9].p = {-40.0, 30.0};
            m.ball = m.players[9].p;
        }
        Tactics& brain = m.brains[0];
        brain.press = 4;
        brain.cover = 6;
        brain.runner = 7;
        brain.destinations[static_cast<size_t>(c.i)] = c.dest;
        hold_plans(m);
        PlayerState& p = m.players[static_cast<size_t>(c.i)];
        p.p = c.at;
        p.energy = c.energy;
        const Vec2 wish = unit(c.dest - c.at) * c.wish;
        p.v = wish;
        // A player who should stand has a zero wish, which has no direction, so he gets a fixed
        // facing of length 1.
        p.face = length_squared(wish) > 0.0 ? unit(wish) : Vec2{1.0, 0.0};
        m.move_teams(DT);
        EXPECT_NEAR(p.v.x, wish.x, 1e-9) << c.what;
        EXPECT_NEAR(p.v.y, wish.y, 1e-9) << c.what;
    }
    // The computer keeper heads for his brain's spot at 6.65 m/s, easing off late.
    Match m = open_play();
    m.ball = {-20.0, 8.0};
    hold_plans(m);
    PlayerState& k = m.players[0];
    const Vec2 stand = m.brains[0].keeper_target(m, m.commands[0]);
    k.p = stand - Vec2{0.5, 0.0};
    // He is 0.5 m short of the spot, so the late easing gives (0.5 - 0.08) / 0.73 = 0.575 of his
    // pace, 3.83 m/s. Starting at that speed, he should keep it unchanged through the tick.
    k.v = Vec2{6.65 * (0.42 / 0.73), 0.0};
    k.face = {1.0, 0.0};
    m.move_teams(DT);
    EXPECT_NEAR(k.v.x, 6.65 * (0.42 / 0.73), 1e-9);
    EXPECT_NEAR(k.v.y, 0.0, 1e-9);
}

// Checks that holding replaces the stick with a run to a spot just on the goal side of the ball,
// and that coming within reach sets off a tackle by itself.
TEST(MatchMovement, AHumanHoldingContainsGoalSideAndTacklesFromClose) {
    const Vec2 ball{10.0, 4.0};
    // The spot is 0.87 m from the ball, inside the tackle's reach of 1.1 m, so a player who runs
    // to it will get to tackle on the way.
    const Vec2 spot = ball - Vec2{0.87, 0.0};  // side 0 defends −x
    struct Case {
        const char* what;
        Vec2 at;
        double cool;
        bool loose;  // the ball is on its way to his side instead
        bool tackles;
    };
    const Case cases[] = {
        {"far off: full drive to the spot, the stick ignored", spot + Vec2{-3.0, -4.0}, 0.0, false, false},
        {"close: a short drive, still facing the ball", spot + Vec2{-0.3, 0.4}, 0.0, false, false},
        {"within 1.1 m of the ball he tackles", ball - Vec2{1.05, 0.0}, 0.0, false, true},
        {"from 1.15 m he does not", ball - Vec2{1.15, 0.0}, 0.0, false, false},
        {"nor before his cool-down is over", ball - Vec2{1.05, 0.0}, 0.05, false, false},
        {"a pass coming to his side: no containing", ball - Vec2{1.05, 0.0}, 0.0, true, false},
    };
    for (const Case& c : cases) {
        Match m = open_play();
        m.slip_delay = 1e9;
        m.humans = {true, false};
        m.active[0] = 5;
        m.commands[0] = Command{{0.0, 1.0}, false, true, false, false};
        m.ball = ball;
        if (c.loose) {
            m.receiver = 6;
        } else {
            m.owner = 16;
            m.players[16].p = ball + Vec2{0.4, 0.0};
        }
        hold_plans(m);
        PlayerState& p = m.players[5];
        p.p = c.at;
        p.cool = c.cool;
        // The drive is the offset to the spot in metres, limited to length 1. An offset of (3, 4)
        // becomes (0.6, 0.8), full pace; (0.3, -0.4) stays at length 0.5, or 2.96 m/s.
        const Vec2 drive = c.loose ? Vec2{0.0, 1.0} : limit_length(spot - c.at, 1.0);
        const Vec2 wish = drive * (5.9 * 1.002);
        p.v = wish;
        p.face = unit(wish);
        m.move_teams(DT);
        // A tackle sets a cool-down of at least 0.7 s, while the largest one given here is 0.05,
        // so this tells whether he tried.
        EXPECT_EQ(p.cool >= 0.7, c.tackles) << c.what;
        if (c.tackles) continue;  // the tackle's lunge takes over his run
        EXPECT_NEAR(p.v.x, wish.x, 1e-9) << c.what;
        EXPECT_NEAR(p.v.y, wish.y, 1e-9) << c.what;
        // Slower than 3.7 m/s a containing player turns from his run toward the ball.
        Vec2 face = unit(wish);
        if (length(wish) < 3.7 && !c.loose) {
            const Vec2 look = unit(ball - p.p);
            // One tick allows about 0.2 rad of turn. The clamp covers both outcomes: a large angle
            // is cut to that limit, a smaller one is closed completely.
            const double most = (10.8 + 4.6 * 0.4) / 1.054 * DT;
            face = rotated(face, clamp(std::atan2(cross(face, look), dot(face, look)), -most, most));
        }
        EXPECT_NEAR(p.face.x, face.x, 1e-9) << c.what;
        EXPECT_NEAR(p.face.y, face.y, 1e-9) << c.what;
    }
}

// Starts the owner at the speed his drive should hold, so any other factor would show as a change
// in one tick. Preparing a kick brings him from 5.69 to 1.25 m/s.
TEST(MatchMovement, AnOwnerPreparingAKickKeepsAFifthOfHisDrive) {
    for (const bool preparing : {false, true}) {
        Match m = open_play();
        m.slip_delay = 1e9;
        m.humans = {true, false};
        m.active[0] = 5;
        m.owner = 5;
        m.commands[0].move = {1.0, 0.0};
        if (preparing) m.windup = WindupRecord{-1, 5, "pass", 0.5, {0.0, 1.0}, 0.2, false};
        hold_plans(m);
        PlayerState& p = m.players[5];
        // On the ball, straight on, agility 0.4: 0.962 of his running speed.
        const double wish = 5.9 * 1.002 * (0.95 + 0.03 * 0.4) * (preparing ? 0.22 : 1.0);
        p.v = {wish, 0.0};
        p.face = {1.0, 0.0};
        m.move_teams(DT);
        EXPECT_NEAR(p.v.x, wish, 1e-9) << preparing;
        EXPECT_NEAR(p.v.y, 0.0, 1e-9) << preparing;
    }
}

// The presser would normally sprint onto the ball's owner. During a set piece, or while the keeper
// holds the ball, he must stop at a distance that is shorter in the five-a-side game and get there
// at running pace.
TEST(MatchMovement, RivalsKeepTheirDistanceFromARestartAndDoNotSprint) {
    struct Case {
        int count;
        bool keeper_holding;
        double gap;
    };
    for (const Case c : {Case{11, false, 5.72}, Case{5, false, 3.07}, Case{11, true, 5.72}}) {
        Match m = open_play(c.count);
        const int n = m.n;
        const int taker = c.keeper_holding ? n : n + 2;  // side 1
        const int chaser = 2;                            // side 0, the presser
        m.players[static_cast<size_t>(taker)].p = c.keeper_holding ? Vec2{m.w - 8.0, 0.0} : Vec2{0.0, 0.0};
        if (c.keeper_holding) {
            Keeper::launch(m.players[static_cast<size_t>(taker)], -1.0, 0.09, 0.0, 1.0);
            // Without this the hold would end during the ten simulated seconds, and the presser
            // would be free to close in.
            m.players[static_cast<size_t>(taker)].save->end = 100.0;  // a long hold
        } else {
            m.restart_type = "Tiro libre";
        }
        m.owner = taker;
        m.ball = m.players[static_cast<size_t>(taker)].p;
        m.brains[0].press = chaser;
        hold_plans(m);
        PlayerState& p = m.players[static_cast<size_t>(chaser)];
        // He starts about 15.5 m away, well outside the gap, so he has to run up to it and stop. A
        // sprint would show clearly: full running pace is 5.91 m/s against 7.97 sprinting.
        p.p = m.ball + Vec2{-15.0, 4.0};
        double fastest = 0.0;
        for (int t = 0; t < 600; ++t) {
            m.move_teams(DT);
            fastest = std::max(fastest, length(p.v));
        }
        const double gap = distance(p.p, m.ball);
        EXPECT_NEAR(gap, c.gap, 0.25) << c.count << " a side";
        EXPECT_LT(fastest, 5.95) << c.count << " a side";  // running, never sprinting
        EXPECT_GT(fastest, 4.0);
    }
}

TEST(MatchMovement, AFoulDuringTheMovementStopsEveryoneAfterIt) {
    // Player 5, steered by the person and containing, tackles rival 16 from behind,
    // body before ball.
    Match m = open_play();
    m.humans = {true, false};
    m.active[0] = 5;
    m.commands[0] = Command{{}, false, true, false, false};
    // Everyone is given some speed, so a player whose turn to move came would change position.
    // That makes standing still a sign that the loop had stopped.
    for (PlayerState& p : m.players) p.v = {0.5, 0.0};
    PlayerState& carrier = m.players[16];
    carrier.p = {20.0, 10.0};
    carrier.face = {1.0, 0.0};
    m.owner = 16;
    m.ball = carrier.p + Vec2{0.45, 0.0};
    // The ball is 0.45 m ahead of the carrier and the tackler 0.6 m behind him, so it is 1.05 m
    // from the tackler, just within the 1.1 m at which a containing player tackles.
    m.players[5].p = carrier.p - Vec2{0.6, 0.0};
    hold_plans(m);
    const Match before = m;
    m.move_teams(DT);
    ASSERT_GT(m.players[5].cool, 0.0);  // the tackle was tried
    if (m.freeze <= 0.0) GTEST_SKIP() << "needs the referee's fouls";
    // Players are moved in index order, so the stoppage caused by player 5 must leave those after
    // him untouched, energy included.
    for (int i = 6; i < 22; ++i) {
        EXPECT_EQ(m.players[static_cast<size_t>(i)].p, before.players[static_cast<size_t>(i)].p) << i;
        EXPECT_EQ(m.players[static_cast<size_t>(i)].energy, before.players[static_cast<size_t>(i)].energy)
            << i;
    }
    EXPECT_NE(m.players[3].p, before.players[3].p);  // earlier players did move
}

// Checks that a ball within the keeper's reach becomes his through a short save that starts
// already successful, and that this takes the place of his run for the tick.
TEST(MatchMovement, AKeeperSmothersTheBallAtADribblersFeetInHisArea) {
    Match m = open_play();
    PlayerState& k = m.players[0];
    k.p = {-49.0, 1.0};
    PlayerState& carrier = m.players[19];
    carrier.p = {-47.6, 2.0};
    m.owner = 19;
    // Possession has lasted long enough for the carrier to be challenged; with a value as small as
    // 0.1 he would still be left alone.
    m.possession = 1.0;
    m.ball = {-48.2, 1.6};  // 1 m from the keeper
    hold_plans(m);
    const Vec2 spot = k.p;
    m.move_teams(DT);
    ASSERT_EQ(m.owner, 0);
    ASSERT_TRUE(k.save);
    EXPECT_EQ(k.save->result, 1);
    // The ball is offset by (0.8, 0.6) from the keeper. Across his goal that is 0.6 m, and it is
    // negative because his left counts as negative.
    EXPECT_NEAR(k.save->x, -0.6, EPS);  // the ball 0.6 m to his left
    EXPECT_NEAR(k.save->y, 0.15, EPS);
    EXPECT_NEAR(k.dive, k.save->end, EPS);
    EXPECT_EQ(m.sound_event, "low");
    EXPECT_EQ(k.p, spot);  // not moved on this tick
}

// A computer challenge makes one draw for the brain's decision and, only eleven a side
// for a player faster than 4.8 m/s, one more for the sliding lunge.
TEST(MatchMovement, TheLungeIsDrawnOnlyWhenItCanHappen) {
    // A seed whose first draw lets the brain go in and whose second is a lunge.
    uint64_t seed = 0;
    // The search suits both thresholds at once, a chance of 0.22 × 0.04 or roughly one seed in
    // 114, so it ends quickly. The second number is drawn only if the first one passes, in the
    // same order as in the match.
    for (;; ++seed) {
        Rng r;
        r.seed(seed);
        const double first = r.randf();
        if (first < 0.22 && r.randf() < 0.04) break;
    }
    struct Case {
        int count;
        double speed;
        bool lunges;
    };
    for (const Case c : {Case{11, 5.0, true}, Case{11, 4.7, false}, Case{5, 5.0, false}}) {
        Match m = open_play(c.count);
        const int n = m.n;
        m.humans = {false, true};  // the carrier's side has a person: no dive is drawn
        const int tackler = 3;
        const int carrier = n + 3;
        m.active[1] = carrier;
        const Vec2 at{1.0, 1.5};
        // The ball within the brain's reach of him, its carrier beyond the tackle's reach.
        m.ball = at + Vec2{0.9, 0.0};
        m.players[static_cast<size_t>(carrier)].p = at + Vec2{2.6, 0.0};
        m.owner = carrier;
        m.possession = 1.0;
        // No presser is named and the team-mates are moved far off, so nobody else challenges and
        // adds draws of his own.
        m.brains[0].press = -1;
        hold_plans(m);
        for (int i = 0; i < n; ++i) {
            if (i != tackler) m.players[static_cast<size_t>(i)].p = Vec2{-20.0, -5.0 + i};
        }
        PlayerState& p = m.players[static_cast<size_t>(tackler)];
        p.p = at;
        p.v = {c.speed, 0.0};
        // His destination is where he stands, so the challenge does not depend on a run toward
        // some other place.
        m.brains[0].destinations[static_cast<size_t>(tackler)] = at;
        m.seed_rng.seed(seed);
        // The copy is advanced by one draw for the decision, and by a second only where a lunge is
        // possible. Equal states afterwards prove that the slow player and the five-a-side player
        // used up no extra number.
        Rng expected = m.seed_rng;
        expected.randf();
        if (c.lunges) expected.randf();
        m.move_teams(DT);
        EXPECT_EQ(m.seed_rng, expected) << c.count << " a side at " << c.speed;
        EXPECT_EQ(p.slide, c.lunges ? 0.5 : 0.0) << c.count << " a side at " << c.speed;
    }
}

// Steers the same top-rated keeper first by computer and then by a person, both running toward his
// own goal.
TEST(MatchMovement, TheComputerKeeperRunsAtAFlatSpeedAndAPersonsKeeperDoesNot) {
    for (const bool human : {false, true}) {
        Match m = open_play();
        m.humans = {human, false};
        m.active[0] = 0;
        m.commands[0] = Command{{-1.0, 0.0}, true, false, false, false};
        hold_plans(m);
        PlayerState& k = m.players[0];
        // At most about 25 m are covered in the three seconds, so he is still far from his goal
        // and has not begun to ease off when his speed is read.
        k.p = {10.0, 0.0};  // far from his goal
        k.level = 100;
        for (int t = 0; t < 180; ++t) {
            k.energy = 1.0;
            m.move_teams(DT);
        }
        EXPECT_NEAR(length(k.v), human ? 7.95 * 1.05 : 6.65, 1e-6) << human;
        EXPECT_LT(k.v.x, 0.0);
    }
}

// Runs six ticks over three players who must stay where they are for different reasons, and checks
// which of their timers still run.
TEST(MatchMovement, SomePlayersAreNotMoved) {
    Match m = open_play();
    m.ball = {30.0, 20.0};
    hold_plans(m);
    PlayerState& off = m.players[3];
    off.cards = 2;
    off.cool = off.kick = off.slide = off.throw_ = 0.5;
    PlayerState& fallen = m.players[4];
    fallen.down = 1.0;
    fallen.cool = fallen.kick = 0.5;
    PlayerState& diver = m.players[11];
    Keeper::launch(diver, m.sign_for(1), 0.3, 1.0, 1.0);
    const Match before = m;
    for (int t = 0; t < 6; ++t) m.move_teams(DT);
    // The sent-off player is left out altogether, so even his cool-down and kick timers keep their
    // 0.5.
    EXPECT_EQ(m.players[3], before.players[3]);  // sent off: timers included
    EXPECT_EQ(m.players[4].p, before.players[4].p);
    EXPECT_EQ(m.players[4].energy, before.players[4].energy);
    // A fallen player neither moves nor recovers energy, but his timers run on: six ticks take 0.1
    // s off 0.5.
    EXPECT_NEAR(m.players[4].cool, 0.4, EPS);
    EXPECT_NEAR(m.players[4].kick, 0.4, EPS);
    EXPECT_EQ(m.players[11].p, before.players[11].p);
    EXPECT_EQ(m.players[11].gait, before.players[11].gait);
}

// Checks that a kick ordered while the keeper holds the ball waits for the end of the hold, and is
// then started or dropped within that same tick.
TEST(MatchMovement, AKeepersDistributionStartsOnTheTickHisHoldEnds) {
    for (const bool expired : {false, true}) {
        Match m = open_play();
        m.humans = {true, false};
        PlayerState& k = m.players[0];
        Keeper::launch(k, 1.0, 0.09, 0.2, 1.0);
        Keeper::collect(m, 0, 0.2, 1.0);
        ASSERT_EQ(m.owner, 0);
        m.commands[0].move = {1.0, 0.0};
        // The last value is the tick up to which the order is good. Ten ticks run out during the
        // hold of about 56, while 106 outlast it.
        m.buffered = BufferedKick{0, "pass", 0.6, {1.0, 0.0}, m.tick + (expired ? 10 : 106)};
        const Vec2 spot = k.p;
        int ticks = 0;
        // The limit of 200 ticks keeps a hold that does not end from hanging the test; the count
        // below then fails.
        while (k.save && ticks < 200) {
            m.step(DT);
            ++ticks;
            if (!k.save) break;
            // Holding the ball: his drive does not run and the kick waits.
            EXPECT_EQ(k.p, spot);
            // This holds for the expired order too: it is kept until the hold ends and judged only
            // then.
            EXPECT_TRUE(m.buffered);
            EXPECT_FALSE(m.windup);
        }
        // A hold of 0.93 s is 55.8 ticks, so it ends on the 56th.
        EXPECT_EQ(ticks, static_cast<int>(std::ceil(0.93 / DT - 1e-6)));
        EXPECT_FALSE(m.buffered);  // started or dropped on the tick the hold ended
        EXPECT_EQ(m.windup.has_value(), !expired);
        if (!expired) {
            EXPECT_EQ(m.windup->key, "pass");
        }
    }
}

// Full computer matches, eleven and five a side, run to the end.
TEST(MatchMovement, ComputerMatchesRunToTheEndInsideTheLines) {
    int shots = 0;
    int catches = 0;
    int parries = 0;
    int slips[2] = {0, 0};
    for (const int count : {11, 5}) {
        for (const bool wet : {false, true}) {
            Match m;
            // The seed depends on the number of players alone, so the dry and the wet match of one
            // size start from the same seed.
            m.setup(count, 180, 3, false, 0, false, 40 + count);
            m.humans = {false, false};
            m.rainy = wet;
            int64_t last_seq = m.sound_seq;
            std::vector<int> falls(m.players.size(), 0);
            int ticks = 0;
            bool was_live = false;
            // The limit is about 55 simulated minutes, so a match that fails to end is reported by
            // the check on finished.
            while (!m.finished && ticks < 200000) {
                m.step(DT);
                ++ticks;
                // A changed sequence number marks a new sound event, so the same event is not
                // counted again on the ticks after it.
                if (m.sound_seq != last_seq) {
                    last_seq = m.sound_seq;
                    catches += m.sound_event == "catch" || m.sound_event == "low" || m.sound_event == "high";
                    parries += m.sound_event == "parry";
                }
                // The margins hold from the second tick of open play on (a penalty's keeper
                // stands on his line until play goes on).
                const bool live = m.freeze <= 0.0 && !m.finished && m.interval_left <= 0.0 && !m.penalty &&
                                  !m.penalty_flight;
                // Two live ticks in a row are needed, because on the first one players may still
                // stand where the stoppage left them.
                const bool settled = live && was_live;
                was_live = live;
                for (size_t i = 0; i < m.players.size(); ++i) {
                    const PlayerState& p = m.players[i];
                    ASSERT_TRUE(finite(p.p) && finite(p.v)) << count;
                    const double margin = settled ? 0.24 : 0.0;
                    ASSERT_LE(std::abs(p.p.x), m.w - margin + 1e-9) << count << " player " << i;
                    ASSERT_LE(std::abs(p.p.y), m.h - margin + 1e-9) << count << " player " << i;
                    ASSERT_GE(p.energy, 0.0);
                    ASSERT_LE(p.energy, 1.0);
                    ASSERT_NEAR(length(p.face), 1.0, 1e-6);
                    // A fall lasts many ticks, so a slip is counted only on the tick on which his
                    // fall kind changes to it.
                    if (p.fall == Rules::SLIP && falls[i] != Rules::SLIP) slips[wet ? 1 : 0] += 1;
                    falls[i] = p.fall;
                }
            }
            EXPECT_TRUE(m.finished) << count;
            shots += m.stats[0].shots + m.stats[1].shots;
        }
    }
    EXPECT_GT(shots, 0);
    EXPECT_GT(catches, 0);
    EXPECT_GT(parries, 0);
    // Dry and wet totals cover the same two match sizes, so they can be compared directly.
    EXPECT_GT(slips[1], slips[0]);
}

}  // namespace
}  // namespace zarvo
