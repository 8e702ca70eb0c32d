// The paced loader with test tasks and a resource source on a hand-driven clock: the phases,
// progress and captions, the stall limit, abandoned requests, batches, retained resources.
#include "shell/match_loader.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using namespace zarvo;

// A threaded loader stand-in: requests stay in progress until the test says they are done.
struct TestSource final : LoadSource {
    std::map<std::string, Status> state;
    std::vector<std::string> requested, loaded_now;
    std::set<std::string> refuse;
    bool finish_at_once = true;
    bool request(const std::string& path) override {
        if (refuse.count(path) || state.count(path)) return false;
        requested.push_back(path);
        state[path] = finish_at_once ? Status::LOADED : Status::IN_PROGRESS;
        return true;
    }
    Status status(const std::string& path) override {
        auto it = state.find(path);
        return it == state.end() ? Status::INVALID : it->second;
    }
    // A model for a .glb path, else a texture; empty when `ok` is false.
    static LoadedResource make(const std::string& path, bool ok) {
        if (path.ends_with(".glb")) return ok ? std::make_shared<ModelData>() : nullptr;
        return ok ? std::make_shared<Texture>() : nullptr;
    }
    LoadedResource fetch(const std::string& path) override {
        auto it = state.find(path);
        if (it == state.end() || it->second == Status::IN_PROGRESS) return make(path, false);
        const bool ok = it->second == Status::LOADED;
        state.erase(it);
        return make(path, ok);
    }
    LoadedResource load_now(const std::string& path) override {
        loaded_now.push_back(path);
        return make(path, true);
    }
};

struct Load {
    TestSource* source = nullptr;
    int64_t us = 1000000;
    std::vector<std::string> lines;
    std::unique_ptr<MatchLoader> loader;
    std::shared_ptr<ModelData> player_scene;
    int tasks_run = 0;
    Load() {
        auto s = std::make_unique<TestSource>();
        source = s.get();
        loader = std::make_unique<MatchLoader>(
            std::move(s), [this] { return us; }, [this](const std::string& l) { lines.push_back(l); });
    }
    LoadTarget target(bool compact) {
        return {compact, compact ? "assets/player_mobile.glb" : "assets/footballer.glb",
                [this](std::shared_ptr<ModelData> r) { player_scene = std::move(r); }, {}, {}};
    }
    // The plan of an n-a-side match: 11 scene tasks, the players, two warm-up views when
    // compact, the finishing task; each task takes `task_us` of the clock.
    std::vector<LoadTask> plan(int n, bool compact, int64_t task_us = 100) {
        std::vector<LoadTask> tasks;
        auto task = [&](std::string name) {
            tasks.push_back({std::move(name), [this, task_us] {
                                 us += task_us;
                                 ++tasks_run;
                             }});
        };
        for (const char* name : {"environment", "pitch", "goal", "stand", "stand", "goal", "stand", "stand",
                                 "finish_stadium", "referee", "weather"})
            task(name);
        for (int i = 0; i < 2 * n; ++i) task("add_player");
        if (compact) {
            task("warm_goal");
            task("warm_stands");
        }
        task("finish");
        return tasks;
    }
    int tick(int64_t frame_us = 16000) {
        us += frame_us;
        return loader->tick();
    }
};

