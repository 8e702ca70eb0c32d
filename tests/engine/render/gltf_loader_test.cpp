#include "engine/render/gltf_loader.h"

#include <gtest/gtest.h>

#include "skinned_fixture.h"

using namespace zarvo;

namespace {
void expect_near(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
std::shared_ptr<ModelData> load(const std::vector<uint8_t>& bytes) {
    ModelLoadResult r = load_gltf(bytes.data(), bytes.size());
    EXPECT_TRUE(r.model) << r.error;
    return r.model;
}
}  // namespace

TEST(GltfLoader, ReadsHierarchySurfacesMorphsAndMaterials) {
    auto m = load(fixture::skinned_glb());
    ASSERT_TRUE(m);
    ASSERT_EQ(m->roots, std::vector<int>{0});
    EXPECT_EQ(m->find_path("Armature/Root/Spine/Head"), m->find_node("Head"));
    EXPECT_EQ(m->find_path("Armature/Body"), 4);
    EXPECT_EQ(m->find_path("Armature/Nope"), -1);
    EXPECT_EQ(m->nodes[2].position, (Vec3{0, 1, 0}));

    ASSERT_EQ(m->meshes.size(), 2u);
    const ModelMesh& body = m->meshes[0];
    ASSERT_EQ(body.surfaces.size(), 1u);
    const MeshSurface& s = body.surfaces[0];
    EXPECT_EQ(s.vertex_count(), 6u);
    EXPECT_EQ(s.triangle_count(), 4u);
    EXPECT_EQ(s.joints[0][0], 1);
    EXPECT_EQ(s.joints[5][0], 0);
    EXPECT_EQ(s.weights[0], (Vec4{1, 0, 0, 0}));
    ASSERT_EQ(body.morph_names, std::vector<std::string>{"lift"});
    ASSERT_EQ(s.morphs.size(), 1u);
    EXPECT_EQ(s.morphs[0].positions[1], (Vec3{0, 0.5f, 0}));
    EXPECT_EQ(s.morphs[0].positions[2], (Vec3{}));
    EXPECT_EQ(body.surface_materials[0], 0);
    EXPECT_EQ(m->materials[0].albedo, (Color{1, 0, 0, 1}));
    EXPECT_FLOAT_EQ(m->materials[0].roughness, 0.8f);
    EXPECT_TRUE(m->meshes[1].morph_names.empty());
    // The embedded image decodes into the model's images.
    ASSERT_EQ(m->images.size(), 1u);
    EXPECT_EQ(m->materials[1].albedo_image, 0);
    EXPECT_EQ(m->images[0].pixel(1, 0), (Color{0, 0, 1, 1}));
}

TEST(GltfLoader, SkeletonFollowsTheSkinAndRecomputesGlobalPoses) {
    auto m = load(fixture::skinned_glb());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->skeleton_parent(0), m->find_node("Armature"));
    Skeleton sk = m->make_skeleton(0);
    ASSERT_EQ(sk.bone_count(), 3);
    const int spine = sk.find_bone("Spine"), head = sk.find_bone("Head");
    EXPECT_EQ(sk.find_bone("Tail"), -1);
    EXPECT_EQ(sk.bone_parent(head), spine);
    expect_near(sk.global_pose(head).origin, {0, 2, 0});
    // Bind pose × inverse bind is the identity for every joint.
    for (int b = 0; b < 3; ++b)
        expect_near((sk.global_pose(b) * m->skins[0].inverse_binds[b]).xform({1, 2, 3}), {1, 2, 3});

    // A quarter turn of the spine about z swings the head to (−1, 1, 0), read back in the same frame.
    sk.set_pose_rotation(spine, Quat::axis_angle({0, 0, 1}, PI / 2));
    expect_near(sk.global_pose(head).origin, {-1, 1, 0});
    sk.set_pose_position(sk.find_bone("Root"), {2, 0, 0});
    expect_near(sk.global_pose(head).origin, {1, 1, 0});
    sk.reset_pose();
    expect_near(sk.global_pose(head).origin, {0, 2, 0});
    // Invalid bones read as identity and ignore writes.
    sk.set_pose_rotation(99, Quat::axis_angle({1, 0, 0}, 1));
    EXPECT_EQ(sk.pose_rotation(-1), Quat{});
    expect_near(sk.global_pose(7).origin, {});
}

TEST(Skeleton, ParentsAddedAfterChildrenAndCyclesStaySound) {
    Skeleton sk;
    const int child = sk.add_bone("child", -1, Transform{{}, {0, 1, 0}});
    const int root = sk.add_bone("root", -1, Transform{{}, {5, 0, 0}});
    sk.set_bone_parent(child, root);
    expect_near(sk.global_pose(child).origin, {5, 1, 0});
    sk.set_bone_parent(root, child);  // would close a cycle: root stays a root
    EXPECT_EQ(sk.bone_parent(root), -1);
    expect_near(sk.global_pose(child).origin, {5, 1, 0});
}

