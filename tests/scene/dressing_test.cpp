// The stands' dressing without drawing: crowd planes, seat lights and floodlight glow,
// the sponsor's boards, nameplates, balcony bands and big screens, the artwork paging and
// the establishing shot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/render/label3d.h"
#include "scene/crowd.h"
#include "scene/sponsor.h"
#include "scene_fixture.h"

using namespace scene_test;

namespace {

void expect_near(Vec3 a, Vec3 b, float eps, const char* what) {
    EXPECT_NEAR(a.x, b.x, eps) << what;
    EXPECT_NEAR(a.y, b.y, eps) << what;
    EXPECT_NEAR(a.z, b.z, eps) << what;
}

template <class T>
std::vector<T*> children(Node* parent, std::string_view name = "") {
    std::vector<T*> out;
    for (size_t i = 0; i < parent->child_count(); ++i)
        if (auto* t = dynamic_cast<T*>(parent->child(i)); t && (name.empty() || t->name() == name)) out.push_back(t);
    return out;
}

Vec2f quad_size(const MeshInstance3D& n) {
    const Aabb b = n.mesh->bounds();
    return {b.max.x - b.min.x, b.max.y - b.min.y};
}

// A Field at a venue with nothing built yet, its Match set, ready for single stands.
struct StandScene {
    FixedPlatform platform;
    Match m;
    std::unique_ptr<Field> f;
    StandScene(int n, int venue, bool compact = false, std::string packed = ZARVO_PACKED_DIR) : m(match(n)) {
        f = std::make_unique<Field>(platform, packed);
        f->log = [this](const std::string& line) { log.push_back(line); };
        f->quality = compact ? Field::LOW : Field::HIGH;
        f->mobile_match = compact;
        f->compact = compact;
        f->sim = &m;
        f->venue = venue;
        f->ground = Venues::info(venue);
    }
    // One Sponsor-dressed stand frame; j 0 side, 1 end.
    Node3D* sponsor_stand(int j, int rows, int d = -1) {
        Node3D* wall = f->joint(f.get(), {});
        wall->rotation = Quat::axis_angle({0, 1, 0}, (d > 0 ? PI : 0.0f) + float(j) * PI / 2);
        const float span = j == 0 ? float(m.w) : float(m.h), edge = j == 0 ? float(m.h) : float(m.w);
        f->sponsor.stand(*f, wall, span, edge, rows, j == 1);
        return wall;
    }
    std::vector<std::string> log;
};

}  // namespace

TEST(Crowd, PlanesAndSeatLightsOfAnEighteenRowStand) {
    struct Case {
        float span, edge;
        float length, repeats;
        Vec3 tier0, tier1;
        int lights_per_row;
    };
    const Case cases[] = {
        {52.5f, 34, 153, 8.293f, {0, 3.95f, -40.58f}, {0, 9.17f, -46.88f}, 15},
        {34, 52.5f, 116, 6.287f, {0, 3.95f, -59.08f}, {0, 9.17f, -65.38f}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.span);
        StandScene s(11, 2);
        Node3D wall;
        Stadium::populate(*s.f, &wall, c.span, c.edge, 18, 2);
        const auto planes = children<MeshInstance3D>(&wall, "Crowd");
        ASSERT_EQ(planes.size(), 2u);
        EXPECT_NEAR(quad_size(*planes[0]).x, c.length, 1e-3f);
        EXPECT_NEAR(quad_size(*planes[0]).y, 8.4216f, 1e-3f);
        expect_near(planes[0]->position, c.tier0, 1e-3f, "tier 0");
        expect_near(planes[1]->position, c.tier1, 1e-3f, "tier 1");
        EXPECT_EQ(planes[0]->material_override, planes[1]->material_override);
        EXPECT_FALSE(planes[0]->cast_shadow);
        // Tilted back by atan2(0.7 run, rise): its up runs 0.58 m up for every 0.7 m back,
        // and it faces up toward the pitch (+z).
        const Vec3 up = planes[0]->rotation.rotate({0, 1, 0}), facing = planes[0]->rotation.rotate({0, 0, 1});
        EXPECT_NEAR(up.y / -up.z, 0.58f / 0.7f, 1e-4f);
        EXPECT_GT(facing.y, 0);
        EXPECT_GT(facing.z, 0);
        auto* crowd = dynamic_cast<StandardMaterial*>(planes[0]->material_override.get());
        ASSERT_NE(crowd, nullptr);
        EXPECT_NEAR(crowd->uv_scale.x, c.repeats, 1e-3f);
        EXPECT_TRUE(crowd->unshaded);
        EXPECT_TRUE(crowd->double_sided);
        ASSERT_NE(crowd->albedo_texture, nullptr);

        const auto lights = children<MultiMeshInstance3D>(&wall, "SeatLights");
        ASSERT_EQ(lights.size(), 1u);
        const MultiMesh& mm = *lights[0]->multimesh;
        ASSERT_EQ(mm.instance_count(), size_t(c.lights_per_row * 18));
        const int count = c.lights_per_row;
        // Instance k × rows + j: every 10 m from −5 count along every row, rising and stepping back.
        expect_near(mm.transform(0).origin, {-5.0f * float(count), 1.42f, -c.edge - 3.23f}, 1e-4f, "first");
        expect_near(mm.transform(size_t(count * 18 - 1)).origin,
                    {5.0f * float(count - 2), 1.42f + 0.58f * 17, -c.edge - 3.23f - 0.7f * 17}, 1e-4f, "last");
        expect_near(mm.transform(19).origin, {-5.0f * float(count) + 10, 1.42f + 0.58f, -c.edge - 3.93f}, 1e-4f,
                    "second light, second row");
        EXPECT_FALSE(lights[0]->cast_shadow);
    }
}

