// Skinned glTF models in the node tree and on screen.
#include "engine/render/skinned_model.h"

#include "engine/render/animation_player.h"

#include "render_fixture.h"
#include "skinned_fixture.h"

using namespace render_test;

namespace {

class SkinnedModel : public RenderFixture {
  protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (HasFatalFailure()) return;
        const auto bytes = fixture::skinned_glb();
        ModelLoadResult r = load_gltf(bytes.data(), bytes.size());
        ASSERT_TRUE(r.model) << r.error;
        scene = std::make_unique<ModelScene>(r.model);
        model = add(scene->instantiate("Figure"));
        body = dynamic_cast<MeshInstance3D*>(model->get_node("Armature/Body"));
        alt = dynamic_cast<MeshInstance3D*>(model->get_node("Armature/Alt"));
        sk = dynamic_cast<Skeleton3D*>(model->get_node("Armature/Skeleton"));
        ASSERT_TRUE(body && alt && sk);
        alt->visible = false;
        body->material_override = plain({1, 0, 0, 1}, true);
        camera->position = {0, 1, 4};
        camera->look_at({0, 1, 0});
    }
    bool red_at(Vec3 p) const { return at_point(p).r > 200; }

    std::unique_ptr<ModelScene> scene;
    Node3D* model = nullptr;
    MeshInstance3D *body = nullptr, *alt = nullptr;
    Skeleton3D* sk = nullptr;
};

}  // namespace

TEST_F(SkinnedModel, InstanceKeepsNamesSkinAndSharedMeshes) {
    EXPECT_EQ(body->skeleton(), sk);
    EXPECT_EQ(sk->skeleton.bone_count(), 3);
    EXPECT_EQ(body->find_morph("lift"), 0);
    EXPECT_EQ(body->find_morph("frown"), -1);
    // A second instance shares the meshes but has its own skeleton.
    auto twin = scene->instantiate();
    auto* twin_body = dynamic_cast<MeshInstance3D*>(twin->get_node("Armature/Body"));
    ASSERT_TRUE(twin_body);
    EXPECT_EQ(twin_body->mesh, scene->mesh(0));
    EXPECT_NE(twin_body->skeleton(), sk);
    // A skeleton freed before its meshes leaves them unskinned, not dangling.
    twin->get_node("Armature/Skeleton")->free_now();
    EXPECT_EQ(twin_body->skeleton(), nullptr);
}

TEST_F(SkinnedModel, RotatingABoneMovesTheRenderedVertices) {
    draw();
    EXPECT_TRUE(red_at({0, 1.7f, 0}));
    EXPECT_FALSE(red_at({-0.7f, 1.0f, 0}));
    // A quarter turn of the spine lays the upper half out to the left.
    sk->skeleton.set_pose_rotation(sk->skeleton.find_bone("Spine"), Quat::axis_angle({0, 0, 1}, PI / 2));
    draw();
    EXPECT_FALSE(red_at({0, 1.7f, 0}));
    EXPECT_TRUE(red_at({-0.7f, 1.0f, 0}));
    EXPECT_TRUE(red_at({0, 0.5f, 0}));  // the lower half follows the root and stays
    // Moving the model moves the skinned mesh with it.
    model->position = {1, 0, 0};
    draw();
    EXPECT_TRUE(red_at({0.3f, 1.0f, 0}));
}

TEST_F(SkinnedModel, MorphWeightMovesItsVerticesByTheDelta) {
    draw();
    EXPECT_FALSE(red_at({0, 2.3f, 0}));
    body->set_morph_weight(body->find_morph("lift"), 1);
    draw();
    EXPECT_TRUE(red_at({0, 2.3f, 0}));
    EXPECT_FALSE(red_at({0, 2.6f, 0}));
    // Negative weights pull the other way.
    body->set_morph_weight(0, -1);
    draw();
    EXPECT_FALSE(red_at({0, 1.7f, 0}));
    EXPECT_TRUE(red_at({0, 1.3f, 0}));
}

TEST_F(SkinnedModel, AttachmentFollowsItsBone) {
    auto att = std::make_unique<BoneAttachment3D>("HeadFollow", "Head");
    auto* follow = sk->add_child(std::move(att));
    add_mesh(make_mesh(box_surface({0.3f, 0.3f, 0.3f})), plain({0, 1, 0, 1}, true), {0, 0, 0.2f}, follow);
    draw();
    EXPECT_NEAR(follow->global_position().y, 2, 1e-5f);
    EXPECT_GT(at_point({0, 2, 0.35f}).g, 200);
    sk->skeleton.set_pose_rotation(sk->skeleton.find_bone("Spine"), Quat::axis_angle({0, 0, 1}, PI / 2));
    // The global pose is current at once, before any frame is drawn.
    EXPECT_NEAR(follow->global_position().x, -1, 1e-5f);
    EXPECT_NEAR(follow->global_position().y, 1, 1e-5f);
    draw();
    EXPECT_GT(at_point({-1, 1, 0.35f}).g, 200);
}

