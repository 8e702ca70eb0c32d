#pragma once
// The crowd and floodlight dressing of the stands: the crowd artwork on one or two
// sloping planes over the terraces, a warm seat light every 10 m along every terrace row,
// and on roofed stands (full profile) a row of additive floodlight glow panels under the
// roof's front edge. Stateless: both calls add nodes to the stand's frame node (the wall),
// in whose frame x runs along the stand, y is up and the stand lies toward −z with its
// pitch line at z = −edge; the terrace rows rise 0.58 m and step back 0.7 m a row.
#include <memory>
#include <string_view>

#include "base/color.h"
#include "engine/render/material.h"
#include "engine/render/node3d.h"

namespace zarvo {

class Field;

class Stadium {
  public:
    static constexpr std::string_view CROWD = "assets/tribuna.png";
    static constexpr std::string_view SEAT_LIGHT = "fff2ae";
    static constexpr Vec3 SEAT_BOX{0.37f, 0.048f, 0.07f};
    static constexpr Vec2f GLOW_PANEL{10, 7};

    // Crowd planes and seat lights of one stand of `rows` terrace rows (as built) facing a
    // pitch line of half-length `span` at distance `edge`; `venue` picks the tint.
    static void populate(Field& field, Node3D* wall, float span, float edge, int rows, int venue,
                         bool compact = false);
    // Floodlight glow panels spread over ±span under a roof of height `roof` whose centre
    // line is `edge` from the pitch centre.
    static void fixtures(Node3D* wall, float span, float edge, float roof);

    // The crowd's tint at a venue: by time of day, moved 8 % toward the venue's accent.
    static Color tint(int venue);
    // The glow panels' additive material (one shader for the run, a material per call).
    static std::shared_ptr<Material> glow_material();
};

}  // namespace zarvo
