// The whole game played as a person plays it, one story a test: a friendly from the
// cover to the result, a championship day with a restart, the academy's drills, the
// settings across a restart, the kit viewer and the player studio, and the Android
// profile. Each story writes a numbered picture at every step and a contact sheet into
// build/play_gallery/<story>/.
#include <gtest/gtest.h>

#include "engine/core/files.h"
#include "person.h"
#include <fstream>
#include <iterator>

#include "shell/controls_overlay.h"
#include "shell/crash_guard.h"
#include "shell/match_replays.h"
#include "shell/root_flow.h"

namespace zarvo::testing {
namespace {

// Plays live match time until the screen leaves "match" (or `limit` seconds), a person
// running to the right and shooting and passing on a beat; pictures at the moments a
// person would remember: the intro, the kick-off, each goal, the half-time show.
struct MatchDiary {
    int goals = 0;
    bool half_time_seen = false, second_half_seen = false;
};

MatchDiary play_match(Person& p, double limit, bool pictures = true) {
    MatchDiary diary;
    Main& root = p.root();
    if (pictures) p.snap("intro");
    p.play(6.0, 0.25);
    // The kick-off once the intro has run out (a drill has none).
    p.play(20.0, 0.25, [&] { return !p.shows("skip"); });
    if (pictures) p.snap("kick_off");
    int last_total = 0;
    const int32_t beat[] = {'l', 'j', KEY_SPACE, 'k'};
    p.key('d', true);
    for (double t = 0; t < limit && p.screen() == "match"; t += 1.0) {
        const int32_t k = beat[int(t) % 4];
        p.key(k, true);
        p.play(0.5, 0.5);
        p.key(k, false);
        p.play(0.5, 0.5);
        const int total = root.sim().score[0] + root.sim().score[1];
        if (total > last_total) {
            last_total = total;
            ++diary.goals;
            if (pictures && diary.goals == 1) {
                p.play(1.5, 0.5);
                p.snap("goal");
                p.play(3.0, 0.5);
                if (p.screen() == "match") p.snap("goal_replay");
            }
        }
        // A person watches the first goal's scene and the half-time show a while, then
        // skips what follows: the close-up cameras are the slowest frames on a CPU renderer.
        if (p.shows("skip_goal") && diary.goals > 0) p.tap("skip_goal");
        if (p.shows("second_half") && !diary.half_time_seen) {
            diary.half_time_seen = true;
            if (pictures) p.snap("half_time_show");
            p.tap("second_half");
        }
        if (root.sim().half == 1 && !diary.second_half_seen) {
            diary.second_half_seen = true;
            if (pictures) p.snap("second_half");
        }
    }
    p.key('d', false);
    return diary;
}

TEST(Acceptance, FirstStartFriendlyFromTheCoverToTheResultAndHome) {
    TempDir user;
    Person p("1_friendly", FixedPlatform{}, user.path);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.screen(), "home");
    p.play(1.0);
    p.snap("cover");
    const int64_t coins = p.root().d->balance;
    const int64_t games = p.root().d->games;

    p.tap("quick", true);
    p.snap("friendly_setup");
    p.tap("next_club1", true);
    EXPECT_EQ(p.screen(), "picker");
    p.tap("region_1");  // the national teams, with their official kits
    p.snap("away_team_picker");
    p.tap(p.first("choose_"), true);
    EXPECT_EQ(p.screen(), "quick");
    p.tap("venue", true);
    p.snap("venue_picker");
    p.tap("choose_4", true);  // venues are numbered 0..15
    p.tap("sheet_away", true);
    EXPECT_EQ(p.screen(), "sheet");
    p.snap("squad_sheet");
    p.tap("show_kit", true);
    p.play(1.0);
    p.snap("kit_viewer");
    p.tap("kit_confirm", true);
    EXPECT_EQ(p.screen(), "quick");
    p.tap("format");  // five a side: the shortest match
    p.snap("friendly_ready");

    p.tap("start", true);
    ASSERT_EQ(p.screen(), "match");
    // Goal scenes stop the clock, so a high-scoring match needs far more than its 240 s.
    const MatchDiary diary = play_match(p, 2000);
    EXPECT_TRUE(diary.half_time_seen);
    EXPECT_TRUE(diary.second_half_seen);
    EXPECT_EQ(p.screen(), "result");
    p.snap("result");
    p.tap("leave", true);
    EXPECT_EQ(p.screen(), "home");
    p.snap("home_again");
    // A friendly pays nothing and counts in no statistics; the career on the disk is the
    // one the player left.
    EXPECT_EQ(p.root().summary, "Partido amistoso");
    EXPECT_EQ(p.root().d->balance, coins);
    EXPECT_EQ(p.root().d->games, games);
    const int64_t saved_games = p.root().d->games, saved_coins = p.root().d->balance;
    p.quit();

