// The tick with a driven clock, the frame's order and precedence, and the scripted
// demonstration.
#include <gtest/gtest.h>

#include "flow_fixture.h"

namespace zarvo::testing {
namespace {

// The intro lasts 7.85 s. Ticks worth 7.8 s leave 0.05 s of it, so the match must still equal its
// starting state. The next 0.1 s runs past the end: intro_left has to stop at exactly 0, and the
// ticks left over already step the match.
TEST(Tick, NothingMovesDuringTheIntro) {
    TestShell shell;
    shell.with_scene = true, shell.with_audio = true;
    shell.intro = 7.85;
    shell.begin("quick");
    ASSERT_EQ(shell.intro_left, 7.85);
    // A copy, not a reference, so the later comparison is against the state before any tick.
    const Match before = shell.sim();
    // Drops what begin logged; the counts below then cover the ticks alone.
    shell.calls.clear();
    shell.run_ticks(7.8);
    EXPECT_EQ(shell.sim().tick, before.tick);
    EXPECT_EQ(shell.sim().ball, before.ball);
    EXPECT_EQ(shell.calls.count("interval.record"), 0);
    EXPECT_EQ(shell.calls.count("audio.action"), 0);
    shell.run_ticks(0.1);
    EXPECT_EQ(shell.intro_left, 0.0);
    EXPECT_GT(shell.sim().tick, 0);
    EXPECT_GT(shell.calls.count("interval.record"), 0);
    EXPECT_GT(shell.calls.count("audio.action"), 0);
}

TEST(Tick, ThePassingDrillEndsInTheTickOfTheFifthPass) {
    TestShell shell;
    shell.with_audio = true;
    shell.drill = 0;
    shell.begin("drill");
    shell.run_ticks(1.0);
    // Four passes must not be enough even over a full second of ticks, while the fifth has to end
    // the drill within the single tick that first sees it.
    shell.sim().done_pass = 4;
    shell.run_ticks(1.0);
    EXPECT_FALSE(shell.sim().finished);
    shell.sim().done_pass = 5;
    shell.play_tick(1.0 / 60);
    EXPECT_TRUE(shell.sim().finished);
    EXPECT_EQ(shell.screen, "result");
    EXPECT_EQ(shell.summary, "Objetivo cumplido   ·   +100 monedas");
}

TEST(Tick, TheShootingDrillPlacesItsStrikerAgainAndEndsBeforeTheGoalPauseDoes) {
    TestShell shell;
    shell.drill = 1;
    shell.begin("drill");
    // A reference, so the edits below reach the match the shell steps.
    Match& m = shell.sim();
    const int striker = m.n - 1;
    // He keeps the ball: the clock stands.
    shell.run_ticks(2.5);
    EXPECT_EQ(m.owner, striker);
    EXPECT_EQ(shell.shot_clock, 0.0);
    // The ball gets away from him: placed again once he has been 1.85 s without it.
    m.owner = -1;
    m.ball = {0, 20};
    m.vel = {-3, 0};
    m.players[striker].p = {-40, -30};
    // 108 ticks of 1/60 s reach 1.8 s, just short of the 1.85 s limit, so he must not yet stand on
    // his spot at (36.5, 0.15). Another 0.1 s crosses the limit: he is placed with the ball and
    // the clock starts again from 0, which is why it then reads less than 0.1.
    shell.run_ticks(1.8);
    EXPECT_NEAR(shell.shot_clock, 1.8, 1e-6);
    EXPECT_NE(m.players[striker].p, (Vec2{52.5 - 16, 0.15}));
    shell.run_ticks(0.1);
    EXPECT_LT(shell.shot_clock, 0.1);
    EXPECT_EQ(m.owner, striker);

    // A goal: the drill ends 0.35 s before the end of the goal pause.
    m.score[0] = 1;
    m.goal_pause(0);
    // Read before the ticks run, while it still holds the full length of the pause.
    const double pause = m.freeze;
    int ticks = 0;
    // The limit of 1000 ticks, about 16.7 s, turns a drill that never finishes into a failed check
    // instead of an endless loop.
    while (!m.finished && ticks < 1000) {
        shell.tick_match(1.0 / 60);
        ++ticks;
    }
    // The end can only fall on a whole tick, so one and a half ticks of slack are allowed.
    EXPECT_NEAR(ticks / 60.0, pause - 0.35, 1.5 / 60);
    EXPECT_EQ(shell.summary, "Objetivo cumplido   ·   +100 monedas");
}

// A short knockout match, computer against computer, played to its end on the tick.
void play_out(TestShell& shell, bool show) {
    shell.watch = true;
    // The seed fixes how the match goes; the test below depends on the score being level after
    // normal time, so changing it can break the extra-time counts.
    shell.next_seed = 5;
    shell.begin("quick");
    shell.sim().duration = 3.0;
    // Level at the end of normal time, a knockout match plays on into extra time instead of
    // ending.
    shell.sim().knockout = true;
    shell.sim().interval_enabled = show;
    // Runs until the shell leaves the match screen, for at most 36000 ticks or ten minutes of
    // driven time. Callers check finished to tell a real end from the limit.
    for (int i = 0; i < 60 * 600 && shell.screen == "match"; ++i) shell.tick_match(1.0 / 60);
}

TEST(Tick, TheHalfAndExtraTimeCommentsComeOnceEach) {
    TestShell shell;
    shell.with_audio = true;
    play_out(shell, false);
    ASSERT_TRUE(shell.sim().finished);
    ASSERT_EQ(shell.sim().half, 3) << "the seed should give a level match into extra time";
    EXPECT_EQ(shell.calls.count("audio.request half 3"), 1);
    EXPECT_EQ(shell.calls.count("audio.request extra 3"), 2);  // each extra-time half, once
    EXPECT_EQ(shell.calls.count("audio.outro"), 1);  // finish once
    EXPECT_EQ(shell.screen, "result");

    // With a half-time show the comment is the show's: the tick asks for none.
    TestShell shown;
    shown.with_audio = true, shown.with_scene = true;
    play_out(shown, true);
    ASSERT_TRUE(shown.sim().finished);
    EXPECT_EQ(shown.calls.count("audio.request half 3"), 0);
    EXPECT_EQ(shown.calls.count("interval.finish"), 1);
    // More than 60 calls means the show was ticked for over a second, not just started and
    // finished.
    EXPECT_GT(shown.calls.count("interval.tick"), 60);
    EXPECT_EQ(shown.calls.count("audio.outro"), 1);
}

TEST(Tick, TheCommandAndGoalsReachTheMatchAndTheCrowd) {
    TestShell shell;
    shell.with_audio = true;
    shell.begin("quick");
    shell.keys = {KEY_RIGHT};
    // Button 3 is the one that sets run. The finger goes in under a negative id, apart from the
    // ids 0 and 1 used for touches elsewhere.
    shell.touch.begin_touch(-KEY_SPACE, {0, 0}, 3);
    shell.run_ticks(0.05);
    EXPECT_EQ(shell.sim().commands[0].move, (Vec2{1, 0}));
    EXPECT_TRUE(shell.sim().commands[0].run);
    // The goal is written straight into the score, so the tick has to notice the change by itself.
    // Three ticks follow, and the crowd must rise in only one of them.
    shell.sim().score[1] = 1;
    shell.run_ticks(0.05);
    EXPECT_EQ(shell.calls.count("audio.crowd_rise"), 1);
    // Online the command goes out and the mirror is not stepped.
    shell.begin("online");
    // Taken after begin, so it belongs to the online match. Half a second is 30 ticks, each
    // sending one command while this count stands still.
    const int64_t ticks = shell.sim().tick;
    shell.run_ticks(0.5);
    EXPECT_EQ(shell.sim().tick, ticks);
    EXPECT_EQ(shell.calls.count("net.send_cmd"), 30);
    // Off the match screen the tick does nothing.
    shell.screen = "pause";
    shell.run_ticks(0.5);
    EXPECT_EQ(shell.calls.count("net.send_cmd"), 30);
}

struct Frames : ::testing::Test {
    TestShell shell;
    void SetUp() override {
        shell.with_scene = true;
        shell.begin("quick");
        shell.calls.clear();
    }
    // Returns the scene's calls in order and then empties the whole log, so each use covers only
    // the frames since the last one. A second use without a frame between gives an empty list.
    std::vector<std::string> scene_calls() {
        std::vector<std::string> out;
        for (const std::string& c : shell.calls.log)
            if (c.rfind("field.", 0) == 0 || c.rfind("interval.", 0) == 0) out.push_back(c);
        shell.calls.clear();
        return out;
    }
    using List = std::vector<std::string>;
};

// Walks down the precedence by switching off the winning case and setting the next. show_quick is
// logged even when it declines, so it heads every list from the quick replay on; the show and the
// opening come before it is asked.
TEST_F(Frames, TheSceneShowsTheFirstCaseThatApplies) {
    FakeReplays& r = *shell.replays();
    FakeField& f = *shell.scene();
    r.show = true;
    shell.intro_left = 7;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.render"}));
    r.show = false;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"field.opening"}));
    EXPECT_NEAR(f.last_time, MatchFlow::RUN_IN - 7, 1e-9);
    EXPECT_EQ(f.intro_distance, 7);
    shell.intro_left = 3;
    r.replaying = true;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick"}));
    r.replaying = false;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick", "field.update", "field.intro"}));
    shell.intro_left = 0;
    f.scorer_index = 4;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick", "field.update", "interval.goal_scene"}));
    f.scorer_index = -1;
    // With no scorer, a short hit still brings the goal scene, but only in a shootout: hit stays
    // true after shootout is cleared below, and the following frame is an ordinary one.
    shell.sim().shootout = true;
    r.hit = true;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick", "field.update", "interval.goal_scene"}));
    shell.sim().shootout = false;
    // An active goal net is cleared on the first ordinary frame, before the pose is recorded. The
    // lists after it no longer contain that call.
    f.net = 1;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(),
              (List{"interval.show_quick", "field.update", "field.clear_goal_net", "interval.record_pose"}));
    shell.shooting_view = true;
    // The training camera holds at 1.1 s on the shot clock and has given way to the ordinary frame
    // by 1.2 s.
    shell.shot_clock = 1.1;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick", "field.update", "field.training_camera 10"}));
    shell.shot_clock = 1.2;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"interval.show_quick", "field.update", "interval.record_pose"}));
}

