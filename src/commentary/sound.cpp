/*
 * Creates the sound players and mixes them once a frame. on_enter takes the given device and pool
 * or makes its own, then seeds the generator and builds the players. From then on process keeps
 * the device and clip cache moving, and while `live` is set it also advances the speech clock,
 * recomputes the crowd level and runs the narrator. ambient and pause_match move between running,
 * stopped and suspended through `live` and `suspended`; before on_enter, ambient and process do
 * nothing.
 */
#include "commentary/sound.h"

#include <algorithm>
#include <cstdio>
#include <random>

#include "commentary/broadcast.h"
#include "commentary/tones.h"

namespace zarvo {

Audio::Audio(AudioSetup setup)
    : Node("Audio"), log_voice(setup.log_voice), setup_(std::move(setup)),
      names_(setup_.names ? setup_.names : &PLAYERS) {}

Audio::~Audio() {
    // Players and clips go before the device that made them.
    if (voices) voices->close();
    // The cache keeps a reference to the pool, and own_pool_ is declared after `voices`, so it
    // would be destroyed first if this were left to the members' own order.
    voices.reset();
    narrator.reset();
    crowd.reset();
    supporters.reset();
    tones.clear();
}

void Audio::on_enter() {
    if (started_) return;
    started_ = true;
    device_ = setup_.device;
    if (!device_) {
        own_device_ = AudioDevice::open_output();
        device_ = own_device_.get();
    }
    TaskPool* pool = setup_.pool;
    if (!pool) {
        own_pool_ = std::make_unique<TaskPool>();
        pool = own_pool_.get();
    }
    voices = std::make_unique<VoiceCache>(*pool, setup_.files, device_);
    narrator = std::make_unique<AudioPlayer>(*device_);
    // The node's own generator: line choice, the thuds' noise and the event draws.
    rng.seed(setup_.seed ? *setup_.seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());
    // Thuds draw their noise from `rng`, so with a fixed seed the table order decides both their
    // samples and the generator's state afterwards.
    for (const ToneSpec& row : Tones::TABLE) {
        auto p = std::make_unique<AudioPlayer>(*device_);
        p->set_clip(make_pcm_clip(Tones::make(row, rng), Tones::RATE));
        p->set_volume_db(row.volume);
        tones.emplace(row.id, std::move(p));
    }
    auto load = [&](const char* path) -> ClipRef {
        std::optional<std::string> bytes = setup_.files.read_packed(path);
        if (!bytes) {
            std::fprintf(stderr, "audio: %s is missing, that sound is left out\n", path);
            return nullptr;
        }
        return decode_ogg(*bytes, path);
    };
    crowd = std::make_unique<AudioPlayer>(*device_);
    crowd->set_clip(load("audio/stands.ogg"));
    crowd->set_looping(true);
    crowd->set_volume_db(CROWD_DB);
    supporters = std::make_unique<AudioPlayer>(*device_);
    supporters->set_clip(load("audio/roar.ogg"));
    supporters->set_volume_db(ROAR_DB);
}

void Audio::on_exit() {
    if (voices) voices->close();  // waits for the loads still running
}

void Audio::play(int tone) {
    if (!enabled) return;
    auto it = tones.find(tone);
    if (it != tones.end()) it->second->play();
}

void Audio::stop_effects() {
    for (auto& [id, p] : tones) p->stop();
}

void Audio::clear_narration() {
    if (narrator) narrator->stop();
    sponsored = false;
    next.reset();
    until = 0.0;
    caption.clear();
}

void Audio::ambient(bool on) {
    if (!crowd) return;  // not started yet
    live = on;
    ending_at = -1.0;
    if (!on) handoff = false;
    if (suspended) {
        suspended = false;
        narrator->set_paused(false);
        crowd->set_paused(false);
        supporters->set_paused(false);
    }
    // With `enabled` false, switching on still sets `live`, so the speech clock runs, but
    // everything audible is stopped below.
    if (on && enabled) {
        if (!crowd->playing()) crowd->play();
        return;
    }
    stop_effects();
    crowd->stop();
    supporters->stop();
    cheer_until = 0.0;
    loose_after = -1.0;
    clear_narration();
}

void Audio::pause_match() {
    if (!live) return;
    live = false;
    suspended = true;
    stop_effects();
    narrator->set_paused(true);
    crowd->set_paused(true);
    supporters->set_paused(true);
}

void Audio::crowd_rise() {
    swell = RISE;
    if (enabled && live && supporters && !supporters->playing()) supporters->play();
}

void Audio::process(double dt) {
    // Written as a negation so that a NaN step is rejected along with negative ones.
    if (!started_ || !(dt >= 0.0)) return;
    device_->update(dt);  // the silent device's players keep time by the frames
    voices->poll();
    if (!live) return;
    speak_clock += dt;
    silent_for = narrator->playing() ? 0.0 : silent_for + dt;
    update_crowd(dt);
    if (ending_at >= 0.0 && !next && !narrator->playing()) {
        const double fade = smoothstep(ending_at, ending_at + FADE, speak_clock);
        // update_crowd has just set a fresh absolute level, so the cut does not pile up over
        // frames: halfway through the fade it is 19 dB, at the end 38 dB.
        crowd->set_volume_db(crowd->volume_db() - 38.0 * fade);
        if (fade >= 1.0) ambient(false);
        return;
    }
    update_narrator(dt);
}

void Audio::update_crowd(double dt) {
    swell = std::max(0.0, swell - dt);
    double lift = 0.0;
    if (cheer_until > speak_clock) {
        lift = 6.5 * smoothstep(1.55, 3.55, speak_clock - starting_at) * smoothstep(0.0, 0.64, cheer_until - speak_clock);
    }
    // The swell adds its full 4 dB until 1.2 s are left, then eases out. A narrator speaking over
    // a full swell cancels it: -21 + 4 - 4 = -21 dB before any lift.
    crowd->set_volume_db(CROWD_DB + 4.0 * smoothstep(0.0, 1.2, swell) - (narrator->playing() ? 4.0 : 0.0) + lift);
}

}  // namespace zarvo
