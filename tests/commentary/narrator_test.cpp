#include <gtest/gtest.h>

#include <set>

#include "commentary/broadcast.h"
#include "narrator_rig.h"

using namespace zarvo;
using zarvo::testing::AudioRig;
using zarvo::testing::fixture_setup;

namespace {
constexpr double DT = 0.01;

// A silent device, a match started with no opening line pending, the speech clock at 10 s.
struct Narration : AudioRig {
    explicit Narration(bool background = false) : AudioRig(false, fixture_setup()) {
        if (background) frame_wait = std::chrono::milliseconds(2);
        audio->background_voice = background;
        audio->ambient(true);
        audio->start_game(false);
        audio->next.reset();
        run(10.0, 0.1);
    }
    Audio& a() { return *audio; }
    double remaining() {
        return a().narrator->length() / a().narrator->pitch() - (a().speak_clock - a().starting_at);
    }
    // Puts `key` on air at `rank`, then runs until `left` seconds of it remain.
    void on_air(const std::string& key, int rank, double left = -1.0) {
        Cue cue;
        cue.key = key;
        cue.rank = rank;
        cue.after = a().speak_clock;
        cue.expire = a().speak_clock + 2.6;
        cue.index = longest(key);
        cue.text = (*bank_lines(key))[size_t(cue.index)];
        cue.clip = key + ":" + std::to_string(cue.index);
        a().deliver(key, rank, cue);
        ASSERT_TRUE(a().narrator->playing()) << key;
        if (left >= 0.0) {
            ASSERT_TRUE(run_until([&] { return remaining() <= left; }, 20.0, DT)) << key;
        }
    }
    // The key's longest line, so a test has time to act while it sounds.
    static int longest(const std::string& key) {
        int best = 0;
        double most = 0.0;
        for (size_t i = 0; i < bank_lines(key)->size(); ++i) {
            auto bytes = zarvo::testing::packed_files().read_packed("audio/" + key + std::to_string(i) + ".ogg");
            ClipRef c = bytes ? decode_ogg(*bytes) : nullptr;
            if (c && c->length() > most) most = c->length(), best = int(i);
        }
        return best;
    }
    // Runs until the narrator stops (or `limit` s).
    void finish(double limit = 20.0) { run_until([&] { return !a().narrator->playing(); }, limit, DT); }
    // The key on air after `seconds` more.
    std::string aired_after(double seconds) {
        run(seconds, DT);
        return a().narrator->playing() ? last_key() : "";
    }
    std::string last_key() {
        std::string best;
        double at = -1e9;
        for (const auto& [k, p] : a().played) {
            if (p.at > at) at = p.at, best = k;
        }
        return best;
    }
};
}  // namespace

TEST(Narrator, QueueRules) {
    Narration n;
    Audio& a = n.a();
    // Two rank-3 requests in one tick: the second replaces the first.
    a.request("corner", 3);
    a.request("cross", 3);
    ASSERT_TRUE(a.next);
    EXPECT_EQ(a.next->key, "cross");
    // A pending cue blocks ranks 1 and 2; nothing replaces a higher rank.
    a.request("pass", 1);
    a.request("steal", 2);
    EXPECT_EQ(a.next->key, "cross");
    a.request("shot", 4);
    EXPECT_EQ(a.next->key, "shot");
    a.request("corner", 3);
    EXPECT_EQ(a.next->key, "shot");
    EXPECT_NEAR(a.next->after - a.speak_clock, 0.035, 1e-9);
    EXPECT_NEAR(a.next->expire - a.speak_clock, 2.6, 1e-9);
    a.next.reset();
    a.request("corner", 3);
    EXPECT_NEAR(a.next->after - a.speak_clock, 0.11, 1e-9);
    EXPECT_NEAR(a.next->expire - a.speak_clock, 0.91, 1e-9);
    a.next.reset();
    // Unknown keys and persons without a row leave no trace.
    for (const char* key : {"nonsense", "touch@999", "touch@", "touch@12x", "scorer@-3", "../names.bin"}) {
        a.request(key, 6);
        EXPECT_FALSE(a.next) << key;
    }
    a.request("touch@1001", 2);
    ASSERT_TRUE(a.next);
    EXPECT_NEAR(a.next->after - a.speak_clock, 0.035, 1e-9);  // a name key waits the short time
    a.next.reset();

    // Off: nothing is queued.
    a.narrate = false;
    a.request("corner", 3);
    EXPECT_FALSE(a.next);
    a.narrate = true;
}

