#include <gtest/gtest.h>

#include <set>

#include "claims.h"
#include "commentary/broadcast.h"
#include "commentary/tones.h"
#include "narrator_rig.h"
#include "simulation/match.h"
#include "simulation/referee.h"

using namespace zarvo;
using zarvo::testing::AudioRig;

namespace {
constexpr double TICK = 1.0 / 60.0;

// A live match narrated on a silent device, events scripted by hand.
struct Events : AudioRig {
    Match m;
    Squads2 squads;
    Events() : AudioRig(false, zarvo::testing::fixture_setup()) {
        m.setup(11, 180.0, 2, false, 0, false, 5);
        m.freeze = 0.0;
        m.owner = -1;
        audio->ambient(true);
        audio->start_game(false, {"Atlético Río", "Sol Andino"}, &squads, -1);
        quiet();
        run(8.0, 0.1);
    }
    Audio& a() { return *audio; }
    // Empties the queue and the narrator, as if everything had been said.
    void quiet() {
        a().next.reset();
        a().narrator->stop();
        run(0.5, 0.1);
    }
    // One event, handled as the tick hands it over.
    void event(const std::string& text) {
        m.announce(text);
        a().action(m);
    }
    bool sounding(int tone) { return a().tones[tone]->playing(); }
    std::string pending() { return a().next ? a().next->key + "/" + std::to_string(a().next->rank) : ""; }
};
}  // namespace

TEST(EventCommentary, TonesAndLinesOfSingleEvents) {
    struct Case {
        const char* event;
        int tone;         // 0: none
        const char* line;  // "key/rank", "" none
    };
    const Case cases[] = {
        {"stop:Córner", 0, "corner/3"},
        {"Córner", 265, "cross/3"},
        {"cross", 265, "cross/3"},
        {"through", 160, "through/3"},
        {"shoot", 94, "shot/4"},
        {"finesse", 94, "curve/4"},
        {"catch", 235, "catch/5"},
        {"wood", 235, "wood/5"},
        {"play", 0, "play/4"},
        {"clean", 0, "clean/4"},
        {"spot", 0, "spot/3"},
        {"stop:Tiro libre", 2080, "foul/5"},
        {"stop:Penal", 2080, "pen/5"},
        {"stop:Tiro libre  Amarilla", 2080, "yellow/5"},
        {"stop:Tiro libre  Roja", 2080, "red/5"},
        {"stop:Simulación", 2080, "fake/5"},
        {"stop:Simulación  Roja", 2080, "red/5"},
        {"stop:Penal atajado", 0, "save_pen/5"},
        {"stop:Penal fallado", 0, "miss/5"},
        {"stop:Saque de arco", 0, "goal_kick/3"},
        {"stop:Saque de banda", 0, "out/1"},
        {"stop:Fuera de juego", 2080, "offside/4"},
        {"Saque de centro", 160, ""},
        {"Saque de banda", 160, "restart/1"},
        {"Tiro libre", 160, "restart/1"},
        {"stop:Nada que ver", 0, ""},
    };
    for (const Case& c : cases) {
        Events e;
        e.event(c.event);
        for (const ToneSpec& t : Tones::TABLE) {
            EXPECT_EQ(e.sounding(t.id), t.id == c.tone) << c.event << " " << t.id;
        }
        EXPECT_EQ(e.pending(), c.line) << c.event;
    }
    // Swells: 0.85 at a shot, 1.15 at a save.
    Events e;
    e.event("shoot");
    EXPECT_DOUBLE_EQ(e.a().swell, 0.85);
    e.event("low");
    EXPECT_DOUBLE_EQ(e.a().swell, 1.15);
    // A shot while a penalty is set up: the tone and swell only.
    Events p;
    p.m.penalty = true;
    p.event("shoot");
    EXPECT_TRUE(p.sounding(94));
    EXPECT_EQ(p.pending(), "");
    // An event already handled is not handled again.
    Events again;
    again.event("through");
    again.quiet();
    again.a().action(again.m);
    EXPECT_EQ(again.pending(), "");
}

