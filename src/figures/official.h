#pragma once
// The referee brought to life: in open play he trails the ball toward the middle of the
// pitch and watches it; for a booking he walks to the offender, talks to him, draws the
// yellow card from his chest pocket or the red from his hip pocket, raises it and puts it
// away while the close-up camera looks at him; he stretches both arms forward to let play
// go on and raises his left arm for a foul. Every gesture is a function of the match's
// booking record, stoppage clock and play-on clock, so the online mirror shows the same.
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "base/math3d.h"
#include "base/vec2f.h"

namespace zarvo {

class Camera3D;
class FigureHost;
class Material;
class MeshInstance3D;
class Node3D;
struct ActorRecord;
struct Match;

class Official {
  public:
    static constexpr std::string_view YELLOW = "ffe415", RED = "f81d22";
    static constexpr float CARD_W = 0.081f, CARD_H = 0.114f, CARD_T = 0.0016f;

    MeshInstance3D* card = nullptr;           // the card prop, a child of the scene, hidden unless shown
    std::shared_ptr<Material> yellow, red;    // the card's self-lit materials
    int stage = 0;                            // this frame's card: 0 none, 1 yellow, 2 red
    double elapsed = 0;                       // seconds since the current booking began; kept between bookings
    float raised = 0;                         // how far the card is raised this frame
    bool close_up = false;                    // the close-up camera applies this frame
    float side = 1;                           // side of the close-up camera: +1 the referee's left
    float cut = 0;                            // `elapsed` at which the close-up begins
    int64_t cycle = -1;                       // the match's sound_seq when side and cut were chosen
    const Match* last_game = nullptr;         // the match they were chosen for
    float extraction_amount = 0;              // how far the card is out of the pocket
    float point = 0;                          // how far the free hand points

    // Near-camera detail of the referee (fingers from the grips, shirt parameters).
    using Detail = std::function<void(ActorRecord&)>;

    // Makes the card under the host's scene node, with `yellow_lit` and `red_lit` as its
    // materials when given (the compact profile's self-lit kind), else its own self-lit
    // copies of the plain colours. Returns the card node.
    MeshInstance3D* build(FigureHost& f, std::shared_ptr<Material> yellow_lit = nullptr,
                          std::shared_ptr<Material> red_lit = nullptr);
    // One frame: moves, turns and poses the host's referee and shows and places the card.
    // `detail` runs the near-camera detail (default: the hands from the grips).
    void follow(FigureHost& f, double dt, const Detail& detail = nullptr);
    // The close-up camera, only while `close_up`.
    void camera(const FigureHost& f, Camera3D& cam) const;

    // Whether the match shows a booking this frame.
    static bool active(const Match& g);
    // Turns the referee toward pitch point `where`.
    static void point_at(ActorRecord& r, Vec2f where, double dt);
    // Players in the probe toward side s of the line from the referee to `target`.
    static int obstruction(const Match& g, const ActorRecord& r, float s, Vec2f target);
    // The card gesture of the match's booking.
    void direct(ActorRecord& a, const Match& g);
    // Places the card in the referee's right hand.
    void hold(const ActorRecord& a);
};

}  // namespace zarvo
