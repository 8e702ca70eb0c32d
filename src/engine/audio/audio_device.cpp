/*
 * Opens sound devices through OpenAL Soft and drives one AL source for each player. Every device
 * takes a serial as it is built, and a clip keeps that serial next to its buffer, so a buffer name
 * is reused or deleted only for the device that made it. A player registers with its device, has
 * its clip prepared into a buffer in set_clip, then steers its source. Players of a silent device
 * have no source and run on a software clock instead, which update() moves through advance(). The
 * current context and g_open_serial are shared by the whole process.
 */
#include "engine/audio/audio_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace zarvo {

namespace {
// Starts at 1 because 0 stands for no device, in g_open_serial and in a clip without a buffer.
uint64_t g_next_serial = 1;
uint64_t g_open_serial = 0;  // the serial of the device whose context is current

ALCdevice* dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* ctx(void* p) { return static_cast<ALCcontext*>(p); }
}  // namespace

// Takes ownership of both handles. A silent device passes null for them: it gets a serial but
// doesn't become the open one.
AudioDevice::AudioDevice(Kind kind, void* device, void* context, int rate)
    : kind_(kind), device_(device), context_(context), rate_(rate), serial_(g_next_serial++) {
    if (context_) {
        alcMakeContextCurrent(ctx(context_));
        g_open_serial = serial_;
    }
}

// Teardown runs from the inside out: the context must stop being current before it is destroyed,
// and must be gone before its device closes.
AudioDevice::~AudioDevice() {
    for (AudioPlayer* p : players_) p->source_ = 0;  // their sources go with the context
    if (context_) {
        // From here on release_buffer ignores this serial, as its buffer names mean nothing
        // without the device. Another device's serial is left alone.
        if (g_open_serial == serial_) g_open_serial = 0;
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(ctx(context_));
    }
    if (device_) alcCloseDevice(dev(device_));
}

std::unique_ptr<AudioDevice> AudioDevice::open_silent() {
    return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::SILENT, nullptr, nullptr, 0));
}

std::unique_ptr<AudioDevice> AudioDevice::open_output() {
    ALCdevice* d = alcOpenDevice(nullptr);
    if (!d) {
        std::fprintf(stderr, "audio: no sound device, playing silent\n");
        return open_silent();
    }
    // OpenAL's null driver (ALSOFT_DRIVERS=null) opens as a device too: its players
    // keep the wall clock's time, so clips still end.
    ALCcontext* c = alcCreateContext(d, nullptr);
    if (!c) {
        alcCloseDevice(d);
        std::fprintf(stderr, "audio: the sound device gave no context, playing silent\n");
        return open_silent();
    }
    ALCint rate = 0;
    // The rate the device settled on, as none was asked for.
    alcGetIntegerv(d, ALC_FREQUENCY, 1, &rate);
    return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::OUTPUT, d, c, rate));
}

std::unique_ptr<AudioDevice> AudioDevice::open_loopback(int rate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (!open) return nullptr;
    ALCdevice* d = open(nullptr);
    if (!d) return nullptr;
    // Pairs of key and value, ended by the 0. HRTF and the limiter are off because either would
    // alter the mixed samples.
    const ALCint attrs[] = {ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                            ALC_FREQUENCY,        rate,           ALC_HRTF_SOFT,            ALC_FALSE,
                            ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,   0};
    ALCcontext* c = alcCreateContext(d, attrs);
    if (!c) {
        alcCloseDevice(d);
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(Kind::LOOPBACK, d, c, rate));
}

void AudioDevice::update(double dt) {
    // Written as !(dt > 0.0) so that a NaN step is refused too; it would otherwise stick in the
    // players' positions.
    if (kind_ != Kind::SILENT || !(dt > 0.0)) return;
    for (AudioPlayer* p : players_) p->advance(dt);
}

bool AudioDevice::render(int16_t* out, int frames) {
    if (kind_ != Kind::LOOPBACK || frames <= 0) return false;
    static LPALCRENDERSAMPLESSOFT render_samples =
        reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!render_samples) return false;
    render_samples(dev(device_), out, frames);
    return true;
}

void AudioDevice::prepare(const AudioClip& clip) {
    // A buffer made under another serial doesn't count, so the samples are uploaded again for this
    // device.
    if (!context_ || (clip.buffer_ && clip.device_serial_ == serial_)) return;
    ALuint b = 0;
    // Clears an error left by earlier calls, so the checks below see only their own.
    alGetError();
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return;
    const ALenum format = clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    alBufferData(b, format, clip.samples().data(), ALsizei(clip.samples().size() * sizeof(int16_t)), clip.rate());
    if (alGetError() != AL_NO_ERROR) {
        alDeleteBuffers(1, &b);
        return;
    }
    // Set only once the buffer holds the samples; a failed upload leaves the clip's fields as they
    // were.
    clip.buffer_ = b;
    clip.device_serial_ = serial_;
}

