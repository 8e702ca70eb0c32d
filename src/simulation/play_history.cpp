#include "simulation/play_history.h"

#include <cmath>

#include "simulation/vec.h"

namespace zarvo {

namespace {

constexpr double SHOT_WEIGHT = 0.31;    // pull of each shot on the shot average
constexpr double LANE_DECAY = 0.8;      // lanes kept at each pass or carry
constexpr double LANE_EDGE = 0.25;      // relative width beyond which a target is on a wing
constexpr double DIRECT_WEIGHT = 0.24;  // pull of each pass or carry on the direct share
constexpr double RISK_DECAY = 0.973;    // outcomes kept at each resolve
constexpr double RISK_WEIGHT = 0.32;    // pull of each outcome on its kind
constexpr double WING_DAMPING = 1.7;    // keeps the lean small until a few passes are seen

bool is_shot(std::string_view kind) {
    return kind == "shoot" || kind == "finesse";
}

bool is_pass(std::string_view kind) {
    return kind == "pass" || kind == "through" || kind == "cross";
}

}  // namespace

void History::observe(std::string_view kind, double relative_y) {
    if (std::isnan(relative_y)) return;
    if (is_shot(kind)) {
        shot_bias = lerp(shot_bias, clamp(relative_y, -1.0, 1.0), SHOT_WEIGHT);
        return;
    }
    if (!is_pass(kind) && kind != "carry") return;
    if (kind != "carry") passes += 1;
    attempts += 1;
    for (double& lane : lanes) lane *= LANE_DECAY;
    const size_t lane = relative_y < -LANE_EDGE ? 0 : (relative_y > LANE_EDGE ? 2 : 1);
    lanes[lane] += 1.0;
    direct = lerp(direct, kind == "through" ? 1.0 : 0.0, DIRECT_WEIGHT);
}

void History::resolve(std::string_view kind, double value) {
    if (std::isnan(value)) return;
    const auto entry = risk.find(std::string(kind));
    if (entry == risk.end()) return;
    for (auto& [name, outcome] : risk) outcome *= RISK_DECAY;
    entry->second = lerp(entry->second, clamp(value, -1.0, 1.0), RISK_WEIGHT);
}

double History::wing() const {
    return (lanes[2] - lanes[0]) / (WING_DAMPING + lanes[0] + lanes[1] + lanes[2]);
}

std::string History::tendency() const {
    if (attempts < 3) return "Observando tu salida";
    if (direct > 0.48) return "Protege la espalda de la defensa";
    const double lean = wing();
    if (std::abs(lean) > 0.22)
        return std::string("Refuerza tu banda ") + (lean > 0.0 ? "derecha" : "izquierda");
    if (lanes[1] > lanes[0] + lanes[2]) return "Cierra el pasillo central";
    return "Mantiene la cobertura equilibrada";
}

}  // namespace zarvo
