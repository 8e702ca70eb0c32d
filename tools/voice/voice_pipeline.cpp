/*
 * Turns text or raw samples into OGG or MP3 clips by running espeak-ng, oggenc and lame as child
 * processes, and caches each clip under a hash of what shaped it. The constructor builds a
 * signature from the settings and tool versions; speak and encode extend it into a key and look in
 * the cache first. On a miss they put a peak-limited WAV in the work folder and hand it to
 * encode_wav, which encodes it and stores the result. Work file names come from an atomic counter,
 * so threads sharing one pipeline don't collide.
 */
#include "voice/voice_pipeline.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace zarvo::tools {

namespace fs = std::filesystem;

// Mixes in one byte at a time, xor then multiply, wrapping modulo 2^64. The 16 hex digits become
// cache file names, so changing either constant orphans every cached clip.
std::string hash_hex(const std::string& bytes) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

// True only when the program started, ended by itself and returned 0; death by a signal counts as
// failure. An empty out_path leaves its standard output where the parent's goes. The argument
// pointers borrow from argv, which outlives the spawn.
bool run_program(const std::vector<std::string>& argv, const std::string& out_path) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!out_path.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    // The child's own error text is dropped, so a failing tool shows up only through the return
    // value.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, and looks the program up on PATH.
    const int err = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(err));
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait; giving up then would leave the child unreaped and its
    // output perhaps half written.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An empty file gives an empty string, not nullopt, which is why the cache lookups also test for
// empty.
std::optional<std::string> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes beside the target and renames over it, so a reader never meets a half-written file. The
// process id and serial keep writers in other processes and threads off the same temporary name.
bool write_file(const std::string& path, const std::string& bytes) {
    static std::atomic<int> serial{0};
    const std::string tmp = path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out.flush()) return false;
    }
    std::error_code ec;
    fs::rename(tmp, path, ec);
    if (ec) fs::remove(tmp, ec);
    return !ec;
}

// An unchanged file keeps its modification time; a missing or unreadable one is written.
bool write_if_changed(const std::string& path, const std::string& bytes) {
    std::optional<std::string> old = read_file(path);
    if (old && *old == bytes) return true;
    return write_file(path, bytes);
}

// The first variable that is set and not empty wins. ZARVO_CACHE is taken as the folder itself,
// while the other two get a subfolder.
std::string default_cache_dir() {
    if (const char* z = std::getenv("ZARVO_CACHE"); z && *z) return z;
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/zarvo";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/zarvo";
    return "/tmp/zarvo-cache";
}

// Builds a mono 16-bit PCM file, byte by byte in little-endian order whatever the host. The RIFF
// size leaves out its own first 8 bytes of the 44-byte header: 22050 samples make 44100 data bytes
// and a RIFF size of 44136.
std::string wav_bytes(const std::vector<int16_t>& samples, int rate) {
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    out += "RIFF";
    u32(36 + bytes);
    out += "WAVEfmt ";
    u32(16), u16(1), u16(1), u32(uint32_t(rate)), u32(uint32_t(rate) * 2), u16(2), u16(16);
    out += "data";
    u32(bytes);
    for (int16_t s : samples) u16(uint16_t(s));
    return out;
}

