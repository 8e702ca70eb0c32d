// The renderer's draw lists: the cameras, lights and meshes of the tree, the draw items
// made of them (culled by the view, layers and range, at their level of detail), their
// order, and the GPU copies they need each frame (bone matrices, instance data).
#include <algorithm>
#include <cmath>

#include "engine/render/particles.h"
#include "engine/render/renderer3d_internal.h"
#include "engine/render/skinned_model.h"

namespace zarvo {

using namespace gpu;
using namespace render_detail;

namespace {

// A point x lies on the inner side when dot(n, x) + d is zero or more. The normals point into the
// view, and with n at unit length the sum is a distance in world units.
struct Plane {
    Vec3 n;
    float d;
};

// Reads the six planes straight out of the combined matrix. A point is in view when -w <= x <= w
// in clip space, and likewise for y and z, so row 3 plus row 0 is the left plane and row 3 minus
// row 0 the right one. As the matrix takes world positions, the planes are in world space too, and
// the boxes tested against them must be.
std::array<Plane, 6> frustum_planes(const Mat4& vp) {
    std::array<Plane, 6> p;
    auto row = [&](int r) { return Vec4{vp.at(r, 0), vp.at(r, 1), vp.at(r, 2), vp.at(r, 3)}; };
    const Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    const Vec4 planes[6] = {{r3.x + r0.x, r3.y + r0.y, r3.z + r0.z, r3.w + r0.w},
                            {r3.x - r0.x, r3.y - r0.y, r3.z - r0.z, r3.w - r0.w},
                            {r3.x + r1.x, r3.y + r1.y, r3.z + r1.z, r3.w + r1.w},
                            {r3.x - r1.x, r3.y - r1.y, r3.z - r1.z, r3.w - r1.w},
                            {r3.x + r2.x, r3.y + r2.y, r3.z + r2.z, r3.w + r2.w},
                            {r3.x - r2.x, r3.y - r2.y, r3.z - r2.z, r3.w - r2.w}};
    for (int i = 0; i < 6; ++i) {
        // Dividing all four numbers by the normal's length leaves the plane where it is and only
        // rescales the distance.
        const Vec3 n{planes[i].x, planes[i].y, planes[i].z};
        const float l = length(n);
        p[i] = {n / l, planes[i].w / l};
    }
    return p;
}

// Keeps a box unless it lies wholly behind one plane. A box near a corner of the view can be
// outside without being behind any single plane, and then counts as inside: the test may keep too
// much but does not drop a visible box.
bool inside(const std::array<Plane, 6>& planes, const Aabb& b) {
    for (const Plane& p : planes) {
        // The corner farthest along the normal decides for the whole box. With n = (1,0,0), d = 5
        // and max.x = -6 the sum is -1, so every other corner is outside this plane as well.
        const Vec3 v{p.n.x >= 0 ? b.max.x : b.min.x, p.n.y >= 0 ? b.max.y : b.min.y,
                     p.n.z >= 0 ? b.max.z : b.min.z};
        if (dot(p.n, v) + p.d < 0) return false;
    }
    return true;
}

}  // namespace

// Collects cameras everywhere (a camera's visibility does not matter), lights and meshes
// where they and their 3D ancestors are visible.
void Renderer3D::Internal::gather(Node* n, const Transform& parent, bool visible) {
    // A node that is not 3D hands its parent's transform on unchanged, so a 3D node below it still
    // follows its nearest 3D ancestor. The pointer may refer to the local below, which outlives
    // the recursion into the children.
    const Transform* g = &parent;
    Transform mine;
    if (auto* n3 = dynamic_cast<Node3D*>(n)) {
        mine = parent * n3->local_transform();
        g = &mine;
        visible = visible && n3->visible;
        if (auto* cam = dynamic_cast<Camera3D*>(n3)) cameras.emplace_back(cam, mine);
        if (!visible) {
            // Nothing below is drawn; only cameras are still looked for.
        } else if (auto* light = dynamic_cast<DirectionalLight3D*>(n3)) {
            // Lights past MAX_LIGHTS are dropped in tree order; main_pass relies on this limit for
            // its fixed arrays. The direction is the node's own -Z axis in world space, normalised
            // so that a scaled parent does not change the light's strength.
            if (lights.size() < MAX_LIGHTS) lights.push_back({light, normalized(-mine.basis.z)});
        } else if (dynamic_cast<MeshInstance3D*>(n3) || dynamic_cast<MultiMeshInstance3D*>(n3) ||
                   dynamic_cast<CpuParticles3D*>(n3)) {
            mesh_nodes.emplace_back(n3, mine);
        }
    }
    for (size_t i = 0; i < n->child_count(); ++i) gather(n->child(i), *g, visible);
}


// Bone matrices of a skinned node, one slot per joint index its surfaces use: joints
// the skin does not bind keep the identity, so bad joint indices never read past the texture.
GpuSkin* Renderer3D::Internal::skin_for(const MeshInstance3D& mi, const Skeleton3D& sk, int slots) {
    // The texture is made once and kept on the node, while its contents are rebuilt at every call,
    // because nothing here tracks whether the pose has changed.
    if (!ours(mi.gpu, token)) {
        auto g = std::make_shared<GpuSkin>();
        g->owner = token;
        glGenTextures(1, &g->tex);
        bind_for_upload(g->tex);
        // Each texel is a matrix row and must be read exactly, without blending between
        // neighbours. The default minifying filter would also demand mipmaps, which this texture
        // does not have.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        mi.gpu = g;
    }
    auto* g = static_cast<GpuSkin*>(mi.gpu.get());
    const size_t bound = std::min<size_t>(mi.joint_bones().size(), MAX_SKIN_JOINTS);
    // Takes the larger of the bound joints and the slots the surfaces use: 20 bound joints and 24
    // slots give 24 matrices, the last four identity. The 1 keeps the texture from having zero
    // width.
    const size_t n = std::max<size_t>({bound, static_cast<size_t>(slots), 1});
    g->data.assign(n * 12, 0.0f);
    // Twelve floats a joint make three rows of four, so the diagonal sits at offsets 0, 5 and 10;
    // for joint 2 these are floats 24, 29 and 34.
    for (size_t j = 0; j < n; ++j) g->data[j * 12] = g->data[j * 12 + 5] = g->data[j * 12 + 10] = 1.0f;
    for (size_t j = 0; j < bound; ++j) {
        if (!sk.skeleton.valid(mi.joint_bones()[j])) continue;  // binds nothing: stays in place
        // The inverse bind takes a vertex from the bind pose into the bone's space and the pose
        // takes it on into the skeleton's space. That is why collect_items draws skinned nodes
        // with the skeleton's transform.
        const Transform m = sk.skeleton.global_pose(mi.joint_bones()[j]) * mi.inverse_binds()[j];
        float* r = &g->data[j * 12];
        // The basis vectors are the columns of the matrix, so each row gathers one component from
        // all three and ends with the translation, filling one RGBA texel.
        for (int row = 0; row < 3; ++row) {
            r[row * 4] = m.basis.x[row];
            r[row * 4 + 1] = m.basis.y[row];
            r[row * 4 + 2] = m.basis.z[row];
            r[row * 4 + 3] = m.origin[row];
        }
    }
    bind_for_upload(g->tex);
    const int w = static_cast<int>(n * 3);
    // Storage is allocated again only when the number of matrices changes; otherwise the texels
    // are overwritten in place. 24 joints make a strip 72 texels wide.
    if (w != g->width) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, 1, 0, GL_RGBA, GL_FLOAT, g->data.data());
        g->width = w;
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, 1, GL_RGBA, GL_FLOAT, g->data.data());
    }
    return g;
}

