#pragma once
// One side's running record of how it plays in the current match: the lanes it uses,
// how direct it is, where it shoots and how each kind of kick or carry has turned out
// lately. Its own brain reads the outcomes, the rival brain the habits. A plain value
// without random draws; never reset during a match, so habits carry across halves.
#include <array>
#include <map>
#include <string>
#include <string_view>

namespace zarvo {

struct History {
    // Decaying counts by lateral target: 0 the attacker's left (relative y below −0.25),
    // 1 the centre, 2 the attacker's right (relative y above 0.25).
    std::array<double, 3> lanes{0.0, 0.0, 0.0};
    int attempts = 0;        // passes and carries observed
    int passes = 0;          // "pass", "through" and "cross" observed
    double shot_bias = 0.0;  // running average of the relative y of shots, −1..1
    double direct = 0.0;     // running share of through balls among passes and carries, 0..1
    // Running outcome per kind, −1..1: "pass", "through", "cross", "shoot", "finesse", "carry".
    std::map<std::string, double> risk{{"pass", 0.0},  {"through", 0.0}, {"cross", 0.0},
                                       {"shoot", 0.0}, {"finesse", 0.0}, {"carry", 0.0}};

    // Records one kick ("pass", "through", "cross", "shoot", "finesse") or a "carry".
    // relative_y is the target's width in the side's attack frame: d·y/goal for a shot,
    // d·y/h otherwise (positive toward the attacker's right). A shot only moves
    // `shot_bias`; anything else counts as an attempt and in the lanes. Other kinds and
    // a NaN width are ignored.
    void observe(std::string_view kind, double relative_y);
    // Records the outcome of one kick or carry: value −1 (failed) .. 1 (scored), clamped.
    // Every kind's running outcome decays a little first. Other kinds and NaN are ignored.
    void resolve(std::string_view kind, double value);
    // The lean toward one wing, −1..1; positive toward the attacker's right.
    double wing() const;
    // The one-line reading shown under "DEFENSA RIVAL", addressed to the person ("tu").
    std::string tendency() const;

    bool operator==(const History&) const = default;
};

}  // namespace zarvo
