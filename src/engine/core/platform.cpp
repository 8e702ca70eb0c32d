/*
 * Answers the game's questions about its device in two ways. FixedPlatform reads them from its own
 * fields, while SystemPlatform asks SDL, the C library and the steady clock. Feature tags of the
 * real device follow mostly from the OS name, with software GL and the dedicated server build as
 * separate switches.
 */
#include "engine/core/platform.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace zarvo {

namespace {
// The steady clock never goes backwards when the system time is changed, so differences between
// readings are usable as elapsed time.
int64_t steady_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

bool Platform::has_arg(const std::string& arg) const {
    const auto& a = user_args();
    return std::find(a.begin(), a.end(), arg) != a.end();
}

bool FixedPlatform::has_feature(const std::string& tag) const {
    return std::find(features.begin(), features.end(), tag) != features.end();
}

std::optional<std::string> FixedPlatform::env(const std::string& name) const {
    for (const auto& [k, v] : environment) {
        // With duplicate names, the first entry wins.
        if (k == name) return v;
    }
    return std::nullopt;
}

FixedPlatform FixedPlatform::android(int64_t memory_bytes, RendererKind kind) {
    FixedPlatform p;
    p.os = "Android";
    // Replaces the default tags, so "desktop" and "linux" no longer match.
    p.features = {"mobile", "android"};
    p.memory = memory_bytes;
    p.renderer = kind;
    return p;
}

SystemPlatform::SystemPlatform(int argc, const char* const* argv) : start_ns_(steady_ns()) {
    // Starts at 1 to skip the program's name; a null argv gives an empty list.
    for (int i = 1; i < argc && argv; ++i) {
        if (argv[i]) args_.emplace_back(argv[i]);
    }
#if defined(__ANDROID__)
    renderer_ = RendererKind::MOBILE;
#endif
}

std::string SystemPlatform::os_name() const {
    const std::string name = SDL_GetPlatform();
    return name == "Mac OS X" ? "macOS" : name;
}

bool SystemPlatform::has_feature(const std::string& tag) const {
    const std::string os = os_name();
    if (tag == "mobile") return os == "Android" || os == "iOS";
    if (tag == "desktop") return os != "Android" && os != "iOS";
    if (tag == "android") return os == "Android";
    if (tag == "linux") return os == "Linux";
    if (tag == "windows") return os == "Windows";
    if (tag == "macos") return os == "macOS";
    if (tag == "software_gl") return software_gl_;
#if defined(ZARVO_DEDICATED_SERVER)
    if (tag == "dedicated_server") return true;
#endif
    return false;
}

std::optional<std::string> SystemPlatform::env(const std::string& name) const {
    const char* v = std::getenv(name.c_str());
    if (!v) return std::nullopt;
    // A variable set to an empty value yields an empty string, distinct from nothing.
    return std::string(v);
}

int64_t SystemPlatform::physical_memory() const {
    const int mb = SDL_GetSystemRAM();
    // Widened before multiplying, as 3072 MB is 3221225472 bytes, too large for a 32-bit int.
    return mb > 0 ? int64_t(mb) * 1024 * 1024 : -1;
}

int64_t SystemPlatform::ticks_usec() const {
    // Division drops the remainder: 1999 ns after the start reads as 1.
    return (steady_ns() - start_ns_) / 1000;
}

}  // namespace zarvo
