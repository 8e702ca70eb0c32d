#pragma once
// The sponsor's LED surfaces of the match scene: two runs of perimeter boards in front of
// every stand with the venue's nameplate between them, a balcony band along each stand's
// upper rail and, on the two end stands, a big screen on steel masts. The artwork of the
// three zones (boards, balconies, screens) is paged on a fixed schedule, and the
// establishing shot that opens a match with the cinematic intro runs in front of the big
// screen behind the goal at −w.
//
// Stand frame: x along the stand with its middle at 0, y up, the stand toward −z with its
// pitch line at z = −edge; `span` is that line's half-length.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/math3d.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/node3d.h"
#include "engine/render/texture.h"

namespace zarvo {

class Field;

class Sponsor {
  public:
    static constexpr float ASPECT = 2048.0f / 192.0f;  // width to height of one board panel
    static constexpr double OPENING = 2.45;            // seconds of the establishing shot
    static constexpr double PERIOD = 9;                // seconds a slide shows, transition included
    static constexpr double TRANSITION = 8.32;         // the slide moves on from here to PERIOD
    static constexpr int SLIDES = 4;
    static constexpr std::string_view BOARDS = "assets/teluvia-boards.png";
    static constexpr std::string_view SCREEN = "assets/teluvia-screen.png";
    // The big screen's image as designed (four 16:9 slides stacked), for when it can't be read.
    static constexpr float SCREEN_RATIO = 1024.0f / 2304.0f;
    static constexpr std::string_view PREFIX = "ZARVO FC     /     ";
    // Zones: 0 perimeter boards, 1 balcony bands, 2 big screens.
    static constexpr std::array<double, 3> TIME_OFFSET = {0, 3, 1.5};
    static constexpr std::array<int, 3> SLIDE_OFFSET = {0, 2, 1};

    // Dresses one stand of `rows` terrace rows; `end` for the two stands behind the goals.
    void stand(Field& field, Node3D* wall, float span, float edge, int rows, bool end);
    // Pages every zone's artwork for presentation time `seconds`; writes only on change.
    void update(double seconds);
    // Places and aims `camera` `time` seconds into the establishing shot (held after
    // OPENING). Leaves it alone while no big screen stands.
    void establishing(Camera3D& camera, double time) const;
    // One LED surface of `count` panels, `size` (width, height), centred at `at`, facing the pitch.
    MeshInstance3D* display(Field& field, Node3D* wall, Vec3 at, Vec2f size, int zone, int count);

    // Per zone: panel count → the zone's material of that count.
    std::array<std::map<int, std::shared_ptr<ShaderMaterial>>, 3> groups;
    std::array<double, 3> slide{-1, -1, -1};  // last value written per zone
    int round_id = 0;                         // sponsor rotation of the match, 0..11
    Vec3 screen_center;                       // face of the big screen behind the goal at −w
    float screen_height = 0;
    bool compact = false;
    std::shared_ptr<Texture> venue_letters;  // compact nameplate lettering, shared by the stands
    int writes = 0;                          // "slide" writes so far, one per material

  private:
    void nameplate(Field& field, Node3D* wall, float gap, float edge);
};

}  // namespace zarvo
