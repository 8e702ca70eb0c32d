#include "commentary/broadcast.h"

#include <gtest/gtest.h>

#include "narrator_rig.h"
#include "simulation/match.h"

using namespace zarvo;
using zarvo::testing::AudioRig;

namespace {
constexpr double TICK = 1.0 / 60.0;

PlayerRecord member(int64_t id, const std::string& name) {
    PlayerRecord p;
    p.id = id;
    p.name = name;
    return p;
}

struct Booth : AudioRig {
    Match m;
    Squads2 squads;
    Booth() : AudioRig(false, zarvo::testing::fixture_setup()) {
        m.setup(11, 180.0, 2, false, 0, false, 5);
        m.freeze = 0.0;
        m.owner = -1;
        m.restart_type.clear();
        m.windup.reset();
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 11; ++i) squads[size_t(side)].push_back(member(side * 100 + i, "Nadie Nadie"));
        }
        squads[0][9] = member(1001, "Uno Uno");      // in the roster-name table
        squads[0][7] = member(7, "Mateo Rivas");      // a generated surname: LAST[0]
        squads[1][4] = member(104, "Joel Lara");      // LAST[1]
        audio->ambient(true);
        audio->start_game(false, {"Atlético Río", "Sol Andino"}, &squads, -1);
        audio->next.reset();
        run(8.0, 0.1);
    }
    Audio& a() { return *audio; }
    Broadcast& b() { return *a().booth; }
    // One tick of live play: the frame, then the tick's audio dispatch.
    void tick() {
        frame(TICK);
        a().action(m);
    }
    // Lines aired, in order, over `seconds` of ticks.
    std::vector<std::string> aired(double seconds) {
        std::vector<std::string> out;
        double last = a().starting_at;
        for (double t = 0; t < seconds; t += TICK) {
            tick();
            if (a().narrator->playing() && a().starting_at != last) {
                last = a().starting_at;
                std::string best;
                double at = -1;
                for (const auto& [k, p] : a().played) {
                    if (p.at > at) at = p.at, best = k;
                }
                out.push_back(best);
            }
        }
        return out;
    }
    void goal(int scorer, int side) {
        m.score[size_t(side)] += 1;
        m.goal_team = side;
        m.goal_ordinal = 1;
        m.last = scorer;
        m.freeze = m.goal_duration();
        m.announce("stop:¡GOL!");
    }
};
}  // namespace

TEST(Director, GoalFollowUps) {
    struct Case {
        const char* why;
        int scorer;
        std::vector<std::string> lines;  // after the cry
    };
    const Case cases[] = {
        {"a player with a name clip: the name, then the coda", 9, {"scorer@1001", "ofclub0_"}},
        {"a generated surname: the coda, then the surname line", 7, {"ofclub0_", "scorer0_"}},
        {"an own goal: no scorer line", 15, {"ofclub0_"}},
    };
    for (const Case& c : cases) {
        Booth t;
        t.goal(c.scorer, 0);
        const std::vector<std::string> heard = t.aired(14.0);
        ASSERT_GE(heard.size(), c.lines.size() + 1) << c.why;
        EXPECT_EQ(heard[0].rfind("song_", 0), 0u) << c.why;
        for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(heard[k + 1], c.lines[k]) << c.why;
    }
    // An own goal leaves no scorer line, and the analyst's reaction for open play.
    Booth own;
    own.goal(15, 0);
    own.tick();
    EXPECT_EQ(own.b().scorer, "");
    EXPECT_EQ(own.b().reaction, "a_goal");
    // The goal puts the last score line 13 s back: a score line 8 s later at the earliest.
    Booth t;
    t.goal(9, 0);
    t.tick();
    EXPECT_NEAR(t.b().last_score, t.a().speak_clock - 13.0, TICK + 1e-9);
}

TEST(Director, PossessionPassesAndPatterns) {
    Booth t;
    Broadcast& b = t.b();
    auto hold = [&](int who, Vec2 at) {
        t.m.owner = who;
        t.m.players[size_t(who)].p = at;
        t.m.ball = at;
        t.tick();
    };
    auto pass = [&](int from) {
        t.m.last = from;
        t.m.owner = -1;
        t.m.announce("pass");
        t.tick();
    };
    hold(5, {0, 0});
    EXPECT_EQ(b.possession, 0);
    EXPECT_EQ(b.regained, -100.0);  // nobody held it before: no recovery
    pass(5);
    hold(6, {6, 2});
    EXPECT_EQ(b.streak, 1);
    EXPECT_EQ(b.previous, 5);
    pass(6);
    hold(5, {8, 0.2 * t.m.h});  // back to the first within 1.6 s and 19 m of where it was played
    EXPECT_EQ(b.streak, 2);
    EXPECT_NEAR(b.wall, t.a().speak_clock, 1e-9);
    pass(5);
    hold(8, {10, -0.9 * t.m.h});  // a switch of play: across more than 1.04 h
    EXPECT_NEAR(b.switched, t.a().speak_clock, 1e-9);
    // The other side wins it: a recovery, read before the possession is forgotten.
    hold(14, {9, -20});
    EXPECT_EQ(b.possession, 1);
    EXPECT_NEAR(b.regained, t.a().speak_clock, 1e-9);
    EXPECT_EQ(b.regained_at, 9.0);
    EXPECT_EQ(b.streak, 0);
    // A stoppage forgets it all.
    t.m.announce("stop:Saque de banda");
    t.tick();
    EXPECT_EQ(b.possession, -1);
    EXPECT_EQ(b.regained, -100.0);
}

