#include "commentary/voice_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "narrator_rig.h"

using namespace zarvo;
using namespace std::chrono_literals;

namespace {
// A loader that holds each load until released, and counts them.
struct SlowLoads {
    std::atomic<bool> release{false};
    std::atomic<int> running{0}, started{0};
    VoiceCache::Load load() {
        return [this](const Files&, const std::string&) -> ClipRef {
            ++started;
            ++running;
            while (!release) std::this_thread::sleep_for(1ms);
            --running;
            return make_pcm_clip(std::vector<int16_t>(2205, 100), 22050);
        };
    }
};

template <class F>
bool eventually(VoiceCache& c, F done) {
    for (int i = 0; i < 5000; ++i) {
        c.poll();
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}
}  // namespace

TEST(VoiceCache, TwoLoadsAtOnceAndNoSecondLoadOfAnId) {
    TaskPool pool;
    SlowLoads slow;
    VoiceCache cache(pool, zarvo::testing::packed_files(), nullptr, slow.load());
    cache.request("a:0", "audio/a0.ogg");
    cache.request("b:0", "audio/b0.ogg");
    cache.request("c:0", "audio/c0.ogg");  // a third while two run: ignored
    cache.request("a:0", "audio/a0.ogg");  // pending: ignored
    EXPECT_EQ(cache.in_flight(), 2u);
    EXPECT_EQ(cache.misses, 2);
    cache.poll();
    EXPECT_FALSE(cache.has("a:0"));  // results only once the task has completed
    slow.release = true;
    ASSERT_TRUE(eventually(cache, [&] { return cache.in_flight() == 0; }));
    EXPECT_TRUE(cache.has("a:0"));
    EXPECT_NE(cache.clip("a:0"), nullptr);
    EXPECT_FALSE(cache.has("c:0"));
    cache.request("c:0", "audio/c0.ogg");  // asked again once a slot is free: starts
    EXPECT_EQ(cache.misses, 3);
    ASSERT_TRUE(eventually(cache, [&] { return cache.has("c:0"); }));
    cache.request("a:0", "audio/a0.ogg");  // cached: nothing
    EXPECT_EQ(cache.misses, 3);
    EXPECT_EQ(slow.started.load(), 3);
}

TEST(VoiceCache, FailedLoadsAreCachedEmptyAndFirstInsertedIsEvicted) {
    TaskPool pool;
    VoiceCache cache(pool, zarvo::testing::packed_files(zarvo::testing::fixture_packed_dir()));
    // Name clips out of names.bin (1000 bytes): 99 bytes, a negative offset and an end past
    // the file fail; 100 bytes at the start load.
    struct Case {
        const char* id;
        int64_t offset, bytes;
        bool loads;
    };
    const Case cases[] = {
        {"@1:0", 0, 99, false},    {"@2:0", 0, 100, true},  {"@3:0", -5, 200, false},
        {"@4:0", 900, 200, false}, {"@5:0", 0, 1000, true}, {"@6:0", INT64_MAX - 10, 200, false},
    };
    for (const Case& c : cases) {
        cache.request(c.id, "audio/names.bin", c.offset, c.bytes);
        ASSERT_TRUE(eventually(cache, [&] { return cache.has(c.id); })) << c.id;
        EXPECT_EQ(cache.clip(c.id) != nullptr, c.loads) << c.id;
    }
    // A missing bank clip: an empty entry, which counts as cached.
    cache.request("none:0", "audio/none0.ogg");
    ASSERT_TRUE(eventually(cache, [&] { return cache.has("none:0"); }));
    EXPECT_EQ(cache.clip("none:0"), nullptr);
    const int misses = cache.misses;
    cache.request("none:0", "audio/none0.ogg");
    cache.request("@1:0", "audio/names.bin", 0, 99);
    EXPECT_EQ(cache.misses, misses);

    // The 33rd insertion evicts the first inserted.
    for (int i = 0; int(cache.size()) < VoiceCache::CAPACITY; ++i) {
        const std::string id = "corner:" + std::to_string(i);
        cache.request(id, "audio/corner0.ogg");
        ASSERT_TRUE(eventually(cache, [&] { return cache.has(id); }));
    }
    EXPECT_TRUE(cache.has("@1:0"));
    cache.request("extra:0", "audio/corner1.ogg");
    ASSERT_TRUE(eventually(cache, [&] { return cache.has("extra:0"); }));
    EXPECT_EQ(int(cache.size()), VoiceCache::CAPACITY);
    EXPECT_FALSE(cache.has("@1:0"));
    EXPECT_TRUE(cache.has("@2:0"));
}

TEST(VoiceCache, CloseWaitsForRunningLoadsAndARefusedTaskLeavesNoTrace) {
    SlowLoads slow;
    TaskPool pool;
    {
        VoiceCache cache(pool, zarvo::testing::packed_files(), nullptr, slow.load());
        cache.request("a:0", "x");
        cache.request("b:0", "y");
        // Released only once both loads run, so that close() meets two running loads
        // however slowly the pool's threads start on a loaded machine.
        std::thread releaser([&] {
            while (slow.running < 2) std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(30ms);
            slow.release = true;
        });
        while (slow.running < 2) std::this_thread::sleep_for(1ms);
        cache.close();
        EXPECT_EQ(slow.running.load(), 0);  // both had finished before close returned
        EXPECT_EQ(cache.size(), 0u);
        EXPECT_EQ(cache.in_flight(), 0u);
        releaser.join();
    }
    TaskPool refusing(2, [](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    VoiceCache cache(refusing, zarvo::testing::packed_files());
    cache.request("a:0", "audio/corner0.ogg");
    EXPECT_EQ(cache.misses, 0);
    EXPECT_EQ(cache.in_flight(), 0u);
    EXPECT_FALSE(cache.has("a:0"));
}
