// The pose recorder and the replays on a built scene (no GL context: nothing is drawn):
// exact playback of a recorded live match, the seek's reach, steady recording without
// allocation, the memory of a whole match's clips, and the replay cameras.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "engine/render/skinned_model.h"
#include "figures/rig.h"
#include "scene/interval.h"
#include "scene/replay_motion.h"
#include "scene_fixture.h"

// Every allocation of the program while `counting` is on.
namespace {
// Atomic because operator new can be called from any thread. Both are constant-initialised, so
// they are ready even for allocations made by static constructors before main.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
}  // namespace

// A request for zero bytes asks malloc for one, because malloc(0) may return null while operator
// new must return a valid pointer or throw.
void* operator new(size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so the matching deletes must all end in
// free. The sized forms have no use for the size.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
// Goes through the single-object form, so an array allocation is counted once.
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
// The nothrow form reports failure by returning null, so it calls malloc itself and does not go
// through the throwing form.
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Called by the language when a constructor throws inside a nothrow new expression.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

using namespace scene_test;

namespace {

constexpr double DT = 1.0 / 60;

// Counts allocations for the length of a scope. The count is reset before counting starts and is
// left in place by the destructor, so it can be read inside the scope or after it.
struct Counted {
    Counted() {
        allocations = 0;
        counting = true;
    }
    ~Counted() { counting = false; }
};

// A built eleven-a-side scene over a match, with its recorder.
struct Live {
    // The order of the members matters: they are destroyed in reverse, so the scene goes before
    // the match and the platform it was built with.
    FixedPlatform platform;
    Match m = match(11);
    std::unique_ptr<Field> f;
    Interval iv;
    ReplayGame g;

    Live() {
        m.interval_enabled = true;
        m.humans = {false, false};
        f = field(platform);
        f->build(m, 0, {"d01c1f", "1f4fd0"});
        // These pointers lead into this same object, so a Live has to stay where it was
        // constructed.
        g.sim = &m;
        g.field = f.get();
    }
    // One tick and frame of live play, the match stepped by the simulation or, with
    // `scripted`, rolled along by the test.
    void frame(bool scripted) {
        if (scripted) {
            // Clearing the pause and the banner each tick keeps the script in open play, even
            // straight after a goal.
            m.freeze = 0;
            m.banner.clear();
            m.ball = m.ball + Vec2{2.5 * DT, 0.4 * DT};
            for (size_t i = 0; i < m.players.size(); ++i) {
                PlayerState& p = m.players[i];
                // Speeds differ a little between players, from 2.0 to 2.4, so the figures do not
                // all move alike.
                p.v = {2.0 + 0.1 * double(i % 5), 0.3};
                p.p = p.p + p.v * DT;
                p.face = {0.99, 0.14};
                // The gait is a phase that wraps at 1, here advancing 1.4 cycles a second.
                p.gait = std::fmod(p.gait + 1.4 * DT, 1.0);
            }
        } else {
            m.step(DT);
        }
        // The match is recorded first, then the figures are posed from it, then their pose is
        // recorded. Taking the pose before the update would store the previous tick's figures.
        iv.record(g, DT);
        f->update(DT);
        iv.record_pose(g);
    }
    void play(double seconds, bool scripted) {
        for (double t = 0; t < seconds; t += DT) frame(scripted);
    }
    // Player 20 is 11 + 9, the same place in the second eleven as player 9 in the first. The score
    // is raised before the pause and the recording that follow, and the test then finds the
    // finished clip in iv.latest.
    void goal(int s) {
        m.owner = -1;
        m.ball = m.ball + Vec2{0.05, 0};
        m.last = s == 0 ? 9 : 20;
        m.score[size_t(s)] += 1;
        m.goal_pause(s);
        iv.record(g, DT);
        // The goal scene records the clip's poses on past the goal.
        for (int k = 0; k < 60; ++k) {
            // Sixty ticks are one second of the stoppage, which callers rely on: the poses are
            // later expected to reach more than 0.7 s past the goal.
            f->update(DT);
            m.freeze -= DT;
            iv.record(g, DT);
            iv.goal_scene(g);
        }
    }
};

// What a figure's pose was at a recorded frame.
struct Pose {
    Vec3 root;
    std::array<Quat, 17> bones;
};

}  // namespace

TEST(PoseSeek, ReachGapsAndWeights) {
    ReplayMotion r;
    // Frames carrying just a time are enough, since the test looks at the choice of frames and the
    // weight, not at poses.
    auto frame = [](double t) {
        PoseFrame f;
        f.time = t;
        return f;
    };
    EXPECT_FALSE(r.seek(0));
    r.frames = {frame(0)};
    EXPECT_FALSE(r.seek(0));  // one frame never reports poses
    r.frames = {frame(0), frame(0.04), frame(0.08)};
    // 0.06 lies halfway between 0.04 and 0.08, hence frames 1 and 2 with weight 0.5.
    ASSERT_TRUE(r.seek(0.06));
    EXPECT_EQ(r.left, 1u);
    EXPECT_EQ(r.right, 2u);
    EXPECT_NEAR(r.mix_weight, 0.5, 1e-9);
    EXPECT_TRUE(r.seek(-0.05));  // just before the first frame: its pose
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(r.mix_weight, 0);
    EXPECT_FALSE(r.seek(-0.1));
    // The last frame is at 0.08. A time 0.09 past it still holds that frame's pose, while 0.11
    // past it is refused.
    EXPECT_TRUE(r.seek(0.17));
    EXPECT_EQ(r.mix_weight, 1);
    EXPECT_FALSE(r.seek(0.19));
    r.frames = {frame(0), frame(0.3), frame(0.33)};
    EXPECT_FALSE(r.seek(0.15));  // a gap: posed from the sampled state
    // The same frames still serve a time between close neighbours: 0.30 and 0.33 are 0.03 apart,
    // against 0.3 for the pair refused above.
    EXPECT_TRUE(r.seek(0.31));
}

TEST(PoseRecorder, CompactProfileStoresEveryFifteenthAndKeepsOneOlderFrame) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        FixedPlatform platform;
        Match m = match(5);
        auto f = field(platform);
        // build() is not called here, so the match is attached by hand.
        f->sim = &m;
        f->compact = compact;
        ReplayMotion r;
        // Ten seconds offered at 30 frames a second. The full profile keeps them at that rate, the
        // compact one every second frame, 1/15 s apart.
        for (int i = 0; i <= 300; ++i) r.record(*f, i / 30.0, Interval::WINDOW);
        for (size_t i = 1; i < r.frames.size(); ++i)
            EXPECT_NEAR(r.frames[i].time - r.frames[i - 1].time, compact ? 1 / 15.0 : 1 / 30.0, 1e-9);
        // Exactly one frame is older than the window. It gives a seek to the window's very start a
        // frame on either side to blend between.
        EXPECT_LT(r.frames[0].time, 10 - Interval::WINDOW);
        EXPECT_GE(r.frames[1].time, 10 - Interval::WINDOW - 1e-9);
        EXPECT_EQ(r.frames.back().figures, 1);  // no figures built: the referee's slot alone
    }
}

