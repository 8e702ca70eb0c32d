#pragma once
// What the game may ask about the device it runs on. Everything goes through one
// Platform object so that tests can hand the game the answers of another device
// (an Android phone with 3 GiB, a GLES renderer without float targets, ...).
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zarvo {

// How the 3D view is rendered, for every rule that forks on it.
enum class RendererKind {
    FORWARD,        // desktop OpenGL 3.3: HDR target, ACES, all post effects
    MOBILE,         // OpenGL ES 3.0 with an HDR target
    COMPATIBILITY,  // OpenGL ES 3.0 without float targets: LDR, linear tone map, no post effects
};

class Platform {
  public:
    virtual ~Platform() = default;

    // "Linux", "Windows", "macOS", "Android", ...
    virtual std::string os_name() const = 0;
    // Feature tags of the build and device: "desktop" or "mobile", "android",
    // "linux", "dedicated_server" (a build made for the room server only),
    // "software_gl" (the GL draws on the CPU, without a graphics card), ...
    virtual bool has_feature(const std::string& tag) const = 0;
    // The command line after the program's own name.
    virtual const std::vector<std::string>& user_args() const = 0;
    // An environment variable, or nothing when it is not set.
    virtual std::optional<std::string> env(const std::string& name) const = 0;
    // Physical memory in bytes, -1 when the device does not report it.
    virtual int64_t physical_memory() const = 0;
    virtual RendererKind renderer_kind() const = 0;
    // Monotonic clocks, counted from the creation of the platform object.
    virtual int64_t ticks_msec() const = 0;
    virtual int64_t ticks_usec() const = 0;

    bool is_android() const { return os_name() == "Android"; }
    bool is_mobile() const { return has_feature("mobile"); }
    bool has_arg(const std::string& arg) const;
};

// A platform whose answers are plain fields: tests give the game another device with
// it (an Android phone, a GLES renderer, a fixed clock).
class FixedPlatform final : public Platform {
  public:
    std::string os = "Linux";
    std::vector<std::string> features{"desktop", "linux"};
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> environment;
    int64_t memory = -1;
    RendererKind renderer = RendererKind::FORWARD;
    int64_t usec = 0;  // the clock: tests move it by hand

    std::string os_name() const override { return os; }
    bool has_feature(const std::string& tag) const override;
    const std::vector<std::string>& user_args() const override { return args; }
    std::optional<std::string> env(const std::string& name) const override;
    int64_t physical_memory() const override { return memory; }
    RendererKind renderer_kind() const override { return renderer; }
    int64_t ticks_msec() const override { return usec / 1000; }
    int64_t ticks_usec() const override { return usec; }

    // An Android phone with the given memory and renderer.
    static FixedPlatform android(int64_t memory_bytes, RendererKind kind);
};

// The real device this program runs on.
class SystemPlatform final : public Platform {
  public:
    SystemPlatform(int argc, const char* const* argv);
    SystemPlatform() : SystemPlatform(0, nullptr) {}

    std::string os_name() const override;
    bool has_feature(const std::string& tag) const override;
    const std::vector<std::string>& user_args() const override { return args_; }
    std::optional<std::string> env(const std::string& name) const override;
    int64_t physical_memory() const override;
    RendererKind renderer_kind() const override { return renderer_; }
    int64_t ticks_msec() const override { return ticks_usec() / 1000; }
    int64_t ticks_usec() const override;

    // The window reports what its context turned out to be (GLES with or without
    // float colour targets); desktop GL stays FORWARD.
    void set_renderer_kind(RendererKind kind) { renderer_ = kind; }
    // The window reports a GL that rasterises on the CPU ("software_gl").
    void set_software_gl(bool on) { software_gl_ = on; }

  private:
    std::vector<std::string> args_;
    RendererKind renderer_ = RendererKind::FORWARD;
    bool software_gl_ = false;
    int64_t start_ns_ = 0;
};

}  // namespace zarvo
