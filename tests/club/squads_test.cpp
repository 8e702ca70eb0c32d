/*
 * Exercises Squads::roster and the Club operations that work on a squad: lookups, buying,
 * swapping, training and upgrades. Generated clubs have ids 0 to 15 and database teams ids from
 * 100 up, and the two kinds of roster follow different rules for ids, levels and shirts. The
 * operation tests write to club.data directly, call the club and look at the result. Refusals are
 * often checked against a copy of the data taken before, and CountingIo shows whether a save was
 * attempted.
 */
#include "club/squads.h"

#include <gtest/gtest.h>

#include "club/club.h"
#include "club/football_data.h"

namespace zarvo {
namespace {

std::string generated_name(int first, int last) {
    return std::string(Squads::FIRST[first]) + " " + std::string(Squads::LAST[last]);
}

// Counts saves, so that a refused operation can be shown to write nothing.
struct CountingIo : PosixSaveIo {
    // Points at a counter in the test, because the club takes ownership of this object. The
    // counter is declared before the club so that it outlives it.
    int* opens;
    explicit CountingIo(int* counter) : opens(counter) {}
    bool exists(const std::filesystem::path&) override { return false; }
    // Counts the attempt and reports failure, so nothing reaches the disk.
    bool open(const std::filesystem::path&) override {
        ++*opens;
        return false;
    }
};

TEST(Squads, GeneratedRosters) {
    struct Row {
        int team, place, first, last;
        const char* pos;
        int level;
        int64_t id;
    };
    // Ids run on from club to club, 22 to each: place 21 of club 15 is 15 * 22 + 21 = 351.
    const Row rows[] = {
        {0, 0, 0, 0, "POR", 67, 0},   {0, 1, 1, 7, "LD", 78, 1},     {0, 5, 5, 12, "MC", 82, 5},
        {0, 9, 9, 17, "DC", 86, 9},   {0, 11, 11, 8, "POR", 63, 11}, {0, 20, 20, 2, "DC", 62, 20},
        {0, 21, 21, 9, "EI", 73, 21}, {1, 0, 3, 1, "POR", 76, 22},   {15, 21, 20, 1, "EI", 68, 351},
    };
    for (const Row& r : rows) {
        const std::vector<PlayerRecord> squad = Squads::roster(r.team);
        ASSERT_EQ(squad.size(), 22u);
        const PlayerRecord& p = squad[r.place];
        SCOPED_TRACE(testing::Message() << r.team << "/" << r.place);
        EXPECT_EQ(p.name, generated_name(r.first, r.last));
        EXPECT_EQ(p.pos, r.pos);
        EXPECT_EQ(p.level, r.level);
        EXPECT_EQ(p.id, r.id);
        EXPECT_FALSE(p.shirt.has_value());
        EXPECT_FALSE(p.assigned.has_value());
        EXPECT_EQ(p.goals, 0);
        EXPECT_EQ(p.ban, 0);
        EXPECT_EQ(p.energy, 100);
    }
    const std::vector<PlayerRecord> own = Squads::roster(0);
    EXPECT_EQ(own[0].name, "Mateo Rivas");
    int sum = 0;
    for (int i = 0; i < 11; ++i) sum += own[i].level;
    EXPECT_EQ(sum, 842);
    for (int t = 0; t < 16; ++t) {
        for (const PlayerRecord& p : Squads::roster(t)) {
            EXPECT_GE(p.level, 62);
            EXPECT_LE(p.level, 86);
        }
    }
}

TEST(Squads, DatabaseRoster) {
    const std::vector<PlayerRecord> squad = Squads::roster(100);
    const TeamRow* row = Atlas::teams(100);
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(squad.size(), 26u);
    // The values follow base + (8 + 5 * i) % 12, with base 75 for the first eleven and 70 from
    // place 11 on: place 0 gives 83, and place 11 gives 70 + 63 % 12 = 73. The remainder runs from
    // 0 to 11, which matches the limits 75 to 86 and 70 to 81 checked below.
    const int levels[26] = {83, 76, 81, 86, 79, 84, 77, 82, 75, 80, 85, 73, 78,
                            71, 76, 81, 74, 79, 72, 77, 70, 75, 80, 73, 78, 71};
    for (int i = 0; i < 26; ++i) {
        EXPECT_EQ(squad[i].level, levels[i]) << i;
        EXPECT_EQ(squad[i].id, 53200 + i);
        EXPECT_EQ(squad[i].name, row->roster[i].name);
        EXPECT_EQ(squad[i].shirt, row->roster[i].shirt);
        EXPECT_EQ(squad[i].assigned, row->roster[i].assigned);
    }
    EXPECT_EQ(squad[0].pos, "POR");
    EXPECT_EQ(squad[1].pos, "DEF");
    EXPECT_EQ(squad[6].pos, "MED");
    EXPECT_EQ(squad[10].pos, "DEL");
    // Every database person id stays apart from the referee's 50000 and from other teams.
    for (const TeamRow& team : Atlas::rows()) {
        const std::vector<PlayerRecord> r = Squads::roster(team.id);
        ASSERT_EQ(r.size(), team.roster.size());
        // Each team has a block of 32 ids, and the football data test allows no more than 32
        // entries in a roster. The lowest database team id, 100, starts at 53200.
        EXPECT_EQ(r.front().id, 50000 + int64_t{team.id} * 32);
        for (size_t i = 0; i < r.size(); ++i) {
            EXPECT_GE(r[i].level, i < 11 ? 75 : 70);
            EXPECT_LE(r[i].level, i < 11 ? 86 : 81);
        }
    }
    // Fresh records on every call.
    std::vector<PlayerRecord> a = Squads::roster(100);
    a[0].level = 1;
    EXPECT_EQ(Squads::roster(100)[0].level, 83);
}

TEST(Squads, Lookups) {
    Club club({}, false);
    EXPECT_EQ(club.name_of(0), "Atlético Río");
    club.data.name = "Mi Club";
    EXPECT_EQ(club.name_of(0), "Mi Club");
    EXPECT_EQ(club.name_of(7), "Puerto Real");
    EXPECT_EQ(club.name_of(105), "Ecuador");
    // Id 0 is the player's own club: its name and colour follow the career data, while the other
    // ids keep fixed ones.
    EXPECT_EQ(club.color_of(0), "0dd0d2");
    club.data.color = 3;
    EXPECT_EQ(club.color_of(0), "a784ff");
    EXPECT_EQ(club.color_of(14), "ec2852");
    for (int bad : {-1, 16, 1 << 30}) {  // written in memory by the shell, never loaded
        club.data.color = bad;
        EXPECT_EQ(club.color_of(0), "0dd0d2") << bad;
    }
    for (const TeamRow& row : Atlas::rows()) {
        // A database team shows the shirt of its first kit here, not the colour field of its row.
        EXPECT_EQ(club.color_of(row.id), Atlas::strips(row.id)->variants[0].shirt);
        EXPECT_EQ(club.category(row.id), row.category);
    }
    EXPECT_EQ(club.category(0), 0);
    EXPECT_EQ(club.category(15), 0);
    EXPECT_EQ(Club::VENUES[0], "La Esquina");
    // Same address: the two names refer to one array, so there is no second list to keep in step.
    EXPECT_EQ(&Club::VENUES, &Venues::NAMES);
}

TEST(Squads, BuyFromTheDefaultCareer) {
    Club club({}, false);
    // The balance before the purchase is 1200: taking off 466 leaves the 734 checked below.
    EXPECT_EQ(club.price(5), 466);
    ASSERT_TRUE(club.buy(5));
    const PlayerRecord& in = club.data.team[5];
    EXPECT_EQ(in.name, generated_name(0, 18));  // place 5 of club 6
    EXPECT_EQ(in.pos, "MC");
    EXPECT_EQ(in.level, 86);
    // Signings take ids from 10000 up, clear of the generated 0 to 351 and of the database ids
    // from 53200.
    EXPECT_EQ(in.id, 10000);
    EXPECT_EQ(club.data.balance, 734);
    EXPECT_EQ(club.data.paid, std::vector<int64_t>{10000});
    ASSERT_TRUE(club.buy(0));
    EXPECT_EQ(club.data.team[0].id, 10001);
    EXPECT_EQ(club.data.team[0].pos, "POR");  // a keeper place brings a keeper
}

TEST(Squads, BuyLimits) {
    Club club({}, false);
    club.data.team[3].level = 93;
    // A balance equal to the price is enough, and it ends at 0.
    club.data.balance = club.price(3);
    ASSERT_TRUE(club.buy(3));
    EXPECT_EQ(club.data.team[3].level, 95);
    EXPECT_EQ(club.data.balance, 0);

    int saves = 0;
    Club store("career", true, std::make_unique<CountingIo>(&saves), [](std::string_view) {});
    store.data.team[2].level = 95;
    store.data.balance = 100000;
    const Career rich = store.data;
    EXPECT_FALSE(store.buy(2));  // level 95 or more, whatever the balance
    EXPECT_EQ(store.data, rich);
    store.data.balance = store.price(4) - 1;
    const Career poor = store.data;
    EXPECT_FALSE(store.buy(4));  // one coin short
    EXPECT_EQ(store.data, poor);
    EXPECT_FALSE(store.buy(22));
    EXPECT_FALSE(store.buy(-1));
    EXPECT_EQ(saves, 0);
}

TEST(Squads, Swaps) {
    int saves = 0;
    Club club("career", true, std::make_unique<CountingIo>(&saves), [](std::string_view) {});
    const std::vector<PlayerRecord> start = club.data.team;
    EXPECT_FALSE(club.swap(0, 5));  // keeper with an outfield player
    EXPECT_FALSE(club.swap(12, 11));
    EXPECT_FALSE(club.swap(0, 22));
    EXPECT_EQ(club.data.team, start);
    EXPECT_EQ(saves, 0);

    EXPECT_TRUE(club.swap(0, 11));  // two keepers
    EXPECT_EQ(club.data.team[0], start[11]);
    EXPECT_EQ(club.data.team[11], start[0]);
    EXPECT_TRUE(club.swap(1, 20));  // a back and a forward, eleven and bench
    EXPECT_EQ(club.data.team[1], start[20]);
    // One attempt for each of the two swaps that went through. open reports failure here and swap
    // still returned true, so a failed save does not undo the exchange.
    EXPECT_EQ(saves, 2);

    // A banned player may not come into the eleven.
    club.data.team[15].ban = 1;
    const std::vector<PlayerRecord> banned = club.data.team;
    // Refused with the arguments in either order; place 3 belongs to the eleven and 15 to the
    // bench.
    EXPECT_FALSE(club.swap(3, 15));
    EXPECT_FALSE(club.swap(15, 3));
    EXPECT_TRUE(club.swap(15, 16));  // bench to bench is fine
    EXPECT_EQ(club.data.team[16].ban, 1);
    club.data.team[4].ban = 2;
    EXPECT_TRUE(club.swap(4, 12));  // but a banned starter may leave it
    EXPECT_EQ(club.data.team[12].ban, 2);
}

TEST(Squads, UpgradesAndTraining) {
    Club club({}, false);
    club.data.balance = 1000;
    club.data.academy = 5;
    const Career top = club.data;
    EXPECT_FALSE(club.upgrade_academy());
    EXPECT_EQ(club.data, top);
    // Going from 4 to 5 costs 650, and a balance of exactly that is accepted.
    club.data.academy = 4;
    club.data.balance = 650;
    EXPECT_TRUE(club.upgrade_academy());
    EXPECT_EQ(club.data.academy, 5);
    EXPECT_EQ(club.data.balance, 0);

    club.data.balance = 799;
    EXPECT_FALSE(club.upgrade_stadium());
    club.data.balance = 800;
    EXPECT_TRUE(club.upgrade_stadium());
    EXPECT_EQ(club.data.stadium, 1);
    EXPECT_EQ(club.data.balance, 0);

    // Training costs 120 and the gain depends on the academy: 3 levels with the academy at 4, 1
    // level with it at 1.
    club.data.academy = 4;
    club.data.balance = 500;
    club.data.team[6].level = 98;
    EXPECT_TRUE(club.train(6));
    EXPECT_EQ(club.data.team[6].level, 99);  // 98 + 3, capped
    EXPECT_EQ(club.data.balance, 380);
    const Career trained = club.data;
    EXPECT_FALSE(club.train(6));  // already 99
    EXPECT_FALSE(club.train(22));
    EXPECT_EQ(club.data, trained);
    club.data.team[7].level = 70;
    club.data.balance = 119;
    EXPECT_FALSE(club.train(7));
    club.data.balance = 120;
    club.data.academy = 1;
    EXPECT_TRUE(club.train(7));
    EXPECT_EQ(club.data.team[7].level, 71);
}

}  // namespace
}  // namespace zarvo