TEST(ReplayScene, PlaybackPutsBackTheRecordedPosesExactly) {
    Live live;
    // Keyed by the exact recorded time. Looking up a double is sound here because the same stored
    // value is used for both writing and reading.
    std::map<double, std::vector<Pose>> seen;
    for (int k = 0; k < 300; ++k) {
        const size_t before = live.iv.motion.frames.size();
        const double newest = before ? live.iv.motion.frames.back().time : -1;
        live.frame(false);
        const auto& frames = live.iv.motion.frames;
        // Poses are not stored on every tick, so a new one is recognised by its time. The number
        // of frames would not do, as it stops growing once old frames are dropped.
        if (frames.empty() || frames.back().time == newest) continue;
        std::vector<Pose>& poses = seen[frames.back().time];
        for (const ActorRecord& a : live.f->athletes) {
            Pose p{a.root->position, {}};
            // Copied at once, because playback later writes into these same figures.
            for (int b = 0; b < 17; ++b) p.bones[size_t(b)] = a.sk->skeleton.pose_rotation(Rig::BODY[size_t(b)]);
            poses.push_back(p);
        }
    }
    ReplayMotion& r = live.iv.motion;
    ASSERT_GT(r.frames.size(), 60u);
    // The 22 players and the referee.
    EXPECT_EQ(r.frames.back().figures, 23);
    int checked = 0;
    for (const PoseFrame& frame : r.frames) {
        auto it = seen.find(frame.time);
        if (it == seen.end()) continue;  // taken before a stoppage emptied the window
        ASSERT_TRUE(r.seek(frame.time));
        for (size_t i = 0; i < live.f->athletes.size(); ++i) {
            ActorRecord& a = live.f->athletes[i];
            r.apply_actor(a, int(i));
            const Pose& want = it->second[i];
            ASSERT_EQ(a.root->position, want.root) << "figure " << i;
            for (int b = 0; b < 17; ++b) {
                const Quat q = a.sk->skeleton.pose_rotation(Rig::BODY[size_t(b)]);
                // A quaternion and its negative are the same rotation, so the absolute dot product
                // is compared with 1. The wanted value is normalised first, or its length would
                // count as an error. Positions, in contrast, must match exactly.
                const Quat w = want.bones[size_t(b)].normalized();
                ASSERT_NEAR(std::fabs(dot(q, w)), 1.0, 1e-5) << "figure " << i << " bone " << b;
            }
        }
        ++checked;
    }
    // Skipped frames must not empty the test of its meaning, so a minimum number of real
    // comparisons is required.
    EXPECT_GT(checked, 60);
    // The match frames at the same clock sample back bit for bit.
    live.iv.current = std::make_shared<GoalClip>();
    live.iv.current->frames = live.iv.history;
    live.iv.playback = std::make_unique<Match>(match(11));
    for (const ReplayFrame& f : live.iv.current->frames) {
        ASSERT_TRUE(live.iv.sample(f.time));
        ASSERT_EQ(live.iv.playback->ball, f.ball);
        ASSERT_EQ(live.iv.playback->height, f.height);
        // A player takes 15 values in the frame and the first is x, so player 2 is read from index
        // 30.
        for (size_t i = 0; i < 22; ++i) ASSERT_EQ(live.iv.playback->players[i].p.x, f.data[i * 15]);
    }
}

