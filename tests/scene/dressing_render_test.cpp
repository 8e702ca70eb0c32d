// The stands' dressing and the goal nets drawn offscreen at 1280 × 720: a night venue
// with its floodlight glow, an end stand with its big screen from the establishing shot,
// and the back-net and side-net ripples as contact sheets. Each view is written as PNG.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/canvas/font.h"
#include "engine/core/engine.h"
#include "engine/core/frame_capture.h"
#include "engine/render/renderer3d.h"
#include "offscreen_view.h"
#include "scene/goal_net.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

using zarvo_test::OffscreenTest;
using zarvo_test::Rgb;

constexpr int W = 1280, H = 720;

class DressingRender : public OffscreenTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(open_view());
        fonts = std::make_shared<FontLibrary>();
        fonts->load_default(ZARVO_PACKED_DIR);
    }
    Field* add_field(const Match& m, int venue, int quality) {
        auto f = field(platform, quality);
        f->fonts = fonts;
        Field* raw = root->add_child(std::move(f));
        raw->build(m, venue, {"d01c1f", "1f4fd0"});
        return raw;
    }
    void draw(const std::string& png = "") {
        step(1.0 / 60, png);
    }
    Rgb at_point(const Camera3D& cam, Vec3 p) const {
        const Vec2f c = cam.project_to_canvas(p);
        return at(int(std::lround(c.x)), int(std::lround(c.y)));
    }
    // The brightest pixel (by its darkest channel) within `r` pixels of where a point lands.
    Rgb brightest_near(const Camera3D& cam, Vec3 p, int r) const {
        const Vec2f c = cam.project_to_canvas(p);
        Rgb best{0, 0, 0};
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const Rgb v = at(int(std::lround(c.x)) + dx, int(std::lround(c.y)) + dy);
                if (v.min() > best.min() || (v.min() == best.min() && v.max() > best.max())) best = v;
            }
        return best;
    }
    // Mean brightness of a box of pixels around where a point lands.
    float mean_near(const Camera3D& cam, Vec3 p, int r) const {
        const Vec2f c = cam.project_to_canvas(p);
        float sum = 0;
        int n = 0;
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx) {
                const Rgb v = at(int(std::lround(c.x)) + dx, int(std::lround(c.y)) + dy);
                sum += float(v.r + v.g + v.b) / 3;
                ++n;
            }
        return sum / float(n);
    }
    static std::string view_path(const std::string& name) {
        return png_path(ZARVO_PACKED_DIR, "scene_views", name);
    }

    FixedPlatform phone = FixedPlatform::android(3LL << 30, RendererKind::COMPATIBILITY);
    std::shared_ptr<FontLibrary> fonts;
};

// The first node named `name` in `root`'s subtree that is a T.
template <class T>
T* find_named(Node* root, std::string_view name) {
    if (auto* t = dynamic_cast<T*>(root); t && root->name() == name) return t;
    for (size_t i = 0; i < root->child_count(); ++i)
        if (T* f = find_named<T>(root->child(i), name)) return f;
    return nullptr;
}

// Frames laid out three across at half size.
struct Sheet {
    Pixels pixels;
    int cols, rows;
    Sheet(int c, int r) : cols(c), rows(r) {
        pixels.width = c * W / 2;
        pixels.height = r * H / 2;
        pixels.rgba.assign(size_t(pixels.width) * size_t(pixels.height) * 4, 255);
    }
    void put(int index, const Pixels& frame) {
        const int ox = (index % cols) * W / 2, oy = (index / cols) * H / 2;
        for (int y = 0; y < H / 2; ++y)
            for (int x = 0; x < W / 2; ++x) {
                const uint32_t p = frame.at(2 * x, 2 * y);
                uint8_t* d = &pixels.rgba[(size_t(oy + y) * size_t(pixels.width) + size_t(ox + x)) * 4];
                d[0] = uint8_t(p >> 24), d[1] = uint8_t(p >> 16), d[2] = uint8_t(p >> 8), d[3] = 255;
            }
    }
};

