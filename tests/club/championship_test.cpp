/*
 * Plays whole championships in memory and checks the tables, draws, payouts and end of each
 * format. A championship lives in data.event: start_event or enter fills it, and resolve_day then
 * fills the games of the current day, pays the competitor, moves day on and, where the format
 * needs it, appends the next round drawn from the results. It ends when champ stops being -1,
 * after which resolve_day refuses. The competitor's score may be passed in, and other games are
 * drawn from the seed and the day, so a fixed seed gives fixed results.
 */
#include "club/championship.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <numeric>
#include <set>

#include "club/club.h"
#include "club/competitions.h"
#include "club/save_file.h"

namespace zarvo {
namespace {

// A row is home, away, home goals, away goals, home penalties, away penalties; -1 marks a number
// that is not set.
FixtureRow played(int home, int away, int hg, int ag) {
    return {home, away, hg, ag, -1, -1};
}

// A one-day league over the given teams with the given results.
EventRecord league_of(std::vector<int> ids, Day games) {
    EventRecord e;
    e.kind = 0;
    e.ids = std::move(ids);
    e.rounds = {std::move(games)};
    // day counts the resolved days and the table reads just those, so 1 makes the single day
    // count.
    e.day = 1;
    return e;
}

std::vector<int> order(const std::vector<StandingRow>& rows) {
    std::vector<int> out;
    // Column 0 is the team id; then come played, won, drawn, lost, goals for, goals against,
    // points and head-to-head points.
    for (const StandingRow& r : rows) out.push_back(r[0]);
    return out;
}

TEST(Championship, TableTieBreaks) {
    // A, B and C beat each other in a circle and all draw with D: only their games among
    // themselves give head-to-head points, which are level, so the entrant order decides.
    const EventRecord circle =
        league_of({0, 1, 2, 3}, {played(0, 1, 1, 0), played(1, 2, 1, 0), played(2, 0, 1, 0),
                                 played(0, 3, 0, 0), played(1, 3, 0, 0), played(2, 3, 0, 0)});
    const std::vector<StandingRow> t = Championship::table(circle);
    EXPECT_EQ(order(t), (std::vector<int>{0, 1, 2, 3}));
    // A beat B, lost to C and drew with D: 1 won, 1 drawn, 1 lost, goals 1-1, 4 points, and 3
    // head-to-head points from the win over B.
    EXPECT_EQ(t[0], (StandingRow{0, 3, 1, 1, 1, 1, 1, 4, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(t[i][8], 3);
    // D is alone on 3 points, so its head-to-head column stays 0 in spite of three draws.
    EXPECT_EQ(t[3], (StandingRow{3, 3, 0, 3, 0, 0, 0, 3, 0}));

    // B stands first in the list, but A beat B and they are level on everything else.
    const EventRecord h2h =
        league_of({1, 0, 2, 3}, {played(0, 1, 1, 0), played(1, 2, 1, 0), played(0, 2, 0, 1),
                                 played(2, 3, 0, 3), played(0, 3, 0, 0), played(1, 3, 0, 0)});
    const std::vector<StandingRow> u = Championship::table(h2h);
    // D leads with 5 points, A and B have 4 each with goals 1-1, and C has 3, so the 3
    // head-to-head points lift A over B.
    EXPECT_EQ(order(u), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(u[1][8], 3);
    EXPECT_EQ(u[2][8], 0);

    // Goal difference first, then goals for; goals against never decide alone.
    const EventRecord goals = league_of({0, 1, 2, 3}, {played(0, 2, 3, 1), played(1, 3, 5, 4)});
    // Both winners have 3 points and both losers 0; differences of +2, +1, -1 and -2 give 0, 1, 3,
    // 2 although team 1 scored most.
    EXPECT_EQ(order(Championship::table(goals)), (std::vector<int>{0, 1, 3, 2}));
    const EventRecord more_for = league_of({0, 1, 2, 3}, {played(0, 2, 2, 1), played(1, 3, 3, 2)});
    EXPECT_EQ(order(Championship::table(more_for)), (std::vector<int>{1, 0, 3, 2}));

    // Unresolved days never count; penalties never count.
    EventRecord partly = league_of({0, 1}, {{0, 1, 1, 1, 5, 4}});
    partly.rounds.push_back({played(1, 0, -1, -1)});
    const std::vector<StandingRow> p = Championship::table(partly);
    // The 1-1 with penalties 5-4 counts as a draw with one point for each side, and the second day
    // is skipped because day is still 1.
    EXPECT_EQ(p[0], (StandingRow{0, 1, 0, 1, 0, 1, 1, 1, 1}));
    partly.day = 0;
    EXPECT_EQ(Championship::table(partly)[0], (StandingRow{0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Championship, NothingToResolveWithoutARunningChampionship) {
    Club club({}, false);
    EXPECT_FALSE(club.resolve_day());
    EXPECT_FALSE(club.fixture());
    EXPECT_TRUE(club.table().empty());
    EXPECT_EQ(club.data, Career::defaults());
    ASSERT_TRUE(club.start_event(1, 3));
    // A set champ alone marks the championship as over, even with ties still to play.
    club.data.event->champ = club.data.event->ids[0];
    const Career decided = club.data;
    EXPECT_FALSE(club.resolve_day({{1, 0}}));
    EXPECT_FALSE(club.fixture());
    EXPECT_EQ(club.data, decided);
    // A day past the end (only possible in memory) is refused too.
    club.data.event->champ = -1;
    club.data.event->day = 5;
    EXPECT_FALSE(club.resolve_day());
    EXPECT_FALSE(club.fixture());
}

TEST(Championship, SimulatedDaysAreFixedByTheSeed) {
    Club a({}, false);
    Club b({}, false);
    ASSERT_TRUE(a.start_event(0, 99));
    ASSERT_TRUE(b.start_event(0, 99));
    // The custom league ends on its 30th day, which the champ check below confirms.
    for (int d = 0; d < 30; ++d) {
        ASSERT_TRUE(a.resolve_day());
        ASSERT_TRUE(b.resolve_day());
    }
    EXPECT_EQ(a.data, b.data);
    std::set<int> goals;
    for (const Day& day : a.data.event->rounds) {
        for (const FixtureRow& g : day) {
            goals.insert(g[2]);
            goals.insert(g[3]);
            EXPECT_EQ(g[4], -1);  // a simulated league game has no penalties
        }
    }
    EXPECT_GE(*goals.begin(), 0);
    EXPECT_LE(*goals.rbegin(), 5);
    EXPECT_GE(goals.size(), 4u);
    EXPECT_GE(a.data.event->champ, 0);
}

TEST(Championship, SimulatedResultsArePinned) {
    // The seed and the day fix every draw, on every machine and with every compiler.
    Career career = Career::defaults();
    career.event = Championship::coded(3, 100, 99);
    // Home, away, home goals, away goals. A change to the number or order of the draws shows up
    // here, and would also change the coming results of a career saved with the same seed.
    const std::vector<std::vector<std::array<int, 4>>> expected = {
        {{100, 109, 0, 2}, {108, 101, 1, 2}, {102, 107, 2, 1}, {106, 103, 2, 1}, {104, 105, 3, 0}},
        {{108, 100, 1, 2}, {109, 107, 2, 2}, {106, 101, 0, 2}, {102, 105, 3, 1}, {104, 103, 3, 3}},
    };
    for (size_t d = 0; d < expected.size(); ++d) {
        ASSERT_TRUE(Championship::resolve_day(career));
        for (size_t g = 0; g < expected[d].size(); ++g) {
            const FixtureRow& row = career.event->rounds[d][g];
            EXPECT_EQ((std::array<int, 4>{row[0], row[1], row[2], row[3]}), expected[d][g]) << d << "/" << g;
        }
    }
}

TEST(Championship, StrengthComesFromTheSquadOnlyInACustomChampionship) {
    // The career comes in by value, so each call plays its own copy to the end and the caller's
    // stays at day 0.
    const auto goals_of_competitor = [](Career career) {
        int total = 0;
        while (career.event->champ < 0) {
            // The fixture and the day are read first because resolve_day fills the row and moves
            // on to the next day.
            const std::optional<FixtureRow> f = Championship::fixture(career);
            const int day = career.event->day;
            EXPECT_TRUE(Championship::resolve_day(career));
            if (!f) continue;
            for (const FixtureRow& g : career.event->rounds[day]) {
                if (g[0] == (*f)[0] && g[1] == (*f)[1])
                    total += g[0] == Championship::competitor(career) ? g[2] : g[3];
            }
        }
        return total;
    };
    Career custom = Career::defaults();
    custom.event = Championship::custom(0, 5);
    Career weak = custom;
    for (PlayerRecord& p : weak.team) p.level = 0;
    EXPECT_GT(goals_of_competitor(custom), 0);
    EXPECT_EQ(goals_of_competitor(weak), 0);

    Career coded = Career::defaults();
    coded.event = Championship::coded(3, 105, 5);  // an id ending in 5: strength 0.300
    Career coded_weak = coded;
    for (PlayerRecord& p : coded_weak.team) p.level = 0;
    EXPECT_GT(goals_of_competitor(coded), 0);
    // Equal totals, not just similar ones: in a coded championship the strength follows the team
    // id and the squad has no part.
    EXPECT_EQ(goals_of_competitor(coded), goals_of_competitor(coded_weak));
}

TEST(Championship, RewardsAndTheFinal) {
    struct Case {
        ScorePair score;
        ScorePair pens;
        bool knockout;
        int64_t reward;
        int wins;
    };
    // With the stadium at 3 a loss pays 76, a draw 40 more and a win 100 more; penalties decide
    // which one a level cup tie is.
    const Case cases[] = {
        {{1, 1}, {0, 0}, false, 116, 0},  // league draw
        {{2, 0}, {0, 0}, false, 176, 1}, {{0, 3}, {0, 0}, false, 76, 0},
        {{1, 1}, {4, 3}, true, 176, 1},  // a cup tie won on penalties is a win
        {{1, 1}, {2, 4}, true, 76, 0},
    };
    for (const Case& c : cases) {
        Club club({}, false);
        club.data.stadium = 3;
        ASSERT_TRUE(c.knockout ? club.start_event(1, 11) : club.start_event(0, 11));
        const std::optional<FixtureRow> f = club.fixture();
        ASSERT_TRUE(f);
        const int day = club.data.event->day;
        ASSERT_TRUE(club.resolve_day(c.score, c.pens));
        EXPECT_EQ(club.data.event->reward, c.reward);
        EXPECT_EQ(club.data.balance, 1200 + c.reward);
        EXPECT_EQ(club.data.games, 1);
        EXPECT_EQ(club.data.wins, c.wins);
        // The competitor's game holds what was passed, penalties included (0 and 0 in a league).
        for (const FixtureRow& g : club.data.event->rounds[day]) {
            if (g[0] != (*f)[0] || g[1] != (*f)[1]) continue;
            // Club 0 is the competitor and a passed score puts its goals first. Away, side is 1,
            // so a {0, 3} is stored with 0 in g[3] and 3 in g[2].
            const int side = g[0] == 0 ? 0 : 1;
            EXPECT_EQ(g[2 + side], c.score[0]);
            EXPECT_EQ(g[3 - side], c.score[1]);
            EXPECT_EQ(g[4 + side], c.pens[0]);
            EXPECT_EQ(g[5 - side], c.pens[1]);
        }
    }

    // Winning every tie of the custom cup: the final pays the game and the title.
    Club club({}, false);
    ASSERT_TRUE(club.start_event(1, 11));
    int64_t last = 0;
    int days = 0;
    while (club.data.event->champ < 0) {
        ASSERT_TRUE(club.fixture());
        ASSERT_TRUE(club.resolve_day({{2, 1}}, {{0, 0}}));
        last = club.data.event->reward;
        ++days;
    }
    // Sixteen entrants halve to 8, 4, 2 and 1 over four days.
    EXPECT_EQ(days, 4);
    EXPECT_EQ(club.data.event->champ, 0);
    // The last day's reward joins the 140 for a win at stadium 0 with 1200 for the cup.
    EXPECT_EQ(last, 140 + 1200);
    // cups is indexed by kind, here 1; titles is kept for the coded championships and stays unset.
    EXPECT_EQ(club.data.cups, (std::array<int, 3>{0, 1, 0}));
    EXPECT_FALSE(club.data.titles);
    EXPECT_EQ(club.data.balance, 1200 + 3 * 140 + 140 + 1200);
}

TEST(Championship, CupRoundsAndPenaltyDraws) {
    Club club({}, false);
    ASSERT_TRUE(club.start_event(1, 21));
    const std::vector<int> ids = club.data.event->ids;
    ASSERT_TRUE(club.resolve_day({{0, 0}}));  // level and no shoot-out given: penalties are drawn
    const EventRecord& e = *club.data.event;
    ASSERT_EQ(e.rounds.size(), 2u);
    ASSERT_EQ(e.rounds[1].size(), 4u);
    std::vector<int> winners;
    for (const FixtureRow& g : e.rounds[0]) {
        if (g[2] == g[3]) {
            // A drawn shoot-out ends one apart with the home side between 2 and 5, so it names a
            // winner each time.
            EXPECT_GE(g[4], 2);
            EXPECT_LE(g[4], 5);
            EXPECT_EQ(std::abs(g[5] - g[4]), 1);
        } else {
            EXPECT_EQ(g[4], -1);
        }
        winners.push_back(g[2] > g[3] || (g[2] == g[3] && g[4] > g[5]) ? g[0] : g[1]);
    }
    for (int k = 0; k < 4; ++k) {
        // Winners of ties 2k and 2k + 1 meet in tie k, so ties 4 and 5 feed tie 2, with the winner
        // of the earlier tie at home.
        EXPECT_EQ(e.rounds[1][k][0], winners[2 * k]);
        EXPECT_EQ(e.rounds[1][k][1], winners[2 * k + 1]);
    }
    EXPECT_TRUE(club.knockout());

    // Knocked out: no fixture, simulated days pay nothing and count no game.
    Club out({}, false);
    ASSERT_TRUE(out.start_event(1, 21));
    ASSERT_TRUE(out.resolve_day({{0, 2}}));
    EXPECT_FALSE(out.fixture());
    const int64_t games = out.data.games;
    const int64_t balance = out.data.balance;
    ASSERT_TRUE(out.resolve_day());
    // reward holds the pay of the day just resolved, so it has to go back to 0 instead of
    // repeating the last amount.
    EXPECT_EQ(out.data.event->reward, 0);
    EXPECT_EQ(out.data.games, games);
    EXPECT_EQ(out.data.balance, balance);

    // The fixture is a copy: changing it changes nothing stored.
    Club again({}, false);
    ASSERT_TRUE(again.start_event(1, 21));
    std::optional<FixtureRow> f = again.fixture();
    ASSERT_TRUE(f);
    (*f)[2] = 9;
    EXPECT_EQ(again.fixture()->at(2), -1);
}

TEST(Championship, GroupCrossing) {
    Club club({}, false);
    ASSERT_TRUE(club.start_event(2, 8));
    // Four teams in a group meet once each, which takes three days; the knockout phase starts
    // after them.
    for (int d = 0; d < 3; ++d) ASSERT_TRUE(club.resolve_day());
    EXPECT_TRUE(club.knockout());
    std::vector<std::vector<StandingRow>> groups;
    for (int g = 0; g < 4; ++g) groups.push_back(club.table(g));
    EXPECT_TRUE(club.table(4).empty());
    const Day& quarter = club.data.event->rounds.at(3);
    ASSERT_EQ(quarter.size(), 4u);
    const std::pair<int, int> expected[4] = {{0, 1}, {2, 3}, {1, 0}, {3, 2}};  // A1-B2, C1-D2, B1-A2, D1-C2
    for (int k = 0; k < 4; ++k) {
        // Row 0 of a group is its winner and row 1 its runner-up, so k = 2 expects the winner of B
        // against the second of A.
        EXPECT_EQ(quarter[k][0], groups[expected[k].first][0][0]);
        EXPECT_EQ(quarter[k][1], groups[expected[k].second][1][0]);
    }
    // Group tables count only the group days.
    while (club.data.event->champ < 0) ASSERT_TRUE(club.resolve_day());
    for (int g = 0; g < 4; ++g) EXPECT_EQ(club.table(g), groups[g]);
}

TEST(Championship, CategoryTwoLeagueFormats) {
    Club first({}, false);
    const int team = Club::entrants(Competitions::COL_I)[0];
    ASSERT_TRUE(first.enter(Competitions::COL_I, team));
    for (int d = 0; d < 19; ++d) {
        EXPECT_FALSE(first.knockout());
        ASSERT_TRUE(first.resolve_day());
    }
    EXPECT_TRUE(first.knockout());
    const std::vector<StandingRow> league = first.table();
    const Day& quarter = first.data.event->rounds.at(19);
    ASSERT_EQ(quarter.size(), 4u);
    // Places count from 0: first plays eighth, fourth plays fifth, second plays seventh, third
    // plays sixth.
    const std::pair<int, int> seeds[4] = {{0, 7}, {3, 4}, {1, 6}, {2, 5}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(quarter[k][0], league[seeds[k].first][0]);
        EXPECT_EQ(quarter[k][1], league[seeds[k].second][0]);
    }
    while (first.data.event->champ < 0) ASSERT_TRUE(first.resolve_day());
    EXPECT_EQ(first.data.event->rounds.size(), 22u);
    EXPECT_EQ(first.table(), league) << "the league table stops at the league phase";

    Club second({}, false);
    ASSERT_TRUE(second.enter(Competitions::COL_II, team));
    for (int d = 0; d < 19; ++d) ASSERT_TRUE(second.resolve_day());
    // table(g) answers for the pools once they are drawn, so the league order has to be rebuilt
    // from a copy.
    EventRecord league_phase = *second.data.event;
    league_phase.pools.clear();  // the league table as it stood when the pools were drawn
    const std::vector<StandingRow> table = Championship::table(league_phase);
    ASSERT_EQ(table.size(), 20u);
    // The first four ids form one pool and the last four the other: places 1, 8, 4, 5 and places
    // 2, 7, 3, 6.
    const std::vector<int> pools = {table[0][0], table[7][0], table[3][0], table[4][0],
                                    table[1][0], table[6][0], table[2][0], table[5][0]};
    EXPECT_EQ(second.data.event->pools, pools);
    EXPECT_EQ(second.group_ids(), pools);
    // All six pool days are scheduled at once, 19 + 6 = 25, since four teams meet home and away.
    EXPECT_EQ(second.data.event->rounds.size(), 25u);
    for (int g = 0; g < 2; ++g) {
        for (const StandingRow& r : second.table(g)) EXPECT_EQ(r[1], 0) << "pools start from zero";
    }
    for (int d = 19; d < 25; ++d) {
        EXPECT_FALSE(second.knockout());
        ASSERT_TRUE(second.resolve_day());
    }
    for (int g = 0; g < 2; ++g) {
        for (const StandingRow& r : second.table(g)) EXPECT_EQ(r[1], 6);
    }
    EXPECT_TRUE(second.knockout());
    const Day& final_day = second.data.event->rounds.at(25);
    ASSERT_EQ(final_day.size(), 1u);
    EXPECT_EQ(final_day[0][0], second.table(0)[0][0]);
    EXPECT_EQ(final_day[0][1], second.table(1)[0][0]);
    ASSERT_TRUE(second.resolve_day());
    EXPECT_TRUE(second.data.event->champ == final_day[0][0] || second.data.event->champ == final_day[0][1]);
    EXPECT_EQ(second.data.event->rounds.size(), 26u);
}

TEST(Championship, FirstCodedTitle) {
    Club club({}, false);
    ASSERT_TRUE(club.enter(3, 104));
    // The competitor wins 5-0 on each of its days; on a day with no fixture no score is passed.
    while (club.data.event->champ < 0)
        ASSERT_TRUE(club.resolve_day(club.fixture() ? std::optional<ScorePair>({{5, 0}}) : std::nullopt));
    EXPECT_EQ(club.data.event->champ, 104);
    EXPECT_EQ(club.data.titles, (std::map<int, int64_t>{{3, 1}}));
    EXPECT_EQ(club.data.cups, (std::array<int, 3>{0, 0, 0}));
    // Ten teams meeting home and away give 18 games, and 18 wins of 140 plus 1200 for the title
    // bring 1200 up to 4920.
    EXPECT_EQ(club.data.wins, 18);
    EXPECT_EQ(club.data.balance, 1200 + 18 * 140 + 1200);
}

// Every format, many seeds, played to the end with results from the test: every
// championship ends, every scheduled game gets a result, tables add up, coins add up, and
// the career survives a save and a load at every day.
TEST(Championship, SoakOverEveryFormat) {
    std::vector<std::pair<int, int>> formats;  // (code, -1) or (-1, kind)
    for (const int code : Competitions::COMPETITIONS) formats.emplace_back(code, -1);
    for (int kind = 0; kind < 3; ++kind) formats.emplace_back(-1, kind);
    for (const auto& [code, kind] : formats) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(testing::Message() << "code " << code << " kind " << kind << " seed " << seed);
            Club club({}, false);
            // A separate generator drives the passed scores. Adding 3 keeps the value positive for
            // the custom formats, where code is -1.
            Rng results(seed * 7919u + static_cast<uint32_t>(code + 3));
            if (code >= 0) {
                const std::span<const int> list = Club::entrants(code);
                ASSERT_TRUE(club.enter(code, list[seed % list.size()]));
            } else {
                ASSERT_TRUE(club.start_event(kind, seed));
            }
            int64_t paid = 0;
            int days = 0;
            while (club.data.event->champ < 0) {
                ASSERT_LT(days, 64) << "never ends";
                std::optional<ScorePair> score, pens;
                // About one in four of the competitor's games is left to simulation, so both ways
                // of resolving a day mix in one championship.
                if (club.fixture() && results.randi_range(0, 3) != 0) {
                    score = ScorePair{static_cast<int>(results.randi_range(0, 4)),
                                      static_cast<int>(results.randi_range(0, 4))};
                    pens = ScorePair{0, 0};
                    // A knockout tie needs a winner, so a level score gets a shoot-out of 5-3 or
                    // 5-4; a league draw keeps 0-0.
                    if (club.knockout() && (*score)[0] == (*score)[1])
                        pens = ScorePair{5, static_cast<int>(results.randi_range(3, 4))};
                }
                ASSERT_TRUE(club.resolve_day(score, pens));
                paid += club.data.event->reward;
                ++days;
                // valid_event is the check a loaded championship has to pass, so failing here
                // would mean a genuine career loses its championship on the next load.
                ASSERT_TRUE(valid_event(*club.data.event));
                const std::optional<Value> back = SaveFile::decode(SaveFile::encode(club.data.to_value()));
                ASSERT_TRUE(back);
                ASSERT_EQ(Career::merged(*back), club.data);
            }
            const EventRecord& e = *club.data.event;
            EXPECT_EQ(days, static_cast<int>(e.rounds.size()));
            EXPECT_NE(std::find(e.ids.begin(), e.ids.end(), e.champ), e.ids.end());
            EXPECT_EQ(club.data.balance, 1200 + paid);
            std::map<int, int> scheduled;
            for (const Day& day : e.rounds) {
                for (const FixtureRow& g : day) {
                    EXPECT_GE(g[2], 0);
                    EXPECT_GE(g[3], 0);
                    ++scheduled[g[0]];
                    ++scheduled[g[1]];
                }
            }
            // group_ids is empty without groups, which gives one table; 16 ids give 4 tables and
            // the 8 pool ids give 2.
            const int groups = std::max<int>(1, static_cast<int>(club.group_ids().size() / 4));
            for (int g = 0; g < groups; ++g) {
                const std::vector<StandingRow> t = club.table(g);
                int for_goals = 0, against = 0;
                for (const StandingRow& r : t) {
                    EXPECT_EQ(r[2] + r[3] + r[4], r[1]);
                    EXPECT_EQ(r[7], 3 * r[2] + r[3]);
                    for_goals += r[5];
                    against += r[6];
                }
                EXPECT_EQ(for_goals, against);
                if (club.group_ids().empty() && code != Competitions::COL_I) {
                    // A league or the cup: the table holds every scheduled game.
                    for (const StandingRow& r : t) EXPECT_EQ(r[1], scheduled[r[0]]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace zarvo