    Person again("1_friendly_restart", FixedPlatform{}, user.path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.root().d->games, saved_games);
    EXPECT_EQ(again.root().d->balance, saved_coins);
    again.snap("cover_after_restart");
}

TEST(Acceptance, AChampionshipDayThenARestartBringsTheCareerBack) {
    TempDir user;
    Person p("2_championship", FixedPlatform{}, user.path);
    ASSERT_TRUE(p.ok());
    // The player prefers five a side: the format chosen for friendlies holds for the
    // championship's matches too.
    p.tap("quick", true);
    p.tap("format");
    p.tap("home", true);
    p.tap("events", true);
    p.snap("hub_without_championship");
    p.tap("create0", false);
    p.snap("hub_new_championship");
    ASSERT_TRUE(p.root().d->event.has_value());
    const int64_t coins = p.root().d->balance;
    // The day's match starts from the hub; the player looks at the kick-off, then the
    // match is left from the pause panel and the day is simulated instead.
    p.tap("play_day", true);
    if (p.screen() == "loading") p.play(5.0, 1.0 / 30.0, [&] { return p.screen() == "match"; });
    ASSERT_EQ(p.screen(), "match");
    p.snap("day_match_intro");
    p.key(KEY_ESCAPE, true);
    p.frame();
    p.key(KEY_ESCAPE, false);
    p.frame();
    EXPECT_EQ(p.screen(), "pause");
    p.snap("day_match_paused");
    p.tap("leave", true);
    if (p.screen() != "events") p.tap("events", true);
    const int day = p.root().d->event->day;
    p.tap("simulate", false);
    p.snap("hub_after_simulated_day");
    EXPECT_EQ(p.root().d->event->day, day + 1);
    EXPECT_EQ(p.root().d->balance, coins + p.root().d->event->reward);
    p.tap("simulate", false);
    p.snap("hub_after_second_day");
    EXPECT_EQ(p.root().d->event->day, day + 2);
    const Career before = *p.root().d;
    p.quit();

    Person again("2_championship_restart", FixedPlatform{}, user.path);
    ASSERT_TRUE(again.ok());
    ASSERT_TRUE(again.root().d->event.has_value());
    EXPECT_EQ(again.root().d->event->day, before.event->day);
    EXPECT_EQ(again.root().d->event->rounds, before.event->rounds);
    EXPECT_EQ(again.root().d->balance, before.balance);
    again.tap("events", true);
    again.snap("hub_after_restart");
}

TEST(Acceptance, EveryAcademyDrillFromTheAcademyToItsEnd) {
    TempDir user;
    Person p("3_academy", FixedPlatform{}, user.path);
    ASSERT_TRUE(p.ok());
    for (int k = 0; k < 3; ++k) {
        p.tap("practice", true);
        p.snap("academy_" + std::to_string(k));
        p.tap("drill" + std::to_string(k), true);
        if (p.screen() == "loading") p.play(5.0, 1.0 / 30.0, [&] { return p.screen() == "match"; });
        ASSERT_EQ(p.screen(), "match") << k;
        p.play(2.0);
        p.snap("drill_" + std::to_string(k));
        play_match(p, 400, false);
        EXPECT_EQ(p.screen(), "result") << k;
        p.snap("drill_" + std::to_string(k) + "_result");
        p.tap("leave", true);
    }
}

TEST(Acceptance, SettingsHoldAfterARestartAndCreditsAndHelpShow) {
    TempDir user;
    {
        Person p("4_settings", FixedPlatform{}, user.path);
        ASSERT_TRUE(p.ok());
        p.tap("settings", true);
        p.snap("settings");
        p.tap("quality0");
        p.tap("set2");  // sound
        p.tap("set1");  // camera
        p.snap("settings_changed");
        EXPECT_EQ(p.root().d->graphics, 0);
        p.tap("credits", true);
        p.snap("credits");
        p.root().back();
        p.frame();
        p.tap("help", true);
        p.snap("help");
    }
    Person again("4_settings_restart", FixedPlatform{}, user.path);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again.root().d->graphics, 0);
    EXPECT_EQ(again.root().d->settings[2], 1);
    EXPECT_EQ(again.root().d->settings[1], 1);
    EXPECT_EQ(again.root().quality, 0);
    again.tap("settings", true);
    again.snap("settings_after_restart");
}

