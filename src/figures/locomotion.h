#pragma once
// The first layer of a figure's body pose each frame: the model's idle and walk clips by
// ground speed, the captured run cycle blended in as the figure speeds up and the captured
// right-foot strike while it kicks, a defensive side-step, lean into acceleration, bank
// into turns, breathing and weight shift at rest, neck tracking, foot planting, and near
// the camera the shirt's cloth parameters, the hand grips and the facial animation.
#include <array>
#include <vector>

#include "base/detail_levels.h"
#include "base/math3d.h"
#include "figures/capture.h"

namespace zarvo {

class Skeleton;
class FigureHost;
struct ActorRecord;

struct Locomotion {
    static constexpr double WALK_SPEED = 1.32;  // ground speed of Walk at rate 1, m/s

    // One frame of figure `a` in scene `host`: ground `speed` (m/s), `dt` (s since its
    // previous pose), the kick timer `kick` and the dive time left `dive` (s). Non-finite
    // inputs count as 0.
    static void pose(ActorRecord& a, const FigureHost& host, double speed, double dt, double kick, double dive);
    // Blends RUN (`run`) or STRIKE at fractional frame `t` into the body bones of `sk`.
    static void retarget(Skeleton& sk, bool run, double t, double weight);
    // The side-step layer, weighted by the record's `shuffle`.
    static void defensive_steps(const ActorRecord& a, Skeleton& sk);
    // The normalized body-bone quaternions of clip frames, frame-major.
    template <size_t N>
    static std::vector<Quat> rotations(const std::array<Capture::Frame, N>& rows);

    // The strike frame of a kick timer, and the strike's weight at that frame for the
    // short (passes, tackles) or the full strike (shots, crosses, penalties).
    static double strike_frame(double kick);
    static double strike_weight(double frame, bool short_strike);
    // Whether a new kick with this timer plays the short strike.
    static bool short_strike(double kick) { return kick < 0.456; }
    // The lowest sole point of the two feet, in the skeleton's frame.
    static double floor_of(const Skeleton& sk);
};

template <size_t N>
std::vector<Quat> Locomotion::rotations(const std::array<Capture::Frame, N>& rows) {
    std::vector<Quat> out;
    out.reserve(N * 17);
    for (const Capture::Frame& f : rows)
        for (size_t j = 0; j < 17; ++j)
            out.push_back(Quat{f[1 + 4 * j], f[2 + 4 * j], f[3 + 4 * j], f[4 + 4 * j]}.normalized());
    return out;
}

}  // namespace zarvo
