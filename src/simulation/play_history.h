#pragma once
// One side's running record of how it plays in the current match: lanes it uses,
// how direct it is, where it shoots and how each kind of kick or carry has turned
// out lately. A plain value without random draws; never reset during a match.
#include <array>
#include <map>
#include <string>

namespace zarvo {

struct History {
    // Decaying counts by lateral target: 0 the attacker's left, 1 the centre, 2 the right.
    std::array<double, 3> lanes{0.0, 0.0, 0.0};
    int attempts = 0;        // passes and carries observed
    int passes = 0;          // "pass", "through" and "cross" observed
    double shot_bias = 0.0;  // running average of the relative y of shots, −1..1
    double direct = 0.0;     // running share of through balls, 0..1
    // Running outcome per kind, −1..1: "pass", "through", "cross", "shoot", "finesse", "carry".
    std::map<std::string, double> risk{{"pass", 0.0},  {"through", 0.0}, {"cross", 0.0},
                                       {"shoot", 0.0}, {"finesse", 0.0}, {"carry", 0.0}};

    // Records one kick or carry with the relative width of its target (attack frame).
    void observe(const std::string& kind, double relative_y);
    // Records the outcome of one kick or carry, value clamped to −1..1.
    void resolve(const std::string& kind, double value);
    // The lean toward one wing; positive toward the attacker's right.
    double wing() const;
    // The one-line reading shown under "DEFENSA RIVAL".
    std::string tendency() const;

    bool operator==(const History&) const = default;
};

}  // namespace zarvo