TEST(Crowd, TiersByRowsTintAndGlowOnlyUnderFullProfileRoofs) {
    for (auto [rows, tiers] : {std::pair{10, 1}, {11, 2}, {5, 1}}) {
        StandScene s(11, 0);
        Node3D wall;
        Stadium::populate(*s.f, &wall, 52.5f, 34, rows, 0);
        const auto planes = children<MeshInstance3D>(&wall, "Crowd");
        ASSERT_EQ(planes.size(), size_t(tiers)) << rows;
        const float run = float(rows) / float(tiers);
        EXPECT_NEAR(planes[0]->position.y, 1.34f + 0.5f * 0.58f * run, 1e-4f) << rows;
    }
    // Day, sunset and night tints, each moved 8 % toward the venue's accent.
    const Color day = Stadium::tint(0);  // accent ef642e
    EXPECT_NEAR(day.r, lerp(0xdd / 255.0f, 0xef / 255.0f, 0.08f), 1e-4f);
    EXPECT_NEAR(day.g, lerp(0xe5 / 255.0f, 0x64 / 255.0f, 0.08f), 1e-4f);
    EXPECT_NEAR(day.b, lerp(0xff / 255.0f, 0x2e / 255.0f, 0.08f), 1e-4f);
    EXPECT_NEAR(Stadium::tint(3).r, lerp(0xf0 / 255.0f, 0xa7 / 255.0f, 0.08f), 1e-4f);  // night, accent a766ff
    EXPECT_NEAR(Stadium::tint(5).b, lerp(0xda / 255.0f, 0x4a / 255.0f, 0.08f), 1e-4f);  // sunset, accent ffc34a

    // Glow panels: built stands of an open venue, a roofed one and a roofed one in the compact profile.
    struct Case {
        int venue;
        bool compact;
        int glow_per_side;
    };
    // Venue 2: 18 rows, straight roof; side roof length 105 + 32.76, W = ⌊0.48 L⌋ = 66: x = −66 … 60.
    for (const Case& c : {Case{0, false, 0}, Case{2, false, 15}, Case{2, true, 0}}) {
        SCOPED_TRACE(c.venue);
        StandScene s(11, c.venue, c.compact);
        s.f->stand(-1, 0);
        Node* wall = s.f->child(s.f->child_count() - 1);
        const auto glow = children<MeshInstance3D>(wall, "FloodGlow");
        ASSERT_EQ(int(glow.size()), c.glow_per_side);
        EXPECT_EQ(children<MultiMeshInstance3D>(wall, "SeatLights").size(), 1u);
        if (glow.empty()) continue;
        EXPECT_FLOAT_EQ(glow.front()->position.x, -66);
        EXPECT_FLOAT_EQ(glow.back()->position.x, 60);
        expect_near(glow[0]->position, {-66, 0.58f * 18 + 3 - 0.9f, -(34 + 18 + 2) + 5.8f}, 1e-4f, "panel");
        EXPECT_EQ(glow[0]->mesh, glow[1]->mesh);
        EXPECT_EQ(glow[0]->material_override, glow[1]->material_override);
        const Material& m = *glow[0]->material_override;
        EXPECT_EQ(m.blend, BlendMode::ADD);
        EXPECT_FALSE(m.depth_write);
        EXPECT_FALSE(m.fog);
        EXPECT_TRUE(m.double_sided);
        EXPECT_FALSE(glow[0]->cast_shadow);
    }
}

