// The renderer's shadows: the depth atlas of the shadowed light, its splits (each a square
// of the atlas over a slice of the view, snapped to whole texels) and the depth pass of the
// casters whose texels a visible surface can read.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/render/renderer3d_internal.h"

namespace zarvo {

using namespace gpu;
using namespace render_detail;

namespace {

// A half-space: n · p + d >= 0.
struct HalfSpace {
    Vec3 n;
    float d;
};

// The box, in the frame `to`, of the convex region inside every half-space (empty when
// there is none): its corners are where three of the planes meet. The test keeps a small
// tolerance, so the box errs on the large side.
template <size_t N>
Aabb region_box(const std::array<HalfSpace, N>& hs, const Transform& to) {
    Aabb box;
    for (size_t i = 0; i < N; ++i)
        for (size_t j = i + 1; j < N; ++j)
            for (size_t k = j + 1; k < N; ++k) {
                const Vec3 a = hs[i].n, b = hs[j].n, c = hs[k].n;
                const Vec3 bc = cross(b, c), ca = cross(c, a), ab = cross(a, b);
                const double det = static_cast<double>(dot(a, bc));
                if (std::abs(det) < 1e-9) continue;
                const Vec3 p = (bc * -hs[i].d + ca * -hs[j].d + ab * -hs[k].d) * static_cast<float>(1.0 / det);
                bool in = true;
                for (const HalfSpace& h : hs)
                    if (dot(h.n, p) + h.d < -1e-3f * (1.0f + length(p))) {
                        in = false;
                        break;
                    }
                if (in) box.expand(to.xform(p));
            }
    return box;
}

}  // namespace

void Renderer3D::Internal::ensure_shadow_target(int w, int h, bool sixteen) {
    if (shadow_fbo && w == shadow_w && h == shadow_h && sixteen == shadow_16) return;
    if (!shadow_fbo) {
        glGenFramebuffers(1, &shadow_fbo);
        glGenTextures(1, &shadow_tex);
    }
    bind_for_upload(shadow_tex);
    if (sixteen)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT,
                     nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_tex, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    shadow_w = w;
    shadow_h = h;
    shadow_16 = sixteen;
}

void Renderer3D::Internal::setup_shadow(const Frame& fr, const ViewportSettings& vp, int atlas_side) {
    const Camera3D* cam = fr.cam;
    const Transform& cam_t = fr.cam_t;
    const Vec3 cam_pos = fr.cam_pos;
    const Vec3 cam_fwd = fr.cam_fwd;
    const float tan_half = fr.tan_half;
    const int width = fr.width, height = fr.height;
    // The first light that asks for shadows.
    Internal::Shadow& sh = shadow;
    sh = Internal::Shadow{};
    for (size_t i = 0; i < lights.size(); ++i)
        if (lights[i].light->shadow_enabled) {
            sh.on = true;
            sh.light = static_cast<int>(i);
            break;
        }
    if (sh.on) {
        const DirectionalLight3D& L = *lights[sh.light].light;
        const Vec3 dir = lights[sh.light].dir;
        sh.splits = std::clamp(L.shadow_splits, 1, 2);
        // The splits share the atlas side by side: each a square of atlas / splits.
        const int atlas = atlas_side;
        if (atlas < vp.shadow_atlas_size && atlas_logged != vp.shadow_atlas_size) {
            std::fprintf(stderr, "shadow atlas of %d held to %d, the GPU's largest texture\n",
                         vp.shadow_atlas_size, atlas);
            atlas_logged = vp.shadow_atlas_size;
        }
        const int size = atlas / sh.splits;
        sh.atlas = atlas;
        sh.tile_size = size;
        const float max_d =
            std::clamp(L.shadow_max_distance, cam->near + 0.1f, std::max(cam->far, cam->near + 0.2f));
        const float mid = max_d * clampf(L.shadow_split, 0.02f, 0.98f);
        const float bounds[3] = {cam->near, sh.splits == 2 ? mid : max_d, max_d};
        sh.opacity = clampf(L.shadow_opacity, 0, 1);
        sh.blur = std::max(L.shadow_blur, 0.0f);
        sh.bias = std::max(L.shadow_bias, 0.0f);
        sh.texel = {1.0f / static_cast<float>(size * sh.splits), 1.0f / static_cast<float>(size)};
        const float tan_y = tan_half;
        const float aspect = static_cast<float>(width) / static_cast<float>(height);
        const Vec3 right = normalized(cam_t.basis.x), up = normalized(cam_t.basis.y);
        const Basis lb = Basis::looking_at(dir);
        // Only the lit surfaces drawn this frame read the map, each within its bounds.
        Aabb receivers;
        for (const Internal::Item& it : items) {
            if (it.instances == 0 || !(L.cull_mask & it.layers) || !drawable(it.material.get()) ||
                (material_flags(it.material.get()) & F_UNSHADED))
                continue;
            receivers.expand(it.bounds.min);
            receivers.expand(it.bounds.max);
        }
        for (int s = 0; s < sh.splits; ++s) {
            sh.far[s] = bounds[s + 1];
            Vec3 corners[8];
            int k = 0;
            for (float d : {bounds[s], bounds[s + 1]})
                for (float sy : {-1.0f, 1.0f})
                    for (float sx : {-1.0f, 1.0f})
                        corners[k++] =
                            cam_pos + cam_fwd * d + right * (sx * tan_y * aspect * d) + up * (sy * tan_y * d);
            Vec3 center;
            for (const Vec3& c : corners) center += c * 0.125f;
            float r = 0;
            for (const Vec3& c : corners) r = std::max(r, distance(c, center));
            r = std::ceil(r * 16.0f) / 16.0f;
            // Snap the centre to whole texels so that the map does not shimmer as the camera moves.
            const float texel_world = 2 * r / static_cast<float>(size);
            const float cx = dot(center, lb.x), cy = dot(center, lb.y);
            center += lb.x * (std::floor(cx / texel_world) * texel_world - cx) +
                      lb.y * (std::floor(cy / texel_world) * texel_world - cy);
            const float back = 100.0f;
            const Transform light_t{lb, center - dir * (r + back)};
            sh.light_view[s] = light_t.inverse();
            sh.light_box[s] = {{-r, -r, -(2 * r + back)}, {r, r, 0}};
            const Mat4 lp = Mat4::orthographic(-r, r, -r, r, 0, 2 * r + back);
            sh.view_proj[s] = lp * Mat4::from(sh.light_view[s]);
            Mat4 bias;
            const float n = static_cast<float>(sh.splits);
            bias.m[0] = 0.5f / n;
            bias.m[5] = 0.5f;
            bias.m[10] = 0.5f;
            bias.m[12] = (static_cast<float>(s) + 0.5f) / n;
            bias.m[13] = 0.5f;
            bias.m[14] = 0.5f;
            sh.sample[s] = bias * sh.view_proj[s];
            sh.tile[s] = {static_cast<float>(s) / n + sh.texel.x, sh.texel.y,
                          static_cast<float>(s + 1) / n - sh.texel.x, 1 - sh.texel.y};
            sh.reach_min[s] = {-r, -r};
            sh.reach_max[s] = {r, r};
            if (!cam->orthographic) {
                // The corners are those of the view between the split's depths. A sample
                // moves off its surface by up to 2.5 biases (times the split's number) and
                // reads a texel and a half around its taps; three texels more for rounding.
                // The samples lie in the part of the slice that holds receivers: the slice
                // (between the split's depths, inside the view's sides) cut by their box.
                const float tx = tan_y * aspect;
                const std::array<HalfSpace, 12> cut = {{
                    {cam_fwd, -dot(cam_fwd, cam_pos) - bounds[s]},
                    {-cam_fwd, dot(cam_fwd, cam_pos) + bounds[s + 1]},
                    {cam_fwd * tx - right, -dot(cam_fwd * tx - right, cam_pos)},
                    {cam_fwd * tx + right, -dot(cam_fwd * tx + right, cam_pos)},
                    {cam_fwd * tan_y - up, -dot(cam_fwd * tan_y - up, cam_pos)},
                    {cam_fwd * tan_y + up, -dot(cam_fwd * tan_y + up, cam_pos)},
                    {{1, 0, 0}, -receivers.min.x},
                    {{-1, 0, 0}, receivers.max.x},
                    {{0, 1, 0}, -receivers.min.y},
                    {{0, -1, 0}, receivers.max.y},
                    {{0, 0, 1}, -receivers.min.z},
                    {{0, 0, -1}, receivers.max.z},
                }};
                const Aabb slice = receivers.empty() ? Aabb{} : region_box(cut, sh.light_view[s]);
                const float margin = sh.bias * 2.5f * static_cast<float>(s + 1) +
                                     (0.5f + sh.blur * 0.75f + 1.5f + 3.0f) * texel_world;
                if (slice.empty()) {
                    // Nothing drawn lies in the slice: no caster's texels are read.
                    sh.reach_min[s] = {1e30f, 1e30f};
                    sh.reach_max[s] = {-1e30f, -1e30f};
                } else {
                    sh.reach_min[s] = {std::max(slice.min.x - margin, -r), std::max(slice.min.y - margin, -r)};
                    sh.reach_max[s] = {std::min(slice.max.x + margin, r), std::min(slice.max.y + margin, r)};
                }
            }
        }
    }
}

void Renderer3D::Internal::shadow_pass(const Frame& fr, bool sixteen_bits, RenderStats& stats) {
    const Shadow& sh = shadow;
    if (sh.on) {
        const DirectionalLight3D& L = *lights[sh.light].light;
        ensure_shadow_target(sh.tile_size * sh.splits, sh.tile_size, sixteen_bits);
        glBindFramebuffer(GL_FRAMEBUFFER, shadow_fbo);
        glViewport(0, 0, shadow_w, shadow_h);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        for (int s = 0; s < sh.splits; ++s) {
            glViewport(s * sh.tile_size, 0, sh.tile_size, sh.tile_size);
            const Mat4 lv = Mat4::from(sh.light_view[s]);
            const Mat4 lp = sh.view_proj[s] * Mat4::from(sh.light_view[s].inverse());
            for (const Internal::Item& it : items) {
                if (!it.cast_shadow || !(it.layers & L.cull_mask)) continue;
                if (it.material && (it.material->transparent() || !drawable(it.material.get()))) continue;
                const Aabb lb = it.bounds.transformed(sh.light_view[s]);
                const Aabb& box = sh.light_box[s];
                if (lb.max.x < sh.reach_min[s].x || lb.min.x > sh.reach_max[s].x || lb.max.y < sh.reach_min[s].y ||
                    lb.min.y > sh.reach_max[s].y || lb.min.z > box.max.z)
                    continue;
                if (draw_depth(it, lv, lp, fr)) ++stats.shadow_draw_calls;
            }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

}  // namespace zarvo
