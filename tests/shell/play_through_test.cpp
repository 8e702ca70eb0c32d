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

Outcome play_friendly(uint64_t seed, bool picture = false) {
    FixedPlatform desk;
    desk.args = {"--test"};
    ShellRun run(desk);
    Outcome out;
    if (!run.ok()) return out;
    Main& root = *run.root;
    run.engine->set_max_ticks_per_frame(12);
    root.tap("quick");
    root.format = 0;  // five a side: two halves of two minutes
    root.flow->next_seed = seed;
    root.tap("start");
    out.seen_match = root.current_screen() == "match";
    // The player runs to the right and up and down, shoots and passes on a fixed beat.
    const int32_t beat[] = {'l', 'j', KEY_SPACE, 'k'};
    for (int frame = 0; frame < 4000 && root.current_screen() == "match"; ++frame) {
        if (frame % 30 == 0) run.engine->inject(key_event(true, 'd'));
        if (frame % 60 == 0) run.engine->inject(key_event(true, frame % 120 == 0 ? 'w' : 's'));
        if (frame % 60 == 20) run.engine->inject(key_event(false, frame % 120 == 20 ? 'w' : 's'));
        const int32_t k = beat[(frame / 25) % 4];
        if (frame % 25 == 0) run.engine->inject(key_event(true, k));
        if (frame % 25 == 9) run.engine->inject(key_event(false, k));
        run.frame(0.2);  // twelve ticks a frame
        if (picture && frame == 200) std::printf("match screen: %s\n", run.render("play_through_match").c_str());
    }
    if (picture) std::printf("result screen: %s\n", run.render("play_through_result").c_str());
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
    const Outcome other = play_friendly(2025);
    EXPECT_NE(other.hash, first.hash);
}

}  // namespace
}  // namespace zarvo::testing
