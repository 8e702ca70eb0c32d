/*
 * Checks that a model's joints, in whatever order its skin lists them, are sorted into the fixed
 * bone order of the tables without detaching the vertices. A model is built from those tables with
 * its joints reversed, then order_joints rewrites its skin and returns an empty string, or a
 * message saying what is wrong. The failure cases each damage a fresh model in one way and look
 * for a telling part of that message. The last test checks the index tables against the bone
 * names.
 */
#include "figures/bone_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace zarvo {
namespace {

// A model with the footballer skeleton, its joints listed in reverse (an exporter's own
// order), a dummy root node "Armature" and a skin whose vertex slot k names file joint k.
ModelData skeleton_model() {
    ModelData m;
    ModelNode arm;
    arm.name = "Armature";
    m.nodes.push_back(arm);
    for (int i = 0; i < bones::COUNT; ++i) {
        ModelNode n;
        n.name = std::string(bones::NAMES[i]);
        // The dummy root is node 0, so bone i is node 1 + i. A bone without a parent hangs from
        // the dummy.
        n.parent = bones::PARENTS[i] < 0 ? 0 : 1 + bones::PARENTS[i];
        n.position = {bones::REST[i][0], bones::REST[i][1], bones::REST[i][2]};
        m.nodes.push_back(n);
    }
    for (size_t i = 1; i < m.nodes.size(); ++i)
        m.nodes[static_cast<size_t>(m.nodes[i].parent)].children.push_back(static_cast<int>(i));
    ModelSkin skin;
    // Joint k becomes bone COUNT - 1 - k, while slot k still names joint k.
    for (int i = bones::COUNT - 1; i >= 0; --i) skin.joints.push_back(1 + i);
    for (int k = 0; k < bones::COUNT; ++k) skin.slots.push_back(k);
    skin.inverse_binds.assign(bones::COUNT, Transform{});
    m.skins.push_back(skin);
    return m;
}

TEST(BoneLayout, OrdersJointsByNameAndKeepsVertexBindings) {
    ModelData m = skeleton_model();
    ASSERT_EQ(order_joints(m), "");
    const Skeleton sk = m.make_skeleton(0);
    EXPECT_EQ(check_bones(sk), "");
    EXPECT_EQ(sk.bone_name(8), "Thumb1_L");
    EXPECT_EQ(sk.bone_name(22), "Pinky3_L");
    EXPECT_EQ(sk.bone_name(26), "Thumb1_R");
    EXPECT_EQ(sk.bone_name(40), "Pinky3_R");
    // File joint 0 was the last bone (Foot_R): its vertices still follow Foot_R.
    EXPECT_EQ(m.skins[0].slots[0], bones::FOOT_R);
    // Joint 46 of the reversed list was bone 0, the hips.
    EXPECT_EQ(m.skins[0].slots[46], bones::HIPS);
    // Rest offsets come through as written.
    EXPECT_FLOAT_EQ(sk.rest_position(bones::HEAD).y, 0.081f);
    EXPECT_FLOAT_EQ(sk.rest_position(bones::HEAD).z, 0.022f);
}

TEST(BoneLayout, RefusesABrokenSkeletonNamingTheBone) {
    struct Case {
        const char* what;
        std::function<void(ModelData&)> damage;
        const char* message;
    };
    const Case cases[] = {
        {"finger renamed", [](ModelData& m) { m.nodes[1 + 22].name = "Pinky4_L"; }, "Pinky3_L"},
        {"fingers swapped",
         [](ModelData& m) { std::swap(m.nodes[1 + 8].name, m.nodes[1 + 11].name); },
         "`Thumb2_L` must hang from `Thumb1_L`"},
        {"bone removed",
         [](ModelData& m) {
             auto& j = m.skins[0].joints;
             // The joint is found by its node number because the list is reversed. The node itself
             // stays in the model; only the skin loses it.
             j.erase(std::find(j.begin(), j.end(), 1 + bones::HEAD));
         },
         "bone 4 `Head` is missing"},
        {"extra bone",
         [](ModelData& m) {
             ModelNode n;
             n.name = "Tail";
             m.nodes.push_back(n);
             // One joint more than the 47 of the tables.
             m.skins[0].joints.push_back(static_cast<int>(m.nodes.size()) - 1);
         },
         "48 bones"},
        {"reparented",
         [](ModelData& m) { m.nodes[1 + bones::HEAD].parent = 1 + bones::CHEST; },
         "`Head` must hang from `Neck`"},
        {"no skin", [](ModelData& m) { m.skins.clear(); }, "no skeleton"},
    };
    for (const Case& c : cases) {
        ModelData m = skeleton_model();
        c.damage(m);
        const std::string why = order_joints(m);
        EXPECT_NE(why.find(c.message), std::string::npos) << c.what << ": " << why;
    }
}

TEST(BoneLayout, GroupsFollowTheFingerNaming) {
    for (int side = 0; side < 2; ++side)
        for (int f = 0; f < 5; ++f)
            for (int j = 1; j <= 3; ++j) {
                // An arm has three bones before its fingers, then three joints per digit. With
                // ARMS[0] = 5, the last joint of the fifth digit is 5 + 3 + 12 + 2 = 22, Pinky3_L.
                const int at = bones::ARMS[side] + 3 + 3 * f + (j - 1);
                EXPECT_EQ(bones::NAMES[at], std::string(bones::DIGITS[f]) + std::to_string(j) + (side ? "_R" : "_L"));
            }
    EXPECT_EQ(bones::NAMES[bones::BODY[16]], "Foot_R");
    EXPECT_EQ(bones::NAMES[bones::LEGS[0]], "Thigh_L");
}

}  // namespace
}  // namespace zarvo
