#include <gtest/gtest.h>

#include <cmath>

#include "audio_rig.h"
#include "commentary/tones.h"
#include "simulation/vec.h"

using namespace zarvo;
using zarvo::testing::AudioRig;
using zarvo::testing::db_to_ratio;

namespace {
// RMS of the left channel over the last `seconds` of the mix.
double tail_rms(const AudioRig& rig, double seconds) { return rig.mix.rms(rig.mix.now() - seconds, rig.mix.now()); }
}  // namespace

TEST(MatchAudio, StartsWithItsTonesAndCrowd) {
    AudioRig rig(true);
    Audio& a = *rig.audio;
    EXPECT_EQ(a.tones.size(), 7u);
    for (const ToneSpec& t : Tones::TABLE) {
        ASSERT_TRUE(a.tones.count(t.id));
        EXPECT_DOUBLE_EQ(a.tones[t.id]->volume_db(), t.volume);
    }
    ASSERT_NE(a.crowd->clip(), nullptr) << "audio/stands.ogg";
    ASSERT_NE(a.supporters->clip(), nullptr) << "audio/roar.ogg";
    EXPECT_TRUE(a.crowd->looping());
    EXPECT_DOUBLE_EQ(a.crowd->volume_db(), Audio::CROWD_DB);
    EXPECT_DOUBLE_EQ(a.supporters->volume_db(), Audio::ROAR_DB);
    EXPECT_FALSE(a.live);

    // Tones play on any screen when sound is on, never when it is off.
    a.play(380);
    EXPECT_TRUE(a.tones[380]->playing());
    rig.run(0.1);
    EXPECT_FALSE(a.tones[380]->playing());  // 0.06 s long
    a.enabled = false;
    a.play(2080);
    EXPECT_FALSE(a.tones[2080]->playing());
    a.play(12345);  // no such tone: nothing
}

TEST(MatchAudio, LoopbackMixThroughAMatch) {
    AudioRig rig(true);
    Audio& a = *rig.audio;
    // The bed's own level at 0 dB, through a second player, as the reference.
    {
        AudioPlayer ref(*rig.device);
        ref.set_clip(a.crowd->clip());
        ref.play();
        rig.mix.render(2.0);
    }
    const double bed0 = rig.mix.rms(0.2, 2.0);
    ASSERT_GT(bed0, 0.02);

    // The match screen: the bed at −21 dB.
    a.ambient(true);
    EXPECT_TRUE(a.live);
    rig.run(2.0);
    EXPECT_NEAR(rig.mix.rms(rig.mix.now() - 1.8, rig.mix.now()) / bed0, db_to_ratio(-21.0), 0.05 * db_to_ratio(-21.0));
    const double bed = tail_rms(rig, 1.8);
    // A second ambient(true) leaves the bed where it is.
    const double pos = a.crowd->position();
    a.ambient(true);
    EXPECT_NEAR(a.crowd->position(), pos, 1e-9);

    // A goal: the swell lifts the bed by 4 dB and the roar plays once.
    a.crowd_rise();
    EXPECT_TRUE(a.supporters->playing());
    rig.run(0.5);
    a.crowd_rise();  // a second rise within a second: the swell restarts, no second roar
    EXPECT_DOUBLE_EQ(a.swell, Audio::RISE);
    rig.run(1.0 / 60.0);
    EXPECT_NEAR(a.crowd->volume_db(), Audio::CROWD_DB + 4.0, 1e-9);
    EXPECT_GT(tail_rms(rig, 0.4), bed * 1.3);  // bed up and the roar on top
    ASSERT_TRUE(rig.run_until([&] { return !a.supporters->playing(); }, 6.0));
    rig.run(4.5);
    EXPECT_FALSE(a.supporters->playing());
    EXPECT_NEAR(tail_rms(rig, 1.0) / bed, 1.0, 0.15);  // the swell has gone

    // The narrator speaks: the bed ducks by 4 dB.
    a.start_game(false);
    ASSERT_TRUE(rig.run_until([&] { return a.narrator->playing(); }, 1.0));
    rig.run(2.0);  // the start swell (0.6 s) is over
    ASSERT_TRUE(a.narrator->playing());
    EXPECT_NEAR(a.crowd->volume_db(), Audio::CROWD_DB - 4.0, 1e-9);
    EXPECT_FALSE(a.caption.empty());

    // Pause: bed and line hold their places and the mix falls silent; back to the match,
    // both go on from there.
    const double line_at = a.narrator->position(), bed_at = a.crowd->position(), clock = a.speak_clock;
    a.pause_match();
    EXPECT_FALSE(a.live);
    EXPECT_TRUE(a.suspended);
    rig.run(1.0);
    EXPECT_LT(tail_rms(rig, 0.9), 1e-4);
    EXPECT_DOUBLE_EQ(a.speak_clock, clock);
    EXPECT_NEAR(a.narrator->position(), line_at, 1e-6);
    EXPECT_NEAR(a.crowd->position(), bed_at, 1e-6);
    a.ambient(true);
    EXPECT_FALSE(a.suspended);
    rig.run(0.2);
    EXPECT_TRUE(a.narrator->playing());
    EXPECT_NEAR(a.narrator->position(), line_at + 0.2, 0.03);

    // The home screen: everything stops, the caption clears.
    a.ambient(false);
    EXPECT_FALSE(a.narrator->playing());
    EXPECT_FALSE(a.crowd->playing());
    EXPECT_EQ(a.caption, "");
    EXPECT_EQ(a.until, 0.0);
    rig.run(0.5);
    EXPECT_LT(tail_rms(rig, 0.4), 1e-4);

    const std::string wav = std::string(ZARVO_TEST_OUT) + "/match_mix.wav";
    ASSERT_TRUE(rig.mix.write_wav(wav));
    std::printf("match mix written to %s\n", wav.c_str());
}

