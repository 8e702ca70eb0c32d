// The match recorder, the goal clips, the quick replay's timing and the half-time show's
// timeline on scripted Match states, without a scene.
#include "scene/interval.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace zarvo;

namespace {

// The tick of every script here unless a test passes its own, so the tolerances below are often
// stated as a number of these.
constexpr double DT = 1.0 / 60;

// The show's sound calls, in order.
struct FakeAudio final : IntervalAudio {
    // Arguments are part of the logged text, so count() matches a call together with its key or
    // tone. set_seq() stays out of the log, which lets a test check the first and the last entries
    // without it.
    std::vector<std::string> calls;
    // What speaking() answers; a test holds it true to keep the narrator occupied.
    bool busy = false;
    // Starts at a value the tests don't pass, so a set_seq() call shows.
    int64_t seq = -1;
    void intermission() override { calls.push_back("intermission"); }
    void set_seq(int64_t s) override { seq = s; }
    void skip_goal() override { calls.push_back("skip_goal"); }
    void report(const std::string& key) override { calls.push_back("report " + key); }
    void play(int tone) override { calls.push_back("play " + std::to_string(tone)); }
    void crowd_rise() override { calls.push_back("crowd_rise"); }
    void request(const std::string& key, int rank) override {
        calls.push_back("request " + key + " " + std::to_string(rank));
    }
    bool speaking() const override { return busy; }
    int count(const std::string& call) const { return int(std::count(calls.begin(), calls.end(), call)); }
};

// A scripted match: the test moves the ball and the players itself, tick by tick.
struct Script {
    Match m;
    Interval iv;
    ReplayGame g;
    FakeAudio audio;
    std::vector<PlayerRecord> home, away;
    std::vector<std::string> printed;
    int hits_cleared = 0, inputs_cleared = 0;
    // Metres a second. At DT the default moves the ball 0.05 m a tick along x, far below the 12 m
    // jump that empties the window.
    Vec2 ball_v{3, 0.5};

    // Ids and names carry the place in the sheet: home 9 is "Local 9", and match player 20 is
    // visitor 20 − 11 = 9, "Visita 9".
    explicit Script(int n = 11) {
        m.setup(n, 180, 2, false, 0, false, 5);
        m.interval_enabled = true;
        for (int i = 0; i < n; ++i) {
            PlayerRecord a, b;
            a.id = 100 + i;
            a.name = "Local " + std::to_string(i);
            b.id = 200 + i;
            b.name = "Visita " + std::to_string(i);
            home.push_back(a);
            away.push_back(b);
        }
        // g points at members of this same object and the lambdas capture this, so a Script has to
        // stay where it was built: a copy would still drive the first one's match and audio.
        g.sim = &m;
        g.squad = &home;
        g.visitors = &away;
        g.audio = &audio;
        g.clear_hits = [this] { ++hits_cleared; };
        g.clear_inputs = [this] { ++inputs_cleared; };
        g.print = [this](const std::string& line) { printed.push_back(line); };
        m.ball = {0, 0};
        // A side 0 player holds the ball from the start. The open-play impact is searched from the
        // moment the owner goes, so tests that want a loose ball set -1 after this.
        m.owner = 5;
    }
    // Live play for `seconds`: the ball rolls, every player walks.
    void live(double seconds, double dt = DT) {
        // A freeze or a banner left from a goal would count as a stoppage and keep the window
        // empty.
        m.freeze = 0;
        m.banner.clear();
        // The 1e-9 absorbs the rounding of the summed t, so live(DT) is exactly one tick and
        // live(0.5) is 30.
        for (double t = 0; t < seconds - 1e-9; t += dt) {
            // The match moves before it is recorded, so the first frame is already one step from
            // the starting position.
            m.ball = m.ball + ball_v * dt;
            for (PlayerState& p : m.players) p.p = p.p + Vec2{0.5, 0.2} * dt;
            iv.record(g, dt);
        }
    }
    // A goal for side s with `last` the last toucher: the goal tick, then the stoppage.
    void goal(int s, int last, double stoppage = 0) {
        // The score, the last toucher and the pause are all in place before record() runs, so the
        // recorder meets the goal as one finished change in a single tick.
        m.owner = -1;
        m.ball = m.ball + ball_v * DT;
        m.last = last;
        m.score[size_t(s)] += 1;
        m.goal_pause(s);
        iv.record(g, DT);
        // Only the freeze runs down here; ball and score stay put, so these ticks must not produce
        // a second clip.
        for (double t = 0; t < stoppage; t += DT) {
            m.freeze -= DT;
            iv.record(g, DT);
        }
    }
    // Changes the match alone. The recorder learns that play is on again at the next record(), and
    // until then it still holds the latest clip.
    void resume() {
        m.freeze = 0;
        m.banner.clear();
        m.ball = {0, 0};
        m.owner = 5;
    }
};

}  // namespace