// Pixels of two frames whose colour differs by more than 24 in some channel.
int changed(const Pixels& a, const Pixels& b) {
    int n = 0;
    for (size_t i = 0; i + 3 < a.rgba.size() && i + 3 < b.rgba.size(); i += 4)
        for (int k = 0; k < 3; ++k)
            if (std::abs(int(a.rgba[i + size_t(k)]) - int(b.rgba[i + size_t(k)])) > 24) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

TEST_F(DressingRender, NightVenueWithFloodlightGlowUnderTheRoof) {
    // Venue 3: night, 21 rows, a straight roof. From low on the pitch toward the stand at −h.
    Match m = match(11);
    Field* f = add_field(m, 3, Field::HIGH);
    f->update(1.0 / 60);
    Camera3D* cam = f->camera;
    cam->position = {-8, 3, 6};
    cam->look_at({-4, 9, -45});
    const std::string path = view_path("dressing_night_floodlights");
    draw(path);
    std::printf("night venue: %s\n", path.c_str());
    // A glow panel's centre (its lamp row) burns near white-blue; halfway between two
    // panels the halo is fainter. Panels every 9 m from x = −⌊0.48 × 143.22⌋ = −68.
    const float roof = 0.58f * 21 + 3, edge = 34 + 21 + 2;
    const Vec3 panel{-5, roof - 0.9f, -edge + 5.8f};
    const Rgb lamp = brightest_near(*cam, panel, 2);
    EXPECT_GT(lamp.min(), 200) << lamp.r << " " << lamp.g << " " << lamp.b;
    EXPECT_GE(lamp.b, lamp.r);
    EXPECT_LT(mean_near(*cam, panel + Vec3{4.5f, 0, 0}, 3), mean_near(*cam, panel, 3));
    // The crowd shows over the terraces (the lower tier's centre), lighter than bare navy steps.
    const Rgb crowd = brightest_near(*cam, {-6, 1.34f + 0.5f * 0.58f * 10.5f, -34 - 3.43f - 0.5f * 0.7f * 10.5f}, 4);
    EXPECT_GT(crowd.max(), 80) << crowd.r << " " << crowd.g << " " << crowd.b;
}

TEST_F(DressingRender, EndStandWithItsBigScreenFromTheEstablishingShot) {
    Match m = match(11);
    Field* f = add_field(m, 2, Field::HIGH);  // 18 rows, day, straight roof
    Sheet sheet(2, 1);
    Pixels first;
    for (int k = 0; k < 2; ++k) {
        f->update(1.0 / 60);
        f->sponsor.establishing(*f->camera, k * Sponsor::OPENING);
        draw();
        sheet.put(k, engine->last_frame_pixels());
        if (k == 0) first = engine->last_frame_pixels();
    }
    const std::string path = view_path("dressing_end_stand_screen");
    ASSERT_TRUE(write_png(path, sheet.pixels));
    std::printf("end stand with its big screen: %s\n", path.c_str());
    // Seen from the shot's first position, the screen shows its bright artwork, unlike its
    // dark housing.
    f->sponsor.establishing(*f->camera, 0);
    draw();
    const Camera3D& cam = *f->camera;
    const float s = f->sponsor.screen_height;
    const Vec3 c = f->sponsor.screen_center;
    const float screen = mean_near(cam, c, 12);
    const float housing = mean_near(cam, c + Vec3{0.1f, s / 2 + 0.12f, 0}, 1);
    EXPECT_GT(screen, housing + 40) << screen << " vs " << housing;
    // The boards at the foot of the stand show the artwork too (not the navy hoarding).
    const Rgb board = at_point(cam, {-52.5f - 2.87f + 0.02f, 0.493f, 20});
    EXPECT_GT(board.max(), 90) << board.r << " " << board.g << " " << board.b;
}

TEST_F(DressingRender, BackNetAndSideNetRippleSequences) {
    Match m = match(11);
    Field* f = add_field(m, 2, Field::HIGH);
    f->update(1.0 / 60);
    struct Shot {
        const char* name;
        BallSample a, b;
        Vec3 eye, target;
    };
    const Shot shots[] = {
        {"dressing_net_back", {{51.5f, 0.6f}, 1.1f, 0}, {{52.5f, 0.7f}, 1.2f, 1.0 / 30}, {48.0f, 1.9f, 6.5f},
         {53.6f, 1.0f, 0.3f}},
        {"dressing_net_side", {{53.0f, -2.8f}, 0.9f, 0}, {{53.3f, -3.2f}, 0.9f, 1.0 / 60}, {55.0f, 1.5f, -9.0f},
         {53.3f, 0.9f, -3.6f}},
    };
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name);
        const std::vector<BallSample> samples = {shot.a, shot.b};
        const NetHit hit = GoalNet::collision(m, samples);
        f->camera->position = shot.eye;
        f->camera->look_at(shot.target);
        // At rest, then through the impact and the ripple.
        const double ages[] = {-0.05, 0.06, 0.12, 0.22, 0.45, 1.0};
        Sheet sheet(3, 2);
        Pixels rest, peak;
        for (int k = 0; k < 6; ++k) {
            f->goal_net.animate(*f, hit, hit.eta + ages[k]);
            draw();
            sheet.put(k, engine->last_frame_pixels());
            if (k == 0) rest = engine->last_frame_pixels();
            if (k == 2) peak = engine->last_frame_pixels();
        }
        const std::string path = view_path(shot.name);
        ASSERT_TRUE(write_png(path, sheet.pixels));
        std::printf("net ripple: %s\n", path.c_str());
        // The net moved between rest and the bulge (beyond the ball's own few pixels), and
        // rests again once cleared.
        EXPECT_GT(changed(rest, peak), 2500);
        f->goal_net.clear();
        f->pelota->position = {0, -5, 0};
        draw();
        const Pixels cleared = engine->last_frame_pixels();
        f->goal_net.animate(*f, hit, hit.eta - 0.05);
        f->pelota->position = {0, -5, 0};
        draw();
        EXPECT_LT(changed(cleared, engine->last_frame_pixels()), 50);
    }
}