TEST(Narrator, TheSixSecondRest) {
    Narration n;
    Audio& a = n.a();
    n.on_air("steal", 2);
    const double started = a.speak_clock;
    n.finish();
    n.run_until([&] { return a.speak_clock - started >= 5.9 - 1e-9; }, 10.0, DT);
    a.request("steal", 2);
    EXPECT_FALSE(a.next) << "5.9 s after it started";
    n.run_until([&] { return a.speak_clock - started >= 6.0; }, 10.0, DT);
    a.request("steal", 2);
    EXPECT_TRUE(a.next) << "6.0 s after it started";
    // Ranks 1 and 2 also need 0.28 s of silence.
    a.next.reset();
    n.on_air("corner", 3);
    n.finish();
    n.frame(DT);
    a.request("balanced", 2);
    EXPECT_FALSE(a.next);
    n.run(0.3, DT);
    a.request("balanced", 2);
    EXPECT_TRUE(a.next);
}

TEST(Narrator, LineChoice) {
    Narration n;
    Audio& a = n.a();
    struct Case {
        const char* key;
        size_t lines;
    };
    for (const Case c : {Case{"half", 1}, Case{"corner", 2}, Case{"steal", 3}, Case{"pass", 5}}) {
        ASSERT_EQ(bank_lines(c.key)->size(), c.lines);
        std::set<int> seen;
        int last = -1;
        for (int i = 0; i < 40; ++i) {
            Cue cue;
        cue.key = c.key;
        cue.rank = 3;
            a.select_voice(cue);
            if (c.lines == 1) {
                EXPECT_EQ(cue.index, 0);
            } else {
                EXPECT_NE(cue.index, last) << c.key;  // never the line it spoke last
            }
            if (c.lines == 2 && last >= 0) {
                EXPECT_EQ(cue.index, 1 - last);  // strictly alternating
            }
            EXPECT_EQ(cue.text, (*bank_lines(c.key))[size_t(cue.index)]);
            EXPECT_EQ(cue.clip, std::string(c.key) + ":" + std::to_string(cue.index));
            EXPECT_EQ(cue.pid, -1);
            a.played[c.key] = {a.speak_clock, cue.index};
            last = cue.index;
            seen.insert(cue.index);
        }
        EXPECT_EQ(seen.size(), c.lines) << c.key;
    }
    // A scorer is named with clip 0 always; a call on the ball alternates between two.
    for (int i = 0; i < 10; ++i) {
        Cue scorer;
        scorer.key = "scorer@1002";
        scorer.rank = 3;
        a.select_voice(scorer);
        EXPECT_EQ(scorer.index, 0);
        EXPECT_EQ(scorer.text, "Dos");
        EXPECT_EQ(scorer.clip, "@1002:0");
        EXPECT_EQ(scorer.pid, 1002);
    }
    int last = -1;
    for (int i = 0; i < 10; ++i) {
        Cue touch;
        touch.key = "touch@1002";
        touch.rank = 2;
        a.select_voice(touch);
        if (last >= 0) {
            EXPECT_EQ(touch.index, 1 - last);
        }
        a.played["touch@1002"] = {0.0, touch.index};
        last = touch.index;
        Cue single;
        single.key = "touch@1001";
        single.rank = 2;
        a.select_voice(single);
        EXPECT_EQ(single.index, 0);  // a four-element row has one clip
    }
}

