// The lane test: how free the path of a ball from one point to another is from the
// rivals of a brain's side.
#include <algorithm>

#include "simulation/match.h"
#include "simulation/tactics.h"

namespace zarvo {

double Tactics::corridor(const Match& g, Vec2 start, Vec2 end, bool loft) const {
    const Vec2 delta = end - start;
    const double length_of_path = std::max(0.1, length(delta));
    const Vec2 dir = delta / length_of_path;
    const double pace = clamp(11.0 + 0.46 * length_of_path, 10.0, 29.0);
    const double look = LOOK[static_cast<size_t>(std::clamp(level, 0, 4))];
    double margin = 5.0;
    const int rivals = 1 - (side == 1 ? 1 : 0);
    for (int j = rivals * g.n; j < rivals * g.n + g.n && j < static_cast<int>(g.players.size()); ++j) {
        const PlayerState& r = g.players[static_cast<size_t>(j)];
        if (r.cards >= 2) continue;
        const Vec2 local = r.p - start;
        const double t = clamp(dot(local, dir) / length_of_path, 0.0, 1.0);
        if (loft && t > 0.19 && t < 0.76) continue;  // the ball passes above him
        const double time = t * length_of_path / pace;
        const Vec2 lane = local + r.v * std::min(time, look) - delta * t;
        margin = std::min(margin, length(lane) - 0.7 - 2.25 * std::max(0.0, time - 0.26));
    }
    return margin;
}

}  // namespace zarvo
