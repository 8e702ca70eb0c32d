// The match tick: clock, halves, extra time, the half-time show, stoppages,
// separation of players and the release of a prepared kick.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

// Drives the match simulation with a fixed tick of a sixtieth of a second and checks the state it
// leaves behind. A test builds a match in which the computer steers both sides, usually steps it
// past the kick-off pause, sets positions, timers or the clock by hand, and steps it again. The
// pause matters because the clock stands while freeze is above zero, so a staged moment of live
// play must come after it or clear freeze itself. Expected timings are worked out in ticks, with
// some slack where rounding could move an event by one.
constexpr double DT = 1.0 / 60.0;
constexpr double EPS = 1e-9;

// humans is overwritten after setup, so the computer steers both sides whatever setup chose. The
// fixed default seed makes each run repeatable.
Match computer_match(bool cup = false, uint64_t seed = 5) {
    Match m;
    m.setup(11, 180, 2, cup, 0, false, seed);
    m.humans = {false, false};
    return m;
}

// Steps until the kick-off pause is over.
void to_live_play(Match& m) {
    while (m.freeze > 0.0) m.step(DT);
}

// Steps until `done` holds, at most `limit` ticks; returns the ticks stepped.
template <typename F>
int step_until(Match& m, F done, int limit = 200000) {
    // Reaching the limit also ends the loop, so returning does not prove that done holds; a caller
    // that relies on it has to check the state itself.
    int k = 0;
    while (!done(m) && k < limit) {
        m.step(DT);
        ++k;
    }
    return k;
}

TEST(MatchTick, AComputerMatchPlaysBothHalvesToTheEnd) {
    Match m = computer_match();
    double last_first_half_seconds = 0.0;
    while (m.half == 0 && m.tick < 100000) {
        // Energy is reset before each tick, so its value on the tick that ends the half is known.
        // The break adds 0.32 and stops at 1: 0.5 becomes 0.82, while 0.9 would reach 1.22 and is
        // held at 1.0.
        for (PlayerState& p : m.players) p.energy = 0.5;
        m.players[2].energy = 0.9;
        // Read before the step, because the tick that ends the half also sets the clock back to
        // zero. The value kept is therefore up to one tick short of 180.
        last_first_half_seconds = m.seconds;
        m.step(DT);
    }
    EXPECT_GE(last_first_half_seconds, 180.0 - DT - 1e-9);
    EXPECT_EQ(m.banner, "Segundo tiempo");
    EXPECT_DOUBLE_EQ(m.freeze, 1.65);
    EXPECT_EQ(m.seconds, 0.0);
    EXPECT_EQ(m.stoppage, 0.0);
    EXPECT_EQ(m.owner, 21);  // side 1 kicks off, from its own half (now x < 0)
    EXPECT_NEAR(m.players[21].p.x, -0.6, EPS);
    EXPECT_NEAR(m.players[0].home.x, 51.1, EPS);
    EXPECT_DOUBLE_EQ(m.players[1].energy, 0.82);
    EXPECT_DOUBLE_EQ(m.players[2].energy, 1.0);
    EXPECT_EQ(m.interval_left, 0.0);

    step_until(m, [](const Match& g) { return g.finished; });
    ASSERT_TRUE(m.finished);
    EXPECT_EQ(m.banner, "Final del partido");
    EXPECT_EQ(m.half, 1);
    EXPECT_EQ(m.minute(), 90);
    EXPECT_FALSE(m.shootout);

    // Nothing changes after the end.
    const uint64_t done = state_hash(m);
    for (int k = 0; k < 30; ++k) m.step(DT);
    EXPECT_EQ(state_hash(m), done);
}

// Steps a knockout match, keeping the score level in the deciding halves, until `done`.
template <typename F>
void step_level(Match& m, F done) {
    while (!done(m) && !m.finished && m.tick < 200000) {
        // Halves 1 and 3 are the ones after which a knockout can be decided. Copying the score
        // before each tick there cancels earlier goals, so the match has to go on to extra time
        // and then to the shootout.
        if (m.half % 2 == 1) m.score[1] = m.score[0];
        m.step(DT);
    }
}

