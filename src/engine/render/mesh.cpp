/*
 * Keeps triangle surfaces consistent and builds simple shapes: boxes, spheres, quads and surfaces
 * from given arrays. A Mesh passes its surfaces through changed(), which sanitizes them, gathers
 * their bounds and moves the revision, so that users of the mesh can tell that its data is new.
 * Sanitizing takes the position count as the measure for the other arrays and fills in missing
 * normals. The shape builders return loose surfaces, which make_mesh wraps into a shared Mesh.
 */
#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace zarvo {

// Each morph target is added alone at full weight; mixtures of targets and movement by skin joints
// are not part of the box. Without positions the default Aabb comes back.
Aabb MeshSurface::bounds() const {
    Aabb b;
    for (const Vec3& p : positions) b.expand(p);
    // Morph targets may push vertices out; include their full offsets.
    for (const MorphTarget& m : morphs)
        for (size_t i = 0; i < m.positions.size() && i < positions.size(); ++i)
            b.expand(positions[i] + m.positions[i]);
    return b;
}

// The order counts: normals of the wrong length are cleared first and indices checked next, so
// that compute_normals at the end works from sound triangles.
void MeshSurface::sanitize() {
    const size_t n = positions.size();
    if (normals.size() != n) normals.clear();
    if (uvs.size() != n) uvs.clear();
    if (colors.size() != n) colors.clear();
    // Joints and weights are useless without each other, so a wrong count in one drops both.
    if (joints.size() != n || weights.size() != n) {
        joints.clear();
        weights.clear();
    }
    for (auto it = morphs.begin(); it != morphs.end();) {
        if (it->positions.size() != n) {
            it = morphs.erase(it);
            continue;
        }
        // Wrong normal offsets cost the target just its normals; wrong position offsets remove the
        // whole target.
        if (it->normals.size() != n) it->normals.clear();
        ++it;
    }
    // Rebuilds the list from whole, in-range triples. With 4 vertices, 0 1 2 2 1 9 3 becomes 0 1
    // 2: the 9 spoils its triangle and the last 3 is incomplete.
    auto sound_triangles = [n](std::vector<uint32_t>& list) {
        std::vector<uint32_t> kept;
        kept.reserve(list.size());
        // Written as t + 2 < size because size - 2 would wrap round for a list shorter than two.
        for (size_t t = 0; t + 2 < list.size(); t += 3) {
            if (list[t] < n && list[t + 1] < n && list[t + 2] < n)
                kept.insert(kept.end(), list.begin() + static_cast<long>(t), list.begin() + static_cast<long>(t) + 3);
        }
        list = std::move(kept);
    };
    sound_triangles(indices);
    for (MeshLod& lod : lods) sound_triangles(lod.indices);
    // Normals already of the right length are kept, even if positions have moved since; call
    // compute_normals() to refresh them.
    if (normals.empty() && n > 0) compute_normals();
}

void MeshSurface::compute_normals() {
    normals.assign(positions.size(), Vec3{});
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Checked here as well because this method can be called without sanitize().
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // The unnormalised cross product weights each face by its area.
        const Vec3 f = cross(positions[b] - positions[a], positions[c] - positions[a]);
        // A right triangle with legs of 2 adds a vector of length 4, one with legs of 1 a vector
        // of length 1, so the larger face counts four times.
        normals[a] += f;
        normals[b] += f;
        normals[c] += f;
    }
    for (Vec3& v : normals) {
        v = normalized(v);
        // Vertices used by no triangle, or whose faces cancel out, get +y so that no normal has
        // zero length.
        if (v == Vec3{}) v = {0, 1, 0};
    }
}

void Mesh::add_surface(MeshSurface s) {
    surfaces_.push_back(std::move(s));
    changed();
}

void Mesh::set_surface(size_t i, MeshSurface s) {
    // An index past the end is ignored and the revision stays as it was.
    if (i >= surfaces_.size()) return;
    surfaces_[i] = std::move(s);
    changed();
}

void Mesh::set_surface_material(size_t i, std::shared_ptr<Material> m) {
    // Leaves the revision alone, since a material changes neither vertices nor bounds.
    if (i < surfaces_.size()) surfaces_[i].material = std::move(m);
}

// Sanitizes all surfaces, not just the edited one, and does so before measuring, so that bounds
// reflect the morph targets that were kept.
void Mesh::changed() {
    bounds_ = Aabb{};
    for (MeshSurface& s : surfaces_) {
        s.sanitize();
        const Aabb b = s.bounds();
        // An empty box has no meaningful corners, so it must not widen the mesh's bounds.
        if (!b.empty()) {
            bounds_.expand(b.min);
            bounds_.expand(b.max);
        }
    }
    ++revision_;
}

// Counts the full index lists; the simpler lists in lods are left out.
size_t Mesh::triangle_count() const {
    size_t n = 0;
    for (const MeshSurface& s : surfaces_) n += s.triangle_count();
    return n;
}

// The largest count in any one surface, not the sum: surfaces with 3 and 5 targets give 5.
int Mesh::morph_count() const {
    size_t n = 0;
    for (const MeshSurface& s : surfaces_) n = std::max(n, s.morphs.size());
    return static_cast<int>(n);
}

