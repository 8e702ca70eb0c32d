// The 3D pass, offscreen, checked with pixel probes.
#include "engine/render/renderer3d.h"

#include "engine/canvas/canvas.h"

#include "engine/render/gpu_resources.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

using namespace render_test;

namespace {
std::shared_ptr<Mesh> unit_box() {
    return make_mesh(box_surface());
}
}  // namespace

TEST_F(RenderFixture, UnlitBoxesShowTheirColoursAndAreCounted) {
    camera->position = {0, 0, 6};
    env->background = {0, 0, 0, 1};
    const auto box = unit_box();
    const Color colors[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, Color::hex("0b1932")};
    for (int i = 0; i < 3; ++i) add_mesh(box, plain(colors[i], true), {float(i - 1) * 2.0f, 0, 0});
    draw();
    for (int i = 0; i < 3; ++i) {
        const Rgb c = at_point({float(i - 1) * 2.0f, 0, 0.5f});
        EXPECT_NEAR(c.r, colors[i].r * 255, 1) << i;
        EXPECT_NEAR(c.g, colors[i].g * 255, 1) << i;
        EXPECT_NEAR(c.b, colors[i].b * 255, 1) << i;
    }
    const Rgb bg = at(1, 1);
    EXPECT_EQ(bg.r + bg.g + bg.b, 0);
    EXPECT_EQ(renderer->stats().draw_calls, 3);
    EXPECT_EQ(renderer->stats().triangles, 36);

    // A camera under a hidden node is still the one looked through (this one faces away).
    auto* rig = add(std::make_unique<Node3D>("rig"));
    rig->visible = false;
    auto* cam2 = add(std::make_unique<Camera3D>(), rig);
    cam2->position = {0, 0, -6};
    cam2->environment = env;
    cam2->make_current();
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 0);
    camera->make_current();

    // A box behind the camera is culled, not drawn.
    add_mesh(box, plain({1, 1, 1, 1}, true), {0, 0, 12});
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 3);
    EXPECT_EQ(renderer->stats().culled, 1);
}

TEST_F(RenderFixture, LambertLightingScalesWithEnergyAndAngle) {
    camera->position = {0, 0, 3};
    auto quad = make_mesh(quad_surface({4, 4}));
    add_mesh(quad, plain({0.8f, 0.8f, 0.8f, 1}), {});
    auto* light = add(std::make_unique<DirectionalLight3D>());
    light->specular = 0;
    // 60° from the plane's normal: the Lambert factor is one half.
    light->rotation = Quat::axis_angle({0, 1, 0}, PI / 3);
    for (float energy : {0.5f, 1.0f, 2.0f}) {
        light->energy = energy;
        draw();
        EXPECT_NEAR(grey_at({0, 0, 0}), srgb8(to_linear(0.8f) * 0.5f * energy), 3) << energy;
    }
    // Ambient light adds albedo × ambient colour × energy.
    light->visible = false;
    env->ambient = {0.5f, 0.5f, 0.5f, 1};
    env->ambient_energy = 0.5f;
    draw();
    EXPECT_NEAR(grey_at({0, 0, 0}), srgb8(to_linear(0.8f) * to_linear(0.5f) * 0.5f), 3);
}

TEST_F(RenderFixture, LightCullMaskLightsOnlyItsLayer) {
    camera->position = {0, 0, 6};
    auto quad = make_mesh(quad_surface({1.5f, 1.5f}));
    auto* a = add_mesh(quad, plain({1, 1, 1, 1}), {-1, 0, 0});
    auto* b = add_mesh(quad, plain({1, 1, 1, 1}), {1, 0, 0});
    a->layers = 1;
    b->layers = 2;
    auto* light = add(std::make_unique<DirectionalLight3D>());
    light->specular = 0;
    light->energy = 0.9f;
    light->cull_mask = 2;
    draw();
    EXPECT_LT(grey_at({-1, 0, 0}), 3);
    EXPECT_NEAR(grey_at({1, 0, 0}), srgb8(0.9f), 3);
    // The camera's own mask hides the second layer.
    camera->cull_mask = 1;
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 1);
}

