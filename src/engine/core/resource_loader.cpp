#include "engine/core/resource_loader.h"

namespace zarvo {

ResourceLoader::ResourceLoader(Files files) : files_(std::move(files)) {}

ResourceLoader::~ResourceLoader() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

bool ResourceLoader::request(const std::string& path, Decode decode) {
    if (!files_.packed_exists(path)) return false;  // also refuses unsafe paths
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || jobs_.count(path)) return false;
    auto job = std::make_shared<Job>();
    job->path = path;
    job->decode = std::move(decode);
    jobs_.emplace(path, job);
    queue_.push_back(std::move(job));
    if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
    wake_.notify_one();
    return true;
}

ResourceLoader::Status ResourceLoader::status(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(path);
    return it == jobs_.end() ? Status::INVALID : it->second->status;
}

std::shared_ptr<void> ResourceLoader::fetch(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = jobs_.find(path);
    if (it == jobs_.end() || it->second->status == Status::IN_PROGRESS) return nullptr;
    std::shared_ptr<void> result = std::move(it->second->result);
    jobs_.erase(it);
    return result;
}

void ResourceLoader::work() {
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (stopping_) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // The job is only ever touched here until its status leaves IN_PROGRESS.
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
}

}  // namespace zarvo
