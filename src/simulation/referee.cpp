// The referee's rules.
#include "simulation/referee.h"

#include "simulation/match.h"

namespace zarvo {

// Placeholders until the referee is built: challenges never win the ball, dives do
// nothing and an offence only stops play.
bool Rules::challenge(Match&, int, bool, bool, std::optional<Vec2>) {
    return false;
}
void Rules::simulate(Match&, int, int) {}
void Rules::punish(Match& g, int i, std::string label, Vec2 spot, const std::string& kind, int) {
    g.stop_play(label, 1 - g.side(i), spot, kind);
}
std::optional<BookingRecord> Rules::sanction(const Match&, int, const std::string&, const std::string&, int) {
    return std::nullopt;
}

}  // namespace zarvo
