/*
 * Follows requests through a ResourceLoader, from the calling thread to its worker and back. A
 * request that is accepted stays IN_PROGRESS while the worker reads and decodes, then turns LOADED
 * or FAILED, and a fetch after that hands over the result and forgets the path. The tests poll
 * status as a game's frames would. Where timing matters, they hold the decoder at an atomic flag,
 * so the outcome doesn't depend on how fast the worker runs.
 */
#include "engine/core/resource_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

using namespace zarvo;
namespace fs = std::filesystem;
using Status = ResourceLoader::Status;

namespace {
class LoaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("zarvo_loader_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "pack/assets");
        std::ofstream(root / "pack/assets/knit.png", std::ios::binary) << "knit-bytes";
        std::ofstream(root / "pack/assets/hair.png", std::ios::binary) << "hair";
    }
    void TearDown() override { fs::remove_all(root); }
    Files files() const { return Files((root / "user").string(), (root / "pack").string()); }

    // Polls once a millisecond, as a frame would, until the request leaves IN_PROGRESS.
    static Status settle(const ResourceLoader& loader, const std::string& path) {
        // At most 5000 sleeps, so some five seconds or a little more. A worker that hangs then
        // shows up as a failed comparison with IN_PROGRESS, not as a test that never ends.
        for (int i = 0; i < 5000 && loader.status(path) == Status::IN_PROGRESS; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return loader.status(path);
    }
    fs::path root;
};
}  // namespace

TEST_F(LoaderTest, LoadsOnTheWorkerAndHandsTheResultOverOnce) {
    ResourceLoader loader(files());
    ASSERT_TRUE(loader.request("assets/knit.png"));
    EXPECT_FALSE(loader.request("assets/knit.png"));  // one request per path until fetched
    ASSERT_EQ(settle(loader, "assets/knit.png"), Status::LOADED);
    // With no decoder given, the result is the file's bytes as a std::string.
    auto bytes = loader.fetch_as<std::string>("assets/knit.png");
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(*bytes, "knit-bytes");
    EXPECT_EQ(loader.status("assets/knit.png"), Status::INVALID);  // fetched: forgotten
    EXPECT_EQ(loader.fetch("assets/knit.png"), nullptr);

    // The decoder runs on the worker, not on the caller's thread.
    const std::thread::id main = std::this_thread::get_id();
    // Written on the worker and read here, hence atomic. The decoder holds it by reference, so it
    // has to live until the decode is over, which settle waits for.
    std::atomic<bool> off_main{false};
    ASSERT_TRUE(loader.request("assets/hair.png", [&](std::string b) {
        off_main = std::this_thread::get_id() != main;
        return std::make_shared<size_t>(b.size());
    }));
    ASSERT_EQ(settle(loader, "assets/hair.png"), Status::LOADED);
    EXPECT_TRUE(off_main);
    // The type must be the one the decoder made, here the size_t holding the 4 bytes of "hair".
    EXPECT_EQ(*loader.fetch_as<size_t>("assets/hair.png"), 4u);
    ASSERT_TRUE(loader.request("assets/hair.png"));  // once fetched, the path can come again
}

TEST_F(LoaderTest, RefusalsAndFailuresNeverReachTheGame) {
    ResourceLoader loader(files());
    // These are turned down in the call itself, so no entry is left to poll or fetch. The second
    // one names a file that exists, and it is the climb out of the pack folder that is refused.
    for (const char* bad : {"assets/none.png", "../pack/assets/knit.png", "/etc/passwd", "assets", ""}) {
        EXPECT_FALSE(loader.request(bad)) << bad;
        EXPECT_EQ(loader.status(bad), Status::INVALID) << bad;
    }
    struct Case {
        const char* why;
        ResourceLoader::Decode decode;
    };
    const Case cases[] = {
        {"decoder gives nothing", [](std::string) { return std::shared_ptr<void>(); }},
        {"decoder throws", [](std::string) -> std::shared_ptr<void> { throw std::runtime_error("bad png"); }},
    };
    // An exception that escaped the worker thread would end the whole program, so it has to be
    // turned into FAILED there, just like an empty result.
    for (const Case& c : cases) {
        ASSERT_TRUE(loader.request("assets/knit.png", c.decode)) << c.why;
        EXPECT_EQ(settle(loader, "assets/knit.png"), Status::FAILED) << c.why;
        // Fetching a failure gives null but still clears the entry, which lets the next case
        // request the same path.
        EXPECT_EQ(loader.fetch("assets/knit.png"), nullptr) << c.why;
        EXPECT_EQ(loader.status("assets/knit.png"), Status::INVALID) << c.why;  // reaped
    }
}

TEST_F(LoaderTest, AnInProgressRequestWaitsAndTheLoaderCanGoWithRequestsInFlight) {
    // Declared outside the loader's block because the slow decoder reads it by reference until the
    // loader is gone.
    std::atomic<bool> release{false};
    auto slow = [&](std::string b) {
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::shared_ptr<void>(std::make_shared<std::string>(std::move(b)));
    };
    // Also outside the block, so it can be joined after the loader's destructor. Destroying a
    // thread that is still joinable ends the program.
    std::thread releaser;
    {
        ResourceLoader loader(files());
        ASSERT_TRUE(loader.request("assets/knit.png", slow));
        ASSERT_TRUE(loader.request("assets/hair.png"));  // queued behind the slow one
        // Certain and not a race: the decoder can't return before release is set.
        EXPECT_EQ(loader.status("assets/knit.png"), Status::IN_PROGRESS);
        // A fetch that comes too early returns at once and doesn't cost the request its place.
        EXPECT_EQ(loader.fetch("assets/knit.png"), nullptr);  // not ready: kept
        EXPECT_EQ(loader.status("assets/knit.png"), Status::IN_PROGRESS);
        release = true;
        EXPECT_EQ(settle(loader, "assets/knit.png"), Status::LOADED);
        EXPECT_EQ(settle(loader, "assets/hair.png"), Status::LOADED);
        EXPECT_NE(loader.fetch("assets/knit.png"), nullptr);
        EXPECT_NE(loader.fetch("assets/hair.png"), nullptr);

        // Going away with one file being decoded and one queued: the decode is waited
        // for, the queued one dropped.
        release = false;
        // The flag was lowered first, so this decode is held up again when the block ends.
        ASSERT_TRUE(loader.request("assets/knit.png", slow));
        ASSERT_TRUE(loader.request("assets/hair.png"));
        // This thread is about to wait in the loader's destructor for the decode, so another one
        // has to raise the flag, or neither would ever go on.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            release = true;
        });
    }
    releaser.join();
}