TEST_F(SkinnedModel, ModelMaterialsAndTexturesDraw) {
    alt->visible = true;
    alt->position = {5, 0, 0};  // ignored: a skinned mesh follows the bones
    body->visible = false;
    env->ambient = {1, 1, 1, 1};  // the model's materials are lit: full ambient shows their albedo
    draw();
    // The strip's texture: red on the left half, blue on the right.
    EXPECT_GT(at_point({-0.3f, 1.5f, 0}).r, 200);
    EXPECT_GT(at_point({0.3f, 1.5f, 0}).b, 200);
    // Shared between instances: one material object for one model material.
    auto twin = scene->instantiate();
    auto* twin_alt = dynamic_cast<MeshInstance3D*>(twin->get_node("Armature/Alt"));
    ASSERT_TRUE(twin_alt);
    EXPECT_EQ(twin_alt->active_material(0), alt->active_material(0));
}

TEST_F(SkinnedModel, JointsTheSkinDoesNotBindStayInPlace) {
    sk->skeleton.set_pose_rotation(sk->skeleton.find_bone("Root"), Quat::axis_angle({0, 0, 1}, 1.0f));
    body->material_override = nullptr;
    // Up to the largest index a vertex can name, more bone slots than any texture row holds.
    for (uint16_t joint : {uint16_t{999}, uint16_t{65535}}) {
        MeshSurface s = quad_surface({0.5f, 0.5f});
        s.joints.assign(s.vertex_count(), {joint, 0, 0, 0});
        s.weights.assign(s.vertex_count(), Vec4{1, 0, 0, 0});
        s.material = plain({0, 1, 0, 1}, true);
        body->mesh = make_mesh(std::move(s));
        draw();
        EXPECT_GT(at_point({0, 0, 0}).g, 200) << joint;
    }
}

TEST_F(SkinnedModel, SwappedMeshKeepsTheSkin) {
    sk->skeleton.set_pose_rotation(sk->skeleton.find_bone("Spine"), Quat::axis_angle({0, 0, 1}, PI / 2));
    draw();
    EXPECT_FALSE(red_at({-0.7f, 1.4f, 0}));  // the narrow strip spans 0.75..1.25 once bent
    body->mesh = scene->mesh(1);
    draw();
    EXPECT_EQ(body->skeleton(), sk);
    EXPECT_TRUE(red_at({-0.7f, 1.4f, 0}));
    EXPECT_FALSE(red_at({0, 1.7f, 0}));
}

TEST_F(SkinnedModel, ClipsPoseTheBonesLoopAndCrossFade) {
    ASSERT_EQ(scene->data().clips.size(), 2u);
    EXPECT_FLOAT_EQ(scene->data().clips[0].length, 1.0f);
    EXPECT_EQ(scene->data().clips[1].channels.size(), 1u);  // the unordered channel is left out
    auto* player = dynamic_cast<AnimationPlayer*>(model->get_node("AnimationPlayer"));
    ASSERT_TRUE(player);
    const Skeleton& s = sk->skeleton;
    const int spine = s.find_bone("Spine"), root_bone = s.find_bone("Root");
    auto spine_angle = [&] { return 2 * std::atan2(s.pose_rotation(spine).z, s.pose_rotation(spine).w); };

    EXPECT_FALSE(player->play("Nope"));
    ASSERT_TRUE(player->play("Bend"));
    player->seek(0.5f);
    EXPECT_NEAR(spine_angle(), PI / 4, 1e-4f);  // slerp halfway
    player->speed_scale = 2;
    player->advance(0.5f);  // 0.5 + 1.0 wraps to 0.5 of the looping clip
    EXPECT_NEAR(player->position(), 0.5f, 1e-5f);
    player->move(0.125f);  // the position moves, the bones stay
    EXPECT_NEAR(player->position(), 0.75f, 1e-5f);
    EXPECT_NEAR(spine_angle(), PI / 4, 1e-4f);
    player->set_loop("Bend", false);
    player->advance(1);
    EXPECT_FLOAT_EQ(player->position(), 1.0f);
    EXPECT_NEAR(spine_angle(), PI / 2, 1e-4f);

    // Halfway through a fade to "Rise": Spine halfway back to rest, Root halfway up Rise's pose.
    player->speed_scale = 1;
    ASSERT_TRUE(player->play("Rise", 0.5f));
    player->advance(0.25f);  // Rise at 0.25 s: 0.125 m up
    EXPECT_EQ(player->current(), "Rise");
    EXPECT_NEAR(spine_angle(), PI / 4, 1e-3f);
    EXPECT_NEAR(s.pose_position(root_bone).y, 0.0625f, 1e-4f);
    player->advance(0.75f);  // the fade is over: Rise alone, at 1 s
    EXPECT_NEAR(spine_angle(), 0, 1e-4f);
    EXPECT_NEAR(s.pose_position(root_bone).y, 0.5f, 1e-4f);
    // The rendered strip follows: its top now reaches 2.5 m.
    draw();
    EXPECT_TRUE(red_at({0, 2.4f, 0}));
    // Hostile times never move the clip off its range.
    player->advance(std::nanf(""));
    player->seek(INFINITY);
    EXPECT_GE(player->position(), 0.0f);
    EXPECT_LE(player->position(), player->length());
}