TEST(Sponsor, BoardRunsBalconiesAndScreensByStand) {
    struct Case {
        int n, j, rows;
        int panels;
        float gap;
        int units;
    };
    const Case cases[] = {
        {11, 0, 18, 4, 28.6f, 7}, {11, 1, 18, 3, 12.2f, 5}, {11, 0, 5, 4, 28.6f, 11}, {11, 1, 5, 3, 12.2f, 7},
        {5, 0, 18, 1, 25.4f, 3},  {5, 1, 18, 1, 9.4f, 2},   {5, 0, 5, 1, 25.4f, 4},   {5, 1, 5, 1, 9.4f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " a side, stand " << c.j << ", rows " << c.rows);
        StandScene s(c.n, 2);
        Node3D* wall = s.sponsor_stand(c.j, c.rows);
        const auto left = children<MeshInstance3D>(wall, "PerimeterLeft");
        const auto right = children<MeshInstance3D>(wall, "PerimeterRight");
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(right.size(), 1u);
        const float run = quad_size(*left[0]).x;
        EXPECT_NEAR(right[0]->position.x - left[0]->position.x - run, c.gap, 1e-3f);
        EXPECT_NEAR(quad_size(*left[0]).x / quad_size(*left[0]).y, float(c.panels) * Sponsor::ASPECT, 1e-3f);
        EXPECT_EQ(left[0]->material_override, right[0]->material_override);
        auto* board = dynamic_cast<ShaderMaterial*>(left[0]->material_override.get());
        ASSERT_NE(board, nullptr);
        EXPECT_FLOAT_EQ(board->get_float("panels"), float(c.panels));
        const auto balcony = children<MeshInstance3D>(wall, "Balcony");
        ASSERT_EQ(balcony.size(), 1u);
        const float band = c.rows > 5 ? 1.16f : 0.73f;
        EXPECT_NEAR(quad_size(*balcony[0]).y, band, 1e-4f);
        EXPECT_NEAR(quad_size(*balcony[0]).x, float(c.units) * band * Sponsor::ASPECT, 1e-3f);
        const auto screens = children<MeshInstance3D>(wall, "Jumbotron");
        ASSERT_EQ(screens.size(), c.j == 1 ? 1u : 0u);
        if (c.j == 1) {
            const float sh = std::clamp(0.245f * float(c.rows), 2.5f, 5.2f);
            EXPECT_NEAR(quad_size(*screens[0]).y, sh, 1e-4f);
            EXPECT_NEAR(quad_size(*screens[0]).x, sh * 16 / 9, 1e-3f);  // four 16:9 slides stacked
            // Masts up to the roof's structure with back beams, or up to the screen's centre.
            const auto masts = children<MeshInstance3D>(wall, "Mast");
            ASSERT_EQ(masts.size(), 2u);
            const float top = c.rows > 5 ? 0.58f * float(c.rows) + 2.84f : screens[0]->position.y;
            EXPECT_NEAR(masts[0]->position.y + masts[0]->scale.y / 2, top, 1e-4f);
            EXPECT_EQ(children<MeshInstance3D>(wall, "Beam").size(), c.rows > 5 ? 2u : 0u);
        }
    }
    // Every surface of a zone with the same panel count shares one material.
    StandScene s(11, 2);
    s.sponsor_stand(0, 18, -1);
    s.sponsor_stand(0, 18, 1);
    s.sponsor_stand(1, 18, -1);
    EXPECT_EQ(s.f->sponsor.groups[0].size(), 2u);  // 4 and 3 panels
    EXPECT_EQ(s.f->sponsor.groups[1].size(), 2u);  // 7 and 5 units
    EXPECT_EQ(s.f->sponsor.groups[2].size(), 1u);
}

