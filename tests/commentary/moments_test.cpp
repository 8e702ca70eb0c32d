// Every line of the bank against every moment in which the code asks for its key: a line
// may not claim what one of those moments contradicts (a lead at a level score, an
// opening goal at 5-0, a great strike on an own goal, extra time beginning at its second
// half), and the lines that follow one goal may not echo each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "claims.h"
#include "club/squads.h"
#include "commentary/broadcast.h"
#include "commentary/lines.h"
#include "narrator_rig.h"
#include "scene/interval.h"
#include "simulation/match.h"

using namespace zarvo;
using zarvo::testing::Moment;

namespace {

using Moments = std::map<std::string, std::vector<Moment>>;
constexpr double HALF = 180.0;  // s per half of the rig's match

// The scores a goal can come from, home first.
const std::array<int, 2> BEFORE[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 0}, {0, 2}, {2, 1},
                                     {1, 2}, {2, 2}, {3, 0}, {5, 0}, {0, 4}, {3, 2}, {4, 4}};

struct Clock {
    int half;
    double seconds;  // into the half: minute = base + seconds × 45 / HALF
    bool late;       // the minutes in which a goal is dramatic
};
const Clock CLOCKS[] = {
    {0, 80, false},   // minute 20
    {1, 60, false},   // minute 60
    {1, 164, true},   // minute 86
    {2, 20, false},   // minute 100
    {3, 48, true},    // minute 117
};

// A narrated match whose goals go through the real event commentary and director.
struct Goals : zarvo::testing::AudioRig {
    Match m;
    Squads2 squads;
    std::set<std::string> echoed;  // pairs reported
    explicit Goals(const std::vector<std::string>& clubs) : AudioRig(false, zarvo::testing::fixture_setup()) {
        m.setup(11, HALF, 2, false, 0, false, 5);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < 11; ++i) {
                PlayerRecord p;
                p.id = side * 100 + i;
                p.name = "Mateo Rivas";  // a generated surname: scorer lines for everyone
                squads[size_t(side)].push_back(p);
            }
        }
        audio->ambient(true);
        audio->start_game(false, clubs, &squads, -1);
        audio->next.reset();
        run(1.0, 0.1);
    }

    // One goal; the keys it asks for land in `out` under the moment.
    void score(const Moment& g, int personal, const std::vector<std::string>& recent, Moments& out) {
        Audio& a = *audio;
        Broadcast& b = *a.booth;
        a.next.reset();
        a.recent_songs.assign(recent.begin(), recent.end());
        a.recent_coda.clear();
        m.half = g.half;
        b.period = g.half;  // the half is no news to the director
        m.shootout = false;
        m.score = g.after;
        m.goal_team = g.side;
        m.last = g.own ? (1 - g.side) * 11 + 4 : g.side * 11 + 7;
        m.goal_ordinal = g.own ? 0 : personal;
        b.chance = g.shot;
        m.freeze = m.goal_duration();
        m.announce("stop:¡GOL!");
        a.action(m);
        ASSERT_TRUE(a.next) << g.describe();
        ASSERT_EQ(a.next->key.rfind("song_", 0), 0u) << g.describe();
        std::vector<std::string> asked{a.next->key};
        for (const std::string* k : {&b.coda, &b.reaction, &b.scorer}) {
            if (!k->empty()) asked.push_back(*k);
        }
        for (const std::string& k : asked) out[k].push_back(g);
        // Lines said one after another about the same goal: no echo.
        for (size_t i = 0; i < asked.size(); ++i) {
            for (size_t j = i + 1; j < asked.size(); ++j) {
                const auto* x = bank_lines(asked[i]);
                const auto* y = bank_lines(asked[j]);
                if (!x || !y) continue;
                for (const std::string& l : *x) {
                    for (const std::string& r : *y) {
                        if (zarvo::testing::echoes(l, r) && echoed.insert(l + "|" + r).second) {
                            ADD_FAILURE() << asked[i] << " \"" << l << "\" and " << asked[j] << " \"" << r
                                          << "\" echo each other after " << g.describe();
                        }
                    }
                }
            }
        }
    }
};

