// Goalkeeping.
#include "simulation/goalkeeping.h"

#include "simulation/match.h"

namespace zarvo {

// Placeholders until goalkeeping is built: keepers never handle; a save only runs its clock.
bool Keeper::box(const Match&, int) {
    return false;
}
void Keeper::launch(PlayerState&, double, double, double, double) {}
void Keeper::anticipate(Match&, int) {}
void Keeper::advance(PlayerState& p, double dt) {
    if (!p.save) return;
    p.save->t += dt;
    p.dive = std::max(0.0, p.save->end - p.save->t);
    if (p.dive <= 0.0) p.save.reset();
}
double Keeper::shift(const SaveRecord&) {
    return 0.0;
}
Vec3 Keeper::local_ball(const SaveRecord& a) {
    return {a.x, a.y, GLOVES};
}
void Keeper::carry(Match&, int) {}
void Keeper::collect(Match& g, int i, double, double) {
    g.give(i);
}
bool Keeper::contact(Match&, int, Vec2, double) {
    return false;
}

}  // namespace zarvo
