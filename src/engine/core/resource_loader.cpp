#include "engine/core/resource_loader.h"

#include <vector>

namespace zarvo {

ResourceLoader::ResourceLoader(Files files, TaskPool& pool) : files_(std::move(files)), pool_(pool) {}

ResourceLoader::ResourceLoader(Files files)
    : files_(std::move(files)), own_pool_(std::make_unique<TaskPool>(1)), pool_(*own_pool_) {}

ResourceLoader::~ResourceLoader() {
    std::vector<TaskPool::TaskId> ids;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;  // a task not started yet reads nothing
        for (const auto& [id, job] : tasks_) ids.push_back(id);
    }
    for (TaskPool::TaskId id : ids) pool_.wait(id);
}

bool ResourceLoader::request(const std::string& path, Decode decode) {
    if (!files_.packed_exists(path)) return false;  // also refuses unsafe paths
    reap();
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || jobs_.count(path)) return false;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->decode = std::move(decode);
    // The task holds the job, so a fetch or the loader's end never pulls it away.
    job->task = pool_.submit([this, job] { run(job); }, "read " + path);
    if (job->task == TaskPool::INVALID) return false;
    tasks_.emplace(job->task, job);
    jobs_.emplace(path, std::move(job));
    return true;
}

ResourceLoader::Status ResourceLoader::status(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(path);
    return it == jobs_.end() ? Status::INVALID : it->second->status;
}

std::shared_ptr<void> ResourceLoader::fetch(const std::string& path) {
    std::shared_ptr<void> result;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = jobs_.find(path);
        if (it == jobs_.end() || it->second->status == Status::IN_PROGRESS) return nullptr;
        result = std::move(it->second->result);
        jobs_.erase(it);
    }
    reap();
    return result;
}

void ResourceLoader::reap() {
    std::vector<TaskPool::TaskId> ended;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& [id, job] : tasks_) {
            if (job->status != Status::IN_PROGRESS && pool_.is_completed(id)) ended.push_back(id);
        }
        for (TaskPool::TaskId id : ended) tasks_.erase(id);
    }
    for (TaskPool::TaskId id : ended) pool_.wait(id);  // returns at once: the task has ended
}

void ResourceLoader::run(const std::shared_ptr<Job>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) {
            job->status = Status::FAILED;
            return;
        }
    }
    // The job's fields are only ever touched here until its status leaves IN_PROGRESS.
    std::shared_ptr<void> result;
    try {
        std::optional<std::string> bytes = files_.read_packed(job->path);
        if (bytes) {
            result = job->decode ? job->decode(std::move(*bytes))
                                 : std::make_shared<std::string>(std::move(*bytes));
        }
    } catch (...) {
        result = nullptr;  // a decoder's failure is the request's, never the game's
    }
    std::lock_guard<std::mutex> lock(mutex_);
    job->result = std::move(result);
    job->status = job->result ? Status::LOADED : Status::FAILED;
}

}  // namespace zarvo