TEST_F(Frames, WithoutReplaysTheGoalCameraRunsFromTheStartOfTheGoalPause) {
    // With no replays object nothing can be asked for a quick replay, so show_quick is missing
    // from the list and the field's own celebration takes the place of the goal scene.
    shell.interval.reset();
    shell.intro_left = 0;
    shell.scene()->scorer_index = 4;
    shell.frame(0.016);
    EXPECT_EQ(scene_calls(), (List{"field.update", "field.celebrate"}));
}

TEST_F(Frames, TheOpeningBannerCountsDownAtMostATenthAFrame) {
    ASSERT_EQ(shell.opening_ad, MatchFlow::OPENING_AD);
    // The half second costs the banner only 0.1 s, from 4.8 to 4.7, so one slow frame cannot
    // swallow it. The 0.05 s frame after it counts in full.
    shell.frame(0.5);  // a hitch
    EXPECT_NEAR(shell.opening_ad, 4.7, 1e-9);
    shell.frame(0.05);
    EXPECT_NEAR(shell.opening_ad, 4.65, 1e-9);
    shell.screen = "pause";
    shell.frame(0.05);
    EXPECT_NEAR(shell.opening_ad, 4.65, 1e-9);
    shell.screen = "match";
    shell.sim().score[0] = 1;
    shell.frame(0.01);
    EXPECT_EQ(shell.opening_ad, 0.0);
    // The banner is put back and the score levelled, so that only the change of half is left to
    // end it.
    shell.opening_ad = 2, shell.sim().score[0] = 0, shell.sim().half = 1;
    shell.frame(0.01);
    EXPECT_EQ(shell.opening_ad, 0.0);
}

