#pragma once
// The background clip loader: commentary clips loaded on tasks of the worker pool, at
// most two at a time, the 32 most recently loaded kept in memory. A bank line is an OGG
// file loaded by its path; a name clip is MP3 bytes cut out of the name-clip file at an
// offset and a length. Everything but the load itself runs on the main thread: the
// worker writes only its own job's result, which is read once the task has completed
// and been joined.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/files.h"
#include "engine/core/task_pool.h"

namespace zarvo {

class AudioDevice;

class VoiceCache {
  public:
    static constexpr int CAPACITY = 32;
    static constexpr int MAX_IN_FLIGHT = 2;
    // Loads a whole clip file by its packaged path; runs on the worker.
    using Load = std::function<ClipRef(const Files& files, const std::string& path)>;

    // `device`, when given, gets each clip's buffer made in poll(), on the main thread.
    VoiceCache(TaskPool& pool, Files files, AudioDevice* device = nullptr, Load load = {});
    ~VoiceCache() { close(); }
    VoiceCache(const VoiceCache&) = delete;
    VoiceCache& operator=(const VoiceCache&) = delete;

    // Starts loading a clip unless it is cached (a failed, empty entry counts), already
    // loading, or two loads are running. `bytes` 0 loads the whole file at `path`;
    // otherwise `bytes` bytes at `offset` of it, as MP3.
    void request(const std::string& id, const std::string& path, int64_t offset = 0, int64_t bytes = 0);
    // Once a frame: moves the finished loads into the cache, oldest insertion evicted
    // beyond CAPACITY.
    void poll();
    // Waits for the loads still running, then forgets everything.
    void close();

    bool has(const std::string& id) const;
    // The stream of a cached id; null for a failed load or an id not cached.
    ClipRef clip(const std::string& id) const;
    bool loading(const std::string& id) const;
    size_t size() const { return cache_.size(); }
    size_t in_flight() const { return pending_.size(); }
    // Loads started since the run began.
    int misses = 0;

    // The job of one load (public for the loader's own tests).
    struct Read {
        std::string path;
        int64_t offset = 0;
        int64_t bytes = 0;
        ClipRef stream;
        TaskPool::TaskId task = TaskPool::INVALID;
    };
    // The load itself, as the worker runs it.
    static ClipRef run(const Files& files, const Read& job, const Load& load);

  private:
    TaskPool& pool_;
    const Files files_;
    AudioDevice* device_;
    Load load_;
    std::vector<std::pair<std::string, std::shared_ptr<Read>>> pending_;  // in the order started
    std::vector<std::pair<std::string, ClipRef>> cache_;                  // in insertion order
};

}  // namespace zarvo
