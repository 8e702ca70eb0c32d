// The builder on the packaged models: a match's 22 players and the referee, the record's
// keys, kits, gloves, levels of detail, hair, the compact far body, substitutions and
// appearance edits.
#include "figures/figure_builder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/render/label3d.h"
#include "engine/render/material.h"
#include "figure_fixture.h"
#include "figures/bone_layout.h"
#include "figures/facial_motion.h"
#include "figures/figure_materials.h"
#include "figures/strips.h"

namespace zarvo {
namespace {

const std::string ASSETS = ZARVO_BUILD_DIR "/assets";

bool have_models() {
    return std::filesystem::exists(ASSETS + "/footballer.glb") && std::filesystem::exists(ASSETS + "/player_mobile.glb");
}

class Builder : public ::testing::Test {
  protected:
    // GTEST_SKIP returns from here and gtest then leaves the test body out. The two asset roots
    // take the build folder itself, while the shader folder is named in full under its assets
    // directory.
    void SetUp() override {
        if (!have_models()) GTEST_SKIP() << "the packaged models are not built in " << ASSETS;
        FigureMaterials::set_folder(ASSETS + "/shaders");
        FigureBuilder::set_asset_root(ZARVO_BUILD_DIR);
        Strips::set_asset_root(ZARVO_BUILD_DIR);
        host.match.setup(11, 120, 2, false, 0, false, 7);
        // These ids are part of the identities the tests expect: player i of a side is 50000 +
        // club * 32 + i, so club 100 starts at 53200 and club 103 at 53296.
        host.match.club_ids = {100, 103};
    }
    // The flag and the path have to change together, because the host reports them separately. A
    // scene already held by the host is left alone, so a test that has tried another path clears
    // host.scene itself.
    void set_compact(bool c) {
        host.is_compact = c;
        host.path = ASSETS + (c ? "/player_mobile.glb" : "/footballer.glb");
    }
    // The match's 22 players and the referee, as the scene builds them.
    void build_match() {
        // Indexes 0 and 11 are the keepers, with their own kit colour and shirt 1. Index 16, for
        // example, is side 1: shirt 16 % 11 + 1 = 6 and identity 50000 + 103 * 32 + 5 = 53301. An
        // ASSERT that fails here leaves only this helper, not the calling test, so the match test
        // counts the players again.
        for (int i = 0; i < 22; ++i) {
            const Color kit = Color::hex(i % 11 == 0 ? "ffcd1b" : i < 11 ? "d515d6" : "6359ac");
            ASSERT_TRUE(FigureBuilder::actor(host, kit, i, i % 11 + 1, 50000 + (i < 11 ? 100 : 103) * 32 + i % 11));
        }
        ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("fff124"), 99, 0, 50000));
    }
    static Color color_of(const std::shared_ptr<ShaderMaterial>& m, const char* name) {
        return std::get<Color>(m->get(name));
    }
    TestHost host;
};

