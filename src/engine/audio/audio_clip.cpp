/*
 * Turns encoded OGG Vorbis or MP3 bytes into clips of interleaved 16-bit samples, all decoded up
 * front. decode_audio_file picks the decoder by file extension, while the two decoders can also be
 * called directly. Both take mono or stereo only, log the reason for a failure and return null.
 * The OGG side reads through callbacks over a MemoryReader; the MP3 side feeds all its bytes to
 * mpg123 at once.
 */
#include "engine/audio/audio_clip.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/audio/audio_device.h"

namespace zarvo {

AudioClip::AudioClip(std::vector<int16_t> samples, int rate, int channels)
    : samples_(std::move(samples)), rate_(rate), channels_(channels) {}

AudioClip::~AudioClip() { AudioDevice::release_buffer(buffer_, device_serial_); }

// Takes ownership of the samples; a rate of zero or less, or a channel count other than 1 or 2,
// gives null.
ClipRef make_pcm_clip(std::vector<int16_t> samples, int rate, int channels) {
    if (rate <= 0 || (channels != 1 && channels != 2)) return nullptr;
    return std::make_shared<AudioClip>(std::move(samples), rate, channels);
}

namespace {

// A read cursor over borrowed bytes, which must outlive the decode. `at` never passes the end, so
// the remaining-size subtraction in ogg_read cannot wrap.
struct MemoryReader {
    std::string_view bytes;
    size_t at = 0;
};

size_t ogg_read(void* out, size_t size, size_t count, void* source) {
    auto* r = static_cast<MemoryReader*>(source);
    if (size == 0) return 0;
    const size_t want = size * count;
    // Near the end only the remaining bytes are copied; at the end this is 0, which vorbisfile
    // takes as end of file.
    const size_t n = std::min(want, r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return n / size;
}

// Moves the cursor as fseek would, but refuses targets outside the data and leaves the cursor
// where it was. With 100 bytes, SEEK_END and -10 lands on 90, while SEEK_SET and 101 returns -1.
int ogg_seek(void* source, ogg_int64_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(source);
    int64_t base = 0;
    if (whence == SEEK_CUR) base = int64_t(r->at);
    if (whence == SEEK_END) base = int64_t(r->bytes.size());
    const int64_t to = base + offset;
    if (to < 0 || to > int64_t(r->bytes.size())) return -1;
    r->at = size_t(to);
    return 0;
}

long ogg_tell(void* source) { return long(static_cast<MemoryReader*>(source)->at); }

void log_bad(std::string_view kind, std::string_view what, const char* why) {
    std::fprintf(stderr, "audio: %.*s %.*s does not decode: %s\n", int(kind.size()), kind.data(), int(what.size()),
                 what.data(), why);
}

}  // namespace

ClipRef decode_ogg(std::string_view bytes, std::string_view what) {
    MemoryReader reader{bytes, 0};
    OggVorbis_File vf;
    // The close callback is null because the bytes belong to the caller and there is nothing to
    // close.
    const ov_callbacks callbacks{ogg_read, ogg_seek, nullptr, ogg_tell};
    if (ov_open_callbacks(&reader, &vf, nullptr, 0, callbacks) != 0) {
        log_bad("OGG", what, "not an OGG Vorbis stream");
        return nullptr;
    }
    const vorbis_info* info = ov_info(&vf, -1);
    // Channels and rate are copied out because `info` points into `vf` and dies with ov_clear.
    const int channels = info ? info->channels : 0;
    const int rate = info ? int(info->rate) : 0;
    if (channels < 1 || channels > 2 || rate <= 0) {
        ov_clear(&vf);
        log_bad("OGG", what, "unsupported channel count or rate");
        return nullptr;
    }
    std::vector<int16_t> samples;
    const ogg_int64_t total = ov_pcm_total(&vf, -1);
    // The length only sizes the reservation. An unknown or huge total skips it, and the vector
    // grows as blocks arrive.
    if (total > 0 && total < (int64_t(1) << 31)) samples.reserve(size_t(total) * size_t(channels));
    char block[8192];
    int section = 0;
    for (;;) {
        // The arguments ask for little-endian, 2-byte, signed samples. `n` counts bytes, not
        // samples: 4096 bytes add 2048 values, already interleaved for stereo.
        const long n = ov_read(&vf, block, sizeof block, 0, 2, 1, &section);
        if (n == 0) break;
        if (n < 0) {
            if (n == OV_HOLE) continue;  // a damaged page: skip to the next
            ov_clear(&vf);
            log_bad("OGG", what, "damaged stream");
            return nullptr;
        }
        const size_t at = samples.size();
        samples.resize(at + size_t(n) / 2);
        std::memcpy(samples.data() + at, block, size_t(n) / 2 * 2);
    }
    ov_clear(&vf);
    if (samples.empty()) {
        log_bad("OGG", what, "no samples");
        return nullptr;
    }
    return std::make_shared<AudioClip>(std::move(samples), rate, channels);
}

ClipRef decode_mp3(std::string_view bytes, std::string_view what) {
    static std::once_flag init;
    // Decoding can run on several worker tasks at the same time, so the library is initialised
    // exactly once behind the flag.
    std::call_once(init, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        log_bad("MP3", what, "no decoder");
        return nullptr;
    }
    // Gapless mode trims the encoder's padding where the stream records it, so no extra silence
    // surrounds a clip.
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // All output formats are cleared first, then only signed 16-bit is allowed at the listed
    // rates, because the loop below copies the output straight into int16_t samples.
    mpg123_format_none(mh);
    for (long rate : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L}) {
        mpg123_format(mh, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    }
    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK) {
        mpg123_delete(mh);
        log_bad("MP3", what, "the decoder took no bytes");
        return nullptr;
    }
    std::vector<int16_t> samples;
    long rate = 0;
    int channels = 0, encoding = 0;
    unsigned char block[16384];
    bool failed = false;
    for (;;) {
        size_t done = 0;
        const int r = mpg123_read(mh, block, sizeof block, &done);
        // mpg123 reports the format before the first samples, often with `done` at 0. Rate and
        // channels are picked up here, and reading carries on.
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
        }
        if (done > 0 && channels > 0) {
            const size_t at = samples.size();
            samples.resize(at + done / 2);
            std::memcpy(samples.data() + at, block, done / 2 * 2);
        }
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
        // With no more input to come, a request for more bytes means the end of the clip, just as
        // DONE does.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;  // everything was fed
        failed = true;
        break;
    }
    mpg123_delete(mh);
    if (failed || samples.empty() || rate <= 0 || channels < 1 || channels > 2) {
        log_bad("MP3", what, failed ? "damaged stream" : "no samples");
        return nullptr;
    }
    // Drops a trailing partial frame so that left and right stay paired: 1001 stereo values become
    // 1000, and mono is unchanged.
    samples.resize(samples.size() - samples.size() % size_t(channels));
    return std::make_shared<AudioClip>(std::move(samples), int(rate), channels);
}

ClipRef decode_audio_file(std::string_view bytes, std::string_view name) {
    auto ends = [&](std::string_view ext) {
        // The size test comes first because substr would throw for a name shorter than the
        // extension. The match is case-sensitive, so ".OGG" is turned down.
        return name.size() >= ext.size() && name.substr(name.size() - ext.size()) == ext;
    };
    if (ends(".ogg")) return decode_ogg(bytes, name);
    if (ends(".mp3")) return decode_mp3(bytes, name);
    std::fprintf(stderr, "audio: %.*s is neither OGG nor MP3\n", int(name.size()), name.data());
    return nullptr;
}

}  // namespace zarvo