// Returns the vertex array that joins one surface of the mesh to the batch's instance buffer. It
// is called once a surface, but the instance data is uploaded only by the first call after a
// change, since the revision is recorded then. The surface index must be below the number of
// surfaces in gm.
GLuint Renderer3D::Internal::batch_vao(const MultiMesh& mm, const GpuMesh& gm, size_t surface) {
    if (!ours(mm.gpu, token)) {
        mm.gpu = std::make_shared<GpuBatch>();
        mm.gpu->owner = token;
        // The new GpuBatch has an empty buffer, so what was uploaded to an earlier one no longer
        // counts.
        mm.gpu_revision = 0;
    }
    auto* b = static_cast<GpuBatch*>(mm.gpu.get());
    if (!b->inst_vbo) glGenBuffers(1, &b->inst_vbo);
    if (mm.gpu_revision != mm.revision()) {
        // Per instance: three rows of the affine transform, colour, custom data.
        const size_t n = mm.instance_count();
        std::vector<float>& data = b->data;
        // Room for at least one instance, so that an empty batch still gets a buffer of nonzero
        // size for the attributes to point into.
        data.resize(std::max<size_t>(n, 1) * 20);
        float* out = data.data();
        for (size_t i = 0; i < n; ++i, out += 20) {
            const Transform& t = mm.transform(i);
            for (int r = 0; r < 3; ++r) {
                out[r * 4] = t.basis.x[r];
                out[r * 4 + 1] = t.basis.y[r];
                out[r * 4 + 2] = t.basis.z[r];
                out[r * 4 + 3] = t.origin[r];
            }
            // Colours and custom data are read for every instance, whether or not the batch uses
            // them, so both lists need an entry for each. The layout stays at 20 floats in all
            // cases, which lets one set of attribute pointers serve every batch.
            const Color c = mm.use_colors ? decoded(mm.colors()[i], linear) : mm.colors()[i];
            out[12] = c.r, out[13] = c.g, out[14] = c.b, out[15] = c.a;
            const Vec4 d = mm.custom_data()[i];
            out[16] = d.x, out[17] = d.y, out[18] = d.z, out[19] = d.w;
        }
        glBindBuffer(GL_ARRAY_BUFFER, b->inst_vbo);
        const size_t bytes = data.size() * 4;
        // The buffer only grows. After 100 instances (8000 bytes), 60 are written into the same
        // storage as 4800 bytes, while 150 allocate 12000. The buffer keeps its name when it
        // grows, so vertex arrays that point to it stay valid.
        if (bytes > b->inst_bytes) {
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data.data(), GL_DYNAMIC_DRAW);
            b->inst_bytes = bytes;
        } else {
            glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(n * 80), data.data());
        }
        mm.gpu_revision = mm.revision();
    }
    // Compares ownership rather than addresses, so a new GPU mesh that happens to land at a freed
    // one's address is not taken for it. An expired reference never matches, which also covers the
    // first call, when none is stored yet.
    const bool same_mesh =
        !b->mesh.owner_before(mm.mesh->gpu) && !mm.mesh->gpu.owner_before(b->mesh) && !b->mesh.expired();
    if (!same_mesh || b->vaos.size() != gm.surfaces.size()) {
        if (!b->vaos.empty()) glDeleteVertexArrays(static_cast<GLsizei>(b->vaos.size()), b->vaos.data());
        b->vaos.assign(gm.surfaces.size(), 0);
        glGenVertexArrays(static_cast<GLsizei>(b->vaos.size()), b->vaos.data());
        for (size_t s = 0; s < gm.surfaces.size(); ++s) {
            glBindVertexArray(b->vaos[s]);
            bind_surface_attribs(gm.surfaces[s]);
            // glVertexAttribPointer captures the buffer bound at that moment, so the instance
            // buffer has to be bound after the surface has set up its own attributes.
            glBindBuffer(GL_ARRAY_BUFFER, b->inst_vbo);
            // Attributes 6 to 10 are the three transform rows, the colour and the custom data,
            // each 16 bytes into the 80-byte record. The divisor of 1 moves them on once an
            // instance instead of once a vertex.
            for (int a = 0; a < 5; ++a) {
                glEnableVertexAttribArray(6 + a);
                glVertexAttribPointer(6 + a, 4, GL_FLOAT, GL_FALSE, 80,
                                      reinterpret_cast<void*>(size_t(a) * 16));
                glVertexAttribDivisor(6 + a, 1);
            }
        }
        glBindVertexArray(0);
        // Recorded only after the arrays are built, so the next call can tell whether they still
        // belong to the current mesh copy.
        b->mesh = mm.mesh->gpu;
    }
    return b->vaos[surface];
}

