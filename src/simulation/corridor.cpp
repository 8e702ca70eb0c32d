// The lane test of a ball path against the rivals of a brain's side.
#include "simulation/match.h"
#include "simulation/tactics.h"

namespace zarvo {

// Placeholder until the lane test is built: every lane is wide open.
double Tactics::corridor(const Match&, Vec2, Vec2, bool) const {
    return 5.0;
}

}  // namespace zarvo
