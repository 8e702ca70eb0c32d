/*
 * Runs a championship from its draw to its champion, as operations on an EventRecord and the
 * Career around it. Two makers, coded and custom, build the first phase's schedule. From then on
 * resolve_day fills in one day's results, moves the day on and lets advance append the next phase
 * or name the champion, drawing on the standings that table computes from the stored results.
 * Nothing is cached: tables, groups and the knockout state are derived from the record on each
 * call. valid_event checks a loaded record by sending its stored results through the same advance,
 * so a change to how phases follow one another also changes which saved championships are
 * accepted.
 */
#include "club/championship.h"

#include <algorithm>
#include <span>

#include "club/competitions.h"
#include "base/random.h"

namespace zarvo {
namespace {

constexpr int LEAGUE_DAYS = 19;  // the all-play-all phase of the category-2 leagues
// Six pool days follow the 19 league days, since four teams meeting home and away need 2 x 3 days:
// 19 + 6 = 25. The schedule made in advance has to match this sum.
constexpr int POOL_END = 25;     // the end of their two pools

bool two_phase(const EventRecord& e) {
    return e.code && (*e.code == Competitions::COL_I || *e.code == Competitions::COL_II);
}

// A record is playable while it has no champion and its day still indexes rounds; callers rely on
// this before they read rounds[day].
bool running(const EventRecord& e) {
    return e.champ < 0 && e.day >= 0 && static_cast<size_t>(e.day) < e.rounds.size();
}

// Keeps a given result within the 99 that valid_event accepts, so a day resolved here can be
// loaded again.
int clamp_goals(int g) {
    return std::clamp(g, 0, 99);
}

// The number of five draws below the side's strength.
int simulated_goals(Rng& rng, double strength) {
    // With strength 0.38 the five draws give 5 x 0.38 = 1.9 goals on average, and never more than
    // 5. The five draws are made whatever the outcome, so a simulated side uses up the same number
    // each time.
    int goals = 0;
    for (int i = 0; i < 5; ++i) goals += rng.randf_below_one() < strength ? 1 : 0;
    return goals;
}

// The home team when it scored more, or as many with more penalties; else the away team.
int winner_of(const FixtureRow& game) {
    // Level goals with both penalties still at -1 fail both tests and yield the away team. That
    // answer has no meaning for a drawn league game, so callers settle draws themselves or make
    // sure that a knockout tie has unequal penalties.
    const bool home_wins = game[2] > game[3] || (game[2] == game[3] && game[4] > game[5]);
    return home_wins ? game[0] : game[1];
}

// The schedule of the first phase, as the start of the championship made it.
std::vector<Day> first_phase(const EventRecord& e) {
    if (e.code) {
        // The seed has no part in a coded schedule, so 0 will do here. A missing entry becomes -1,
        // and if coded refuses it the empty schedule makes the replay fail.
        const std::optional<EventRecord> start = Championship::coded(*e.code, e.entry.value_or(-1), 0);
        return start ? start->rounds : std::vector<Day>{};
    }
    // Custom schedules are rebuilt from the stored order of ids, without repeating the shuffle, so
    // a replay doesn't depend on the seed.
    if (e.kind == 0) return Competitions::schedule(e.ids, true);
    if (e.kind == 1) return {Competitions::bracket(e.ids)};
    return Competitions::group_rounds(e.ids, false);
}

// Compares pairings only, home and away order included; results are left out because a rebuilt day
// still has none.
bool same_games(const Day& a, const Day& b) {
    if (a.size() != b.size()) return false;
    for (size_t g = 0; g < a.size(); ++g) {
        if (a[g][0] != b[g][0] || a[g][1] != b[g][1]) return false;
    }
    return true;
}

// After day e.day - 1 was resolved: appends the next phase or decides the champion.
void advance(EventRecord& e, bool ko, const std::vector<int>& winners) {
    // The order of the branches matters. Knockout days come first, and `ko` was taken before the
    // day moved on, so it describes the day just played, while e.day now counts the resolved days.
    // A day with a single winner was the final.
    if (ko && winners.size() == 1) {
        e.champ = winners[0];
    } else if (ko) {
        e.rounds.push_back(Competitions::bracket(winners));
    } else if (two_phase(e) && e.day == LEAGUE_DAYS) {
        const std::vector<StandingRow> league = Championship::table(e);
        std::vector<int> seeds;
        // Places count from 0, so the list reads 1st, 8th, 4th, 5th, 2nd, 7th, 3rd, 6th. Cut into
        // fours for the pools, it puts 1st, 8th, 4th and 5th in one and 2nd, 7th, 3rd and 6th in
        // the other, which keeps the top two apart.
        for (const int place : {0, 7, 3, 4, 1, 6, 2, 5}) seeds.push_back(league[place][0]);
        if (e.code == Competitions::COL_I) {
            e.rounds.push_back(Competitions::bracket(seeds));
        } else {
            // Set only after the league table was read above: once pools is filled, table counts
            // the pool days instead of the league.
            e.pools = seeds;
            const std::vector<Day> pool_days = Competitions::group_rounds(seeds, true);
            e.rounds.insert(e.rounds.end(), pool_days.begin(), pool_days.end());
        }
    } else if (two_phase(e) && e.day == POOL_END) {
        const std::vector<int> final_pair = {Championship::table(e, 0)[0][0],
                                             Championship::table(e, 1)[0][0]};
        e.rounds.push_back(Competitions::bracket(final_pair));
    } else if (!two_phase(e) && e.kind == 0 && static_cast<size_t>(e.day) == e.rounds.size()) {
        // A plain league has no later phase, so the head of its table after the last day is the
        // champion.
        e.champ = Championship::table(e)[0][0];
    } else if (e.kind == 2 && e.day == Championship::group_days(e)) {
        const int groups = static_cast<int>(Championship::group_ids(e).size() / 4);
        std::vector<std::vector<StandingRow>> tables;
        for (int g = 0; g < groups; ++g) tables.push_back(Championship::table(e, g));
        std::vector<int> crossing;
        // Even groups go first, then odd ones, and g ^ 1 is the neighbour: 0 with 1, 2 with 3.
        // Four groups give winner 0, runner-up 1, winner 2, runner-up 3, winner 1, runner-up 0,
        // winner 3, runner-up 2, so the two teams of one group land in different halves of the
        // list. The number of groups must be even, or g ^ 1 would index past the tables.
        for (int parity = 0; parity < 2; ++parity) {
            for (int g = parity; g < groups; g += 2) {
                crossing.push_back(tables[g][0][0]);
                crossing.push_back(tables[g ^ 1][1][0]);
            }
        }
        e.rounds.push_back(Competitions::bracket(crossing));
    }
}

}  // namespace

std::optional<EventRecord> Championship::coded(int code, int team, uint32_t seed) {
    const std::span<const int> list = Competitions::entrants(code);
    if (std::find(list.begin(), list.end(), team) == list.end()) return std::nullopt;
    EventRecord e;
    e.kind = Competitions::kind_of(code);
    e.code = code;
    e.entry = team;
    e.ids.assign(list.begin(), list.end());
    if (code < 3) {
        // Code 0 plays its groups once, codes 1 and 2 home and away. group_days must give the
        // matching 3 and 6, because it decides when the knockout starts.
        e.rounds = Competitions::group_rounds(e.ids, code != 0);
    } else {
        e.rounds = Competitions::schedule(e.ids, code != Competitions::COL_I && code != Competitions::COL_II);
    }
    e.seed = seed;
    return e;
}

EventRecord Championship::custom(int kind, int64_t seed) {
    EventRecord e;
    e.kind = kind == 0 || kind == 1 ? kind : 2;
    e.seed = seed;
    for (int i = 0; i < 16; ++i) e.ids.push_back(i);
    Rng rng(static_cast<uint64_t>(seed));
    // Shuffles from the last place down, swapping with a drawn place no later than it. The same
    // seed gives the same order, which then fixes the schedule, the groups and the last tie-break.
    for (int i = 15; i >= 1; --i) std::swap(e.ids[i], e.ids[static_cast<size_t>(rng.randi_range(0, i))]);
    if (e.kind == 0) {
        e.rounds = Competitions::schedule(e.ids, true);
    } else if (e.kind == 1) {
        e.rounds = {Competitions::bracket(e.ids)};
    } else {
        e.rounds = Competitions::group_rounds(e.ids, false);
    }
    return e;
}

int Championship::competitor(const Career& career) {
    return career.event && career.event->entry ? *career.event->entry : career.club;
}

int Championship::group_days(const EventRecord& e) {
    return e.code && (*e.code == 1 || *e.code == 2) ? 6 : 3;
}

std::vector<int> Championship::group_ids(const EventRecord& e) {
    // Pools take precedence, because a league that has reached them still keeps its full entrant
    // list in ids.
    if (!e.pools.empty()) return e.pools;
    if (e.kind == 2) return e.ids;
    return {};
}

std::vector<StandingRow> Championship::table(const EventRecord& e, int group) {
    std::vector<int> teams = group_ids(e);
    if (teams.empty()) {
        teams = e.ids;
    } else {
        // The whole four must fit: with 16 teams group 3 ends at 3 x 4 + 4 = 16 and is accepted,
        // group 4 would need 20 and gives an empty table.
        if (group < 0 || static_cast<size_t>(group) * 4 + 4 > teams.size()) return {};
        teams = std::vector<int>(teams.begin() + group * 4, teams.begin() + group * 4 + 4);
    }
    const bool pools = !e.pools.empty();
    const int start = pools ? LEAGUE_DAYS : 0;
    const int end = pools ? POOL_END
                          : (e.kind == 2 ? group_days(e)
                                         : (two_phase(e) ? LEAGUE_DAYS : static_cast<int>(e.rounds.size())));
    // Stops at the current day, so the -1 results of unplayed games are never counted, and at the
    // end of the phase, so knockout games don't touch the table.
    const int last = std::min({e.day, end, static_cast<int>(e.rounds.size())});

    std::vector<StandingRow> rows;
    for (const int id : teams) rows.push_back({id, 0, 0, 0, 0, 0, 0, 0, 0});
    const auto row_of = [&](int id) -> StandingRow* {
        for (StandingRow& r : rows) {
            if (r[0] == id) return &r;
        }
        return nullptr;
    };
    std::vector<const FixtureRow*> noted;
    for (int d = start; d < last; ++d) {
        for (const FixtureRow& game : e.rounds[d]) {
            StandingRow* home = row_of(game[0]);
            StandingRow* away = row_of(game[1]);
            // Skips games of other groups, where one or both teams have no row here.
            if (!home || !away) continue;
            noted.push_back(&game);
            const auto count = [](StandingRow& r, int a, int b) {
                r[1] += 1;
                r[a > b ? 2 : (a == b ? 3 : 4)] += 1;
                r[5] += a;
                r[6] += b;
                r[7] += a > b ? 3 : (a == b ? 1 : 0);
            };
            count(*home, game[2], game[3]);
            count(*away, game[3], game[2]);
        }
    }
    // Head-to-head needs a second pass, since who is level is known only once the totals are
    // complete. Only games between teams equal in points, goals for and goals against count; with
    // three such teams the points of their mutual games add up. The lookups can't fail, as `noted`
    // holds only games whose two teams have rows.
    for (const FixtureRow* game : noted) {
        StandingRow& home = *row_of((*game)[0]);
        StandingRow& away = *row_of((*game)[1]);
        if (home[7] != away[7] || home[5] != away[5] || home[6] != away[6]) continue;
        const int hg = (*game)[2];
        const int ag = (*game)[3];
        home[8] += hg > ag ? 3 : (hg == ag ? 1 : 0);
        away[8] += ag > hg ? 3 : (hg == ag ? 1 : 0);
    }
    // Points, goal difference, goals for, head-to-head; the list order settles the rest.
    std::stable_sort(rows.begin(), rows.end(), [](const StandingRow& a, const StandingRow& b) {
        if (a[7] != b[7]) return a[7] > b[7];
        if (a[5] - a[6] != b[5] - b[6]) return a[5] - a[6] > b[5] - b[6];
        if (a[5] != b[5]) return a[5] > b[5];
        return a[8] > b[8];
    });
    return rows;
}

bool Championship::knockout(const EventRecord& e) {
    // An absent code compares unequal to both constants, so custom championships fall through to
    // the checks on kind.
    if (e.code == Competitions::COL_I) return e.day >= LEAGUE_DAYS;
    if (e.code == Competitions::COL_II) return e.day >= POOL_END;
    if (e.kind == 1) return true;
    if (e.kind == 2) return e.day >= group_days(e);
    return false;
}

std::optional<FixtureRow> Championship::fixture(const Career& career) {
    if (!career.event || !running(*career.event)) return std::nullopt;
    const int team = competitor(career);
    for (const FixtureRow& game : career.event->rounds[career.event->day]) {
        if (game[0] == team || game[1] == team) return game;
    }
    return std::nullopt;
}

bool Championship::resolve_day(Career& career, std::optional<ScorePair> score,
                               std::optional<ScorePair> pens) {
    if (!career.event || !running(*career.event)) return false;
    EventRecord& e = *career.event;
    const int team = competitor(career);
    const bool custom = !e.code;
    // The generator depends only on the championship's seed and the day, so a day resolved again
    // from the same saved state with the same input comes out the same. A given score skips that
    // game's goal draws and so shifts those of the games after it.
    Rng rng(static_cast<uint64_t>(e.seed) + static_cast<uint64_t>(e.day));
    const bool ko = knockout(e);

    double squad_strength = 0;
    // Only the first eleven places count. Eleven players of level 80 give 880 / 2300, about 0.38,
    // against 0.3 to 0.372 for the other teams.
    for (size_t i = 0; i < career.team.size() && i < 11; ++i) squad_strength += career.team[i].level / 2300.0;

    int64_t gain = 0;
    std::vector<int> winners;
    for (FixtureRow& game : e.rounds[e.day]) {
        // 0 when the competitor is at home, 1 when away, -1 when it isn't in this game. Scores
        // arrive with the competitor first, so 2 + side is its own column and 3 - side the
        // opponent's: playing away, its goals go to column 3 and the others to column 2.
        const int side = game[0] == team ? 0 : (game[1] == team ? 1 : -1);
        if (side >= 0 && score) {
            game[2 + side] = clamp_goals((*score)[0]);
            game[3 - side] = clamp_goals((*score)[1]);
            if (pens) {
                game[4 + side] = clamp_goals((*pens)[0]);
                game[5 - side] = clamp_goals((*pens)[1]);
            }
        } else {
            for (int s = 0; s < 2; ++s) {
                const double strength =
                    custom && side == s ? squad_strength : 0.3 + 0.018 * (((game[s] % 5) + 5) % 5);
                game[2 + s] = simulated_goals(rng, strength);
            }
        }
        // Covers a simulated tie, a given draw without penalties, where both are still -1, and
        // given penalties that are level. The new pair differs by exactly one, 4 against 3 or 5
        // for instance, so winner_of has a real winner to find.
        if (ko && game[2] == game[3] && game[4] == game[5]) {
            game[4] = static_cast<int>(rng.randi_range(2, 5));
            game[5] = rng.randf_below_one() < 0.5 ? game[4] + 1 : game[4] - 1;
        }
        const int winner = winner_of(game);
        // Kept in the order of the games, because the next bracket is built from this order.
        winners.push_back(winner);
        if (side >= 0) {
            // Tested before the win, as winner_of names the away team for a drawn league game.
            const bool draw = game[2] == game[3] && !ko;
            const bool won = !draw && winner == team;
            // A win with a stadium of level 2 pays 140 + 2 x 12 = 164 coins; winning the title
            // that day adds 1200 for 1364.
            gain += (draw ? DRAW : (won ? WIN : LOSS)) + STADIUM_BONUS * career.stadium;
            career.games += 1;
            career.wins += won ? 1 : 0;
        }
    }
    e.day += 1;
    advance(e, ko, winners);

    if (e.champ >= 0 && e.champ == team) {
        if (custom) {
            // Custom titles are counted by kind, coded ones by competition code.
            career.cups[e.kind] += 1;
        } else {
            if (!career.titles) career.titles.emplace();
            (*career.titles)[*e.code] += 1;
        }
        gain += TITLE;
    }
    // Stored even when it is 0, on a day the competitor didn't play, so the reward is always that
    // of the last resolved day.
    e.reward = gain;
    career.balance += gain;
    return true;
}

namespace {

bool replays(const EventRecord& e) {
    EventRecord r = e;
    r.rounds = first_phase(e);
    r.day = 0;
    r.champ = -1;
    r.pools.clear();
    // Before the stored results of a day are copied in, its pairings must match those rebuilt so
    // far, and no champion may have been found earlier. r.day equals d when knockout is asked, as
    // it did when the day was resolved.
    for (int d = 0; d < e.day; ++d) {
        if (r.champ >= 0 || static_cast<size_t>(d) >= r.rounds.size() ||
            !same_games(r.rounds[d], e.rounds[d])) {
            return false;
        }
        r.rounds[d] = e.rounds[d];
        const bool ko = Championship::knockout(r);
        std::vector<int> winners;
        for (const FixtureRow& game : r.rounds[d]) {
            if (ko && game[2] == game[3] && game[4] == game[5]) return false;  // a tie always has a winner
            winners.push_back(winner_of(game));
        }
        r.day = d + 1;
        advance(r, ko, winners);
    }
    // An unequal number of days is refused here, so the loop below can index both schedules.
    if (r.champ != e.champ || r.pools != e.pools || r.rounds.size() != e.rounds.size()) return false;
    for (size_t d = static_cast<size_t>(e.day); d < e.rounds.size(); ++d) {
        if (!same_games(r.rounds[d], e.rounds[d])) return false;
    }
    return true;
}

}  // namespace

bool valid_event(const EventRecord& e) {
    // The shape of the record first, then its course: replaying the stored results from the
    // first phase must rebuild every later phase, the pools and the champion.
    if (e.kind < 0 || e.kind > 2) return false;
    if (e.code) {
        if (!Competitions::known(*e.code) || e.kind != Competitions::kind_of(*e.code)) return false;
        const std::span<const int> list = Competitions::entrants(*e.code);
        if (!std::equal(e.ids.begin(), e.ids.end(), list.begin(), list.end())) return false;
        if (!e.entry || std::find(e.ids.begin(), e.ids.end(), *e.entry) == e.ids.end()) return false;
    } else {
        if (e.entry) return false;
        std::vector<int> sorted = e.ids;
        std::sort(sorted.begin(), sorted.end());
        // The size is tested before sorted[i] is read, so a shorter list is refused without
        // reading past its end. What passes is a permutation of 0..15.
        for (int i = 0; i < 16; ++i) {
            if (sorted.size() != 16 || sorted[i] != i) return false;
        }
    }
    const auto entrant = [&](int id) { return std::find(e.ids.begin(), e.ids.end(), id) != e.ids.end(); };
    if (e.rounds.empty() || e.rounds.size() > Career::MAX_DAYS) return false;
    if (e.day < 0 || static_cast<size_t>(e.day) > e.rounds.size()) return false;
    // Without a champion there must be a day left to play; with one it must be an entrant, which
    // also refuses values below -1.
    if (e.champ == -1 ? static_cast<size_t>(e.day) >= e.rounds.size() : !entrant(e.champ)) return false;
    for (size_t d = 0; d < e.rounds.size(); ++d) {
        const Day& day = e.rounds[d];
        if (day.empty() || day.size() > Career::MAX_GAMES) return false;
        const bool resolved = d < static_cast<size_t>(e.day);
        for (const FixtureRow& row : day) {
            if (row[0] == row[1] || !entrant(row[0]) || !entrant(row[1])) return false;
            for (int k = 2; k < 6; ++k) {
                if (row[k] < -1 || row[k] > 99) return false;
            }
            // A resolved game needs both goals, while its penalties may stay -1; an unresolved one
            // must have all four results at -1.
            if (resolved ? (row[2] < 0 || row[3] < 0)
                         : (row[2] != -1 || row[3] != -1 || row[4] != -1 || row[5] != -1)) {
                return false;
            }
        }
    }
    if (e.seed < 0 || e.reward < 0 || e.reward > Career::MAX_COINS) return false;
    if (!e.pools.empty()) {
        if (e.code != Competitions::COL_II || e.pools.size() != 8) return false;
        for (size_t i = 0; i < e.pools.size(); ++i) {
            if (!entrant(e.pools[i]) || std::count(e.pools.begin(), e.pools.end(), e.pools[i]) != 1)
                return false;
        }
    }
    // Comes last because the replay indexes rounds up to e.day and builds schedules from ids,
    // which the checks above have confirmed.
    return replays(e);
}

}  // namespace zarvo
