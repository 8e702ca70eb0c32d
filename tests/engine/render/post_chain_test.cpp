// The picture chain after the 3D scene, with probes: tone map, glow, far blur, ambient
// occlusion, colour adjustment, and which renderer kinds draw which effect.
#include <cmath>

#include "engine/render/texture.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

float aces(float x) {
    return std::clamp((x * (2.51f * x + 0.03f)) / (x * (2.43f * x + 0.59f) + 0.14f), 0.0f, 1.0f);
}

class PostShot : public RenderFixture {
  public:
    PostShot() { width = 640, height = 360; }
    std::shared_ptr<StandardMaterial> glowing(Color c, float energy) {
        auto m = plain({0, 0, 0, 1}, true);
        m->emission = c;
        m->emission_energy = energy;
        return m;
    }
    // A checker texture of n × n texels, sampled without filtering.
    static std::shared_ptr<Texture> checker(int n) {
        Image img(n, n, ImageFormat::RGBA8);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) img.set_pixel(x, y, (x + y) % 2 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1});
        auto t = Texture::from_image(img);
        t->linear = false;
        t->mipmaps = false;
        return t;
    }
    Pixels frame() const { return engine->last_frame_pixels(); }
    static int grey(const Pixels& p, int x, int y) {
        const uint32_t c = p.at(x, y);
        return int(((c >> 24) + ((c >> 16) & 255) + ((c >> 8) & 255)) / 3);
    }
};

class MobileShot : public PostShot {
  public:
    MobileShot() { kind = RendererKind::MOBILE; }
};
class CompatibilityShot : public PostShot {
  public:
    CompatibilityShot() { kind = RendererKind::COMPATIBILITY; }
};

}  // namespace

TEST_F(PostShot, AcesOnAnHdrRampAtExposure106) {
    camera->orthographic = true;
    camera->size = 2;
    camera->position = {0, 0, 5};
    env->tonemap = ToneMap::ACES;
    env->exposure = 1.06f;
    const float energies[] = {0.05f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};
    auto strip = make_mesh(quad_surface({0.4f, 1.5f}));
    for (int i = 0; i < 7; ++i) add_mesh(strip, glowing({1, 1, 1, 1}, energies[i]), {float(i - 3) * 0.45f, 0, 0});
    draw();
    save_png("aces_ramp");
    for (int i = 0; i < 7; ++i)
        EXPECT_NEAR(grey_at({float(i - 3) * 0.45f, 0, 0}), srgb8(aces(energies[i] * 1.06f)), 2) << energies[i];
}

TEST_F(PostShot, GlowBrightensPixelsBesideAnEmissiveStrip) {
    camera->position = {0, 0, 4};
    env->tonemap = ToneMap::ACES;
    env->exposure = 1.06f;
    env->background = Color::hex("102337");
    add_mesh(make_mesh(quad_surface({0.12f, 2.0f})), glowing(Color::hex("deedff"), 3), {});
    draw();
    const Pixels bare = frame();
    env->glow_enabled = true;
    env->glow_intensity = 0.15f;
    draw();
    save_png("glow_strip");
    const Pixels glow = frame();
    const Vec2f c = camera->project_to_canvas({0, 0, 0});
    const int cx = int(c.x * width / 1280), cy = int(c.y * height / 720);
    const int beside = cx + int(0.2f * width / 1280.0f * 1280 / 8);  // a few pixels right of the strip's edge
    EXPECT_GT(grey(glow, beside, cy), grey(bare, beside, cy) + 8) << beside;
    // The strip itself stays white, and the far corner of the picture is untouched.
    EXPECT_GE(grey(glow, cx, cy), grey(bare, cx, cy));
    EXPECT_NEAR(grey(glow, 5, 5), grey(bare, 5, 5), 1);
}

