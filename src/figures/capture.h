#pragma once
// Captured body motion for locomotion: one running stride and one right-foot strike,
// sampled at HZ frames per second. A frame is 69 numbers: the hips height in metres (the
// height of bone 0's pose position), then seventeen unit quaternions x, y, z, w, the full
// local rotations of the body bones in bones::BODY order. The tables are generated at
// build time by tools/figures/make_capture from parametric gait and kick curves.
#include <array>

namespace zarvo {

struct Capture {
    static constexpr int HZ = 120;
    static constexpr int FRAME_SIZE = 69;
    using Frame = std::array<float, FRAME_SIZE>;
    // One stride, a step of each foot; its last frame leads into its first.
    static const std::array<Frame, 88> RUN;
    // A kick with the right foot: contact at frame 26, follow-through 27 to 64.
    static const std::array<Frame, 65> STRIKE;
    static constexpr int STRIKE_CONTACT = 26;
};

}  // namespace zarvo