TEST(MatchLoader, ACompactElevenASideLoad) {
    Load l;
    l.loader->start(l.target(true), l.plan(11, true));
    ASSERT_EQ(l.loader->paths.size(), 4u);
    ASSERT_EQ(l.loader->jobs.size(), 36u);
    EXPECT_EQ(l.loader->paths[0], "assets/player_mobile.glb");
    EXPECT_EQ(l.loader->paths[1], "assets/grass.png");
    EXPECT_EQ(l.loader->title(), "Cargando modelos y texturas");
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);  // the first frame only draws the screen
    EXPECT_EQ(l.loader->cache.size(), 0u);
    // The model loads at once on the main thread and is retained; then one texture a frame.
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);
    EXPECT_EQ(l.source->loaded_now, std::vector<std::string>{"assets/player_mobile.glb"});
    ASSERT_TRUE(l.player_scene);
    EXPECT_EQ(l.player_scene, std::get<std::shared_ptr<ModelData>>(l.loader->cache[0]));
    EXPECT_EQ(l.player_scene, l.loader->retained.model("assets/player_mobile.glb"));
    int frames = 2;
    while (l.loader->cache.size() < 4) {
        l.tick();
        ++frames;
    }
    EXPECT_EQ(frames, 8);  // a request frame and a fetch frame per texture
    EXPECT_EQ(l.loader->retained.size(), 4u);
    EXPECT_EQ(l.loader->title(), "Preparando la cancha");

    // Tasks: one a frame, two only after a player task.
    std::vector<int> per_frame;
    std::string caption_at_35;
    while (l.loader->step < 36) {
        const int before = l.loader->step;
        EXPECT_EQ(l.tick(), MatchLoader::WORKING);
        per_frame.push_back(l.loader->step - before);
        if (l.loader->step == 35) caption_at_35 = l.loader->title();
        if (l.loader->step == 8) {
            EXPECT_EQ(l.loader->title(), "Preparando a los jugadores");
        }
    }
    EXPECT_EQ(caption_at_35, "Todo listo para el saque");
    EXPECT_EQ(per_frame[0], 1);
    EXPECT_EQ(std::count(per_frame.begin(), per_frame.end(), 2), 11);  // the 22 players in pairs
    // Two closing frames: 97 % after the first, then READY with its line.
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);
    EXPECT_EQ(l.loader->percent(), 97);
    EXPECT_EQ(l.tick(), MatchLoader::READY);
    ASSERT_FALSE(l.lines.empty());
    EXPECT_EQ(l.lines.back().rfind("ZarvoMatch: load_ms=", 0), 0u) << l.lines.back();
    EXPECT_NE(l.lines.back().find(" compact=true"), std::string::npos);
    EXPECT_EQ(l.tasks_run, 36);

    // A second compact load finds its four resources retained: four frames, no request.
    l.loader->clear();
    const size_t requests = l.source->requested.size();
    l.loader->start(l.target(true), l.plan(11, true));
    l.tick();
    for (int i = 0; i < 4; ++i) l.tick();
    EXPECT_EQ(l.loader->cache.size(), 4u);
    EXPECT_EQ(l.source->requested.size(), requests);
    // A load outside the compact profile empties what was retained.
    l.loader->start(l.target(false), l.plan(11, false));
    EXPECT_TRUE(l.loader->retained.empty());
    EXPECT_EQ(l.loader->paths.size(), 14u);
}

TEST(MatchLoader, TheStallLimitAndTimeInTheBackground) {
    for (int64_t gap_ms : {20000, 20001}) {
        Load l;
        l.source->finish_at_once = false;
        l.loader->start(l.target(false), l.plan(5, false));
        l.tick(0);
        l.tick(0);  // the model's request is in flight
        const int outcome = l.tick(gap_ms * 1000);
        EXPECT_EQ(outcome, gap_ms == 20000 ? MatchLoader::WORKING : MatchLoader::FAILED) << gap_ms;
        // The long frame is reported, with what ran last.
        ASSERT_FALSE(l.lines.empty());
        EXPECT_EQ(l.lines.back(), "ZarvoMatch: frame_ms=" + std::to_string(gap_ms) + " after=resources progress=0");
    }
    // 25 s in the background are no failure once the focus comes back.
    Load l;
    l.source->finish_at_once = false;
    l.loader->start(l.target(false), l.plan(5, false));
    l.tick();
    l.tick();
    l.us += 25000000;
    l.loader->resumed();
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);
    l.source->state[l.loader->pending] = LoadSource::Status::LOADED;
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);
    EXPECT_EQ(l.loader->cache.size(), 1u);
}

TEST(MatchLoader, AnAbandonedPathIsAskedAgainOnlyAfterTheReap) {
    Load l;
    l.source->finish_at_once = false;
    l.loader->start(l.target(false), l.plan(5, false));
    l.tick();
    l.tick();
    const std::string model = l.loader->pending;
    ASSERT_EQ(model, "assets/footballer.glb");
    l.loader->clear();  // cancelled while in flight
    EXPECT_EQ(l.loader->detached, std::vector<std::string>{model});
    l.loader->start(l.target(false), l.plan(5, false));
    l.tick();
    EXPECT_EQ(l.tick(), MatchLoader::WORKING);
    EXPECT_TRUE(l.loader->pending.empty());  // waits: the old request is still out
    l.loader->reap();
    EXPECT_EQ(l.loader->detached.size(), 1u);  // still in progress, kept
    l.source->state[model] = LoadSource::Status::LOADED;
    l.loader->reap();  // fetched and dropped
    EXPECT_TRUE(l.loader->detached.empty());
    EXPECT_EQ(l.source->requested.size(), 1u);
    l.tick();
    EXPECT_EQ(l.loader->pending, model);
    EXPECT_EQ(l.source->requested.size(), 2u);
}