TEST(Acceptance, TheKitViewerAndThePlayerStudio) {
    TempDir user;
    Person p("5_studio", FixedPlatform{}, user.path);
    ASSERT_TRUE(p.ok());
    p.tap("club", true);
    p.snap("my_club");
    p.tap("portrait", true);
    p.play(1.5);
    p.snap("player_studio");
    p.tap("next_portrait");
    p.play(1.0);
    p.snap("player_studio_next");
    p.tap("preview_goal");
    p.play(1.5);
    p.snap("player_studio_celebrating");
    p.tap("club", true);
    p.tap("home", true);
    p.tap("quick", true);
    p.tap("next_club1", true);
    p.tap("region_1");  // a national team: its official kits can be viewed
    p.tap(p.first("choose_"), true);
    p.tap("sheet_away", true);
    p.tap("look_0", true);
    p.play(1.0);
    p.snap("appearance_view");
    p.tap("edit_style_next");
    p.play(0.5);
    p.snap("appearance_edited");
    p.tap("kit_face");
    p.play(1.0);
    p.snap("kit_view");
    p.tap("kit_back");
    p.play(0.5);
    p.snap("kit_view_back");
    p.tap("kit_cancel", true);
    EXPECT_EQ(p.screen(), "sheet");
}

TEST(Acceptance, TheAndroidProfileWithTouchControlsPacedLoadingAndTheCrashGuard) {
    TempDir user;
    const std::filesystem::path marker = user.path / MatchStart::MARKER;
    std::string armed;
    {
        Person p("6_android", android_phone(3LL << 30, RendererKind::COMPATIBILITY), user.path);
        ASSERT_TRUE(p.ok());
        EXPECT_TRUE(p.root().compact_profile());
        // The start-up warm-up first, then the cover once its opening animation has run.
        p.play(3.0, 1.0 / 30.0, [&] { return p.screen() == "home" && !p.root().programs; });
        p.play(1.0, 1.0 / 30.0);
        p.snap("cover");
        p.tap("quick", true);
        p.tap("format");
        p.tap("start", true);
        EXPECT_EQ(p.screen(), "loading");  // the paced loader
        p.snap("loading");
        // Were the game killed while the match loads, this is what the disk would hold.
        auto keep_marker = [&] {
            if (armed.empty() && std::filesystem::exists(marker)) {
                std::ifstream in(marker, std::ios::binary);
                armed.assign(std::istreambuf_iterator<char>(in), {});
            }
        };
        p.play(20.0, 1.0 / 30.0, [&] {
            keep_marker();
            return p.screen() == "match";
        });
        keep_marker();
        ASSERT_EQ(p.screen(), "match");
        p.play(7.0, 1.0 / 30.0);
        // Live play with the controls on screen: no stoppage, goal scene, replay or intro.
        auto live = [&] {
            const Main& r = p.root();
            const Match& m = *r.match;
            const MatchReplays* iv = r.flow->interval.get();
            return m.freeze <= 0 && !m.penalty && r.intro_left <= 0 && !(iv && (iv->active() || iv->quick())) &&
                   r.ui->touch->is_visible();
        };
        // A thumb on the stick, held and pushed up and to the right for the picture; should
        // play stop meanwhile (the ball out, a foul), the thumb lifts and tries again.
        InputEvent thumb;
        thumb.finger = 0;
        bool held_live = false;
        for (int attempt = 0; attempt < 8 && !held_live; ++attempt) {
            p.play(30.0, 1.0 / 30.0, live);
            thumb.type = InputType::TOUCH_DOWN;
            thumb.pos = {170, 560};
            p.engine().inject(thumb);
            p.play(0.2, 1.0 / 30.0);
            thumb.type = InputType::TOUCH_DRAG;
            thumb.pos = {225, 520};
            p.engine().inject(thumb);
            p.play(0.3, 1.0 / 30.0);
            held_live = live();
            if (held_live) p.snap("touch_controls");
            thumb.type = InputType::TOUCH_UP;
            p.engine().inject(thumb);
            p.frame();
        }
        EXPECT_TRUE(held_live) << "the touch-controls picture shows live play";
        // Then the shot button.
        p.touch({1130, 600}, 0.2, 1);
    }
    ASSERT_FALSE(armed.empty()) << "the match build arms the crash guard";
    std::ofstream(marker, std::ios::binary) << armed;
    Person again("6_android_guarded", android_phone(3LL << 30, RendererKind::COMPATIBILITY), user.path);
    ASSERT_TRUE(again.ok());
    again.play(3.0, 1.0 / 30.0);
    again.snap("protected_start");
    EXPECT_TRUE(again.root().startup->recovering);
    EXPECT_EQ(again.root().quality, Graphics::LOW);
}

}  // namespace
}  // namespace zarvo::testing