// Turns the nodes found by gather into one item for each surface that has indices. Nodes rejected
// by layer or range leave no item at all, whereas those outside the view leave items with zero
// instances, which sort_items skips but which can still cast shadows. Items are appended, so the
// list has to be empty at the start of a frame.
void Renderer3D::Internal::collect_items(const Frame& fr, const ViewportSettings& vp, RenderStats& stats) {
    Camera3D* cam = fr.cam;
    const Vec3 cam_pos = fr.cam_pos;
    const Vec3 cam_fwd = fr.cam_fwd;
    const int pic_h = fr.pic_h;
    const float tan_half = fr.tan_half;
    const auto planes = frustum_planes(fr.proj * fr.view);

    // Levels of detail: the simplest index list whose error covers no more pixels than the threshold.
    const float lod_threshold = vp.mesh_lod_threshold;
    // Starts from the full index list and moves to simpler ones while their error stays small on
    // screen. A threshold of zero or below keeps full detail.
    auto pick_lod = [&](const GpuSurface& gs, const Transform& model, const Aabb& world, Internal::Item& it) {
        it.first_index = 0;
        it.index_count = gs.index_count;
        if (gs.lods.empty() || !(lod_threshold > 0)) return;
        // The error is in the mesh's own units, so it is scaled by the longest axis: under uneven
        // scaling the worst direction decides.
        const float grow = std::max({length(model.basis.x), length(model.basis.y), length(model.basis.z)});
        // Measures to the near side of the object rather than its centre, and no closer than the
        // near plane, so a camera within the box does not divide by zero or a negative distance.
        const float d = std::max(distance(world.center(), cam_pos) - length(world.extents()), cam->near);
        // Pixels covered by one world unit at that distance. With a picture 1080 high, tan_half
        // 0.5 and d = 10 this is 540 / 5 = 108, so at a threshold of 1 an error of 0.005 (0.54
        // pixels) passes and one of 0.02 (2.16 pixels) does not. An orthographic view has the same
        // scale at any distance.
        const float px_per_m = cam->orthographic ? static_cast<float>(pic_h) / std::max(cam->size, 1e-4f)
                                                 : static_cast<float>(pic_h) * 0.5f / (d * tan_half);
        for (const GpuLod& lod : gs.lods) {
            // Stopping at the first level that is too coarse relies on the list running from fine
            // to coarse.
            if (lod.error * grow * px_per_m > lod_threshold) break;
            it.first_index = lod.first;
            it.index_count = lod.count;
        }
    };

    // An instanced batch: one item a surface, drawn with every instance while on screen.
    auto add_batch = [&](const MultiMesh& batch, const std::shared_ptr<Material>& override_material,
                         const Transform& model, uint32_t layers, bool cast_shadow, const Aabb& world) {
        // The batch is culled as a whole by one box; single instances are not tested.
        const bool on_screen = inside(planes, world);
        GpuMesh* gm = gpu_mesh(*batch.mesh, token);
        for (size_t s = 0; s < gm->surfaces.size(); ++s) {
            Internal::Item it;
            it.gs = &gm->surfaces[s];
            if (it.gs->index_count == 0) continue;
            it.material = override_material ? override_material : batch.mesh->surface(s).material;
            it.model = model;
            it.layers = layers;
            it.multimesh = &batch;
            // Done for batches outside the view too, since their instances may be needed for
            // shadows.
            it.batch_vao = batch_vao(batch, *gm, s);
            it.index_count = it.gs->index_count;
            // Counted for one instance; main_pass multiplies by the instances drawn.
            it.triangles = static_cast<size_t>(it.index_count / 3);
            it.cast_shadow = cast_shadow;
            // Depth along the view direction, not straight-line distance, so that sorting follows
            // the order in which surfaces cover each other on screen.
            it.distance = dot(world.center() - cam_pos, cam_fwd);
            it.bounds = world;
            it.instances = on_screen ? static_cast<int>(batch.drawn_count()) : 0;
            items.push_back(std::move(it));
        }
        if (!on_screen) ++stats.culled;
    };

    // The draws.
    for (auto& [node, g] : mesh_nodes) {
        if (auto* mi = dynamic_cast<const MeshInstance3D*>(node)) {
            if (!mi->mesh || mi->mesh->surface_count() == 0) continue;
            if (!(mi->layers & cam->cull_mask)) {
                ++stats.culled;
                continue;
            }
            const float dist = distance(cam_pos, g.origin);
            // The range includes its beginning and excludes its end, and a limit of 0 is off. A
            // detailed node ending at 50 and a simple one beginning at 50 thus swap at exactly 50,
            // with neither a gap nor both drawn.
            if ((mi->visibility_begin > 0 && dist < mi->visibility_begin) ||
                (mi->visibility_end > 0 && dist >= mi->visibility_end)) {
                ++stats.culled;
                continue;
            }
            Transform model = g;
            const Skeleton3D* sk = mi->skeleton();
            const bool skinned = sk && !mi->joint_bones().empty();
            Aabb local = mi->mesh->bounds();
            if (skinned) {
                // The bone matrices already lead into the skeleton's space, so the node's own
                // transform must not be applied on top; it served only for the range test above.
                model = sk->global_transform();
                // Bones may carry the surface anywhere: include every bone, with room for the flesh around
                // it.
                const Vec3 e = local.extents();
                const float pad = std::max({e.x, e.y, e.z}) * 0.5f;
                for (int b : mi->joint_bones()) {
                    const Vec3 p = sk->skeleton.global_pose(b).origin;
                    local.expand(p - Vec3{pad, pad, pad});
                    local.expand(p + Vec3{pad, pad, pad});
                }
            }
            // The margin is added after the transform and is therefore in world units, independent
            // of the node's scale.
            const Aabb world = local.transformed(model).grown(mi->extra_cull_margin);
            const bool on_screen = inside(planes, world);
            GpuMesh* gm = gpu_mesh(*mi->mesh, token);
            int slots = 0;
            // All surfaces of the node share one bone texture, so it is sized for the one that
            // uses the most slots.
            for (const GpuSurface& gs : gm->surfaces) slots = std::max(slots, gs.joint_slots);
            GpuSkin* skin = skinned ? skin_for(*mi, *sk, slots) : nullptr;
            for (size_t s = 0; s < gm->surfaces.size(); ++s) {
                Internal::Item it;
                it.gs = &gm->surfaces[s];
                if (it.gs->index_count == 0) continue;
                it.material = mi->active_material(s);
                it.model = model;
                it.layers = mi->layers;
                it.mesh_node = mi;
                // A surface without joint data is drawn unskinned even in a skinned node, though
                // still with the skeleton's transform.
                it.skin = it.gs->skinned ? skin : nullptr;
                pick_lod(*it.gs, model, world, it);
                it.triangles = static_cast<size_t>(it.index_count / 3);
                it.cast_shadow = mi->cast_shadow;
                it.distance = dot(world.center() - cam_pos, cam_fwd);
                it.bounds = world;
                it.instances = on_screen ? 1 : 0;  // off-screen items may still cast shadows
                items.push_back(std::move(it));
            }
            // Counted once a node, not once a surface.
            if (!on_screen) ++stats.culled;
        } else if (auto* pt = dynamic_cast<const CpuParticles3D*>(node)) {
            // One instanced draw of the living particles, placed in world space unless they move with the emitter.
            const MultiMesh* batch = &pt->batch();
            if (!batch->mesh || pt->alive_count() == 0) continue;
            if (!(pt->layers & cam->cull_mask)) {
                ++stats.culled;
                continue;
            }
            // Particles kept in world space already include the emitter's position, so applying
            // its transform would move them twice. Their bounds follow the same choice.
            const Transform model = pt->local_coords ? g : Transform{};
            const Aabb world = pt->local_coords ? pt->bounds().transformed(g) : pt->bounds();
            add_batch(*batch, pt->material_override, model, pt->layers, pt->cast_shadow, world);
        } else if (auto* mm = dynamic_cast<const MultiMeshInstance3D*>(node)) {
            const MultiMesh* batch = mm->multimesh.get();
            if (!batch || !batch->mesh || batch->drawn_count() == 0) continue;
            if (!(mm->layers & cam->cull_mask)) {
                ++stats.culled;
                continue;
            }
            const Aabb world = batch->bounds().transformed(g).grown(mm->extra_cull_margin);
            add_batch(*batch, mm->material_override, g, mm->layers, mm->cast_shadow, world);
        }
    }
}

