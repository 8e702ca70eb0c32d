// 3D node transforms, cameras and materials: what needs no GL context.
#include "engine/render/node3d.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

using namespace zarvo;

namespace {
void expect_near(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
}  // namespace

TEST(Node3D, GlobalTransformsComposeThroughPlainNodes) {
    Node root("root");
    auto* a = root.add_child(std::make_unique<Node3D>("a"));
    a->position = {1, 0, 0};
    a->rotation = Quat::axis_angle({0, 1, 0}, PI / 2);
    a->scale = {2, 2, 2};
    auto* plain = a->add_child(std::make_unique<Node>("plain"));  // not 3D: passes the transform through
    auto* b = plain->add_child(std::make_unique<Node3D>("b"));
    b->position = {0, 0, 1};
    expect_near(b->global_position(), {3, 0, 0});
    expect_near(b->global_inverse().xform(b->global_position()), {});
    EXPECT_EQ(b->parent_3d(), a);

    // Setting a global position works back through the parent's rotation and scale.
    b->set_global_position({1, 4, 0});
    expect_near(b->global_position(), {1, 4, 0});
    expect_near(b->position, {0, 2, 0});

    // look_at turns −z toward the target, keeping the node's scale.
    b->scale = {1, 3, 1};
    b->look_at({1, 4, -10});
    const Transform g = b->global_transform();
    expect_near(normalized(-g.basis.z), {0, 0, -1});
    EXPECT_NEAR(length(g.basis.y), 6, 1e-4f);
    // A target on the node itself (or not a number) leaves it turned as it was.
    b->look_at({5, 4, 0});
    for (Vec3 target : {Vec3{1, 4, 0}, Vec3{std::nanf(""), 0, 0}}) {
        b->look_at(target);
        expect_near(normalized(-b->global_transform().basis.z), {1, 0, 0});
        EXPECT_NEAR(length(b->global_transform().basis.y), 6, 1e-4f);
    }
    // Looking straight along the up vector still gives a sound basis.
    b->look_at({1, 10, 0});
    expect_near(normalized(-b->global_transform().basis.z), {0, 1, 0});
    EXPECT_NEAR(b->global_transform().basis.determinant(), 2 * 2 * 2 * 3, 1e-2f);

    a->visible = false;
    EXPECT_FALSE(b->is_visible_in_tree());
}

TEST(Camera3D, ProjectsToTheDesignCanvasAndTellsBehind) {
    Node root("root");
    auto* cam = root.add_child(std::make_unique<Camera3D>());
    cam->position = {0, 19, 16};
    cam->look_at({0, 0, 0});
    // The point looked at lands on the canvas centre.
    const Vec2f c = cam->project_to_canvas({0, 0, 0});
    EXPECT_NEAR(c.x, 640, 1e-2f);
    EXPECT_NEAR(c.y, 360, 1e-2f);
    // Up on screen is up in the world: a point above the centre is higher on the canvas.
    EXPECT_LT(cam->project_to_canvas({0, 1, 0}).y, 360);
    EXPECT_GT(cam->project_to_canvas({1, 0, 0}).x, 640);
    // A point on the top edge of the field of view lands on the canvas's top edge.
    Camera3D flat;
    flat.fov = 90;
    EXPECT_NEAR(flat.project_to_canvas({0, 5, -5}).y, 0, 1e-2f);
    // A wider viewport keeps the canvas centred, letterboxed.
    flat.viewport_width = 2560;
    flat.viewport_height = 720;
    EXPECT_NEAR(flat.project_to_canvas({0, 0, -1}).x, 640, 1e-2f);

    EXPECT_FALSE(cam->is_behind({0, 0, 0}));
    EXPECT_TRUE(cam->is_behind({0, 25, 30}));

    auto* other = root.add_child(std::make_unique<Camera3D>());
    cam->make_current();
    other->make_current();
    EXPECT_FALSE(cam->current());
    EXPECT_TRUE(other->current());
}

TEST(ShaderMaterial, ParametersHaveDefaultsConvertAndWarnOncePerName) {
    auto shader = Shader::from_source(R"(
render_mode unshaded, blend_add, depth_draw_never, cull_disabled, fog_disabled;
uniform int mowing_style = 2;
uniform bool wet = true;
uniform float lamp_height;
uniform vec2 lamp_wall = vec2(48.7, 30.2);
uniform vec3 dir = vec3(-0.17, -1.0, 0.02);
uniform color lawn_color = color(0.2, 0.5, 0.1);
uniform mat3 frame = mat3(2.0);
uniform sampler2D turf_map;
void fragment() { ALBEDO = lawn_color.rgb; }
)",
                                      "turf");
    ASSERT_TRUE(shader->error().empty()) << shader->error();
    EXPECT_EQ(shader->params().size(), 8u);
    EXPECT_TRUE(shader->has_fragment());
    EXPECT_FALSE(shader->has_vertex());
    // Defaults are stripped from the compiled text (GLSL ES has no uniform initialisers).
    EXPECT_EQ(shader->code().find("= vec2"), std::string::npos);
    EXPECT_NE(shader->code().find("uniform vec4 lawn_color;"), std::string::npos);

