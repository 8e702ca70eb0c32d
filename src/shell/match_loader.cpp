/*
 * Loads what a match scene needs without holding up the frame loop for long. Files are decoded on
 * a worker, and the main thread polls them, turns pictures into textures and passes the results to
 * the scene through its callbacks. The loader then runs the scene's build tasks in small batches,
 * one tick a frame, and reports ready after two closing ticks. The prefetcher gathers resources
 * ahead of that with the same kind of source. Requests no longer wanted stay listed until they
 * end, so their results are still collected and dropped.
 */
#include "shell/match_loader.h"

#include <algorithm>
#include <variant>

#include "engine/render/gltf_loader.h"
#include "engine/render/texture.h"

namespace zarvo {

namespace {

// Case-sensitive: a path ending in ".GLB" counts as a picture. decode and finish must both ask
// this, since the void pointer between them carries no type.
bool is_model(const std::string& path) {
    return path.size() >= 4 && (path.ends_with(".glb") || path.ends_with(".gltf"));
}

// Decoded on the loader's worker: the model's data, or a picture's pixels.
std::shared_ptr<void> decode(const std::string& path, const std::string& bytes) {
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    if (is_model(path)) {
        ModelLoadResult r = load_gltf(data, bytes.size());
        return r.model;
    }
    auto image = std::make_shared<Image>();
    if (!image->load(data, bytes.size())) return nullptr;
    return image;
}

// Main thread, after the fetch: a picture becomes a texture (its GL upload comes with its
// first draw); a model stays as its data.
LoadedResource finish(const std::string& path, std::shared_ptr<void> decoded) {
    // A model that failed to decode comes out as a null ModelData pointer, which is_empty
    // recognises, so failure looks the same for both kinds.
    if (is_model(path)) return std::static_pointer_cast<ModelData>(decoded);
    if (!decoded) return std::shared_ptr<Texture>();
    auto* image = static_cast<Image*>(decoded.get());
    // The pixels are moved out, so a decoded picture can be finished only once.
    return Texture::from_image(std::move(*image));
}

class PackedSource final : public LoadSource {
  public:
    explicit PackedSource(const Files& files) : files_(files), loader_(files) {}

    bool request(const std::string& path) override {
        // The path is captured by value because the decoding may run after the caller's string is
        // gone.
        return loader_.request(path, [path](std::string bytes) { return decode(path, bytes); });
    }
    Status status(const std::string& path) override { return loader_.status(path); }
    LoadedResource fetch(const std::string& path) override { return finish(path, loader_.fetch(path)); }
    // Reads and decodes on the calling thread, which waits for the result; a missing file gives an
    // empty resource.
    LoadedResource load_now(const std::string& path) override {
        auto bytes = files_.read_packed(path);
        return finish(path, bytes ? decode(path, *bytes) : nullptr);
    }