TEST(MatchAudio, ClosingReadThenFadeEndsLive) {
    AudioRig rig(true);
    Audio& a = *rig.audio;
    a.ambient(true);
    a.start_game(false, {}, nullptr, 7);  // round 7: the pair of row 1
    EXPECT_EQ(a.first_read, "a_tl_play_b");
    EXPECT_EQ(a.last_read, "tl_end_b");
    rig.run(4.0);
    a.ambient(false);  // leaving the match screen
    a.outro();
    EXPECT_TRUE(a.tones[2080]->playing());
    EXPECT_TRUE(a.live);
    EXPECT_EQ(a.booth, nullptr);
    ASSERT_TRUE(rig.run_until([&] { return a.sponsored && a.narrator->playing(); }, 1.0));
    EXPECT_NEAR(a.ending_at, a.starting_at + a.narrator->length(), 1e-9);
    ASSERT_TRUE(rig.run_until([&] { return !a.live; }, 10.0));
    EXPECT_GE(a.speak_clock, a.ending_at + Audio::FADE - 0.02);
    EXPECT_FALSE(a.crowd->playing());
    // Without a closing read the whistle is all.
    a.outro();
    EXPECT_FALSE(a.live);
}

TEST(MatchAudio, SettingsAndMissingCrowd) {
    // Sound off: ambient marks audio live (the speech clock runs) without the bed.
    AudioRig rig(true, {zarvo::testing::packed_files("/nonexistent")});
    Audio& a = *rig.audio;
    EXPECT_EQ(a.crowd->clip(), nullptr);  // missing recordings leave those sounds out
    a.ambient(true);
    a.crowd_rise();
    rig.run(0.5);
    EXPECT_TRUE(a.live);
    EXPECT_FALSE(a.supporters->playing());
    EXPECT_NEAR(a.speak_clock, 0.5, 1e-6);

    AudioRig quiet(true);
    quiet.audio->enabled = false;
    quiet.audio->ambient(true);
    quiet.audio->crowd_rise();
    quiet.run(0.5);
    EXPECT_TRUE(quiet.audio->live);
    EXPECT_FALSE(quiet.audio->crowd->playing());
    EXPECT_FALSE(quiet.audio->supporters->playing());
    EXPECT_NEAR(quiet.audio->speak_clock, 0.5, 1e-6);
    // Pause while paused, or while off, does nothing.
    quiet.audio->ambient(false);
    quiet.audio->pause_match();
    EXPECT_FALSE(quiet.audio->suspended);
}

TEST(MatchAudio, WithoutADeviceLiveEndsAfterTheClosingFade) {
    AudioRig rig(false);
    Audio& a = *rig.audio;
    a.ambient(true);
    a.start_game(false, {}, nullptr, 0);
    ASSERT_TRUE(rig.run_until([&] { return a.narrator->playing(); }, 1.0));
    ASSERT_TRUE(rig.run_until([&] { return !a.narrator->playing(); }, 10.0));  // the silent line ends
    a.ambient(false);
    a.outro();
    ASSERT_TRUE(rig.run_until([&] { return !a.live; }, 10.0));
}

TEST(MatchAudio, GoalCryLiftsTheCrowdUntilTheNextLine) {
    AudioRig rig(false);
    Audio& a = *rig.audio;
    a.ambient(true);
    a.start_game(false);
    a.next.reset();
    rig.run(1.0);
    a.deliver("song_climb", 6);
    const double length = a.narrator->length();
    ASSERT_GT(length, 3.0);
    auto lift = [&] {
        // What the bed carries beyond base, swell and duck.
        const double duck = a.narrator->playing() ? 4.0 : 0.0;
        return a.crowd->volume_db() - (Audio::CROWD_DB + 4.0 * smoothstep(0.0, 1.2, a.swell) - duck);
    };
    rig.run(1.5);
    EXPECT_NEAR(lift(), 0.0, 1e-9);  // not before 1.55 s into the cry
    rig.run(1.5);
    EXPECT_GT(lift(), 3.0);
    a.deliver("pen_goal", 6);  // another line starts: the lift ends at once
    rig.frame();
    EXPECT_NEAR(lift(), 0.0, 1e-9);
}
