// A friendly played through the real root, its tick and its frame, offscreen and silent,
// under scripted keys: from "start" on the friendly screen to the result panel. The same
// seed and the same keys give the same match, bit for bit.
#include <gtest/gtest.h>

#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace zarvo::testing {
namespace {

struct Outcome {
    uint64_t hash = 0;
    std::string screen, summary;
    std::array<int, 2> score{};
    int64_t ticks = 0;
    bool seen_match = false;
};

InputEvent key_event(bool down, int32_t code) {
    InputEvent e;
    e.type = down ? InputType::KEY_DOWN : InputType::KEY_UP;
    e.key = code;
    return e;
}

// The real root in a small hidden window, so that the 3D scene of every frame stays cheap.
struct SmallRun {
    FixedPlatform platform;
    TempDir user;
    std::vector<std::string> lines;
    std::unique_ptr<Engine> engine;
    Main* root = nullptr;
    SmallRun() {
        platform.args = {"--test"};
        platform.features.push_back("software_gl");  // this machine's GL, as its platform reports it
        platform.usec = 1000000;
        engine = std::make_unique<Engine>(platform, offscreen_config(packed_dir(), 256, 144));
        if (!engine->ok()) return;
        root = enter_root(*engine, user.path.string(), packed_dir(), &lines);
    }
    ~SmallRun() {
        if (engine) engine->tree().set_root(nullptr);
    }
    bool ok() const { return engine && engine->ok() && root; }
    void frame(double dt) {
        platform.usec += int64_t(dt * 1e6);
        engine->step_frame(dt);
    }
};

Outcome play_friendly(uint64_t seed, bool picture = false) {
    SmallRun run;
    Outcome out;
    if (!run.ok()) return out;
    Main& root = *run.root;
    run.engine->set_max_ticks_per_frame(120);
    root.tap("quick");
    root.format = 0;  // five a side: two halves of two minutes
    root.flow->next_seed = seed;
    root.tap("start");
    out.seen_match = root.current_screen() == "match";
    // The player runs to the right, up and down, and shoots, passes, sprints and plays
    // through on a fixed beat.
    const int32_t beat[] = {'l', 'j', KEY_SPACE, 'k'};
    for (int frame = 0; frame < 1000 && root.current_screen() == "match"; ++frame) {
        if (frame == 0) run.engine->inject(key_event(true, 'd'));
        if (frame % 6 == 0) run.engine->inject(key_event(true, frame % 12 == 0 ? 'w' : 's'));
        if (frame % 6 == 3) run.engine->inject(key_event(false, frame % 12 == 3 ? 'w' : 's'));
        const int32_t k = beat[(frame / 2) % 4];
        run.engine->inject(key_event(frame % 2 == 0, k));  // a press, released a frame later
        run.frame(2.0);  // 120 ticks a frame
        if (picture && frame == 20) {
            const std::string png = output_dir() + "/play_through_match.png";
            run.engine->capture_next_frame(png);
            run.frame(0);
            std::printf("match screen: %s\n", png.c_str());
        }
    }
    out.hash = state_hash(root.sim());
    out.screen = root.current_screen();
    out.summary = root.summary;
    out.score = root.sim().score;
    out.ticks = root.sim().tick;
    return out;
}

TEST(PlayThrough, AFriendlyRunsFromStartToTheResultTheSameWayTwice) {
    const Outcome first = play_friendly(2024, true);
    ASSERT_TRUE(first.seen_match);
    EXPECT_EQ(first.screen, "result");
    EXPECT_EQ(first.summary, "Partido amistoso");
    EXPECT_GT(first.ticks, 2 * 120 * 60 - 60);
    const Outcome second = play_friendly(2024);
    EXPECT_EQ(second.hash, first.hash);
    EXPECT_EQ(second.score, first.score);
    std::printf("friendly %d-%d after %lld ticks, hash %016llx\n", first.score[0], first.score[1],
                static_cast<long long>(first.ticks), static_cast<unsigned long long>(first.hash));
}

}  // namespace
}  // namespace zarvo::testing
