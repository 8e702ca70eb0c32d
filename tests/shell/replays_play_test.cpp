// The replays and the half-time show in a friendly played through the real root, offscreen
// and silent: the show's stages in order, and its countdown lines on the console with the
// client test's flag and none without.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "scene/interval.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace zarvo::testing {
namespace {

// The real root in a small hidden window, so that the 3D scene of every frame stays cheap.
struct SmallRun {
    FixedPlatform platform;
    TempDir user;
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
    SmallRun() {
        platform.args = {"--test"};
        platform.usec = 1000000;
        engine = std::make_unique<Engine>(platform, offscreen_config(packed_dir(), 256, 144));
        if (!engine->ok()) return;
        root = enter_root(*engine, user.path.string(), packed_dir(), nullptr);
    }
    ~SmallRun() {
        if (engine) engine->tree().set_root(nullptr);
    }
    void frame(double dt) {
        platform.usec += int64_t(dt * 1e6);
        engine->step_frame(dt);
    }
};

// The console while it lives.
struct Console {
    std::ostringstream text;
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    ~Console() { std::cout.rdbuf(old); }
};

struct Seen {
    std::vector<std::string> stages;
    std::string console;
    int clips = 0;
};

// A computer-against-computer five-a-side friendly from its last first-half second to the
// first frames of the second half.
Seen first_half(bool client_test) {
    Seen seen;
    SmallRun run;
    if (!run.engine || !run.engine->ok() || !run.root) return seen;
    Main& root = *run.root;
    run.engine->set_max_ticks_per_frame(120);
    root.flow->client_test = client_test;
    root.tap("quick");
    root.format = 0;
    root.watch = true;
    root.flow->next_seed = 77;
    Console console;
    root.tap("start");
    // Through the intro, then straight to the last second of the first half.
    for (int frame = 0; frame < 200 && root.intro_left > 0; ++frame) run.frame(0.5);
    root.sim().seconds = std::max(root.sim().seconds, root.sim().duration - 1.0);
    for (int frame = 0; frame < 2000 && root.current_screen() == "match"; ++frame) {
        run.frame(0.2);
        const Interval* iv = root.interval;
        if (!iv) continue;
        if (iv->active) seen.clips = std::max(seen.clips, int(iv->clips.size()));
        const std::string now = iv->stage + (iv->stage == "count" ? std::to_string(iv->count) : "");
        if (!now.empty() && (seen.stages.empty() || seen.stages.back() != now)) seen.stages.push_back(now);
        if (root.sim().half >= 1 && !iv->active && root.sim().interval_left <= 0) break;
    }
    seen.console = console.text.str();
    return seen;
}

TEST(ReplaysInTheGame, HalfTimeShowAndItsCountdownLines) {
    const Seen on = first_half(true);
    ASSERT_FALSE(on.stages.empty());
    EXPECT_EQ(on.stages.front(), "start");
    const std::vector<std::string> tail(on.stages.end() - 4, on.stages.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"analysis", "count3", "count2", "count1"}));
    const size_t three = on.console.find("ZARVO_INTERVAL 3\n");
    const size_t two = on.console.find("ZARVO_INTERVAL 2\n");
    const size_t one = on.console.find("ZARVO_INTERVAL 1\n");
    ASSERT_NE(three, std::string::npos) << on.console;
    ASSERT_NE(two, std::string::npos);
    ASSERT_NE(one, std::string::npos);
    EXPECT_LT(three, two);
    EXPECT_LT(two, one);

    const Seen off = first_half(false);
    EXPECT_EQ(off.stages, on.stages);
    EXPECT_EQ(off.console.find("ZARVO_INTERVAL"), std::string::npos);
}

}  // namespace
}  // namespace zarvo::testing