// The rates cover ticks of different lengths, because frames can only fall on ticks: the spacing
// is at least STEP but may be longer.
TEST(Recorder, WindowHoldsFramesAStepApartOverAtMostTheWindow) {
    for (double dt : {1.0 / 60, 1.0 / 120, 1.0 / 25}) {
        SCOPED_TRACE(dt);
        Script s;
        s.live(7.0, dt);
        const auto& h = s.iv.history;
        ASSERT_GE(h.size(), 90u);
        for (size_t i = 1; i < h.size(); ++i) EXPECT_GE(h[i].time - h[i - 1].time, Interval::STEP - 1e-5);
        EXPECT_LE(h.back().time - h.front().time, Interval::WINDOW + 1e-9);
        // A full window may fall short of WINDOW by one frame gap, which is the longer of the tick
        // and STEP.
        EXPECT_GT(h.back().time - h.front().time, Interval::WINDOW - std::max(dt, Interval::STEP) - 1e-9);
        EXPECT_EQ(h.back().data.size(), 22u * 15);
    }
}

// A player's reals start at index × 15, so player 3 begins at 45. Those checked are 4 the facing
// angle, 5 gait, 6 kick, 12 fall and 14 cards. live() moves only positions, so the values set here
// reach the frame unchanged.
TEST(Recorder, FrameHoldsThePlayersFifteenRealsAndTheMatchFields) {
    Script s;
    PlayerState& p = s.m.players[3];
    p.face = {0, -1};
    p.gait = 0.4;
    p.kick = 0.2;
    p.fall = 2;
    p.cards = 1;
    p.save = SaveRecord{};
    p.save->t = -0.1;
    p.save->result = 2;
    s.m.penalty = true;
    s.m.pen_side = 1;
    s.m.active = {3, 14};
    s.live(DT);
    const ReplayFrame& f = s.iv.history.back();
    const double* d = &f.data[3 * 15];
    // Facing is stored as an angle: the vector (0, −1) gives atan2(−1, 0) = −π/2.
    EXPECT_DOUBLE_EQ(d[4], -M_PI / 2);
    EXPECT_EQ(d[5], 0.4);
    EXPECT_EQ(d[6], 0.2);
    EXPECT_EQ(d[12], 2.0);
    EXPECT_EQ(d[14], 1.0);
    // Saves are kept apart from the reals as pairs of player index and record, and only for
    // players who have one.
    ASSERT_EQ(f.saves.size(), 1u);
    EXPECT_EQ(f.saves[0].first, 3);
    EXPECT_EQ(f.saves[0].second.result, 2);
    EXPECT_TRUE(f.penalty);
    EXPECT_EQ(f.side, 1);
    EXPECT_EQ(f.active, (std::array<int, 2>{3, 14}));
}

TEST(Recorder, GoalKeysAuthorsAndFirstHalfClips) {
    // The key depends on the score after the goal: level is ht_equal, going ahead from level
    // ht_again, a longer lead ht_more. An own goal outranks these: the one that makes 3–3 is
    // ht_own, not ht_equal.
    struct Goal {
        int side, last, half;
        const char* key;
        const char* author;
        std::array<int, 2> score;
    };
    // Side 0 players are 0..10, side 1 players 11..21.
    const Goal goals[] = {
        {1, 20, 0, "ht_open", "Visita 9", {0, 1}},            // the first goal, whichever side
        {0, 9, 0, "ht_equal", "Local 9", {1, 1}},
        {0, 7, 0, "ht_again", "Local 7", {2, 1}},
        {0, 8, 0, "ht_more", "Local 8", {3, 1}},
        {1, 3, 0, "ht_own", Interval::OWN_GOAL, {3, 2}},      // off a side 0 player
        {1, -1, 0, "ht_own", Interval::OWN_GOAL, {3, 3}},     // nobody touched it
        {1, 19, 1, "ht_again", "Visita 8", {3, 4}},           // second half: no slot
        {0, 10, 1, "ht_equal", "Local 10", {4, 4}},
    };
    Script s;
    // Runs on through both halves, so the second-half goals are numbers 7 and 8 although they get
    // no slot in the show.
    int ordinal = 0;
    for (const Goal& g : goals) {
        SCOPED_TRACE(g.key);
        s.m.half = g.half;
        s.live(1.0);
        s.goal(g.side, g.last);
        ++ordinal;
        ASSERT_TRUE(s.iv.latest);
        const GoalClip& c = *s.iv.latest;
        EXPECT_EQ(c.key, g.key);
        EXPECT_EQ(c.author, g.author);
        EXPECT_EQ(c.score, g.score);
        EXPECT_EQ(c.ordinal, ordinal);
        EXPECT_EQ(c.team, g.side);
        EXPECT_EQ(c.half, g.half);
        EXPECT_GE(c.minute, 1);
        // The frames leave the window with the goal, so the next clip can't begin with this one's
        // play.
        EXPECT_TRUE(s.iv.history.empty());
        ASSERT_EQ(c.lineup.size(), 22u);
        EXPECT_EQ(c.lineup[3][1], s.m.players[3].num);
        s.resume();
    }
    // Eight goals were scored, but the two with half = 1 are not kept for the show. The kept ones
    // stay in scoring order.
    ASSERT_EQ(s.iv.clips.size(), 6u);
    for (size_t i = 0; i < s.iv.clips.size(); ++i) EXPECT_EQ(s.iv.clips[i]->ordinal, int(i) + 1);
}

