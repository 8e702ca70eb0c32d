/*
 * Supplies what figure tests need in place of a running game: a skeleton built from the bone
 * tables, a host whose answers are plain public fields, and a hand-made model with two clips. A
 * test sets the host's fields first, since the figure code reads them back through the overrides,
 * and finds the finished records in the host's lists. The node tree owns the nodes, while records
 * and the camera field keep bare pointers into it, so those pointers are good only while the tree
 * stands.
 */
#pragma once
// The footballer skeleton built from the generated tables, for tests that pose bones
// without loading a model.
#include "engine/render/skeleton.h"
#include "figures/skeleton_table.h"

namespace zarvo {

// `moved` (when 0 or more) gets the rest offset `at` instead of its own.
inline Skeleton footballer_skeleton(int moved = -1, Vec3 at = {}) {
    Skeleton sk;
    // Bones are added in table order, so a bone's id equals its row and the parent column can be
    // used as it is. With moved at -1 no row matches and each bone keeps its own offset.
    for (int b = 0; b < bones::COUNT; ++b) {
        const auto& r = bones::REST[size_t(b)];
        Transform rest;
        rest.origin = b == moved ? at : Vec3{r[0], r[1], r[2]};
        sk.add_bone(std::string(bones::NAMES[size_t(b)]), bones::PARENTS[size_t(b)], rest);
    }
    sk.reset_pose();
    return sk;
}

}  // namespace zarvo

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/render/animation_player.h"
#include "engine/render/camera.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/node3d.h"
#include "engine/render/skinned_model.h"
#include "figures/figure_host.h"
#include "simulation/match.h"

namespace zarvo {

// A scene with only what figures read of it.
class TestHost : public FigureHost {
  public:
    Match match;
    bool is_compact = false, is_mobile = false, shadows = true;
    int level = 0;
    double time = 0;
    // Handed out by reference, so the code under test can store a scene here and a test can put in
    // its own or clear it.
    std::shared_ptr<ModelScene> scene;
    std::string path = "assets/footballer.glb";
    std::map<int64_t, AppearancePrefs> prefs;
    std::map<int64_t, PlayerRecord> printed;
    std::array<int, 2> kit_variants{0, 1};
    std::map<std::string, std::shared_ptr<Material>> boots;
    Node3D world{"Field"};
    Camera3D* cam = nullptr;
    std::vector<ActorRecord> players;
    std::optional<ActorRecord> official;

    TestHost() {
        auto c = std::make_unique<Camera3D>("Camera");
        // Taken before the move, after which the tree owns the camera and c is empty.
        cam = c.get();
        world.add_child(std::move(c));
    }
    const Match& sim() const override { return match; }
    bool compact() const override { return is_compact; }
    bool mobile_match() const override { return is_mobile; }
    int quality() const override { return level; }
    std::shared_ptr<ModelScene>& player_scene() override { return scene; }
    std::string model_path() const override { return path; }
    const std::map<int64_t, AppearancePrefs>& appearances() const override { return prefs; }
    const std::map<int64_t, PlayerRecord>& shirt_players() const override { return printed; }
    std::array<int, 2> variants() const override { return kit_variants; }
    std::map<std::string, std::shared_ptr<Material>>& boot_materials() override { return boots; }
    bool sun_shadows() const override { return shadows; }
    Node3D* joint_node = &world;  // where figures go; a rendering test points it into its scene
    Node3D* joint() override { return joint_node; }
    MeshInstance3D* footprint(Node3D*, Vec2f) override { return nullptr; }
    std::vector<ActorRecord>& athletes() override { return players; }
    std::optional<ActorRecord>& referee() override { return official; }
    double clock() const override { return time; }
    const Camera3D* camera() const override { return cam; }
};

// A model of the footballer skeleton with short Idle and Walk clips (hips and thighs
// keyed), for posing without the packaged model.
inline std::shared_ptr<ModelData> clip_model() {
    auto m = std::make_shared<ModelData>();
    // Nodes are pushed in bone order, so a bone constant such as bones::HIPS serves directly as a
    // channel's node index.
    for (int b = 0; b < bones::COUNT; ++b) {
        ModelNode n;
        n.name = std::string(bones::NAMES[size_t(b)]);
        m->nodes.push_back(n);
    }
    auto clip = [&](const char* name, float length, float swing) {
        ModelClip c;
        c.name = name;
        c.length = length;
        ModelChannel hips;
        hips.node = bones::HIPS;
        hips.path = ModelChannel::TRANSLATION;
        hips.times = {0, length};
        // Values are four wide for both kinds of channel; a translation leaves the last one at 0.
        // The two equal keys hold the hips at 0.95 for the whole clip.
        hips.values = {{0, 0.95f, 0, 0}, {0, 0.95f, 0, 0}};
        c.channels.push_back(hips);
        for (int thigh : {bones::THIGH_L, bones::THIGH_R}) {
            ModelChannel r;
            r.node = thigh;
            r.path = ModelChannel::ROTATION;
            // The first and last keys match, so the clip can loop without a jump. Walk has length
            // 1 and swing 0.35: the thighs are at 0.35 rad at 0 s, -0.35 at 0.5 s and 0.35 again
            // at 1 s, both legs together.
            r.times = {0, length / 2, length};
            const Quat a = Quat::axis_angle({1, 0, 0}, swing), b = Quat::axis_angle({1, 0, 0}, -swing);
            r.values = {{a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, {a.x, a.y, a.z, a.w}};
            c.channels.push_back(r);
        }
        m->clips.push_back(c);
    };
    clip("Idle", 2.0f, 0.02f);
    clip("Walk", 1.0f, 0.35f);
    return m;
}

// A posable figure record: root, model, skeleton and clip player under the host's joint.
struct PosedFigure {
    ActorRecord a;
    std::shared_ptr<ModelData> model = clip_model();
    explicit PosedFigure(TestHost& host) {
        auto root = std::make_unique<Node3D>("Figure");
        auto model_node = std::make_unique<Node3D>("Model");
        auto sk = std::make_unique<Skeleton3D>("Skeleton");
        sk->skeleton = footballer_skeleton();
        auto anim = std::make_unique<AnimationPlayer>();
        // Moving a unique_ptr does not move the object it owns, so the pointers stored here stay
        // good once the tree takes the nodes over.
        a.sk = sk.get();
        a.anim = anim.get();
        anim->bind(model, sk.get());
        anim->play("Idle");
        a.model = model_node.get();
        a.root = root.get();
        model_node->add_child(std::move(sk));
        model_node->add_child(std::move(anim));
        root->add_child(std::move(model_node));
        host.joint()->add_child(std::move(root));
    }
};

}  // namespace zarvo
