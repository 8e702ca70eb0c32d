// Crowd planes, seat lights and floodlight glow panels of the stands.
#include "scene/crowd.h"

#include <cmath>
#include <mutex>

#include "scene/field.h"
#include "club/venues.h"

namespace zarvo {

namespace {

// Soft elliptical halo, a thin band with a short row of lamp cells and a sharp horizontal
// flare, added onto whatever is behind.
constexpr const char* GLOW_SHADER = R"GLSL(
render_mode unshaded, blend_add, depth_draw_never, cull_disabled, fog_disabled;
void fragment() {
    vec2 p = UV - vec2(0.5);
    float glow = max(0.0, exp(-length(vec2(7.0 * p.x, 8.5 * p.y))) - 0.035);
    float row = 1.0 - smoothstep(0.031, 0.06, abs(p.y));
    float leds = (abs(p.x) <= 0.156 && fract(19.0 * (p.x + 0.5)) >= 0.12) ? row : 0.0;
    float streak = exp(-180.0 * abs(p.y)) * exp(-7.0 * abs(p.x));
    ALBEDO = vec3(0.63, 0.81, 1.0) * (1.23 * glow + 2.4 * leds + 0.7 * streak);
    ALPHA = 1.0;
}
)GLSL";

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

}  // namespace

// Moves the base colour 8 % of the way to the venue's accent: a channel of 1.0 with an accent of
// 0.5 gives 0.96. Night is tested before sunset and wins if both are set.
Color Stadium::tint(int venue) {
    const VenueInfo v = Venues::info(venue);
    const Color base = hex(v.night ? "f0f1ff" : (v.sunset ? "ffeada" : "dde5ff"));
    const Color accent{v.accent.r, v.accent.g, v.accent.b, 1};
    return {lerp(base.r, accent.r, 0.08f), lerp(base.g, accent.g, 0.08f), lerp(base.b, accent.b, 0.08f), 1};
}

// The shader is built once, on the first call, and the lock keeps two threads from building it
// together. Each call still returns a material of its own.
std::shared_ptr<Material> Stadium::glow_material() {
    static std::mutex lock;
    static std::shared_ptr<Shader> shader;
    std::lock_guard<std::mutex> guard(lock);
    if (!shader) shader = Shader::from_source(GLOW_SHADER, "floodlight_glow");
    return std::make_shared<ShaderMaterial>(shader);
}

// Adds tilted crowd planes and a grid of seat lights to the wall, both following the same slope.
// The wall takes ownership of the nodes; without a wall or any rows nothing is added.
void Stadium::populate(Field& field, Node3D* wall, float span, float edge, int rows, int venue, bool compact) {
    if (!wall || rows <= 0) return;
    // More than ten rows are split into two planes. Twelve rows give two tiers with a run of 6
    // rows, each rising 3.48.
    const int tiers = rows > 10 ? 2 : 1;
    const float run = float(rows) / float(tiers);
    const float rise = 0.58f * run;
    const float length = 2 * (span + float(rows) + 6);
    // One repeat of the picture covers 2.05 × run, so its proportions hold as the tiers grow. With
    // a span of 50 and 12 rows, the length is 136 and the picture repeats about 11 times.
    const float repeats = length / (2.05f * run);
    const Color tint = Stadium::tint(venue);
    std::shared_ptr<Texture> art = field.texture(CROWD);
    if (art) {
        art->linear = true;
        art->mipmaps = true;
        art->anisotropy = 8;
    }
    std::shared_ptr<Material> crowd;
    if (compact) {
        auto m = field.mobile.world(2, tint);
        if (art) m->set("artwork", art);
        m->set("panels", repeats);
        crowd = m;
    } else {
        auto m = std::make_shared<StandardMaterial>();
        m->unshaded = true;
        m->double_sided = true;
        m->albedo = tint;
        m->albedo_texture = art;
        m->uv_scale = {repeats, 1};
        crowd = m;
    }
    const float depth = 0.7f * run;
    // The slanted side of the tier's depth and rise, plus 0.24 extra so that neighbouring tiers
    // overlap. A depth of 4.2 and a rise of 3.48 give about 5.69.
    const float height = std::sqrt(depth * depth + rise * rise) + 0.24f;
    auto plane = make_mesh(quad_surface({length, height}, QuadFacing::Z));
    // The negative angle tips the top edge back towards -z, so the plane climbs by rise while it
    // recedes by depth.
    const Quat tilt = Quat::axis_angle({1, 0, 0}, -std::atan2(depth, rise));
    for (int k = 0; k < tiers; ++k) {
        // The quad is placed by its centre, hence the half step: tier 0 sits at 0.5 and tier 1 at
        // 1.5 rises.
        const float mid = float(k) + 0.5f;
        auto n = std::make_unique<MeshInstance3D>("Crowd");
        n->mesh = plane;
        n->material_override = crowd;
        n->position = {0, 1.34f + mid * rise, -edge - 3.43f - mid * depth};
        n->rotation = tilt;
        n->cast_shadow = false;
        wall->add_child(std::move(n));
    }

    std::shared_ptr<Material> lamp;
    if (compact) {
        lamp = field.mobile.world(5, hex(SEAT_LIGHT));
    } else {
        auto m = std::make_shared<StandardMaterial>();
        m->unshaded = true;
        m->albedo = hex(SEAT_LIGHT);
        lamp = m;
    }
    // One column of lights per 10 units, rounded down: a length of 136 gives 13 columns, from x =
    // -65 to 55.
    const int count = int(length / 10);
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = make_mesh(box_surface(SEAT_BOX));
    mm->set_instance_count(size_t(count) * size_t(rows));
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < rows; ++j) {
            // The steps of 0.58 up and 0.7 back per row are those used for the planes above;
            // change them together or the lights leave the slope.
            const Vec3 at{10 * (float(k) - float(count) / 2), 1.42f + 0.58f * float(j), -edge - 3.23f - 0.7f * float(j)};
            mm->set_transform(size_t(k) * size_t(rows) + size_t(j), Transform::from_trs(at, Quat{}, {1, 1, 1}));
        }
    }
    auto lights = std::make_unique<MultiMeshInstance3D>("SeatLights");
    lights->multimesh = std::move(mm);
    lights->material_override = lamp;
    lights->cast_shadow = false;
    wall->add_child(std::move(lights));
}

void Stadium::fixtures(Node3D* wall, float span, float edge, float roof) {
    if (!wall) return;
    const std::shared_ptr<Material> glow = glow_material();
    auto quad = make_mesh(quad_surface(GLOW_PANEL, QuadFacing::Z));
    const int W = int(span);
    // The end is excluded and the step is 9, so the row needn't be symmetrical: a span of 50 gives
    // 12 panels from -50 to 49. All share one mesh and one material.
    for (int x = -W; x < W; x += 9) {
        auto n = std::make_unique<MeshInstance3D>("FloodGlow");
        n->mesh = quad;
        n->material_override = glow;
        n->position = {float(x), roof - 0.9f, -edge + 5.8f};
        n->cast_shadow = false;
        wall->add_child(std::move(n));
    }
}

}  // namespace zarvo
