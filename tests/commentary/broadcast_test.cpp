/*
 * Drives the commentary director, Broadcast, through a silent audio rig and a match whose state
 * the tests write by hand. Booth holds both: its tick runs an audio frame and then hands the match
 * to Audio::action, aired collects the keys of the lines that start, and decide asks the director
 * for one choice without moving the clock. Nothing here steps the match, so the tests place the
 * players, the owner and the match clock themselves. A chosen key waits in Audio::next, and
 * Audio::played keeps the time at which it was last said.
 */
#include "commentary/broadcast.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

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
        // Eleven a side with halves of 180 s, so 4 s of match time make a minute. The lines after
        // it clear the freeze, the owner, the restart and the windup, which leaves open play with
        // a loose ball.
        m.setup(11, 180.0, 2, false, 0, false, 5);
        m.freeze = 0.0;
        m.owner = -1;
        m.restart_type.clear();
        m.windup.reset();
        for (int side = 0; side < 2; ++side) {
            // Match players 0 to 10 are side 0 and 11 to 21 side 1, so squads[1][4] is match
            // player 15. "Nadie" is no known surname, which leaves these players without a name
            // line unless they are replaced below.
            for (int i = 0; i < 11; ++i) squads[size_t(side)].push_back(member(side * 100 + i, "Nadie Nadie"));
        }
        squads[0][9] = member(1001, "Uno Uno");      // in the roster-name table
        squads[0][7] = member(7, "Mateo Rivas");      // a generated surname: LAST[0]
        squads[1][4] = member(104, "Joel Lara");      // LAST[1]
        audio->ambient(true);
        audio->start_game(false, {"Atlético Río", "Sol Andino"}, &squads, -1);
        // Drops whatever line is waiting, then lets 8 s pass in audio frames alone, with no call
        // to action.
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
        // Starting from the current value leaves out a line that is already on air. A change of
        // starting_at marks a new line, and its key is the one with the latest time in played.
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
    double now() { return a().speak_clock; }
    // Everyone off to the corner flags, far from play and from each other's wings.
    void park() {
        for (int i = 0; i < int(m.players.size()); ++i) {
            PlayerState& p = m.players[size_t(i)];
            // Side 0 goes to one corner and side 1 to the opposite one. The pitch is centred on
            // the origin, and w and h are half its sides.
            p.p = m.side(i) == 0 ? Vec2{-0.97 * m.w, -0.97 * m.h} : Vec2{0.97 * m.w, 0.97 * m.h};
            p.v = {};
            p.down = p.slide = 0.0;
        }
    }
    // `who` on the ball at `progress` toward the rival goal, `width` across (signed: + is
    // the attacker's right), running forward at `advance`; he got it 1 s ago.
    void hold(int who, double progress, double width, double advance = 0.0) {
        // Moves every player, `who` included, so a case that places markers or team-mates has to
        // do so after calling hold.
        park();
        const int side = m.side(who);
        const double dir = m.sign_for(side);
        PlayerState& p = m.players[size_t(who)];
        p.p = {dir * progress * m.w, dir * width * m.h};
        p.v = {dir * advance, 0.0};
        p.face = {dir, 0.0};
        m.owner = who;
        m.ball = p.p;
        m.vel = {};
        Broadcast& d = b();
        // The director is told of the possession directly, so the ball does not look newly won.
        // Cases that need a fresh or a long possession write received again afterwards.
        d.possession = side;
        d.holder = who;
        d.received = now() - 1.0;
    }
    // A director with nothing recent to go on, and a narrator long silent.
    void neutral() {
        Broadcast& d = b();
        d.next_scan = 0.0;
        // -100 puts an event so far back that it no longer counts, and for last_analysis it leaves
        // the analyst free to speak. Setting a last_ time to now keeps that kind of line shut; a
        // case opens it again by writing -100.
        d.regained = d.switched = d.wall = d.repeated = d.parry = -100.0;
        d.last_analysis = -100.0;
        d.last_score = now();     // no score line
        d.last_question = now() - 10.0;  // no question
        d.last_club = now();      // no club line
        d.last_name = now();      // no name call
        d.streak = 0;
        d.passed_by = -1;
        d.reaction.clear(), d.coda.clear(), d.scorer.clear();
        d.until = 0.0;
        a().played.clear();
        a().next.reset();
        a().silent_for = 3.0;
        m.seconds = 20.0;  // minute 5
    }
    // One decision; the key it asks for, "" none.
    std::string decide() {
        // next_scan at 0 makes the director look at once, and with next emptied, a key found there
        // afterwards belongs to this decision.
        b().next_scan = 0.0;
        a().next.reset();
        b().tick(a(), m);
        return a().next ? a().next->key : "";
    }
    void goal(int scorer, int side) {
        // Writes the state of a match that has just seen a goal: the score, the side it counts
        // for, the last player on the ball and the freeze. A scorer from the other side makes it
        // an own goal.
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
        // The cry takes place 0 and the loop below reads place k + 1, so the size has to be
        // asserted.
        ASSERT_GE(heard.size(), c.lines.size() + 1) << c.why;
        EXPECT_EQ(heard[0].rfind("song_", 0), 0u) << c.why;
        for (size_t k = 0; k < c.lines.size(); ++k) EXPECT_EQ(heard[k + 1], c.lines[k]) << c.why;
    }
    // An own goal leaves no scorer line, and the analyst's reaction for open play.
    Booth own;
    // Player 15 is on side 1, and the goal counts for side 0.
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
    // Runs one tick with the ball at a player's feet; pass runs one with the ball loose and the
    // pass announced. The give-and-go below takes a handful of ticks, far inside its 1.6 s.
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
    // From 0.2 h to -0.9 h is 1.1 h across, just over the limit of 1.04 h.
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
    // Each key is refused 0.05 s before its rest is over and accepted exactly at the end. The wait
    // differs by kind of key: touch@1001, a recorded name, rests 10 s and touch0_, a generated
    // surname, 16 s. No frame runs here, so `now` stays right.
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
    // Candidates are tried in order. touch@999 has the form of a name key, but no name is known
    // for that id, so "steal" is the first one that can be used.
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
    // The question itself is not counted, so the first key returned is the answer.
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
    // Each round sets one flag on a fresh booth; each of the three must keep the director quiet
    // for 30 s, even with a player on the ball.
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
    // A calm match left to itself: the holder keeps the ball deep in his own half with
    // nobody near, and the director fills the silences with what fits that, and only that.
    Booth calm;
    calm.park();
    calm.m.owner = 2;
    calm.m.players[2].p = {-30, 0};
    calm.m.ball = {-30, 0};
    const std::vector<std::string> heard = calm.aired(60.0);
    const std::set<std::string> fits{"restart_build", "noise", "balanced", "score00", "team0_", "a_space",
                                     "a_touch", "ask_finish", "ask_draw", "a_finish", "a_unlock"};
    // Two bounds: whatever airs must fit the scene, and the four keys below must have been said.
    // The rest of the set may or may not come up.
    for (const std::string& k : heard) EXPECT_TRUE(fits.count(k)) << k;
    const std::set<std::string> said(heard.begin(), heard.end());
    for (const char* k : {"restart_build", "noise", "score00", "a_touch"}) EXPECT_TRUE(said.count(k)) << k;
}