TEST_F(Builder, AMatchOfFiguresAndTheReferee) {
    set_compact(false);
    host.level = 3;
    build_match();
    ASSERT_EQ(host.players.size(), 22u);
    ASSERT_TRUE(host.official.has_value());
    for (int i = 0; i < 22; ++i) {
        const ActorRecord& a = host.players[size_t(i)];
        SCOPED_TRACE(i);
        EXPECT_EQ(a.identity, 50000 + (i < 11 ? 100 : 103) * 32 + i % 11);
        // Both values come from the index alone: index 5 gives an offset of 4.55 and a cycle of 5
        // * 0.217 = 1.085, of which the fraction 0.085 is kept.
        EXPECT_DOUBLE_EQ(a.offset, i * 0.91);
        EXPECT_DOUBLE_EQ(a.cycle, std::fmod(i * 0.217, 1.0));
        EXPECT_TRUE(a.shirt && a.skin && a.wide_skin && a.hair && a.expression && a.teeth && a.eyes && a.face);
        EXPECT_EQ(a.gear[2], a.shirt);
        EXPECT_EQ(a.face->name(), "Footballer_Body");
        EXPECT_EQ(a.broadcast->name(), "Broadcast");
        EXPECT_TRUE(a.profile.has_value());
        EXPECT_EQ(a.mood, 0);
        EXPECT_EQ(a.num->text(), std::to_string(i % 11 + 1));
        EXPECT_FALSE(a.compact);
        // Keepers wear gloves on the skin and the mid skin.
        const bool keeper = i % 11 == 0;
        EXPECT_EQ(std::get<bool>(a.skin->get("gloves")), keeper);
        EXPECT_EQ(std::get<bool>(a.wide_skin->get("gloves")), keeper);
        // Side 0 trims in lime with design 0, side 1 in navy with design 1 and white shorts.
        EXPECT_EQ(color_of(a.gear[1], "trim"), Color::hex(i < 11 ? "c2fb42" : "0b1932"));
        EXPECT_EQ(std::get<int>(a.gear[0]->get("design")), i < 11 ? 0 : 1);
        EXPECT_EQ(color_of(a.gear[0], "base_color"), Color::hex(i < 11 ? "152034" : "f9fffb"));
        // The model scale is the profile's.
        EXPECT_FLOAT_EQ(a.model->scale.x, 1.052f * a.profile->bulk);
        EXPECT_FLOAT_EQ(a.model->scale.y, a.profile->height);
        // Only the profile's hair cut is kept.
        int cuts = 0;
        // A cut may hang under the armature or under the head attachment. Testing both in one
        // condition counts a cut once wherever it is, and a leftover mesh of another cut would
        // raise the total above 1.
        for (std::string_view cut : Identity::CUTS)
            if (a.model->get_node("Armature/" + std::string(cut)) || a.sk->get_node("Head attachment/" + std::string(cut)))
                ++cuts;
        EXPECT_EQ(cuts, 1);
    }
    const ActorRecord& r = *host.official;
    EXPECT_EQ(r.kit, Color::hex("fff124"));
    EXPECT_EQ(color_of(r.shirt, "trim"), Color::hex("0b1932"));
    EXPECT_EQ(std::get<int>(r.shirt->get("design")), 2);
    EXPECT_EQ(color_of(r.gear[0], "base_color"), Color::hex("152034"));
    EXPECT_EQ(r.num->text(), "");
    EXPECT_FALSE(std::get<bool>(r.skin->get("gloves")));
    EXPECT_FALSE(std::get<bool>(r.shirt->get("printed")));
    auto boots = std::dynamic_pointer_cast<StandardMaterial>(r.face->surface_material(3));
    ASSERT_TRUE(boots);
    EXPECT_EQ(boots->albedo, Color::hex("ff6427"));  // 99 mod 4 = 3
    EXPECT_EQ(r.identity, 50000);
    // Full body to BODY_LOD, the mid body beyond.
    EXPECT_FLOAT_EQ(r.face->visibility_end, 13.5f);
    EXPECT_FLOAT_EQ(r.broadcast->visibility_begin, 13.5f);
    EXPECT_EQ(r.face->layers, 2u);
}

TEST_F(Builder, HairLayersByLevelAndStyle) {
    set_compact(false);
    struct Case {
        int level;
        size_t layers;
        bool edges;
    };
    int index = 1;
    // The layers run hair, shells, scalp, temples, so the scalp is at size - 2 and the temples are
    // last. Three layers mean no shell at all; the five at level 3 are hair, shells 1 and 2, scalp
    // at index 3 and temples at index 4.
    for (const Case c : {Case{0, 3, false}, Case{1, 3, true}, Case{2, 4, true}, Case{3, 5, true}}) {
        host.level = c.level;
        host.prefs[7] = AppearancePrefs{std::nullopt, 11, std::nullopt, std::nullopt};
        // The index moves on with every level while identity 7 stays, so all four figures read the
        // same prefs entry.
        ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), index++, 7, 7));
        const ActorRecord& a = host.players.back();
        ASSERT_EQ(a.layers.size(), c.layers) << c.level;
        EXPECT_EQ(a.layers.front(), a.hair);
        EXPECT_TRUE(std::get<bool>(a.hair->get("reverse_part")));  // style 11
        EXPECT_EQ(a.layers[c.layers - 2]->shader()->name(), "scalp");
        EXPECT_TRUE(std::get<bool>(a.layers.back()->get("temples")));
        auto* edges = dynamic_cast<MeshInstance3D*>(a.sk->get_node("Head attachment/Edges"));
        ASSERT_TRUE(edges);
        EXPECT_EQ(edges->visible, c.edges);
        // Writing k + 2 < layers avoids a subtraction on unsigned sizes. With 3 layers the loop
        // does not run, with 5 it checks shells 1 and 2.
        for (size_t k = 1; k + 2 < c.layers; ++k) EXPECT_EQ(std::get<int>(a.layers[k]->get("layer")), int(k));
        if (c.level == 3) {
            auto* s2 = dynamic_cast<MeshInstance3D*>(a.sk->get_node("Head attachment/Shell2"));
            ASSERT_TRUE(s2);
            EXPECT_FLOAT_EQ(s2->visibility_end, 2.25f);
        }
    }
    // The crest cut narrows the scalp strands; a plain style does not reverse the parting.
    host.prefs[8] = AppearancePrefs{std::nullopt, 2, std::nullopt, std::nullopt};
    ASSERT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), 5, 8, 8));
    const ActorRecord& crest = host.players.back();
    EXPECT_EQ(crest.profile->cut, "Crest");
    EXPECT_FLOAT_EQ(std::get<float>(crest.layers[crest.layers.size() - 2]->get("width_m")), 0.035f);
    EXPECT_FALSE(std::get<bool>(crest.hair->get("reverse_part")));
}

