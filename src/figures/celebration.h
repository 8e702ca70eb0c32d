#pragma once
// The goal celebration: during the goal pause the scorer coasts to a stop, turns to a
// chosen facing and performs one of eight solo styles; his two nearest team-mates run in
// and embrace him, one at each side; the other team-mates cheer with one arm, the
// opponents hang their heads, and the huddle closes with one of four club endings. Pure
// presentation: it reads the Match and writes only the figures' placement, facing, eye aim
// and pose. It draws no random numbers, so the same Match state and clock always give the
// same celebration (live, on the online mirror and in replays).
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/math3d.h"
#include "base/vec2f.h"
#include "figures/arm_solver.h"

namespace zarvo {

struct ActorRecord;
struct Match;
struct PlayerState;

// One player's run-in during a celebration (pitch metres and celebration seconds).
struct CelebrationPath {
    Vec2f drift;           // coasting displacement from his velocity at the goal
    Vec2f run;             // from the end of the drift to the end point of the path
    int rank = -1;         // 0 or 1 for the first or second buddy, −1 for everyone else
    float side = 0;        // +1 a buddy at the scorer's left, −1 at his right, else 0
    float delay = 0.09f;   // when the run begins
    float arrival = 1.12f; // when the run ends
    Vec2f arc;             // bulge of the run, added in full at mid-run
};

class Celebration {
  public:
    // Solo styles.
    static constexpr int FISTS = 0, WINGS = 1, SKY = 2, BADGE = 3, CROWD = 4, DANCE = 5, LEAP = 6, BOW = 7;
    // Group endings.
    static constexpr int SWAY = 0, CHANT = 1, SALUTE = 2, HEART = 3;
    static constexpr std::array<std::string_view, 8> LABELS = {
        "Doble puño", "El avión", "Al cielo", "El escudo", "La hinchada", "Pasos de baile", "Salto de alegría",
        "Arco y flecha"};
    // Style and ending of each club, by team id modulo 16.
    static constexpr std::array<std::array<int, 2>, 16> CLUBS = {{{DANCE, SWAY},
                                                                  {SKY, SALUTE},
                                                                  {LEAP, CHANT},
                                                                  {CROWD, HEART},
                                                                  {WINGS, SALUTE},
                                                                  {BOW, CHANT},
                                                                  {BADGE, SWAY},
                                                                  {FISTS, HEART},
                                                                  {CROWD, CHANT},
                                                                  {WINGS, SWAY},
                                                                  {DANCE, HEART},
                                                                  {FISTS, SALUTE},
                                                                  {SKY, SWAY},
                                                                  {LEAP, HEART},
                                                                  {BOW, SALUTE},
                                                                  {BADGE, CHANT}}};

    int scorer = -1;      // the celebrating player; −1 while none runs
    int team = -1;        // the scoring side
    float time = 0;       // seconds since the goal pause began, smoothed
    int style = 0;        // the scorer's solo style
    int ending = 0;       // the scoring club's group ending
    float strong = 1;     // +1 the scorer leads with his left arm, −1 with his right
    float tempo = 1;      // speed of the scorer's solo gestures
    std::vector<int> buddies;                   // at most two, nearest first
    std::vector<CelebrationPath> trajectories;  // one per player index
    float goal_yaw = 0;    // the scorer's final facing
    float camera_yaw = 0;  // goal_yaw − 0.28, the goal camera's base yaw
    float huddle_at = 0;   // when the huddle forms

    // ---- Choreography ----
    // First step of every frame update: starts a celebration in the first frame of a goal
    // pause, ends it when the pause is over, and runs the clock.
    void advance(const Match& g, double dt);
    // Chooses scorer, style, buddies and every path (advance only).
    void start(const Match& g);
    // Style, ending, leading arm and tempo for person `identity` of club `club_id` scoring
    // his `ordinal`-th goal (1 or more).
    void select_style(int64_t identity, int club_id, int ordinal);
    // Places and turns figure `a` (player i, state p) along its path; returns the speed
    // for the locomotion pose, which reads the turn from the root. A player without a path
    // is left to the Match.
    float move_actor(ActorRecord& a, const PlayerState& p, int i, double dt) const;
    // Eye aim of player i (x toward his left, y up).
    Vec2f gaze(int i) const;
    static float pulse(float t, float start_at, float peak, float end);
    float solo_time() const { return time * tempo; }
    float group_time() const;
    // Height of the LEAP hop, metres (0 for every other style).
    float jump_height() const;

    // ---- Body layers, over each figure's locomotion pose ----
    // The common layer of player i of `side`; the scorer's style accents.
    void perform(ActorRecord& a, int i, int side) const;
    // Once per frame after every perform: the scorer's style arms and the hugs.
    void embrace(std::vector<ActorRecord>& actors) const;
    // A one-arm cheer: arm s, clock t, variant 0..2, weight.
    void cheer(ActorRecord& a, float s, float t, int variant, float weight) const;
    void accent_body(ActorRecord& a) const;
    void signature(ActorRecord& a, float s, float weight) const;
    void wrap_pair(ActorRecord& hero, ActorRecord& mate, const CelebrationPath& path, float t, float receive) const;
    void club_gesture(ActorRecord& mate, const CelebrationPath& path) const;
    // World transform of a figure's chest bone.
    static Transform chest(const ActorRecord& a);
    // The arm solver (see arm_solver.h).
    static void arm(ActorRecord& a, float s, Vec3 wrist, Vec3 pole, Vec3 clavicle, float mix, float grip,
                    float roll, float curl, Vec3 palm_normal = {}, float contact = 0) {
        zarvo::arm(a, s, wrist, pole, clavicle, mix, grip, roll, curl, palm_normal, contact);
    }

    // The rank of player i among the buddies, −1 when he is none.
    int rank_of(int i) const;

  private:
    const CelebrationPath* path_of(int i) const;
    float goal_length_ = 6.65f;
};

}  // namespace zarvo
