// A whole friendly between two computer sides, narrated with --broadcast-log.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>

#include "commentary/broadcast.h"
#include "narrator_rig.h"
#include "simulation/match.h"

using namespace zarvo;

// Counts the clips twice by independent routes: once by watching the narrator frame by frame, once
// by parsing the captured log. The two totals must agree at the end.
TEST(Friendly, TheBroadcastLogHasOneLinePerSpokenClip) {
    AudioSetup setup = zarvo::testing::fixture_setup();
    setup.log_voice = true;
    zarvo::testing::AudioRig rig(false, setup);
    Audio& a = *rig.audio;
    Match m;
    m.setup(11, 90.0, 2, false, 0, false, 11);
    m.humans = {false, false};
    Squads2 squads;
    for (int side = 0; side < 2; ++side) {
        for (int i = 0; i < 11; ++i) {
            PlayerRecord p;
            p.id = side * 22 + i;
            p.name = std::string("Mateo ") + (i % 2 ? "Rivas" : "Lara");
            squads[size_t(side)].push_back(p);
        }
    }
    squads[0][9].id = 1003;  // a name clip of 99 bytes: consumed, never logged
    ::testing::internal::CaptureStdout();
    a.ambient(true);
    a.play(2080);
    a.start_game(m.rainy, {"Atlético Río", "Sol Andino"}, &squads, 0);
    int started = 0, goals = 0;
    std::array<int, 2> read_at{-1, -1};  // half and minute of the first sponsor read
    double last_start = -1.0;
    // At most 12000 steps of 1/60 s, so 200 simulated seconds; a match that finishes sooner ends
    // the loop.
    for (int tick = 0; tick < 60 * 200 && !m.finished; ++tick) {
        const int before = m.score[0] + m.score[1];
        m.step(1.0 / 60.0);
        if (m.interval_left <= 0.0) a.action(m);
        if (m.score[0] + m.score[1] > before) {
            a.crowd_rise();
            ++goals;
        }
        // Ten simulated seconds in, asks for the 99-byte clip so that its absence from the log can
        // be checked below.
        if (tick == 600) a.request("scorer@1003", 3);
        rig.frame(1.0 / 60.0);
        // A clip plays across many frames, but its start time changes only with a new clip, so
        // each one is counted once.
        if (a.narrator->playing() && a.starting_at != last_start) {
            last_start = a.starting_at;
            ++started;
            // The sponsor read is the clip that has just begun when its recorded start equals
            // last_start; the match clock is noted at that moment.
            const auto read = a.played.find("tl_play_a");
            if (read != a.played.end() && read->second.at == last_start) read_at = {m.half, m.minute()};
        }
    }
    a.ambient(false);
    a.outro();
    // Keeps counting after the final whistle, otherwise the closing read would be logged but
    // missing from started.
    rig.run_until(
        [&] {
            if (a.narrator->playing() && a.starting_at != last_start) last_start = a.starting_at, ++started;
            return !a.live;
        },
        10.0);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    if (std::getenv("ZARVO_SHOW_LOG")) std::printf("%s", out.c_str());

    // Groups are start time, key, text and the bracketed number. The text group is greedy, so
    // brackets inside a caption stay in the caption.
    const std::regex voz(R"(^VOZ (\d+\.\d\d) (\S+) (.+) \((\d+\.\d\d)\)$)");
    std::istringstream lines(out);
    std::string line;
    int logged = 0;
    double clock = -1.0;
    std::map<std::string, int> keys;
    while (std::getline(lines, line)) {
        // Other output on stdout is ignored, but a line opening with VOZ must fit the whole
        // pattern.
        if (line.rfind("VOZ ", 0) != 0) continue;
        std::smatch g;
        ASSERT_TRUE(std::regex_match(line, g, voz)) << line;
        const double at = std::stod(g[1]);
        EXPECT_GE(at, clock) << line;
        clock = at;
        EXPECT_TRUE(a.known_key(g[2])) << line;
        EXPECT_GT(std::stod(g[4]), 0.2) << line;
        ++keys[g[2]];
        ++logged;
    }
    std::printf("%d clips spoken in a friendly of %d goals; %zu keys\n", logged, goals, keys.size());
    EXPECT_EQ(logged, started);
    EXPECT_GT(logged, 20);
    // Uses count because operator[] would insert the key.
    EXPECT_EQ(keys.count("scorer@1003"), 0u);
    EXPECT_EQ(keys["tl_play_a"], 1);  // the first sponsor read, once, in the first half's open play
    // Both values stay at -1 if no read was seen, which fails here.
    EXPECT_EQ(read_at[0], 0);
    EXPECT_GE(read_at[1], 7);
    EXPECT_LT(read_at[1], 42);
    EXPECT_EQ(keys["a_tl_end_a"], 1);  // the closing read after the whistle
    EXPECT_EQ(keys["start"], 1);
}
