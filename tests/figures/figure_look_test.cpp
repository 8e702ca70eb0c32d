// Pictures of the figures for a person to look at: the 32 faces and the hero, a match
// line-up in kits at LOW and ULTRA, and walk, run and strike frames side by side. Each is
// written as a PNG under render_out/ beside the test program, its path printed. The
// checks catch a figure that does not draw or draws inside out (its front facing away).
#include <gtest/gtest.h>

#include <filesystem>

#include "club/football_data.h"
#include "engine/render/image.h"
#include "figure_fixture.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "figures/locomotion.h"
#include "figures/rig.h"
#include "figures/strips.h"
#include "render_fixture.h"

namespace zarvo {
namespace {

const std::string BUILD = ZARVO_BUILD_DIR;

class Look : public render_test::RenderFixture {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(BUILD + "/assets/footballer.glb")) GTEST_SKIP() << "the packaged models are not built";
        RenderFixture::SetUp();
        FigureMaterials::set_folder(BUILD + "/assets/shaders");
        FigureBuilder::set_asset_root(BUILD);
        Strips::set_asset_root(BUILD);
        env->background = Color::hex("5d7f9a");
        env->ambient = Color{0.42f, 0.42f, 0.45f, 1};
        light = add(std::make_unique<DirectionalLight3D>());
        light->rotation = Quat::euler({-0.7f, 0.5f, 0});
        light->energy = 1.1f;
        stage = add(std::make_unique<Node3D>("Stage"));
        // Figures are added under the host's joint, which by default is the host's own world;
        // pointing it at the stage puts them in the rendered scene.
        host.joint_node = stage;
        host.match.setup(11, 120, 2, false, 0, false, 3);
        host.match.club_ids = {100, 103};
        host.path = BUILD + "/assets/footballer.glb";
    }
    // Pixels that differ clearly from the background.
    int figure_pixels(int x0, int y0, int x1, int y1) const {
        // The corner pixel stands for the background, so no figure may reach it. Pixels are packed
        // with red in the top byte and alpha in the lowest.
        const uint32_t bg = engine->last_frame_pixels().at(0, 0);
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const uint32_t p = engine->last_frame_pixels().at(x, y);
                int d = 0;
                // Starting at bit 8 skips alpha. The three channel differences are summed: 10 in
                // each makes 30 and does not count, 11 in each makes 33 and does.
                for (int s = 8; s < 32; s += 8) d += std::abs(int((p >> s) & 255) - int((bg >> s) & 255));
                n += d > 30;
            }
        return n;
    }
    void clear_stage() {
        // The nodes go first, while the records still hold the pointers to them; clearing the list
        // alone would leave the figures on the stage.
        for (auto& a : host.players) a.root->free_now();
        host.players.clear();
        if (host.official) host.official->root->free_now();
        host.official.reset();
    }
    void pose_all(double speed = 0, double kick = 0, int frames = 1) {
        for (int k = 0; k < frames; ++k) {
            host.time += 1 / 60.0;
            for (auto& a : host.players) Locomotion::pose(a, host, speed, 1 / 60.0, kick, 0);
            if (host.official) Locomotion::pose(*host.official, host, speed, 1 / 60.0, 0, 0);
        }
    }
    TestHost host;
    DirectionalLight3D* light = nullptr;
    Node3D* stage = nullptr;
};

class Portraits : public Look {
  protected:
    // The constructor runs before SetUp(), so the size is already in place when the base fixture
    // sets itself up.
    Portraits() { width = height = 160; }
};

// Face k of the sheet: faces 0..31 on the full model, the hero, and four compact faces.
TEST_F(Portraits, TheFacesAndTheHero) {
    const int cols = 8, cells = 37;
    // Rounded up to whole rows: (37 + 7) / 8 = 5, so the sheet is 1280 by 800 and the last 3 of
    // its 40 cells stay black.
    Image sheet(cols * width, ((cells + cols - 1) / cols) * height, ImageFormat::RGBA8, Color{0, 0, 0, 1});
    for (int k = 0; k < cells; ++k) {
        const bool compact = k >= 33;
        host.is_compact = compact;
        host.path = BUILD + (compact ? "/assets/player_mobile.glb" : "/assets/footballer.glb");
        host.scene.reset();
        host.level = 3;
        int64_t person = 20;
        // Person 20 is reused with new prefs in each cell, so face 20 gets hair style 20 % 18 = 2.
        // Cell 32 switches to person 10, the hero, and cells 33 to 36 show faces 0, 8, 16 and 24.
        if (k < 32) host.prefs[person] = AppearancePrefs{k, k % 18, std::nullopt, std::nullopt};
        else if (k == 32) person = 10;
        else host.prefs[person] = AppearancePrefs{(k - 33) * 8, std::nullopt, std::nullopt, std::nullopt};
        ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), 0, 10, person, true));
        ActorRecord& a = host.players.back();
        // Compact figures are built with the broadcast body hidden, so the close-up switches it on
        // along with the face.
        if (compact) a.eyes->visible = true, a.broadcast->visible = true;
        pose_all();
        // Read after posing, since the head's place depends on the pose; the camera aims 0.1 above
        // the bone's origin.
        const Vec3 head = a.sk->bone_global(bones::HEAD).origin + Vec3{0, 0.1f, 0};
        camera->position = head + Vec3{0.12f, 0.03f, 0.62f};
        camera->look_at(head);
        camera->fov = 32;
        // The check below reads this frame. The middle third is 53 by 53 = 2809 pixels and more
        // than 25600 / 12 = 2133 of them must differ, about three quarters.
        draw();
        // The face looks at the camera: the figure fills the middle of the frame.
        EXPECT_GT(figure_pixels(width / 3, height / 3, 2 * width / 3, 2 * height / 3), width * height / 12) << k;
        const Pixels& px = engine->last_frame_pixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = px.at(x, y);
                sheet.set_pixel((k % cols) * width + x, (k / cols) * height + y,
                                Color{float(p >> 24) / 255, float((p >> 16) & 255) / 255, float((p >> 8) & 255) / 255, 1});
            }
        clear_stage();
        draw();
    }
    std::filesystem::create_directories("render_out");
    const std::string path = std::filesystem::absolute("render_out/figures_portraits.png").string();
    ASSERT_TRUE(sheet.save_png(path));
    std::printf("picture: %s\n", path.c_str());
}

