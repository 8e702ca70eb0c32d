/*
 * Checks how fixtures are built and how a club enters a competition, from plain id lists up to a
 * running event. The early tests call the static builders with made-up ids and look only at the
 * shape of the resulting days. The later ones drive a Club and read the event it stores, where
 * each successful entry or start replaces the previous event. A save stub with a counter lets the
 * last test tie those calls to save attempts.
 */
#include "club/competitions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "club/club.h"
#include "club/football_data.h"

namespace zarvo {
namespace {

using Game = std::pair<int, int>;

// Reduces each row to its two team ids so schedules compare with plain literals. On the way it
// checks that slots 2 to 5 are still -1 in a new fixture. EXPECT is needed here because ASSERT
// macros return without a value and so can't be used in a function that returns one.
std::vector<std::vector<Game>> pairs(const std::vector<Day>& days) {
    std::vector<std::vector<Game>> out;
    for (const Day& day : days) {
        std::vector<Game> games;
        for (const FixtureRow& row : day) {
            games.emplace_back(row[0], row[1]);
            for (int k = 2; k < 6; ++k) EXPECT_EQ(row[k], -1);
        }
        out.push_back(games);
    }
    return out;
}

TEST(Competitions, ScheduleOfFour) {
    // The ids differ from the positions 0 to 3, so a schedule that returned indexes instead of ids
    // would fail.
    enum { W = 10, X = 11, Y = 12, Z = 13 };
    const std::vector<int> ids = {W, X, Y, Z};
    const std::vector<std::vector<Game>> single = {{{W, Z}, {Y, X}}, {{Y, W}, {Z, X}}, {{W, X}, {Z, Y}}};
    EXPECT_EQ(pairs(Competitions::schedule(ids, false)), single);
    // The second leg repeats the first in the same day order with each pair swapped: W-Z on day
    // one comes back as Z-W on day four.
    std::vector<std::vector<Game>> twice = single;
    twice.push_back({{Z, W}, {X, Y}});
    twice.push_back({{W, Y}, {X, Z}});
    twice.push_back({{X, W}, {Y, Z}});
    EXPECT_EQ(pairs(Competitions::schedule(ids, true)), twice);
    // An odd number of teams gives an empty schedule.
    EXPECT_TRUE(Competitions::schedule(std::vector<int>{1, 2, 3}, false).empty());
}

TEST(Competitions, EveryPairMeetsOnceAndEveryTeamPlaysEveryDay) {
    for (const auto& [n, twice] :
         std::vector<std::pair<int, bool>>{{16, true}, {20, false}, {30, true}, {10, true}}) {
        SCOPED_TRACE(n);
        std::vector<int> ids;
        for (int i = 0; i < n; ++i) ids.push_back(1000 + 7 * i);
        const std::vector<Day> days = Competitions::schedule(ids, twice);
        // Each leg takes n - 1 days: 16 teams over two legs need 30, 20 teams over one leg need
        // 19.
        ASSERT_EQ(days.size(), static_cast<size_t>((twice ? 2 : 1) * (n - 1)));
        std::set<Game> seen;
        for (const Day& day : days) {
            ASSERT_EQ(day.size(), static_cast<size_t>(n / 2));
            // With n / 2 games in the day and no id inserted twice, n different teams play.
            std::set<int> playing;
            for (const FixtureRow& row : day) {
                EXPECT_TRUE(playing.insert(row[0]).second);
                EXPECT_TRUE(playing.insert(row[1]).second);
                // Over two legs the order counts, so A-B and B-A are separate entries. Over one
                // leg the pair is sorted, so a reversed rematch collides with the first meeting.
                // For 16 teams that makes 240 ordered pairs, for 20 teams 190 unordered ones.
                const Game key =
                    twice ? Game(row[0], row[1]) : Game(std::min(row[0], row[1]), std::max(row[0], row[1]));
                EXPECT_TRUE(seen.insert(key).second);
            }
        }
        EXPECT_EQ(seen.size(), static_cast<size_t>(twice ? n * (n - 1) : n * (n - 1) / 2));
    }
}

TEST(Competitions, GroupRoundsAndBracket) {
    std::vector<int> ids;
    // Ids equal their positions, so id / 4 gives the group: ids 8 to 11 form group 2, whose games
    // are rows 4 and 5.
    for (int i = 0; i < 32; ++i) ids.push_back(i);
    const std::vector<Day> single = Competitions::group_rounds(std::span<const int>(ids).first(16), false);
    ASSERT_EQ(single.size(), 3u);
    for (const Day& day : single) EXPECT_EQ(day.size(), 8u);
    const std::vector<Day> twice = Competitions::group_rounds(ids, true);
    ASSERT_EQ(twice.size(), 6u);
    for (const Day& day : twice) {
        ASSERT_EQ(day.size(), 16u);
        for (size_t g = 0; g < 16; ++g) {
            // Two games per group, group A first; both teams of a game share the group.
            EXPECT_EQ(day[g][0] / 4, static_cast<int>(g / 2));
            EXPECT_EQ(day[g][1] / 4, static_cast<int>(g / 2));
        }
    }
    const Day cup = Competitions::bracket(std::span<const int>(ids).first(16));
    ASSERT_EQ(cup.size(), 8u);
    // Neighbours in the list meet, so game 3 is 6 against 7.
    for (int g = 0; g < 8; ++g) {
        EXPECT_EQ(cup[g][0], 2 * g);
        EXPECT_EQ(cup[g][1], 2 * g + 1);
    }
}

TEST(Competitions, CatalogueTitlesEntrantsAndDays) {
    EXPECT_EQ(Competitions::title(0), Competitions::INTERNATIONAL[0]);
    EXPECT_EQ(Competitions::title(3), Competitions::INTERNATIONAL[3]);
    EXPECT_EQ(Competitions::title(4), "Liga de Colombia I");
    EXPECT_EQ(Competitions::title(19), "Liga de Colombia II");
    EXPECT_EQ(Competitions::title(5), "Liga de Argentina");
    EXPECT_EQ(Competitions::title(18), "Liga de El Salvador");
    EXPECT_EQ(Competitions::title(20), "");
    EXPECT_TRUE(Competitions::entrants(-1).empty());

    // code -> entrants, days of the first phase
    const std::map<int, std::pair<int, int>> expected = {
        {0, {16, 3}},   {1, {32, 6}},   {2, {32, 6}},   {3, {10, 18}},  {4, {20, 19}},
        {19, {20, 19}}, {5, {30, 58}},  {6, {20, 38}},  {7, {16, 30}},  {8, {16, 30}},
        {9, {18, 34}},  {10, {16, 30}}, {11, {12, 22}}, {12, {16, 30}}, {13, {14, 26}},
        {14, {18, 34}}, {15, {10, 18}}, {16, {12, 22}}, {17, {12, 22}}, {18, {12, 22}},
    };
    Club club({}, false);
    // The set drops duplicates, so its size proves twenty different codes. The lookup with at()
    // below throws for a code that the table lacks.
    std::set<int> codes(Competitions::COMPETITIONS.begin(), Competitions::COMPETITIONS.end());
    EXPECT_EQ(codes.size(), 20u);
    for (const int code : Competitions::COMPETITIONS) {
        SCOPED_TRACE(code);
        const std::span<const int> list = Club::entrants(code);
        ASSERT_EQ(static_cast<int>(list.size()), expected.at(code).first);
        ASSERT_TRUE(club.enter(code, list.back()));
        const EventRecord& e = *club.data.event;
        EXPECT_EQ(static_cast<int>(e.rounds.size()), expected.at(code).second);
        EXPECT_EQ(e.kind, code < 3 ? 2 : 0);
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(e.entry, list.back());
        // The four-iterator form also compares lengths, so the event must hold the entrants
        // complete and in catalogue order.
        EXPECT_TRUE(std::equal(e.ids.begin(), e.ids.end(), list.begin(), list.end()));
        EXPECT_EQ(e.day, 0);
        EXPECT_EQ(e.champ, -1);
        EXPECT_EQ(e.reward, 0);
        EXPECT_EQ(club.competitor(), list.back());
        EXPECT_TRUE(valid_event(e));
    }
    const std::span<const int> qualifiers = Club::entrants(3);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(qualifiers[i], 100 + i);
    // Begin and end come from separate calls, which works only while entrants returns a view of
    // the same storage each time.
    EXPECT_TRUE(std::equal(Club::entrants(Competitions::COL_I).begin(),
                           Club::entrants(Competitions::COL_I).end(), Atlas::groups(2).begin(),
                           Atlas::groups(2).end()));
}

// Counts saves without touching any file.
struct CountingIo : PosixSaveIo {
    // Not owned: the counter must outlive the Club that holds this object, so the test declares it
    // first.
    int* saves;
    explicit CountingIo(int* counter) : saves(counter) {}
    bool exists(const std::filesystem::path&) override { return false; }
    bool open(const std::filesystem::path&) override {
        // Counts the attempt and then reports failure, so the entries below succeed even though no
        // save can be opened.
        ++*saves;
        return false;
    }
};

TEST(Competitions, EnterAndStart) {
    int saves = 0;
    Club club("career", true, std::make_unique<CountingIo>(&saves), [](std::string_view) {});
    EXPECT_EQ(club.competitor(), 0);
    // A copy of the generator, whose next number matches the club's only if the refused entries
    // drew nothing.
    Rng before = club.rng;
    EXPECT_FALSE(club.enter(3, 110));  // not among the first ten national teams
    EXPECT_FALSE(club.enter(25, 100));
    EXPECT_FALSE(club.data.event.has_value());
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(club.rng.next_u32(), before.next_u32()) << "a refused entry draws no seed";
    EXPECT_TRUE(club.enter(3, 100));
    EXPECT_EQ(club.data.event->kind, 0);
    EXPECT_EQ(club.data.event->rounds.size(), 18u);
    EXPECT_EQ(club.competitor(), 100);
    EXPECT_GE(club.data.event->seed, 0);
    EXPECT_LE(club.data.event->seed, 0xFFFFFFFFLL);
    EXPECT_EQ(saves, 1);

    ASSERT_TRUE(club.start_event(1, 7));
    // Copied, because the next start replaces the event and a reference could not show that the
    // same seed reproduces it.
    const EventRecord first = *club.data.event;
    ASSERT_TRUE(club.start_event(1, 7));
    EXPECT_EQ(*club.data.event, first);
    // The draw is fixed by the seed on every machine.
    EXPECT_EQ(first.ids, (std::vector<int>{14, 6, 2, 0, 3, 10, 15, 13, 1, 11, 4, 8, 9, 7, 12, 5}));
    ASSERT_EQ(first.rounds.size(), 1u);
    EXPECT_EQ(first.rounds[0].size(), 8u);
    EXPECT_EQ(first.rounds[0][0][0], 14);
    EXPECT_EQ(first.rounds[0][0][1], 6);
    // The start has cleared the code and entry left by the earlier enter, so competitor falls back
    // from 100 to 0.
    EXPECT_FALSE(first.code || first.entry);
    EXPECT_EQ(first.seed, 7);
    EXPECT_EQ(club.competitor(), 0);

    // No seed is passed, so only facts that hold for any draw are checked: 16 teams over two legs
    // give 30 rounds, and id 0 takes part.
    ASSERT_TRUE(club.start_event(0));
    const EventRecord& league = *club.data.event;
    EXPECT_EQ(league.rounds.size(), 30u);
    EXPECT_EQ(league.rounds[0].size(), 8u);
    EXPECT_NE(std::find(league.ids.begin(), league.ids.end(), 0), league.ids.end());
    EXPECT_EQ(club.name_of(0), "Atlético Río");
    ASSERT_TRUE(club.start_event(2, 3));
    EXPECT_EQ(club.data.event->rounds.size(), 3u);
    ASSERT_TRUE(club.start_event(9, 3));  // an unknown kind is the group tournament
    EXPECT_EQ(club.data.event->kind, 2);
    // One accepted entry plus five starts; the repeated start with the same seed counts too.
    EXPECT_EQ(saves, 6);
}

}  // namespace
}  // namespace zarvo
