// Sponsor boards, nameplates, balcony bands, big screens, their paging and the
// establishing shot.
#include "scene/sponsor.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "engine/render/label3d.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "club/venues.h"

namespace zarvo {

namespace {

constexpr std::array<std::string_view, 3> ZONE_NAMES = {"PerimeterLeft", "Balcony", "Jumbotron"};
constexpr std::string_view BACKING = "0b1828";
constexpr std::string_view STEEL = "34495b";

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

// Smooth ramp from 0 at e0 to 1 at e1, with no slope at either end, so a slide starts and stops
// gently. step(8.32, 9, 8.66) has t = 0.5 and gives 0.5. The early returns also keep equal edges
// from dividing by zero.
float step(double e0, double e1, double x) {
    if (x <= e0) return 0;
    if (x >= e1) return 1;
    const double t = (x - e0) / (e1 - e0);
    return float(t * t * (3 - 2 * t));
}

}  // namespace

// Surfaces of one zone with the same panel count share a material, so update pages them all with
// one write. The first call for a pair creates the material. `compact` must already be set, since
// it decides which kind is made.
MeshInstance3D* Sponsor::display(Field& field, Node3D* wall, Vec3 at, Vec2f size, int zone, int count) {
    auto& material = groups[size_t(zone)][count];
    if (!material) {
        auto art = field.texture(zone == 2 ? SCREEN : BOARDS);
        if (compact) {
            // Without its picture a surface stays a dark, unlit panel.
            material = field.mobile.world(3, art ? Color{1, 1, 1, 1} : hex(BACKING));
        } else {
            auto shader = field.mobile.shaders()->get("teluvia");
            if (!shader) field.fail("assets/shaders/teluvia.glsl");
            material = std::make_shared<ShaderMaterial>(shader);
            material->set("has_artwork", art != nullptr);
        }
        if (art) material->set("artwork", art);
        material->set("panels", float(count));
        // update skips a value it has already written, so a material made later has to pick up the
        // current slide here. A value of −1 means nothing has been written yet.
        if (slide[size_t(zone)] >= 0) material->set("slide", float(slide[size_t(zone)]));
    }
    std::string name(ZONE_NAMES[size_t(zone)]);
    if (zone == 0 && at.x >= 0) name = "PerimeterRight";
    auto n = std::make_unique<MeshInstance3D>(name);
    n->mesh = make_mesh(quad_surface(size, QuadFacing::Z));
    n->material_override = material;
    n->position = at;
    n->cast_shadow = false;
    return wall->add_child(std::move(n));
}

void Sponsor::nameplate(Field& field, Node3D* wall, float gap, float edge) {
    const std::string title = upper_es(Venues::NAMES[size_t(std::clamp(field.venue, 0, Venues::COUNT - 1))]);
    const Vec3 at{0, 0.52f, -edge - 2.84f};
    if (!compact) {
        const std::string text = gap >= 16 ? std::string(PREFIX) + title : title;
        auto label = std::make_unique<Label3D>("Nameplate");
        label->set_fonts(field.fonts);
        label->set_font_size(42);
        // Allows 30 font pixels a character, so a long text shrinks to fit the gap: 20 characters
        // in a gap of 8 give 8 / 600 = 0.0133, just under the 0.014 limit. The floor of 1 keeps an
        // empty text from dividing by zero.
        label->set_pixel_size(std::min(0.014f, gap / (30 * float(std::max<size_t>(1, utf8_length(text))))));
        label->set_color(hex(Field::LIME));
        label->set_text(text);
        label->position = at;
        label->cast_shadow = false;
        wall->add_child(std::move(label));
        return;
    }
    if (!venue_letters) venue_letters = Strips::pen({title, ""});
    // Twelve letters give 4.32, while eight would give 2.88 and are raised to 3.3. The gap has the
    // last word, so the plate can't run into the boards.
    const float width =
        std::min(gap - 0.1f, std::clamp(0.36f * float(utf8_length(title)), 3.3f, 6.8f));
    auto material = field.mobile.world(6, hex(Field::LIME));
    if (venue_letters) material->set("artwork", venue_letters);
    auto n = std::make_unique<MeshInstance3D>("Nameplate");
    n->mesh = make_mesh(quad_surface({width, 0.69f}, QuadFacing::Z));
    n->material_override = material;
    n->position = at;
    n->cast_shadow = false;
    wall->add_child(std::move(n));
}

void Sponsor::stand(Field& field, Node3D* wall, float span, float edge, int rows, bool end) {
    if (!wall) return;
    // Set before the first surface is made, because display and nameplate both choose their
    // materials by it.
    compact = field.compact;
    const float width = 2 * span + 6;
    const float fr = float(rows);

    // Perimeter boards: two runs reaching the stand's ends with the nameplate's gap between.
    const int count = std::max(1, int((width - 12) / 20.6f));
    const float run = std::min(10.3f * float(count), (width - 8) / 2);
    const float gap = width - 2 * run;
    for (float side : {-1.0f, 1.0f})
        display(field, wall, {side * (width - run) / 2, 0.493f, -edge - 2.87f}, {run, run / float(count) / ASPECT}, 0,
                count);
    nameplate(field, wall, gap, edge);

    // Balcony band along the upper rail, on its dark backing.
    const Vec3 rail{0, 1.34f + 0.29f * fr, -edge - 3.43f - 0.35f * fr + 1.03f};
    const float height = rows > 5 ? 1.16f : 0.73f;
    // Only whole panels are used, over at most 84% of the width, so the artwork keeps its shape.
    // With a width of 111 and a height of 1.16 a panel is 12.37 wide, so seven fit and the band is
    // 86.6 long. A very short stand still gets one.
    const int units = std::max(1, int(0.84f * width / (ASPECT * height)));
    const float length = float(units) * height * ASPECT;
    field.piece(wall, rail, {length + 0.2f, height + 0.18f, 0.16f}, BACKING)->set_name("BalconyBacking");
    // The backing is 0.16 thick, so its front lies at 0.08. The band sits 0.015 before it, which
    // keeps the two faces from flickering through each other.
    display(field, wall, rail + Vec3{0, 0, 0.095f}, {length, height}, 1, units);
    if (!end) return;

    // The big screen on its masts, sized by its picture.
    const float s = std::clamp(0.245f * fr, 2.5f, 5.2f);
    float ratio = SCREEN_RATIO;
    if (auto art = field.texture(SCREEN); art && art->width() > 0 && art->height() > 0)
        ratio = float(art->width()) / float(art->height());
    // The picture holds four slides stacked, so one slide is four times as wide for its height as
    // the whole image. The designed 1024 by 2304 gives 16:9, and a screen 2.94 high becomes 5.23
    // wide.
    const float sw = s * 4 * ratio;
    const Vec3 c = rail + Vec3{0, s / 2 + height / 2 + 0.65f, 0.38f};
    const float top = rows > 5 ? 0.58f * fr + 2.84f : c.y;
    const float foot = rail.y + height / 2 + 0.05f;
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 mount{side * 0.405f * sw, 0, c.z - 0.41f};
        field.piece(wall, mount + Vec3{0, (top + foot) / 2, 0}, {0.2f, top - foot, 0.23f}, STEEL)->set_name("Mast");
        if (rows > 5) {
            // The beam runs back from the mast to z = −(edge + rows + 2), the depth at which
            // Field::stand centres its roof.
            const float reach = mount.z + edge + fr + 2;
            field.piece(wall, mount + Vec3{0, top - 0.05f, -reach / 2}, {0.2f, 0.29f, reach}, STEEL)->set_name("Beam");
        }
        // Here `side` means below and above: the same loop that places the two masts adds one trim
        // bar under the screen and one over it.
        field.piece(wall, c + Vec3{0, side * (s / 2 + 0.16f), 0.04f}, {sw + 0.44f, 0.08f, 0.55f}, STEEL);
    }
    field.piece(wall, c, {sw + 0.35f, s + 0.32f, 0.46f}, BACKING)->set_name("ScreenHousing");
    MeshInstance3D* screen = display(field, wall, c + Vec3{0, 0, 0.24f}, {sw, s}, 2, 1);
    const Transform g = screen->global_transform();
    // Only the stand whose local z points along world +x, the one behind the goal at −w, gives the
    // establishing shot its screen. The screen is already a child of the wall, so its global
    // transform includes the stand's turn.
    if (normalized(wall->global_transform().basis.z).x > 0.9f) {
        screen_center = g.origin;
        screen_height = s;
    }
}

