// The viewport settings (render scale, anti-aliasing, shadow atlas, mesh detail) and the
// output encoding of each renderer kind, offscreen with pixel probes.
#include <cstdio>

#include "engine/canvas/canvas.h"
#include "engine/render/texture.h"
#include "render_fixture.h"

using namespace render_test;

namespace {

// Unlit quads of one grey each: how the renderer kinds write colours.
struct Encoding {
    RendererKind kind;
    bool linear_light;
};

class EncodingFixture : public RenderFixture, public ::testing::WithParamInterface<Encoding> {
  public:
    EncodingFixture() { kind = GetParam().kind; }
};

// The number of distinct grey levels along a row between two columns.
int levels_between(const Pixels& p, int y, int x0, int x1) {
    int n = 0, last = -1;
    for (int x = x0; x <= x1; ++x) {
        const int g = int(p.at(x, y) >> 24);
        if (g != last) ++n, last = g;
    }
    return n;
}

}  // namespace

TEST_P(EncodingFixture, ForwardWritesSrgbAndCompatibilityWritesColoursAsGiven) {
    const Encoding e = GetParam();
    EXPECT_EQ(renderer->kind(), e.kind);
    EXPECT_EQ(renderer->linear_light(), e.linear_light);
    EXPECT_EQ(renderer->compatibility(), !e.linear_light);
    camera->position = {0, 0, 3};
    // Left: a lit quad of albedo 0.8 at half light. Middle: an unlit colour texture of 0.5.
    // Right: the same texels marked as data.
    auto quad = make_mesh(quad_surface({0.9f, 0.9f}));
    add_mesh(quad, plain({0.8f, 0.8f, 0.8f, 1}), {-1, 0, 0});
    auto* light = add(std::make_unique<DirectionalLight3D>());
    light->specular = 0;
    light->rotation = Quat::axis_angle({0, 1, 0}, PI / 3);
    auto color_tex = Texture::from_image(Image(2, 2, ImageFormat::RGBA8, {0.5f, 0.5f, 0.5f, 1}));
    auto data_tex = Texture::from_image(Image(2, 2, ImageFormat::RGBA8, {0.5f, 0.5f, 0.5f, 1}));
    data_tex->color = false;
    auto m1 = plain({1, 1, 1, 1}, true);
    m1->albedo_texture = color_tex;
    auto m2 = plain({1, 1, 1, 1}, true);
    m2->albedo_texture = data_tex;
    add_mesh(quad, m1, {0, 0, 0});
    add_mesh(quad, m2, {1, 0, 0});
    draw();
    save_png(std::string("encoding_") + (e.linear_light ? "forward" : "compatibility"));
    if (e.linear_light) {
        EXPECT_NEAR(grey_at({-1, 0, 0}), srgb8(to_linear(0.8f) * 0.5f), 3);
        EXPECT_NEAR(grey_at({0, 0, 0}), 128, 2);        // decoded, lit as 0.21, encoded back
        EXPECT_NEAR(grey_at({1, 0, 0}), srgb8(0.5f), 2);  // data is light of 0.5, written as sRGB
    } else {
        EXPECT_NEAR(grey_at({-1, 0, 0}), 102, 3);  // 0.8 × 0.5, unconverted
        EXPECT_NEAR(grey_at({0, 0, 0}), 128, 2);
        EXPECT_NEAR(grey_at({1, 0, 0}), 128, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, EncodingFixture,
                         ::testing::Values(Encoding{RendererKind::FORWARD, true},
                                           Encoding{RendererKind::COMPATIBILITY, false}));

class FullSize : public RenderFixture {
  public:
    FullSize() { width = 1280, height = 720; }
};

TEST_F(FullSize, RenderScaleDrawsASmallerPictureUnderASharpCanvas) {
    camera->position = {0, 0, 3};
    // A tilted white quad on black: its edge shows the 3D picture's own resolution.
    auto* q = add_mesh(make_mesh(quad_surface({2, 2})), plain({1, 1, 1, 1}, true), {0, 0, 0});
    q->rotation = Quat::axis_angle({0, 0, 1}, 0.3f);
    auto layer = std::make_unique<CanvasLayer>("hud");
    layer->on_draw = [](Canvas& c) { c.rect({100, 100, 301, 200}, Color::hex("20c040")); };
    add(std::move(layer));
    renderer->viewport.render_scale = 0.625f;
    draw();
    save_png("render_scale_0625");
    EXPECT_EQ(renderer->scene_width(), 800);
    EXPECT_EQ(renderer->scene_height(), 450);
    // The canvas rectangle's right edge goes from its colour to the black scene in one pixel.
    const Rgb inside = at(400, 150), outside = at(401, 150);
    EXPECT_EQ(inside.g, 0xc0);
    EXPECT_EQ(outside.g, 0);
    // Any scale from 0.5 to 1.0 is taken on the next frame; beyond it is held to the range.
    renderer->viewport.render_scale = 0.3f;
    draw();
    EXPECT_EQ(renderer->scene_width(), 640);
    renderer->viewport.render_scale = 1.0f;
    draw();
    EXPECT_EQ(renderer->scene_width(), 1280);
}

TEST_F(RenderFixture, MultisamplingAndFxaaSoftenEdges) {
    camera->position = {0, 0, 3};
    auto* q = add_mesh(make_mesh(quad_surface({1.6f, 1.6f})), plain({1, 1, 1, 1}, true), {});
    q->rotation = Quat::axis_angle({0, 0, 1}, 0.35f);
    draw();
    const Pixels hard = engine->last_frame_pixels();
    const int y = H / 2 + 10;
    // Without anti-aliasing an unlit edge is only black or white.
    EXPECT_EQ(levels_between(hard, y, 0, W - 1), 3);
    renderer->viewport.msaa = 4;
    draw();
    save_png("msaa_4x");
    EXPECT_GT(renderer->scene_samples(), 1);
    EXPECT_GT(levels_between(engine->last_frame_pixels(), y, 0, W - 1), 3);
    renderer->viewport.msaa = 1;
    renderer->viewport.fxaa = true;
    draw();
    save_png("fxaa");
    EXPECT_EQ(renderer->scene_samples(), 1);
    EXPECT_GT(levels_between(engine->last_frame_pixels(), y, 0, W - 1), 3);
}

class OneSample : public RenderFixture {
  public:
    OneSample() { max_samples = 1; }
};

// A renderer held to one sample (a software rasteriser's) still smooths the edges a level
// asks multisampling for, with the screen-space pass.
TEST_F(OneSample, MultisamplingAskedForFallsBackToFxaa) {
    camera->position = {0, 0, 3};
    auto* q = add_mesh(make_mesh(quad_surface({1.6f, 1.6f})), plain({1, 1, 1, 1}, true), {});
    q->rotation = Quat::axis_angle({0, 0, 1}, 0.35f);
    const int y = H / 2 + 10;
    renderer->viewport.msaa = 4;
    renderer->viewport.fxaa = false;
    draw();
    save_png("msaa_held_to_one");
    EXPECT_EQ(renderer->scene_samples(), 1);
    EXPECT_GT(levels_between(engine->last_frame_pixels(), y, 0, W - 1), 3);
}

class SoftwareGl : public RenderFixture {};

// On a rasteriser that runs on the CPU, multisampling and anisotropic filtering each cost
// seconds on some frames: the options for its window take one sample and no extra taps.
TEST_F(SoftwareGl, TakesOneSampleAndNoAnisotropicTaps) {
    if (!engine->window()->is_software()) GTEST_SKIP() << "this GL draws on a GPU";
    const RendererOptions o = renderer_options(*engine->window(), RendererKind::FORWARD);
    EXPECT_EQ(o.max_samples, 1);
    EXPECT_EQ(o.max_anisotropy, 1.0f);
}

class LowTextureLimit : public RenderFixture {
  public:
    LowTextureLimit() { max_texture_size = 1024; }
};

TEST_F(LowTextureLimit, AnAtlasTooLargeIsHeldToTheLimitAndStillCasts) {
    camera->position = {0, 6, 6};
    camera->look_at({0, 0, 0});
    add_mesh(make_mesh(quad_surface({30, 30}, QuadFacing::Y)), plain({0.8f, 0.8f, 0.8f, 1}), {});
    add_mesh(make_mesh(box_surface({1.5f, 1, 1.5f})), plain({0.8f, 0.8f, 0.8f, 1}), {-1.5f, 1.5f, 0});
    auto* sun = add(std::make_unique<DirectionalLight3D>());
    sun->rotation = Quat::axis_angle({1, 0, 0}, -PI / 2);
    sun->specular = 0;
    sun->shadow_enabled = true;
    sun->shadow_splits = 2;
    sun->shadow_max_distance = 20;
    renderer->viewport.shadow_atlas_size = 4096;
    for (bool sixteen : {false, true}) {
        renderer->viewport.shadow_16_bits = sixteen;
        ::testing::internal::CaptureStderr();
        draw();
        draw();
        const std::string log = ::testing::internal::GetCapturedStderr();
        // Said once, on the first frame that asked for 4096.
        EXPECT_EQ(log.find("shadow atlas of 4096 held to 1024") != std::string::npos, !sixteen) << log;
        EXPECT_EQ(renderer->shadow_atlas_size(), 1024);
        save_png(sixteen ? "atlas_limit_16bit" : "atlas_limit");
        EXPECT_LT(grey_at({-1.5f, 0, 0}), 20) << sixteen;
        EXPECT_NEAR(grey_at({1.5f, 0, 0.5f}), srgb8(to_linear(0.8f)), 4) << sixteen;
    }
}

TEST_F(RenderFixture, SimplerIndexListsDrawFarAwayByTheThreshold) {
    // A fine grid with one simpler list (two triangles) of error 0.05 m.
    MeshSurface s = quad_surface({2, 2}, QuadFacing::Z, 15, 15);
    const size_t full = s.triangle_count();
    MeshLod lod;
    lod.error = 0.5f;
    const uint32_t last_row = 16 * 17, corner = 16;
    lod.indices = {0, last_row + corner, last_row, 0, corner, last_row + corner};
    s.lods.push_back(lod);
    auto mesh = make_mesh(s);
    auto* node = add_mesh(mesh, plain({1, 1, 1, 1}, true), {0, 0, -4});
    auto* plain_node = add_mesh(make_mesh(quad_surface({2, 2}, QuadFacing::Z, 15, 15)), plain({1, 1, 1, 1}, true),
                                {0, 0, -200});
    struct Case {
        float distance, threshold;
        bool simple;
    } cases[] = {{4, 1.0f, false}, {200, 1.0f, true}, {200, 0.0f, false}, {60, 4.0f, true}, {60, 0.3f, false}};
    for (const Case& c : cases) {
        node->position = {0, 0, -c.distance};
        plain_node->visible = false;
        renderer->viewport.mesh_lod_threshold = c.threshold;
        draw();
        EXPECT_EQ(renderer->stats().triangles, int64_t(c.simple ? 2 : full)) << c.distance << " " << c.threshold;
    }
    // A mesh without simpler lists keeps all of its triangles however far it is.
    node->visible = false;
    plain_node->visible = true;
    renderer->viewport.mesh_lod_threshold = 100;
    draw();
    EXPECT_EQ(renderer->stats().triangles, int64_t(full));
}