class ShadowSplits : public RenderFixture, public ::testing::WithParamInterface<int> {};

TEST_P(ShadowSplits, CastingBoxDarkensThePlaneAndANonCasterDoesNot) {
    camera->position = {0, 6, 6};
    camera->look_at({0, 0, 0});
    auto ground = make_mesh(quad_surface({30, 30}, QuadFacing::Y));
    add_mesh(ground, plain({0.8f, 0.8f, 0.8f, 1}), {});
    auto box = unit_box();
    add_mesh(box, plain({0.8f, 0.8f, 0.8f, 1}), {-1.5f, 1.5f, 0});
    auto* ghost = add_mesh(box, plain({0.8f, 0.8f, 0.8f, 1}), {1.5f, 1.5f, 0});
    ghost->cast_shadow = false;
    auto* sun = add_overhead_sun(20);
    sun->shadow_splits = GetParam();
    draw();
    const int lit = grey_at({0, 0, 2});
    EXPECT_NEAR(lit, srgb8(to_linear(0.8f)), 4);
    const int dark = grey_at({-1.5f, 0, 0});
    EXPECT_LT(dark, 20);                         // under the caster
    EXPECT_NEAR(grey_at({1.5f, 0, 0}), lit, 4);  // under the non-caster
    EXPECT_GT(renderer->stats().shadow_draw_calls, 0);

    // Half opacity lands halfway between the shadow and the light.
    sun->shadow_opacity = 0.5f;
    draw();
    EXPECT_NEAR(grey_at({-1.5f, 0, 0}), srgb8((to_linear(lit / 255.0f) + to_linear(dark / 255.0f)) / 2), 3);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwo, ShadowSplits, ::testing::Values(1, 2));