// Sets of at most `most` earlier goal cries (the cry memory holds three).
std::vector<std::vector<std::string>> histories(int most) {
    std::vector<std::vector<std::string>> out{{}};
    const int n = int(Audio::SONGS.size());
    for (int a = 0; a < n && most >= 1; ++a) {
        out.push_back({Audio::SONGS[size_t(a)]});
        for (int b = a + 1; b < n && most >= 2; ++b) {
            out.push_back({Audio::SONGS[size_t(a)], Audio::SONGS[size_t(b)]});
            for (int c = b + 1; c < n && most >= 3; ++c) {
                out.push_back({Audio::SONGS[size_t(a)], Audio::SONGS[size_t(b)], Audio::SONGS[size_t(c)]});
            }
        }
    }
    return out;
}

// Goal cries, codas, reactions and scorer lines, from the real code over goals of every
// kind: every score, both sides, own goals, the scorer's first to third goal, every shot
// the director tells apart, early and late in every half, every cry memory a match can
// hold at that score. Sides playing under a fictional club's name get its coda; others
// (`every_memory` false: the cries were heard already) the plain ones.
void goal_moments(Moments& out, const std::vector<std::string>& clubs, bool every_memory) {
    Goals rig(clubs);
    for (const auto& before : BEFORE) {
        for (int side = 0; side < 2; ++side) {
            for (const Clock& c : CLOCKS) {
                for (int kind = 0; kind < 6; ++kind) {
                    static const char* const SHOTS[] = {"", "a_curve", "a_long", "a_rebound", "a_short"};
                    Moment g;
                    g.before = before;
                    g.after = before;
                    g.after[size_t(side)] += 1;
                    g.side = side;
                    g.own = kind == 5;
                    g.shot = g.own ? "" : SHOTS[kind];
                    g.half = c.half;
                    rig.m.half = c.half;
                    rig.m.seconds = c.seconds;
                    g.late = c.late;
                    const int before_total = before[0] + before[1];
                    for (int personal = 1; personal <= (g.own ? 1 : 3); ++personal) {
                        if (personal > g.after[size_t(side)]) break;  // no more goals than his side's
                        // A cry memory can't hold more cries than goals went before.
                        for (const auto& recent : histories(every_memory ? std::min(3, before_total) : 0)) {
                            for (int draw = 0; draw < 3; ++draw) rig.score(g, personal, recent, out);
                        }
                    }
                }
            }
        }
    }
}

// The half-time show's keys, from its own rules: the headline and analysis of every
// score, and the key of each replayed goal.
void half_time_moments(Moments& out) {
    Interval show;
    for (const auto& score : BEFORE) {
        for (int shots = 0; shots <= 3; shots += 3) {
            for (int possession : {30, 50, 70}) {
                Match m;
                m.score = score;
                m.stats[0].shots = shots;
                show.possession = possession;
                Moment h;
                h.before = h.after = score;
                h.half = 0;
                out[Interval::headline(m)].push_back(h);
                out[show.analysis_key(m)].push_back(h);
            }
        }
        for (int side = 0; side < 2; ++side) {
            for (int kind = 0; kind < 3; ++kind) {  // open play, a penalty, an own goal
                Moment g;
                g.before = g.after = score;
                g.after[size_t(side)] += 1;
                g.side = side;
                g.own = kind == 2;
                const int margin = g.after[size_t(side)] - g.after[size_t(1 - side)];
                out[goal_key(margin, g.total(), kind == 1, g.own)].push_back(g);
            }
        }
    }
}

// Keys asked under a condition on the score or the clock (the director's late remarks,
// questions, score lines and fillers; the shell's calls at a new half), at every moment
// that condition lets through.
void conditional_moments(Moments& out) {
    for (const auto& score : BEFORE) {
        for (int half = 0; half < 4; ++half) {
            for (bool late : {false, true}) {
                Moment s;
                s.before = s.after = score;
                s.half = half;
                s.late = late;
                const int diff = score[0] - score[1];
                const bool closing = late && (half == 1 || half == 3);
                if (closing && diff == 0) out["a_few"].push_back(s);
                if (closing && std::abs(diff) == 1) out["a_last"].push_back(s);
                if (diff == 0) {
                    for (const char* k : {"balanced", "ask_draw", "a_unlock"}) out[k].push_back(s);
                }
                if (score[0] + score[1] == 0) out["a_draw"].push_back(s);
                if (half == 0) out["a_break"].push_back(s);
                const std::string line = "score" + std::to_string(score[0]) + std::to_string(score[1]);
                if (bank_lines(line)) out[line].push_back(s);
                Moment start = s;
                start.late = false;
                start.starts = true;
                if (half == 1) out["half"].push_back(start);
                if (half >= 2) out["extra"].push_back(start);
            }
        }
    }
}