TEST(MatchLoader, FailuresAndTheBudgetOfABatch) {
    // A refused request, or one that ends other than loaded, fails the load.
    {
        Load l;
        l.source->refuse.insert("assets/grass.png");
        l.loader->start(l.target(false), l.plan(5, false));
        int outcome = MatchLoader::WORKING;
        for (int i = 0; i < 10 && outcome == MatchLoader::WORKING; ++i) outcome = l.tick();
        EXPECT_EQ(outcome, MatchLoader::FAILED);
        EXPECT_EQ(l.loader->title(), "Cargando modelos y texturas");
    }
    {
        Load l;
        l.source->finish_at_once = false;
        l.loader->start(l.target(false), l.plan(5, false));
        l.tick();
        l.tick();
        l.source->state[l.loader->pending] = LoadSource::Status::FAILED;
        EXPECT_EQ(l.tick(), MatchLoader::FAILED);
    }
    // Outside the compact profile two tasks share a frame unless the first takes the budget;
    // a 30 ms task stops its batch and is the longest batch.
    Load l;
    std::vector<LoadTask> tasks = l.plan(5, false, 1000);
    tasks[2].run = [&l] { l.us += 30000; };
    l.loader->start(l.target(false), std::move(tasks));
    while (l.loader->cache.size() < l.loader->paths.size()) l.tick();
    std::vector<int> per_frame;
    while (l.loader->step < int(l.loader->jobs.size())) {
        const int before = l.loader->step;
        l.tick();
        per_frame.push_back(l.loader->step - before);
    }
    EXPECT_EQ(per_frame[0], 2);
    EXPECT_EQ(per_frame[1], 1);  // the long task ends its batch
    EXPECT_EQ(per_frame[2], 2);
    EXPECT_EQ(l.loader->peak_us, 30000);
}

}  // namespace

// The scene's pictures (the stand tasks' crowd, boards and screen) are loaded after the
// fixed resources, once each, and every texture is handed to the scene before the first
// task runs, so that no task reads a file itself.
TEST(MatchLoader, TheScenesPicturesLoadFirstAndAreHandedOverBeforeTheTasks) {
    for (const bool compact : {true, false}) {
        Load l;
        LoadTarget target = l.target(compact);
        target.pictures = {"assets/tribuna.png", "assets/grass.png", "assets/teluvia-boards.png"};
        std::vector<std::string> handed;
        int tasks_at_hand_over = -1;
        target.hand_over = [&](const std::string& path, const RetainedResource& r) {
            EXPECT_TRUE(std::holds_alternative<std::shared_ptr<Texture>>(r)) << path;
            handed.push_back(path);
            tasks_at_hand_over = l.tasks_run;
        };
        l.loader->start(target, l.plan(5, compact));
        const size_t fixed = compact ? 4 : 14;
        ASSERT_EQ(l.loader->paths.size(), fixed + 2) << compact;  // grass.png only once
        EXPECT_EQ(l.loader->paths[fixed], "assets/tribuna.png");
        EXPECT_EQ(l.loader->paths[fixed + 1], "assets/teluvia-boards.png");
        while (l.loader->tick() == MatchLoader::WORKING) {
        }
        ASSERT_EQ(handed.size(), fixed + 1);  // everything but the model
        EXPECT_EQ(handed.back(), "assets/teluvia-boards.png");
        EXPECT_EQ(tasks_at_hand_over, 0);
        EXPECT_EQ(l.tasks_run, int(l.loader->jobs.size()));
    }
}

// Read-ahead: every path requested at once, what has loaded handed over (the model to the
// scene's model, the rest as pictures), a cleared request collected by the next poll.
TEST(Prefetch, ReadsAheadAndHandsOverWhatHasLoaded) {
    auto owned = std::make_unique<TestSource>();
    TestSource* source = owned.get();
    source->finish_at_once = false;
    Prefetch ahead(std::move(owned));
    ahead.start({"assets/footballer.glb", "assets/grass.png", "assets/tribuna.png"});
    ahead.start({"assets/grass.png"});  // asked once
    EXPECT_EQ(source->requested.size(), 3u);
    source->state["assets/footballer.glb"] = TestSource::Status::LOADED;
    source->state["assets/grass.png"] = TestSource::Status::LOADED;
    ahead.poll();
    EXPECT_EQ(ahead.ready(), 2u);
    std::shared_ptr<ModelData> model;
    std::vector<std::string> pictures;
    LoadTarget scene{false, "assets/footballer.glb", [&](std::shared_ptr<ModelData> m) { model = std::move(m); }, {}, {}};
    scene.hand_over = [&](const std::string& path, const RetainedResource&) { pictures.push_back(path); };
    ahead.hand_over(scene);
    EXPECT_TRUE(model);
    EXPECT_EQ(pictures, std::vector<std::string>{"assets/grass.png"});
    // Cleared while the crowd is still in flight: it is collected, not kept.
    ahead.clear();
    EXPECT_EQ(ahead.ready(), 0u);
    source->state["assets/tribuna.png"] = TestSource::Status::LOADED;
    ahead.poll();
    EXPECT_TRUE(ahead.idle());
    EXPECT_EQ(source->status("assets/tribuna.png"), TestSource::Status::INVALID);
}
