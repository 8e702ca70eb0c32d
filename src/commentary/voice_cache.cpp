/*
 * Moves clips from a request through a worker task into a small in-memory cache. request queues a
 * job in `pending_`, run does the reading and decoding on the worker, and poll joins completed
 * jobs and files their streams in `cache_`. Since poll is what empties `pending_`, new requests
 * are turned away once two jobs sit there, even finished ones.
 */
#include "commentary/voice_cache.h"

#include <algorithm>

#include "engine/audio/audio_device.h"

namespace zarvo {

VoiceCache::VoiceCache(TaskPool& pool, Files files, AudioDevice* device, Load load)
    : pool_(pool), files_(std::move(files)), device_(device), load_(std::move(load)) {}

bool VoiceCache::has(const std::string& id) const {
    return std::any_of(cache_.begin(), cache_.end(), [&](const auto& e) { return e.first == id; });
}

ClipRef VoiceCache::clip(const std::string& id) const {
    for (const auto& e : cache_) {
        if (e.first == id) return e.second;
    }
    return nullptr;
}

bool VoiceCache::loading(const std::string& id) const {
    return std::any_of(pending_.begin(), pending_.end(), [&](const auto& e) { return e.first == id; });
}

void VoiceCache::request(const std::string& id, const std::string& path, int64_t offset, int64_t bytes) {
    if (has(id) || loading(id) || int(pending_.size()) >= MAX_IN_FLIGHT) return;
    auto job = std::make_shared<Read>();
    job->path = path;
    job->offset = offset;
    job->bytes = bytes;
    // The task holds its own job and copies of what it reads with: nothing of the
    // cache's is touched off the main thread.
    job->task = pool_.submit([job, files = files_, load = load_] { job->stream = run(files, *job, load); },
                             "Zarvo FC voice");
    if (job->task == TaskPool::INVALID) return;  // tried again by a later request
    pending_.emplace_back(id, std::move(job));
    ++misses;
}

ClipRef VoiceCache::run(const Files& files, const Read& job, const Load& load) {
    // A zero length selects the whole-file path, where a supplied `load` replaces the packaged
    // read and OGG decode.
    if (job.bytes == 0) {
        if (load) return load(files, job.path);
        std::optional<std::string> bytes = files.read_packed(job.path);
        return bytes ? decode_ogg(*bytes, job.path) : nullptr;
    }
    if (job.offset < 0 || job.bytes < 100) return nullptr;
    std::unique_ptr<PackedFile> f = files.open_packed(job.path);
    // 64-bit sums: an offset near the limit never wraps past the check.
    if (!f || job.offset > f->size() || job.bytes > f->size() - job.offset) return nullptr;
    if (!f->seek(job.offset)) return nullptr;
    const std::string bytes = f->read(size_t(job.bytes));
    // A short read is refused rather than decoded as a truncated clip.
    if (int64_t(bytes.size()) != job.bytes) return nullptr;
    return decode_mp3(bytes, job.path);
}

void VoiceCache::poll() {
    for (size_t i = 0; i < pending_.size();) {
        auto& [id, job] = pending_[i];
        if (!pool_.is_completed(job->task)) {
            ++i;
            continue;
        }
        pool_.wait(job->task);  // returns at once
        // Room is made before the insert: with 32 entries the oldest goes first, so the size stays
        // at 32.
        if (int(cache_.size()) >= CAPACITY) cache_.erase(cache_.begin());
        if (job->stream && device_) device_->prepare(*job->stream);
        // A failed load is stored too, as a null stream, so `has` reports it and it is not
        // requested again until evicted or closed.
        cache_.emplace_back(std::move(id), std::move(job->stream));
        // `i` stays put because the next job slides into this slot.
        pending_.erase(pending_.begin() + std::ptrdiff_t(i));
    }
}

void VoiceCache::close() {
    // Each task is joined before its job is dropped, so no load outlives close().
    for (auto& e : pending_) pool_.wait(e.second->task);
    pending_.clear();
    cache_.clear();
}

}  // namespace zarvo
