#pragma once
// A sound held in memory as 16-bit PCM: generated tones, OGG Vorbis files and MP3
// bytes decode into one. Decoding touches no audio device, so it may run on a worker;
// the device's buffer is made later, on the main thread, when a player first takes
// the clip (AudioDevice::prepare).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class AudioClip {
  public:
    AudioClip(std::vector<int16_t> samples, int rate, int channels);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Interleaved samples, `channels` a frame.
    const std::vector<int16_t>& samples() const { return samples_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    int64_t frames() const { return channels_ > 0 ? int64_t(samples_.size()) / channels_ : 0; }
    // Seconds at pitch 1.
    double length() const { return rate_ > 0 ? double(frames()) / rate_ : 0.0; }

  private:
    friend class AudioDevice;
    friend class AudioPlayer;
    std::vector<int16_t> samples_;
    int rate_;
    int channels_;
    // The device's buffer, made on the main thread by the device whose serial is kept.
    mutable uint32_t buffer_ = 0;
    mutable uint64_t device_serial_ = 0;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// Generated 16-bit PCM (tones): mono or interleaved stereo at `rate`.
ClipRef make_pcm_clip(std::vector<int16_t> samples, int rate, int channels = 1);
// An OGG Vorbis file's bytes; null (and one log line naming `what`) when they don't decode.
ClipRef decode_ogg(std::string_view bytes, std::string_view what = "ogg");
// MP3 bytes, decoded gapless (the encoder's delay and padding are cut); null and a log
// line when they don't decode.
ClipRef decode_mp3(std::string_view bytes, std::string_view what = "mp3");
// A clip by the file's extension (".ogg", ".mp3"); null for anything else.
ClipRef decode_audio_file(std::string_view bytes, std::string_view name);

}  // namespace zarvo
