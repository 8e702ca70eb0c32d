#pragma once
// The pose recorder: the exact body pose of every figure on the pitch and the ball's
// orientation, taken at 30 frames a second (15 on the compact profile) over a rolling
// window, so that a goal replay shows the players as they really moved. A replay seeks it
// to the clip time and the Field's update puts the blended pose on each figure.
//
// Figures are numbered in match player order (the Field's athletes, side 0 first) and the
// referee last, with the number of players as his index.
#include <array>
#include <cstddef>
#include <vector>

#include "base/math3d.h"

namespace zarvo {

class Field;
struct ActorRecord;

// One recorded frame.
struct PoseFrame {
    double time = 0;           // the caller's clock, s
    int figures = 0;           // figures held (players + referee)
    std::vector<Quat> joints;  // figures × 17 normalised body-bone pose rotations, in body-bone order
    // figures × 6: root position; (root yaw, left grip, right grip); the model's offset in its
    // root; the pose positions of the anchor bones 0, 5 and 23.
    std::vector<Vec3> moves;
    Quat spin;  // the ball's orientation
};

class ReplayMotion {
  public:
    static constexpr std::array<int, 3> ANCHORS = {0, 5, 23};
    static constexpr int STRIDE = 6;   // vectors a figure
    static constexpr int BONES = 17;   // body bones a figure
    static constexpr double STEP = 1.0 / 30;
    static constexpr double EPS = 0.00001;
    static constexpr double GAP = 0.25;     // frames further apart than this don't blend
    static constexpr double BEFORE = 0.08;  // a seek this far before the first frame still shows it
    static constexpr double AFTER = 0.1;    // and this far after the last

    std::vector<PoseFrame> frames;  // oldest first
    size_t left = 0, right = 0;     // the two frames around the last seek
    double mix_weight = 0;          // 0..1 from left to right

    // Takes a frame of `field`'s figures and ball at `time`, keeping `window` seconds and
    // one frame older than that. Nothing when the newest frame is younger than the step.
    void record(const Field& field, double time, double window);
    // Whether recorded poses can stand for `time`; sets left, right and mix_weight.
    bool seek(double time);
    // Puts the blended pose of figure `index` on `figure`, when the frames hold that figure.
    void apply_actor(ActorRecord& figure, int index) const;
    // The blended ball orientation.
    Quat spin() const;
    // Drops every frame (their arrays are kept for the next ones).
    void clear();
    // Bytes held by the frames' arrays, spare ones included.
    size_t bytes() const;

  private:
    PoseFrame take_spare();
    std::vector<PoseFrame> spare_;
};

}  // namespace zarvo