MeshSurface box_surface(Vec3 size) {
    MeshSurface s;
    const Vec3 h = size * 0.5f;
    // Each face: outward normal, then the directions of u and of v (v runs downwards on the sides).
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        // Faces share no vertices, because normals and uvs differ where they meet; `base` is the
        // first of this face's four.
        const uint32_t base = static_cast<uint32_t>(s.positions.size());
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const float su = i ? 1.0f : -1.0f, sv = j ? 1.0f : -1.0f;
                // The sum is a corner of a cube from -1 to 1, scaled by the half size. For size 2,
                // 4, 6 the first corner of the +x face is (1, 1, 1) times (1, 2, 3).
                s.positions.push_back((f.n + f.u * su + f.v * sv) * h);
                s.normals.push_back(f.n);
                s.uvs.push_back({static_cast<float>(i), static_cast<float>(j)});
            }
        // Counter-clockwise seen from outside: u × v points inward, so wind 0, 2, 1.
        s.indices.insert(s.indices.end(), {base, base + 2, base + 1, base + 1, base + 2, base + 3});
    }
    return s;
}

MeshSurface sphere_surface(float radius, int segments, int rings) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    MeshSurface s;
    for (int r = 0; r <= rings; ++r) {
        const float v = static_cast<float>(r) / static_cast<float>(rings);
        // phi runs from 0 at the +y pole to PI at the -y pole; th starts at +z and turns towards
        // +x.
        const float phi = v * PI;
        // One column more than segments: the last repeats the first position with u = 1, so the
        // texture does not run backwards across the seam.
        for (int g = 0; g <= segments; ++g) {
            const float u = static_cast<float>(g) / static_cast<float>(segments);
            const float th = u * 2 * PI;
            const Vec3 n{std::sin(phi) * std::sin(th), std::cos(phi), std::sin(phi) * std::cos(th)};
            s.positions.push_back(n * radius);
            s.normals.push_back(n);
            s.uvs.push_back({u, v});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t g = 0; g < static_cast<uint32_t>(segments); ++g) {
            const uint32_t a = r * row + g, b = a + row;
            // At the poles a whole row shares one point, so one triangle of each cell has no area
            // and is left out. That leaves 2 * segments * (rings - 1) triangles.
            if (r != 0) s.indices.insert(s.indices.end(), {a, b, a + 1});
            if (r + 1 != static_cast<uint32_t>(rings)) s.indices.insert(s.indices.end(), {a + 1, b, b + 1});
        }
    return s;
}

MeshSurface quad_surface(Vec2f size, QuadFacing facing, int subdivide_width, int subdivide_depth) {
    // Negative subdivisions count as none, so there is at least one cell each way.
    const int cx = std::max(subdivide_width, 0) + 1, cy = std::max(subdivide_depth, 0) + 1;
    MeshSurface s;
    for (int j = 0; j <= cy; ++j)
        for (int i = 0; i <= cx; ++i) {
            const float u = static_cast<float>(i) / static_cast<float>(cx);
            const float v = static_cast<float>(j) / static_cast<float>(cy);
            const float px = (u - 0.5f) * size.x, pv = (0.5f - v) * size.y;
            if (facing == QuadFacing::Z) {
                s.positions.push_back({px, pv, 0});
                s.normals.push_back({0, 0, 1});
            } else {
                // Negating pv makes v grow towards +z, which lets the same index order face +y
                // here and +z in the other case.
                s.positions.push_back({px, 0, -pv});
                s.normals.push_back({0, 1, 0});
            }
            s.uvs.push_back({u, v});
        }
    const uint32_t row = static_cast<uint32_t>(cx + 1);
    for (uint32_t j = 0; j < static_cast<uint32_t>(cy); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(cx); ++i) {
            // `a` is the cell's first corner and `b` the one a row further. With 2 by 2 cells a
            // row has 3 vertices, so the last cell has a = 4, b = 7 and the triangles 4 7 5 and 5
            // 7 8.
            const uint32_t a = j * row + i, b = a + row;
            s.indices.insert(s.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    return s;
}

MeshSurface triangle_surface(std::vector<Vec3> positions, std::vector<Vec2f> uvs,
                             std::vector<uint32_t> indices, std::vector<Vec3> normals) {
    MeshSurface s;
    s.positions = std::move(positions);
    s.uvs = std::move(uvs);
    s.indices = std::move(indices);
    s.normals = std::move(normals);
    // Done before sanitize(), which would clear uvs of the wrong length and leave the surface
    // without any.
    if (s.uvs.size() != s.positions.size()) s.uvs.assign(s.positions.size(), Vec2f{});
    s.sanitize();
    return s;
}

std::shared_ptr<Mesh> make_mesh(MeshSurface s) {
    std::vector<MeshSurface> v;
    // Moved in by push_back, since a braced list would copy the surface's arrays.
    v.push_back(std::move(s));
    return std::make_shared<Mesh>(std::move(v));
}

}  // namespace zarvo