namespace {
// The first line a program prints for its version: part of the cache key, so a new
// encoder or voice never serves stale clips.
std::string version_of(const std::vector<std::string>& argv, const std::string& work_dir) {
    const std::string out = work_dir + "/version_" + hash_hex(argv[0] + argv[1]) + ".txt";
    // A tool that won't run still yields a usable key part; the failure surfaces later, when a
    // clip needs that tool.
    if (!run_program(argv, out)) return argv[0] + " ?";
    std::string text = read_file(out).value_or("");
    std::remove(out.c_str());
    const size_t nl = text.find('\n');
    return text.substr(0, nl);
}

// Shared by all pipelines in the process but unique only within it, so two processes need separate
// work folders.
std::atomic<uint64_t> g_temp{0};

// Lossy encoders overshoot a loud source's peaks by a few tenths of a decibel, and the
// decoder clamps what goes past full scale: a source louder than this is turned down to
// it first, so no clip plays a clipped sample. Quieter sources are left as they are.
constexpr double PEAK_LIMIT = 0.84;  // about -1.5 dBFS

void limit_peak(int16_t* samples, size_t count) {
    int peak = 0;
    // Widening to int first matters for -32768, whose magnitude doesn't fit in 16 bits.
    for (size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(int(samples[i])));
    const double limit = PEAK_LIMIT * 32767.0;
    // Silence leaves here too, before the division by peak.
    if (peak <= limit) return;
    // One gain for the whole clip keeps its dynamics. The limit is about 27524, so with a peak of
    // 30000 the gain is about 0.917 and a sample of -15000 becomes -13762.
    const double gain = limit / peak;
    for (size_t i = 0; i < count; ++i) samples[i] = int16_t(std::lround(samples[i] * gain));
}

// The same on a 16-bit PCM WAV file as espeak-ng writes it; false when it is not one.
bool limit_wav_peak(const std::string& path) {
    std::optional<std::string> wav = read_file(path);
    if (!wav || wav->size() < 12 || wav->compare(0, 4, "RIFF") != 0 || wav->compare(8, 4, "WAVE") != 0) return false;
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t((*wav)[at])) | uint32_t(uint8_t((*wav)[at + 1])) << 8 |
               uint32_t(uint8_t((*wav)[at + 2])) << 16 | uint32_t(uint8_t((*wav)[at + 3])) << 24;
    };
    bool pcm16 = false;
    // Walks the chunks after the 12-byte header. The loop condition guarantees a full id and size
    // to read.
    for (size_t at = 12; at + 8 <= wav->size();) {
        const std::string id = wav->substr(at, 4);
        // A streamed file may leave its sizes unset: the data then runs to the end.
        const size_t size = std::min<size_t>(u32(at + 4), wav->size() - at - 8);
        if (id == "fmt " && size >= 16) {
            // The format tag is the low half of the first word, and the bits per sample are the
            // high half of the word 12 bytes into the chunk body.
            pcm16 = u32(at + 8) % 65536 == 1 && (u32(at + 20) >> 16) == 16;
        } else if (id == "data") {
            // The format chunk has to come before the data, or the samples can't be interpreted.
            if (!pcm16) return false;
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), wav->data() + at + 8, samples.size() * 2);
            limit_peak(samples.data(), samples.size());
            std::memcpy(wav->data() + at + 8, samples.data(), samples.size() * 2);
            return write_file(path, *wav);
        }
        // Chunks are padded to an even length, and the pad byte isn't counted in the size.
        at += 8 + size + (size & 1);
    }
    return false;
}
}  // namespace

// The work folder must exist before version_of writes there. Folder errors are ignored here and
// show up as failed writes later. The encoder options in the signature are typed by hand: change
// them together with the commands in encode_wav, or old clips will still match.
VoicePipeline::VoicePipeline(std::string cache_dir, std::string work_dir, VoiceSettings settings)
    : cache_dir_(std::move(cache_dir)), work_dir_(std::move(work_dir)), settings_(std::move(settings)) {
    std::error_code ec;
    fs::create_directories(cache_dir_ + "/voice", ec);
    fs::create_directories(work_dir_, ec);
    std::ostringstream sig;
    sig << "voice=" << settings_.voice << " s=" << settings_.speed << " p=" << settings_.pitch
        << " a=" << settings_.amplitude << " g=" << settings_.word_gap << " peak=" << PEAK_LIMIT
        << " ogg=-q3,serial" << OGG_SERIAL
        << " mp3=-b48,mono | " << version_of({"espeak-ng", "--version"}, work_dir_) << " | "
        << version_of({"oggenc", "--version"}, work_dir_) << " | " << version_of({"lame", "--version"}, work_dir_);
    signature_ = sig.str();
}