TEST(GltfLoader, RejectsOrSurvivesBrokenFiles) {
    const std::vector<uint8_t> good = fixture::skinned_glb();
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    std::vector<uint8_t> garbage(64, 0x5a);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"truncated", truncated}, {"garbage", garbage}, {"empty", {}}};
    for (const Case& c : cases) {
        ModelLoadResult r = load_gltf(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(r.model) << c.what;
        EXPECT_FALSE(r.error.empty()) << c.what;
    }

    // An accessor that claims more vertices than its buffer holds drops that surface only.
    fixture::Bin bin;
    nlohmann::json prim = fixture::strip_primitive(bin, 0.5f, false);
    bin.accessors[0]["count"] = 600;
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}},
                          {"nodes", {{{"name", "Strip"}, {"mesh", 0}, {"children", {0, 7}}}}},
                          {"meshes", {{{"primitives", {prim, fixture::strip_primitive(bin, 1.0f, false)}}}}},
                          {"materials", {{{"name", "m"}}}},
                          {"buffers", {{{"byteLength", bin.bytes.size()}}}},
                          {"bufferViews", bin.views},
                          {"accessors", bin.accessors}};
    ModelLoadResult r = load_gltf(fixture::glb(doc, bin.bytes).data(), fixture::glb(doc, bin.bytes).size());
    ASSERT_TRUE(r.model) << r.error;
    EXPECT_FALSE(r.warnings.empty());
    ASSERT_EQ(r.model->meshes[0].surfaces.size(), 1u);
    EXPECT_FLOAT_EQ(r.model->meshes[0].surfaces[0].bounds().max.x, 0.5f);
    // The node that lists itself (and a missing node) as children is still a single root.
    EXPECT_EQ(r.model->roots, std::vector<int>{0});
    EXPECT_TRUE(r.model->nodes[0].children.empty());

    // A text glTF that points at an outside file is refused rather than read.
    const std::string external =
        R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":4,"uri":"../../etc/passwd"}]})";
    ModelLoadResult ext = load_gltf(reinterpret_cast<const uint8_t*>(external.data()), external.size());
    EXPECT_FALSE(ext.model);
}

TEST(GltfLoader, HostileCountsNeitherCrashNorAllocateWithoutBound) {
    fixture::Bin bin;
    nlohmann::json prim = fixture::strip_primitive(bin, 0.5f, false);
    nlohmann::json prims = nlohmann::json::array({prim});
    // A sparse accessor with a negative count.
    nlohmann::json bad_sparse = bin.accessors[0];
    bad_sparse["sparse"] = {{"count", -1},
                            {"indices", {{"bufferView", 0}, {"componentType", 5125}}},
                            {"values", {{"bufferView", 0}}}};
    bin.accessors.push_back(bad_sparse);
    nlohmann::json p1 = prim;
    p1["attributes"]["POSITION"] = bin.accessors.size() - 1;
    prims.push_back(p1);
    // Accessors without a buffer view read as zeros: many large ones must hit a limit, not memory.
    bin.accessors.push_back({{"componentType", 5126}, {"count", 1 << 21}, {"type", "VEC3"}});
    for (int i = 0; i < 16; ++i)
        prims.push_back({{"attributes", {{"POSITION", bin.accessors.size() - 1}}}, {"mode", 4}});
    nlohmann::json doc = {{"asset", {{"version", "2.0"}}},
                          {"nodes", {{{"name", "Strip"}, {"mesh", 0}}}},
                          {"meshes", {{{"primitives", prims}}}},
                          {"buffers", {{{"byteLength", bin.bytes.size()}}}},
                          {"bufferViews", bin.views},
                          {"accessors", bin.accessors}};
    const std::vector<uint8_t> bytes = fixture::glb(doc, bin.bytes);
    ModelLoadResult r = load_gltf(bytes.data(), bytes.size());
    ASSERT_TRUE(r.model) << r.error;
    EXPECT_FALSE(r.warnings.empty());
    size_t vertices = 0;
    for (const MeshSurface& s : r.model->meshes[0].surfaces) vertices += s.vertex_count();
    EXPECT_EQ(r.model->meshes[0].surfaces[0].vertex_count(), 6u);  // the sound surface is kept
    EXPECT_LE(vertices, size_t{1} << 23);

    // A skin listing more joints than one draw can use keeps the first ones.
    nlohmann::json nodes = nlohmann::json::array(), joints = nlohmann::json::array();
    for (int i = 0; i < MAX_SKIN_JOINTS + 500; ++i) {
        nodes.push_back({{"name", "j" + std::to_string(i)}});
        joints.push_back(i);
    }
    const nlohmann::json rig = {
        {"asset", {{"version", "2.0"}}}, {"nodes", nodes}, {"skins", {{{"joints", joints}}}}};
    const std::string text = rig.dump();
    ModelLoadResult big = load_gltf(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    ASSERT_TRUE(big.model) << big.error;
    EXPECT_EQ(big.model->skins[0].joints.size(), size_t(MAX_SKIN_JOINTS));
    EXPECT_EQ(big.model->make_skeleton(0).bone_count(), MAX_SKIN_JOINTS);

    // A repeated joint shares its bone and a missing one binds nothing; the entries after
    // them keep the places the vertices index.
    nlohmann::json odd = rig;
    odd["skins"][0]["joints"] = {1, 1, 99999, 2};
    const std::string odd_text = odd.dump();
    ModelLoadResult o = load_gltf(reinterpret_cast<const uint8_t*>(odd_text.data()), odd_text.size());
    ASSERT_TRUE(o.model) << o.error;
    EXPECT_EQ(o.model->skins[0].joints, (std::vector<int>{1, 2}));
    EXPECT_EQ(o.model->skins[0].slots, (std::vector<int>{0, 0, -1, 1}));
    EXPECT_EQ(o.model->skins[0].inverse_binds.size(), 4u);
}