TEST(Sponsor, NameplatesUpperCaseByCodePoint) {
    struct Case {
        int venue, j;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, "ZARVO FC     /     LA ESQUINA"},
        {0, 1, "LA ESQUINA"},
        {1, 0, "ZARVO FC     /     RÍO CLARO"},
        {1, 1, "RÍO CLARO"},
    };
    for (const Case& c : cases) {
        StandScene s(11, c.venue);
        const auto labels = children<Label3D>(s.sponsor_stand(c.j, 13));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), c.text);
        EXPECT_EQ(labels[0]->font_size(), 42);
        EXPECT_FLOAT_EQ(labels[0]->pixel_size(), 0.014f);
        EXPECT_EQ(labels[0]->color(), Color::hex(Field::LIME));
    }
    // Five a side, a long name on the end stand: gap 9.4 m over 15 characters.
    {
        StandScene s(5, 13);
        const auto labels = children<Label3D>(s.sponsor_stand(1, 13));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), "NUEVO HORIZONTE");
        EXPECT_FLOAT_EQ(labels[0]->pixel_size(), 0.014f);
    }
    // Compact: a lettered board, as wide as 0.36 m a character within 3.3 … 6.8 m, counted by
    // code point ("JARDÍN DEL SUR" has 14 characters in 15 bytes); one texture for all stands.
    struct Board {
        int n, venue, j;
        float width;
    };
    for (const Board& b : {Board{11, 14, 0, 5.04f}, Board{11, 1, 0, 3.3f}, Board{11, 13, 1, 5.4f},
                           Board{5, 14, 1, 5.04f}, Board{11, 12, 0, 4.68f}}) {
        SCOPED_TRACE(b.venue);
        StandScene s(b.n, b.venue, true);
        Node3D* side = s.sponsor_stand(b.j, 12);
        Node3D* other = s.sponsor_stand(1 - b.j, 12);
        EXPECT_TRUE(children<Label3D>(side).empty());
        const auto plates = children<MeshInstance3D>(side, "Nameplate");
        const auto others = children<MeshInstance3D>(other, "Nameplate");
        ASSERT_EQ(plates.size(), 1u);
        ASSERT_EQ(others.size(), 1u);
        EXPECT_NEAR(quad_size(*plates[0]).x, b.width, 1e-4f);
        EXPECT_NEAR(quad_size(*plates[0]).y, 0.69f, 1e-5f);
        auto* m = dynamic_cast<ShaderMaterial*>(plates[0]->material_override.get());
        auto* m2 = dynamic_cast<ShaderMaterial*>(others[0]->material_override.get());
        ASSERT_TRUE(m && m2);
        EXPECT_EQ(m->get_float("surface_kind"), 6.0f);
        ASSERT_NE(s.f->sponsor.venue_letters, nullptr);
        EXPECT_EQ(std::get<std::shared_ptr<Texture>>(m->get("artwork")), s.f->sponsor.venue_letters);
        EXPECT_EQ(std::get<std::shared_ptr<Texture>>(m2->get("artwork")), s.f->sponsor.venue_letters);
    }
}

TEST(Sponsor, PagingOfTheThreeZonesWritesOnlyOnChange) {
    StandScene s(11, 2);
    Sponsor& sp = s.f->sponsor;
    sp.round_id = 5;
    s.sponsor_stand(0, 18);
    s.sponsor_stand(1, 18);
    auto value = [&](int zone) { return sp.groups[size_t(zone)].begin()->second->get_float("slide"); };
    const int materials = int(sp.groups[0].size() + sp.groups[1].size() + sp.groups[2].size());
    sp.update(0);
    EXPECT_FLOAT_EQ(value(0), 1);  // boards
    EXPECT_FLOAT_EQ(value(2), 2);  // screens
    EXPECT_FLOAT_EQ(value(1), 3);  // balconies
    EXPECT_EQ(sp.writes, materials);
    sp.update(1.0);
    sp.update(2.0);
    EXPECT_EQ(sp.writes, materials);  // nothing changed
    sp.update(8.66);
    EXPECT_FLOAT_EQ(value(0), 1.5f);
    sp.update(9.0);
    EXPECT_FLOAT_EQ(value(0), 2);
    // Boards move on at 9 and 18 s, balconies at 6 and 15 s, screens at 7.5 and 16.5 s;
    // each zone's value rises by one over the 0.68 s before.
    struct Change {
        int zone;
        double at;
        float before, after;
    };
    for (const Change& c : {Change{0, 18, 2, 3}, Change{1, 6, 3, 4}, Change{1, 15, 0, 1}, Change{2, 7.5, 2, 3},
                            Change{2, 16.5, 3, 4}}) {
        SCOPED_TRACE(testing::Message() << "zone " << c.zone << " at " << c.at);
        sp.update(c.at - 0.69);
        EXPECT_FLOAT_EQ(value(c.zone), c.before);
        sp.update(c.at - 0.34);
        EXPECT_NEAR(value(c.zone), c.before + 0.5f, 1e-4f);
        sp.update(c.at);
        EXPECT_NEAR(value(c.zone), std::fmod(c.after, 4.0f), 1e-6f);
    }
    // A field built by its plan pages for time 0 with the match's rotation.
    FixedPlatform platform;
    Match m = match(5);
    auto f = field(platform, Field::LOW);
    f->sponsor.round_id = 2;
    f->build(m, 0, {"d01c1f", "1f4fd0"});
    EXPECT_FLOAT_EQ(f->sponsor.groups[0].begin()->second->get_float("slide"), 2);
}