TEST(EventCommentary, ParryThenLooseBall) {
    Events e;
    e.event("parry");
    EXPECT_EQ(e.pending(), "parry/5");
    const double due = e.a().speak_clock + 1.02;
    EXPECT_DOUBLE_EQ(e.a().loose_after, due);
    e.quiet();  // said; 0.5 s gone
    while (e.a().speak_clock + TICK < due) {
        e.frame(TICK);
        e.a().action(e.m);
        ASSERT_EQ(e.pending(), "") << e.a().speak_clock;
    }
    e.frame(TICK);
    e.a().action(e.m);
    EXPECT_EQ(e.pending(), "loose/3");
    // Touched first: no call.
    Events t;
    t.event("parry");
    t.quiet();
    t.m.owner = 3;
    t.a().action(t.m);
    EXPECT_EQ(t.a().loose_after, -1.0);
}

TEST(EventCommentary, CardStaging) {
    struct Case {
        const char* why;
        int mode;
        bool fake, pen;
        std::vector<const char*> lines;  // in order
    };
    const Case cases[] = {
        {"caution", Rules::CAUTION, false, false, {"card_foul", "yellow"}},
        {"second yellow", Rules::SECOND_YELLOW, false, false, {"card_foul", "card_second", "card_out"}},
        {"straight red", Rules::DIRECT_RED, false, false, {"card_foul", "card_violent"}},
        {"booked dive", Rules::CAUTION, true, false, {"card_claim", "fake"}},
        {"second booked dive", Rules::SECOND_YELLOW, true, false, {"card_claim", "card_dive_again", "card_out"}},
        {"penalty and card", Rules::CAUTION, false, true, {"pen", "card_pen"}},
    };
    for (const Case& c : cases) {
        Events e;
        BookingRecord b;
        b.mode = c.mode;
        b.fake = c.fake;
        b.pen = c.pen;
        b.draw = 0.5;
        b.span = 1.0;
        b.length = 4.0;
        e.m.booking = b;
        e.m.freeze = b.length;
        e.event("stop:Tiro libre");
        EXPECT_TRUE(e.sounding(2080)) << c.why;
        std::vector<std::string> heard{e.a().next ? e.a().next->key : "none"};
        std::vector<double> at{0.0};
        e.quiet();
        // The stoppage runs: each line is asked once it is due and the narrator is silent.
        for (int i = 0; i < 240 && e.m.freeze > 0.0; ++i) {
            e.m.freeze -= TICK;
            e.frame(TICK);
            e.a().action(e.m);
            if (e.a().next) {
                heard.push_back(e.a().next->key);
                at.push_back(b.length - e.m.freeze - b.draw);
                e.a().next.reset();
            }
        }
        ASSERT_EQ(heard.size(), c.lines.size()) << c.why;
        for (size_t k = 0; k < heard.size(); ++k) EXPECT_EQ(heard[k], c.lines[k]) << c.why;
        EXPECT_NEAR(at[1], 0.26 * b.span, TICK + 1e-9) << c.why;  // the card line at 26 % of the span
        if (c.mode == Rules::SECOND_YELLOW) {
            EXPECT_NEAR(at[2], b.span + 0.55, TICK + 1e-9) << c.why;
        }
    }
}

