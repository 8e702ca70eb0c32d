#pragma once
// The face of one figure seen close up: an expression for each of five moods, sampled from
// a recorded face take and mixed with procedural terms, breathing, blinks, glances and gaze,
// a small neck motion, skin tension and the inertia of the hair. One object per full-model
// figure, seeded by the person's look id so that one person has one rhythm everywhere.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/math3d.h"
#include "base/random.h"
#include "base/vec2f.h"

namespace zarvo {

struct ActorRecord;

// The recorded face take: 32 channels and 5 motion axes over 335 frames.
struct FaceTake {
    static constexpr int CHANNELS = 32;
    static constexpr int FRAMES = 335;
    std::vector<uint8_t> values;  // frame f, channel j at 32 f + j; 0..255 for 0..1
    std::vector<int16_t> motion;  // frame f, axis k at 5 f + k; 0.0001 rad (neck x, y, z, eyes x, y)
    // The take carried by the program, decoded once on first use.
    static std::shared_ptr<const FaceTake> recorded();
    // Decodes the two base64 blocks; false when either does not give its exact size.
    bool decode(std::string_view values_base64, std::string_view motion_base64);
};

class FacialMotion {
  public:
    enum Mood { REST = 0, CONCENTRATE = 1, STRAIN = 2, GOAL = 3, LOSS = 4 };
    static constexpr std::array<std::string_view, 5> LABELS = {
        "Reposo", "Concentración", "Esfuerzo", "Gol", "Decepción"};
    // Morph targets of the full body mesh written here: 0, 7..17, 19, 20, 23, 32..35.
    static constexpr int MORPHS = 36;
    static constexpr std::array<int, 19> TARGETS = {0, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                                    16, 17, 19, 20, 23, 32, 33, 34, 35};

    // A face for look id `look_id` wearing the hair cut `cut`; `take` defaults to the
    // recorded one.
    FacialMotion(int64_t look_id, std::string_view cut, std::shared_ptr<const FaceTake> take = nullptr);

    // One frame: `dt` s, `mood` 0..4 (any other value is REST), `exertion` 0..1, `aim` the
    // base eye direction, `turn` the yaw speed in rad/s, `cycle` the run phase 0..1, `lean`
    // the forward lean in rad, `wet` the hair's rain flag. Non-finite inputs count as 0.
    // Afterwards morphs, teeth_shown, gaze, neck, tension and sway hold the frame's result.
    void step(double dt, int mood, double exertion, Vec2f aim, double turn, double cycle, double lean, bool wet);
    // One frame for a built figure: steps with the record's cycle, lean and hair rain flag,
    // then writes the morph targets, teeth visibility, eye gaze, skin tension and the hair
    // layers' inertia into the figure.
    void update(ActorRecord& a, double dt, int mood, double exertion, Vec2f aim, double turn);
    // Fills rotation and take_samples for `mood` at take time `vocal`.
    void sample_take(int mood, double vocal);
    // The take frame (real) that `mood` plays at take time `vocal`.
    double take_frame(int mood, double vocal) const;

    // Personal constants, drawn at creation.
    double phase = 0, tempo = 1, bias = 0, voice = 1, cheek_response = 1, lead = 0;
    double blink_timer = 0, last_blink = -1, breath = 0;
    double glance_timer = 0;
    Vec2f glance, gaze, ocular;
    Vec3 neck;  // Euler angles, rad, for the head bone
    std::array<double, 5> rotation{};
    std::array<double, FaceTake::CHANNELS> take_samples{};
    double frame = 0;
    bool alternate = false;
    double curl = 0.92;
    double time = 0;
    int previous = -1;  // -1 restarts the mood clock at the next update
    double state_time = 0;
    Vec2f sway, sway_velocity;
    // Results of the last step.
    std::array<float, MORPHS> morphs{};
    bool teeth_shown = false;
    Vec3 tension;
    double spring_rate = 0;  // the hair spring's natural frequency in the last step

  private:
    Rng rng_;
    std::shared_ptr<const FaceTake> take_;
};

}  // namespace zarvo
