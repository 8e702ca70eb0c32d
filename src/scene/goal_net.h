#pragma once
// The two goal nets of a match scene with the back frames that hold them; the
// prediction of where a scored ball meets the net (`collision`) and the ball's path into
// the net with the net's ripple (`animate`).
//
// Net-local frame: origin at the middle of the goal line on the ground, x from the goal
// line into the net (0 .. DEPTH), y up, z across the mouth (−goal .. +goal). For the goal
// at +w the axes are the scene's; the goal at −w is turned half a turn, so local
// (x, y, z) lies at scene (side × (w + x), y, side × z).
#include <map>
#include <memory>
#include <span>

#include "base/math3d.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace zarvo {

class Field;
struct Match;

// One ball sample: its pitch position, its centre's height and a time on a clock that
// the samples share.
struct BallSample {
    Vec2f ball;
    float height = 0;
    double time = 0;
};

// Where and how a scored ball meets the net, in the net-local frame. A plain value that a
// goal clip keeps and replays later; `empty()` when made by default.
struct NetHit {
    bool valid = false;
    int side = 0;       // +1 the goal at +w, −1 the goal at −w
    Vec3 from;          // ball centre at the last sample, clamped into the net
    Vec3 v;             // ball velocity, m/s
    float eta = 0;      // seconds from the last sample to the impact
    Vec3 hit;           // ball centre at the impact
    Vec3 normal;        // outward normal of the panel hit
    float push = 0;     // impact strength 0.18 .. 0.84
    float slack = 0;    // 0 .. 1: how far the net gives at the impact point
    float width = 0;    // the match's pitch half-length w
    float bar = 0;      // crossbar height
    float goal = 0;     // goal half-width
    bool empty() const { return !valid; }
};

class GoalNet {
  public:
    static constexpr float DEPTH = 1.7f;     // net depth behind the goal line, m
    static constexpr float R = 0.123f;       // ball radius of the prediction and the animation, m
    static constexpr float SPACING = 0.19f;  // largest side of a mesh cell (compact 0.31), m
    static constexpr float COMPACT_SPACING = 0.31f;
    static constexpr float CELL = 0.134f;    // metres per repeat of the net pattern
    static constexpr float RIPPLE = 1.35f;   // seconds the net moves after the impact

    // Builds the net of the goal at side × w (side +1 or −1) into `field`: the back frame,
    // the net node over the shared mesh and this goal's own material (kept in `nets`).
    void build(Field& field, int side);
    // Predicts the impact from the last two samples of `frames` (oldest first; one sample
    // means a ball at 15 m/s straight in). An empty list gives an empty hit.
    static NetHit collision(const Match& m, std::span<const BallSample> frames);
    // Shows `hit` t seconds after its last sample: places the field's ball and its shadow
    // and drives the net of hit.side. An empty hit or a negative t clears and leaves the ball.
    void animate(Field& field, const NetHit& hit, double t);
    // Stops the running ripple: that net rests again ("seconds" −1).
    void clear();

    // The shared net mesh for a goal of half-width `goal` and bar height `bar`: both goals
    // of a scene and every other scene alive with the same sizes share one; it goes when
    // the last of them lets it go, so a finished match leaves no net behind.
    static std::shared_ptr<Mesh> mesh(float goal, float bar, bool compact);

    // Side → that goal's net material.
    std::map<int, std::shared_ptr<ShaderMaterial>> nets;
    int active = 0;        // side whose net animates, 0 none
    double last_age = -1;  // seconds since the impact at the previous animate, −1 none
};

}  // namespace zarvo