TEST_F(Frames, StallsAndTheCrashGuardsRelease) {
    shell.intro_left = 5;
    shell.stall = true;
    shell.frame(0.016);
    EXPECT_EQ(shell.intro_left, 0.0);
    EXPECT_EQ(shell.taps.back(), "skip");
    // A friendly releases the guard once its clock has started.
    shell.calls.clear();
    shell.frame(0.016);
    EXPECT_EQ(shell.calls.count("guard.on_pitch"), 0);
    // Being on the match screen is not enough to release the guard; the previous frame, with the
    // clock still at 0, left it in place.
    shell.sim().seconds = 0.1;
    shell.frame(0.016);
    EXPECT_EQ(shell.calls.count("guard.on_pitch"), 1);
}

TEST(FrameOrder, WarmUpAndLoadingTakeTheWholeFrame) {
    TestShell shell;
    shell.warmup_frames = 1;
    shell.frame(0.016);
    EXPECT_EQ(shell.calls.log, (std::vector<std::string>{"warmup.draw_next"}));
    shell.calls.clear();
    shell.frame(0.016);
    EXPECT_EQ(shell.calls.log, (std::vector<std::string>{"loader.reap", "screen_frame", "ui.refresh"}));

    // The LL suffix matters: 3 shifted by 30 is 3221225472, too large for a 32-bit int.
    shell.platform = FixedPlatform::android(3LL << 30, RendererKind::MOBILE);
    shell.with_scene = true;
    // A load that keeps answering WORKING holds the shell in loading, so the frame stops after the
    // redraw and never reaches screen_frame.
    shell.load_results = {LoadStatus::WORKING};
    shell.begin("quick");
    shell.calls.clear();
    shell.frame(0.016);
    EXPECT_EQ(shell.calls.log, (std::vector<std::string>{"loader.reap", "ui.redraw"}));
}