TEST(Narrator, Interruptions) {
    struct Case {
        const char* why;
        const char* on;  // on air
        int on_rank;
        double left;    // s left when the cue arrives
        const char* cue;
        int rank;
        bool fades;  // the line on air is faded down
        bool cuts;   // and the cue goes on air before the line would have ended
    };
    // The fade is judged again every frame: a line whose remaining time falls below the
    // bound during the fade plays on, lowered, to its end.
    const Case cases[] = {
        {"rank 6 fades any line", "corner", 3, 0.1, "song_hold", 6, true, true},
        {"rank 6 over rank 5", "foul", 5, 1.0, "pen_goal", 6, true, true},
        {"rank 5 waits behind rank 5", "foul", 5, 1.5, "yellow", 5, false, false},
        {"rank 5 behind rank 4 with 1.0 s", "shot", 4, 1.0, "wood", 5, false, false},
        {"rank 5 behind rank 4 with 1.2 s", "shot", 4, 1.2, "wood", 5, true, false},
        {"rank 5 behind rank 4 with 1.4 s", "shot", 4, 1.4, "wood", 5, true, true},
        {"rank 5 behind rank 3 with 1.0 s", "through", 3, 1.0, "wood", 5, true, true},
        {"rank 5 behind rank 3 with 0.8 s", "through", 3, 0.8, "wood", 5, false, false},
        {"rank 4 over a sponsor read", "tl_play_a", 2, 1.0, "shot", 4, true, true},
        {"rank 4 waits out a sponsor read's end", "tl_play_a", 2, 0.4, "shot", 4, false, false},
    };
    for (const Case& c : cases) {
        Narration n;
        Audio& a = n.a();
        n.on_air(c.on, c.on_rank, c.left);
        const double ends = a.starting_at + a.narrator->length();
        const double loud = a.narrator->volume_db();
        a.request(c.cue, c.rank);
        ASSERT_TRUE(a.next) << c.why;
        double lowest = loud;
        n.run_until(
            [&] {
                if (!a.played.count(c.cue)) lowest = std::min(lowest, a.narrator->volume_db());
                return a.played.count(c.cue) > 0;
            },
            4.0, DT);
        ASSERT_TRUE(a.played.count(c.cue)) << c.why;
        const bool early = a.played[c.cue].at < ends - 0.02;
        EXPECT_EQ(early, c.cuts) << c.why;
        EXPECT_EQ(lowest < loud - 1.0, c.fades) << c.why;
        EXPECT_EQ(a.current, c.rank) << c.why;
    }
    // Rank 4 is refused while an ordinary line has 0.7 s left, accepted with 0.5 s.
    Narration n;
    n.on_air("corner", 3, 0.7);
    n.a().request("shot", 4);
    EXPECT_FALSE(n.a().next);
    n.run_until([&] { return n.remaining() <= 0.5; }, 2.0, DT);
    n.a().request("shot", 4);
    EXPECT_TRUE(n.a().next);
}

TEST(Narrator, DeliveryCaptionAndConsumedCues) {
    Narration n;
    Audio& a = n.a();
    a.request("corner", 3);
    ASSERT_TRUE(n.run_until([&] { return a.narrator->playing(); }, 1.0, DT));
    const double length = a.narrator->length();
    EXPECT_NEAR(a.until, a.starting_at + length + 0.12, 1e-9);
    EXPECT_NEAR(a.narrator->volume_db(), -3.1, 1e-9);
    EXPECT_EQ(a.caption, (*bank_lines("corner"))[size_t(a.played["corner"].index)]);
    EXPECT_EQ(a.current, 3);
    EXPECT_FALSE(a.sponsored);
    n.finish();
    EXPECT_LE(a.speak_clock, a.until);  // the caption outlives the clip by 0.12 s
    EXPECT_FALSE(a.caption.empty());

    // Volumes: −1.4 dB from rank 4, −2.8 dB for a goal cry, which also lifts the crowd.
    a.deliver("shot", 4);
    EXPECT_NEAR(a.narrator->volume_db(), -1.4, 1e-9);
    a.deliver("song_wave", 6);
    EXPECT_NEAR(a.narrator->volume_db(), -2.8, 1e-9);
    EXPECT_NEAR(a.cheer_until, a.speak_clock + a.narrator->length() + 0.28, 1e-9);
    EXPECT_NEAR(a.swell, a.narrator->length() + 0.28, 1e-9);
    a.deliver("a_tl_play_b", 2);
    EXPECT_TRUE(a.sponsored);
    EXPECT_TRUE(a.handoff);

    // Name clips: 99 bytes, a negative offset or an end past the file are consumed in
    // silence with no caption and no airing; 100 bytes are spoken.
    struct NameCase {
        const char* key;
        bool spoken;
    };
    for (const NameCase c : {NameCase{"scorer@1003", false}, NameCase{"scorer@1004", true},
                             NameCase{"scorer@1005", false}, NameCase{"scorer@1006", false},
                             NameCase{"scorer@1001", true}}) {
        a.skip_goal();
        a.played.clear();
        a.request(c.key, 3);
        ASSERT_TRUE(a.next) << c.key;
        n.run(0.1, DT);
        EXPECT_FALSE(a.next) << c.key;
        EXPECT_EQ(a.narrator->playing(), c.spoken) << c.key;
        EXPECT_EQ(a.played.count(c.key) > 0, c.spoken) << c.key;
        EXPECT_EQ(a.caption.empty(), !c.spoken) << c.key;
    }
    EXPECT_FALSE(a.name_clip(1002, 2));  // no third clip
    EXPECT_FALSE(a.name_clip(1001, 1));  // a four-element row has no clip 1
    EXPECT_TRUE(a.name_clip(1002, 1));
}