TEST(Director, EachDecisionWinsItsMoment) {
    struct Case {
        const char* why;
        std::function<void(Booth&)> set;
        const char* key;
    };
    const Case cases[] = {
        {"a loose ball two players fight for",
         [](Booth& t) {
             // hold would give the ball an owner, so this case parks the players itself and puts
             // one from each side 1.5 away from a loose ball.
             t.park();
             t.m.owner = -1;
             t.m.ball = {0, 0};
             t.m.free_time = 0.5;
             t.m.players[5].p = {1.5, 0};
             t.m.players[16].p = {-1.5, 0};
             t.a().silent_for = 1.3;
         },
         "duel"},
        {"a recorded name on the ball", [](Booth& t) { t.hold(9, 0.1, 0.1), t.b().last_name = -100; }, "touch@1001"},
        {"the answer to a question",
         [](Booth& t) {
             // The question was 1 s ago, and its answer stays due for another 3.7 s.
             t.hold(3, 0.0, 0.1);
             t.b().last_question = t.now() - 1.0;
             t.b().reaction = "a_unlock";
             t.b().until = t.now() + 3.7;
         },
         "a_unlock"},
        {"danger at the edge of the area, facing goal", [](Booth& t) { t.hold(3, 0.75, 0.1); }, "edge"},
        {"danger on a counter",
         [](Booth& t) {
             // Won at 0.3 w and now at 0.7 w: 0.4 w gained in 1 s. Width 0.5 keeps the holder away
             // from the central position of the "edge" case.
             t.hold(3, 0.7, 0.5);
             t.b().regained = t.now() - 1.0;
             t.b().regained_at = t.m.sign_for(0) * 0.3 * t.m.w;
         },
         "breakaway"},
        {"danger while advancing", [](Booth& t) { t.hold(3, 0.7, 0.5, 2.0); }, "near"},
        {"danger at full speed, \"near\" said lately",
         [](Booth& t) {
             // "near" would fit an advancing player as well; said 3 s ago, it is still resting,
             // and the choice passes to "run".
             t.hold(3, 0.7, 0.5, 5.0);
             t.a().played["near"] = {t.now() - 3.0, 0};
         },
         "run"},
        {"danger standing still: his name",
         [](Booth& t) {
             // With no advance neither "near" nor "run" applies, and player 7 has a generated
             // surname to call.
             t.hold(7, 0.7, 0.5);
             t.b().last_name = -100;
         },
         "touch0_"},
        {"a save's reaction still pending",
         [](Booth& t) {
             t.hold(3, 0.2, 0.1);
             t.b().reaction = "a_catch";
             t.b().until = t.now() + 4.0;
         },
         "a_catch"},
        {"a switch of play", [](Booth& t) { t.hold(3, 0.0, 0.7), t.b().switched = t.now() - 1.0; }, "switch_field"},
        {"the ball just won",
         [](Booth& t) {
             // Won exactly where the ball is now; with no ground gained it is a recovery and not a
             // counter.
             t.hold(3, 0.0, 0.1);
             t.b().regained = t.now() - 0.5;
             t.b().regained_at = t.m.players[3].p.x;
         },
         "steal"},
        {"a give-and-go", [](Booth& t) { t.hold(3, 0.0, 0.1), t.b().wall = t.now() - 1.0; }, "a_return"},
        {"late in the second half, level",
         [](Booth& t) {
             t.m.half = 1;
             t.m.seconds = 152;  // minute 83
             t.hold(3, 0.1, 0.1);
         },
         "a_few"},
        {"late in the second half, a goal in it",
         [](Booth& t) {
             t.m.half = 1;
             t.m.seconds = 152;
             // The same minute as in the case above; one goal between the sides turns "a_few" into
             // "a_last".
             t.m.score = {1, 0};
             t.hold(3, 0.1, 0.1);
         },
         "a_last"},
        {"late in the second extra half, level",
         [](Booth& t) {
             // Minute 105 plus 44 / 4 = 11 gives 116.
             t.m.half = 3;
             t.m.seconds = 44;  // minute 116
             t.hold(3, 0.1, 0.1);
         },
         "a_few"},
        {"the score, not said for a while",
         [](Booth& t) {
             t.m.score = {1, 0};
             t.hold(3, 0.1, 0.1);
             t.b().last_score = -100;
         },
         "score10"},
        {"a question: rain", [](Booth& t) { t.m.rainy = true, t.hold(3, 0.0, 0.1), t.b().last_question = -100; },
         "ask_rain"},
        {"a question: no shots yet", [](Booth& t) { t.hold(3, 0.0, 0.1), t.b().last_question = -100; }, "ask_finish"},
        {"a question: level with shots",
         [](Booth& t) {
             // A single shot rules out "ask_finish", the question for a match with no shots.
             t.m.stats[0].shots = 1;
             t.hold(3, 0.0, 0.1);
             t.b().last_question = -100;
         },
         "ask_draw"},
        {"analysis: the break is near", [](Booth& t) { t.m.seconds = 170, t.hold(3, 0.0, 0.1); }, "a_break"},
        {"analysis: a counter under way",
         [](Booth& t) {
             // The same 0.4 w gained as in the "breakaway" case, from -0.3 w to 0.1 w, but it ends
             // in midfield, so the analyst speaks and there is no danger call.
             t.hold(3, 0.1, 0.1);
             t.b().regained = t.now() - 1.5;
             t.b().regained_at = -t.m.sign_for(0) * 0.3 * t.m.w;
         },
         "a_change"},
        {"analysis: a passing move", [](Booth& t) { t.hold(3, 0.0, 0.1), t.b().streak = 3; }, "a_pass"},
        {"analysis: the same wing again", [](Booth& t) { t.hold(3, 0.0, 0.6), t.b().repeated = t.now() - 1.0; },
         "a_again"},
        {"analysis: two markers",
         [](Booth& t) {
             // Players 14 and 15 are rivals, and each stands 2 from the holder.
             t.hold(3, 0.0, 0.1);
             t.m.players[14].p = t.m.players[3].p + Vec2{2, 0};
             t.m.players[15].p = t.m.players[3].p + Vec2{0, 2};
         },
         "a_press"},
        {"analysis: hemmed in with a man free across, \"a_press\" said lately",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.players[14].p = t.m.players[3].p + Vec2{2, 0};
             t.m.players[15].p = t.m.players[3].p + Vec2{0, 2};
             // Player 8 is a team-mate on the other wing: the holder is at width 0.1 and he is at
             // -0.8.
             t.m.players[8].p = {t.m.players[3].p.x, -t.m.sign_for(0) * 0.8 * t.m.h};
             t.a().played["a_press"] = {t.now() - 3.0, 0};
         },
         "a_inside"},
        {"analysis: a man free on the far wing",
         [](Booth& t) {
             t.hold(3, 0.0, 0.4);
             t.m.players[8].p = {t.m.players[3].p.x, -t.m.sign_for(0) * 0.8 * t.m.h};
         },
         "a_width"},
        {"analysis: rain, after a question", [](Booth& t) { t.m.rainy = true, t.hold(3, 0.0, 0.1); }, "a_rain"},
        {"analysis: no shots by minute 10", [](Booth& t) { t.hold(3, 0.0, 0.1), t.m.seconds = 40; }, "a_noshot"},
        {"analysis: the home side shoots and shoots",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.seconds = 40;
             t.m.stats[0].shots = 3;
         },
         "a_home_shots"},
        {"analysis: the visitors shoot more",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.seconds = 40;
             t.m.stats[1].shots = 3;
         },
         "a_away_shots"},
        {"analysis: home possession, no lead",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.seconds = 40;
             // Equal shots leave the shot lines out, so possession decides: 50 against 20 is about
             // 71 per cent for the home side.
             t.m.stats[0].shots = t.m.stats[1].shots = 1;
             t.m.stats[0].possession = 50, t.m.stats[1].possession = 20;
         },
         "a_local"},
        {"analysis: away possession",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.seconds = 40;
             t.m.stats[0].shots = t.m.stats[1].shots = 1;
             t.m.stats[0].possession = 20, t.m.stats[1].possession = 50;
         },
         "a_away"},
        {"analysis: goalless with even play",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.m.seconds = 40;
             // One shot each and no possession set here, so no line about shots or possession
             // comes first and the goalless score is what remains.
             t.m.stats[0].shots = t.m.stats[1].shots = 1;
         },
         "a_draw"},
        {"analysis: nobody near him", [](Booth& t) { t.hold(3, 0.0, 0.1); }, "a_space"},
        {"analysis: on the ball too long",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.b().received = t.now() - 3.0;
             // A rival 5 away rules out "a_space", and one man alone is not the two markers of
             // "a_press".
             t.m.players[14].p = t.m.players[3].p + Vec2{5, 0};
         },
         "a_touch"},
        {"his club on the ball in its own half",
         [](Booth& t) {
             t.hold(3, -0.1, 0.1);
             // An analysis 1 s ago keeps the analyst quiet, which lets the ordinary lines of this
             // case and the following ones through.
             t.b().last_analysis = t.now() - 1.0;
             t.b().last_club = -100;
         },
         "team0_"},
        {"his name, after the analysis",
         [](Booth& t) {
             t.hold(7, 0.1, 0.1);
             t.b().last_analysis = t.now() - 1.0;
             t.b().last_name = -100;
         },
         "touch0_"},
        {"just received on the left wing",
         [](Booth& t) {
             t.hold(3, 0.1, -0.6);
             // Has to come after hold, which sets received to 1 s ago.
             t.b().received = t.now() - 0.5;
             t.b().last_analysis = t.now() - 1.0;
         },
         "side_l"},
        {"just received on the right wing",
         [](Booth& t) {
             t.hold(3, 0.1, 0.6);
             t.b().received = t.now() - 0.5;
             t.b().last_analysis = t.now() - 1.0;
         },
         "side_r"},
        {"running with it in midfield",
         [](Booth& t) {
             t.hold(3, 0.1, 0.1, 5.0);
             t.b().last_analysis = t.now() - 1.0;
         },
         "run"},
        {"building from the back",
         [](Booth& t) {
             t.hold(3, -0.4, 0.1);
             t.b().last_analysis = t.now() - 1.0;
             // A silence of 2 s is enough here; the long-silence cases below keep the 3 s from
             // neutral.
             t.a().silent_for = 2.0;
         },
         "restart_build"},
        {"a long silence, level after minute 12",
         [](Booth& t) {
             t.m.seconds = 52;  // minute 13
             t.hold(3, 0.0, 0.1);
             t.b().last_analysis = t.now() - 1.0;
         },
         "balanced"},
        {"a long silence, a goal in it",
         [](Booth& t) {
             t.m.score = {1, 0};
             t.hold(3, 0.0, 0.1);
             t.b().last_analysis = t.now() - 1.0;
         },
         "noise"},
        {"a long silence, level before minute 12",
         [](Booth& t) {
             t.hold(3, 0.0, 0.1);
             t.b().last_analysis = t.now() - 1.0;
         },
         "noise"},
    };
    for (const Case& c : cases) {
        Booth t;
        // The order matters: neutral overwrites what the first tick left in the director, and the
        // case then overwrites parts of neutral.
        t.tick();  // the director has seen the half
        t.neutral();
        c.set(t);
        EXPECT_EQ(t.decide(), c.key) << c.why;
    }
    // The score line goes on air, in words.
    Booth t;
    t.tick();
    t.neutral();
    t.m.score = {2, 1};
    t.hold(3, 0.1, 0.1);
    t.b().last_score = -100;
    ASSERT_EQ(t.decide(), "score21");
    // run_until runs audio frames alone, so the match is not handed to action again before the
    // line starts.
    ASSERT_TRUE(t.run_until([&] { return t.a().narrator->playing(); }, 1.0));
    EXPECT_EQ(t.a().caption, bank_lines("score21")->at(0));
    // The case set last_score to -100; the line going on air brings it up to date.
    EXPECT_NEAR(t.b().last_score, t.now(), 0.2);
}