TEST(Recorder, TrailingSideClosingInGetsLess) {
    Script s;
    s.m.score = {0, 2};
    // The 0–2 was written by hand, so the count of goals already seen is brought to 2 as well. The
    // goal below then makes it 1–2: the scorers still trail, hence ht_less.
    s.iv.seen = 2;
    s.live(1.0);
    s.goal(0, 9);
    ASSERT_TRUE(s.iv.latest);
    EXPECT_EQ(s.iv.latest->key, "ht_less");
}

TEST(Recorder, AuthorOutsideTheSheetIsEmptyNeverARead) {
    Script s;
    // g.squad points at the vector itself, so the shorter sheet takes effect at once: scorer 9 has
    // no row among 4.
    s.home.resize(4);  // a sheet shorter than the scorer's place
    s.live(0.5);
    s.goal(0, 9);
    ASSERT_TRUE(s.iv.latest);
    EXPECT_EQ(s.iv.latest->author, "");
    s.resume();
    s.live(0.5);
    s.goal(1, 40);  // a toucher outside the players
    EXPECT_EQ(s.iv.latest->author, "");
    s.resume();
    // A missing sheet has to give the same empty author as a short one.
    s.g.visitors = nullptr;
    s.live(0.5);
    s.goal(1, 15);
    EXPECT_EQ(s.iv.latest->author, "");
}

TEST(Recorder, PenaltyGoalKeyImpactAndView) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own);
        Script s;
        s.m.penalty = true;
        s.m.pen_side = 0;
        s.m.active = {9, 11};
        s.m.owner = -1;
        // live() would otherwise roll the ball off the spot during the set-up.
        s.ball_v = {0, 0};
        s.m.ball = {40.5, 0};
        s.live(1.0);  // the set-up: ball on the spot
        // Frames fall on ticks at least STEP apart, so the first one with the ball moving comes
        // about STEP from now; the check below allows another STEP either way.
        const double struck = s.iv.elapsed + Interval::STEP;
        // At 22 m/s the first tick already carries the ball 0.37 m, well past the 0.05 m that
        // tells a struck ball from a still one.
        s.ball_v = {22, 1};
        s.live(0.4);  // the kick
        s.m.last = own ? 12 : 9;
        // A copy, not a reference: the goal empties the history this frame lives in.
        const ReplayFrame before = s.iv.history.back();
        s.goal(0, own ? 12 : 9);
        ASSERT_TRUE(s.iv.latest);
        const GoalClip& c = *s.iv.latest;
        EXPECT_EQ(c.key, own ? "ht_own" : "ht_pen");
        EXPECT_NEAR(c.impact, struck, Interval::STEP + 1e-6);
        // The impact is the first frame at which the ball left the spot.
        size_t k = 0;
        while (c.frames[k].time < c.impact) ++k;
        // The still second before the kick puts frames ahead of the impact, so k is above 0 and
        // frames[k - 1] exists.
        EXPECT_GT(std::hypot(c.frames[k].ball.x - 40.5, c.frames[k].ball.y), 0.05);
        EXPECT_LT(std::hypot(c.frames[k - 1].ball.x - 40.5, c.frames[k - 1].ball.y), 0.05);
        EXPECT_TRUE(c.frames.back().penalty);
        EXPECT_EQ(c.frames.back().active, before.active);
    }
}

TEST(Recorder, PenaltyStruckFromTheWindowsFirstFrame) {
    // The spot frame opening the window counts as still before it.
    Script s;
    s.m.penalty = true;
    s.m.owner = -1;
    s.ball_v = {0, 0};
    s.m.ball = {40.5, 0};
    // One tick leaves a single frame with the ball on the spot, so the first moving frame must be
    // frames[1].
    s.live(DT);
    ASSERT_EQ(s.iv.history.size(), 1u);
    s.ball_v = {20, 0};
    s.live(0.3);
    s.goal(0, 9);
    ASSERT_TRUE(s.iv.latest);
    EXPECT_EQ(s.iv.latest->impact, s.iv.latest->frames[1].time);
}

TEST(Recorder, OpenPlayImpactIsWhereTheBallLeftItsOwner) {
    Script s;
    s.live(1.0);
    const double loose = s.iv.elapsed + Interval::STEP;
    s.m.owner = -1;
    s.live(0.5);
    s.goal(0, 9);
    EXPECT_NEAR(s.iv.latest->impact, loose, Interval::STEP + 1e-6);
    s.resume();
    // resume() gave the ball back to player 5. Loose from the first frame to the last, it has no
    // moment of leaving an owner, and the impact is −1.
    s.m.owner = -1;
    s.live(1.0);
    s.goal(0, 9);
    EXPECT_EQ(s.iv.latest->impact, -1);
}