TEST(FrameOrder, ACompactMatchSamplesTimingAndResolutionInLivePlayOnly) {
    TestShell shell;
    shell.platform = FixedPlatform::android(2LL << 30, RendererKind::MOBILE);
    shell.with_scene = true, shell.with_timer = true;
    shell.level = 0;
    shell.begin("quick");
    shell.frame(0.03);  // the load
    ASSERT_EQ(shell.screen, "match");
    shell.sim().freeze = 0;
    shell.sim().rainy = true;
    shell.scene()->raining = true;
    shell.calls.clear();
    shell.frame(0.03);
    EXPECT_EQ(shell.calls.count("timing.begin_frame"), 1);
    EXPECT_EQ(shell.calls.count("timing.rain"), 1);
    EXPECT_EQ(shell.calls.count("budget.sample 1"), 1);
    EXPECT_EQ(shell.calls.count("field.mobile_details"), 1);
    EXPECT_EQ(shell.calls.count("timing.finish_frame"), 1);
    // The two fingers land on the stick's centre and on the "Tiro" button. The log is not cleared
    // between these frames, so the counts add up; the changed argument, 0 in place of 1, keeps the
    // second sample apart from the first.
    shell.touch.begin_touch(0, {172, 549});
    shell.touch.begin_touch(1, {1096, 431});
    shell.frame(0.03);
    EXPECT_EQ(shell.calls.count("timing.multitouch"), 1);
    EXPECT_EQ(shell.calls.count("budget.sample 0"), 1);
    shell.sim().freeze = 2;
    shell.frame(0.03);
    EXPECT_EQ(shell.calls.count("budget.forget"), 1);
}

TEST(Demonstration, TheScriptPlaysItsFriendlyItsDrillAndOneShotThenQuits) {
    // The script must follow the clock and not the number of frames, so the same times have to
    // hold at 24, 60 and 240 frames a second.
    for (double fps : {24.0, 60.0, 240.0}) {
        SCOPED_TRACE(fps);
        TestShell shell;
        shell.with_audio = true;
        shell.clip = true;
        const double dt = 1.0 / fps;
        while (shell.clip_time + dt <= 3.2) shell.frame(dt);
        EXPECT_EQ(shell.screen, "home");
        shell.frame(dt);
        ASSERT_EQ(shell.screen, "match");
        EXPECT_EQ(shell.mode, "quick");
        EXPECT_TRUE(shell.sim().rainy);
        EXPECT_EQ(shell.venue, 3);
        EXPECT_EQ(shell.sim().humans, (std::array<bool, 2>{false, false}));
        EXPECT_EQ(shell.sim().seed_rng, Rng(39));
        EXPECT_EQ(shell.opening_ad, 0.0);

        int shots = 0;
        // The 20 s limit ends the loop if the script never quits; the check on quits then fails.
        while (shell.quits == 0 && shell.clip_time < 20) {
            shell.frame(dt);
            // Each shot is taken out of the match once counted. Left standing, the same windup
            // would be counted again on the next frame.
            if (shell.sim().windup) {
                ++shots;
                EXPECT_GE(shell.clip_time, 14.4);
                EXPECT_EQ(shell.sim().windup->key, "shoot");
                shell.sim().windup.reset();
            }
            // One extra frame is allowed because the change to the drill happens on the first
            // frame that reaches its time.
            if (shell.clip_time > 13.45 + dt) {
                EXPECT_EQ(shell.mode, "drill");
            }
        }
        EXPECT_EQ(shots, 1);
        EXPECT_FALSE(shell.voice()->on);
        EXPECT_EQ(shell.calls.count("audio.ambient off"), 1);
        EXPECT_EQ(shell.quits, 1);
        EXPECT_GT(shell.clip_time, 16.65);
        // The quit belongs to the first frame past 16.65 s, so the clock can be at most one frame
        // beyond it; 1e-9 absorbs the rounding of the summed steps.
        EXPECT_LT(shell.clip_time, 16.65 + dt + 1e-9);
    }
}

}  // namespace
}  // namespace zarvo::testing