TEST(SponsorRead, TheGateOpensOnceAndSingleConditionsKeepItShut) {
    // Play that suits the read: minute 15 of the first half, a player holding the ball
    // calmly in midfield for a second with nobody near, the narrator silent.
    auto open = [](Booth& t) {
        t.tick();
        t.neutral();
        t.m.seconds = 60;
        t.hold(3, -0.1, 0.1);
        // Holds the key of the read that is still due; the run below expects it empty once the
        // read has aired.
        t.a().first_read = "tl_play_a";
        t.a().silent_for = 1.0;
    };
    {
        Booth t;
        open(t);
        int aired = 0;
        double last = -1;
        for (int i = 0; i < 60 * 20; ++i) {  // 20 s of calm play
            t.frame(TICK);
            t.a().action(t.m);
            if (t.a().narrator->playing() && t.a().starting_at != last) {
                last = t.a().starting_at;
                auto it = t.a().played.find("tl_play_a");
                // Other lines may air in these 20 s; a start counts only when its time is the one
                // stored for this key.
                if (it != t.a().played.end() && it->second.at == last) {
                    ++aired;
                    EXPECT_TRUE(t.a().sponsored);
                    EXPECT_EQ(t.a().caption, bank_lines("tl_play_a")->at(0));
                }
            }
        }
        EXPECT_EQ(aired, 1);
        EXPECT_EQ(t.a().first_read, "");
    }
    struct Case {
        const char* why;
        std::function<void(Booth&)> shut;
    };
    const Case cases[] = {
        {"minute 6", [](Booth& t) { t.m.seconds = 27; }},
        {"minute 42", [](Booth& t) { t.m.seconds = 168; }},
        {"the second half", [](Booth& t) { t.m.half = 1; }},
        {"a stoppage", [](Booth& t) { t.m.freeze = 1.0; }},
        {"a penalty set up", [](Booth& t) { t.m.penalty = true; }},
        {"the referee's play-on", [](Booth& t) { t.m.play_on = 1.0; }},
        {"a set piece", [](Booth& t) { t.m.restart_type = "Córner"; }},
        {"a cue waiting", [](Booth& t) { t.a().request("steal", 3); }},
        {"barely silent", [](Booth& t) { t.a().silent_for = 0.3; }},
        {"a goal's lines still due", [](Booth& t) { t.b().coda = "more", t.b().until = t.now() + 5; }},
        {"the ball far up the pitch", [](Booth& t) { t.hold(3, 0.4, 0.1); }},
        {"a rival at his side",
         [](Booth& t) { t.m.players[14].p = t.m.players[3].p + Vec2{1.5, 0}; }},
        {"the ball just won", [](Booth& t) { t.b().regained = t.now() - 0.5; }},
        {"commentary off", [](Booth& t) { t.a().narrate = false; }},
        {"already heard before a reconnect", [](Booth& t) { t.a().first_read.clear(); }},
    };
    for (const Case& c : cases) {
        Booth t;
        open(t);
        // Spoils one condition of a booth that would otherwise suit the read.
        c.shut(t);
        // Taken after shut, because the last case empties first_read itself.
        const std::string before = t.a().first_read;
        t.a().offer_first(t.m);
        EXPECT_EQ(t.a().first_read, before) << c.why;
        EXPECT_EQ(t.a().played.count("tl_play_a"), 0u) << c.why;
    }
}