// The key must be the one the caller looked up, since the cache name is derived from it in the
// same way.
std::optional<std::string> VoicePipeline::encode_wav(const std::string& wav, ClipFormat format,
                                                     const std::string& key, bool* fresh) const {
    const std::string ext = format == ClipFormat::OGG ? ".ogg" : ".mp3";
    const std::string cached = cache_dir_ + "/voice/" + hash_hex(key) + ext;
    const std::string out = work_dir_ + "/clip" + std::to_string(g_temp++) + ext;
    bool ok = false;
    if (format == ClipFormat::OGG) {
        // oggenc otherwise picks a random stream serial, and the same audio would give different
        // bytes on each run.
        ok = run_program({"oggenc", "-Q", "--serial", std::to_string(OGG_SERIAL), "-q", "3", "-o", out, wav});
    } else {
        ok = run_program({"lame", "--quiet", "-b", "48", "-m", "m", "--noreplaygain", wav, out});
    }
    std::optional<std::string> bytes = ok ? read_file(out) : std::nullopt;
    std::remove(out.c_str());
    if (!bytes || bytes->empty()) return std::nullopt;
    // The result is ignored: a failed cache write only means encoding again next time.
    write_file(cached, *bytes);
    if (fresh) *fresh = true;
    return bytes;
}

// Sets fresh to true only when a clip was newly made, and to false on a hit or a failure. Two
// threads asking for the same text may both miss; each then works on its own files and stores
// under the same cache name.
std::optional<std::string> VoicePipeline::speak(const std::string& text, ClipFormat format, bool* fresh) const {
    if (fresh) *fresh = false;
    const std::string key = signature_ + "\ntext:" + text + (format == ClipFormat::OGG ? "\nogg" : "\nmp3");
    const std::string ext = format == ClipFormat::OGG ? ".ogg" : ".mp3";
    if (auto hit = read_file(cache_dir_ + "/voice/" + hash_hex(key) + ext); hit && !hit->empty()) return hit;
    const std::string base = work_dir_ + "/say" + std::to_string(g_temp++);
    // Passing the text in a file keeps a line that starts with a dash from being read as an
    // option.
    if (!write_file(base + ".txt", text)) return std::nullopt;
    const bool spoken = run_program({"espeak-ng", "-v", settings_.voice, "-s", std::to_string(settings_.speed), "-p",
                                     std::to_string(settings_.pitch), "-a", std::to_string(settings_.amplitude), "-g",
                                     std::to_string(settings_.word_gap), "-w", base + ".wav", "-f", base + ".txt"});
    std::optional<std::string> bytes =
        spoken && limit_wav_peak(base + ".wav") ? encode_wav(base + ".wav", format, key, fresh) : std::nullopt;
    std::remove((base + ".txt").c_str());
    std::remove((base + ".wav").c_str());
    if (!bytes) std::fprintf(stderr, "voice: could not speak \"%s\"\n", text.c_str());
    return bytes;
}

// Limits a copy, then hashes the finished WAV, so the rate in its header counts towards the key as
// well as the samples. The crowd roar peaks at 25600, below the limit, and passes unchanged.
std::optional<std::string> VoicePipeline::encode(const std::vector<int16_t>& samples, int rate, ClipFormat format,
                                                 bool* fresh) const {
    if (fresh) *fresh = false;
    std::vector<int16_t> limited = samples;
    limit_peak(limited.data(), limited.size());
    const std::string wav = wav_bytes(limited, rate);
    const std::string key = signature_ + "\npcm:" + hash_hex(wav) + std::to_string(wav.size()) +
                            (format == ClipFormat::OGG ? "\nogg" : "\nmp3");
    const std::string ext = format == ClipFormat::OGG ? ".ogg" : ".mp3";
    if (auto hit = read_file(cache_dir_ + "/voice/" + hash_hex(key) + ext); hit && !hit->empty()) return hit;
    const std::string path = work_dir_ + "/pcm" + std::to_string(g_temp++) + ".wav";
    if (!write_file(path, wav)) return std::nullopt;
    std::optional<std::string> bytes = encode_wav(path, format, key, fresh);
    std::remove(path.c_str());
    return bytes;
}

}  // namespace zarvo::tools
