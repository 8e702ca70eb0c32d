/*
 * Plays generated and decoded clips through three kinds of audio device and checks what comes out.
 * The loopback tests render the mix into memory and measure level and timing on the mix's own
 * clock, so they wait for no real time. The silent device produces no samples, and its players
 * advance only when update() is given a time step. The decoder tests need no device: good bytes
 * must yield a clip of known length, damaged ones a null clip. The last test accepts either
 * outcome of opening the system output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/loopback_fixture.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_device.h"

using namespace zarvo;
using zarvo::testing::Mix;

namespace {
// A file that cannot be opened gives an empty string, not an error, so callers must check the size
// or the decoded clip.
std::string read_fixture(const std::string& name) {
    std::ifstream in(std::string(ZARVO_AUDIO_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A 1 kHz sine of `seconds` at 22050 Hz mono, at half of full scale.
ClipRef sine(double seconds, double hz = 1000.0) {
    std::vector<int16_t> s(size_t(22050 * seconds));
    for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(16384 * std::sin(2 * M_PI * hz * double(i) / 22050.0));
    return make_pcm_clip(std::move(s), 22050);
}

// Renders in 10 ms frames until the player stops (or `limit` seconds): the time it played.
double played_for(Mix& mix, AudioPlayer& p, double limit) {
    // Time is counted in whole 10 ms steps, so the result can overshoot the true end by one step,
    // which the callers' 0.02 s tolerance absorbs. A player that never stops returns about `limit`
    // and fails the comparison instead of hanging.
    const double start = mix.now();
    while (p.playing() && mix.now() - start < limit) mix.render(0.01);
    return mix.now() - start;
}
}  // namespace

class Loopback : public ::testing::Test {
  protected:
    void SetUp() override {
        device = AudioDevice::open_loopback(44100);
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can dereference
        // device unchecked.
        ASSERT_NE(device, nullptr) << "OpenAL Soft without ALC_SOFT_loopback";
    }
    std::unique_ptr<AudioDevice> device;
};

TEST_F(Loopback, VolumePitchPauseThroughTheMix) {
    Mix mix{*device, {}};
    AudioPlayer p(*device);
    p.set_clip(sine(1.0));

    // Volume in decibels: −6 dB is an RMS ratio of 10^(−6/20) ≈ 0.501.
    p.play();
    mix.render(0.5);
    const double full = mix.rms(0.1, 0.5);
    p.set_volume_db(-6.0);
    // play() starts again from the beginning, giving the quieter pass a full second of sound. Its
    // window, 0.6 to 1.0 s, skips the first 0.1 s just as the reference window did.
    p.play();
    mix.render(0.5);
    const double lower = mix.rms(0.6, 1.0);
    EXPECT_GT(full, 0.1);
    EXPECT_NEAR(lower / full, zarvo::testing::db_to_ratio(-6.0), 0.01 * 0.5);

    // Pitch 2 plays the 1.0 s clip in half the time.
    p.set_volume_db(0.0);
    p.set_pitch(2.0);
    p.play();
    EXPECT_NEAR(played_for(mix, p, 3.0), 0.5, 0.02);
    p.set_pitch(1.0);

    // Pause holds the position (and the mix falls silent); resume goes on from there.
    p.play();
    mix.render(0.3);
    p.set_paused(true);
    const double held = p.position();
    EXPECT_NEAR(held, 0.3, 0.02);
    const double before = mix.now();
    mix.render(0.4);
    EXPECT_TRUE(p.playing());
    EXPECT_NEAR(p.position(), held, 1e-9);
    EXPECT_LT(mix.rms(before + 0.05, mix.now()), 0.001);
    p.set_paused(false);
    mix.render(0.2);
    EXPECT_NEAR(p.position(), held + 0.2, 0.02);
    // With held near 0.3 s, about 0.5 s of the clip is left; a resume that restarted the clip
    // would leave 0.8 s.
    EXPECT_NEAR(played_for(mix, p, 2.0), 1.0 - held - 0.2, 0.02);
    const std::string wav = std::string(ZARVO_TEST_OUT) + "/players_mix.wav";
    ASSERT_TRUE(mix.write_wav(wav));
    std::printf("mix written to %s\n", wav.c_str());
}

TEST_F(Loopback, ALoopedOggWrapsWithNoGapAtTheSeam) {
    ClipRef clip = decode_ogg(read_fixture("tone.ogg"), "tone.ogg");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frames(), 11025);  // the stream's exact length: 500 cycles of 1 kHz
    Mix mix{*device, {}};
    AudioPlayer p(*device);
    p.set_clip(clip);
    p.set_looping(true);
    p.play();
    mix.render(1.6);  // three seams
    EXPECT_TRUE(p.playing());
    // Every 2 ms window across the seams at 0.5, 1.0 and 1.5 s carries the tone's level.
    double lowest = 1.0, highest = 0.0;
    // Each window spans two whole cycles of 1 kHz, so its RMS does not depend on where it starts.
    // A 1 ms gap would silence half a window and drop its RMS to about 0.71 of the tone's, below
    // the 0.8 bound.
    for (double t = 0.4; t < 1.58; t += 0.002) {
        const double r = mix.rms(t, t + 0.002);
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_GT(lowest, 0.8 * highest) << "a dip at a seam";
}

TEST(AudioDecode, Mp3BytesDecodeGaplessToTheirKnownLength) {
    ClipRef clip = decode_mp3(read_fixture("tone.mp3"), "tone.mp3");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->rate(), 22050);
    EXPECT_EQ(clip->channels(), 1);
    // MP3 at this rate codes 576 samples per frame, so even one frame of leftover padding would
    // break the bound of 2.
    EXPECT_NEAR(double(clip->frames()), 22050.0, 2.0);  // the encoder's delay and padding are cut
    EXPECT_NEAR(clip->length(), 1.0, 1e-3);
}

TEST(AudioDecode, DamagedBytesGiveNoClip) {
    const std::string ogg = read_fixture("tone.ogg");
    const std::string mp3 = read_fixture("tone.mp3");
    // An empty fixture would make the truncated cases pass without testing anything.
    ASSERT_GT(ogg.size(), 200u);
    const struct {
        const char* why;
        ClipRef clip;
    } cases[] = {
        {"empty ogg", decode_ogg("")},
        {"ogg header only", decode_ogg(ogg.substr(0, 60))},
        {"text as ogg", decode_ogg("OggS but not really a stream at all")},
        {"empty mp3", decode_mp3("")},
        {"noise as mp3", decode_mp3(std::string(500, '\x5a'))},
        {"ogg as mp3", decode_mp3(ogg.substr(0, 90))},
        {"wav by name", decode_audio_file(mp3, "clip.wav")},
    };
    for (const auto& c : cases) EXPECT_EQ(c.clip, nullptr) << c.why;
    // The same bytes decode under an .mp3 name, so the .wav case above is refused for its name and
    // not its content.
    EXPECT_NE(decode_audio_file(mp3, "audio/x.mp3"), nullptr);
}

TEST(SilentDevice, PlayersRunOnTheFrameClock) {
    auto device = AudioDevice::open_silent();
    AudioPlayer p(*device);
    p.set_clip(sine(2.0));
    p.play();
    double t = 0.0;
    auto advance_to = [&](double until) {
        // The 1e-9 keeps rounding in the summed t from adding an extra frame.
        while (t + 1e-9 < until) {
            device->update(1.0 / 60.0);
            t += 1.0 / 60.0;
        }
    };
    advance_to(1.9);
    EXPECT_TRUE(p.playing());
    EXPECT_NEAR(p.position(), 1.9, 0.02);
    advance_to(2.1);
    EXPECT_FALSE(p.playing());

    // Pitch 2 halves the time; pause holds it; a looping clip never ends.
    p.set_pitch(2.0);
    p.play();
    device->update(0.5);
    p.set_paused(true);
    device->update(5.0);
    EXPECT_TRUE(p.playing());
    EXPECT_NEAR(p.position(), 1.0, 1e-9);
    p.set_paused(false);
    // At pitch 2, 0.51 s covers 1.02 s of clip, just past the 1.0 s that remained.
    device->update(0.51);
    EXPECT_FALSE(p.playing());
    p.set_looping(true);
    p.play();
    device->update(7.0);
    EXPECT_TRUE(p.playing());
}

TEST(OutputDevice, OpensTheSystemDeviceOrRunsSilent) {
    auto device = AudioDevice::open_output();
    ASSERT_NE(device, nullptr);
    EXPECT_NE(device->kind(), AudioDevice::Kind::LOOPBACK);
    AudioPlayer p(*device);
    p.set_clip(sine(0.1));
    p.play();
    EXPECT_TRUE(p.playing());
    std::printf("output device: %s\n", device->silent() ? "silent" : "sound card");
}