TEST(Director, PickCooldowns) {
    Booth t;
    Audio& a = t.a();
    Broadcast& b = t.b();
    const double now = a.speak_clock;
    struct Case {
        const char* key;
        double rest;  // s before it may be picked again
    };
    for (const Case c : {Case{"a_press", 16.0}, Case{"a_home_shots", 28.0}, Case{"steal", 9.0},
                         Case{"touch0_", 16.0}, Case{"touch@1001", 10.0}, Case{"half", 28.0}}) {
        a.played[c.key] = {now - c.rest + 0.05, 0};
        a.next.reset();
        EXPECT_FALSE(b.pick(a, {c.key})) << c.key;
        a.played[c.key] = {now - c.rest, 0};
        EXPECT_TRUE(b.pick(a, {c.key})) << c.key;
    }
    // Empty, unknown and unnamed keys are skipped for the next candidate.
    a.played.clear();
    a.next.reset();
    a.silent_for = 1.0;
    EXPECT_TRUE(b.pick(a, {"", "nonsense", "touch@999", "steal"}));
    ASSERT_TRUE(a.next);
    EXPECT_EQ(a.next->key, "steal");
    EXPECT_FALSE(b.pick(a, {"", "nonsense"}));
}

TEST(Director, QuestionAnswered) {
    Booth t;
    t.m.owner = 2;
    t.m.players[2].p = {0, 0};
    t.m.ball = {0, 0};
    t.tick();  // the director has seen the half
    t.a().deliver("ask_draw", 2);
    EXPECT_EQ(t.b().reaction, "a_unlock");
    const std::vector<std::string> heard = t.aired(4.7);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], "a_unlock");
    // With the ball far from the halfway line the answer lapses.
    Booth far;
    far.m.owner = 9;
    far.m.players[9].p = {0.6 * far.m.w, 0};
    far.m.ball = far.m.players[9].p;
    far.tick();
    far.a().deliver("ask_draw", 2);
    for (const auto& k : far.aired(6.0)) EXPECT_NE(k, "a_unlock");
}

TEST(Director, SilentWhenPlayIsNotLive) {
    for (int what = 0; what < 3; ++what) {
        Booth t;
        t.m.owner = 2;
        t.m.players[2].p = {-30, 0};
        t.m.ball = {-30, 0};
        if (what == 0) t.m.penalty = true;
        if (what == 1) t.m.shootout = true;
        if (what == 2) t.m.finished = true;
        EXPECT_TRUE(t.aired(30.0).empty()) << what;
    }
    // A calm match left to itself gets its fillers.
    Booth calm;
    calm.m.owner = 2;
    calm.m.players[2].p = {-30, 0};
    calm.m.ball = {-30, 0};
    EXPECT_FALSE(calm.aired(30.0).empty());
}

TEST(Director, NamesAndClubs) {
    Booth t;
    Broadcast& b = t.b();
    EXPECT_EQ(b.identify(t.m, 9, "touch"), "touch@1001");
    EXPECT_EQ(b.identify(t.m, 7, "scorer"), "scorer0_");
    EXPECT_EQ(b.identify(t.m, 15, "touch"), "touch1_");
    EXPECT_EQ(b.identify(t.m, 3, "touch"), "");   // "Nadie" is no known surname
    EXPECT_EQ(b.identify(t.m, 99, "touch"), "");  // no such player
    EXPECT_EQ(b.club_call(0), "ofclub0_");
    EXPECT_EQ(b.club_call(1), "ofclub1_");
    const Broadcast duel({"Río", "Sol"}, &t.squads, &zarvo::testing::FIXTURE_NAMES);
    EXPECT_EQ(duel.club_call(0), "");
    EXPECT_EQ(duel.club_call(1), "");
    const Broadcast none;
    EXPECT_EQ(none.identify(t.m, 9, "touch"), "");
}
