#pragma once
// Packaged files loaded on a worker thread while the game goes on drawing: the game
// requests a path, polls its status once a frame from the main thread and fetches the
// result once it is loaded. The file is read, and handed to the request's decoder, on
// a task of the worker pool; whatever needs the GL context (or the audio device) is
// left to the main thread after the fetch.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "engine/core/files.h"
#include "engine/core/task_pool.h"

namespace zarvo {

class ResourceLoader {
  public:
    enum class Status {
        INVALID,      // no such request (never made, or already fetched)
        IN_PROGRESS,  // queued or being read
        LOADED,       // the result waits for fetch()
        FAILED,       // the file could not be read or the decoder gave nothing
    };
    // Turns a file's bytes into the resource; runs on the worker. Null (or a throw)
    // fails the request.
    using Decode = std::function<std::shared_ptr<void>(std::string bytes)>;

    // Runs its reads on `pool`, which must outlive the loader.
    ResourceLoader(Files files, TaskPool& pool);
    // Runs its reads on a pool of its own, of one worker.
    explicit ResourceLoader(Files files);
    // Waits for the file being read, if any; queued requests are dropped.
    ~ResourceLoader();
    ResourceLoader(const ResourceLoader&) = delete;
    ResourceLoader& operator=(const ResourceLoader&) = delete;

    // Queues a packaged file. Without a decoder the result is the file's bytes (a
    // std::string). Refused (false) for an unsafe or missing path, for a path whose
    // earlier request has not been fetched yet and when the pool refuses the task.
    bool request(const std::string& path, Decode decode = {});
    Status status(const std::string& path) const;
    // The result of a finished request, which is then forgotten (a failed one gives
    // null and is forgotten too). Null, and nothing changes, while it is in progress.
    std::shared_ptr<void> fetch(const std::string& path);
    template <class T>
    std::shared_ptr<T> fetch_as(const std::string& path) {
        return std::static_pointer_cast<T>(fetch(path));
    }

  private:
    struct Job {
        std::string path;
        Decode decode;
        Status status = Status::IN_PROGRESS;
        std::shared_ptr<void> result;
        TaskPool::TaskId task = TaskPool::INVALID;
    };
    void run(const std::shared_ptr<Job>& job);
    void reap();  // joins the tasks that have ended (main thread)

    const Files files_;
    std::unique_ptr<TaskPool> own_pool_;
    TaskPool& pool_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<Job>> jobs_;
    std::unordered_map<TaskPool::TaskId, std::shared_ptr<Job>> tasks_;  // submitted, not joined
    bool stopping_ = false;
};

}  // namespace zarvo