TEST(Recorder, StoppagesGapsAndJumpsEmptyTheWindow) {
    Script s;
    s.live(1.0);
    const size_t full = s.iv.history.size();
    ASSERT_GT(full, 20u);
    // A jump of the ball by more than 12 m (a duel's mirror catching up).
    s.m.ball = s.m.ball + Vec2{12.5, 0};
    // A single tick just longer than STEP, so a frame is due right after the jump. It opens a new
    // window instead of joining the old one, hence a size of 1.
    s.live(Interval::STEP + 0.001, Interval::STEP + 0.001);
    EXPECT_EQ(s.iv.history.size(), 1u);
    s.live(1.0);
    // A gap of more than 0.32 s between frames.
    s.iv.record(s.g, 0.33);
    // The late frame is kept as the first of a new window; the play before the gap is dropped, so
    // a clip can't bridge it.
    EXPECT_EQ(s.iv.history.size(), 1u);
    s.live(1.0);
    // Any stoppage, and the end.
    s.m.freeze = 1;
    // The score hasn't changed, so this is a stoppage without a goal: the window empties and no
    // clip is made.
    s.m.banner = "Saque de banda";
    s.iv.record(s.g, DT);
    EXPECT_TRUE(s.iv.history.empty());
    // Fills the window again and clears the freeze and banner, leaving finished as the sole reason
    // for it to empty.
    s.live(0.5);
    s.m.finished = true;
    s.iv.record(s.g, DT);
    EXPECT_TRUE(s.iv.history.empty());
}

TEST(Recorder, GoalOnABrokenWindowHoldsTheGoalFrameAlone) {
    Script s;
    s.live(1.0);
    // The second of play ended at (3, 0.5), so the ball jumps 27 m in the goal tick itself. The
    // window breaks first and the clip keeps one frame, whose span of 0 means there is nothing to
    // replay.
    s.m.ball = {30, 0};
    s.m.owner = -1;
    s.m.score[0] = 1;
    s.m.last = 9;
    s.m.goal_pause(0);
    s.iv.record(s.g, DT);
    ASSERT_TRUE(s.iv.latest);
    EXPECT_EQ(s.iv.latest->frames.size(), 1u);
    EXPECT_EQ(Interval::quick_span(*s.iv.latest), 0);
    EXPECT_FALSE(s.iv.show_quick(s.g, DT));
}

TEST(Recorder, LatestLivesUntilPlayResumes) {
    Script s;
    s.live(1.0);
    s.goal(0, 9, 2.0);
    EXPECT_TRUE(s.iv.latest);
    s.resume();
    s.live(DT);
    EXPECT_FALSE(s.iv.latest);
    // Letting go of latest doesn't lose the goal: the half-time list still holds the clip.
    EXPECT_EQ(s.iv.clips.size(), 1u);
}

TEST(Recorder, DrillAndShootoutGoalsMakeOnlyAShortHit) {
    for (bool shootout : {false, true}) {
        SCOPED_TRACE(shootout);
        Script s;
        // Two different reasons to make no clip: the drill has the interval switched off, while
        // the shoot-out has it on and is told apart by its own flag.
        s.m.interval_enabled = shootout;  // a drill has no half-time show
        s.m.shootout = shootout;
        s.m.ball = {51, 1};
        s.m.height = 0.5;
        s.live(0.5);
        // live() has carried the ball from 51 to 52.5, right on the goal line. This is the
        // position the recorder must remember from the tick before the goal.
        const Vec2 before = s.m.ball;
        s.m.ball = {52.8, 1.2};
        s.m.score[0] = 1;
        s.m.freeze = 3;
        s.m.goal_team = 0;
        s.m.banner = shootout ? "¡Gol de penal!" : "¡GOL!   1  –  0";
        s.iv.record(s.g, DT);
        EXPECT_FALSE(s.iv.latest);
        EXPECT_TRUE(s.iv.clips.empty());
        EXPECT_TRUE(s.iv.history.empty());
        ASSERT_TRUE(s.iv.short_hit);
        // Predicted from the tick before and the goal tick, DT apart.
        std::vector<BallSample> two = {{{float(before.x), float(before.y)}, 0.5f, 0.0},
                                       {{52.8f, 1.2f}, 0.5f, DT}};
        const NetHit want = GoalNet::collision(s.m, two);
        const NetHit& h = *s.iv.short_hit;
        EXPECT_FALSE(h.empty());
        EXPECT_EQ(h.side, 1);
        // Compared exactly, not nearly: the same two samples at times 0 and DT must go into the
        // prediction.
        EXPECT_EQ(h.hit, want.hit);
        EXPECT_EQ(h.eta, want.eta);
        EXPECT_EQ(s.iv.hit_age, 0);
        s.iv.record(s.g, DT);
        s.iv.record(s.g, DT);
        // The age is 0 on the goal tick and grows by dt with each later record(), so two more
        // calls make 2 × DT.
        EXPECT_DOUBLE_EQ(s.iv.hit_age, 2 * DT);
        s.resume();
        s.iv.record(s.g, DT);
        EXPECT_FALSE(s.iv.short_hit);
    }
}

