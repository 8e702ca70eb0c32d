#include "engine/render/mesh.h"

#include <gtest/gtest.h>

using namespace zarvo;

namespace {
// Every triangle's winding agrees with its vertices' normals (front faces outward).
void expect_outward(const MeshSurface& s) {
    for (size_t t = 0; t < s.indices.size(); t += 3) {
        const Vec3 a = s.positions[s.indices[t]], b = s.positions[s.indices[t + 1]],
                   c = s.positions[s.indices[t + 2]];
        const Vec3 n = s.normals[s.indices[t]] + s.normals[s.indices[t + 1]] + s.normals[s.indices[t + 2]];
        ASSERT_GT(dot(cross(b - a, c - a), n), 0) << "triangle " << t / 3;
    }
}
}  // namespace

TEST(Mesh, BoxHasOutwardFacesAndSideUvsRunDown) {
    const MeshSurface box = box_surface({2, 4, 6});
    EXPECT_EQ(box.vertex_count(), 24u);
    EXPECT_EQ(box.triangle_count(), 12u);
    expect_outward(box);
    const Aabb b = box.bounds();
    EXPECT_EQ(b.min, (Vec3{-1, -2, -3}));
    EXPECT_EQ(b.max, (Vec3{1, 2, 3}));
    for (size_t i = 0; i < box.vertex_count(); ++i) {
        if (box.normals[i].y != 0) continue;  // side faces only
        EXPECT_FLOAT_EQ(box.uvs[i].y, box.positions[i].y > 0 ? 0.0f : 1.0f);
    }
}

TEST(Mesh, SphereTessellationFollowsSegmentsAndRings) {
    const MeshSurface s = sphere_surface(0.5f, 24, 12);
    EXPECT_EQ(s.vertex_count(), 25u * 13u);
    // The two pole rings have one triangle per segment, every other ring two.
    EXPECT_EQ(s.triangle_count(), 24u * 2u + 24u * 2u * 10u);
    expect_outward(s);
    for (const Vec3& p : s.positions) EXPECT_NEAR(length(p), 0.5f, 1e-5f);
    // Degenerate requests are raised to the smallest closed shape.
    EXPECT_EQ(sphere_surface(1, 0, 0).vertex_count(), 4u * 3u);
}

TEST(Mesh, QuadFacesAndSubdivides) {
    const MeshSurface up = quad_surface({2, 3}, QuadFacing::Y, 8, 0);
    EXPECT_EQ(up.triangle_count(), 9u * 2u);
    expect_outward(up);
    const Aabb b = up.bounds();
    EXPECT_EQ(b.max, (Vec3{1, 0, 1.5f}));
    const MeshSurface front = quad_surface({1, 1});
    expect_outward(front);
    EXPECT_EQ(front.normals[0], (Vec3{0, 0, 1}));
}

TEST(Mesh, TriangleSurfaceComputesNormalsAndDropsBadIndices) {
    // A tent of two triangles: shared edge normals blend both faces.
    MeshSurface s = triangle_surface({{-1, 0, 0}, {0, 1, 0}, {0, 1, -1}, {1, 0, 0}, {0, 1, 5}}, {},
                                     {0, 4, 1, 1, 4, 3, 0, 9, 1, 2, 3});
    ASSERT_EQ(s.indices.size(), 6u);  // the triangle with index 9 and the dangling pair are gone
    EXPECT_EQ(s.uvs.size(), s.positions.size());
    EXPECT_NEAR(s.normals[0].x, -std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(s.normals[1].x, 0, 1e-5f);
    EXPECT_NEAR(s.normals[1].y, 1, 1e-5f);
    // An unused vertex still gets a unit normal.
    EXPECT_NEAR(length(s.normals[2]), 1, 1e-6f);
}

TEST(Mesh, SharedMeshTracksRevisionsAndBounds) {
    auto mesh = make_mesh(box_surface());
    const uint64_t r0 = mesh->revision();
    MeshSurface s = sphere_surface(2, 8, 4);
    s.morphs.push_back({"lift", std::vector<Vec3>(s.vertex_count(), Vec3{0, 3, 0}), {}});
    s.morphs.push_back({"bad", {Vec3{}}, {}});  // wrong length: dropped
    mesh->add_surface(std::move(s));
    EXPECT_GT(mesh->revision(), r0);
    EXPECT_EQ(mesh->morph_count(), 1);
    EXPECT_FLOAT_EQ(mesh->bounds().max.y, 5);  // the morph's full offset is inside the bounds
    EXPECT_EQ(mesh->triangle_count(), 12u + 8u * 2u + 8u * 2u * 2u);
}
