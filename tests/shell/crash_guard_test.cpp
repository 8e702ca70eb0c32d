// The crash guard on an Android device and off it: the marker's life, a protected start,
// markers that can't be written or removed, and the intro's timing and stall check.
#include "shell/crash_guard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zarvo;

// A marker in memory whose steps can be made to fail; a failed write may leave part of it.
struct MemoryMarker final : MarkerFile {
    std::string* bytes;
    bool* present;
    bool fail_write = false, fail_remove = false;
    MemoryMarker(std::string* b, bool* p) : bytes(b), present(p) {}
    bool exists() const override { return *present; }
    bool write(std::string_view b) override {
        *present = true;  // opened: the file is there, whatever follows
        if (fail_write) return false;
        *bytes = std::string(b);
        return true;
    }
    bool remove() override {
        if (fail_remove) return false;
        *present = false;
        bytes->clear();
        return true;
    }
};

struct Guard {
    std::string bytes;
    bool present = false;
    int64_t now = 1000;
    std::vector<std::string> lines;
    MemoryMarker* marker = nullptr;
    std::unique_ptr<MatchStart> guard;
    explicit Guard(bool mobile) {
        auto m = std::make_unique<MemoryMarker>(&bytes, &present);
        marker = m.get();
        guard = std::make_unique<MatchStart>(
            mobile, std::move(m), [this] { return now; }, [this](const std::string& l) { lines.push_back(l); });
    }
};

TEST(CrashGuard, AnAndroidStartIsMarkedUntilThreeFramesOfLivePlay) {
    Guard g(true);
    Career career;
    g.guard->restore(career);
    EXPECT_FALSE(g.guard->recovering);
    g.guard->arm();
    EXPECT_TRUE(g.present);
    EXPECT_EQ(g.bytes, std::string(1, '\1'));
    EXPECT_TRUE(g.guard->pending);
    g.guard->on_pitch(100);
    g.guard->on_pitch(101);
    g.guard->on_pitch(102);
    EXPECT_TRUE(g.present);
    g.guard->on_pitch(103);
    EXPECT_FALSE(g.present);
    EXPECT_FALSE(g.guard->pending);
    EXPECT_EQ(g.lines, std::vector<std::string>{"ZarvoMatch: pitch rendered"});
    g.guard->on_pitch(200);  // no longer armed: nothing
    EXPECT_EQ(g.lines.size(), 1u);

    // Leaving for another screen before the release removes it too.
    g.guard->arm();
    g.guard->disarm();
    EXPECT_FALSE(g.present);
}

TEST(CrashGuard, AMarkerAtLaunchMeansAProtectedStart) {
    Guard g(true);
    g.present = true;
    g.bytes = std::string(1, '\1');
    Career career;
    EXPECT_TRUE(g.guard->cinematic(career) == false);  // off on Android by default anyway
    career.match_intro = true;
    g.guard->restore(career);
    EXPECT_TRUE(g.guard->recovering);
    EXPECT_EQ(career.match_intro, std::optional<bool>(false));
    EXPECT_TRUE(g.present);  // left in place until a start completes
    EXPECT_EQ(g.lines, std::vector<std::string>{"ZarvoMatch: interrupted entry, starting directly at low quality"});
    career.match_intro = true;
    EXPECT_FALSE(g.guard->cinematic(career));

    // Off Android a marker means nothing and none is ever written.
    Guard desk(false);
    desk.present = true;
    Career c2;
    desk.guard->restore(c2);
    EXPECT_FALSE(desk.guard->recovering);
    EXPECT_TRUE(desk.guard->cinematic(c2));
    desk.present = false;
    desk.guard->arm();
    EXPECT_FALSE(desk.present);
    EXPECT_FALSE(desk.guard->pending);
}

TEST(CrashGuard, MarkersThatCannotBeWrittenOrRemoved) {
    // Opened but not written: no marker is left behind and nothing is pending.
    Guard g(true);
    g.marker->fail_write = true;
    g.guard->arm();
    EXPECT_FALSE(g.present);
    EXPECT_FALSE(g.guard->pending);
    EXPECT_EQ(g.lines, std::vector<std::string>{"ZarvoMatch: unable to record match startup"});
    g.guard->on_pitch(1);
    g.guard->on_pitch(9);
    g.guard->disarm();
    EXPECT_EQ(g.lines.size(), 1u);  // the match went unguarded: warnings only

    // Written, then not removable: a warning, and pending clears all the same.
    Guard h(true);
    h.guard->arm();
    h.marker->fail_remove = true;
    h.guard->disarm();
    EXPECT_FALSE(h.guard->pending);
    EXPECT_TRUE(h.present);
    EXPECT_EQ(h.lines, std::vector<std::string>{"ZarvoMatch: unable to clear match startup"});
}

TEST(CrashGuard, IntroLengthsAndTheStallCheck) {
    Guard g(true);
    Career career;
    career.match_intro = true;
    struct Case {
        const char* kind;
        bool clip;
        double length;
    };
    const Case cases[] = {{"drill", false, 0}, {"online", false, 0}, {"quick", true, 5.4}, {"event", false, 7.85}};
    for (const Case& c : cases) EXPECT_NEAR(g.guard->start_intro(career, c.kind, c.clip, 2.45), c.length, 1e-9);
    EXPECT_EQ(g.guard->deadline, 1000 + 7850);

    // Frames of 1.2 s pass; a 1.3 s hitch, or a frame at the deadline, skips the intro.
    EXPECT_FALSE(g.guard->stalled(2200));
    EXPECT_TRUE(g.guard->stalled(3500));
    g.guard->start_intro(career, "quick", false, 2.45);  // now still 1000
    int64_t t = 1000;
    bool late = false;
    while (!late) {
        t += 1000;
        late = g.guard->stalled(t);
    }
    EXPECT_EQ(t, 9000);  // the first check at or after 8850
    // The demonstration's intro has no deadline.
    g.guard->disarm();
    g.guard->start_intro(career, "quick", true, 2.45);
    EXPECT_FALSE(g.guard->stalled(100000));
    // Without intro: 0.
    career.match_intro = false;
    EXPECT_EQ(g.guard->start_intro(career, "quick", false, 2.45), 0);

    Guard desk(false);
    Career c2;
    EXPECT_NEAR(desk.guard->start_intro(c2, "quick", false, 2.45), 7.85, 1e-9);
    EXPECT_FALSE(desk.guard->stalled(999999));  // off Android it never stalls
}

}  // namespace