TEST(Recorder, DuelRecordsOncePerPacket) {
    Script s;
    s.g.mode = "online";
    s.m.freeze = 0;
    for (int tick = 0; tick < 120; ++tick) {
        // Ticks 0 to 119 give sequence numbers 0 to 29. A frame is taken when the number changes,
        // so 30 frames, while elapsed still advances on every tick.
        s.g.last_seq = tick / 4;  // a packet every fourth tick
        s.m.ball = s.m.ball + Vec2{0.05, 0};
        s.iv.record(s.g, DT);
    }
    EXPECT_EQ(s.iv.history.size(), 30u);  // 2 s of packets at 15 a second
    EXPECT_EQ(s.iv.packet, 29);
    EXPECT_NEAR(s.iv.elapsed, 120 * DT, 1e-9);
}

TEST(QuickReplay, SpanFromTheClipAndStartWhenTheFreezeReachesIt) {
    struct Case {
        double window, span;
    };
    // The spans fit the clip's length times 1.25, capped at 2.8: 1.6 s gives 2.0, and 4.15 s would
    // give 5.19 and is cut. That is also why the tolerance below is 1.25 × STEP.
    for (const Case c : {Case{1.6, 2.0}, Case{4.15, 2.8}, Case{6.0, 2.8}}) {
        SCOPED_TRACE(c.window);
        Script s;
        s.live(c.window + 1e-3);
        s.goal(0, 9);
        ASSERT_TRUE(s.iv.latest);
        const GoalClip& clip = *s.iv.latest;
        EXPECT_NEAR(clip.frames.back().time - clip.frames.front().time, std::min(c.window, Interval::WINDOW),
                    Interval::STEP + 1e-6);
        const double span = Interval::quick_span(clip);
        EXPECT_NEAR(span, c.span, 1.25 * Interval::STEP + 1e-6);
        // The goal scene runs until the freeze is down to the span.
        bool began = false;
        double began_at = 0;
        // show_quick() is asked before the freeze is lowered, so the first drawn call comes at
        // most one tick under the span. One tick of 2.0 s is about 0.008 of the progress, inside
        // the 0.02 allowed.
        while (s.m.freeze > 0) {
            const bool drawn = s.iv.show_quick(s.g, DT);
            if (drawn && !began) {
                began = true;
                began_at = s.m.freeze;
                EXPECT_TRUE(s.iv.quick);
                EXPECT_EQ(s.iv.current, s.iv.latest);
                EXPECT_LT(s.iv.progress, 0.02);
            }
            EXPECT_EQ(drawn, s.m.freeze <= span);
            s.m.freeze -= DT;
        }
        EXPECT_TRUE(began);
        EXPECT_NEAR(began_at, span, DT + 1e-9);
        EXPECT_GT(s.iv.progress, 0.98);
        // With the freeze run out and the banner gone, the next call has to drop the clip as well
        // as stop drawing.
        s.m.banner.clear();
        EXPECT_FALSE(s.iv.show_quick(s.g, DT));
        EXPECT_FALSE(s.iv.quick);
        EXPECT_FALSE(s.iv.current);
    }
}

TEST(QuickReplay, ClipTimeStartsAtMost2_31BeforeTheGoalAndRunsOnPastIt) {
    GoalClip c;
    // 125 frames make 124 equal gaps, so the clip runs from 10 to 10 + WINDOW.
    for (int i = 0; i <= 124; ++i) {
        c.frames.emplace_back();
        c.frames.back().time = 10 + i * Interval::WINDOW / 124;
    }
    const double end = c.frames.back().time;
    EXPECT_NEAR(Interval::clip_time(c, 0, Interval::QUICK_SLOT), end - 2.31, 1e-9);
    EXPECT_NEAR(Interval::clip_time(c, 0.8, Interval::QUICK_SLOT), end, 1e-9);
    EXPECT_NEAR(Interval::clip_time(c, 1, Interval::QUICK_SLOT), end + 0.62, 1e-9);
    EXPECT_NEAR(Interval::clip_time(c, 0, 0), 10, 1e-9);
    EXPECT_NEAR(Interval::clip_time(c, 0.855, 0), end, 1e-9);
    // Faster than even at first, slower near the goal.
    const double early = Interval::clip_time(c, 0.1, 0) - Interval::clip_time(c, 0, 0);
    // Both stretches cover 0.1 of progress, so the clip time they take compares the speeds
    // directly; this one ends on the goal at 0.855.
    const double late = Interval::clip_time(c, 0.855, 0) - Interval::clip_time(c, 0.755, 0);
    EXPECT_GT(early, late);
}