TEST_F(Builder, CompactFiguresStartFar) {
    set_compact(true);
    build_match();
    for (size_t i = 0; i < host.players.size(); ++i) {
        const ActorRecord& a = host.players[i];
        ASSERT_TRUE(a.compact);
        ASSERT_TRUE(a.distant);
        EXPECT_FALSE(a.broadcast->visible);
        EXPECT_FALSE(a.cap->visible);
        EXPECT_FALSE(a.expression);
        // On the compact model the face and the eyes are one mesh, so hiding or showing one does
        // the same to the other.
        EXPECT_EQ(a.face, a.eyes);
        EXPECT_FLOAT_EQ(a.grip.x, 0.09f);
        auto far = std::dynamic_pointer_cast<ShaderMaterial>(a.distant->material_override);
        ASSERT_TRUE(far);
        EXPECT_EQ(std::get<int>(far->get("role")), 10);
        EXPECT_EQ(std::get<bool>(far->get("gloves")), i % 11 == 0);
        EXPECT_EQ(std::get<Color>(far->get("shorts_color")), std::get<Color>(a.gear[0]->get("base_color")));
        // The cap's strands carry no groom term.
        EXPECT_FLOAT_EQ(std::get<float>(a.hair->get("length_m")), float(FigureBuilder::hair_length(a.profile->cut)));
    }
    // Boots share one flat material per colour.
    EXPECT_EQ(host.players[0].broadcast->surface_material(3), host.players[4].broadcast->surface_material(3));
    // Boot colours go by index mod 4: 0 and 4 both leave remainder 0 and hold the same material
    // object, while 1 leaves 1.
    EXPECT_NE(host.players[0].broadcast->surface_material(3), host.players[1].broadcast->surface_material(3));
}

