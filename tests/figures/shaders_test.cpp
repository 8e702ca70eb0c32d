// Every figure shader compiles on GL 3.3 and draws with its defaults and with the
// parameters the builder sets; the kit's twelve motifs and three designs all draw.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/render/mesh.h"
#include "engine/render/texture.h"
#include "figures/figure_materials.h"
#include "render_fixture.h"

namespace zarvo {
namespace {

// Draws one material at a time on a sphere in an otherwise empty scene. draw_with() carries the
// checks common to all materials and cleans up after itself, so a test can call it in a loop and
// each call starts from the bare background.
class FigureShaders : public render_test::RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        FigureMaterials::set_folder(ZARVO_SHADER_DIR);
        light = add(std::make_unique<DirectionalLight3D>());
        light->rotation = Quat::euler({-0.8f, 0.4f, 0});
        // On the axis of the sphere that draw_with() places at the origin, and outside its radius
        // of 0.8, so the centre pixel falls on the sphere.
        camera->position = {0, 0, 2.2f};
    }
    // Draws `m` on a sphere and returns the centre pixel; the shader must have compiled.
    render_test::Rgb draw_with(const std::shared_ptr<ShaderMaterial>& m) {
        auto* n = add_mesh(make_mesh(sphere_surface(0.8f, 24, 12)), m, {0, 0, 0});
        draw();
        // Checked after the draw, so that problems which only come up while drawing are counted
        // too. The shader's name is in the message because many materials pass through here.
        EXPECT_TRUE(m->shader()->error().empty()) << m->shader()->name() << ": " << m->shader()->error();
        EXPECT_EQ(m->warnings(), 0) << m->shader()->name();
        // Has to be read before the second draw, which no longer shows the sphere.
        const render_test::Rgb c = at(width / 2, height / 2);
        // The removal is only queued, and the extra draw lets it take effect. Without it the next
        // sphere would share the same place with this one.
        n->queue_free();
        draw();
        return c;
    }
    DirectionalLight3D* light = nullptr;
};

TEST_F(FigureShaders, EveryShaderCompilesAndDraws) {
    const Color bg = env->background;
    for (const char* name : {"skin", "kit", "distant_skin", "enamel", "mouth", "scalp", "eyes", "kit_mobile"}) {
        // Adds the shader's name to failures inside draw_with() as well.
        SCOPED_TRACE(name);
        const auto c = draw_with(FigureMaterials::make(name));
        // If nothing were drawn, the centre would show the background. That colour is held as
        // floats, so it is converted to 8-bit sRGB before being compared with the pixel.
        EXPECT_NE(c.r + c.g + c.b, render_test::srgb8(bg.r) + render_test::srgb8(bg.g) + render_test::srgb8(bg.b));
    }
    // Hair cards cut their strands out of the card image: opaque cards draw.
    auto hair = FigureMaterials::make("hair");
    // White with alpha 1 everywhere, so no part of the card is cut away.
    Image solid(8, 8, ImageFormat::RGBA8, Color{1, 1, 1, 1});
    hair->set("cards", Texture::from_image(solid));
    hair->set("tint", Color::hex("6c3f29"));
    hair->set("layer", 1);
    hair->set("inertia", Vec2f{0.003f, -0.002f});
    draw_with(hair);
    // A missing shader file is named, not a crash.
    EXPECT_FALSE(FigureMaterials::shader("no_such_shader")->error().empty());
}

TEST_F(FigureShaders, KitRolesMotifsAndDesigns) {
    // Starts at -1, the value Strips::motif() gives for an unknown letter, so a kit without a
    // motif is drawn as well as motifs 0 to 11.
    for (int motif = -1; motif < 12; ++motif) {
        auto m = FigureMaterials::make("kit");
        m->set("official_kit", true);
        m->set("motif", motif);
        m->set("base_color", Color::hex("d515d6"));
        m->set("trim", Color::hex("cf9683"));
        // The colour is dropped: a motif passes if the shader compiles and the material gives no
        // warnings.
        draw_with(m);
    }
    // Nine materials, each of the three designs with each of the roles 4, 5 and 6.
    for (int design = 0; design < 3; ++design)
        for (int role = 4; role <= 6; ++role) {
            auto m = FigureMaterials::make("kit");
            m->set("design", design);
            m->set("role", role);
            draw_with(m);
        }
    for (int role : {0, 4, 5, 6, 7, 8, 9, 10}) {
        // These materials come from actor(), which picks the shader by role, and not from make()
        // with a named one. A sum above zero rules out a black centre.
        const auto c = draw_with(FigureMaterials::actor(role));
        EXPECT_GT(c.r + c.g + c.b, 0) << role;
    }
}

// Every parameter the builder, locomotion, kit dressing, facial animation and the near-
// camera details set exists on its shader.
TEST(FigureShaderParams, EveryParameterTheFiguresSetExists) {
    // This test uses no fixture, so it must set the folder itself to be able to run alone.
    FigureMaterials::set_folder(ZARVO_SHADER_DIR);
    const std::pair<const char*, std::vector<const char*>> table[] = {
        {"skin", {"detail_level", "dark_skin", "light_skin", "micro", "scan_normal", "surface_map", "gloves", "wet",
                  "surface_tile", "tone", "portrait", "details", "tile", "landmarks", "second_marks", "second_tile",
                  "complexion", "facial_hair", "stubble", "exertion", "tension", "grip"}},
        {"kit", {"detail_level", "role", "wet", "base_color", "trim", "design", "cloth", "threads", "official_kit",
                 "sleeve_color", "motif", "crest", "detail_code", "print_map", "ink", "printed", "drive", "stride",
                 "cloth_motion", "clavicle_left", "clavicle_right", "deltoid_left", "deltoid_right", "shoulder_lift",
                 "shorts_color", "sock_color", "boot_color", "tone", "tint", "gloves"}},
        {"kit_mobile", {"role", "wet", "base_color", "trim", "design", "official_kit", "sleeve_color", "motif", "crest",
                        "detail_code", "print_map", "ink", "printed", "shorts_color", "sock_color", "boot_color", "tone",
                        "tint", "gloves", "details", "tile", "landmarks", "facial_hair", "groom", "sculpt", "length_m",
                        "width_m", "iris", "seed"}},
        {"distant_skin", {"dark_skin", "light_skin", "gloves", "wet", "tone", "facial_hair"}},
        {"scalp", {"lod_end", "length_m", "width_m", "groom", "sculpt", "wet", "tint", "tone"}},
        {"hair", {"reverse_part", "cards", "groom", "sculpt", "wet", "layer", "temples", "tint", "inertia"}},
        {"eyes", {"iris", "seed", "spacing", "gaze"}},
        {"enamel", {}},
        {"mouth", {}},
    };
    // Shaders with an empty list are still loaded and checked for errors.
    for (const auto& [name, params] : table) {
        const auto shader = FigureMaterials::shader(name);
        EXPECT_TRUE(shader->error().empty()) << name;
        // An EXPECT, so that one run lists every missing parameter, each as shader.parameter.
        for (const char* p : params) EXPECT_NE(shader->find(p), nullptr) << name << "." << p;
    }
}

}  // namespace
}  // namespace zarvo