TEST(Sample, RecordedTimesGiveBackTheFrameExactly) {
    Script s;
    s.live(0.3);
    for (int i = 0; i < 40; ++i) {
        for (size_t k = 0; k < s.m.players.size(); ++k) {
            PlayerState& p = s.m.players[k];
            p.face = {std::cos(0.37 * i + k), std::sin(0.37 * i + k)};
            p.gait = std::fmod(0.113 * i + 0.07 * k, 1.0);
            p.fall = i % 3;
            p.cards = int(k % 2);
            p.kick = 0.01 * i;
        }
        s.m.height = 0.11 + 0.03 * i;
        // Every fifth frame has a loose ball, so owner changes between frames are covered as well.
        s.m.owner = i % 5 == 0 ? -1 : int(i % 22);
        s.live(Interval::STEP);
    }
    s.goal(0, 9);
    Interval& iv = s.iv;
    // sample() reads the current clip and writes into playback, so both are set by hand here, as
    // no replay is running. The playback match needs the same 22 players as the frames.
    iv.current = iv.latest;
    iv.playback = std::make_unique<Match>();
    iv.playback->setup(11, 180, 2, false, 0, false, 1);
    for (const ReplayFrame& f : iv.current->frames) {
        ASSERT_TRUE(iv.sample(f.time));
        const Match& p = *iv.playback;
        ASSERT_EQ(p.ball, f.ball);
        ASSERT_EQ(p.height, f.height);
        ASSERT_EQ(p.owner, f.owner);
        for (size_t k = 0; k < p.players.size(); ++k) {
            const double* d = &f.data[k * 15];
            ASSERT_EQ(p.players[k].p.x, d[0]);
            ASSERT_EQ(p.players[k].p.y, d[1]);
            // Facing is rebuilt from the stored angle, so the exact match is with cos and sin of
            // that angle and not with the vector the test set.
            ASSERT_EQ(p.players[k].face.x, std::cos(d[4]));
            ASSERT_EQ(p.players[k].face.y, std::sin(d[4]));
            ASSERT_EQ(p.players[k].gait, d[5]);
            ASSERT_EQ(p.players[k].fall, int(d[12]));
            ASSERT_EQ(p.players[k].cards, int(d[14]));
        }
    }
    // Between frames: gait across the wrap, facing along the shorter arc.
    ReplayFrame a = iv.current->frames[0], b = a;
    // The clip is cut to two frames 0.1 s apart, so +0.025 lies a quarter of the way and +0.075
    // three quarters.
    b.time = a.time + 0.1;
    a.data[4] = 3.0;
    b.data[4] = -3.0;
    a.data[5] = 0.9;
    b.data[5] = 0.1;
    a.data[12] = 1;
    b.data[12] = 2;
    iv.current->frames = {a, b};
    ASSERT_TRUE(iv.sample(a.time + 0.025));
    const PlayerState& p = iv.playback->players[0];
    // From 3.0 to −3.0 the short way crosses π and is 2π − 6 ≈ 0.283 long; a quarter of it gives
    // 3.071. Blending the plain numbers would give 1.5 and turn the player round.
    EXPECT_NEAR(std::atan2(p.face.y, p.face.x), 3.0 + (2 * M_PI - 6.0) * 0.25, 1e-9);
    // Gait wraps at 1, so 0.9 to 0.1 is a step of 0.2: a quarter gives 0.95, three quarters 1.05,
    // which is 0.05.
    EXPECT_NEAR(p.gait, 0.95, 1e-9);
    // Whole-number states can't be blended; the nearer frame's value is taken, 1 here and 2 at
    // three quarters.
    EXPECT_EQ(p.fall, 1);
    ASSERT_TRUE(iv.sample(a.time + 0.075));
    EXPECT_NEAR(iv.playback->players[0].gait, 0.05, 1e-9);
    EXPECT_EQ(iv.playback->players[0].fall, 2);
    // A frame that doesn't hold 15 reals a player is not sampled.
    iv.current->frames[1].data.resize(20 * 15);
    EXPECT_FALSE(iv.sample(b.time));
}