TEST(MatchTick, AKnockoutLevelAfterNinetyMinutesGoesToExtraTimeThenTheShootout) {
    Match m = computer_match(true);
    step_level(m, [](const Match& g) { return g.half == 2; });
    ASSERT_EQ(m.half, 2);
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.banner, "Prórroga");
    EXPECT_DOUBLE_EQ(m.freeze, 1.65);
    EXPECT_EQ(m.owner, 10);
    // Side 0 plays toward +x again, as in the first half, and its player 10 takes the kick-off.
    EXPECT_EQ(m.sign_for(0), 1);
    EXPECT_EQ(m.minute(), 90);

    int first_minute = -1;
    double last_seconds = 0.0;
    double added = 0.0;
    // The predicate runs before each step, so it also serves as a probe: the last values it stores
    // for half 2 are those just before the tick that changes the half.
    step_level(m, [&](const Match& g) {
        if (g.half == 2) {
            if (first_minute < 0) first_minute = g.minute();
            last_seconds = g.seconds;
            added = g.stoppage;
        }
        return g.half == 3;
    });
    EXPECT_EQ(first_minute, 90);
    EXPECT_NEAR(last_seconds, 60.0 + added, DT + 1e-9);  // an extra half lasts a third of 180 s
    EXPECT_EQ(m.banner, "Último tiempo");
    EXPECT_EQ(m.owner, 21);
    EXPECT_EQ(m.minute(), 105);

    step_level(m, [](const Match& g) { return g.shootout; });
    EXPECT_TRUE(m.shootout);
    EXPECT_FALSE(m.finished);
    EXPECT_EQ(m.half, 3);
    EXPECT_TRUE(m.penalty);
    EXPECT_EQ(m.pen_side, 0);
    EXPECT_EQ(m.minute(), 120);
}

TEST(MatchTick, AKnockoutWithAWinnerEndsAfterTheSecondHalf) {
    Match m = computer_match(true);
    m.half = 1;
    m.score = {1, 0};
    // Half a tick before time, with no pause left, a single step carries the clock past 180 s.
    // Setting the half and the score by hand avoids playing the match up to there.
    m.seconds = 180.0 - DT / 2;
    m.freeze = 0.0;
    m.step(DT);
    EXPECT_TRUE(m.finished);
    EXPECT_EQ(m.half, 1);
    EXPECT_EQ(m.banner, "Final del partido");
}

TEST(MatchTick, TheHalfTimeShowStandsStillForItsLength) {
    struct Case {
        std::array<int, 2> score;
        int steps;
    };
    // The goals make the show longer: 813 ticks are about 13.55 s for a goalless half, 1650 ticks
    // about 27.5 s for 2-1.
    for (const Case& c : {Case{{0, 0}, 813}, Case{{2, 1}, 1650}}) {
        Match m = computer_match();
        m.interval_enabled = true;
        // A command is left standing here so that the comparison with an empty one below can show
        // it is gone once the show begins.
        m.commands[0] = Command{{0.5, 0.0}, true, false, false, false};
        while (m.half == 0 && m.tick < 100000) {
            // Forced before each tick, so that goals scored in play do not change the length of
            // the show.
            m.score = c.score;
            m.step(DT);
        }
        EXPECT_NEAR(m.interval_left, m.interval_length(), EPS);
        EXPECT_EQ(m.banner, "Segundo tiempo");
        EXPECT_EQ(m.freeze, 0.0);
        EXPECT_EQ(m.commands[0], Command{});
        EXPECT_EQ(m.owner, 21);

        // The show counts down only interval_left; tick, ball and players must stay equal to this
        // copy throughout.
        const Match before = m;
        int k = 0;
        while (m.interval_left > 0.0 && k < 5000) {
            m.step(DT);
            ++k;
            // The tick that brings interval_left to zero also clears the banner, so the text is
            // checked only while time remains.
            if (m.interval_left > 0.0) {
                ASSERT_EQ(m.banner, "Segundo tiempo");
            }
            ASSERT_EQ(m.tick, before.tick);
            ASSERT_EQ(m.ball, before.ball);
            for (size_t i = 0; i < m.players.size(); ++i) ASSERT_EQ(m.players[i], before.players[i]);
        }
        EXPECT_EQ(k, c.steps);
        EXPECT_EQ(m.banner, "");
        m.step(DT);
        EXPECT_EQ(m.tick, before.tick + 1);
        EXPECT_GT(m.seconds, 0.0);  // no further pause
    }
}

