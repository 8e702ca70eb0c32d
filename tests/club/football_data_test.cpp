/*
 * Checks the table of teams, rosters, cups and kits as plain data, so an edit that upsets a count
 * or a line-up fails here first. The group and cup tests tie lists of ids to rows, and the roster
 * test walks each row with its players and kits. The last test compares the committed table with a
 * fresh run of the generator. The tests share no state and need no order between them.
 */
#include "club/football_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "club/squads.h"
#include "../base/generated_table.h"

namespace zarvo {
namespace {

// Counts UTF-8 characters by skipping continuation bytes, the ones of the form 10xxxxxx: "Río" is
// 4 bytes, the second byte of its "í" is skipped, and 3 remain. The length limits below are
// therefore in characters, and accents do not use them up.
size_t code_points(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

TEST(FootballData, GroupsCoverEveryRowOnceWithItsCategory) {
    // Indexed by category. The counts add up to 274; without the 16 of category 0, which have no
    // rows, that is the 258 checked below.
    const int sizes[Atlas::CATEGORIES] = {16, 16, 20, 30, 20, 16, 16, 18, 16, 12, 16, 14, 18, 10, 12, 12, 12};
    std::set<int> seen;
    for (int c = 0; c < Atlas::CATEGORIES; ++c) {
        ASSERT_EQ(static_cast<int>(Atlas::groups(c).size()), sizes[c]) << c;
        if (c == 0) continue;
        for (const int id : Atlas::groups(c)) {
            EXPECT_TRUE(seen.insert(id).second) << id;
            const TeamRow* row = Atlas::teams(id);
            ASSERT_NE(row, nullptr) << id;
            EXPECT_EQ(row->category, c) << id;
            if (c >= 2) {
                EXPECT_GE(id, 1003);
                EXPECT_LE(id, 133480);
            }
        }
    }
    EXPECT_EQ(seen.size(), 258u);
    EXPECT_EQ(Atlas::rows().size(), 258u);
    for (const TeamRow& row : Atlas::rows()) EXPECT_TRUE(seen.count(row.id)) << row.id;
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(Atlas::groups(0)[i], i);
        EXPECT_EQ(Atlas::groups(1)[i], 100 + i);
        EXPECT_EQ(Atlas::teams(i), nullptr);
    }
    EXPECT_TRUE(Atlas::groups(17).empty());
    EXPECT_TRUE(Atlas::groups(-1).empty());
}

TEST(FootballData, Cups) {
    const std::span<const int> nations = Atlas::cups(0);
    const int expected[16] = {102, 105, 107, 114, 110, 104, 106, 113, 115, 103, 112, 109, 101, 100, 108, 111};
    ASSERT_EQ(nations.size(), 16u);
    // This form of equal reads as many expected values as there are nations, so the size has to be
    // asserted first. The order counts, not just the set.
    EXPECT_TRUE(std::equal(nations.begin(), nations.end(), expected));
    // Per category: how many clubs of it each club cup takes.
    const std::map<int, int> first = {{2, 4}, {3, 6}, {4, 6}, {6, 3},  {7, 3},
                                      {5, 2}, {8, 2}, {9, 2}, {10, 2}, {11, 2}};
    const std::map<int, int> second = {{4, 7}, {3, 6}, {5, 3}, {8, 3}, {11, 3},
                                       {2, 2}, {6, 2}, {7, 2}, {9, 2}, {10, 2}};
    // Declared outside the loop over the cups, so a club fails both when one cup repeats it and
    // when the two cups share it.
    std::set<int> all;
    for (int cup = 1; cup <= 2; ++cup) {
        ASSERT_EQ(Atlas::cups(cup).size(), 32u);
        std::map<int, int> count;
        for (const int id : Atlas::cups(cup)) {
            ASSERT_NE(Atlas::teams(id), nullptr);
            ++count[Atlas::teams(id)->category];
            EXPECT_TRUE(all.insert(id).second) << "shared or repeated " << id;
        }
        // Each map adds up to the 32 places of its cup: 4+6+6+3+3 and five times 2 for the first.
        // Comparing whole maps also catches a category that should send no club.
        EXPECT_EQ(count, cup == 1 ? first : second);
    }
    EXPECT_TRUE(Atlas::cups(3).empty());
}

TEST(FootballData, RowsAndRosters) {
    std::set<std::string_view> names;
    int short_squads[2] = {0, 0};  // 20 and 21 entries
    int other_shapes = 0;
    for (const TeamRow& row : Atlas::rows()) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
        EXPECT_GE(code_points(row.name), 3u);
        EXPECT_LE(code_points(row.name), 37u);
        for (const std::string_view fictional : Squads::NAMES) EXPECT_NE(row.name, fictional);
        ASSERT_EQ(row.colour.size(), 6u);
        // Either case will do, but not a mix of both; a colour of digits alone passes both
        // searches. The kit colours further down must be lowercase.
        const bool lower = row.colour.find_first_not_of("0123456789abcdef") == std::string_view::npos;
        const bool upper = row.colour.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
        EXPECT_TRUE(lower || upper) << row.colour;

        const auto& r = row.roster;
        if (row.category == 1) {
            EXPECT_EQ(r.size(), 26u);
        } else if (r.size() == 20 || r.size() == 21) {
            ++short_squads[r.size() - 20];
        } else {
            EXPECT_EQ(r.size(), 22u);
        }
        // Person ids are 50000 + 32 * team id + place, so a 33rd entry would take the id of the
        // first player of the next team id.
        EXPECT_LE(r.size(), 32u);
        std::map<char, int> letters;
        std::set<int> shirts;
        bool all_assigned = true;
        for (const RosterEntry& e : r) {
            ++letters[e.letter];
            EXPECT_TRUE(shirts.insert(e.shirt).second) << "shirt " << e.shirt;
            EXPECT_GE(e.shirt, 1);
            EXPECT_LE(e.shirt, 99);
            EXPECT_GE(code_points(e.name), 3u);
            EXPECT_LE(code_points(e.name), 38u);
            EXPECT_NE(std::string_view("GDMF").find(e.letter), std::string_view::npos);
            all_assigned = all_assigned && e.assigned;
        }
        if (all_assigned) {
            // Numbered by the game from 1 to 22: only a squad of 22 is numbered that way.
            EXPECT_EQ(r.size(), 22u);
            for (size_t i = 0; i < r.size(); ++i) EXPECT_EQ(r[i].shirt, static_cast<int>(i) + 1);
        }
        if (row.category == 1) {
            EXPECT_GE(letters['G'], 3);
            EXPECT_LE(letters['G'], 4);
        }
        EXPECT_GE(letters['G'], 2);
        EXPECT_LE(letters['G'], 4);
        EXPECT_GE(letters['D'], 4);
        EXPECT_LE(letters['D'], 10);
        EXPECT_GE(letters['M'], 4);
        EXPECT_LE(letters['M'], 12);
        EXPECT_GE(letters['F'], 3);
        EXPECT_LE(letters['F'], 11);

        // The first eleven: keeper, four defenders, midfielders, forwards; entry 6 is a
        // midfielder, 9 and 10 forwards; 11 is the second keeper.
        ASSERT_GE(r.size(), 12u);
        EXPECT_EQ(r[0].letter, 'G');
        EXPECT_EQ(r[11].letter, 'G');
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(r[i].letter, 'D');
        for (int i = 5; i <= 10; ++i) EXPECT_TRUE(r[i].letter == 'M' || r[i].letter == 'F');
        // No midfielder may follow a forward. With 6 fixed as M and 9 and 10 as F, just entries 7
        // and 8 are open: M F gives 1-4-3-3, M M gives 1-4-4-2 and F F gives 1-4-2-4.
        for (int i = 6; i <= 10; ++i) EXPECT_FALSE(r[i - 1].letter == 'F' && r[i].letter == 'M');
        EXPECT_EQ(r[6].letter, 'M');
        EXPECT_EQ(r[9].letter, 'F');
        EXPECT_EQ(r[10].letter, 'F');
        if (r[7].letter != 'M' || r[8].letter != 'F') ++other_shapes;

        // The five-a-side line-up: these exchanges leave G, D, M, F, F in front.
        std::string first(11, ' ');
        // In a 1-4-3-3, GDDDDMMMFFF, the first exchange changes no letter, the next brings the M
        // of 6 to place 2, and the last two bring the F of 9 and 10 to places 3 and 4. It depends
        // on the letters required of those entries above.
        for (int i = 0; i < 11; ++i) first[i] = r[i].letter;
        std::swap(first[1], first[2]);
        std::swap(first[2], first[6]);
        std::swap(first[3], first[9]);
        std::swap(first[4], first[10]);
        EXPECT_EQ(first.substr(0, 5), "GDMFF");

        const TeamKits* kits = Atlas::strips(row.id);
        ASSERT_NE(kits, nullptr);
        for (const StripRow& kit : kits->variants) {
            for (const std::string_view c : {kit.shirt, kit.accent, kit.sleeve, kit.shorts, kit.socks}) {
                EXPECT_EQ(c.size(), 6u);
                EXPECT_EQ(c.find_first_not_of("0123456789abcdef"), std::string_view::npos) << c;
            }
            EXPECT_NE(std::string_view("gshrtdcvpmxb").find(kit.motif), std::string_view::npos);
        }
    }
    // Exact counts, so a squad that shrinks to 20 or 21 fails here even though the loop accepts
    // those sizes.
    EXPECT_EQ(short_squads[0], 2);
    EXPECT_EQ(short_squads[1], 1);
    EXPECT_EQ(other_shapes, 2);  // one 1-4-4-2 and one 1-4-2-4
    EXPECT_EQ(Atlas::strips(0), nullptr);
}

TEST(FootballData, NoPlayerReadsAsAWellKnownPerson) {
    // A first name with a first surname that belongs to a famous player, singer or politician.
    const char* const known[] = {"Julio Iglesias ",  "Enrique Iglesias ", "Alejandro Sanz ",
                                 "Raúl González ",   "Javier Hernández ", "Miguel Herrera ",
                                 "Fernando Alonso ", "Gabriel García ",   "Pedro Sánchez "};
    for (const TeamRow& row : Atlas::rows()) {
        for (const RosterEntry& e : row.roster) {
            // Each known name ends in a blank, so a longer surname with the same start does not
            // match. substr stops at the end of a shorter name and does not throw.
            for (const std::string_view name : known) EXPECT_NE(e.name.substr(0, name.size()), name) << row.id;
        }
    }
}

TEST(FootballData, CommittedTableMatchesTheGenerator) {
    const auto generated = testing::program_output(ZARVO_DATA_GENERATOR);
    ASSERT_TRUE(generated);
    // Compared as one bool, because EXPECT_EQ would print both tables whole on a mismatch.
    EXPECT_TRUE(*generated == testing::file_bytes(ZARVO_DATA_FILE)) << "data/football_data.inc is stale: run make_football_data";
}

}  // namespace
}  // namespace zarvo