class LineUp : public Look {
  protected:
    LineUp() {
        width = 1280;
        height = 400;
    }
    void line_up(int level) {
        host.level = level;
        host.scene.reset();
        const TeamRow* home = Atlas::teams(100);
        const TeamRow* away = Atlas::teams(103);
        for (int i = 0; i < 22; ++i) {
            const TeamRow* t = i < 11 ? home : away;
            const int64_t person = 50000 + t->id * 32 + i % 11;
            PlayerRecord p;
            p.id = person;
            p.name = std::string(t->roster[size_t(i % 11)].name);
            host.printed[person] = p;
            const Color kit = i % 11 == 0 ? Color::hex(i < 11 ? "ffcd1b" : "1b1b1b") : Strips::color(t->id, i < 11 ? 0 : 1);
            ASSERT_TRUE(FigureBuilder::actor(host, kit, i, t->roster[size_t(i % 11)].shirt, person));
        }
        ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("fff124"), 99, 0, 50000));
        for (int i = 0; i < 23; ++i) {
            ActorRecord& a = i < 22 ? host.players[size_t(i)] : *host.official;
            // Centred on x = 0: figure 0 is at -9.9, figure 11 at 0 and the referee, figure 22, at
            // 9.9.
            a.root->position = {-9.9f + 0.9f * float(i), 0, 0};
            // Every other figure shows its printed back.
            a.root->rotation = Quat::axis_angle({0, 1, 0}, i % 2 ? 3.14159f : 0.0f);
        }
        pose_all(0, 0, 10);
        camera->position = {0, 1.1f, 11.2f};
        camera->look_at({0, 0.95f, 0});
        camera->fov = 32;
        draw();
    }
};

TEST_F(LineUp, TwentyThreeFiguresInKitsAtLowAndUltra) {
    for (int level : {0, 3}) {
        line_up(level);
        const std::string name = level == 0 ? "figures_lineup_low" : "figures_lineup_ultra";
        save_png(name);
        // 23 separate figures across the frame: count the runs of figure columns.
        int runs = 0;
        // A run starts where a figure column follows an empty one, looking only at the middle
        // third of the height. Neighbours that touch merge into one run, so the check asks for 20
        // runs from 23 figures.
        bool in = false;
        for (int x = 0; x < width; ++x) {
            const bool any = figure_pixels(x, height / 3, x + 1, 2 * height / 3) > 0;
            if (any && !in) ++runs;
            in = any;
        }
        EXPECT_GE(runs, 20) << name;
        // line_up() addresses players by index from 0, so the list has to be empty before the
        // second level.
        clear_stage();
    }
}

class Motion : public Look {
  protected:
    Motion() {
        width = 960;
        height = 400;
    }
};

TEST_F(Motion, WalkRunAndStrikeSideBySide) {
    host.level = 3;
    for (int i = 1; i <= 3; ++i) ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), i, i + 6, 50000 + 100 * 32 + i));
    for (int i = 0; i < 3; ++i) {
        host.players[size_t(i)].root->position = {-1.3f + 1.3f * float(i), 0, 0};
        host.players[size_t(i)].root->rotation = Quat::axis_angle({0, 1, 0}, 1.5708f);
    }
    // Walk, run and a shot to its contact frame, over the same half second.
    double kick = 0;
    for (int k = 0; k < 40; ++k) {
        host.time += 1 / 60.0;
        Locomotion::pose(host.players[0], host, 1.4, 1 / 60.0, 0, 0);
        Locomotion::pose(host.players[1], host, 7.0, 1 / 60.0, 0, 0);
        // The kick value starts at 0.5367 on frame 14 and falls by 1/60 a frame. Frame 27 gives
        // 0.5367 - 13/60 = 0.3200; frame 28 would give 0.3034 and is held at 0.3167, where it
        // stays to the end so the picture shows strike frame 26.
        kick = k < 14 ? 0 : std::max(0.3167, 0.5367 - (k - 14) / 60.0);
        Locomotion::pose(host.players[2], host, 0.5, 1 / 60.0, kick, 0);
    }
    camera->position = {0, 1.0f, 3.9f};
    camera->look_at({0, 0.9f, 0});
    camera->fov = 40;
    draw();
    save_png("figures_walk_run_strike");
    EXPECT_NEAR(Locomotion::strike_frame(kick), 26, 1e-6);
    // Each figure is measured in its own third, 320 columns wide, so one that fails to draw is not
    // made up for by the others.
    for (int i = 0; i < 3; ++i) EXPECT_GT(figure_pixels(i * width / 3, 0, (i + 1) * width / 3, height), 1500) << i;
}

}  // namespace
}  // namespace zarvo
