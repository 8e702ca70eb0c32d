// The packaged footballer models, read back through the game's loader: the skeleton, the
// body surfaces, skinning, morph targets, head parts, clips and the far body.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "figures/bone_layout.h"

namespace zarvo {
namespace {

// Checks measurable properties of three loaded models: bone numbering, geometry budgets, weights,
// morph displacement, clip motion and bind poses. The tests share one set of models from models(),
// which loads on its first call, and stop at their own pointer assertions if a load gave none.
// Meshes are found by node path under Armature, and a vertex is traced from its strongest weight
// through the skin's slot table to a skeleton bone, whose number is then compared with the tables
// in bones. That numbering carries most of the checks, so a change to it reaches nearly every test
// here.
const std::string ASSETS = ZARVO_ASSETS_DIR;

// A pointer stays null when its file did not load, so a test must assert those it uses before
// dereferencing them.
struct Models {
    std::shared_ptr<ModelData> full, compact, far;
};

// The static is filled once, on the first call. Load errors are reported in whichever test made
// that call; later tests see only the null pointer.
const Models& models() {
    static const Models m = [] {
        Models out;
        for (auto [slot, name] : {std::pair{&out.full, "footballer.glb"}, std::pair{&out.compact, "player_mobile.glb"},
                                  std::pair{&out.far, "player_wide"}}) {
            FigureModel f = load_figure_model(ASSETS + "/" + name);
            // This has to be EXPECT: ASSERT returns without a value, which a lambda returning
            // Models does not allow.
            EXPECT_TRUE(f.model) << f.error;
            *slot = f.model;
        }
        return out;
    }();
    return m;
}

// Returns null both for a missing node and for a node without a mesh, so callers assert the result
// first.
const ModelMesh* mesh_named(const ModelData& m, const std::string& name) {
    const int n = m.find_path("Armature/" + name);
    if (n < 0 || m.nodes[n].mesh < 0) return nullptr;
    return &m.meshes[static_cast<size_t>(m.nodes[n].mesh)];
}

// The node must exist, because its index is used unchecked. A node without a skin falls back to
// skin 0.
const ModelSkin& skin_of(const ModelData& m, const std::string& name) {
    const int n = m.find_path("Armature/" + name);
    return m.skins[static_cast<size_t>(std::max(0, m.nodes[n].skin))];
}

size_t triangles(const ModelMesh& mesh) {
    size_t t = 0;
    for (const MeshSurface& s : mesh.surfaces) t += s.triangle_count();
    return t;
}

// The bone that weighs most on a vertex.
int main_bone(const ModelSkin& skin, const MeshSurface& s, size_t v) {
    const Vec4 w = s.weights[v];
    const float ws[4] = {w.x, w.y, w.z, w.w};
    // max_element returns the first of equal maxima, so weights of 0.5, 0.5, 0, 0 pick influence
    // 0.
    const int k = static_cast<int>(std::max_element(ws, ws + 4) - ws);
    // Joint numbers on a vertex are local to the skin; slots turns them into skeleton bone
    // numbers.
    return skin.slots[s.joints[v][static_cast<size_t>(k)]];
}

// Side 0 is left and 1 is right. The hand is the third bone of the arm's block, and the 15 after
// it are its fingers, five of three bones each.
bool in_hand(int bone, int side) {
    const int hand = bones::ARMS[side] + 2;
    return bone == hand || (bone >= hand + 1 && bone <= hand + 15);
}

float vlen(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(ModelContract, SkeletonOfEveryModel) {
    const Models& m = models();
    ASSERT_TRUE(m.full && m.compact && m.far);
    for (const ModelData* model : {m.full.get(), m.compact.get(), m.far.get()}) {
        const Skeleton sk = model->make_skeleton(0);
        EXPECT_EQ(check_bones(sk), "");
        // These four names pin both ends of each finger block: 8 to 22 and 26 to 40, 15 bones
        // apiece. in_hand and the arm loop below count on the blocks being contiguous.
        EXPECT_EQ(sk.bone_name(8), "Thumb1_L");
        EXPECT_EQ(sk.bone_name(22), "Pinky3_L");
        EXPECT_EQ(sk.bone_name(26), "Thumb1_R");
        EXPECT_EQ(sk.bone_name(40), "Pinky3_R");
        EXPECT_GE(sk.find_bone("Chest"), 0);
        EXPECT_GE(sk.find_bone("Head"), 0);
        for (int b = 0; b < bones::COUNT; ++b) {
            const Quat q = sk.rest_rotation(b);
            // The rest rotation must be the identity. A unit quaternion with w of 1 or -1 has no
            // x, y or z left, and both signs mean the same rotation.
            EXPECT_NEAR(std::abs(q.w), 1.0f, 1e-5f) << bones::NAMES[b];
            const Vec3 p = sk.rest_position(b);
            EXPECT_NEAR(p.x, bones::REST[b][0], 1e-5f) << bones::NAMES[b];
            EXPECT_NEAR(p.y, bones::REST[b][1], 1e-5f) << bones::NAMES[b];
            EXPECT_NEAR(p.z, bones::REST[b][2], 1e-5f) << bones::NAMES[b];
        }
    }
    // Both models share the arm, hand and finger rest layout exactly.
    const Skeleton a = m.full->make_skeleton(0), b = m.compact->make_skeleton(0);
    // 18 bones per side: three down to the hand, then 15 finger bones.
    for (int side = 0; side < 2; ++side)
        for (int i = bones::ARMS[side]; i < bones::ARMS[side] + 18; ++i)
            EXPECT_EQ(a.rest_position(i), b.rest_position(i)) << bones::NAMES[i];
}

TEST(ModelContract, BodyMeshesSurfacesSkinningAndBudgets) {
    const Models& m = models();
    ASSERT_TRUE(m.full && m.compact && m.far);
    struct Case {
        const ModelData* model;
        const char* mesh;
        size_t min_tris, max_tris;
        size_t surfaces;
    } cases[] = {
        {m.full.get(), "Footballer_Body", 8000, 12000, 7},
        {m.full.get(), "Broadcast", 2200, 3800, 7},
        {m.compact.get(), "Broadcast", 1400, 2600, 7},
        {m.far.get(), "Wide", 300, 600, 1},
    };
    // One row per mesh; the trace adds the mesh name to failures, since the same checks run for
    // all rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        const ModelMesh* mesh = mesh_named(*c.model, c.mesh);
        ASSERT_TRUE(mesh);
        const ModelSkin& skin = skin_of(*c.model, c.mesh);
        EXPECT_EQ(mesh->surfaces.size(), c.surfaces);
        const size_t t = triangles(*mesh);
        EXPECT_GE(t, c.min_tris);
        EXPECT_LE(t, c.max_tris);
        for (size_t si = 0; si < mesh->surfaces.size(); ++si) {
            const MeshSurface& s = mesh->surfaces[si];
            EXPECT_GT(s.triangle_count(), 0u) << "surface " << si;
            EXPECT_FALSE(s.uvs.empty()) << "surface " << si;
            // Fatal, because the loop below indexes weights by vertex number.
            ASSERT_EQ(s.weights.size(), s.vertex_count());
            for (size_t v = 0; v < s.vertex_count(); ++v) {
                const Vec4 w = s.weights[v];
                // Weights that do not sum to 1 would scale the blended position and pull the
                // vertex towards or away from the origin. The tolerance is 0.002.
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 2e-3f) << "surface " << si << " vertex " << v;
                ASSERT_GE(main_bone(skin, s, v), 0);
            }
        }
        // The far mesh has a single surface, so the fixed surface numbers below do not apply to
        // it.
        if (c.surfaces == 7) {
            // Surfaces 0, 3 and 4: plain lit materials, the albedo their only colour.
            for (size_t si : {0u, 3u, 4u}) {
                const int mat = mesh->surface_materials[si];
                ASSERT_GE(mat, 0);
                const ModelMaterial& mm = c.model->materials[static_cast<size_t>(mat)];
                EXPECT_EQ(mm.albedo_image, -1) << si;
                // White is the glTF default base colour, so an all-white albedo without an image
                // would mean no colour was set.
                EXPECT_FALSE(mm.albedo.r == 1 && mm.albedo.g == 1 && mm.albedo.b == 1) << si;
                EXPECT_EQ(mm.albedo.a, 1.0f);
            }
            // The boots sit on the ground, the hands hang beside the thighs, the head on top.
            Aabb boots = mesh->surfaces[3].bounds();
            EXPECT_NEAR(boots.min.y, 0.0f, 0.005f);
            Aabb skin_box = mesh->surfaces[5].bounds();
            EXPECT_GT(skin_box.max.y, 1.65f);
        }
    }
}

TEST(ModelContract, MorphTargetsMoveTheirRegionOnly) {
    const Models& m = models();
    ASSERT_TRUE(m.full);
    const ModelMesh* body = mesh_named(*m.full, "Footballer_Body");
    ASSERT_TRUE(body);
    const ModelSkin& skin = skin_of(*m.full, "Footballer_Body");
    // The loop reads names 0 to 38, so fewer than 39 must end the test here.
    ASSERT_GE(body->morph_names.size(), 39u);
    // Per target: which vertices move, by their main bone.
    enum Region { HANDS_R, HANDS_L, BODY, FACE };
    // Indices 1 and 18 are the hands and 2 to 6 the body; the remaining 32 of the 39 fall through
    // to the face.
    auto region_of = [](int t) {
        if (t == 1) return HANDS_R;
        if (t == 18) return HANDS_L;
        if (t >= 2 && t <= 6) return BODY;
        return FACE;
    };
    for (int t = 0; t < 39; ++t) {
        SCOPED_TRACE("target " + std::to_string(t) + " " + body->morph_names[static_cast<size_t>(t)]);
        size_t moved = 0;
        for (const MeshSurface& s : body->surfaces) {
            // Surfaces a target does not touch must still carry it, with zero displacements, so
            // that a target index means the same on all of them.
            ASSERT_GT(s.morphs.size(), static_cast<size_t>(t));
            const MorphTarget& mt = s.morphs[static_cast<size_t>(t)];
            for (size_t v = 0; v < s.vertex_count(); ++v) {
                // Displacements under a micrometre count as no movement, so vertices outside the
                // region pass as long as they stay put.
                if (vlen(mt.positions[v]) < 1e-6f) continue;
                ++moved;
                const int bone = main_bone(skin, s, v);
                switch (region_of(t)) {
                    case HANDS_R: ASSERT_TRUE(in_hand(bone, 1)) << bones::NAMES[bone]; break;
                    case HANDS_L: ASSERT_TRUE(in_hand(bone, 0)) << bones::NAMES[bone]; break;
                    case FACE: ASSERT_EQ(bone, bones::HEAD); break;
                    case BODY:
                        ASSERT_NE(bone, bones::HEAD);
                        ASSERT_FALSE(in_hand(bone, 0) || in_hand(bone, 1));
                        break;
                }
                // Shapes, not explosions: a few millimetres to a few centimetres.
                ASSERT_LT(vlen(mt.positions[v]), 0.03f);
            }
        }
        // Counted over all surfaces together. Without this an empty target would pass, since the
        // region checks run only on vertices that move.
        EXPECT_GT(moved, 8u);
    }
}

TEST(ModelContract, HeadPartsInHeadSpace) {
    const Models& m = models();
    ASSERT_TRUE(m.full && m.compact);
    const char* cuts[] = {"Coils", "Sweep", "Crest", "short04", "Braids", "Crop", "Knot", "short01", "Twists", "afro01", "Waves"};
    std::vector<std::pair<const ModelData*, std::string>> parts = {
        {m.full.get(), "Scalp"}, {m.full.get(), "high_poly"}, {m.full.get(), "Teeth"}, {m.full.get(), "Edges"},
        {m.compact.get(), "Scalp"}, {m.compact.get(), "high_poly"}};
    // The cuts are looked up in the full model only; the compact one is checked for its two parts
    // listed above.
    for (const char* c : cuts) parts.emplace_back(m.full.get(), c);
    std::set<std::vector<int>> silhouettes;
    for (const auto& [model, name] : parts) {
        SCOPED_TRACE(name);
        const int n = model->find_path("Armature/" + name);
        ASSERT_GE(n, 0);
        EXPECT_LT(model->nodes[n].skin, 0);  // rigid
        const ModelMesh* mesh = mesh_named(*model, name);
        ASSERT_TRUE(mesh);
        ASSERT_FALSE(mesh->surfaces.empty());
        // Around the Head bone's origin (the face forward, the crown some 17 cm up), not
        // where the head stands in the model.
        Aabb box;
        for (const MeshSurface& s : mesh->surfaces)
            for (Vec3 p : s.positions) box.expand(p);
        // A part left at its standing height would have its top far above 0.26 m, as the body's
        // head reaches past 1.65 m.
        EXPECT_GT(box.min.y, -0.12f);
        EXPECT_LT(box.max.y, 0.26f);
        EXPECT_LT(std::abs(box.center().x), 0.01f);
        const Vec3 size = box.max - box.min;
        // The box is cut to 5 mm steps and the triangle count to steps of 50: a width of 0.193 m
        // gives 38, and 1234 triangles give 24. Scalp, teeth and the other shared parts stay out
        // of the set.
        if (std::find(std::begin(cuts), std::end(cuts), name) != std::end(cuts))
            silhouettes.insert({int(size.x * 200), int(size.y * 200), int(size.z * 200),
                                int(triangles(*mesh) / 50)});
    }
    // Two cuts with the same rounded size and triangle count would merge in the set and leave 10.
    EXPECT_EQ(silhouettes.size(), 11u);
}

TEST(ModelContract, ClipsLoopInPlace) {
    const Models& m = models();
    ASSERT_TRUE(m.full && m.compact);
    for (const ModelData* model : {m.full.get(), m.compact.get()}) {
        for (const char* name : {"Idle", "Walk"}) {
            SCOPED_TRACE(name);
            const auto it = std::find_if(model->clips.begin(), model->clips.end(),
                                         [&](const ModelClip& c) { return c.name == name; });
            ASSERT_NE(it, model->clips.end());
            EXPECT_GT(it->length, 0.5f);
            for (const ModelChannel& ch : it->channels) {
                const Vec4 a = ch.sample(0), b = ch.sample(it->length);
                // Compared component by component, so a last rotation key with the opposite sign
                // of the first fails even though it is the same rotation.
                const float d = std::abs(a.x - b.x) + std::abs(a.y - b.y) + std::abs(a.z - b.z) + std::abs(a.w - b.w);
                EXPECT_LT(d, 1e-4f) << model->nodes[ch.node].name;
                // Only sideways and forward drift is limited, to 1 cm; the hips may still rise and
                // fall with the step.
                if (model->nodes[ch.node].name == "Hips" && ch.path == ModelChannel::TRANSLATION)
                    for (float t = 0; t < it->length; t += 0.05f) {
                        EXPECT_NEAR(ch.sample(t).x, 0.0f, 0.01f);
                        EXPECT_NEAR(ch.sample(t).z, 0.0f, 0.01f);
                    }
            }
        }
    }
}

// The skeleton of `model` posed by its clip `name` at time t.
Skeleton clip_pose(const ModelData& model, const ModelClip& clip, float t) {
    // Bones without a channel in the clip keep the pose of a fresh skeleton.
    Skeleton sk = model.make_skeleton(0);
    for (const ModelChannel& ch : clip.channels) {
        // Channels point at model nodes, which are numbered apart from skeleton bones, so the name
        // links the two.
        const int b = sk.find_bone(model.nodes[ch.node].name);
        const Vec4 v = ch.sample(t);
        // Interpolated components need not have unit length, hence the normalizing.
        if (ch.path == ModelChannel::ROTATION) sk.set_pose_rotation(b, Quat{v.x, v.y, v.z, v.w}.normalized());
        if (ch.path == ModelChannel::TRANSLATION) sk.set_pose_position(b, {v.x, v.y, v.z});
    }
    return sk;
}

TEST(ModelContract, WalkCoversItsGroundSpeed) {
    // The foot on the ground moves backward under the hips at the speed the clip is
    // authored for: 1.32 m/s at rate 1.
    const Models& m = models();
    ASSERT_TRUE(m.full);
    const auto it = std::find_if(m.full->clips.begin(), m.full->clips.end(), [](const ModelClip& c) { return c.name == "Walk"; });
    ASSERT_NE(it, m.full->clips.end());
    const float dt = 1.0f / 60;
    double travelled = 0, time = 0;
    // The bound keeps the second sample, at t + dt, inside the clip.
    for (float t = 0; t + dt <= it->length; t += dt) {
        const Skeleton a = clip_pose(*m.full, *it, t), b = clip_pose(*m.full, *it, t + dt);
        int planted = -1;
        float low = 10;
        for (int foot : bones::FEET) {
            // The probe is a point in the foot bone's space, 8.5 cm below its origin and 5 cm
            // ahead. The lower of the two probes marks the planted foot.
            const float y = a.global_pose(foot).xform({0, -0.085f, 0.05f}).y;
            if (y < low) low = y, planted = foot;
        }
        // The foot chosen at t is measured at both times, so a change of support never counts as a
        // jump. Backward is towards -z, which makes the difference positive: about 0.022 m per
        // step at 1.32 m/s.
        travelled += a.global_pose(planted).xform({0, -0.085f, 0.05f}).z - b.global_pose(planted).xform({0, -0.085f, 0.05f}).z;
        time += dt;
    }
    EXPECT_NEAR(travelled / time, 1.32, 0.12);
}

TEST(ModelContract, FarBodySharesTheCompactBindingAndTagsItsParts) {
    const Models& m = models();
    ASSERT_TRUE(m.compact && m.far);
    // Keyed by skeleton bone because the two skins may list their joints in different orders.
    auto binds = [](const ModelData& model, const std::string& mesh) {
        const ModelSkin& skin = skin_of(model, mesh);
        std::map<int, Transform> out;
        for (size_t k = 0; k < skin.slots.size(); ++k) out[skin.slots[k]] = skin.inverse_binds[k];
        return out;
    };
    const auto a = binds(*m.compact, "Broadcast"), b = binds(*m.far, "Wide");
    EXPECT_EQ(a.size(), 47u);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [bone, t] : a) {
        ASSERT_TRUE(b.count(bone));
        const Transform& u = b.at(bone);
        // With equal inverse binds, one bone pose deforms both meshes alike, so the far body can
        // stand in for the compact one without a shift.
        EXPECT_LT(vlen(u.origin - t.origin), 1e-5f) << bones::NAMES[bone];
        EXPECT_LT(vlen(u.basis.x - t.basis.x) + vlen(u.basis.y - t.basis.y) + vlen(u.basis.z - t.basis.z), 1e-5f);
    }
    const ModelMesh* far = mesh_named(*m.far, "Wide");
    ASSERT_TRUE(far);
    std::set<int> parts;
    for (const MeshSurface& s : far->surfaces) {
        ASSERT_EQ(s.colors.size(), s.vertex_count());
        for (const Color& c : s.colors) {
            // The red channel holds (id + 0.5) / 8. Part 3 is stored as 0.4375, and (0.4375 -
            // 0.0625) * 8 gives 3 again. Rounding red to 8 bits shifts the result by less than
            // 0.02, within the 0.05 allowed below.
            const float id = (c.r - 1.0f / 16) * 8;
            ASSERT_NEAR(id, std::round(id), 0.05f);
            parts.insert(static_cast<int>(std::lround(id)));
        }
    }
    // Every part from 0 to 6 must occur; a 7 would fit the encoding but fails here.
    EXPECT_EQ(parts, (std::set<int>{0, 1, 2, 3, 4, 5, 6}));
}

}  // namespace
}  // namespace zarvo