    ShaderMaterial m(shader);
    EXPECT_TRUE(m.unshaded && m.double_sided && !m.depth_write && !m.fog);
    EXPECT_EQ(m.blend, BlendMode::ADD);
    EXPECT_EQ(std::get<int>(m.get("mowing_style")), 2);
    EXPECT_TRUE(std::get<bool>(m.get("wet")));
    EXPECT_EQ(std::get<float>(m.get("lamp_height")), 0.0f);
    EXPECT_EQ(std::get<Vec2f>(m.get("lamp_wall")), (Vec2f{48.7f, 30.2f}));
    EXPECT_EQ(std::get<Vec3>(m.get("dir")), (Vec3{-0.17f, -1, 0.02f}));
    EXPECT_EQ(std::get<Color>(m.get("lawn_color")), (Color{0.2f, 0.5f, 0.1f, 1}));
    EXPECT_EQ(std::get<Basis>(m.get("frame")).x.x, 2.0f);
    EXPECT_FALSE(std::get<std::shared_ptr<Texture>>(m.get("turf_map")));

    m.set("mowing_style", 3.0f);  // a float for an int parameter
    m.set("wet", 0);
    m.set("lawn_color", Vec3{1, 0, 0});
    m.set("lamp_height", 12);
    EXPECT_EQ(std::get<int>(m.get("mowing_style")), 3);
    EXPECT_FALSE(std::get<bool>(m.get("wet")));
    EXPECT_EQ(std::get<Color>(m.get("lawn_color")), (Color{1, 0, 0, 1}));
    EXPECT_EQ(m.get_float("lamp_height"), 12.0f);

    EXPECT_EQ(m.warnings(), 0);
    m.set("detail_level", 2);
    m.set("detail_level", 3);
    m.set("lamp_wall", 1.0f);  // wrong kind: ignored
    m.set("lamp_height", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(m.warnings(), 3);
    EXPECT_EQ(std::get<Vec2f>(m.get("lamp_wall")), (Vec2f{48.7f, 30.2f}));
    EXPECT_EQ(m.get_float("lamp_height"), 12.0f);

    // Unknown types are reported on the shader, which then draws nothing.
    for (const char* bad :
         {"uniform quat q;", "uniform float;", "uniform float x = 1.0", "render_mode unshaded"})
        EXPECT_FALSE(Shader::from_source(bad)->error().empty()) << bad;
}

TEST(ShaderLibrary, LoadsByNameOnceAndMissesQuietly) {
    const auto dir = std::filesystem::temp_directory_path() / "zarvo_shader_library_test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "net.glsl") << "uniform float sway = 0.3;\nvoid fragment() { ALPHA = sway; }\n";
    ShaderLibrary lib(dir.string());
    auto net = lib.get("net");
    ASSERT_TRUE(net);
    EXPECT_EQ(net->name(), "net");
    EXPECT_EQ(lib.get("net"), net);
    EXPECT_FLOAT_EQ(ShaderMaterial(net).get_float("sway"), 0.3f);
    EXPECT_EQ(lib.get("missing"), nullptr);
    EXPECT_EQ(Texture::load((dir / "missing.png").string()), nullptr);
    std::filesystem::remove_all(dir);
}

TEST(MeshInstance3D, MaterialPrecedenceAndMorphWeights) {
    auto own = std::make_shared<StandardMaterial>();
    MeshSurface s = box_surface();
    s.material = own;
    s.morphs.push_back({"lift", std::vector<Vec3>(s.vertex_count()), {}});
    MeshInstance3D node;
    node.mesh = make_mesh(std::move(s));
    EXPECT_EQ(node.active_material(0), own);
    auto per_surface = std::make_shared<StandardMaterial>();
    node.set_surface_material(0, per_surface);
    EXPECT_EQ(node.active_material(0), per_surface);
    auto over = std::make_shared<StandardMaterial>();
    node.material_override = over;
    EXPECT_EQ(node.active_material(0), over);
    EXPECT_EQ(node.active_material(5), over);
    node.material_override = nullptr;
    EXPECT_EQ(node.active_material(5), nullptr);

    node.set_morph_weight(node.find_morph("lift"), 0.75f);
    EXPECT_EQ(node.morph_weight(0), 0.75f);
    node.set_morph_weight(MAX_MORPH_TARGETS, 1);  // past the limit: ignored
    node.set_morph_weight(-1, 1);
    EXPECT_EQ(node.morph_weight(MAX_MORPH_TARGETS), 0.0f);
    EXPECT_EQ(node.morph_weights().size(), 1u);
}