TEST_F(PostShot, FarBlurChangesOnlyWhatLiesBeyondItsDistance) {
    camera->position = {0, 0, 0};
    // A checker 2 m away on the left, and a big one 25 m away on the right.
    auto near_mat = plain({1, 1, 1, 1}, true);
    near_mat->albedo_texture = checker(48);
    auto far_mat = plain({1, 1, 1, 1}, true);
    far_mat->albedo_texture = checker(40);
    add_mesh(make_mesh(quad_surface({1.2f, 1.2f})), near_mat, {-0.8f, 0, -2});
    add_mesh(make_mesh(quad_surface({16, 16})), far_mat, {10, 0, -25});
    camera->lens = std::make_shared<CameraLens>();
    camera->lens->far_distance = 3.9f;
    camera->lens->far_transition = 8.0f;
    camera->lens->amount = 0.032f;
    draw();
    const Pixels sharp = frame();
    camera->lens->far_enabled = true;  // switched on for this frame
    draw();
    save_png("far_blur");
    const Pixels soft = frame();
    long near_changed = 0, far_changed = 0, far_pixels = 0;
    const Vec2f n = camera->project_to_canvas({-0.8f, 0, -2}), f = camera->project_to_canvas({6, 0, -25});
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const int nx = int(n.x * width / 1280) + dx, ny = int(n.y * height / 720) + dy;
            near_changed += sharp.at(nx, ny) != soft.at(nx, ny);
            const int fx = int(f.x * width / 1280) + dx, fy = int(f.y * height / 720) + dy;
            far_changed += std::abs(grey(sharp, fx, fy) - grey(soft, fx, fy)) > 20;
            ++far_pixels;
        }
    EXPECT_EQ(near_changed, 0);
    EXPECT_GT(far_changed, far_pixels / 3);
    // Switched off again the next frame: the picture is sharp again.
    camera->lens->far_enabled = false;
    draw();
    EXPECT_EQ(frame().rgba, sharp.rgba);
}

TEST_F(PostShot, AmbientOcclusionDarkensAnInnerCornerAndNotAFlatWall) {
    // A floor meeting a back wall, lit by ambient light only.
    camera->position = {0, 1.2f, 2.2f};
    camera->look_at({0, 0.3f, 0});
    env->ambient = {1, 1, 1, 1};
    env->ambient_energy = 1;
    auto grey_mat = plain({0.8f, 0.8f, 0.8f, 1});
    add_mesh(make_mesh(quad_surface({6, 6}, QuadFacing::Y)), grey_mat, {0, 0, 0});
    add_mesh(make_mesh(quad_surface({6, 4})), grey_mat, {0, 2, -1});
    draw();
    const Pixels bare = frame();
    env->ssao_enabled = true;
    env->ssao_radius = 0.36f;
    env->ssao_intensity = 1.5f;
    env->ssao_detail = 0.41f;
    env->ssao_light_affect = 0.16f;
    draw();
    save_png("ssao_corner");
    const Pixels ao = frame();
    auto probe = [&](Vec3 p, const Pixels& px) {
        const Vec2f c = camera->project_to_canvas(p);
        return grey(px, int(c.x * width / 1280), int(c.y * height / 720));
    };
    const Vec3 corner{0, 0.03f, -0.97f}, wall{0, 1.6f, -1}, floor_mid{0.3f, 0, 1.0f};
    EXPECT_LT(probe(corner, ao), probe(corner, bare) - 15);
    EXPECT_NEAR(probe(wall, ao), probe(wall, bare), 3);
    EXPECT_NEAR(probe(floor_mid, ao), probe(floor_mid, bare), 3);
}