TEST(Director, NamesAndClubs) {
    Booth t;
    Broadcast& b = t.b();
    // A recorded name goes by the player's id; otherwise the surname's place in Squads::LAST makes
    // the key, so "Rivas", LAST[0], gives scorer0_. With neither the key is empty, and pick skips
    // an empty key.
    EXPECT_EQ(b.identify(t.m, 9, "touch"), "touch@1001");
    EXPECT_EQ(b.identify(t.m, 7, "scorer"), "scorer0_");
    EXPECT_EQ(b.identify(t.m, 15, "touch"), "touch1_");
    EXPECT_EQ(b.identify(t.m, 3, "touch"), "");   // "Nadie" is no known surname
    EXPECT_EQ(b.identify(t.m, 99, "touch"), "");  // no such player
    EXPECT_EQ(b.club_call(0), "ofclub0_");
    EXPECT_EQ(b.club_call(1), "ofclub1_");
    // The same squads under other club names: "Río" and "Sol" give no club line, so club_call goes
    // by the names and not by the side alone.
    const Broadcast duel({"Río", "Sol"}, &t.squads, &zarvo::testing::FIXTURE_NAMES);
    EXPECT_EQ(duel.club_call(0), "");
    EXPECT_EQ(duel.club_call(1), "");
    // Built without squads, so there is nobody to name.
    const Broadcast none;
    EXPECT_EQ(none.identify(t.m, 9, "touch"), "");
}