TEST_F(RenderFixture, ShadowFollowsAShaderThatMovesVerticesByItsParameters) {
    camera->position = {0, 6, 6};
    camera->look_at({0, 0, 0});
    add_mesh(make_mesh(quad_surface({30, 30}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    auto mover = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
uniform float shift = 0.0;
void vertex() { VERTEX.x += shift; }
)"));
    mover->set("shift", 3.0f);
    add_mesh(make_mesh(box_surface()), mover, {-1.5f, 1.5f, 0});
    add_overhead_sun(20);
    draw();
    EXPECT_LT(grey_at({1.5f, 0, 0}), 20);         // under the box where the shader put it
    EXPECT_NEAR(grey_at({-1.5f, 0, 0}), 204, 4);  // nothing left where the mesh itself is
}

TEST_F(RenderFixture, ShadowsFromTheFarSplitReachBeyondTheNearOne) {
    camera->position = {0, 12, 0};
    camera->look_at({0, 0, -30});
    add_mesh(make_mesh(quad_surface({200, 200}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    add_mesh(make_mesh(box_surface({3, 1, 3})), plain({0.8f, 0.8f, 0.8f, 1}), {0, 6, -30});
    auto* sun = add_overhead_sun(60);
    sun->shadow_splits = 2;
    sun->shadow_split = 0.2f;  // the near split ends at 12 m, the box's shadow lies at 30 m
    draw();
    EXPECT_LT(grey_at({0, 0, -30}), 40);
    EXPECT_GT(grey_at({4, 0, -30}), 180);
}

// Under a slanted sun a box behind the camera still shades what the camera sees; one
// beside the view, whose shadow no visible surface can read, is left out of the map.
TEST_F(RenderFixture, ShadowCastersAreThoseWhoseShadowCanBeSeen) {
    camera->position = {0, 6, 6};
    camera->look_at({0, 0, 0});
    add_mesh(make_mesh(quad_surface({200, 200}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    add_mesh(unit_box(), plain({0.8f, 0.8f, 0.8f, 1}), {0, 9, 9});  // behind the camera
    auto* sun = add(std::make_unique<DirectionalLight3D>());
    sun->rotation = Quat::axis_angle({1, 0, 0}, -PI / 4);  // down and away from the camera
    sun->specular = 0;
    sun->shadow_enabled = true;
    sun->shadow_max_distance = 20;
    draw();
    save_png("shadow_from_behind");
    EXPECT_LT(grey_at({0, 0, 0}), 40);  // the shadow of the box behind the camera
    EXPECT_GT(grey_at({1.5f, 0, 0}), 120);
    const int casters = renderer->stats().shadow_draw_calls;
    add_mesh(unit_box(), plain({0.8f, 0.8f, 0.8f, 1}), {28, 1, 0});  // inside the map's square, beside the view
    draw();
    EXPECT_EQ(renderer->stats().shadow_draw_calls, casters);
    EXPECT_LT(grey_at({0, 0, 0}), 40);
}

// Only the drawn surfaces read the map: seen from high above, the near split's slice of the
// view holds none of them and draws no caster; the far one still shades the ground.
TEST_F(RenderFixture, ASplitWhoseSliceHoldsNothingDrawnDrawsNoCaster) {
    camera->position = {0, 14, 1.4f};
    camera->look_at({0, 0, 0});
    add_mesh(make_mesh(quad_surface({20, 20}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    add_mesh(make_mesh(box_surface({3, 1, 3})), plain({0.8f, 0.8f, 0.8f, 1}), {0, 3, 0});
    auto* sun = add(std::make_unique<DirectionalLight3D>());
    sun->rotation = Quat::axis_angle({1, 0, 0}, -PI / 2 + 0.8f);  // down and away from the camera
    sun->specular = 0;
    sun->shadow_enabled = true;
    sun->shadow_splits = 2;
    sun->shadow_max_distance = 30;
    sun->shadow_split = 0.2f;  // the near split ends 6 m from the camera, the box's top lies 10 m from it
    sun->shadow_bias = 0.2f;
    draw();
    save_png("split_without_receivers");
    EXPECT_EQ(renderer->stats().shadow_draw_calls, 2);  // the ground and the box, in the far split alone
    EXPECT_LT(grey_at({0, 0, -3.5f}), 40);  // the box's shadow beyond it
    EXPECT_GT(grey_at({4, 0, 4}), 120);
}

TEST_F(RenderFixture, FogTurnsFarSurfacesTowardTheFogColour) {
    camera->position = {0, 0, 0};
    env->fog_enabled = true;
    env->fog_color = {0, 0, 1, 1};
    env->fog_density = 0.05f;
    env->fog_sky_affect = 1;
    auto box = unit_box();
    add_mesh(make_mesh(box_surface({40, 40, 1})), plain({1, 1, 1, 1}, true), {0, 0, -100});
    add_mesh(box, plain({1, 1, 1, 1}, true), {0.5f, -1, -3});
    auto no_fog = plain({1, 1, 1, 1}, true);
    no_fog->fog = false;
    add_mesh(box, no_fog, {-0.5f, -1, -3});
    draw();
    const Rgb far = at_point({0, 10, -99.5f});
    EXPECT_NEAR(far.r, srgb8(std::exp(-0.05f * 99.5f)), 3);
    EXPECT_GT(far.b, 250);
    // At 2.5 m, e^(−0.125) of the white remains.
    const Rgb near = at_point({0.7f, -1, -2.5f});
    EXPECT_NEAR(near.r, srgb8(std::exp(-0.05f * 2.55f)), 4);
    const Rgb clear = at_point({-0.7f, -1, -2.5f});
    EXPECT_EQ(clear.r, 255);
    // The sky takes the fog colour as far as sky_affect says.
    env->fog_sky_affect = 0.5f;
    env->background = {1, 0, 0, 1};
    draw();
    const Rgb sky = at(1, 1);
    EXPECT_NEAR(sky.r, 128, 2);
    EXPECT_NEAR(sky.b, 128, 2);
}

TEST_F(RenderFixture, VisibilityRangeHidesBeyondItsEnd) {
    camera->position = {0, 0, 0};
    auto* near_box = add_mesh(unit_box(), plain({1, 1, 1, 1}, true), {0, 0, -10});
    near_box->visibility_end = 20;
    draw();
    EXPECT_EQ(grey_at({0, 0, -9.5f}), 255);
    near_box->position = {0, 0, -30};
    draw();
    EXPECT_EQ(grey_at({0, 0, -29.5f}), 0);
    EXPECT_EQ(renderer->stats().draw_calls, 0);
    // And before its begin.
    near_box->visibility_end = 0;
    near_box->visibility_begin = 40;
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 0);
}

TEST_F(RenderFixture, ShaderParameterMovesTheProbe) {
    camera->position = {0, 0, 3};
    auto shader = Shader::from_source(R"(
render_mode unshaded;
uniform color tint = color(1.0, 0.0, 0.0, 1.0);
uniform float strength = 1.0;
uniform sampler2D pattern;
void fragment() {
    ALBEDO = tint.rgb * strength * texture(pattern, UV).rgb;
}
)",
                                      "tint");
    auto mat = std::make_shared<ShaderMaterial>(shader);
    add_mesh(make_mesh(quad_surface({2, 2})), mat, {});
    draw();
    Rgb c = at_point({0, 0, 0});
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    mat->set("tint", Color{0, 1, 0, 1});
    mat->set("strength", 0.5f);
    draw();
    c = at_point({0, 0, 0});
    EXPECT_EQ(c.r, 0);
    EXPECT_NEAR(c.g, srgb8(0.5f), 1);
    // A texture bound to the sampler parameter (one channel: data, read as stored).
    auto tex = Texture::from_image(Image(2, 2, ImageFormat::L8, {0.5f, 0, 0, 1}));
    mat->set("pattern", tex);
    draw();
    EXPECT_NEAR(at_point({0, 0, 0}).g, srgb8(0.25f), 2);
}

TEST_F(RenderFixture, BrokenShaderDrawsNothingAndSaysWhy) {
    camera->position = {0, 0, 3};
    auto mat =
        std::make_shared<ShaderMaterial>(Shader::from_source("void fragment() { ALBEDO = nope; }", "broken"));
    add_mesh(make_mesh(quad_surface({2, 2})), mat, {});
    draw();
    EXPECT_EQ(grey_at({0, 0, 0}), 0);
    EXPECT_FALSE(mat->shader()->error().empty());
    std::string error;
    EXPECT_FALSE(renderer->warm_up(*mat, false, false, &error));
    EXPECT_NE(error.find("nope"), std::string::npos) << error;
    // A material whose shader file was missing draws nothing either.
    auto orphan = std::make_shared<ShaderMaterial>(nullptr);
    orphan->set("tint", Color{1, 1, 1, 1});
    add_mesh(make_mesh(quad_surface({2, 2})), orphan, {0, 0, 0.1f});
    draw();
    EXPECT_EQ(grey_at({0, 0, 0}), 0);
    EXPECT_FALSE(renderer->warm_up(*orphan, false, false));
}

TEST_F(RenderFixture, InstancedBatchDrawsManyBoxesInOneCall) {
    camera->position = {0, 0, 30};
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = unit_box();
    mm->use_colors = true;
    mm->set_instance_count(270);
    for (int i = 0; i < 270; ++i) {
        const int x = i % 18, y = i / 18;  // 18 × 15 grid
        Transform t;
        t.basis = Basis::from_scale({0.8f, 0.8f, 0.8f});
        t.origin = {float(x - 9) * 1.5f + 0.75f, float(y - 7) * 1.5f, 0};
        mm->set_transform(i, t);
        mm->set_color(i, x < 9 ? Color{1, 0, 0, 1} : Color{0, 0, 1, 1});
    }
    auto node = std::make_unique<MultiMeshInstance3D>();
    node->multimesh = mm;
    node->material_override = plain({1, 1, 1, 1}, true);
    add(std::move(node));
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    EXPECT_EQ(renderer->stats().instances, 270);
    EXPECT_EQ(renderer->stats().triangles, 270 * 12);
    const Rgb left = at_point({-6.75f, 0, 0.4f}), right = at_point({6.75f, 0, 0.4f});
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(right.b, 255);
    EXPECT_EQ(right.r, 0);
    // Fewer visible instances draw fewer.
    mm->visible_instance_count = 9;
    draw();
    EXPECT_EQ(renderer->stats().instances, 9);
}

TEST_F(RenderFixture, InstanceCustomDataReachesShaders) {
    camera->position = {0, 0, 6};
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = unit_box();
    mm->use_custom_data = true;
    mm->set_instance_count(2);
    for (int i = 0; i < 2; ++i) {
        mm->set_transform(i, Transform{{}, {i == 0 ? -1.0f : 1.0f, 0, 0}});
        mm->set_custom_data(i, {i == 0 ? 0.25f : 0.75f, 0, 0, 0});
    }
    auto node = std::make_unique<MultiMeshInstance3D>();
    node->multimesh = mm;
    // The custom value lifts the box in the vertex stage and colours it in the fragment stage.
    node->material_override = std::make_shared<ShaderMaterial>(Shader::from_source(R"(
render_mode unshaded;
void vertex() { VERTEX.y += INSTANCE_CUSTOM.x * 2.0; }
void fragment() { ALBEDO = vec3(INSTANCE_CUSTOM.x, 0.0, 0.0); }
)"));
    add(std::move(node));
    draw();
    EXPECT_NEAR(at_point({-1, 0.5f, 0.5f}).r, srgb8(0.25f), 2);
    EXPECT_NEAR(at_point({1, 1.5f, 0.5f}).r, srgb8(0.75f), 2);
    EXPECT_EQ(at_point({1, -0.3f, 0.5f}).r, 0);  // the right box was lifted off this spot
}

TEST_F(RenderFixture, TexturesRepeatAndEmissionAdds) {
    camera->position = {0, 0, 3};
    Image img(2, 1, ImageFormat::RGBA8);
    img.set_pixel(0, 0, {1, 0, 0, 1});
    img.set_pixel(1, 0, {0, 1, 0, 1});
    auto tex = Texture::from_image(img);
    tex->linear = false;
    tex->mipmaps = false;
    auto m = plain({1, 1, 1, 1}, true);
    m->albedo_texture = tex;
    m->uv_scale = {2, 1};  // the two texels twice across the quad
    add_mesh(make_mesh(quad_surface({2, 2})), m, {});
    draw();
    const float xs[4] = {-0.75f, -0.25f, 0.25f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        const Rgb c = at_point({xs[i], 0, 0});
        EXPECT_EQ(c.r, i % 2 == 0 ? 255 : 0) << i;
        EXPECT_EQ(c.g, i % 2 == 0 ? 0 : 255) << i;
    }
    // An edit of the image reaches the texture on the next frame.
    tex->edit_image().set_pixel(0, 0, {0, 0, 1, 1});
    m->emission = {0.2f, 0, 0, 1};
    m->emission_energy = 2;
    draw();
    const Rgb c = at_point({-0.75f, 0, 0});
    EXPECT_NEAR(c.r, srgb8(to_linear(0.2f) * 2), 1);
    EXPECT_EQ(c.b, 255);
}

TEST_F(RenderFixture, BlendingFacesAndCullMargin) {
    camera->position = {0, 0, 4};
    auto quad = make_mesh(quad_surface({1, 1}));
    add_mesh(make_mesh(quad_surface({8, 8})), plain({1, 0, 0, 1}, true), {0, 0, -1});
    auto add_mat = plain({0, 1, 0, 1}, true);
    add_mat->blend = BlendMode::ADD;
    add_mesh(quad, add_mat, {-1, 0, 0});
    auto half = plain({0, 0, 1, 0.5f}, true);
    half->blend = BlendMode::ALPHA;
    add_mesh(quad, half, {0, 0, 0});
    // Seen from behind: drawn only when double-sided.
    auto* back = add_mesh(quad, plain({1, 1, 1, 1}, true), {1, 0.6f, 0});
    back->rotation = Quat::axis_angle({0, 1, 0}, PI);
    auto two_sided = plain({1, 1, 1, 1}, true);
    two_sided->double_sided = true;
    auto* back2 = add_mesh(quad, two_sided, {1, -0.6f, 0});
    back2->rotation = Quat::axis_angle({0, 1, 0}, PI);
    draw();
    const Rgb added = at_point({-1, 0, 0}), mixed = at_point({0, 0, 0});
    EXPECT_EQ(added.r, 255);
    EXPECT_EQ(added.g, 255);
    EXPECT_NEAR(mixed.r, srgb8(0.5f), 1);  // blended in linear light
    EXPECT_NEAR(mixed.b, srgb8(0.5f), 1);
    EXPECT_EQ(at_point({1, 0.6f, 0}).g, 0);
    EXPECT_EQ(at_point({1, -0.6f, 0}).g, 255);

    // A box just outside the view is culled unless its margin reaches in.
    auto* edge = add_mesh(make_mesh(box_surface()), plain({1, 1, 1, 1}, true), {0, 4.5f, 0});
    draw();
    const int drawn = renderer->stats().draw_calls;
    edge->extra_cull_margin = 2;
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, drawn + 1);
}

TEST_F(RenderFixture, AcesToneMapCompressesBrightValues) {
    camera->position = {0, 0, 3};
    auto m = plain({2, 2, 2, 1}, true);
    add_mesh(make_mesh(quad_surface({2, 2})), m, {});
    draw();
    EXPECT_EQ(grey_at({0, 0, 0}), 255);  // linear clips
    m->albedo = {0.5f, 0.5f, 0.5f, 1};
    env->tonemap = ToneMap::ACES;
    env->exposure = 2;
    draw();
    const float x = to_linear(0.5f) * 2;
    EXPECT_NEAR(grey_at({0, 0, 0}), srgb8((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f)), 3);
}

TEST_F(RenderFixture, EveryBuiltInProgramCompilesOnTheDesktop) {
    std::string error;
    EXPECT_TRUE(renderer->compile_all_builtin(&error)) << error;
}

TEST_F(RenderFixture, CanvasLayersDrawOverTheScene) {
    camera->position = {0, 0, 3};
    add_mesh(make_mesh(quad_surface({4, 4})), plain({1, 0, 0, 1}, true), {});
    auto layer = std::make_unique<CanvasLayer>("hud");
    layer->on_draw = [](Canvas& c) { c.rect({0, 0, 320, 180}, Color{0, 1, 0, 1}); };
    add(std::move(layer));
    for (ScaleMode mode : {ScaleMode::CANVAS_ONLY, ScaleMode::WHOLE_FRAME}) {
        engine->set_scale_mode(mode);
        draw();
        const Rgb hud = at(5, 5), scene = at(W / 2, H / 2);
        EXPECT_EQ(hud.g, 255) << int(mode);
        EXPECT_EQ(hud.r, 0) << int(mode);
        EXPECT_EQ(scene.r, 255) << int(mode);
        EXPECT_EQ(scene.g, 0) << int(mode);
    }
}

TEST_F(RenderFixture, NormalsStayPerpendicularUnderNonUniformScale) {
    // A quad tilted 45° about x, then stretched 3× along y: its true normal leans toward the
    // camera (Lambert 0.949 for a light along −z); the scaled normal would give 0.316.
    camera->position = {0, 0, 4};
    auto* light = add(std::make_unique<DirectionalLight3D>());
    light->specular = 0;
    auto quad = make_mesh(quad_surface({0.8f, 0.8f}));
    const Quat tilt = Quat::axis_angle({1, 0, 0}, PI / 4);
    auto* stretched = add(std::make_unique<Node3D>("stretched"));
    stretched->scale = {1, 3, 1};
    add_mesh(quad, plain({0.8f, 0.8f, 0.8f, 1}), {-1, 0, 0}, stretched)->rotation = tilt;
    // The same transform as one instance of a batch.
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = quad;
    mm->set_instance_count(1);
    mm->set_transform(0, {Basis::from_scale({1, 3, 1}) * Basis::from_quat(tilt), {1, 0, 0}});
    auto batch = std::make_unique<MultiMeshInstance3D>();
    batch->multimesh = mm;
    batch->material_override = plain({0.8f, 0.8f, 0.8f, 1});
    add(std::move(batch));
    draw();
    const int want = srgb8(to_linear(0.8f) * 0.9487f);
    EXPECT_NEAR(grey_at({-1, 0, 0}), want, 4);
    EXPECT_NEAR(grey_at({1, 0, 0}), want, 4);
}

TEST_F(RenderFixture, MeshesAndTexturesKeptAcrossContextsDrawInTheNewOne) {
    // A mesh and a texture kept for the whole run are drawn by one renderer, then by a new
    // renderer on a new context once the first has gone.
    auto quad = make_mesh(quad_surface({2, 2}));
    auto m = plain({1, 1, 1, 1}, true);
    m->albedo_texture = Texture::from_image(Image(2, 2, ImageFormat::RGBA8, {0, 1, 0, 1}));
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            TearDown();
            engine.reset();
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        camera->position = {0, 0, 3};
        add_mesh(quad, m, {});
        draw();
        const Rgb c = at_point({0, 0, 0});
        EXPECT_EQ(c.g, 255) << round;
        EXPECT_EQ(c.r + c.b, 0) << round;
    }
}

TEST_F(RenderFixture, BatchDrawsItsNewMeshAfterASwap) {
    camera->position = {0, 0, 6};
    auto mm = std::make_shared<MultiMesh>();
    mm->mesh = make_mesh(box_surface());
    mm->set_instance_count(1);
    auto node = std::make_unique<MultiMeshInstance3D>();
    node->multimesh = mm;
    node->material_override = plain({1, 1, 1, 1}, true);
    add(std::move(node));
    draw();
    EXPECT_EQ(grey_at({1.5f, 0, 0}), 0);
    // The old mesh goes away with the swap; the new one, four metres wide, is what shows.
    mm->mesh = make_mesh(quad_surface({4, 4}));
    draw();
    EXPECT_EQ(grey_at({1.5f, 0, 0}), 255);
}

TEST_F(RenderFixture, TextureFollowsAReplacedImageAndRawPixelEdits) {
    camera->position = {0, 0, 3};
    auto tex = Texture::from_image(Image(2, 2, ImageFormat::RGBA8, {1, 0, 0, 1}));
    auto m = plain({1, 1, 1, 1}, true);
    m->albedo_texture = tex;
    add_mesh(make_mesh(quad_surface({2, 2})), m, {});
    draw();
    EXPECT_EQ(at_point({0, 0, 0}).r, 255);
    // A new image of the same history as the old one.
    tex->set_image(Image(2, 2, ImageFormat::RGBA8, {0, 1, 0, 1}));
    draw();
    EXPECT_EQ(at_point({0, 0, 0}).g, 255);
    EXPECT_EQ(at_point({0, 0, 0}).r, 0);
    // Bytes written straight into the pixels.
    for (size_t i = 0; i < tex->edit_image().data().size(); i += 4) tex->edit_image().data()[i + 2] = 255;
    draw();
    EXPECT_EQ(at_point({0, 0, 0}).b, 255);
}

TEST_F(RenderFixture, SurfaceEditedWithoutChangedStillDrawsSafely) {
    // Edits made through edit_surface() but never announced with changed(): a morph target
    // without offsets and a triangle past the vertices must not be read out of range.
    camera->position = {0, 0, 3};
    auto mesh = make_mesh(quad_surface({2, 2}));
    MeshSurface& s = mesh->edit_surface(0);
    s.morphs.push_back(MorphTarget{"broken", {}, {}});
    s.indices.insert(s.indices.end(), {0, 1, 1000000});
    auto* node = add_mesh(mesh, plain({1, 1, 1, 1}, true), {});
    node->set_morph_weight(0, 1);
    draw();
    EXPECT_EQ(grey_at({0, 0, 0}), 255);
}

// The mipmap levels are made on the CPU: each texel the mean of its 2 x 2 block, colour in
// linear light for an sRGB texture, as stored for data; the chain runs down to 1 x 1.
TEST_F(RenderFixture, MipmapLevelsAverageBlocksInTheTexturesOwnEncoding) {
    auto token = std::make_shared<int>(0);
    auto level = [](const Texture& t, int l, GLenum format, int w, int h, int channels) {
        GLint got_w = 0, got_h = 0;
        gpu::bind_for_upload(static_cast<gpu::GpuTexture*>(t.gpu.get())->id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_WIDTH, &got_w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, l, GL_TEXTURE_HEIGHT, &got_h);
        EXPECT_EQ(got_w, w) << l;
        EXPECT_EQ(got_h, h) << l;
        std::vector<uint8_t> px(size_t(w * h * channels));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, l, format, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    // 4 x 2 of black and white columns: each 2 x 2 block is half white.
    Image img(4, 2, ImageFormat::RGBA8);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) img.set_pixel(x, y, x % 2 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 0});
    for (const bool colour : {true, false}) {
        auto t = Texture::from_image(img);
        t->color = colour;
        gpu::upload_texture(*t, 1.0f, true, token);
        // Half of white in linear light is sRGB byte 188; stored as data, 128. Alpha is data.
        const std::vector<uint8_t> one = level(*t, 1, GL_RGBA, 2, 1, 4);
        for (int x = 0; x < 2; ++x) {
            EXPECT_EQ(one[size_t(4 * x)], colour ? 188 : 128) << colour;
            EXPECT_EQ(one[size_t(4 * x + 3)], 128) << colour;
        }
        EXPECT_EQ(level(*t, 2, GL_RGBA, 1, 1, 4)[0], colour ? 188 : 128);
    }
    // An odd single-channel size: 3 x 3 becomes 1 x 1 from its top-left block.
    Image grey(3, 3, ImageFormat::L8);
    for (int i = 0; i < 9; ++i) grey.data()[size_t(i)] = uint8_t(i * 20);
    auto g = Texture::from_image(grey);
    gpu::upload_texture(*g, 1.0f, true, token);
    EXPECT_EQ(level(*g, 1, GL_RED, 1, 1, 1)[0], (0 + 20 + 60 + 80 + 2) / 4);
}

// The frame's draw lists let go of the scene's materials once it is drawn: a scene freed
// after its last frame takes its materials and textures with it.
TEST_F(RenderFixture, ADrawnSceneLeavesNothingBehindInTheRenderer) {
    camera->position = {0, 0, 3};
    auto m = plain({1, 0, 0, 1}, true);
    m->albedo_texture = Texture::from_image(Image(2, 2, ImageFormat::RGBA8, {1, 1, 1, 1}));
    std::weak_ptr<Material> material = m;
    std::weak_ptr<Texture> texture = m->albedo_texture;
    MeshInstance3D* box = add_mesh(unit_box(), std::move(m), {});
    draw();
    EXPECT_EQ(renderer->stats().draw_calls, 1);
    box->free_now();
    EXPECT_TRUE(material.expired());
    EXPECT_TRUE(texture.expired());
}

// Going back to the menus lets go of the compiled programs and the 3D targets; the next
// frame builds them again and draws the same picture, shadows included.
TEST_F(RenderFixture, ReleasedProgramsAndTargetsAreBuiltAgainForTheNextFrame) {
    camera->position = {0, 6, 6};
    camera->look_at({0, 0, 0});
    add_mesh(make_mesh(quad_surface({30, 30}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    add_mesh(unit_box(), plain({0.8f, 0.2f, 0.2f, 1}), {-1.5f, 1.5f, 0});
    add_overhead_sun(20);
    draw();
    const size_t programs = renderer->program_count();
    const int lit = grey_at({0, 0, 2}), dark = grey_at({-1.5f, 0, 0});
    const Rgb box = at_point({-1.5f, 2.0f, 0});
    ASSERT_GT(programs, 0u);
    ASSERT_LT(dark, 20);

    renderer->release();
    EXPECT_EQ(renderer->program_count(), 0u);
    draw();
    save_png("released_and_drawn_again");
    EXPECT_EQ(renderer->program_count(), programs);
    EXPECT_EQ(grey_at({0, 0, 2}), lit);
    EXPECT_EQ(grey_at({-1.5f, 0, 0}), dark);
    const Rgb again = at_point({-1.5f, 2.0f, 0});
    EXPECT_EQ(again.r, box.r);
    EXPECT_EQ(again.g, box.g);
    EXPECT_EQ(again.b, box.b);
}
