#pragma once
// The sound output and its players, on OpenAL Soft. One device is current at a time
// and everything here runs on the main thread (decoding, in audio_clip.h, may not).
//
// Three kinds of device:
// - OUTPUT: the system's sound device; players sound and keep their own time;
// - LOOPBACK: renders the mix into memory on request (tests and benchmarks), so time
//   advances by the frames rendered;
// - SILENT: no sound device: players make no sound but run on the frame clock given
//   to update(), so a clip still ends after its length divided by its pitch and nobody
//   waits forever.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace zarvo {

class AudioPlayer;

class AudioDevice {
  public:
    enum class Kind { SILENT, OUTPUT, LOOPBACK };

    // The system's default sound device; the silent kind when there is none.
    static std::unique_ptr<AudioDevice> open_output();
    static std::unique_ptr<AudioDevice> open_silent();
    // A loopback device mixing to 16-bit stereo at `rate`; null when the library lacks it.
    static std::unique_ptr<AudioDevice> open_loopback(int rate = 44100);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    Kind kind() const { return kind_; }
    bool silent() const { return kind_ == Kind::SILENT; }
    int rate() const { return rate_; }

    // Once a frame: a silent device moves its players on by dt seconds.
    void update(double dt);
    // Loopback only: mixes `frames` stereo frames (2 × frames samples) into `out`.
    // False on any other kind.
    bool render(int16_t* out, int frames);
    // Makes the clip's buffer on this device if it has none (done by the player on
    // set_clip; call it ahead to keep the first play free of that work).
    void prepare(const AudioClip& clip);

    // Frees a clip's buffer when the device that made it is still open.
    static void release_buffer(uint32_t buffer, uint64_t serial);

  private:
    friend class AudioPlayer;
    AudioDevice(Kind kind, void* device, void* context, int rate);
    void attach(AudioPlayer* p);
    void detach(AudioPlayer* p);

    Kind kind_;
    void* device_;   // ALCdevice
    void* context_;  // ALCcontext
    int rate_;
    uint64_t serial_;
    std::vector<AudioPlayer*> players_;
};

// One voice: plays one clip at a time with its volume, pitch and looping.
class AudioPlayer {
  public:
    explicit AudioPlayer(AudioDevice& device);
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    // Stops and takes the clip (null leaves the player empty).
    void set_clip(ClipRef clip);
    const ClipRef& clip() const { return clip_; }
    // Starts from `from` seconds (a sounding clip restarts); unpauses.
    void play(double from = 0.0);
    void stop();
    // Holds the clip where it is; resumes from there when cleared.
    void set_paused(bool paused);
    bool paused() const { return paused_; }
    // Started and not yet ended or stopped; a paused clip counts as playing.
    bool playing() const;
    // Volume in decibels (gain 10^(dB/20)); 0 dB is the clip as recorded.
    void set_volume_db(double db);
    double volume_db() const { return volume_db_; }
    // Playback rate: 2 plays an octave up in half the time. Kept within [0.01, 8].
    void set_pitch(double pitch);
    double pitch() const { return pitch_; }
    void set_looping(bool loop);
    bool looping() const { return looping_; }
    // Seconds into the clip (at pitch 1 time), and the clip's length.
    double position() const;
    double length() const { return clip_ ? clip_->length() : 0.0; }

  private:
    friend class AudioDevice;
    void advance(double dt);  // silent device

    AudioDevice& device_;
    uint32_t source_ = 0;
    ClipRef clip_;
    double volume_db_ = 0.0;
    double pitch_ = 1.0;
    bool looping_ = false;
    bool paused_ = false;
    // The silent device's clock.
    bool running_ = false;
    double position_ = 0.0;
};

}  // namespace zarvo