TEST(Show, LengthStagesSlotsAndCountdown) {
    struct Case {
        std::array<int, 2> score;
        double length;
    };
    // Each goal adds a slot of 4.65 s to the 13.55 s of a goalless show: 13.55 + 3 × 4.65 = 27.5.
    for (const Case c : {Case{{0, 0}, 13.55}, Case{{1, 0}, 18.2}, Case{{1, 1}, 22.85}, Case{{2, 1}, 27.5}}) {
        SCOPED_TRACE(c.length);
        Script s;
        for (int g = 0; g < c.score[0] + c.score[1]; ++g) {
            s.live(1.0);
            s.goal(g < c.score[0] ? 0 : 1, g < c.score[0] ? 9 : 20);
            s.resume();
        }
        ASSERT_EQ(s.m.score, c.score);
        // 30 of 40 seconds, so the show must give 75 per cent to the home side.
        s.m.stats[0].possession = 30;
        s.m.stats[1].possession = 10;
        s.m.sound_seq = 77;
        const int goals = c.score[0] + c.score[1];
        EXPECT_NEAR(s.m.interval_length(), c.length, 1e-9);
        s.m.interval_left = s.m.interval_length();
        std::vector<std::string> order;
        std::vector<int> ordinals, digits;
        while (s.m.interval_left > 0) {
            // tick() works out the stage from interval_left, which the test lowers itself after
            // each call.
            s.iv.tick(s.g);
            const std::string now = s.iv.stage + (s.iv.stage == "replay" ? std::to_string(s.iv.slot) : "") +
                                    (s.iv.stage == "count" ? std::to_string(s.iv.count) : "");
            // Only changes are noted, so the many ticks of one stage leave one entry. An ordinal
            // is added whenever a new stage has a clip; the result being 1 to goals shows that the
            // other stages hold none.
            if (order.empty() || order.back() != now) {
                order.push_back(now);
                if (s.iv.current) ordinals.push_back(s.iv.current->ordinal);
                if (s.iv.stage == "count") digits.push_back(s.iv.count);
            }
            EXPECT_GE(s.iv.progress, 0);
            EXPECT_LE(s.iv.progress, 1);
            s.m.interval_left = std::max(0.0, s.m.interval_left - DT);
        }
        std::vector<std::string> want = {"start"};
        for (int g = 0; g < goals; ++g) want.push_back("replay" + std::to_string(g));
        for (const char* w : {"analysis", "count3", "count2", "count1"}) want.push_back(w);
        EXPECT_EQ(order, want);
        std::vector<int> want_ordinals;
        for (int g = 1; g <= goals; ++g) want_ordinals.push_back(g);
        EXPECT_EQ(ordinals, want_ordinals);
        EXPECT_EQ(digits, (std::vector<int>{3, 2, 1}));
        EXPECT_EQ(s.audio.count("play 635"), 3);
        EXPECT_EQ(s.audio.calls.front(), "intermission");
        EXPECT_EQ(s.audio.seq, 77);
        EXPECT_EQ(s.iv.possession, 75);
        EXPECT_EQ(s.audio.count("crowd_rise"), goals);
        EXPECT_EQ(s.audio.count("report " + Interval::headline(s.m)), 1);
        // Not printed without the client test.
        EXPECT_TRUE(s.printed.empty());
        s.iv.finish(s.g);
        EXPECT_FALSE(s.iv.active);
        EXPECT_TRUE(s.iv.clips.empty());
        EXPECT_EQ(s.iv.stage, "");
        // finish() ends with these calls in this order, after the clips and the stage have been
        // reset.
        const std::vector<std::string> tail(s.audio.calls.end() - 3, s.audio.calls.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"skip_goal", "play 2080", "request half 3"}));
    }
}

TEST(Show, ClientTestPrintsTheDigitsInOrder) {
    Script s;
    s.g.client_test = true;
    s.m.interval_left = s.m.interval_length();
    while (s.m.interval_left > 0) {
        s.iv.tick(s.g);
        s.m.interval_left = std::max(0.0, s.m.interval_left - DT);
    }
    EXPECT_EQ(s.printed, (std::vector<std::string>{"ZARVO_INTERVAL 3", "ZARVO_INTERVAL 2", "ZARVO_INTERVAL 1"}));
}

TEST(Show, SkipJumpsToDigitThreeWithABeep) {
    Script s;
    s.m.interval_left = s.m.interval_length();
    s.iv.tick(s.g);
    EXPECT_EQ(s.iv.stage, "start");
    // What a skip does to the match: the time left drops straight to the countdown, exactly at its
    // start, so digit 3 shows with progress 0.
    s.m.interval_left = Match::COUNTDOWN;
    // Read after the opening tick, so that inputs cleared by the opening don't count for the skip.
    const int inputs = s.inputs_cleared;
    s.iv.tick(s.g);
    EXPECT_EQ(s.iv.stage, "count");
    EXPECT_EQ(s.iv.count, 3);
    EXPECT_EQ(s.iv.progress, 0);
    EXPECT_EQ(s.audio.calls.back(), "play 635");
    EXPECT_EQ(s.audio.count("skip_goal"), 1);
    EXPECT_GT(s.inputs_cleared, inputs);
}