TEST_F(Builder, ReplacingAndRedressing) {
    set_compact(false);
    build_match();
    ActorRecord& before = host.players[5];
    before.root->position = {3, 0, -2};
    before.root->rotation = Quat::axis_angle({0, 1, 0}, 0.7f);
    // Saved now because the replacement overwrites slot 5, after which the record points at the
    // new root.
    Node3D* old_root = before.root;
    ASSERT_TRUE(FigureBuilder::replace_actor(host, 5, 10, 10));
    ASSERT_EQ(host.players.size(), 22u);
    const ActorRecord& after = host.players[5];
    EXPECT_EQ(after.identity, 10);
    EXPECT_TRUE(after.profile->hero);
    EXPECT_EQ(after.root->position, (Vec3{3, 0, -2}));
    EXPECT_EQ(after.root->rotation, Quat::axis_angle({0, 1, 0}, 0.7f));
    EXPECT_DOUBLE_EQ(after.offset, 5 * 0.91);
    // The old node is only queued for deletion, so it can still be read here; hiding it keeps it
    // out of the picture until it is freed.
    EXPECT_FALSE(old_root->visible);
    EXPECT_TRUE(old_root->is_queued_for_free());
    EXPECT_FALSE(FigureBuilder::replace_actor(host, 22, 10, 10));
    EXPECT_FALSE(FigureBuilder::replace_actor(host, -1, 10, 10));

    // An edit (dye and face) changes only material parameters and morph weights.
    ActorRecord& a = host.players[3];
    // Copies of the parameter values from before the edit. The hair material is the first layer,
    // so params[0] is its snapshot, used for the groom check at the end.
    std::vector<std::map<std::string, ParamValue, std::less<>>> params;
    std::vector<std::shared_ptr<ShaderMaterial>> mats = a.layers;
    mats.push_back(a.skin);
    mats.push_back(a.wide_skin);
    for (const auto& m : mats) params.push_back(m->values());
    // Copied before the edit, as apply_appearance() replaces the profile and the name is needed
    // afterwards to find the hair mesh.
    const std::string cut(a.profile->cut);
    const AppearanceProfile edited = Identity::profile(a.identity, {30, std::nullopt, 4, 3});
    FigureBuilder::apply_appearance(a, edited);
    EXPECT_EQ(a.profile->index, 30);
    EXPECT_EQ(std::get<Color>(a.hair->get("tint")), Color::hex(Identity::DYES[4]));
    EXPECT_EQ(std::get<Vec3>(a.skin->get("facial_hair")),
              (Vec3{Identity::BEARDS[3][0], Identity::BEARDS[3][1], Identity::BEARDS[3][2]}));
    EXPECT_FLOAT_EQ(a.face->morph_weight(31), edited.face.spacing);
    EXPECT_FLOAT_EQ(a.face->morph_weight(2), edited.shape[0]);
    for (size_t k = 0; k < 10; ++k) EXPECT_FLOAT_EQ(a.face->morph_weight(Identity::SCAN_SLOTS[k]), edited.face.weights[k]);
    // The hair mesh and the grooming stay as built.
    EXPECT_TRUE(a.sk->get_node("Head attachment/" + cut));
    EXPECT_EQ(std::get<Vec4>(a.hair->get("groom")), std::get<Vec4>(params[0].at("groom")));
}

TEST_F(Builder, ABrokenModelIsRefused) {
    ModelData empty;
    // The message lists the faults together rather than stopping at the first, so one call on an
    // empty model has to name the skin, the body node and the clip.
    const std::string why = FigureBuilder::check_model(empty, false);
    EXPECT_NE(why.find("a skin"), std::string::npos) << why;
    EXPECT_NE(why.find("Armature/Footballer_Body"), std::string::npos) << why;
    EXPECT_NE(why.find("clip Walk"), std::string::npos) << why;
    host.path = ASSETS + "/no_such_model.glb";
    EXPECT_FALSE(FigureBuilder::actor(host, Color::hex("d515d6"), 1, 1, 1));
    EXPECT_TRUE(host.players.empty());
    // The real models meet the contract.
    set_compact(false);
    host.scene.reset();
    EXPECT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), 1, 1, 1));
}

TEST_F(Builder, AModelTheHostLoadedIsJudgedWhileItLives) {
    // A refused model the host loaded itself, then, once it is gone, a good one: possibly at
    // the very address the first one had. The first verdict must not stick to the second.
    const FigureModel good = load_figure_model(ASSETS + "/footballer.glb");
    ASSERT_TRUE(good.model) << good.error;
    // Repeating gives the allocator more chances to hand out an address again, in both orders:
    // good after broken within a round, broken after good between rounds.
    for (int round = 0; round < 3; ++round) {
        // Each round works on its own copy, so taking the skins away does not touch the loaded
        // model.
        auto broken = std::make_shared<ModelData>(*good.model);
        broken->skins.clear();
        // Moving the pointer leaves this local empty, so the reset below can free the broken data.
        // A copy kept here would hold it until the end of the round, and its address could not be
        // reused.
        host.scene = std::make_shared<ModelScene>(std::move(broken));
        EXPECT_FALSE(FigureBuilder::actor(host, Color::hex("d515d6"), 1, 1, 1)) << round;
        host.scene.reset();
        host.scene = std::make_shared<ModelScene>(std::make_shared<ModelData>(*good.model));
        EXPECT_TRUE(FigureBuilder::actor(host, Color::hex("d515d6"), 1, 1, 1)) << round;
        host.scene.reset();
    }
}

}  // namespace
}  // namespace zarvo
