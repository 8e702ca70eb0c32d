#include "simulation/tactics.h"

#include "simulation/match.h"

namespace zarvo {

const std::array<const char*, 5> Tactics::TITLES{
    "Te da tiempo para controlar y suele elegir el pase corto.",
    "Presiona en su campo y busca apoyos por las bandas.",
    "Anticipa pases, hace paredes y alterna las dos bandas.",
    "Presiona en pareja y explota espacios a tu espalda.",
    "Ajusta antes las coberturas y busca la primera opción libre.",
};

Tactics::Tactics(int s, int count)
    : side(s), destinations(static_cast<size_t>(count) * 2), timers(static_cast<size_t>(count) * 2, 0.0) {}

void Tactics::reset_shape() {
    next_scan = 0.0;
    previous = -2;
    press = cover = runner = passer = receiver = challenge = -1;
    runner_end = return_until = 0;
    for (double& t : timers) t = 0.0;
}

// Placeholders until the team brain is built: the side stands on its spots and the
// carrier neither runs nor kicks.
void Tactics::received(Match&, int) {
    next_choice = DELAY[static_cast<size_t>(std::clamp(level, 0, 4))];
    next_scan = 0.0;
}
void Tactics::sent(Match&, int, int, const std::string&) {}
double Tactics::defensive_line(const Match&) const {
    return 0.0;
}
double Tactics::approach(const Match&, int, Vec2) const {
    return 0.0;
}
void Tactics::plan(Match&, double) {}
Vec2 Tactics::keeper_target(const Match& g, const Command&) const {
    return g.players[side * g.n].home;
}
bool Tactics::can_challenge(Match&, int, bool) {
    return false;
}
std::optional<PassChoice> Tactics::choose_pass(Match&, int) {
    return std::nullopt;
}
Vec2 Tactics::on_ball(Match&, int) {
    return {};
}

}  // namespace zarvo