TEST(Sponsor, ScreenCentreAndTheEstablishingShot) {
    StandScene s(11, 2);
    Sponsor& sp = s.f->sponsor;
    Camera3D cam;
    cam.position = {1, 2, 3};
    sp.establishing(cam, 0);  // no screen yet: left alone
    EXPECT_EQ(cam.position, (Vec3{1, 2, 3}));
    s.sponsor_stand(1, 18, 1);  // behind +w: not the one
    EXPECT_EQ(sp.screen_height, 0);
    s.sponsor_stand(1, 18, -1);
    ASSERT_NEAR(sp.screen_height, 4.41f, 1e-4f);
    // The screen's face: 0.24 m in front of its housing, above the balcony rail.
    const float rail_z = -52.5f - 3.43f - 0.35f * 18 + 1.03f, rail_y = 1.34f + 0.29f * 18;
    expect_near(sp.screen_center, {rail_z + 0.38f + 0.24f, rail_y + 4.41f / 2 + 1.16f / 2 + 0.65f, 0}, 1e-3f,
                "screen centre");
    // Against the path for a 5 m screen: 12.9 m in front, 1.6 m below and 6.4 m aside at
    // first; (22.1, −4.9, −2.0) at the end, and held there.
    sp.screen_height = 5;
    sp.screen_center = {-60, 10, 0};
    struct Step {
        double t;
        Vec3 offset;
        float look_below;
    };
    for (const Step& st : {Step{0, {12.9f, -1.6f, 6.4f}, 0.85f}, Step{1.225, {17.5f, -3.25f, 2.2f}, 2.375f},
                           Step{2.45, {22.1f, -4.9f, -2.0f}, 3.9f}, Step{9, {22.1f, -4.9f, -2.0f}, 3.9f}}) {
        sp.establishing(cam, st.t);
        expect_near(cam.global_position(), sp.screen_center + st.offset, 1e-3f, "position");
        const Vec3 want = normalized(sp.screen_center - Vec3{0, st.look_below, 0} - cam.global_position());
        expect_near(normalized(-cam.global_transform().basis.z), want, 1e-4f, "aim");
    }
    // The scene's opening frames run the path by their time before the shot's end.
    s.f->opening(-Sponsor::OPENING / 2, 1.0 / 60);
    expect_near(s.f->camera->global_position(), sp.screen_center + Vec3{17.5f, -3.25f, 2.2f}, 1e-3f, "opening");
}

TEST(Sponsor, AScreenImageThatFailsToLoadKeepsTheDesignedShapeAndShowsNoArtwork) {
    // A packed folder of this run with the shaders and every image but the big screen's.
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(ZARVO_PACKED_DIR) / "test_packed_no_screen";
    fs::remove_all(dir);
    fs::create_directories(dir / "assets");
    fs::copy(fs::path(ZARVO_PACKED_DIR) / "assets" / "shaders", dir / "assets" / "shaders");
    for (const char* name : {"teluvia-boards.png", "tribuna.png"})
        fs::copy_file(fs::path(ZARVO_PACKED_DIR) / "assets" / name, dir / "assets" / name);
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        StandScene s(11, 2, compact, dir.string());
        Node3D* a = s.sponsor_stand(1, 18, -1);
        s.sponsor_stand(1, 18, 1);
        const auto screens = children<MeshInstance3D>(a, "Jumbotron");
        ASSERT_EQ(screens.size(), 1u);
        EXPECT_NEAR(quad_size(*screens[0]).x, 4.41f * 16 / 9, 1e-3f);
        EXPECT_TRUE(std::isfinite(s.f->sponsor.screen_center.x));
        auto* m = dynamic_cast<ShaderMaterial*>(screens[0]->material_override.get());
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(std::get<std::shared_ptr<Texture>>(m->get("artwork")), nullptr);
        if (!compact) {
            EXPECT_FALSE(std::get<bool>(m->get("has_artwork")));
        }
        EXPECT_EQ(s.f->failures, std::vector<std::string>{"assets/teluvia-screen.png"});
        ASSERT_EQ(s.log.size(), 1u);
        EXPECT_NE(s.log[0].find("assets/teluvia-screen.png"), std::string::npos);
    }
    fs::remove_all(dir);
}