TEST(Show, CommentAskedPastSixPercentAndDroppedWhenTheNarratorStaysBusy) {
    Script s;
    s.m.interval_left = s.m.interval_length();
    s.audio.busy = true;
    // At 0–0 there are no replay slots, so start is followed directly by analysis. The headline
    // still waiting when start ends is dropped, while the analysis comment waits for the narrator
    // and is spoken once.
    while (s.iv.stage != "analysis" || s.iv.progress < 0.7) {
        s.iv.tick(s.g);
        if (s.iv.stage == "analysis" && s.iv.progress > 0.3) s.audio.busy = false;  // free too late for start
        s.m.interval_left -= DT;
        if (s.iv.stage == "start") s.audio.busy = true;
    }
    EXPECT_EQ(s.audio.count("report ht_nil"), 0);  // busy through the whole start stage
    EXPECT_EQ(s.audio.count("report a_ht_quiet"), 1);
    // A free narrator hears it right past 0.06.
    Script t;
    t.m.interval_left = t.m.interval_length();
    double asked = -1;
    while (asked < 0) {
        t.iv.tick(t.g);
        if (t.audio.count("report ht_nil") == 1) asked = t.iv.progress;
        t.m.interval_left -= DT;
    }
    EXPECT_GT(asked, 0.06);
    // One tick is DT / HALF_OPEN of the stage's progress, so this bound means the first tick past
    // 0.06.
    EXPECT_LT(asked, 0.06 + DT / Match::HALF_OPEN + 1e-9);
}

TEST(Show, HeadlineAndAnalysisKeys) {
    struct Case {
        std::array<int, 2> score;
        double home, away;  // possession seconds
        int shots;
        const char* headline;
        const char* analysis;
    };
    // The order of the rules shows where several fit: 65 or 35 per cent possession outranks a
    // one-goal margin, and 3–1 is a_ht_goals although a two-goal lead alone gives a_ht_clear. At
    // 0–0 the shots decide between quiet and nil.
    const Case cases[] = {
        {{0, 0}, 50, 50, 0, "ht_nil", "a_ht_quiet"}, {{0, 0}, 50, 50, 2, "ht_nil", "a_ht_nil"},
        {{0, 1}, 65, 35, 3, "ht_away", "a_ht_home"}, {{1, 0}, 35, 65, 3, "ht_home", "a_ht_away"},
        {{3, 1}, 50, 50, 3, "ht_home", "a_ht_goals"}, {{2, 0}, 50, 50, 3, "ht_home", "a_ht_clear"},
        {{1, 0}, 50, 50, 3, "ht_home", "a_ht_close"}, {{1, 1}, 50, 50, 3, "ht_tied", "a_ht_draw"},
        {{0, 2}, 0, 0, 3, "ht_away", "a_ht_clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analysis);
        Script s;
        s.m.score = c.score;
        s.iv.seen = c.score[0] + c.score[1];
        s.m.stats[0].possession = c.home;
        s.m.stats[1].possession = c.away;
        s.m.stats[1].shots = c.shots;
        s.m.interval_left = s.m.interval_length();
        s.iv.tick(s.g);
        EXPECT_EQ(s.iv.comment, c.headline);
        // With no possession on either side the share is 50, which also avoids dividing by zero.
        EXPECT_EQ(s.iv.possession, c.home + c.away > 0 ? int(std::lround(c.home * 100 / (c.home + c.away))) : 50);
        // One second before the digits lies in the analysis stage, whatever number of replay slots
        // the score would add.
        s.m.interval_left = Match::COUNTDOWN + 1;
        s.iv.tick(s.g);
        EXPECT_EQ(s.iv.stage, "analysis");
        EXPECT_EQ(s.iv.comment, c.analysis);
    }
}

TEST(Show, SlotWithoutAClipSpeaksNothing) {
    Script s;
    s.m.score = {1, 0};  // a goal the recorder never saw
    s.iv.seen = 1;
    s.m.interval_left = s.m.interval_length();
    bool in_slot = false;
    // Stops where the analysis would begin, so its comment can't be among the reports counted
    // below.
    while (s.m.interval_left > Match::COUNTDOWN + Match::HALF_ANALYSIS) {
        s.iv.tick(s.g);
        if (s.iv.stage == "replay") {
            in_slot = true;
            EXPECT_FALSE(s.iv.current);
            EXPECT_EQ(s.iv.comment, "");
        }
        s.m.interval_left -= DT;
    }
    EXPECT_TRUE(in_slot);
    EXPECT_EQ(s.audio.count("crowd_rise"), 0);
    std::vector<std::string> reports;
    for (const std::string& call : s.audio.calls)
        if (call.rfind("report ", 0) == 0) reports.push_back(call);
    EXPECT_EQ(reports, (std::vector<std::string>{"report ht_home"}));
}

TEST(Show, OpeningEndsTheQuickReplayAndForgetsTheWindow) {
    Script s;
    s.live(2.0);
    s.goal(0, 9);
    // Two seconds of play give a span longer than 1.0, so the quick replay is drawn at the first
    // call and is running when the show opens.
    s.m.freeze = 1.0;
    ASSERT_TRUE(s.iv.show_quick(s.g, DT));
    s.m.interval_left = s.m.interval_length();
    s.iv.tick(s.g);
    EXPECT_TRUE(s.iv.active);
    EXPECT_FALSE(s.iv.quick);
    EXPECT_FALSE(s.iv.latest);
    EXPECT_TRUE(s.iv.history.empty());
    // The opening drops the window and the latest clip but must keep this list, which its replay
    // slots are filled from.
    EXPECT_EQ(s.iv.clips.size(), 1u);
}