void AudioDevice::release_buffer(uint32_t buffer, uint64_t serial) {
    // A later device may hand out the same names again, so deleting a stale one could hit another
    // clip's buffer.
    if (buffer && serial != 0 && serial == g_open_serial) {
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
    }
}

void AudioDevice::attach(AudioPlayer* p) { players_.push_back(p); }
void AudioDevice::detach(AudioPlayer* p) { players_.erase(std::remove(players_.begin(), players_.end(), p), players_.end()); }

AudioPlayer::AudioPlayer(AudioDevice& device) : device_(device) {
    device_.attach(this);
    if (device_.context_) {
        ALuint s = 0;
        alGetError();
        alGenSources(1, &s);
        if (alGetError() == AL_NO_ERROR) {
            source_ = s;
            alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);  // a voice at the listener, no 3D
            alSource3f(s, AL_POSITION, 0.f, 0.f, 0.f);
        }
    }
}

AudioPlayer::~AudioPlayer() {
    device_.detach(this);
    // The source lets go of the buffer before clip_ is destroyed, which happens after this body:
    // OpenAL won't delete a buffer attached to a source.
    if (source_) {
        ALuint s = source_;
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
        alDeleteSources(1, &s);
    }
}

void AudioPlayer::set_clip(ClipRef clip) {
    stop();
    // Detached before clip_ changes, since that may drop the last reference to the old clip.
    if (source_) alSourcei(source_, AL_BUFFER, 0);
    clip_ = std::move(clip);
    if (clip_ && source_) {
        device_.prepare(*clip_);
        if (clip_->buffer_) alSourcei(source_, AL_BUFFER, ALint(clip_->buffer_));
    }
}

void AudioPlayer::play(double from) {
    paused_ = false;
    if (!clip_) return;
    from = std::clamp(from, 0.0, clip_->length());
    running_ = true;
    position_ = from;
    if (source_) {
        alSourceStop(source_);
        alSourceRewind(source_);
        // An offset given to a source that isn't playing takes effect when it next starts, so this
        // comes between the rewind and the play.
        alSourcef(source_, AL_SEC_OFFSET, float(from));
        alSourcePlay(source_);
    }
}

void AudioPlayer::stop() {
    running_ = false;
    paused_ = false;
    position_ = 0.0;
    if (source_) alSourceStop(source_);
}

void AudioPlayer::set_paused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    if (!source_) return;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (paused && state == AL_PLAYING) alSourcePause(source_);
    // Only a paused source is resumed: alSourcePlay on a stopped one would start the clip again.
    if (!paused && state == AL_PAUSED) alSourcePlay(source_);
}

bool AudioPlayer::playing() const {
    if (!clip_) return false;
    // Pausing leaves running_ set, so a paused clip counts here too; advance() clears it at the
    // end.
    if (!source_) return running_;
    ALint state = 0;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING || state == AL_PAUSED;
}

void AudioPlayer::set_volume_db(double db) {
    if (!std::isfinite(db)) return;
    volume_db_ = db;
    // -20 dB gives a gain of 0.1.
    if (source_) alSourcef(source_, AL_GAIN, float(std::pow(10.0, db / 20.0)));
}

void AudioPlayer::set_pitch(double pitch) {
    if (!std::isfinite(pitch)) return;
    pitch_ = std::clamp(pitch, 0.01, 8.0);
    if (source_) alSourcef(source_, AL_PITCH, float(pitch_));
}

void AudioPlayer::set_looping(bool loop) {
    looping_ = loop;
    if (source_) alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

double AudioPlayer::position() const {
    if (!clip_) return 0.0;
    if (!source_) return running_ ? position_ : 0.0;
    if (!playing()) return 0.0;
    ALint offset = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
    // The offset counts frames, not single samples, so 22050 at a rate of 44100 is 0.5 s in stereo
    // too.
    return double(offset) / clip_->rate();
}

void AudioPlayer::advance(double dt) {
    if (!running_ || paused_ || !clip_) return;
    const double length = clip_->length();
    // Counts clip time: a step of 0.5 s at pitch 2 adds 1 s.
    position_ += dt * pitch_;
    if (position_ < length) return;
    // The overshoot is kept so that loops don't drift: 2.3 s in a 2 s clip becomes 0.3. A clip of
    // length 0 ends instead, as fmod by zero gives NaN.
    if (looping_ && length > 0.0) {
        position_ = std::fmod(position_, length);
    } else {
        running_ = false;
        position_ = 0.0;
    }
}

}  // namespace zarvo
