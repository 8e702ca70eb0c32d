// Match set-up by kind, kits, sponsor rotation, the build and its loader outcomes, the
// finish summaries and rewards, and the match ids of the dispatcher.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "club/football_data.h"
#include "flow_fixture.h"

namespace zarvo::testing {
namespace {

// A fully saturated colour of hue h (0..1) as six hex digits.
std::string hue_hex(double h) {
    // Worked example: h = 0.30 gives x = 1.8, so sector 1 and f = 0.8; red falls to 0.2 while
    // green stays at 1, and the result is "33ff00".
    const double x = h * 6.0;
    // The remainder folds h = 1.0 back to sector 0, so both ends of the range give pure red.
    const int sector = static_cast<int>(x) % 6;
    const double f = x - std::floor(x);
    double r = 0, g = 0, b = 0;
    switch (sector) {
        case 0: r = 1, g = f; break;
        case 1: r = 1 - f, g = 1; break;
        case 2: g = 1, b = f; break;
        case 3: g = 1 - f, b = 1; break;
        case 4: r = f, b = 1; break;
        default: r = 1, b = 1 - f; break;
    }
    // Six digits and the terminator. This fits because r, g and b stay within 0..1, so each rounds
    // to at most 255 and prints as exactly two digits.
    char text[7];
    std::snprintf(text, sizeof text, "%02x%02x%02x", int(std::lround(r * 255)), int(std::lround(g * 255)),
                  int(std::lround(b * 255)));
    return text;
}

TEST(Kits, TheClashRuleRecoloursCloseHues) {
    struct Case {
        double home, away;
        const char* expect;  // nullptr: side 1 keeps its colour
    };
    // The pair 0.02 and 0.98 lies only 0.04 apart around the colour circle, yet side 1 keeps its
    // colour: the gap is taken as a plain difference, here 0.96, without wrapping.
    const Case cases[] = {{0.30, 0.36, "ff3d68"}, {0.05, 0.10, "1d4bfc"}, {0.02, 0.98, nullptr},
                          {0.50, 0.50, "ff3d68"}, {0.80, 0.81, "1d4bfc"}, {0.60, 0.70, nullptr}};
    for (const Case& c : cases) {
        const std::string home = hue_hex(c.home), away = hue_hex(c.away);
        // Confirms that the generated colour carries the intended hue before the clash result is
        // judged by it. The tolerance absorbs the rounding of each channel to 8 bits.
        EXPECT_NEAR(hue_of(home), c.home, 0.003);
        EXPECT_EQ(clash_color(home, away), c.expect ? c.expect : away) << c.home << " " << c.away;
    }
    // A grey has equal channels and therefore no hue; the function must answer 0 here instead of
    // dividing by a zero spread.
    EXPECT_EQ(hue_of("808080"), 0.0);
    EXPECT_EQ(clash_color("FFFFFF", "ffffff"), "1d4bfc");  // equal colours always clash
}

// A kit table of two teams: 40 (red home, blue away) and 41 (red home, yellow away).
struct TwoKits final : KitRules {
    bool has_kits(int team) const override { return team == 40 || team == 41; }
    // Variant 0 is the same red for both teams, so two sides in variant 0 are sure to clash. The
    // tests below depend on that.
    std::string color(int team, int variant) const override {
        if (variant == 0) return "e01010";
        return team == 40 ? "1030e0" : "f0e010";
    }
    // Answers with the variant side 1 should wear against the given home colour: the second kit
    // when home is the shared red, otherwise the first. Each question is logged, so a test can see
    // which team and colour were asked about.
    int visitor(int team, const std::string& home) const override {
        calls.push_back(std::to_string(team) + " " + home);
        return has_kits(team) && home == "e01010" ? 1 : 0;
    }
    // Mutable because visitor() is const in the interface but still has to record its calls.
    mutable std::vector<std::string> calls;
};

TEST(Kits, VariantsAndColoursFollowTheKitTableAndTheChoices) {
    // Declared before the shell, which keeps a plain pointer to it, so the table is destroyed
    // after the shell.
    TwoKits kits;
    TestShell shell;
    shell.kits = &kits;
    shell.team_a = 40, shell.team_b = 41;
    shell.begin("quick");
    // Without a choice side 0 wears variant 0, the red. That colour goes to visitor() for team 41,
    // which answers 1, hence yellow for side 1.
    EXPECT_EQ(shell.variants, (std::array<int, 2>{0, 1}));
    EXPECT_EQ(shell.colors, (std::array<std::string, 2>{"e01010", "f0e010"}));
    EXPECT_EQ(kits.calls.back(), "41 e01010");

    // Chosen kits win, and a side 1 with kit rows is never recoloured even on a clash.
    shell.strip_choice = {1, 0};
    // The teams trade sides, so choice 1 gives team 41 its yellow and choice 0 gives team 40 the
    // red.
    shell.team_a = 41, shell.team_b = 40;
    shell.begin("quick");
    EXPECT_EQ(shell.variants, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(shell.colors, (std::array<std::string, 2>{"f0e010", "e01010"}));
    // Both sides now choose the shared red. Side 1 stays red, which shows that clash_color is not
    // applied to a team found in the kit table.
    shell.strip_choice = {0, 0};
    shell.begin("quick");
    EXPECT_EQ(shell.colors[1], "e01010");

    // A side 1 without kit rows in a clash is recoloured; a duel wears its own colours.
    shell.team_b = 2;
    // A choice of −1 leaves the variant open again, and side 0 returns to the red of variant 0.
    // Team 2 is unknown to the kit table, so its club colour goes through the clash rule instead.
    shell.strip_choice = {-1, -1};
    shell.begin("quick");
    EXPECT_EQ(shell.colors[0], "e01010");
    EXPECT_EQ(shell.colors[1], clash_color("e01010", shell.club().color_of(2)));
    // The kit table is still attached and team 41 was last on side 0, yet neither shows: names and
    // colours both come from the duel.
    shell.begin("online");
    EXPECT_EQ(shell.names, (std::array<std::string, 2>{"Río", "Sol"}));
    EXPECT_EQ(shell.colors, (std::array<std::string, 2>{"19def4", "ff6940"}));
}

// One row per set-up, each run in a fresh shell so that the call counts start from zero. The same
// venue, time index, form and sponsor slot go into every row, so the differences in the results
// come from the kind, drill, format and teams.
TEST(Begin, EachKindSetsUpItsMatch) {
    struct Case {
        const char* kind;
        int drill_no;
        // Only the friendly follows this: 1 gives eleven a side and 0 gives five. The drill rows
        // set it against their own size, such as drill 0 with format 1 and still 5 players, to
        // show that it is ignored.
        int format;
        std::array<int, 2> teams;
        int n;
        double duration;
        // The shell asks for venue 7 in every row, but only the friendlies get it; drills and the
        // duel replace it with their own.
        int venue;
        bool show;
        // The saved form of 2 counts only when side 0 is the player's own club, team 0. The first
        // row puts team 3 there and expects 0.
        int form;
        bool second_human;
        int sponsor;  // the match's slot; the saved slot is then one on, or untouched for −1
    };
    const Case cases[] = {
        {"quick", 0, 1, {3, 1}, 11, 300, 7, true, 0, false, 5},
        {"quick", 0, 0, {0, 1}, 5, 120, 7, true, 2, false, 5},
        {"drill", 0, 1, {0, 1}, 5, 60, 0, false, 2, false, -1},
        {"drill", 1, 1, {0, 1}, 11, 60, 2, false, 2, false, -1},
        {"drill", 2, 0, {0, 1}, 11, 60, 2, false, 2, false, -1},
        {"online", 0, 0, {0, 1}, 11, 180, 2, true, 2, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + std::to_string(c.drill_no));
        TestShell shell;
        shell.club().data.form = 2;
        shell.club().data.sponsor_round = 5;
        shell.team_a = c.teams[0], shell.team_b = c.teams[1];
        shell.venue = 7, shell.format = c.format, shell.time_idx = 1, shell.drill = c.drill_no;
        shell.begin(c.kind);
        const Match& m = shell.sim();
        EXPECT_EQ(shell.mode, c.kind);
        EXPECT_EQ((std::array<int, 2>{shell.team_a, shell.team_b}), c.teams);
        EXPECT_EQ(m.club_ids, c.teams);
        EXPECT_EQ(m.n, c.n);
        EXPECT_EQ(m.duration, c.duration);
        EXPECT_EQ(shell.venue, c.venue);
        EXPECT_FALSE(m.knockout);
        EXPECT_EQ(m.interval_enabled, c.show);
        EXPECT_EQ(m.forms[0], c.form);
        EXPECT_EQ(m.humans[1], c.second_human);
        EXPECT_EQ(shell.sponsor_round, c.sponsor);
        // The saved slot moves from 5 to 6 when the match takes a sponsor and stays at 5 for the
        // drills, which take none.
        EXPECT_EQ(shell.club().data.sponsor_round, c.sponsor < 0 ? 5 : 6);
        EXPECT_EQ(shell.screen, "match");
        EXPECT_EQ(shell.calls.count("guard.arm"), 1);
        // Levels, person ids and shirts come from the sheets.
        for (int i = 0; i < m.n; ++i) {
            // Players lie in one array, side 0 at 0..n−1 and side 1 at n..2n−1, so place i of the
            // visitors is found at i + n.
            EXPECT_EQ(m.players[i].identity, shell.squad[i].id);
            EXPECT_EQ(m.players[i + m.n].level, shell.visitors[i].level);
            // A record without a shirt number falls back to its place counted from 1.
            EXPECT_EQ(m.players[i].num, shell.squad[i].shirt.value_or(i + 1));
        }
    }
}

TEST(Begin, DrillsStartFromTheirSituations) {
    TestShell shell;
    shell.drill = 2;
    shell.begin("drill");
    EXPECT_TRUE(shell.sim().shootout);
    EXPECT_TRUE(shell.sim().penalty);
    EXPECT_EQ(shell.sim().pen_side, 0);

    // The same shell goes on to the next drill, so nothing of the shoot-out may carry over into
    // the one-on-one.
    shell.drill = 1;
    shell.begin("drill");
    // A reference to the shell's own match, not a copy, so it also shows the changes made by
    // place_striker() further down.
    const Match& m = shell.sim();
    EXPECT_EQ(m.owner, 10);
    // The striker starts at x = 36.5 with the ball 0.49 ahead of him in the direction of attack,
    // at 36.99.
    EXPECT_EQ(m.players[10].p, (Vec2{52.5 - 16, 0.15}));
    EXPECT_NEAR(m.ball.x, 52.5 - 16 + 0.49, 1e-9);
    // Starts at 12 because index 11 is side 1's goalkeeper. The ten outfield players stand at x =
    // 12, well behind the striker at 36.5, which leaves only the keeper in front of him.
    for (int j = 12; j < 22; ++j) EXPECT_EQ(m.players[j].p.x, 12.0);
    EXPECT_TRUE(shell.shooting_view);
    // No freeze is left, so the drill is live from its first frame.
    EXPECT_EQ(m.freeze, 0.0);

    // In the second half side 0 attacks −x: the one-on-one is mirrored.
    shell.sim().half = 1;
    shell.place_striker();
    EXPECT_EQ(m.players[10].p, (Vec2{-(52.5 - 16), 0.15}));
    EXPECT_NEAR(m.ball.x, -(52.5 - 16 + 0.49), 1e-9);
    for (int j = 12; j < 22; ++j) EXPECT_EQ(m.players[j].p.x, -12.0);
}

TEST(Begin, FriendlyChoicesWeatherWatchAndMentality) {
    TestShell shell;
    shell.club().data.tactic = 2;
    shell.weather_idx = 1;
    // Repeated because a match otherwise draws its own weather: a single dry start could be luck,
    // twenty in a row show that the choice overrides the draw.
    for (int i = 0; i < 20; ++i) {
        shell.begin("quick");
        EXPECT_FALSE(shell.sim().rainy);
    }
    shell.weather_idx = 2;
    shell.watch = true;
    shell.begin("quick");
    EXPECT_TRUE(shell.sim().rainy);
    // With watch on, neither side is controlled by a person, not even side 0.
    EXPECT_EQ(shell.sim().humans, (std::array<bool, 2>{false, false}));
    // The saved mentality 2 goes to side 0 because team 0 plays there; side 1 gets the neutral 1.
    EXPECT_EQ(shell.sim().tactics, (std::array<int, 2>{2, 1}));
    shell.team_a = 4;  // not the player's club
    shell.begin("quick");
    EXPECT_EQ(shell.sim().tactics[0], 1);
    shell.begin("online");
    EXPECT_EQ(shell.sim().tactics[0], 1);

    // Seco keeps every match dry; Mixto keeps the match's own draw, rain included.
    shell.weather_idx = 0;
    shell.next_seed = 0;
    int wet = 0;
    for (uint64_t seed = 1; seed <= 40; ++seed) {
        shell.next_seed = seed;
        shell.begin("quick");
        // A reference match set up directly with the same seed. Since the draw follows from the
        // seed, equal rain in both shows that begin() passed the seed on and left the result
        // alone.
        Match own;
        own.setup(11, 180, 2, false, 0, false, seed);
        EXPECT_EQ(shell.sim().rainy, own.rainy);
        wet += own.rainy;
    }
    // Keeps the loop from passing emptily: if none of the 40 seeds rained, the comparison would
    // say nothing about rain being kept.
    EXPECT_GT(wet, 0);
}

TEST(Begin, ChampionshipDaysPlayTheCompetitorsFixture) {
    TestShell shell;
    Club& club = shell.club();
    // The mode is recorded even though the start is refused, while the screen stays where it was
    // and the match has no players.
    shell.begin("event");  // no championship: nothing starts
    EXPECT_EQ(shell.screen, "home");
    EXPECT_TRUE(shell.sim().players.empty());
    EXPECT_EQ(shell.mode, "event");

    ASSERT_TRUE(club.start_event(0, 11));
    // The row is copied before begin() so that the expected rival is worked out independently of
    // it.
    const FixtureRow row = *club.fixture();
    shell.begin("event");
    // The first two entries are the team ids, and the player's club, id 0, can be either of them.
    // The match still puts it on side 0: a row starting 5, 0 gives team_a 0 and team_b 5.
    const int rival = row[0] == 0 ? row[1] : row[0];
    EXPECT_EQ(shell.team_a, 0);
    EXPECT_EQ(shell.team_b, rival);
    EXPECT_EQ(shell.sim().n, 11);
    EXPECT_EQ(shell.sim().duration, 180);
    // Comes to venue 1, which is also what the first day of the cup below gets.
    EXPECT_EQ(shell.venue, (0 + 0 + 1) % 16);
    EXPECT_FALSE(shell.sim().knockout);

    // A cup's final is a knockout at venue 3; other knockout days use the rotation.
    ASSERT_TRUE(club.start_event(1, 11));
    shell.begin("event");
    EXPECT_TRUE(shell.sim().knockout);
    EXPECT_EQ(shell.venue, 1);
    EventRecord& e = *club.data.event;
    // Reducing the schedule to a single round makes the current day the last one and so the final.
    // The club is listed second here, which also covers the swap to side 0.
    e.rounds.assign(1, Day{FixtureRow{5, 0, -1, -1, -1, -1}});
    shell.begin("event");
    EXPECT_TRUE(shell.sim().knockout);
    EXPECT_EQ(shell.venue, 3);
    EXPECT_EQ(shell.team_b, 5);
}

// One shell runs through a friendly, a duel, the same duel resumed and a drill, so each step
// relies on the slot left in the career by the one before.
TEST(Begin, TheSponsorSlotRotatesAndAResumedDuelKeepsIt) {
    TestShell shell;
    shell.with_audio = true;
    Career& career = shell.club().data;
    career.sponsor_round = 14;  // out of range: counts as 0
    shell.begin("quick");
    EXPECT_EQ(shell.sponsor_round, 0);
    EXPECT_EQ(career.sponsor_round, 1);
    EXPECT_EQ(shell.opening_ad, MatchFlow::OPENING_AD);

    // Slot 11 is the last: the duel uses it and the saved slot wraps to 0, giving a cycle of
    // twelve.
    career.sponsor_round = 11;
    shell.with_scene = true;
    shell.begin("online");
    EXPECT_EQ(shell.sponsor_round, 11);
    EXPECT_EQ(career.sponsor_round, 0);
    // The first sponsor read has been heard and a goal announced; the connection drops
    // and comes back.
    shell.voice()->read.clear();
    // These values stand for a duel already under way. Seven sound events have been handled, the
    // score is 1–0 and the second half has begun, so a resume that reset any of them would show up
    // below.
    shell.sim().sound_seq = 7;
    shell.sim().score = {1, 0};
    shell.sim().half = 1;
    // Emptied so that the counts below cover the resume alone and not the start of the duel.
    shell.calls.clear();
    shell.begin("online");
    EXPECT_EQ(shell.sponsor_round, 11);
    EXPECT_EQ(career.sponsor_round, 0);
    // A fresh start sets this to OPENING_AD; a resume leaves it at zero, so the opening read is
    // not given twice.
    EXPECT_EQ(shell.opening_ad, 0.0);
    EXPECT_EQ(shell.calls.count("audio.clear_first_read"), 1);
    // The events up to the mirror's counter count as heard, and no opening line.
    EXPECT_EQ(shell.calls.count("audio.resume_game 11 heard 7"), 1);
    EXPECT_EQ(shell.calls.count("audio.start_game 11"), 0);
    EXPECT_EQ(shell.sim().sound_seq, 7);
    // The goal and the half already seen are not news when the first packet brings them.
    EXPECT_EQ(shell.last_goal, 1);
    EXPECT_EQ(shell.last_half, 1);
    // The scene stays: it shows the mirror, which the next packet brings up to date.
    EXPECT_EQ(shell.calls.count("field.build"), 0);
    EXPECT_EQ(shell.calls.count("field.free"), 0);
    EXPECT_EQ(shell.screens.back(), "match");

    // A drill has no reads and leaves the rotation alone; its boards use slot 0.
    shell.begin("drill");
    EXPECT_EQ(shell.sponsor_round, -1);
    EXPECT_EQ(career.sponsor_round, 0);
    // The missing slot reaches the two receivers differently: the scene gets 0, because its boards
    // still need a slot, while the audio gets the −1 itself.
    EXPECT_EQ(shell.scene()->setup.round_id, 0);
    EXPECT_EQ(shell.calls.count("audio.start_game -1"), 1);
}

TEST(Begin, DesktopBuildsAtOnceAndAndroidThroughTheLoader) {
    TestShell desk;
    desk.with_scene = true;
    desk.with_audio = true;
    desk.club().data.settings[1] = 1;
    desk.begin("quick");
    // Only "match" was ever shown, so the desktop path never passes through the loading screen.
    EXPECT_EQ(desk.screens, (std::vector<std::string>{"match"}));
    EXPECT_EQ(desk.calls.count("field.build"), 1);
    EXPECT_EQ(desk.calls.count("loader.start"), 0);
    EXPECT_EQ(desk.scene()->view, 1);
    EXPECT_FALSE(desk.scene()->setup.mobile_match);
    // Forty-four is twice the 22 players on the pitch, so shirts are prepared for reserves too and
    // a substitute has one ready.
    EXPECT_EQ(desk.scene()->setup.shirt_players.size(), 44u);
    EXPECT_EQ(desk.calls.count("audio.play 2080"), 1);

    TestShell phone;
    phone.platform = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
    phone.with_scene = true;
    phone.level = 0;
    phone.with_timer = true;
    // One result is used per frame. Two frames report WORKING and keep the loading screen up; with
    // the list used up, the third frame completes the load.
    phone.load_results = {LoadStatus::WORKING, LoadStatus::WORKING};
    phone.begin("quick");
    EXPECT_EQ(phone.screen, "loading");
    EXPECT_EQ(phone.calls.count("loader.start"), 1);
    EXPECT_EQ(phone.calls.count("budget.reset"), 1);
    for (int i = 0; i < 2; ++i) phone.frame(1.0 / 30);
    EXPECT_EQ(phone.screen, "loading");
    phone.frame(1.0 / 30);
    EXPECT_EQ(phone.screen, "match");
    EXPECT_NE(phone.timing, nullptr);
    ASSERT_FALSE(phone.lines.empty());
    EXPECT_EQ(phone.lines.back(), "ZarvoMatch:  /  / direct");

    // A duel is never paced.
    TestShell duel;
    duel.platform = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
    duel.begin("online");
    EXPECT_EQ(duel.screens, (std::vector<std::string>{"match"}));
}

// The quality level decides the outcome. At level 0 nothing lower is left to try, so the player
// returns to the menu with a message; at level 2 the load starts again at quality 0 with a compact
// scene.
TEST(Loading, AStalledLoadReturnsToItsMenuOrRebuildsAtLow) {
    struct Case {
        const char* kind;
        int level;
        const char* menu;  // nullptr: protected start and a compact rebuild
    };
    // The menu is not always named after the kind: a drill goes back to "practice".
    const Case cases[] = {{"quick", 0, "quick"}, {"drill", 0, "practice"}, {"quick", 2, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.level));
        TestShell shell;
        shell.platform = FixedPlatform::android(6LL << 30, RendererKind::MOBILE);
        shell.with_scene = true;
        shell.level = c.level;
        // The first frame makes progress and the second fails, so the stall happens in the middle
        // of a load.
        shell.load_results = {LoadStatus::WORKING, LoadStatus::FAILED};
        shell.begin(c.kind);
        shell.frame(0.03);
        shell.frame(0.03);
        EXPECT_EQ(shell.lines.front(), "ZarvoMatch: load stalled at Preparando la cancha assets/grass.png");
        if (c.menu) {
            EXPECT_EQ(shell.screen, c.menu);
            EXPECT_EQ(shell.toasts, (std::vector<std::string>{MatchFlow::LOAD_FAILED}));
            // The half-built scene is released before the menu shows.
            EXPECT_EQ(shell.field, nullptr);
        } else {
            EXPECT_EQ(shell.screen, "loading");
            EXPECT_TRUE(shell.recovering);
            EXPECT_TRUE(shell.toasts.empty());
            // One start for the first attempt and one for the rebuild.
            EXPECT_EQ(shell.calls.count("loader.start"), 2);
            ASSERT_NE(shell.scene(), nullptr);
            EXPECT_EQ(shell.scene()->setup.quality, 0);
            EXPECT_TRUE(shell.scene()->compact());
            // The scripted results are used up, so the rebuild completes on this frame and the
            // match opens.
            shell.frame(0.03);
            EXPECT_EQ(shell.screen, "match");
        }
    }
    // Cancelling a championship day's load goes back to the hub.
    TestShell shell;
    shell.platform = FixedPlatform::android(6LL << 30, RendererKind::MOBILE);
    ASSERT_TRUE(shell.club().start_event(0, 3));
    shell.begin("event");
    EXPECT_EQ(shell.screen, "loading");
    shell.cancel_loading();
    EXPECT_EQ(shell.screen, "events");
    // A cancel is the player's own doing, so unlike a stall it shows no message.
    EXPECT_TRUE(shell.toasts.empty());
}

// Saves that never reach the device.
struct BrokenDisk final : SaveIo {
    // Reports no existing file, and read() fails as well, so nothing can be loaded from this disk
    // either.
    bool exists(const std::filesystem::path&) override { return false; }
    bool read(const std::filesystem::path&, size_t, std::string&) override { return false; }
    bool open(const std::filesystem::path&) override { return false; }
    bool write(std::string_view) override { return false; }
    bool sync() override { return false; }
    bool close() override { return true; }
    bool rename(const std::filesystem::path&, const std::filesystem::path&) override { return false; }
    bool sync_folder(const std::filesystem::path&) override { return false; }
};

TEST(Finish, SummariesByKind) {
    TestShell shell;
    shell.with_audio = true;
    shell.begin("quick");
    shell.finish();
    EXPECT_EQ(shell.summary, "Partido amistoso");
    EXPECT_EQ(shell.screen, "result");
    EXPECT_EQ(shell.calls.count("audio.outro"), 1);
    // finish() can be reached more than once for the same match; the outro count staying at 1
    // shows that the second call has no effect.
    shell.finish();  // once the result shows, nothing more
    EXPECT_EQ(shell.calls.count("audio.outro"), 1);

    shell.begin("online");
    shell.finish();
    EXPECT_EQ(shell.summary, "Duelo privado");

    ASSERT_TRUE(shell.club().start_event(0, 9));
    shell.begin("event");
    // Set after begin(), which prepares a new match. The 2–1 makes the day a win, which the career
    // total at the end of the test depends on.
    shell.sim().score = {2, 1};
    shell.finish();
    const EventRecord& e = *shell.club().data.event;
    EXPECT_EQ(e.day, 1);
    // The amount is read from the event record, so the text is checked against what was really
    // granted and not against a fixed figure.
    EXPECT_EQ(shell.summary, "Resultado guardado   ·   +" + std::to_string(e.reward) + " monedas");
    EXPECT_EQ(shell.club().data.wins, 1);
}

TEST(Finish, AChampionshipDayWhoseSaveFailsSaysSo) {
    TestShell shell(std::make_unique<BrokenDisk>());
    // The event is put straight into the club's data, so the set-up does not depend on
    // start_event() succeeding with a disk that cannot save.
    shell.club().data.event = Championship::custom(0, 4);
    shell.begin("event");
    shell.finish();
    const int64_t reward = shell.club().data.event->reward;
    // The reward is still granted in memory when the save fails; only the wording of the summary
    // changes.
    EXPECT_GT(reward, 0);
    EXPECT_EQ(shell.summary, "Resultado sin guardar   ·   +" + std::to_string(reward) + " monedas");
}

TEST(Finish, DrillsPayOncePerDrill) {
    struct Case {
        int drill_no;
        std::array<int, 2> score, pens;
        int passes;
        bool passed;
    };
    // Each drill has one row on either side of its goal: 5 passes against 4 for drill 0, a goal
    // against none for drill 1, and a shoot-out won 4–3 against one lost 2–3 for drill 2.
    const Case cases[] = {{0, {0, 0}, {0, 0}, 5, true},  {0, {0, 0}, {0, 0}, 4, false},
                          {1, {1, 0}, {0, 0}, 0, true},  {1, {0, 0}, {0, 0}, 0, false},
                          {2, {0, 0}, {4, 3}, 0, true},  {2, {0, 0}, {2, 3}, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drill_no);
        TestShell shell;
        const int64_t balance = shell.club().data.balance;
        // The second round repeats the same result in the same shell. A passed drill is still
        // reported as achieved but pays nothing more.
        for (int round = 0; round < 2; ++round) {
            shell.drill = c.drill_no;
            shell.begin("drill");
            shell.sim().score = c.score, shell.sim().pens = c.pens, shell.sim().done_pass = c.passes;
            shell.finish();
            const bool paid = c.passed && round == 0;
            EXPECT_EQ(shell.summary, !c.passed ? "Vuelve a intentarlo"
                                     : paid    ? "Objetivo cumplido   ·   +100 monedas"
                                               : "Objetivo cumplido");
        }
        EXPECT_EQ(shell.club().data.balance, balance + (c.passed ? 100 : 0));
        // Passed drills are kept as one bit each: drill 2 alone gives 1 << 2 = 4, and a failed
        // attempt sets no bit.
        EXPECT_EQ(shell.club().data.training, c.passed ? 1 << c.drill_no : 0);
    }
}

TEST(Finish, TheTimingReportAndTheClientTestsEnd) {
    TestShell shell;
    shell.platform = FixedPlatform::android(2LL << 30, RendererKind::MOBILE);
    shell.with_scene = true, shell.with_timer = true, shell.with_audio = true;
    shell.level = 0;
    shell.client_test = true;
    shell.begin("online");
    ASSERT_NE(shell.timing, nullptr);
    shell.sim().score = {2, 1};
    shell.finish();
    EXPECT_EQ(shell.calls.count("timing.report 42 7"), 1);
    EXPECT_EQ(shell.timing, nullptr);
    EXPECT_EQ(shell.lines.back(), "ZARVO_RESULT [2, 1]");
    EXPECT_EQ(shell.calls.count("net.close"), 1);
    // The audio stays live: the run still ends 15 s after the result.
    for (int i = 0; i < 30 * 14; ++i) shell.frame(1.0 / 30);
    EXPECT_EQ(shell.quits, 0);
    for (int i = 0; i < 31; ++i) shell.frame(1.0 / 30);
    EXPECT_EQ(shell.quits, 1);

    // When the ambience ends the run quits 0.25 s later.
    TestShell quiet;
    quiet.with_audio = true;
    quiet.client_test = true;
    quiet.begin("online");
    quiet.finish();
    quiet.frame(0.1);
    // From here two frames of 0.1 s add up to 0.2 s, under the delay of 0.25 s, so no quit may
    // have happened yet. Two more carry it past the delay, even if the frame that notices the
    // silence does not count.
    quiet.voice()->is_live = false;
    quiet.frame(0.1);
    quiet.frame(0.1);
    EXPECT_EQ(quiet.quits, 0);
    quiet.frame(0.1);
    quiet.frame(0.1);
    EXPECT_EQ(quiet.quits, 1);
}

TEST(Sheet, FiveASideReordersDatabaseTeamsOnly) {
    TestShell shell;
    const int database = Atlas::rows()[0].id;
    const std::vector<PlayerRecord> full = Club::roster(database);
    const std::vector<PlayerRecord> five = shell.sheet(database, 5);
    // Entry i names the place in the full sheet that moves to place i. Places 0, 2, 6, 9 and 10
    // become the five on the pitch, and the other six of the first eleven follow, so nobody is
    // lost.
    const std::array<int, 11> order{0, 2, 6, 9, 10, 5, 1, 7, 8, 3, 4};
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(five[i], full[order[i]]) << i;
    EXPECT_EQ(shell.sheet(database, 11), full);
    // Team 3 is not one of the database teams, so its order stays as it is even for five a side.
    EXPECT_EQ(shell.sheet(3, 5), Club::roster(3));
    std::vector<PlayerRecord> mine = shell.sheet(0, 5);
    EXPECT_EQ(mine, shell.club().data.team);
    // The sheet is a copy: changing a player during a match must not alter the saved team.
    mine[0].level = 1;
    EXPECT_NE(shell.club().data.team[0].level, 1);
}

// Starts each test in an eleven-a-side friendly with the line-up screen open and a scene attached,
// so that the replacement of an actor can be observed.
struct Subs : ::testing::Test {
    TestShell shell;
    void SetUp() override {
        shell.with_scene = true;
        shell.begin("quick");
        shell.screen = "lineup";
    }
    // A change takes two taps: the first selects a place, the second completes the swap. The order
    // is free, and the tests tap the reserve first as well as the starter first.
    void sub(int a, int b) {
        shell.match_tap("sub" + std::to_string(a));
        shell.match_tap("sub" + std::to_string(b));
    }
    std::string last_toast() const { return shell.toasts.empty() ? "" : shell.toasts.back(); }
};

TEST_F(Subs, AChangeSwapsTheSheetAndDressesThePlayer) {
    // Copied before the change, because the swap puts another player into place 14.
    const PlayerRecord in = shell.squad[14];
    // A card and low energy are planted on the player going off, to show that the substitute
    // inherits neither.
    shell.sim().players[3].cards = 1;
    shell.sim().players[3].energy = 0.3;
    sub(14, 3);
    EXPECT_EQ(shell.squad[3], in);
    const PlayerState& p = shell.sim().players[3];
    EXPECT_EQ(p.identity, in.id);
    EXPECT_EQ(p.level, in.level);
    // The fallback is 15, the reserve's old place 14 counted from 1, and not 4 for the place he
    // takes over.
    EXPECT_EQ(p.num, in.shirt.value_or(15));
    EXPECT_EQ(p.cards, 0);
    EXPECT_EQ(p.energy, 1.0);
    EXPECT_EQ(shell.calls.count("field.replace_actor 3 " + std::to_string(in.id) + " " + std::to_string(p.num)), 1);
    EXPECT_EQ(last_toast(), "Entra " + in.name);
    EXPECT_EQ(shell.subs, 1);
    EXPECT_EQ(shell.selected, -1);
    // Two starters in a row move the selection.
    shell.match_tap("sub1");
    // Two players already on the pitch cannot be exchanged for each other, so the second tap just
    // becomes the new selection.
    shell.match_tap("sub2");
    EXPECT_EQ(shell.selected, 2);
}

TEST_F(Subs, RefusedChanges) {
    sub(1, 12);
    ASSERT_EQ(shell.subs, 1);
    sub(2, 12);  // place 12 now holds the player who went off
    EXPECT_EQ(last_toast(), "Cambio no disponible");
    sub(0, 13);  // an outfield player in goal
    EXPECT_EQ(last_toast(), "Cambio no disponible");
    sub(4, 11);  // the reserve keeper on the field
    EXPECT_EQ(last_toast(), "Cambio no disponible");
    // Two cards mean the player has been sent off, so he cannot be replaced. The count is cleared
    // afterwards because place 5 is changed in the loop below.
    shell.sim().players[5].cards = 2;
    sub(5, 14);
    EXPECT_EQ(last_toast(), "Cambio no disponible");
    shell.sim().players[5].cards = 0;
    shell.sim().booking = BookingRecord{};
    // The booking names the player by his index in the match. While it is being shown, a change of
    // that player is refused with a message of its own.
    shell.sim().booking->id = 6;
    sub(6, 14);
    EXPECT_EQ(last_toast(), "Espera a que el árbitro termine de mostrar la tarjeta");
    shell.sim().booking.reset();
    // Brings places 13 to 16 on for places 3 to 6. With the first change of this test that makes
    // five, the limit.
    for (int place = 13; place < 17; ++place) sub(place - 10, place);
    EXPECT_EQ(shell.subs, 5);
    sub(8, 18);  // a sixth
    EXPECT_EQ(last_toast(), "Cambio no disponible");
    EXPECT_EQ(shell.subs, 5);
}

// With five a side, indices 5 to 9 of the player array belong to side 1. Tapping place 7 must
// therefore be refused, or the change would dress an opponent.
TEST(SubsFiveASide, PlacesOffThePitchCannotBeChanged) {
    TestShell shell;
    shell.format = 0;
    shell.begin("quick");
    // A full copy of the match, so the comparison at the end catches a change to any part of it
    // that equality covers.
    const Match before = shell.sim();
    shell.match_tap("sub7");
    shell.match_tap("sub14");
    EXPECT_EQ(shell.toasts.back(), "Cambio no disponible");
    EXPECT_EQ(shell.sim(), before);  // side 1's player 7 − 5 = 2 is untouched
}

TEST(MatchIds, SilentIdsActOnlyUnderTheirConditions) {
    TestShell shell;
    shell.with_scene = true;
    shell.with_audio = true;
    shell.begin("quick");
    Match& m = shell.sim();
    m.interval_left = 2.5;
    // The id is recognised and returns true even though nothing happens: 2.5 is already below the
    // countdown, and the tap must never lengthen the wait.
    EXPECT_TRUE(shell.silent_tap("second_half"));
    EXPECT_EQ(m.interval_left, 2.5);
    // A longer wait is cut down to the countdown instead of being skipped outright.
    m.interval_left = 10;
    shell.silent_tap("second_half");
    EXPECT_EQ(m.interval_left, Match::COUNTDOWN);
    EXPECT_EQ(shell.calls.count("interval.tick"), 1);
    m.interval_left = 0;

    EXPECT_TRUE(shell.silent_tap("skip_goal"));
    EXPECT_EQ(shell.calls.count("audio.skip_goal"), 0);
    // Creates the pause after a goal, with the kick-off pending; without it the same id has just
    // been shown to do nothing.
    m.goal_pause(0);
    ASSERT_EQ(m.pending, "center");
    shell.silent_tap("skip_goal");
    EXPECT_EQ(shell.calls.count("audio.skip_goal"), 1);
    EXPECT_EQ(shell.calls.count("interval.end_quick"), 1);
    EXPECT_NE(m.pending, "center");  // the kick-off is taken
    EXPECT_LT(m.freeze, 1.0);

    shell.intro_left = 4;
    EXPECT_TRUE(shell.silent_tap("skip"));
    EXPECT_EQ(shell.intro_left, 0.0);
    // False means the id is not one of the silent ones, which leaves it to the caller.
    EXPECT_FALSE(shell.silent_tap("start"));
}

TEST(MatchIds, RetryPauseLeaveAndMentality) {
    TestShell shell;
    shell.with_audio = true;
    ASSERT_TRUE(shell.club().start_event(0, 2));
    shell.match_tap("play_day");
    ASSERT_EQ(shell.mode, "event");
    shell.finish();
    const int day = shell.club().data.event->day;
    // A hash of the match state, taken after the day has ended, shows below that the refused retry
    // did not even set up a new match.
    const uint64_t before = state_hash(shell.sim());
    shell.match_tap("retry");  // no second go at a championship day
    EXPECT_EQ(shell.screen, "result");
    EXPECT_EQ(state_hash(shell.sim()), before);
    EXPECT_EQ(shell.club().data.event->day, day);
    shell.match_tap("leave");
    EXPECT_EQ(shell.screen, "events");

    // The digit at the end of the id selects the drill, and the tap starts it at once.
    shell.match_tap("drill1");
    EXPECT_EQ(shell.drill, 1);
    EXPECT_EQ(shell.mode, "drill");
    shell.finish();
    shell.match_tap("retry");
    EXPECT_EQ(shell.screen, "match");
    EXPECT_EQ(shell.mode, "drill");

    // Each tap moves the mentality one step and wraps after 2, so 1 becomes 2 and then 0.
    shell.match_tap("mentality");
    EXPECT_EQ(shell.sim().tactics[0], 2);
    // A later scan time is planted to show that a change of mentality resets it to 0, so the side
    // reconsiders without waiting.
    shell.sim().brains[0].next_scan = 5;
    shell.match_tap("mentality");
    EXPECT_EQ(shell.sim().tactics[0], 0);
    EXPECT_EQ(shell.sim().brains[0].next_scan, 0.0);

    shell.match_tap("pause");
    EXPECT_TRUE(shell.sim().paused);
    EXPECT_EQ(shell.screen, "pause");
    shell.match_tap("resume");
    EXPECT_FALSE(shell.sim().paused);
    EXPECT_EQ(shell.screen, "match");

    shell.match_tap("online");
    shell.begin("online");
    shell.finish();
    // Like a championship day, a duel cannot be replayed from the result screen; only the drill
    // above could be.
    shell.match_tap("retry");
    EXPECT_EQ(shell.screen, "result");
    shell.match_tap("leave");
    EXPECT_EQ(shell.calls.count("net.close"), 1);
    EXPECT_EQ(shell.screen, "home");
    // "drill" without a number and "settings" are not match ids, so the dispatcher returns false
    // and does not claim them.
    EXPECT_FALSE(shell.match_tap("drill"));
    EXPECT_FALSE(shell.match_tap("settings"));
}

}  // namespace
}  // namespace zarvo::testing
