#pragma once
// An Audio node in a tree of its own on a loopback or silent device, with a driven
// frame clock: each frame renders its share of the mix, then runs the node's frame.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <memory>
#include <string>

#include "audio/loopback_fixture.h"
#include "commentary/sound.h"
#include "engine/core/node.h"

namespace zarvo::testing {

inline Files packed_files(const std::string& packed = ZARVO_PACKED_DIR) {
    const auto user = std::filesystem::path(::testing::TempDir()) / ("zarvo_audio_user_" + std::to_string(::getpid()));
    return Files(user.string(), packed);
}

struct AudioRig {
    std::unique_ptr<AudioDevice> device;
    std::unique_ptr<TaskPool> pool = std::make_unique<TaskPool>();
    SceneTree tree;
    Audio* audio = nullptr;
    Mix mix;

    explicit AudioRig(bool loopback, AudioSetup setup = {packed_files()})
        : device(loopback ? AudioDevice::open_loopback(44100) : AudioDevice::open_silent()), mix{*device, {}} {
        setup.device = device.get();
        setup.pool = pool.get();
        if (!setup.seed) setup.seed = 99;
        tree.set_root(std::make_unique<Node>("root"));
        audio = tree.root()->add_child(std::make_unique<Audio>(std::move(setup)));
    }
    ~AudioRig() { tree.set_root(nullptr); }

    // Real time each frame also takes, for background loads that run on the wall clock.
    std::chrono::microseconds frame_wait{0};

    void frame(double dt = 1.0 / 60.0) {
        if (frame_wait.count() > 0) std::this_thread::sleep_for(frame_wait);
        if (device->kind() == AudioDevice::Kind::LOOPBACK) mix.render(dt);
        audio->process(dt);
    }
    void run(double seconds, double dt = 1.0 / 60.0) {
        for (double t = 0; t < seconds - 1e-9; t += dt) frame(dt);
    }
    // Runs frames until `done` holds (at most `limit` seconds); false when it never did.
    template <class F>
    bool run_until(F done, double limit, double dt = 1.0 / 60.0) {
        for (double t = 0; t < limit; t += dt) {
            if (done()) return true;
            frame(dt);
        }
        return done();
    }
};

}  // namespace zarvo::testing