TEST(ReplayScene, SteadyRecordingAllocatesNothingAndClipsStayWithinBounds) {
    Live live;
    live.m.freeze = 0;
    live.m.ball = {-20, 0};
    // Growing buffers allocate, so the window has to be full before counting starts. The ball
    // starts at -20 and covers about 12.5 in this time, so it stays in the field of play.
    live.play(5.0, true);  // warm-up: the window fills
    ASSERT_GE(live.iv.history.size(), 120u);
    ASSERT_GE(live.iv.motion.frames.size(), 120u);
    long steady = 0;
    for (int k = 0; k < 180; ++k) {
        live.m.ball = live.m.ball + Vec2{2.5 * DT, 0};
        // Updated outside the counted scope, so the total holds the recorders' allocations and not
        // the scene's.
        live.f->update(DT);
        Counted c;
        live.iv.record(live.g, DT);
        live.iv.record_pose(live.g);
        steady += allocations;
    }
    EXPECT_EQ(steady, 0);
    // Eight first-half goals, each after a full window.
    constexpr size_t MIB2 = 2u << 20;
    size_t most_window = 0, most_clip = 0;
    for (int goal = 0; goal < 8; ++goal) {
        live.m.ball = {0, 0};
        live.m.owner = 5;
        live.play(4.5, true);
        // Measured just before the goal, when 4.5 seconds of new play have filled the window.
        most_window = std::max(most_window, live.iv.window_bytes());
        live.goal(goal % 2);
        ASSERT_TRUE(live.iv.latest);
        most_clip = std::max(most_clip, Interval::clip_bytes(*live.iv.latest));
    }
    ASSERT_EQ(live.iv.clips.size(), 8u);
    size_t total = live.iv.window_bytes();
    for (const auto& c : live.iv.clips) total += Interval::clip_bytes(*c);
    std::printf("replay memory: window %zu B, largest clip %zu B, eight-goal match %zu B\n", most_window, most_clip,
                total);
    EXPECT_LE(most_window, MIB2);
    EXPECT_LE(most_clip, MIB2);
    // Eight clips plus room for two more of the same size, 20 MiB, to take in the live window.
    EXPECT_LE(total, MIB2 * (8 + 2));
    // The clip's poses ran on past the goal frame during the goal scene.
    const GoalClip& c = *live.iv.clips.back();
    // The match frames end at the goal while the poses continue, so the two parts of a clip have
    // different lengths.
    EXPECT_GT(c.motion.frames.back().time, c.frames.back().time + 0.7);
}