TEST(EventCommentary, GoalCryAndCoda) {
    Events e;
    e.m.score = {1, 0};
    e.m.goal_team = 0;
    e.m.goal_ordinal = 1;
    e.m.last = 9;
    e.event("stop:¡GOL!   1  –  0");
    ASSERT_TRUE(e.a().next);
    const std::string cry = e.a().next->key;
    EXPECT_EQ(e.a().next->rank, 6);
    EXPECT_TRUE(cry == "song_hold" || cry == "song_climb" || cry == "song_double") << cry;
    EXPECT_DOUBLE_EQ(e.a().swell, Audio::RISE);  // crowd_rise with the goal
    EXPECT_TRUE(e.a().supporters->playing());
    ASSERT_NE(e.a().booth, nullptr);
    EXPECT_EQ(e.a().booth->coda, "ofclub0_");  // the first goal of a club under its own name
    EXPECT_EQ(e.a().recent_songs.size(), 1u);

    // Goal after goal from 2-0 to 13-0, each by a new scorer: the styles avoid the last
    // three, the fallback never offers "strike" without a special shot nor "finish"
    // without a decisive goal, and whatever cry comes says nothing that a lead growing
    // past the first goal contradicts (no opening goal, no answer, no great strike).
    std::set<std::string> heard;
    for (int g = 0; g < 12; ++g) {
        e.m.score = {2 + g, 0};
        e.m.goal_ordinal = 1;
        e.m.last = 1 + g % 10;
        e.a().next.reset();
        const std::vector<std::string> before(e.a().recent_songs.begin(), e.a().recent_songs.end());
        e.event("stop:¡GOL!");
        ASSERT_TRUE(e.a().next);
        const std::string style = e.a().next->key.substr(5);
        heard.insert(style);
        for (const auto& r : before) EXPECT_NE(style, r);
        EXPECT_NE(style, "strike");
        EXPECT_NE(style, "finish");
        zarvo::testing::Moment at;
        at.before = {1 + g, 0};
        at.after = e.m.score;
        at.side = 0;
        for (const std::string& line : *bank_lines(e.a().next->key)) {
            const unsigned wrong = zarvo::testing::contradicted(zarvo::testing::claims_of(line), at);
            EXPECT_EQ(wrong, 0u) << line << " at " << at.describe() << ": " << zarvo::testing::claim_names(wrong);
        }
        const std::string coda = e.a().booth->coda;
        EXPECT_TRUE(coda == "more" || coda == "ofclub0_") << coda;
    }
    EXPECT_GE(heard.size(), 5u);  // the fallback has reached beyond the three preferred cries

    // A penalty goal of the shoot-out: the pen_goal line and the crowd, no cry, no coda.
    Events s;
    s.m.shootout = true;
    s.event("stop:¡Gol de penal!");
    EXPECT_EQ(s.pending(), "pen_goal/6");
    EXPECT_TRUE(s.a().recent_songs.empty());
    EXPECT_EQ(s.a().booth->coda, "");

    // A hat-trick that levels the score: triple, answer or wave, coda "treble".
    Events h;
    h.m.score = {3, 3};
    h.m.goal_team = 1;
    h.m.goal_ordinal = 3;
    h.m.last = 15;
    h.event("stop:¡GOL!");
    const std::string style = h.a().next->key;
    EXPECT_TRUE(style == "song_triple" || style == "song_answer" || style == "song_wave") << style;
    EXPECT_EQ(h.a().booth->coda, "treble");
}

TEST(EventCommentary, SkipGoalAndIntermission) {
    Events e;
    e.m.score = {1, 0};
    e.m.goal_team = 0;
    e.m.last = 9;
    e.event("stop:¡GOL!");
    e.frame(TICK);
    e.a().skip_goal();
    EXPECT_FALSE(e.a().next);
    EXPECT_FALSE(e.a().narrator->playing());
    EXPECT_FALSE(e.a().supporters->playing());
    EXPECT_EQ(e.a().swell, 0.0);
    EXPECT_EQ(e.a().caption, "");
    EXPECT_EQ(e.a().booth->coda, "");
    e.a().intermission();
    EXPECT_TRUE(e.sounding(2080));
    // A report speaks a bank key at once, outside the queue's rules.
    e.a().report("ht_nil");
    EXPECT_TRUE(e.a().narrator->playing());
    EXPECT_EQ(e.a().caption, "Descanso sin goles.");
    e.a().report("nonsense");
}

TEST(EventCommentary, AResumedDuelCallsOnlyLaterEvents) {
    Events e;
    e.m.sound_seq = 17;
    e.m.sound_event = "stop:¡GOL!   1  –  0";
    e.m.banner = "¡GOL!";
    e.m.score = {1, 0};
    e.a().ambient(false);
    e.a().ambient(true);
    e.a().resume_game(e.m, {"Río", "Sol"}, &e.squads);
    EXPECT_FALSE(e.a().next);  // no opening line
    e.frame(TICK);
    e.a().action(e.m);
    EXPECT_FALSE(e.a().next);
    EXPECT_FALSE(e.a().supporters->playing());
    for (const ToneSpec& t : Tones::TABLE) {
        EXPECT_FALSE(e.sounding(t.id));
    }
    e.event("stop:Córner");  // event 18
    EXPECT_EQ(e.m.sound_seq, 18);
    EXPECT_EQ(e.pending(), "corner/3");
}