namespace {

// Whether a box seen through `view_proj` covers a quarter of the picture or more (or
// reaches behind the eye).
bool covers_much(const Aabb& b, const Mat4& view_proj) {
    // The limits start inverted, at the opposite edges of the screen. A box wholly to the right,
    // from x = 2 to 3, leaves x0 at 1 and has x1 cut to 1, which gives zero width.
    float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
    for (int i = 0; i < 8; ++i) {
        const Vec4 c = view_proj * Vec4{i & 1 ? b.max.x : b.min.x, i & 2 ? b.max.y : b.min.y,
                                        i & 4 ? b.max.z : b.min.z, 1};
        // A corner at or behind the eye has no usable projection: dividing by its w would mirror
        // it or blow it up. Such a box counts as large.
        if (c.w <= 1e-4f) return true;
        const float x = c.x / c.w, y = c.y / c.w;
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
    // Clips the rectangle to the screen, which spans -1 to 1 on both axes and so has an area of 4;
    // an area of 1 is the quarter. A box from -0.5 to 0.5 both ways just reaches it.
    const float w = std::min(x1, 1.0f) - std::max(x0, -1.0f), h = std::min(y1, 1.0f) - std::max(y0, -1.0f);
    return w > 0 && h > 0 && w * h >= 1.0f;
}

}  // namespace

// Fills both lists with pointers into items, so items must not be added or removed between this
// call and the last pass that reads the lists.
void Renderer3D::Internal::sort_items(const Frame& fr) {
    opaque.clear();
    transparent.clear();
    const Mat4 view_proj = fr.proj * fr.view;
    for (Item& it : items) {
        if (it.instances == 0) continue;
        // An item without a material counts as opaque, so each entry of the transparent list has
        // one and the second comparison can read its priority without a null test.
        const bool see_through = it.material && it.material->transparent();
        it.backdrop = !see_through && covers_much(it.bounds, view_proj);
        (see_through ? transparent : opaque).push_back(&it);
    }
    // The backdrops first (the lawn, a stand in front of the camera): the main pass hands
    // them to the GPU on their own, which a software one then draws while the rest are sent.
    // Ties keep the order of the tree (items are stored in it), without the buffer a stable sort takes.
    std::sort(opaque.begin(), opaque.end(), [](const auto* a, const auto* b) {
        if (a->backdrop != b->backdrop) return a->backdrop;
        // Grouping by material keeps draws with the same state together; the order between
        // materials is merely that of their addresses. Within one material the nearest goes first,
        // so the depth test can reject what lies behind it before shading.
        if (a->material != b->material) return a->material < b->material;
        if (a->distance != b->distance) return a->distance < b->distance;
        return a < b;
    });
    std::sort(transparent.begin(), transparent.end(), [](const auto* a, const auto* b) {
        // Priority outranks depth: a surface of priority 1 is drawn after one of priority 0 even
        // when it is farther away. At equal priority the farthest goes first, since blending needs
        // what lies behind to be in the picture already.
        const int pa = a->material->render_priority, pb = b->material->render_priority;
        if (pa != pb) return pa < pb;
        if (a->distance != b->distance) return a->distance > b->distance;
        return a < b;
    });
}

}  // namespace zarvo