void Sponsor::update(double seconds) {
    if (!std::isfinite(seconds)) return;
    for (size_t z = 0; z < 3; ++z) {
        const double elapsed = std::max(0.0, seconds + TIME_OFFSET[z]);
        const long period = long(std::floor(elapsed / PERIOD));
        // Adding SLIDES before the second remainder keeps the index in 0..3 even for a negative
        // sum. For round 0, the balcony zone at 5.66 s has elapsed 8.66, index 2 and a ramp of
        // 0.5, so it writes 2.5. From the last slide the value climbs from 3 towards 4, then
        // starts at 0 with the next period.
        const long index = ((long(round_id) + SLIDE_OFFSET[z] + period) % SLIDES + SLIDES) % SLIDES;
        const double value = double(index) + step(TRANSITION, PERIOD, std::fmod(elapsed, PERIOD));
        if (value == slide[z]) continue;
        slide[z] = value;
        for (auto& [panels, material] : groups[z]) {
            material->set("slide", float(value));
            ++writes;
        }
    }
}

void Sponsor::establishing(Camera3D& camera, double time) const {
    const float s = screen_height;
    if (s <= 0) return;
    const float u = float(std::clamp(time / OPENING, 0.0, 1.0));
    // All distances scale with the screen's height, so the framing is the same for every screen
    // size. The camera draws back from 2.58 to 4.42 heights, sinks from 0.32 to 0.98 below the
    // centre and slides from 1.28 on one side to 0.40 on the other.
    const Vec3 at = screen_center + Vec3{(2.58f + 1.84f * u) * s, -(0.32f + 0.66f * u) * s, (1.28f - 1.68f * u) * s};
    camera.set_global_position(at);
    camera.look_at(screen_center - Vec3{0, (0.17f + 0.61f * u) * s, 0});
}

}  // namespace zarvo
