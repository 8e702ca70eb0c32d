// The application root in a room-server run: what its tree holds, that the engine's own
// headless loop steps the room, what it leaves on the disk, and a room that can't open.
#include "shell/root.h"

#include <gtest/gtest.h>

#include "duel_harness.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// Every file under `dir` (none when the folder does not exist).
std::vector<std::string> files_under(const std::filesystem::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        found.push_back(it->path().string());
    return found;
}

// A server run on the given platform: a headless engine with the root in its tree.
struct ServerRun {
    explicit ServerRun(FixedPlatform& p) : engine(p, headless()) {
        root = static_cast<Main*>(engine.tree().set_root(std::make_unique<Main>(engine)));
    }
    static EngineConfig headless() {
        EngineConfig c;
        c.headless = true;
        return c;
    }
    Engine engine;
    Main* root = nullptr;
};

TEST(Root, TheRoleOfTheRun) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> features;
        bool server;
    };
    const Case cases[] = {
        {{"--server", "--test"}, {"desktop", "linux"}, true},
        {{"--test", "--server"}, {"desktop", "linux"}, true},
        {{}, {"desktop", "linux", "dedicated_server"}, true},
        {{}, {"desktop", "linux"}, false},
        {{"--test", "server", "-server", "--server=1"}, {"desktop", "linux"}, false},
    };
    for (const Case& c : cases) {
        FixedPlatform p;
        p.args = c.args;
        p.features = c.features;
        EXPECT_EQ(Main::is_server_run(p), c.server) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(Root, AServerRunHoldsOnlyTheSessionNodeAndTheEngineLoopStepsIt) {
    const auto dir = temp_folder("zarvo_root_run");
    FixedPlatform p;
    p.args = {"--server", "--test"};
    const int base = 20000 + static_cast<int>(::getpid() * 41 % 30000);
    std::unique_ptr<ServerRun> run;
    for (int attempt = 0; attempt < 20 && (!run || run->root->exit_status != 0); ++attempt) {
        p.environment = {{"ZARVO_PORT", std::to_string(base + attempt * 17)},
                         {"ZARVO_CODE", "raiz-sala"},
                         {"ZARVO_RESULTS", (dir / "results").string()},
                         {"XDG_DATA_HOME", (dir / "data").string()},
                         {"HOME", (dir / "home").string()}};
        run.reset();
        run = std::make_unique<ServerRun>(p);
    }
    ASSERT_EQ(run->root->exit_status, 0);
    Main& root = *run->root;
    EXPECT_TRUE(root.dedicated);
    ASSERT_EQ(root.child_count(), 1u);
    EXPECT_EQ(root.child(0)->name(), "Session");
    EXPECT_EQ(root.get_node("Session"), root.net);
    ASSERT_TRUE(dynamic_cast<online::Network*>(root.child(0)));
    EXPECT_TRUE(root.net->serving);
    EXPECT_EQ(run->engine.window(), nullptr);

    // A player joins through frames of the engine alone: the room answers only if the
    // node's fixed tick runs. The platform's clock is the room's clock.
    TestPlayer player(root.net->port);
    player.client.join("127.0.0.1", "raiz-sala");
    const std::string admitted = "Sala reservada. Esperando al segundo jugador…";
    for (int i = 0; i < 600 && player.shell.status != admitted; ++i) {
        p.usec += 16667;
        run->engine.step_frame(1.0 / 60.0);
        player.tick();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    EXPECT_EQ(player.shell.status, admitted);
    EXPECT_GT(run->engine.clock().ticks(), 0u);
    EXPECT_EQ(root.child_count(), 1u);

    run.reset();
    // Nothing of a game run was written: no save file, nothing at all in the user's folders.
    EXPECT_TRUE(files_under(dir / "data").empty());
    EXPECT_TRUE(files_under(dir / "home").empty());
    std::filesystem::remove_all(dir);
}

TEST(Root, ARoomThatCannotOpenEndsTheRunWithStatusOne) {
    FixedPlatform p;
    p.args = {"--server"};
    p.environment = {{"ZARVO_PORT", "70000"}, {"ZARVO_CODE", "raiz-sala"}};
    ServerRun run(p);
    EXPECT_EQ(run.root->exit_status, 1);
    EXPECT_TRUE(run.engine.quitting());
    EXPECT_FALSE(run.engine.iterate());
}

}  // namespace