// Every other key is asked whatever the score and the clock.
void any_moment(const std::string& key, Moments& out) {
    for (const auto& score : BEFORE) {
        for (int half = 0; half < 4; ++half) {
            for (bool late : {false, true}) {
                Moment s;
                s.before = s.after = score;
                s.half = half;
                s.late = late;
                out[key].push_back(s);
            }
        }
    }
}

}  // namespace

TEST(BankMoments, NoLineClaimsWhatItsMomentContradicts) {
    Moments moments;
    goal_moments(moments, {std::string(Squads::NAMES[0]), std::string(Squads::NAMES[1])}, true);
    goal_moments(moments, {"Río", "Sol"}, false);
    // The goal path reaches every cry, coda and goal reaction.
    for (const char* style : Audio::SONGS) EXPECT_TRUE(moments.count(std::string("song_") + style)) << style;
    for (const char* k : {"opener", "draw_level", "in_front", "more", "reduce", "late_draw", "late_lead", "brace",
                          "treble", "ofclub0_", "ofclub1_", "a_tied", "a_goal", "a_curve", "a_long", "a_rebound",
                          "a_short", "scorer0_"}) {
        EXPECT_TRUE(moments.count(k)) << k;
    }
    half_time_moments(moments);
    conditional_moments(moments);
    for (const BankEntry& e : BANK) {
        if (!moments.count(e.key)) any_moment(e.key, moments);
    }
    for (const auto& [key, list] : moments) EXPECT_NE(bank_lines(key), nullptr) << key;

    size_t checked = 0;
    for (const BankEntry& e : BANK) {
        for (const std::string& line : e.lines) {
            const unsigned claims = zarvo::testing::claims_of(line);
            std::set<std::string> seen;  // one report per claim and moment
            for (const Moment& at : moments[e.key]) {
                ++checked;
                const unsigned wrong = zarvo::testing::contradicted(claims, at);
                if (wrong && seen.insert(at.describe()).second) {
                    ADD_FAILURE() << e.key << " \"" << line << "\" claims " << zarvo::testing::claim_names(wrong)
                                  << ", asked at " << at.describe();
                }
            }
        }
    }
    std::printf("%zu line-and-moment pairs over %zu keys\n", checked, BANK.size());
}

TEST(BankMoments, TheClaimReaderKnowsTheOldFaults) {
    using namespace zarvo::testing;
    Moment five_nil;
    five_nil.before = {4, 0};
    five_nil.after = {5, 0};
    five_nil.side = 0;
    Moment equaliser = five_nil;
    equaliser.before = {1, 2};
    equaliser.after = {2, 2};
    equaliser.late = true;
    equaliser.half = 1;
    Moment own = five_nil;
    own.own = true;
    Moment second_extra;
    second_extra.half = 3;
    second_extra.starts = true;
    const struct {
        const char* line;
        const Moment& at;
        unsigned wrong;
    } cases[] = {
        {"¡Gooooool! ¡Qué manera de abrir el partido!", five_nil, FIRST_GOAL},
        {"¡Gooooool! ¡Sobre el final, lo gana!", equaliser, WINNER},
        {"¡Goool! ¡Y la respuesta llega enseguida!", five_nil, QUICK_REPLY},
        {"Qué golazo, la defensa no pudo hacer nada.", own, GREAT_STRIKE},
        {"Vamos a la prórroga.", second_extra, EXTRA_BEGINS},
        {"Se ponen arriba en el marcador.", equaliser, LEAD},
        {"Primer gol del partido.", five_nil, FIRST_GOAL},
        {"¡Empatan sobre la hora!", equaliser, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(contradicted(claims_of(c.line), c.at), c.wrong) << c.line;
    EXPECT_TRUE(echoes("Todo igual otra vez.", "Todo igual otra vez, partido nuevo."));
    EXPECT_FALSE(echoes("¡Llega el empate!", "Con el empate, todo vuelve a estar abierto."));
}
