// Strips of the pose layers for a person to look at: the eight celebration styles over
// time, the hug with two team-mates for each club ending, a caught and a parried dive, the
// slide and the four falls, and a caution and a second yellow from the referee's close-up
// camera. Each strip is written as a PNG under render_out/ beside the test program, its
// path printed; the checks catch a cell in which no figure draws.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/image.h"
#include "figure_fixture.h"
#include "figures/arm_solver.h"
#include "figures/celebration.h"
#include "figures/contact_pose.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "figures/locomotion.h"
#include "figures/official.h"
#include "figures/rig.h"
#include "figures/strips.h"
#include "render_fixture.h"
#include "simulation/goalkeeping.h"
#include "simulation/match.h"
#include "simulation/referee.h"

namespace zarvo {
namespace {

// The models and shaders are found through this path fixed at compile time, while save() resolves
// render_out/ against the working directory of the run.
const std::string BUILD = ZARVO_BUILD_DIR;

// Every cell is made in the same order: stand() writes the base pose, a pose layer changes it, the
// hands are set, the camera is placed and cell() draws. Changing that order would let the base
// pose overwrite the layer, or draw the cell with the previous pose or view.
class PoseStrips : public render_test::RenderFixture {
  protected:
    // The size is fixed before SetUp() runs. It is also the tile size of every sheet, so a change
    // here rescales the sheets as well as the sample counts compared in the tests.
    PoseStrips() {
        width = 240;
        height = 300;
    }
    void SetUp() override {
        // GTEST_SKIP returns from SetUp() at once, so neither the base fixture's set-up nor the
        // test body runs without the models.
        if (!std::filesystem::exists(BUILD + "/assets/footballer.glb")) GTEST_SKIP() << "the packaged models are not built";
        RenderFixture::SetUp();
        FigureMaterials::set_folder(BUILD + "/assets/shaders");
        FigureBuilder::set_asset_root(BUILD);
        Strips::set_asset_root(BUILD);
        env->background = Color::hex("5d7f9a");
        env->ambient = Color{0.42f, 0.42f, 0.45f, 1};
        auto* light = add(std::make_unique<DirectionalLight3D>());
        light->rotation = Quat::euler({-0.7f, 0.5f, 0});
        light->energy = 1.1f;
        stage = add(std::make_unique<Node3D>("Stage"));
        host.joint_node = stage;
        host.match.setup(11, 120, 2, false, 0, false, 3);
        host.path = BUILD + "/assets/footballer.glb";
        host.level = 3;
        auto lawn = std::make_unique<MeshInstance3D>("Lawn");
        lawn->mesh = make_mesh(box_surface({30, 0.02f, 30}));
        lawn->material_override = plain(Color::hex("3f7a3a"));
        // The box is 0.02 high, so with its centre at -0.01 its top lies at y = 0, the height at
        // which the figures' roots stand.
        lawn->position = {0, -0.01f, 0};
        add(std::move(lawn));
        camera->fov = 38;
    }
    // Returns the newest entry of host.players. A test that adds several figures indexes the list
    // by order of creation instead, as the hug does. The check is an EXPECT because an ASSERT can
    // only be used in a function returning void.
    ActorRecord& figure(Color kit, int i, int64_t person) {
        EXPECT_TRUE(FigureBuilder::actor(host, kit, i, 7 + i, person));
        return host.players.back();
    }
    // The locomotion pose of every figure, standing, one frame on.
    void stand() {
        // The clock moves one frame per call, so two cells never share the same host.time even
        // where the layer's own time is set by hand.
        host.time += 1 / 60.0;
        for (auto& a : host.players) Locomotion::pose(a, host, 0, 1 / 60.0, 0, 0);
        if (host.official) Locomotion::pose(*host.official, host, 0, 1 / 60.0, 0, 0);
    }
    // Pixels that differ clearly from the background colour.
    int figure_pixels() const {
        // The reference colour is the top left pixel, so a camera view must leave that corner to
        // the background.
        const uint32_t bg = engine->last_frame_pixels().at(0, 0);
        int n = 0;
        // Every second column and row is sampled: 120 x 150 = 18000 samples at 240 x 300. The
        // limits in the tests are counts of these samples, not of pixels.
        for (int y = 0; y < height; y += 2)
            for (int x = 0; x < width; x += 2) {
                const uint32_t p = engine->last_frame_pixels().at(x, y);
                int d = 0;
                // Sums the differences of blue, green and red and skips the lowest byte. A
                // difference of 14 in each channel gives 42 and counts; 13 in each gives 39 and
                // does not.
                for (int s = 8; s < 32; s += 8) d += std::abs(int((p >> s) & 255) - int((bg >> s) & 255));
                n += d > 40;
            }
        return n;
    }
    // Draws and copies the frame into cell (col, row) of the sheet.
    void cell(Image& sheet, int col, int row) {
        // figure_pixels() reads the frame drawn here, so it must be called after cell() and before
        // the next draw.
        draw();
        const Pixels& px = engine->last_frame_pixels();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = px.at(x, y);
                // The cell's top left corner is at (col x width, row x height), so cell (2, 1)
                // starts at pixel (480, 300). Red sits in the top byte of the packed pixel, and
                // alpha is written as 1 whatever the frame holds.
                sheet.set_pixel(col * width + x, row * height + y,
                                Color{float(p >> 24) / 255, float((p >> 16) & 255) / 255, float((p >> 8) & 255) / 255, 1});
            }
    }
    void save(Image& sheet, const std::string& name) {
        std::filesystem::create_directories("render_out");
        const std::string path = std::filesystem::absolute("render_out/" + name + ".png").string();
        // A failed ASSERT leaves only this helper: the path is not printed, and the calling test
        // goes on.
        ASSERT_TRUE(sheet.save_png(path));
        std::printf("picture: %s\n", path.c_str());
    }
    void look(Vec3 from, Vec3 at) {
        camera->position = from;
        camera->look_at(at);
    }
    TestHost host;
    // Not owned: add() takes the unique_ptr and hands back a plain pointer, which is null until
    // SetUp() has run.
    Node3D* stage = nullptr;
};

TEST_F(PoseStrips, TheEightStylesOverTime) {
    ActorRecord& hero = figure(Color::hex("d515d6"), 0, 10);
    hero.root->rotation = Quat::axis_angle({0, 1, 0}, 0.35f);
    const float times[6] = {0.3f, 0.62f, 0.94f, 1.25f, 1.6f, 2.2f};
    Image sheet(6 * width, 8 * height, ImageFormat::RGBA8, Color{0, 0, 0, 1});
    Celebration c;
    c.scorer = 0;
    c.team = 0;
    // Later than the last sampled time, 2.2, so every cell shows the scorer before the huddle.
    c.huddle_at = 4;
    c.trajectories.assign(1, CelebrationPath{});
    for (int style = 0; style < 8; ++style) {
        c.select_style(10, 0, 1);
        // Assigned after select_style(), so that the row's own style replaces the one picked
        // there.
        c.style = style;
        for (int k = 0; k < 6; ++k) {
            // The calls below take no time argument and work from c.time, so it has to be set
            // before gaze(), perform() and jump_height().
            c.time = times[k];
            stand();
            hero.aim = c.gaze(0);
            c.perform(hero, 0, 0);
            c.embrace(host.players);
            Rig::hands(hero, host.time);
            // The aim point rises by half the jump while the camera stays put: a jump of 0.4 moves
            // it from 1.0 to 1.2, so the jump still shows in the picture.
            look({0, 1.15f, 3.9f}, {0, 1.0f + 0.5f * c.jump_height(), 0});
            cell(sheet, k, style);
            EXPECT_GT(figure_pixels(), 600) << style << " " << k;
        }
    }
    save(sheet, "celebration_styles");
}

TEST_F(PoseStrips, TheHugAndEachEnding) {
    figure(Color::hex("d515d6"), 9, 10);
    figure(Color::hex("d515d6"), 5, 11);
    figure(Color::hex("d515d6"), 6, 12);
    Celebration c;
    c.scorer = 0;
    c.team = 0;
    c.buddies = {1, 2};
    // Indexed like host.players: entry 0 is the scorer and keeps its defaults, entries 1 and 2 are
    // the buddies.
    c.trajectories.assign(3, CelebrationPath{});
    c.trajectories[1].rank = 0, c.trajectories[1].side = 1, c.trajectories[1].arrival = 2.32f;
    c.trajectories[2].rank = 1, c.trajectories[2].side = -1, c.trajectories[2].arrival = 2.84f;
    // Equal to the later of the two arrivals, so the huddle starts when the last buddy is there.
    c.huddle_at = 2.84f;
    c.goal_yaw = 0;
    // The buddies at their slots beside the scorer (facing +z: his left is +x), turned toward him.
    for (int b = 1; b <= 2; ++b) {
        const float side = c.trajectories[size_t(b)].side;
        host.players[size_t(b)].root->position = {0.424f * side, 0, 0.074f + 0.022f * float(b - 1)};
        // Buddy 1 stands at x = 0.424 with a yaw of -1.04, about 60 degrees, which turns his +z
        // toward -x and so to the scorer; buddy 2 mirrors this from x = -0.424.
        host.players[size_t(b)].root->rotation = Quat::axis_angle({0, 1, 0}, c.goal_yaw - side * 1.04f);
    }
    // 2.1 is before both arrivals, 2.5 lies between them (2.32 and 2.84), and the other three come
    // after both.
    const float times[5] = {2.1f, 2.5f, 3.1f, 4.3f, 5.4f};
    Image sheet(5 * width, 4 * height, ImageFormat::RGBA8, Color{0, 0, 0, 1});
    for (int ending = 0; ending < 4; ++ending) {
        c.select_style(10, 0, 1);
        c.ending = ending;
        for (int k = 0; k < 5; ++k) {
            c.time = times[k];
            stand();
            for (int i = 0; i < 3; ++i) {
                host.players[size_t(i)].aim = c.gaze(i);
                c.perform(host.players[size_t(i)], i, 0);
            }
            // Takes the whole list, so it runs once all three figures have been posed for this
            // frame, and before the fingers are set.
            c.embrace(host.players);
            for (auto& a : host.players) Rig::hands(a, host.time);
            look({0.5f, 1.4f, 3.4f}, {0, 1.05f, 0});
            cell(sheet, k, ending);
            EXPECT_GT(figure_pixels(), 1500) << ending << " " << k;
        }
    }
    save(sheet, "celebration_hug_endings");
}

TEST_F(PoseStrips, DivesSlideAndFalls) {
    ActorRecord& a = figure(Color::hex("ffcd1b"), 0, 20);
    // Seven rows: two dives, one slide and four falls.
    Image sheet(6 * width, 7 * height, ImageFormat::RGBA8, Color{0, 0, 0, 1});
    auto ball = std::make_unique<MeshInstance3D>("Ball");
    ball->mesh = make_mesh(sphere_surface(0.11f, 16, 8));
    ball->material_override = plain(Color::hex("f9fffb"));
    MeshInstance3D* pelota = add(std::move(ball));
    auto frame = [&](int col, int row, Vec3 from, Vec3 at) {
        Rig::hands(a, host.time);
        look(from, at);
        cell(sheet, col, row);
        EXPECT_GT(figure_pixels(), 500) << row << " " << col;
    };
    // A dive to the keeper's left (+x): caught, then parried.
    for (int row = 0; row < 2; ++row) {
        // All six times lie between -prep (-0.3) and end (1.42), so they cover the preparation as
        // well as the flight and landing.
        const float ts[6] = {-0.2f, -0.05f, 0.1f, 0.3f, 0.7f, 1.15f};
        for (int k = 0; k < 6; ++k) {
            PlayerState p;
            p.dive_dir = 1;
            SaveRecord r;
            r.t = ts[k], r.prep = 0.3, r.x = 1.5, r.y = 0.9, r.side = 1, r.end = 1.42, r.result = row == 0 ? 1 : 2;
            p.save = r;
            stand();
            ContactPose::keeper(a, p, &arm);
            const Vec3d lb = Keeper::local_ball(r);
            pelota->visible = true;
            // local_ball() gives a point in the keeper's own frame. The root's transform takes it
            // to the world and is read after the pose, so that ball and hands belong to the same
            // frame.
            pelota->position = a.root->global_transform().xform({float(lb.x), float(lb.y), float(lb.z)});
            frame(k, row, {0.6f, 1.3f, 4.6f}, {0.6f, 0.7f, 0});
        }
    }
    // The ball stays in the scene for the rest of the test, so it is hidden rather than removed.
    pelota->visible = false;
    // The slide, seen from the side.
    for (int k = 0; k < 6; ++k) {
        stand();
        // The argument counts down from 0.5 to 0.05 and stays above zero in every cell.
        ContactPose::slide(a, 0.5f - 0.09f * float(k), &arm);
        frame(k, 2, {4.2f, 1.0f, 0.6f}, {0, 0.6f, 0.6f});
    }
    // The four falls, from the side.
    for (int kind = 1; kind <= 4; ++kind) {
        const float T = kind == Rules::ROLL ? 1.55f : 1.34f;
        for (int k = 0; k < 6; ++k) {
            PlayerState p;
            p.fall = kind;
            p.fall_side = 1;
            // down is the time left, so the cells show 0.1 to 1.3 into the fall. The last one
            // leaves 0.25 for a roll and 0.04 for the others, still above zero.
            p.down = T - (0.1f + 0.24f * float(k));
            stand();
            ContactPose::fall(a, p, &arm);
            frame(k, 2 + kind, {4.2f, 1.1f, 0.8f}, {0, 0.6f, 0.4f});
        }
    }
    save(sheet, "contact_poses");
}

TEST_F(PoseStrips, BookingsFromTheCloseUpCamera) {
    // host.official is dereferenced below without a check, so a failed build has to end the test
    // here.
    ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("fff124"), 99, 0, 50000));
    ActorRecord& offender = figure(Color::hex("d515d6"), 5, 30);
    Official official;
    official.build(host);
    // Everyone is moved far off first, then the offender alone is put back. His match position (0,
    // 2.4) must agree with his root at z = 2.4, and the half turn makes him face the referee at
    // the origin.
    for (auto& p : host.match.players) p.p = {40, 30};
    host.match.players[5].p = {0, 2.4};
    offender.root->position = {0, 0, 2.4f};
    offender.root->rotation = Quat::axis_angle({0, 1, 0}, 3.14159f);
    host.official->root->position = {0, 0, 0};
    Image sheet(5 * width, 2 * height, ImageFormat::RGBA8, Color{0, 0, 0, 1});
    struct Row {
        int mode;
        double length;
        double at[5];
    } rows[] = {{Rules::CAUTION, 3.5, {0.9, 1.5, 2.2, 2.8, 3.2}}, {Rules::SECOND_YELLOW, 5.88, {1.5, 2.2, 3.8, 4.7, 5.3}}};
    for (int row = 0; row < 2; ++row) {
        BookingRecord b;
        b.id = 5, b.mode = rows[row].mode, b.gesture = Rules::CHEST, b.draw = 0.83, b.span = 2.48, b.length = rows[row].length;
        host.match.booking = b;
        host.match.sound_seq += 1;
        // Kept across the cells of a row, so that follow() sees one unbroken booking; only a new
        // row starts again from zero.
        double t = 0;
        for (int k = 0; k < 5; ++k) {
            // Steps up to the sampled time without drawing, about 54 frames for the first cell at
            // 0.9. freeze is the time left, so it falls from the booking's length as t grows.
            for (; t < rows[row].at[k]; t += 1 / 60.0) {
                host.time += 1 / 60.0;
                host.match.freeze = b.length - t;
                official.follow(host, 1 / 60.0);
            }
            // stand() is not used here: it would move the clock a further frame and put the
            // standing pose over the referee's gesture.
            for (auto& a : host.players) Locomotion::pose(a, host, 0, 1 / 60.0, 0, 0);
            ASSERT_TRUE(official.close_up) << row << " " << k;
            official.camera(host, *camera);
            cell(sheet, k, row);
            EXPECT_GT(figure_pixels(), 2000) << row << " " << k;
        }
    }
    save(sheet, "referee_bookings");
}

}  // namespace
}  // namespace zarvo