  private:
    const Files files_;
    ResourceLoader loader_;
};

void keep(RetainedScenes& retained, const std::string& path, const LoadedResource& r) {
    std::visit([&](const auto& p) { retained.put(path, p); }, r);
}

}  // namespace

// A path already pending or ready is skipped, so repeated calls don't load it twice. A refused
// request is not recorded, which lets a later call try again.
void Prefetch::start(const std::vector<std::string>& paths) {
    for (const std::string& p : paths) {
        const auto has = [&p](const auto& list) {
            return std::find(list.begin(), list.end(), p) != list.end();
        };
        if (has(pending_) ||
            std::any_of(ready_.begin(), ready_.end(), [&p](const auto& r) { return r.first == p; }))
            continue;
        if (auto it = std::find(abandoned_.begin(), abandoned_.end(), p); it != abandoned_.end()) {
            abandoned_.erase(it);  // still in flight: wanted again
            pending_.push_back(p);
            continue;
        }
        if (source_ && source_->request(p)) pending_.push_back(p);
    }
}

void Prefetch::poll() {
    if (!source_) return;
    for (auto* list : {&pending_, &abandoned_}) {
        // Walks backwards so that an erase shifts only entries already visited.
        for (size_t i = list->size(); i-- > 0;) {
            // A copy, because the erase below destroys the list's own string.
            const std::string path = (*list)[i];
            const auto status = source_->status(path);
            if (status == LoadSource::Status::IN_PROGRESS) continue;
            list->erase(list->begin() + std::ptrdiff_t(i));
            if (status == LoadSource::Status::INVALID) continue;
            LoadedResource r = source_->fetch(path);  // a failed one gives nothing: the build reads it itself
            // Abandoned results have been fetched by now and are simply let go here.
            if (list == &pending_ && !is_empty(r)) ready_.emplace_back(path, std::move(r));
        }
    }
}

// The resources stay in the ready list, so the same set can be handed to another scene until
// clear().
void Prefetch::hand_over(const LoadTarget& scene) const {
    for (const auto& [path, r] : ready_) {
        if (path == scene.model_path) {
            if (const auto* model = std::get_if<std::shared_ptr<ModelData>>(&r); model && scene.set_player_scene)
                scene.set_player_scene(*model);
        } else if (scene.hand_over) {
            scene.hand_over(path, r);
        }
    }
}

void Prefetch::clear() {
    // Requests in flight can't be forgotten: poll() still has to collect them, and start() can
    // reclaim them from this list.
    abandoned_.insert(abandoned_.end(), pending_.begin(), pending_.end());
    pending_.clear();
    ready_.clear();
}

bool is_empty(const LoadedResource& r) {
    return std::visit([](const auto& p) { return p == nullptr; }, r);
}

std::unique_ptr<LoadSource> packed_source(const Files& files) {
    return std::make_unique<PackedSource>(files);
}

MatchLoader::MatchLoader(std::unique_ptr<LoadSource> source, Clock clock_us, Log log)
    : source_(std::move(source)), clock_(std::move(clock_us)), log_(std::move(log)) {}

std::vector<std::string> MatchLoader::resources(const std::string& model_path, bool compact,
                                                const std::vector<std::string>& pictures) {
    // The model must come first: take() treats the first resource as the player model.
    std::vector<std::string> out = {model_path};
    for (const char* name : COMMON) out.push_back(std::string("assets/") + name);
    if (!compact) {
        for (const char* name : PORTRAIT) out.push_back(std::string("assets/") + name);
    }
    for (const std::string& p : pictures)
        if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

void MatchLoader::start(const LoadTarget& field, std::vector<LoadTask> tasks) {
    // Must run before the new state is set, so that a request left from the previous load moves to
    // the detached list.
    clear();
    target_ = field;
    jobs = std::move(tasks);
    // Kept resources serve only successive compact loads; a full load drops them.
    if (!field.compact) retained.clear();
    paths = resources(field.model_path, field.compact, field.pictures);
    started = frame_start = advanced = now_ms();
    last_job = "resources";
    frames = step = warmup = 0;
    peak_us = 0;
}

void MatchLoader::clear() {
    if (!pending.empty()) {
        detached.push_back(pending);
        pending.clear();
    }
    jobs.clear();
    paths.clear();
    cache.clear();
}

// tick() doesn't call this, yet it waits while the path it needs is detached, so the caller has to
// keep reaping during a load.
void MatchLoader::reap() {
    for (size_t i = detached.size(); i-- > 0;) {
        const std::string path = detached[i];
        const auto status = source_ ? source_->status(path) : LoadSource::Status::INVALID;
        if (status == LoadSource::Status::IN_PROGRESS) continue;
        if (status != LoadSource::Status::INVALID) source_->fetch(path);  // dropped
        detached.erase(detached.begin() + std::ptrdiff_t(i));
    }
}

// The extra 2 stands for the closing ticks. With 10 paths and 20 jobs the total is 32, so 10
// resources and 6 jobs done give 1600 / 32 = 50.
int MatchLoader::percent() const {
    const int64_t done = int64_t(cache.size()) + step + warmup;
    const int64_t total = std::max<int64_t>(1, int64_t(paths.size() + jobs.size()) + 2);
    return int(std::min<int64_t>(100, 100 * done / total));
}

std::string MatchLoader::title() const {
    if (cache.size() < paths.size()) return "Cargando modelos y texturas";
    if (step < 8) return "Preparando la cancha";
    // With 30 jobs this text covers steps 8 to 28, and the last job shows the final one.
    if (step < int(jobs.size()) - 1) return "Preparando a los jugadores";
    return "Todo listo para el saque";
}

bool MatchLoader::detached_has(const std::string& path) const {
    return std::find(detached.begin(), detached.end(), path) != detached.end();
}

void MatchLoader::take(const std::string& path, LoadedResource resource) {
    // An empty cache marks the model's turn, so this test has to precede the push_back below. The
    // cache's size is also the index of the next path.
    if (cache.empty() && target_.set_player_scene) {
        auto* model = std::get_if<std::shared_ptr<ModelData>>(&resource);
        target_.set_player_scene(model ? *model : nullptr);
    } else if (!cache.empty() && target_.hand_over) {
        target_.hand_over(path, resource);
    }
    cache.push_back(std::move(resource));
    advanced = now_ms();
}

// Keeps time spent suspended from counting as a long frame or a stall. The total load time in the
// log still includes it.
void MatchLoader::resumed() {
    frame_start = advanced = now_ms();
}

int MatchLoader::tick() {
    const int64_t now = now_ms();
    if (now - frame_start >= GAP_MS && log_) {
        log_("ZarvoMatch: frame_ms=" + std::to_string(now - frame_start) + " after=" + last_job +
             " progress=" + std::to_string(percent()));
    }
    frame_start = now;
    // Only a taken resource, a job batch or resumed() renews this limit, so waiting on a request
    // or on reap() counts towards it.
    if (now - advanced > STALL_MS) return FAILED;
    ++frames;
    if (frames == 1) return WORKING;  // the loading screen is drawn once before any work

    if (cache.size() < paths.size()) {
        if (!source_) return FAILED;
        if (pending.empty()) {
            const std::string& path = paths[cache.size()];
            if (detached_has(path)) return WORKING;  // wait until the old request is reaped
            if (target_.compact && cache.empty() && !retained.has(path)) {
                // The first compact load reads its model within this tick; later ones find it
                // retained and skip the read.
                const LoadedResource model = source_->load_now(path);
                if (is_empty(model)) return FAILED;
                keep(retained, path, model);
            }
            if (const LoadedResource* kept = retained.find(path)) {
                // Copies a shared pointer, so the scene and the retained set share one resource.
                take(path, *kept);
                return WORKING;
            }
            if (!source_->request(path)) return FAILED;
            pending = path;
            return WORKING;
        }
        const auto status = source_->status(pending);
        if (status == LoadSource::Status::IN_PROGRESS) return WORKING;
        // The path stays pending on failure, so clear() detaches it and reap() can collect it.
        if (status != LoadSource::Status::LOADED) return FAILED;
        LoadedResource resource = source_->fetch(pending);
        const std::string path = pending;
        pending.clear();
        if (is_empty(resource)) return FAILED;
        if (target_.compact) keep(retained, path, resource);
        take(path, std::move(resource));
        return WORKING;
    }

    if (step < int(jobs.size())) {
        const int64_t begin = clock_ ? clock_() : 0;
        // At most two jobs a frame. In a compact load the second runs only after an "add_player"
        // that stayed under the budget; any other job ends the batch. Without a clock the time
        // spent reads 0.
        for (int n = 0; n < 2 && step < int(jobs.size()); ++n) {
            LoadTask& task = jobs[size_t(step)];
            last_job = task.name;
            if (task.run) task.run();
            ++step;
            const int64_t spent = (clock_ ? clock_() : 0) - begin;
            if (target_.compact && task.name != "add_player") break;
            if (step >= int(jobs.size()) || spent >= BUDGET_US) break;
        }
        peak_us = std::max(peak_us, (clock_ ? clock_() : 0) - begin);
        advanced = now_ms();
        return WORKING;
    }

    // The first closing tick lets one more frame pass after the last job; the second reports
    // READY.
    ++warmup;
    if (warmup == 1) return WORKING;
    if (log_) {
        log_("ZarvoMatch: load_ms=" + std::to_string(now_ms() - started) + " frames=" + std::to_string(frames) +
             " longest_batch_us=" + std::to_string(peak_us) + " compact=" + (target_.compact ? "true" : "false"));
    }
    return READY;
}

}  // namespace zarvo