TEST(Narrator, PauseHoldsTheClockAndCues) {
    Narration n;
    Audio& a = n.a();
    a.request("corner", 3);
    const double expire = a.next->expire;
    a.pause_match();
    n.run(5.0, DT);
    ASSERT_TRUE(a.next);  // nothing expires while paused
    EXPECT_DOUBLE_EQ(a.next->expire, expire);
    a.ambient(true);
    ASSERT_TRUE(n.run_until([&] { return a.narrator->playing(); }, 0.5, DT));
    // A cue that is never spoken in time is dropped.
    n.on_air("foul", 5);
    a.request("goal_kick", 3);
    ASSERT_TRUE(a.next);
    n.run(1.0, DT);
    EXPECT_FALSE(a.next);
    EXPECT_FALSE(a.played.count("goal_kick"));
}

TEST(Narrator, BackgroundLoadingWaitsForTheClip) {
    Narration n(true);
    Audio& a = n.a();
    a.request("corner", 3);
    ASSERT_TRUE(a.next);
    const Cue first = *a.next;
    const int misses = a.misses();
    EXPECT_FALSE(first.clip.empty());  // the line was chosen at once and its load started
    EXPECT_TRUE(a.voices->loading(first.clip));
    a.request("corner", 3);  // the same key and rank: the first cue and its load stay
    EXPECT_EQ(a.next->clip, first.clip);
    EXPECT_EQ(a.misses(), misses);
    ASSERT_TRUE(n.run_until([&] { return a.narrator->playing(); }, 2.0, DT));
    EXPECT_EQ(a.caption, first.text);
    // A name clip that cannot load is cached empty and consumed silently.
    n.finish();
    a.request("scorer@1003", 3);
    ASSERT_TRUE(n.run_until([&] { return !a.next; }, 2.0, DT));
    EXPECT_FALSE(a.narrator->playing());
    EXPECT_TRUE(a.voices->has("@1003:0"));
    EXPECT_EQ(a.voices->clip("@1003:0"), nullptr);
}

TEST(Narrator, ClosingReadThatNeverArrivesExpires) {
    Narration n(true);
    Audio& a = n.a();
    a.start_game(false, {}, nullptr, 0);
    a.next.reset();
    a.voices->close();
    a.ambient(false);
    a.background_voice = true;
    // Keep the loader busy so the read's clip never arrives: two loads that never end.
    std::atomic<bool> release{false};
    auto blocker = [&] { while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1)); };
    const auto t1 = n.pool->submit(blocker, "hold");
    const auto t2 = n.pool->submit(blocker, "hold");
    a.outro();
    ASSERT_TRUE(a.next);
    EXPECT_EQ(a.next->key, "a_tl_end_a");
    EXPECT_NEAR(a.next->expire - a.speak_clock, 4.0, 1e-9);
    const double start = a.speak_clock;
    ASSERT_TRUE(n.run_until([&] { return !a.live; }, 6.0, DT));
    EXPECT_NEAR(a.speak_clock - start, 4.0, 0.05);  // expired at 4.0 s; the fade was already due
    release = true;
    n.pool->wait(t1);
    n.pool->wait(t2);
}
