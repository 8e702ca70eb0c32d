// Every renderer shader also builds, and draws, on a GLES 3.0 context of the
// software renderer (the mobile and compatibility renderers' GLSL ES 3.00).
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/render/renderer3d.h"
#include "engine/render/skinned_model.h"
#include "engine/render/texture.h"
#include "offscreen_view.h"

using namespace zarvo;

namespace {

class GlesContext : public zarvo_test::OffscreenTest {
  protected:
    void SetUp() override {
        zarvo_test::ViewOptions v;
        v.width = v.height = 64;
        v.gles = true;
        v.keep_pixels = false;
        v.renderer = false;
        v.shadow_atlas_size = 256;
        ASSERT_TRUE(open_view(v));
        ASSERT_FALSE(epoxy_is_desktop_gl());
        ASSERT_EQ(engine->window()->glsl_header().rfind("#version 300 es", 0), 0u);
    }
};

}  // namespace

TEST_F(GlesContext, EveryProgramCompilesAsGlslEs300) {
    make_renderer(RendererKind::MOBILE);
    std::string error;
    EXPECT_TRUE(renderer->compile_all_builtin(&error)) << error;
    // A user shader with both entry points and every parameter type, skinned and instanced.
    auto shader = Shader::from_source(R"(
uniform int i = 1;
uniform bool b;
uniform float f = 0.5;
uniform vec2 v2;
uniform vec3 v3;
uniform vec4 v4;
uniform color c = color(1.0, 0.5, 0.0, 1.0);
uniform mat3 m;
uniform sampler2D tex;
void vertex() { VERTEX += NORMAL * f * INSTANCE_CUSTOM.x; }
void fragment() {
    ALBEDO = c.rgb * texture(tex, UV).rgb + m * v3;
    ALPHA = b ? 0.5 : v4.a;
    EMISSION = vec3(v2, float(i)) * smoothstep(0.85, 4.8, VIEW_DEPTH);
}
)");
    ShaderMaterial mat(shader);
    EXPECT_TRUE(renderer->warm_up(mat, true, false, &error)) << error;
    EXPECT_TRUE(renderer->warm_up(mat, false, true, &error)) << error;
}

TEST_F(GlesContext, MobileAndCompatibilityRenderersDraw) {
    // The compatibility renderer has no float target, so it tone maps linearly even when ACES is asked for.
    const RendererKind kinds[] = {RendererKind::MOBILE, RendererKind::COMPATIBILITY};
    for (RendererKind kind : kinds) {
        make_renderer(kind);
        Node* root = engine->tree().set_root(std::make_unique<Node>("root"));
        auto* cam = root->add_child(std::make_unique<Camera3D>());
        cam->position = {0, 0, 3};
        cam->environment = std::make_shared<Environment>();
        if (kind == RendererKind::COMPATIBILITY) cam->environment->tonemap = ToneMap::ACES;
        auto mesh = std::make_unique<MeshInstance3D>();
        mesh->mesh = make_mesh(box_surface());
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = {0, 0.5f, 1, 1};
        m->unshaded = true;
        mesh->material_override = m;
        root->add_child(std::move(mesh));
        engine->set_scene_pass(
            [this](const ScenePass& p) { renderer->render(engine->root(), p.width, p.height); });
        engine->keep_frame_pixels(true);
        engine->step_frame(1.0 / 60);
        const uint32_t px = engine->last_frame_pixels().at(32, 32);
        EXPECT_EQ(px >> 24, 0u) << int(kind);
        EXPECT_NEAR(double((px >> 16) & 255), 128, 1) << int(kind);
        EXPECT_EQ((px >> 8) & 255, 255u) << int(kind);
        EXPECT_EQ(renderer->stats().draw_calls, 1);
        engine->set_scene_pass(nullptr);
        engine->tree().set_root(std::make_unique<Node>("empty"));
    }
}

TEST_F(GlesContext, MobileRendererLightsShadowsSkinsAndTextures) {
    // The lit path on GLSL ES: a textured ground, a box casting a shadow, an L8 texture and
    // a skinned surface, with no GL error left behind.
    RendererOptions o = renderer_options(*engine->window(), RendererKind::MOBILE);
    o.viewport.shadow_atlas_size = 1024;
    renderer = std::make_unique<Renderer3D>(o);
    Node* root = engine->tree().set_root(std::make_unique<Node>("root"));
    auto* cam = root->add_child(std::make_unique<Camera3D>());
    cam->position = {0, 6, 6};
    cam->look_at({0, 0, 0});
    cam->environment = std::make_shared<Environment>();
    auto lit = [](Color c) {
        auto m = std::make_shared<StandardMaterial>();
        m->albedo = c;
        m->albedo_texture = Texture::from_image(Image(2, 2, ImageFormat::L8, {1, 1, 1, 1}));
        return m;
    };
    auto add = [&](std::shared_ptr<Mesh> mesh, Vec3 at) {
        auto n = std::make_unique<MeshInstance3D>();
        n->mesh = std::move(mesh);
        n->material_override = lit({0.8f, 0.8f, 0.8f, 1});
        n->position = at;
        return root->add_child(std::move(n));
    };
    add(make_mesh(quad_surface({30, 30}, QuadFacing::Y)), {});
    add(make_mesh(box_surface()), {0, 1.5f, 0});
    // A skinned quad on a one-bone skeleton that lifts it 1 m, off to the side.
    auto* sk = root->add_child(std::make_unique<Skeleton3D>());
    sk->skeleton.add_bone("b", -1, Transform{{}, {0, 1, 0}});
    MeshSurface s = quad_surface({1.5f, 1.5f}, QuadFacing::Y);
    s.joints.assign(s.vertex_count(), {0, 0, 0, 0});
    s.weights.assign(s.vertex_count(), Vec4{1, 0, 0, 0});
    for (Vec3& p : s.positions) p.x += 3;
    auto* skinned = add(make_mesh(std::move(s)), {});
    skinned->set_skin(sk, {0}, {Transform{}});
    auto* sun = root->add_child(std::make_unique<DirectionalLight3D>());
    sun->rotation = Quat::axis_angle({1, 0, 0}, -PI / 2);
    sun->specular = 0;
    sun->shadow_enabled = true;
    sun->shadow_splits = 2;
    sun->shadow_max_distance = 20;
    engine->set_scene_pass(
        [this](const ScenePass& p) { renderer->render(engine->root(), p.width, p.height); });
    engine->keep_frame_pixels(true);
    engine->step_frame(1.0 / 60);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    auto grey = [&](Vec3 p) {
        const Vec2f c = cam->project_to_canvas(p);
        // The 1280 × 720 canvas fits the 64 × 64 window at 1/20, 14 pixels down.
        const uint32_t px = engine->last_frame_pixels().at(int(c.x / 20), int(14 + c.y / 20));
        return int(((px >> 24) + ((px >> 16) & 255) + ((px >> 8) & 255)) / 3);
    };
    EXPECT_NEAR(grey({-2, 0, 2}), 204, 4);  // lit ground
    EXPECT_LT(grey({0, 0, 0}), 20);         // under the box
    EXPECT_LT(grey({3, 0, 0}), 20);         // under the lifted skinned quad
    EXPECT_EQ(renderer->stats().draw_calls, 3);
    engine->set_scene_pass(nullptr);
}