TEST_F(DressingRender, CompactNameplateShowsTheVenueNameNotAFlatBoard) {
    // The phone's profile: the compatibility renderer and the compact scene.
    make_renderer(RendererKind::COMPATIBILITY);
    Match m = match(11);
    auto owned = field(phone, Field::LOW, true);
    owned->fonts = fonts;
    Field* f = root->add_child(std::move(owned));
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    ASSERT_TRUE(f->compact);
    f->update(1.0 / 60);
    MeshInstance3D* plate = find_named<MeshInstance3D>(f, "Nameplate");
    ASSERT_NE(plate, nullptr);
    // Square in front of it, 7 m out on the pitch side.
    const Transform t = plate->global_transform();
    const Vec3 centre = t.origin, across = normalized(t.basis.x), out = normalized(t.basis.z);
    Camera3D* cam = f->camera;
    cam->position = centre + out * 7 + Vec3{0, 0.4f, 0};
    cam->look_at(centre);
    const std::string path = view_path("dressing_compact_nameplate");
    draw(path);
    std::printf("compact nameplate: %s\n", path.c_str());
    const Aabb b = plate->mesh->bounds();
    const float half_w = b.extents().x, half_h = b.extents().y;
    // Over the board: lime letters on the navy hoarding, not one lime block.
    auto lime = [](Rgb c) { return c.g > 150 && c.r > 110 && c.b < 110; };
    int letters = 0, all = 0;
    for (int i = 1; i < 40; ++i)
        for (int j = 1; j < 10; ++j) {
            const Vec3 p = centre + across * (half_w * (float(i) / 20 - 1)) + Vec3{0, half_h * (float(j) / 5 - 1), 0};
            letters += lime(at_point(*cam, p));
            ++all;
        }
    EXPECT_GT(letters, all / 20) << "no lettering";
    EXPECT_LT(letters, all * 3 / 5) << "a flat board";
    // Below the letters' baseline the hoarding shows.
    const Rgb foot = at_point(*cam, centre + Vec3{0, -0.93f * half_h, 0});
    EXPECT_FALSE(lime(foot)) << foot.r << " " << foot.g << " " << foot.b;
}
