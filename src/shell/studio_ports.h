#pragma once
// The one-footballer studio view as the kit viewer and the player studio drive it: a
// narrow interface over the scene's studio, so that the screens run (and are tested)
// without it. The application root hands the screens an adapter over the real scene;
// tests hand them a recording double.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "base/math3d.h"
#include "club/career.h"
#include "figures/identity.h"

namespace zarvo {

class Node;
struct Match;

// What a new studio view is given before it is built.
struct StudioSetup {
    std::map<int64_t, AppearancePrefs> appearances;  // the career's choices
    int quality = 2;                                 // graphics level 0..3
};

// One studio view (one per figure shown). Destroying it removes the scene from the tree.
class StudioField {
  public:
    virtual ~StudioField() = default;
    // The scene node, the root's current `field`.
    virtual Node* node() = 0;
    // Builds the view around `m` (which outlives the view): its camera, backdrop, lights
    // and one figure for person `id` in kit colour `kit` (six hex digits) with shirt
    // number `number`; "ffcd1b" gives keeper gloves.
    virtual void build(const Match& m, const std::string& kit, int64_t id, int number) = 0;
    // Dresses the figure in `team`'s kit `variant` with the player's surname and `number`.
    virtual void dress(int team, int variant, bool keeper, const PlayerRecord& player, int number) = 0;
    // One frame: camera easing, celebration preview, mood, idle pose, turn.
    virtual void tick(double dt) = 0;
    // The facing the figure turns to (radians); `at_once` turns it there now.
    virtual void turn_to(double yaw, bool at_once) = 0;
    virtual double yaw_target() const = 0;
    // Facial mood 0..4 shown when no celebration runs.
    virtual int mood() const = 0;
    virtual void set_mood(int mood) = 0;
    // The close framing.
    virtual bool zoom() const = 0;
    virtual void set_zoom(bool on) = 0;
    // The goal-celebration preview: whether it runs, the style last previewed (0 before
    // the first, then 1..8), start or move on, stop; and the running style's name.
    virtual bool fest() const = 0;
    virtual int preview_index() const = 0;
    virtual void preview_goal() = 0;
    virtual void stop_preview() = 0;
    virtual std::string celebration() const = 0;
    // The appearance last applied to the figure, none before the figure exists.
    virtual std::optional<AppearanceProfile> profile() const = 0;
    // Shows `p` on the figure in place (the hair model stays).
    virtual void apply_appearance(const AppearanceProfile& p) = 0;
    // The figure's height scale (1 without a figure).
    virtual double height_scale() const = 0;
    // Places the camera: vertical field of view in degrees, position and aim, in the
    // studio's metres with the figure standing at the origin.
    virtual void place_camera(float fov, Vec3 eye, Vec3 target) = 0;
    virtual void set_visible(bool shown) = 0;
};

}  // namespace zarvo
