/*
 * Checks how a career gets to disk and back through Club. Loading tries the career file, then the
 * backup, then the defaults, and source tells which was used; a damaged file is refused whole,
 * while a bad key in a good file takes its default. Saving writes and syncs the temporary file,
 * moves the career to the backup and then the new file into place, an order that keeps one good
 * career on disk throughout. Many tests open a probe Club with false, which touches no file and
 * just supplies the paths, and then plant files for a second Club.
 */
#include "club/club.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "club/competitions.h"
#include "club/save_file.h"
#include "club/squads.h"
#include "../base/fifo_guard.h"
#include "temp_folder.h"

namespace zarvo {
namespace {

namespace fs = std::filesystem;

// Discards the store's log lines; tests that check the lines pass a collecting function instead.
const Club::Log QUIET = [](std::string_view) {};

// A missing file gives an empty string, so two missing files would compare as equal.
std::string read_bytes(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void write_bytes(const fs::path& p, const std::string& bytes) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A career file holding exactly this value.
void write_value(const fs::path& p, const Value& v) {
    write_bytes(p, SaveFile::encode(v));
}

// The least the loader accepts: v as the integer 1 and event as a dictionary. The other keys take
// their defaults when the value is merged.
Value minimal_career() {
    Dict d;
    d["v"] = 1;
    d["event"] = Value(Dict{});
    return Value(std::move(d));
}

// Works on its own parameter and returns it, so calls can nest to set several keys; v must hold a
// dictionary.
Value with(Value v, const std::string& key, Value item) {
    v.as_dict()[key] = std::move(item);
    return v;
}

// Fails one step of the save, counted over the writing steps in order: open, write, sync,
// close, each rename, the folder sync. A failed write leaves half the bytes behind, as a
// crash in the middle of it would.
struct FailingIo : PosixSaveIo {
    // Number of the step to fail. With a career to rotate: 1 open, 2 write, 3 sync, 4 close, 5
    // career to backup, 6 temporary file to career, 7 folder sync. The count runs on from save to
    // save, so it is hit once.
    int fail_at;
    int step = 0;
    explicit FailingIo(int k) : fail_at(k) {}
    // Counts the step even when it fails. As the left side of &&, a false here skips the real
    // operation, so a failed rename moves nothing.
    bool next() { return ++step != fail_at; }
    bool open(const fs::path& p) override { return next() && PosixSaveIo::open(p); }
    bool write(std::string_view b) override {
        if (!next()) {
            PosixSaveIo::write(b.substr(0, b.size() / 2));
            return false;
        }
        return PosixSaveIo::write(b);
    }
    bool sync() override { return next() && PosixSaveIo::sync(); }
    bool close() override {
        // The real close runs on the failing step too, so the file isn't left open when the step
        // reports failure.
        const bool ok = next();
        return PosixSaveIo::close() && ok;
    }
    bool rename(const fs::path& a, const fs::path& b) override { return next() && PosixSaveIo::rename(a, b); }
    bool sync_folder(const fs::path& f) override { return next() && PosixSaveIo::sync_folder(f); }
};

TEST(ClubStore, FirstStartHasTheDefaults) {
    TempFolder dir;
    Club club(dir.path, true, nullptr, QUIET);
    const Career& c = club.data;
    EXPECT_EQ(club.source, Club::Source::DEFAULTS);
    EXPECT_EQ(c.v, 1);
    EXPECT_TRUE(c.appearances.empty());
    EXPECT_EQ(c.club, 0);
    EXPECT_EQ(c.name, "Atlético Río");
    EXPECT_EQ(c.color, 0);
    EXPECT_EQ(c.form, 0);
    EXPECT_EQ(c.balance, 1200);
    EXPECT_EQ(c.academy, 0);
    EXPECT_EQ(c.stadium, 0);
    EXPECT_EQ(c.team, Squads::roster(0));
    EXPECT_FALSE(c.event.has_value());
    EXPECT_EQ(c.cups, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(c.graphics, -1);
    EXPECT_EQ(c.settings, (std::array<int, 10>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(c.games, 0);
    EXPECT_EQ(c.wins, 0);
    EXPECT_EQ(c.training, 0);
    EXPECT_EQ(c.tactic, 1);
    EXPECT_TRUE(c.paid.empty());
    // These are optionals, so this asks whether they are set at all; a stored false or 0 would
    // count as set.
    EXPECT_FALSE(c.titles || c.match_intro || c.sponsor_round);
    EXPECT_TRUE(fs::is_empty(dir.path)) << "nothing is written before the first save";

    // The file holds the nineteen default keys and an empty event dictionary.
    const Value v = c.to_value();
    // titles, match_intro and sponsor_round are unset and leave no key; the other keys make 19.
    EXPECT_EQ(v.as_dict().size(), 19u);
    // An absent event key would make the loader refuse the file, so no championship is written as
    // an empty dictionary.
    EXPECT_TRUE(v.find("event")->is_dict());
    EXPECT_TRUE(v.find("event")->as_dict().empty());
}

TEST(ClubStore, SavesRotateTheBackup) {
    TempFolder dir;
    Club club(dir.path, true, nullptr, QUIET);
    ASSERT_TRUE(club.save());
    EXPECT_TRUE(fs::exists(club.career_path()));
    // The first save has no career to move, so a backup appears from the second save on.
    EXPECT_FALSE(fs::exists(club.backup_path()));
    EXPECT_FALSE(fs::exists(club.temp_path()));
    const std::string first = read_bytes(club.career_path());
    club.data.balance = 5;
    ASSERT_TRUE(club.save());
    // The backup is the earlier career byte for byte, not a fresh encoding of it.
    EXPECT_EQ(read_bytes(club.backup_path()), first);
    Club again(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(again.source, Club::Source::CAREER);
    EXPECT_EQ(again.data.balance, 5);
}

TEST(ClubStore, RoundTripIsWholeAndKeepsUnknownKeys) {
    TempFolder dir;
    Career saved;
    {
        Club club(dir.path, true, nullptr, QUIET);
        Career& c = club.data;
        // An unset feature and -1 are different values and both have to survive.
        c.appearances[22] = {3, std::nullopt, -1, 5};
        c.appearances[10001] = {std::nullopt, 17, std::nullopt, std::nullopt};
        c.name = "Club Ñandú";
        c.color = 15;
        c.form = 3;
        c.balance = 98765;
        c.academy = 5;
        c.stadium = 2;
        c.cups = {1, 0, 4};
        c.graphics = 3;
        c.settings = {4, 2, 2, 1, 2, 2, 1, 1, 1, 1};
        c.games = 40;
        c.wins = 12;
        c.training = 5;
        c.tactic = 2;
        c.titles = std::map<int, int64_t>{{0, 2}, {19, 1}};
        c.match_intro = false;
        c.sponsor_round = 11;
        // 1.0 and 1 must come back as a real and an integer, so the kind of number isn't lost for
        // keys the career has no field for.
        c.extra["futuro"] = Value(1.0);
        c.extra["cuenta"] = Value(1);
        c.extra[int64_t{42}] = Value(Array{Value("x"), Value(Dict{{int64_t{5}, Value(true)}})});
        ASSERT_TRUE(club.buy(7));
        EventRecord e;
        e.kind = 0;
        e.code = 3;
        e.entry = 100;
        const std::span<const int> ids = Competitions::entrants(3);
        e.ids.assign(ids.begin(), ids.end());
        e.rounds = Competitions::schedule(ids, true);
        e.rounds[0][0][2] = 2;
        e.rounds[0][0][3] = 1;
        e.rounds[0][0][4] = 0;
        e.rounds[0][0][5] = 0;
        // day = 1 marks the first day as played, and a played day with a game still at -1 makes
        // the event invalid, so the other games get 1-1.
        for (size_t g = 1; g < e.rounds[0].size(); ++g) e.rounds[0][g][2] = e.rounds[0][g][3] = 1;
        e.day = 1;
        // Above the largest signed 32-bit number, 2147483647, so the seed has to travel as 64
        // bits.
        e.seed = 4000000000LL;
        e.reward = 140;
        c.event = e;
        ASSERT_TRUE(club.save());
        saved = c;
    }
    Club back(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(back.source, Club::Source::CAREER);
    EXPECT_EQ(back.data, saved);
    ASSERT_TRUE(back.data.extra.count("futuro"));
    EXPECT_TRUE(back.data.extra.at("futuro").is_real());
    EXPECT_TRUE(back.data.extra.at("cuenta").is_int());
    EXPECT_TRUE(back.data.titles->count(19));
    EXPECT_EQ(back.data.appearances.at(22).dye, -1);
}

TEST(ClubStore, DamagedCareerFallsBackToTheBackup) {
    const Value good = with(minimal_career(), "balance", Value(777));
    std::string truncated = SaveFile::encode(good);
    // Three bytes short, as after a write cut off near the end.
    truncated.resize(truncated.size() - 3);
    // Each of these makes the loader refuse the whole file, unlike a single bad key. Version 1.0
    // is a real, not the integer 1, and so is refused as well.
    const struct {
        const char* what;
        std::string bytes;
    } bad[] = {
        {"version 2", SaveFile::encode(with(minimal_career(), "v", Value(2)))},
        {"version 1.0", SaveFile::encode(with(minimal_career(), "v", Value(1.0)))},
        {"no event",
         [] {
             Value v = minimal_career();
             v.as_dict().erase("event");
             return SaveFile::encode(v);
         }()},
        {"not a dictionary", SaveFile::encode(Value(Array{Value(1)}))},
        {"truncated", truncated},
        {"garbage", std::string(300, '\x07')},
        {"empty", ""},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        Club probe(dir.path, false);
        write_bytes(probe.career_path(), c.bytes);
        write_bytes(probe.backup_path(), c.bytes);
        {
            Club club(dir.path, true, nullptr, QUIET);  // both damaged: the defaults
            EXPECT_EQ(club.source, Club::Source::DEFAULTS);
            EXPECT_EQ(club.data, Career::defaults());
        }
        // The career is still damaged; replacing the backup alone has to be enough.
        write_value(probe.backup_path(), good);
        Club club(dir.path, true, nullptr, QUIET);
        EXPECT_EQ(club.source, Club::Source::BACKUP);
        EXPECT_EQ(club.data.balance, 777);
    }
}

TEST(ClubStore, RejectedCareerIsNeverRotatedOverAGoodBackup) {
    TempFolder dir;
    Club probe(dir.path, false);
    write_bytes(probe.career_path(), "rubbish");
    write_value(probe.backup_path(), with(minimal_career(), "balance", Value(321)));
    const std::string backup = read_bytes(probe.backup_path());
    {
        Club club(dir.path, true, nullptr, QUIET);
        ASSERT_EQ(club.source, Club::Source::BACKUP);
        club.data.balance = 400;
        // The refused career must not be moved over the backup, or the rubbish would replace the
        // one good copy. The backup keeps 321 while the career now holds 400.
        ASSERT_TRUE(club.save());
        EXPECT_EQ(read_bytes(club.backup_path()), backup);
        club.data.balance = 500;
        ASSERT_TRUE(club.save());  // the career file is good now: it becomes the backup
    }
    Club club(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(club.data.balance, 500);
    // After the second save the career holds 500 and the backup 400; removing the career brings
    // the backup into use.
    fs::remove(club.career_path());
    Club older(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(older.data.balance, 400);
}

TEST(ClubStore, ACrashAtAnyStepLeavesTheOldOrTheNewCareer) {
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE(k);
        TempFolder dir;
        {
            Club club(dir.path, true, nullptr, QUIET);
            club.data.balance = 1;
            ASSERT_TRUE(club.save());
            club.data.balance = 2;
            ASSERT_TRUE(club.save());  // career 2, backup 1
        }
        std::vector<std::string> log;
        {
            Club club(dir.path, true, std::make_unique<FailingIo>(k),
                      [&](std::string_view line) { log.emplace_back(line); });
            club.data.balance = 3;
            EXPECT_FALSE(club.save()) << "a failed save is never reported as done";
            EXPECT_EQ(club.data.balance, 3);
        }
        EXPECT_FALSE(log.empty());
        Club after(dir.path, true, nullptr, QUIET);
        EXPECT_NE(after.source, Club::Source::DEFAULTS);
        EXPECT_TRUE(after.data.balance == 2 || after.data.balance == 3) << after.data.balance;
        // Until the new file is in place the old career loads (from the backup once the
        // career has been moved away); after that, the new one.
        EXPECT_EQ(after.data.balance, k <= 6 ? 2 : 3);
        // At step 6 the old career is already the backup and the new file isn't in place yet, so
        // just the backup loads. At step 7 both moves are done and only the folder sync failed:
        // the save reports failure though the new career is there.
        EXPECT_EQ(after.source, k == 6 ? Club::Source::BACKUP : Club::Source::CAREER);
        // The next save works again and keeps the previous career as the backup.
        after.data.balance = 4;
        // A temporary file left by the failed save must not block this one.
        ASSERT_TRUE(after.save());
        Club last(dir.path, true, nullptr, QUIET);
        EXPECT_EQ(last.data.balance, 4);
    }
}

TEST(ClubStore, InvalidKeysFallBackToTheirDefaults) {
    Dict bad_event;
    bad_event["kind"] = 9;
    // Several values lie one past the accepted range: color 15, graphics 3 and sponsor_round 11
    // load in the round-trip test, while 16, 4 and 12 fall back here. Others have the wrong type,
    // such as true for tactic or a string key in titles.
    const struct {
        const char* key;
        Value value;
    } cases[] = {
        {"settings", Value(Array{Value(1), Value(2)})},
        {"settings", Value(Array(10, Value(7)))},
        {"color", Value(16)},
        {"color", Value(-1)},
        {"balance", Value(12.5)},
        {"balance", Value("mucho")},
        {"name", Value("ab")},
        {"name", Value(std::string("\xff\xfe\xfd"))},
        {"team", Value(Array{})},
        {"team", Value(Array(22, Value(1)))},
        {"cups", Value(Array{Value(1)})},
        {"graphics", Value(4)},
        {"training", Value(8)},
        {"tactic", Value(true)},
        {"paid", Value(Array{Value(10005)})},
        {"titles", Value(Dict{{std::string("0"), Value(1)}})},
        {"titles", Value(Dict{{int64_t{77}, Value(1)}})},
        {"match_intro", Value(1)},
        {"sponsor_round", Value(12)},
        {"appearances", Value(3)},
        {"event", Value(bad_event)},
        {"event", Value(7)},
    };
    const Career defaults = Career::defaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // wins stands as a witness: a bad key must fall back alone and not take its neighbours
        // with it.
        Value file = with(with(minimal_career(), "wins", Value(9)), c.key, c.value);
        const Career got = Career::merged(file);
        EXPECT_EQ(got.wins, 9) << "the valid keys still load";
        Career expected = defaults;
        expected.wins = 9;
        // Comparing the whole career also catches a bad value that leaks into another field.
        EXPECT_EQ(got, expected);
    }
    // Missing keys keep their defaults; keys of later builds are kept.
    Value file = minimal_career();
    file.as_dict()["titles"] = Value(Dict{{int64_t{2}, Value(3)}});
    file.as_dict()["match_intro"] = Value(false);
    file.as_dict()["sponsor_round"] = Value(4);
    const Career got = Career::merged(file);
    EXPECT_EQ(got.wins, 0);
    EXPECT_TRUE(got.paid.empty());
    EXPECT_EQ(got.training, 0);
    EXPECT_EQ(got.titles->at(2), 3);
    EXPECT_EQ(got.match_intro, false);
    EXPECT_EQ(got.sponsor_round, 4);
}

TEST(ClubStore, AppearanceFeaturesOutOfRangeAreDropped) {
    Dict looks;
    // Face 40 is out of range and is dropped alone, so style 3 stays.
    looks[int64_t{5}] = Value(Dict{{std::string("face"), Value(40)}, {std::string("style"), Value(3)}});
    // The string 5 is not the integer id 5, so this entry neither loads nor replaces the one
    // above.
    looks[std::string("5")] = Value(Dict{{std::string("face"), Value(1)}});
    looks[int64_t{6}] = Value("x");
    const Career got = Career::merged(with(minimal_career(), "appearances", Value(looks)));
    ASSERT_EQ(got.appearances.size(), 1u);
    EXPECT_EQ(got.appearances.at(5), (AppearancePrefs{std::nullopt, 3, std::nullopt, std::nullopt}));
}

TEST(ClubStore, DamagedChampionshipsAreDropped) {
    EventRecord good;
    good.kind = 0;
    good.code = 3;
    good.entry = 100;
    const std::span<const int> ids = Competitions::entrants(3);
    good.ids.assign(ids.begin(), ids.end());
    good.rounds = Competitions::schedule(ids, true);
    good.seed = 9;
    ASSERT_TRUE(valid_event(good));
    // The unchanged event must load, or the refusals below would prove nothing.
    ASSERT_EQ(Career::merged(with(minimal_career(), "event", event_to_value(good))).event, good);

    std::vector<std::pair<const char*, EventRecord>> bad;
    // Each case starts from a fresh copy of good, so just the edits named here get it refused.
    auto add = [&](const char* what, auto change) {
        EventRecord e = good;
        change(e);
        bad.emplace_back(what, e);
    };
    add("unknown code", [](EventRecord& e) { e.code = 20; });
    add("kind of another format", [](EventRecord& e) { e.kind = 2; });
    add("entry not an entrant", [](EventRecord& e) { e.entry = 110; });
    // Days count from 0, so a day equal to the number of rounds is one past the last.
    add("day past the end", [](EventRecord& e) { e.day = static_cast<int>(e.rounds.size()); });
    add("unknown team in a game", [](EventRecord& e) { e.rounds[3][1][0] = 99999; });
    add("team against itself", [](EventRecord& e) { e.rounds[3][1][1] = e.rounds[3][1][0]; });
    // day is 0, so no game may hold a score yet; the next case is the reverse, a day counted as
    // played with its games still at -1.
    add("result on a day not played", [](EventRecord& e) { e.rounds[2][0][2] = 1; });
    add("day played without results", [](EventRecord& e) { e.day = 1; });
    add("champion not an entrant", [](EventRecord& e) { e.champ = 5; });
    add("no days", [](EventRecord& e) { e.rounds.clear(); });
    // The same teams in another order are refused; the order matters because it decides the
    // table's last tie-break.
    add("entrants changed", [](EventRecord& e) { std::swap(e.ids[0], e.ids[1]); });
    add("pools outside the two-pool league",
        [](EventRecord& e) { e.pools = {100, 101, 102, 103, 104, 105, 106, 107}; });
    add("custom with a missing club", [](EventRecord& e) {
        e.code.reset();
        e.entry.reset();
        e.ids = {0, 1, 2, 3};
        e.rounds = Competitions::schedule(e.ids, false);
    });
    for (const auto& [what, e] : bad) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(valid_event(e));
        // The event alone is dropped: the career still loads, without a championship.
        EXPECT_FALSE(Career::merged(with(minimal_career(), "event", event_to_value(e))).event.has_value());
    }
}

TEST(ClubStore, ChampionshipsWhoseCourseDoesNotAddUpAreDropped) {
    Club club({}, false);
    ASSERT_TRUE(club.start_event(1, 5));
    ASSERT_TRUE(club.resolve_day({{2, 0}}, {{0, 0}}));
    ASSERT_TRUE(club.resolve_day({{1, 1}}, {{4, 2}}));
    const EventRecord good = *club.data.event;
    // Two played rounds and the semi-finals drawn from them, which hold no scores yet.
    ASSERT_EQ(good.rounds.size(), 3u);
    ASSERT_TRUE(valid_event(good));

    std::vector<std::pair<const char*, EventRecord>> bad;
    auto add = [&](const char* what, auto change) {
        EventRecord e = good;
        change(e);
        bad.emplace_back(what, e);
    };
    add("next round lost", [](EventRecord& e) { e.rounds.pop_back(); });
    add("a round too many", [](EventRecord& e) { e.rounds.push_back(e.rounds.back()); });
    add("a loser in the next round", [](EventRecord& e) { std::swap(e.rounds[2][0][0], e.rounds[0][0][1]); });
    // Swapping the goals turns the loser into the winner while the next round still holds the old
    // one. A level tie would not change by that, so its penalties are swapped instead.
    add("result changed after the draw", [](EventRecord& e) {
        FixtureRow& g = e.rounds[1][3];
        std::swap(g[2], g[3]);
        if (g[2] == g[3]) std::swap(g[4], g[5]);
    });
    // Level goals and level penalties leave nobody to send on.
    add("a tie without a winner", [](EventRecord& e) {
        FixtureRow& g = e.rounds[1][0];
        g[3] = g[2];
        g[5] = g[4];
    });
    add("a champion too early", [](EventRecord& e) { e.champ = e.rounds[1][0][0]; });
    // Both ties keep valid teams and each team still plays once, but the pairs no longer match the
    // draw.
    add("first round not from the draw",
        [](EventRecord& e) { std::swap(e.rounds[0][0][0], e.rounds[0][1][0]); });
    for (const auto& [what, e] : bad) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(valid_event(e));
    }
}

TEST(ClubStore, TestRunNeverTouchesTheFiles) {
    TempFolder dir;
    {
        Club club(dir.path, true, nullptr, QUIET);
        club.data.balance = 50;
        ASSERT_TRUE(club.save());
        club.data.balance = 60;
        ASSERT_TRUE(club.save());
    }
    // Two saves are needed for both files to exist with different contents.
    const std::string career = read_bytes(dir.path / Club::SAVE);
    const std::string backup = read_bytes(dir.path / "zarvo_v1.dat.bak");
    Club club(dir.path, false);
    EXPECT_EQ(club.data, Career::defaults());
    EXPECT_TRUE(club.swap(0, 11));
    EXPECT_TRUE(club.buy(4));
    // A test run reports success without writing, whereas a club with no folder reports failure.
    EXPECT_TRUE(club.save());
    EXPECT_EQ(read_bytes(dir.path / Club::SAVE), career);
    EXPECT_EQ(read_bytes(dir.path / "zarvo_v1.dat.bak"), backup);
    EXPECT_FALSE(fs::exists(dir.path / "zarvo_v1.dat.tmp"));
}

// A FIFO in place of the career or the backup is a damaged career: never waited on, skipped
// with one line, and replaced by the next save like any damaged career file.
TEST(ClubStore, AFifoInPlaceOfTheCareerOrTheBackupIsADamagedCareer) {
    const struct {
        const char* what;
        bool career_fifo, backup_fifo, backup_good;
        Club::Source source;
    } cases[] = {
        {"the career, a good backup", true, false, true, Club::Source::BACKUP},
        {"the backup, no career", false, true, false, Club::Source::DEFAULTS},
        {"both", true, true, false, Club::Source::DEFAULTS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        Club probe(dir.path, false);
        if (c.backup_good) write_value(probe.backup_path(), with(minimal_career(), "balance", Value(31)));
        // A guard exists just for the FIFOs the case asks for, and lives until the end of the
        // pass.
        std::optional<FifoGuard> career, backup;
        if (c.career_fifo) career.emplace(probe.career_path());
        if (c.backup_fifo) backup.emplace(probe.backup_path());
        ASSERT_TRUE((!career || career->made()) && (!backup || backup->made()));
        std::vector<std::string> log;
        Club club(dir.path, true, nullptr, [&](std::string_view line) { log.emplace_back(line); });
        // A plain open of a FIFO for reading waits until a writer arrives, so the store can't
        // treat it like an ordinary file.
        EXPECT_FALSE((career && career->released()) || (backup && backup->released())) << "the store waited on a FIFO";
        EXPECT_EQ(club.source, c.source);
        EXPECT_EQ(club.data.balance, c.backup_good ? 31 : 1200);
        EXPECT_EQ(log.size(), size_t(c.career_fifo) + size_t(c.backup_fifo));
        for (const std::string& line : log) EXPECT_NE(line.find("skipped unreadable career"), std::string::npos) << line;

        club.data.balance = 32;
        ASSERT_TRUE(club.save());
        Club again(dir.path, true, nullptr, QUIET);
        EXPECT_EQ(again.source, Club::Source::CAREER);
        EXPECT_EQ(again.data.balance, 32);
        if (c.backup_good) {
            // The FIFO was not moved over the good backup, which still holds 31.
            EXPECT_EQ(SaveFile::decode(read_bytes(probe.backup_path()))->find("balance")->as_int(), 31);
        }
    }
}

// A FIFO at the temporary file's name, with or without a program reading it, refuses the
// save at once: nothing is written into it, it stays where it is, the career files keep
// what they held, and the failure is said once however many saves follow. Once it is gone
// the saves go through again.
TEST(ClubStore, AFifoInPlaceOfTheTemporaryFileRefusesTheSaveAndIsLeftAlone) {
    // The two cases would go wrong in different ways: with no reader a plain open for writing
    // would wait, and with a reader it would succeed and pour the career into the pipe.
    for (const bool reader : {false, true}) {
        SCOPED_TRACE(reader ? "read by a program" : "with no reader");
        TempFolder dir;
        {
            Club first(dir.path, true, nullptr, QUIET);
            first.data.balance = 1;
            ASSERT_TRUE(first.save());
            first.data.balance = 2;
            ASSERT_TRUE(first.save());
        }
        Club probe(dir.path, false);
        const std::string career = read_bytes(probe.career_path()), backup = read_bytes(probe.backup_path());
        std::vector<std::string> log;
        {
            FifoGuard fifo(probe.temp_path(), reader);
            ASSERT_TRUE(fifo.made());
            Club club(dir.path, true, nullptr, [&](std::string_view line) { log.emplace_back(line); });
            ASSERT_EQ(club.source, Club::Source::CAREER);
            // Three refused saves in one club, so that repeated failures can be seen to log one
            // line.
            for (int64_t coins : {3, 4, 5}) {
                club.data.balance = coins;
                EXPECT_FALSE(club.save()) << "a save that never happened is never claimed";
            }
            EXPECT_FALSE(fifo.released()) << "the save waited on a FIFO";
            EXPECT_TRUE(fifo.still_there());
            EXPECT_EQ(fifo.bytes_waiting(), 0u);
            EXPECT_EQ(log.size(), 1u);
            for (const std::string& line : log) {
                EXPECT_NE(line.find("save failed"), std::string::npos) << line;
                EXPECT_NE(line.find(probe.temp_path().string()), std::string::npos) << line;
            }
            EXPECT_TRUE(read_bytes(probe.career_path()) == career);
            EXPECT_TRUE(read_bytes(probe.backup_path()) == backup);
            fs::remove(probe.temp_path());
            // The same club saves again, so a refusal isn't held against later saves; it writes
            // the current balance, 5.
            EXPECT_TRUE(club.save());
        }
        Club after(dir.path, true, nullptr, QUIET);
        EXPECT_EQ(after.data.balance, 5);
    }
}

// No data folder at all (an empty path): the store reads and writes nothing, not even in
// the folder the program runs in, and no save is claimed. Saying so is the caller's part.
TEST(ClubStore, WithNoFolderNothingIsReadOrWrittenAndNoSaveIsClaimed) {
    TempFolder dir;
    // With an empty folder the file name is relative and would resolve in the current directory,
    // so a loadable career is planted there as bait.
    write_value(dir.path / Club::SAVE, with(minimal_career(), "balance", Value(77)));
    const std::string before = read_bytes(dir.path / Club::SAVE);
    const fs::path was = fs::current_path();
    fs::current_path(dir.path);
    std::vector<std::string> log;
    {
        Club club(fs::path(), true, nullptr, [&](std::string_view line) { log.emplace_back(line); });
        EXPECT_EQ(club.source, Club::Source::DEFAULTS);
        EXPECT_TRUE(club.start_event(0, 5));
        club.data.balance = 9;
        EXPECT_FALSE(club.save());
    }
    // The current directory belongs to the whole process, so it is put back for the other tests
    // and before the folder goes away.
    fs::current_path(was);
    EXPECT_TRUE(log.empty());
    // The planted career is the single entry, so no backup or temporary file was made.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
    EXPECT_TRUE(read_bytes(dir.path / Club::SAVE) == before);
}

TEST(ClubStore, TheTemporaryFileIsNeverRead) {
    TempFolder dir;
    Club probe(dir.path, false);
    // A well-formed career, so nothing but its name keeps it from loading.
    write_value(probe.temp_path(), with(minimal_career(), "balance", Value(9)));
    Club club(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(club.source, Club::Source::DEFAULTS);
    EXPECT_EQ(club.data.balance, 1200);
}

TEST(ClubStore, OversizedFileIsSkippedUnread) {
    TempFolder dir;
    Club probe(dir.path, false);
    // One byte more than the header and the largest payload together.
    write_bytes(probe.career_path(), std::string(SaveFile::HEADER + SaveFile::MAX_PAYLOAD + 1, '\0'));
    write_value(probe.backup_path(), with(minimal_career(), "balance", Value(8)));
    Club club(dir.path, true, nullptr, QUIET);
    EXPECT_EQ(club.source, Club::Source::BACKUP);
    EXPECT_EQ(club.data.balance, 8);
}

// Unknown keys from another build's file that push the next save past what the loader
// accepts are dropped, each named once; the career's own keys are kept whole, and every
// file the store writes loads again.
TEST(ClubStore, SavesNeverWriteAFileTheLoaderRefuses) {
    struct Case {
        const char* what;
        Value big;
    };
    // The file fits with room to spare, but a loaded career also holds the default squad and other
    // keys, and writing those back would go over the limit. The array case does the same with the
    // count of values.
    const size_t text_size = SaveFile::MAX_PAYLOAD - 2000;
    const Case cases[] = {
        {"a text just under the payload limit", Value(std::string(text_size, 'x'))},
        {"an array just under the value limit", Value(Array(SaveFile::MAX_NODES - 10, Value()))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        Club probe(dir.path, false);
        Value file = with(with(minimal_career(), "balance", Value(4321)), "otra_version", c.big);
        // The small unknown key must survive, as dropping the large one is enough.
        file = with(file, "pequena", Value(7));
        const std::string first = SaveFile::encode(file);
        ASSERT_TRUE(SaveFile::decode(first)) << "the crafted career must load";
        write_bytes(probe.career_path(), first);

        std::vector<std::string> log;
        {
            Club club(dir.path, true, nullptr, [&](std::string_view line) { log.emplace_back(line); });
            ASSERT_EQ(club.source, Club::Source::CAREER);
            ASSERT_EQ(club.data.balance, 4321);
            EXPECT_TRUE(club.save());
            // The second save shows that the key is named once, and moves the first saved file to
            // the backup so both can be decoded below.
            EXPECT_TRUE(club.save());
        }
        int named = 0;
        for (const std::string& line : log) named += line.find("\"otra_version\"") != std::string::npos;
        EXPECT_EQ(named, 1);
        for (const fs::path& p : {probe.career_path(), probe.backup_path()}) {
            EXPECT_TRUE(SaveFile::decode(read_bytes(p))) << p;
        }
        Club again(dir.path, true, nullptr, QUIET);
        EXPECT_EQ(again.source, Club::Source::CAREER);
        EXPECT_EQ(again.data.balance, 4321);
        EXPECT_FALSE(again.data.extra.count("otra_version"));
        ASSERT_TRUE(again.data.extra.count("pequena"));
        EXPECT_EQ(again.data.extra.at("pequena"), Value(7));
    }
}

// A career whose own keys no longer fit (a file just under the size limit without the
// squad, which the defaults then fill in) is not saved at all: both files stay as they were.
TEST(ClubStore, ACareerOverTheBoundsIsNotSavedAndTouchesNoFile) {
    TempFolder dir;
    Club probe(dir.path, false);
    const Value look(Dict{{"face", Value(1)}, {"style", Value(2)}, {"dye", Value(3)}, {"beard", Value(4)}});
    auto career_with = [&](int64_t n) {
        Dict looks;
        for (int64_t id = 0; id < n; ++id) looks[id] = look;
        return with(with(minimal_career(), "balance", Value(55)), "appearances", Value(std::move(looks)));
    };
    const size_t base = SaveFile::encode(career_with(1)).size();
    const size_t each = SaveFile::encode(career_with(2)).size() - base;
    // each is the size that one more look adds. The division rounds down, so the file stays at
    // least 1500 bytes under the limit: if each were 100 and 250 bytes were free, two looks would
    // be added.
    const Value file = career_with(1 + static_cast<int64_t>((SaveFile::HEADER + SaveFile::MAX_PAYLOAD - 1500 - base) / each));
    const std::string bytes = SaveFile::encode(file);
    ASSERT_TRUE(SaveFile::decode(bytes));
    write_bytes(probe.career_path(), bytes);
    write_value(probe.backup_path(), with(minimal_career(), "balance", Value(8)));
    const std::string backup = read_bytes(probe.backup_path());

    std::vector<std::string> log;
    Club club(dir.path, true, nullptr, [&](std::string_view line) { log.emplace_back(line); });
    ASSERT_EQ(club.source, Club::Source::CAREER);
    // The squad from the defaults pushes the file over the limit, and the career's own keys are
    // not dropped to make room, so the save is refused before a file is touched.
    EXPECT_FALSE(club.save());
    EXPECT_EQ(read_bytes(probe.career_path()), bytes);
    EXPECT_EQ(read_bytes(probe.backup_path()), backup);
    EXPECT_FALSE(fs::exists(probe.temp_path()));
    ASSERT_FALSE(log.empty());
    EXPECT_NE(log.back().find("save failed"), std::string::npos);
}

}  // namespace
}  // namespace zarvo