TEST(ReplayScene, CamerasOfTheQuickReplayAndTheHalfTimeSlots) {
    Live live;
    for (int s : {0, 1}) {
        live.m.ball = {0, 0};
        live.m.owner = 5;
        live.play(3.0, true);
        live.goal(s);
        // The rest of the stoppage: the quick replay at its end.
        bool quick = false;
        // Live::goal() has already used up a second of the stoppage, and this loop runs the rest.
        while (live.m.freeze > 0) {
            if (live.iv.show_quick(live.g, DT)) {
                quick = true;
                EXPECT_EQ(live.iv.angle, Interval::FOLLOW);
                EXPECT_EQ(live.f->camera->fov, 47);
                // The live match must be back on the scene as soon as the call returns, even
                // though the replay shows another state.
                EXPECT_EQ(live.f->sim, &live.m);
                EXPECT_EQ(live.iv.shown, Interval::QUICK_SLOT);
            } else {
                live.f->update(DT);
            }
            live.m.freeze -= DT;
        }
        EXPECT_TRUE(quick);
        live.m.banner.clear();
        // The first call after the stoppage returns false and also restores the normal view, with
        // no angle and a field of view of 43.
        EXPECT_FALSE(live.iv.show_quick(live.g, DT));
        EXPECT_EQ(live.iv.angle, "");
        EXPECT_EQ(live.f->camera->fov, 43);
        live.m.freeze = 0;
    }
    ASSERT_EQ(live.iv.clips.size(), 2u);
    live.m.interval_left = live.m.interval_length();
    // Camera z for each slot, taken near progress 0.3, while the stand camera films. A slot never
    // sampled stays 0, which makes the product below 0 and fails the test.
    std::array<float, 2> cross{0, 0};
    while (live.m.interval_left > 0) {
        live.iv.tick(live.g);
        live.iv.render(live.g, DT);
        if (live.iv.stage == "replay") {
            ASSERT_TRUE(live.iv.current);
            // The slot changes camera at 0.52 of its progress: from the stand with a field of view
            // of 45 to the box with 52.
            const bool stand = live.iv.progress < 0.52;
            EXPECT_EQ(live.iv.angle, stand ? Interval::STAND : Interval::BOX);
            EXPECT_EQ(live.f->camera->fov, stand ? 45 : 52);
            if (std::fabs(live.iv.progress - 0.3) < 0.01) cross[size_t(live.iv.slot)] = live.f->camera->position.z;
        } else {
            EXPECT_EQ(live.iv.angle, "");
        }
        live.m.interval_left = std::max(0.0, live.m.interval_left - DT);
    }
    // Successive goals are filmed from opposite sides.
    EXPECT_LT(cross[0] * cross[1], 0);
    // Ending the show has to leave the scene on the live match with its normal field of view.
    live.iv.finish(live.g);
    EXPECT_EQ(live.f->camera->fov, 43);
    EXPECT_EQ(live.f->sim, &live.m);
}