TEST(MatchTick, IgnoredTicks) {
    Match unset;
    unset.step(DT);
    EXPECT_EQ(unset, Match{});

    Match m = computer_match();
    const uint64_t start = state_hash(m);
    // NaN needs its own case because each ordering comparison with it is false, so a plain test
    // for dt <= 0 would let it through.
    for (double dt :
         {0.0, -DT, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        m.step(dt);
        EXPECT_EQ(state_hash(m), start) << dt;
    }
    m.paused = true;
    // The hash is taken after the flag is set, so only changes made by the step itself can show
    // up.
    const uint64_t paused = state_hash(m);
    m.step(DT);
    EXPECT_EQ(state_hash(m), paused);
    m.paused = false;
    m.end_game();
    const uint64_t ended = state_hash(m);
    m.step(DT);
    EXPECT_EQ(state_hash(m), ended);
    EXPECT_EQ(m.banner, "Final del partido");
}

TEST(MatchTick, AddedTimeIsCappedAndLengthensTheHalf) {
    Match capped = computer_match();
    for (int k = 0; k < 20; ++k) capped.stop_play("Tiro libre", 0, {10.0, 5.0});
    EXPECT_DOUBLE_EQ(capped.stoppage, 9.0);

    struct Case {
        int stoppages;
        double end;
    };
    // Each stoppage adds 0.6 s up to a cap of 9. Six give 3.6, so the half ends at 183.6; twenty
    // would give 12 but count as 9, so it ends at 189.
    for (const Case& c : {Case{6, 183.6}, Case{20, 189.0}}) {
        Match m = computer_match();
        to_live_play(m);
        for (int k = 0; k < c.stoppages; ++k) m.stop_play("Saque de banda", 0, {10.0, 33.65});
        EXPECT_NEAR(m.stoppage, std::min(9.0, 0.6 * c.stoppages), 1e-12);
        const double frozen_clock = m.seconds;
        m.step(DT);
        EXPECT_EQ(m.seconds, frozen_clock);  // the clock stands during a stoppage
        to_live_play(m);
        // One and a half ticks before the end, the first step stops half a tick short and the
        // second passes it by half a tick. Rounding in the clock therefore cannot change which
        // tick ends the half.
        m.seconds = c.end - 1.5 * DT;
        m.step(DT);
        EXPECT_EQ(m.half, 0) << c.stoppages;
        m.step(DT);
        EXPECT_EQ(m.half, 1) << c.stoppages;
        EXPECT_EQ(m.stoppage, 0.0);
    }
}

TEST(MatchTick, DuringAStoppageOnlyTimersFallenPlayersAndAFouledBallMove) {
    Match m = computer_match();
    to_live_play(m);
    m.stop_play("Tiro libre", 1, {5.0, 5.0});
    m.vel = {3.05, 0.0};
    const Vec2 start = m.ball;
    PlayerState& p = m.players[4];
    // One second is enough to run kick and cool down from 0.5 to zero, while throw_ must keep its
    // value because it does not run during a stoppage.
    p.kick = 0.5;
    p.slide = 0.5;
    p.cool = 0.5;
    p.throw_ = 0.5;
    const double clock = m.seconds;
    for (int k = 0; k < 60; ++k) m.step(DT);  // 1.0 s of the 1.25 s stoppage
    EXPECT_NEAR(m.players[4].kick, 0.0, EPS);
    EXPECT_NEAR(m.players[4].cool, 0.0, EPS);
    EXPECT_DOUBLE_EQ(m.players[4].throw_, 0.5);
    EXPECT_EQ(m.seconds, clock);
    EXPECT_EQ(m.vel, Vec2{});
    EXPECT_NEAR(m.ball.x - start.x, 0.83, 0.04);
    EXPECT_EQ(m.pending, "set");
    // The exact comparison works because the timer stops at zero instead of passing below it.
    step_until(m, [](const Match& g) { return g.freeze == 0.0; });
    EXPECT_EQ(m.pending, "");
    EXPECT_EQ(m.ball, (Vec2{5.0, 5.0}));  // the restart puts the ball on its spot

    // A ball rolling on during the stoppage stays on the pitch.
    m.stop_play("Tiro libre", 1, {5.0, 5.0});
    // Unbraked, 30 ticks at this speed would carry the ball 5 m along both axes, far beyond the
    // two lines it starts close to.
    m.ball = {52.0, 33.5};
    m.vel = {10.0, 10.0};
    for (int k = 0; k < 30; ++k) m.step(DT);
    EXPECT_LE(m.ball.x, m.w);
    EXPECT_LE(m.ball.y, m.h);
}

TEST(MatchTick, AFallenPlayerSlidesToAStopInsideTheLines) {
    for (bool wet : {false, true}) {
        Match m = computer_match();
        m.rainy = wet;
        PlayerState& p = m.players[3];
        // At about 0.1 m per tick along y he would reach roughly 33.8, so the first step already
        // has to hold him at 33.76. His speed is only braked, not cut by the line.
        p.p = {0.0, 33.7};
        p.v = {6.0, 6.0};
        // Two ticks use up 0.033 s of the 0.04, so he is still down after the second step and gets
        // up on the third.
        p.down = 0.04;
        p.fall = Rules::SLIP;
        m.step(DT);  // still in the kick-off pause: fallen players move anyway
        // Braking takes 12 m/s per second on a dry pitch and 7.8 on a wet one, which is 0.2 or
        // 0.13 m/s off a starting speed of about 8.49.
        const double braked = 6.0 * std::sqrt(2.0) - (wet ? 7.8 : 12.0) * DT;
        EXPECT_NEAR(length(m.players[3].v), braked, 1e-9) << wet;
        EXPECT_NEAR(m.players[3].p.y, 34.0 - 0.24, 1e-12);
        m.step(DT);
        EXPECT_EQ(m.players[3].fall, Rules::SLIP);
        m.step(DT);
        EXPECT_EQ(m.players[3].down, 0.0);
        EXPECT_EQ(m.players[3].fall, 0);  // the fall ends on the tick down reaches 0
    }
}

// Separation and the margin are tested with a tiny tick, so that whatever the movement
// step does in that time is negligible.
TEST(MatchTick, SeparationPushesClosePairsApartHalfEach) {
    constexpr double TINY = 1e-7;
    struct Case {
        Vec2 a, b;  // positions of players 3 and 4
        Vec2 after_a, after_b;
    };
    // Pairs closer than 0.73 m are moved to that distance, half the gap each. At 0.5 m apart the
    // gap is 0.23, so each moves 0.115; on the same point each moves 0.365.
    const Case cases[] = {
        {{-30.0, 10.0}, {-30.0, 10.0}, {-30.0, 10.365}, {-30.0, 9.635}},  // same point: along y
        {{-30.0, 10.0}, {-29.5, 10.0}, {-30.115, 10.0}, {-29.385, 10.0}},
        {{-30.0, 10.0}, {-29.25, 10.0}, {-30.0, 10.0}, {-29.25, 10.0}},  // 0.75 m: far enough
    };
    for (const Case& c : cases) {
        Match m = computer_match();
        to_live_play(m);
        m.players[3].p = c.a;
        m.players[4].p = c.b;
        m.step(TINY);
        EXPECT_NEAR(m.players[3].p.x, c.after_a.x, 1e-6);
        EXPECT_NEAR(m.players[3].p.y, c.after_a.y, 1e-6);
        EXPECT_NEAR(m.players[4].p.x, c.after_b.x, 1e-6);
        EXPECT_NEAR(m.players[4].p.y, c.after_b.y, 1e-6);
    }
    // Nobody pushes or is pushed while down, sent off or in a save.
    for (int variant = 0; variant < 3; ++variant) {
        Match m = computer_match();
        to_live_play(m);
        m.players[3].p = {-30.0, 10.0};
        m.players[4].p = {-29.6, 10.0};
        // At 0.4 m apart, player 4 would normally be moved by 0.165. Here he is the one out of
        // play, while in the other two variants it is player 3, who must then not push him.
        if (variant == 0) m.players[4].cards = 2;
        if (variant == 1) m.players[3].down = 1.0;
        if (variant == 2) m.players[3].save = SaveRecord{-1.0, 0.3, 0.0, 1.0, 0.0, 0, 0.93};
        const Vec2 b = m.players[4].p;
        m.step(TINY);
        EXPECT_NEAR(m.players[4].p.x, b.x, 1e-6) << variant;
    }
}

TEST(MatchTick, EveryoneStaysInsideTheLinesInLivePlay) {
    Match m = computer_match();
    to_live_play(m);
    m.players[2].p = {60.0, -40.0};
    m.players[13].p = {-52.5, 34.0};
    m.step(1e-7);
    // Players are kept 0.24 m inside the lines: 52.5 - 0.24 = 52.26 along x and 34 - 0.24 = 33.76
    // along y.
    EXPECT_NEAR(m.players[2].p.x, 52.26, 1e-6);
    EXPECT_NEAR(m.players[2].p.y, -33.76, 1e-6);
    EXPECT_NEAR(m.players[13].p.x, -52.26, 1e-6);
    EXPECT_NEAR(m.players[13].p.y, 33.76, 1e-6);
    for (int k = 0; k < 600; ++k) {
        // Read before the step and combined with freeze after it, so that a tick which begins or
        // ends in a stoppage is left out.
        const bool was_live = m.freeze == 0.0 && !m.penalty && !m.penalty_flight;
        m.step(DT);
        if (!was_live || m.freeze > 0.0) continue;  // a restart may place a taker on a line
        for (const PlayerState& p : m.players) {
            ASSERT_LE(std::abs(p.p.x), 52.26 + 1e-9);
            ASSERT_LE(std::abs(p.p.y), 33.76 + 1e-9);
        }
    }
}

TEST(MatchTick, APreparedKickIsStruckFromTheStrikePointOrDropped) {
    Match m = computer_match();
    to_live_play(m);
    m.players[10].face = unit(Vec2{1.0, 1.0});
    // The delay of half a tick runs out within the next step, so one tick decides whether the kick
    // is struck or dropped.
    m.windup = WindupRecord{-1, 10, "pass", 0.5, {1.0, 0.0}, DT / 2, false};
    m.step(DT);
    EXPECT_FALSE(m.windup.has_value());
    const PlayerState& k = m.players[10];
    // The strike point lies 0.456 m in front of the kicker and 0.194 m along his facing turned a
    // quarter to the left. The diagonal facing makes a swapped axis or sign visible.
    const Vec2 strike = k.p + k.face * 0.456 + Vec2{-k.face.y, k.face.x} * 0.194;
    EXPECT_NEAR(m.ball.x, strike.x, 1e-9);
    EXPECT_NEAR(m.ball.y, strike.y, 1e-9);
    EXPECT_DOUBLE_EQ(k.kick, 0.3167);
    EXPECT_NE(m.owner, 10);

    // The kicker lost the ball before the delay ran out: the kick is dropped.
    Match lost = computer_match();
    to_live_play(lost);
    // Player 7 does not have the ball, so his prepared shot must vanish without starting the kick
    // timer.
    lost.windup = WindupRecord{-1, 7, "shoot", 0.9, {0.0, 0.0}, DT / 2, false};
    const double held = lost.possession;
    lost.step(DT);
    EXPECT_FALSE(lost.windup.has_value());
    EXPECT_EQ(lost.players[7].kick, 0.0);
    EXPECT_NEAR(lost.possession, held + DT, 1e-12);  // the ball step still runs on that tick
}

TEST(MatchTick, APenaltyWaitsForItsKick) {
    struct Case {
        bool human;
        int not_yet, taken;  // ticks: still waiting after not_yet, kicked by taken
    };
    // The computer kicks after about 1.65 s, or 99 ticks. With a person's side and no input the
    // kick still comes, after about 4.5 s, or 270 ticks. The bounds leave one tick on either side.
    for (const Case& c : {Case{false, 98, 100}, Case{true, 269, 271}}) {
        Match m = computer_match();
        to_live_play(m);
        m.humans[1] = c.human;
        m.prepare_penalty(1);
        const double clock = m.seconds;
        for (int k = 0; k < c.not_yet; ++k) m.step(DT);
        EXPECT_TRUE(m.penalty && !m.penalty_flight) << c.human;
        for (int k = c.not_yet; k < c.taken; ++k) m.step(DT);
        // Once kicked, the ball may be in flight or the penalty may already be over, so either
        // state counts as taken.
        EXPECT_TRUE(!m.penalty || m.penalty_flight) << c.human;
        EXPECT_EQ(m.seconds, clock);
    }
}

TEST(MatchTick, TheSameSeedGivesTheSameMatchAndACopyIsTheSameGame) {
    Match a = computer_match(true, 99);
    Match b = computer_match(true, 99);
    for (int k = 0; k < 3000; ++k) {
        a.step(DT);
        b.step(DT);
    }
    // The copy is made in mid-match and played only after the original has finished. If the two
    // shared state, or the random generator were not copied, they would end differently.
    Match copy = a;
    step_until(a, [](const Match& g) { return g.finished; });
    step_until(b, [](const Match& g) { return g.finished; });
    step_until(copy, [](const Match& g) { return g.finished; });
    EXPECT_EQ(state_hash(a), state_hash(b));
    EXPECT_EQ(state_hash(a), state_hash(copy));
    EXPECT_EQ(a, copy);
}

}  // namespace
}  // namespace zarvo
