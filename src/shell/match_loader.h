#pragma once
// The paced match loader, `MatchLoader`: builds a match scene over several frames while the
// loading screen shows. It first loads the scene's main resources one at a time on the
// threaded resource loader, then runs the scene's build plan one or two tasks a frame under
// a time budget, reports progress and a caption, and fails when nothing has progressed for
// 20 s. In the compact profile it keeps the loaded resources between matches.
//
// Threads: the resource source reads and decodes on its worker; this loader only polls it
// once a frame from the main thread and fetches a result after it reports it loaded, with
// at most one request in flight. Build tasks run on the main thread.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/resource_loader.h"
#include "engine/render/retained_scenes.h"
#include "scene/load_task.h"

namespace zarvo {

// A loaded resource: a model's data or a texture (a null pointer inside is none).
using LoadedResource = RetainedResource;
bool is_empty(const LoadedResource& r);

// What the loader needs of the scene being built.
struct LoadTarget {
    bool compact = false;     // the compact profile (set by the scene's plan)
    std::string model_path;   // the player model of that profile
    // Hands the first loaded resource, the player model, to the scene.
    std::function<void(std::shared_ptr<ModelData>)> set_player_scene;
    // Pictures the scene's build tasks read (the crowd, the sponsor boards and screen):
    // loaded after the fixed resources, so that no task reads a file itself.
    std::vector<std::string> pictures;
    // Hands every later loaded resource to the scene, by packaged path, before any task runs.
    std::function<void(const std::string& path, const RetainedResource& resource)> hand_over;
};

// Where resources come from: the platform's threaded loader, or a test's stand-in.
class LoadSource {
  public:
    using Status = ResourceLoader::Status;
    virtual ~LoadSource() = default;
    // Starts a threaded load; false when refused.
    virtual bool request(const std::string& path) = 0;
    virtual Status status(const std::string& path) = 0;
    // The loaded resource, made ready for the main thread; empty when none.
    virtual LoadedResource fetch(const std::string& path) = 0;
    // Loads at once on the calling thread; empty on failure.
    virtual LoadedResource load_now(const std::string& path) = 0;
};

// The packaged files through the engine's threaded loader: models (.glb) become model data,
// pictures become textures, whose GL upload happens on the main thread at their first use.
std::unique_ptr<LoadSource> packed_source(const Files& files);

// A match's main resources read ahead on the threaded loader while a match menu shows, so
// that a scene built at once (the desktop's match start) finds them decoded instead of
// reading them in the frame that starts the match. Any number of requests may be in flight;
// it is polled once a frame from the main thread, like the loader.
class Prefetch {
  public:
    explicit Prefetch(std::unique_ptr<LoadSource> source) : source_(std::move(source)) {}
    // Requests the paths not yet loaded or asked for.
    void start(const std::vector<std::string>& paths);
    // Once a frame: takes what has loaded; collects abandoned requests.
    void poll();
    // Hands what has loaded to a scene about to be built: the model at `model_path` to
    // `set_player_scene`, every picture to `hand_over`. What has not arrived is read by the
    // build as before.
    void hand_over(const LoadTarget& scene) const;
    // Forgets everything; requests in flight are collected by `poll`.
    void clear();
    bool idle() const { return pending_.empty() && ready_.empty(); }
    size_t ready() const { return ready_.size(); }

  private:
    std::unique_ptr<LoadSource> source_;
    std::vector<std::string> pending_, abandoned_;
    std::vector<std::pair<std::string, LoadedResource>> ready_;
};

class MatchLoader {
  public:
    static constexpr int64_t BUDGET_US = 5200;
    static constexpr int64_t STALL_MS = 20000;
    static constexpr int64_t GAP_MS = 180;
    static constexpr std::array<const char*, 3> COMMON = {"grass.png", "faces_a.png", "faces_b.png"};
    static constexpr std::array<const char*, 10> PORTRAIT = {
        "young_darkskinned_male_diffuse.png", "young_lightskinned_male_diffuse.png", "skin_detail.png",
        "scan_normal.jpg", "face_relief.png", "knit.png", "male_casualsuit06_normal.png",
        "footballer_jersey_normal.jpg", "hair_cards.png", "forward06.png"};
    static constexpr int WORKING = 0, READY = 1, FAILED = 2;
    // The packaged files a scene's load reads, in order: the player model, the common
    // pictures, the full profile's figure pictures, then the build tasks' own `pictures`.
    static std::vector<std::string> resources(const std::string& model_path, bool compact,
                                              const std::vector<std::string>& pictures);

    using Clock = std::function<int64_t()>;  // monotonic µs
    using Log = std::function<void(const std::string&)>;

    MatchLoader(std::unique_ptr<LoadSource> source, Clock clock_us, Log log);

    std::vector<LoadTask> jobs;
    std::vector<std::string> paths;
    std::vector<LoadedResource> cache;
    // Kept for the whole run in the compact profile; shared with the start-up shader warm-up.
    RetainedScenes retained;
    std::string pending;
    std::vector<std::string> detached;
    int64_t started = 0;  // ms
    int64_t advanced = 0;
    int step = 0;
    int warmup = 0;
    int frames = 0;
    int64_t peak_us = 0;
    int64_t frame_start = 0;
    std::string last_job = "resources";

    // Begins a load of the scene `field` with its plan.
    void start(const LoadTarget& field, std::vector<LoadTask> tasks);
    // Ends the current load, abandoning a request in flight.
    void clear();
    // Collects abandoned requests; every frame.
    void reap();
    // Whether a load is under way (paths or tasks given and not cleared).
    bool active() const { return !paths.empty() || !jobs.empty(); }
    int percent() const;
    std::string title() const;
    // One loader frame: WORKING, READY or FAILED.
    int tick();
    // After time spent in the background: the time away counts as no stall and as no frame
    // gap, so a load resumed in the foreground goes on where it was.
    void resumed();

  private:
    int64_t now_ms() const { return clock_ ? clock_() / 1000 : 0; }
    bool detached_has(const std::string& path) const;
    void take(const std::string& path, LoadedResource resource);

    std::unique_ptr<LoadSource> source_;
    Clock clock_;
    Log log_;
    LoadTarget target_;
};

}  // namespace zarvo