// With no ambient light and no share of the direct light, the occlusion has nothing to
// darken: the frame must stay exactly as it was without it, although the main pass then
// starts from the occlusion's depth pass. Surfaces there that the depth pass can't know in
// advance (cut-out strands, no depth writes) must not hide what lies behind them.
TEST_F(PostShot, OcclusionWithoutAmbientLightLeavesThePictureAsItWas) {
    camera->position = {0, 1.2f, 2.2f};
    camera->look_at({0, 0.3f, 0});
    env->ambient = {0, 0, 0, 1};
    auto sun = std::make_unique<DirectionalLight3D>();
    sun->set_euler({-0.9f, 0.4f, 0});
    add(std::move(sun));
    auto floor_mat = plain({0.8f, 0.8f, 0.8f, 1});
    add_mesh(make_mesh(quad_surface({6, 6}, QuadFacing::Y)), floor_mat, {0, 0, 0});
    add_mesh(make_mesh(quad_surface({6, 4})), plain(Color::hex("c04040")), {0, 2, -1});
    // Strands cut out of a card in front of the wall, and a pane that writes no depth.
    auto strands = Shader::from_source(
        "void fragment() {\n#ifdef FRAGMENT_STAGE\n if (fract(UV.x * 6.0) < 0.5) discard;\n#endif\n"
        " ALBEDO = vec3(0.2, 0.3, 0.9); }");
    add_mesh(make_mesh(quad_surface({1.2f, 1.2f})), std::make_shared<ShaderMaterial>(strands), {-0.7f, 0.8f, -0.4f});
    auto pane = plain(Color::hex("40c040"));
    pane->depth_write = false;
    add_mesh(make_mesh(quad_surface({0.8f, 0.8f})), pane, {0.7f, 0.7f, -0.3f});
    add_mesh(make_mesh(quad_surface({0.5f, 0.5f})), plain(Color::hex("e0e040")), {0.7f, 0.7f, -0.6f});
    draw();
    const Pixels bare = frame();
    env->ssao_enabled = true;
    env->ssao_radius = 0.36f;
    env->ssao_intensity = 1.5f;
    env->ssao_light_affect = 0;
    draw();
    save_png("ssao_no_ambient");
    EXPECT_EQ(frame().rgba, bare.rgba);
}

TEST_F(PostShot, ColourAdjustmentTakesSaturationAndContrast) {
    camera->position = {0, 0, 3};
    add_mesh(make_mesh(quad_surface({4, 4})), plain(Color::hex("c04040"), true), {});
    draw();
    const Rgb before = at_point({0, 0, 0});
    env->adjustment_enabled = true;
    env->saturation = 0;
    draw();
    const Rgb grey_out = at_point({0, 0, 0});
    EXPECT_NEAR(grey_out.r, grey_out.g, 1);
    EXPECT_NEAR(grey_out.g, grey_out.b, 1);
    env->saturation = 1;
    env->contrast = 1.5f;
    draw();
    const Rgb strong = at_point({0, 0, 0});
    EXPECT_GT(strong.r, before.r);  // above mid-grey: lighter
    EXPECT_LT(strong.g, before.g);  // below: darker
}

TEST_F(MobileShot, TheMobileRendererGlowsButDrawsNoOcclusionOrFarBlur) {
    camera->position = {0, 1.2f, 2.2f};
    camera->look_at({0, 0.3f, 0});
    env->ambient = {1, 1, 1, 1};
    auto grey_mat = plain({0.8f, 0.8f, 0.8f, 1});
    add_mesh(make_mesh(quad_surface({6, 6}, QuadFacing::Y)), grey_mat, {0, 0, 0});
    add_mesh(make_mesh(quad_surface({6, 4})), grey_mat, {0, 2, -1});
    add_mesh(make_mesh(quad_surface({0.1f, 0.6f})), glowing(Color::hex("deedff"), 3), {1, 1, -0.9f});
    draw();
    const Pixels bare = frame();
    env->ssao_enabled = true;
    camera->lens = std::make_shared<CameraLens>();
    camera->lens->far_enabled = true;
    camera->lens->far_distance = 0.5f;
    draw();
    EXPECT_EQ(frame().rgba, bare.rgba);
    env->glow_enabled = true;
    env->glow_intensity = 0.5f;
    draw();
    EXPECT_NE(frame().rgba, bare.rgba);
}

TEST_F(CompatibilityShot, TheCompatibilityRendererDrawsNoEffects) {
    camera->position = {0, 1.2f, 2.2f};
    camera->look_at({0, 0.3f, 0});
    env->ambient = {1, 1, 1, 1};
    auto grey_mat = plain({0.8f, 0.8f, 0.8f, 1});
    add_mesh(make_mesh(quad_surface({6, 6}, QuadFacing::Y)), grey_mat, {0, 0, 0});
    add_mesh(make_mesh(quad_surface({6, 4})), grey_mat, {0, 2, -1});
    draw();
    const Pixels bare = frame();
    env->ssao_enabled = true;
    env->glow_enabled = true;
    env->adjustment_enabled = true;
    env->saturation = 0.2f;
    camera->lens = std::make_shared<CameraLens>();
    camera->lens->far_enabled = true;
    camera->lens->far_distance = 0.5f;
    draw();
    EXPECT_EQ(frame().rgba, bare.rgba);
}
