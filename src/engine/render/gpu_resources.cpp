#include "engine/render/gpu_resources.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zarvo::gpu {

namespace {
constexpr int MORPH_ROW = 2048;  // texels a row of a morph texture (the scene shader agrees)

// sRGB bytes to linear light, and linear light (in 1/4095 steps) back to the nearest byte.
struct SrgbTables {
    float to_linear[256];
    uint8_t to_srgb[4096];
    SrgbTables() {
        for (int i = 0; i < 256; ++i) to_linear[i] = srgb_to_linear(float(i) / 255.0f);
        for (int i = 0; i < 4096; ++i) {
            const float l = float(i) / 4095.0f;
            const float e = l <= 0.0031308f ? l * 12.92f : 1.055f * std::pow(l, 1.0f / 2.4f) - 0.055f;
            to_srgb[i] = uint8_t(std::lround(std::clamp(e, 0.0f, 1.0f) * 255.0f));
        }
    }
};

// The next level of a mipmap chain: each texel the mean of its 2 x 2 block (the last row or
// column of an odd size folded into its neighbour's block), colour averaged in linear light
// for an sRGB texture and alpha as it is, as the GL's own mipmap generation filters.
void next_level(const std::vector<uint8_t>& src, int w, int h, int channels, bool srgb, std::vector<uint8_t>& dst,
                int& dw, int& dh) {
    static const SrgbTables tables;
    dw = std::max(1, w / 2);
    dh = std::max(1, h / 2);
    dst.resize(size_t(dw) * size_t(dh) * size_t(channels));
    for (int y = 0; y < dh; ++y) {
        const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
        for (int x = 0; x < dw; ++x) {
            const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
            const uint8_t* p[4] = {&src[(size_t(y0) * size_t(w) + size_t(x0)) * size_t(channels)],
                                   &src[(size_t(y0) * size_t(w) + size_t(x1)) * size_t(channels)],
                                   &src[(size_t(y1) * size_t(w) + size_t(x0)) * size_t(channels)],
                                   &src[(size_t(y1) * size_t(w) + size_t(x1)) * size_t(channels)]};
            uint8_t* out = &dst[(size_t(y) * size_t(dw) + size_t(x)) * size_t(channels)];
            for (int c = 0; c < channels; ++c) {
                if (srgb && c < 3) {
                    const float l = 0.25f * (tables.to_linear[p[0][c]] + tables.to_linear[p[1][c]] +
                                             tables.to_linear[p[2][c]] + tables.to_linear[p[3][c]]);
                    out[c] = tables.to_srgb[std::lround(l * 4095.0f)];
                } else {
                    out[c] = uint8_t((p[0][c] + p[1][c] + p[2][c] + p[3][c] + 2) / 4);
                }
            }
        }
    }
}

// Uploads the levels below level 0 of the bound texture, made on the CPU: on a software GL
// the driver's own mipmap generation draws each level and waits for its raster threads,
// tens of milliseconds a texture on a busy machine, where this takes a few.
void upload_mipmaps(const Image& img, GLint internal, GLenum format, bool srgb) {
    const int channels = img.channels();
    std::vector<uint8_t> a, b;
    const std::vector<uint8_t>* src = &img.data();
    int w = img.width(), h = img.height();
    for (int level = 1; w > 1 || h > 1; ++level) {
        int dw = 0, dh = 0;
        next_level(*src, w, h, channels, srgb, a, dw, dh);
        glTexImage2D(GL_TEXTURE_2D, level, internal, dw, dh, 0, format, GL_UNSIGNED_BYTE, a.data());
        std::swap(a, b);
        src = &b;
        w = dw;
        h = dh;
    }
}
}  // namespace

// Uploads bind on a unit of their own, so that they never replace a texture bound for a draw.
void bind_for_upload(GLuint tex) {
    glActiveTexture(GL_TEXTURE4);
    glBindTexture(GL_TEXTURE_2D, tex);
}

void bind_surface_attribs(const GpuSurface& g) {
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.off_normal));
    if (g.has_uv) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.off_uv));
    }
    if (g.has_color) {
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.off_color));
    }
    if (g.skinned) {
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.off_joints));
        glEnableVertexAttribArray(5);
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<void*>(g.off_weights));
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
}

static GpuSurface upload_surface(const MeshSurface& s) {
    GpuSurface g;
    const size_t n = s.vertex_count();
    g.vertex_count = static_cast<int>(n);
    g.has_uv = s.uvs.size() == n;
    g.has_color = s.colors.size() == n;
    g.skinned = s.joints.size() == n && s.weights.size() == n;
    std::vector<float> data(n * 3);
    for (size_t i = 0; i < n; ++i) {
        data[3 * i] = s.positions[i].x;
        data[3 * i + 1] = s.positions[i].y;
        data[3 * i + 2] = s.positions[i].z;
    }
    auto push3 = [&](const std::vector<Vec3>& v) {
        for (size_t i = 0; i < n; ++i) {
            const Vec3 x = i < v.size() ? v[i] : Vec3{0, 1, 0};
            data.insert(data.end(), {x.x, x.y, x.z});
        }
    };
    g.off_normal = data.size() * 4;
    push3(s.normals);
    if (g.has_uv) {
        g.off_uv = data.size() * 4;
        for (const Vec2f& v : s.uvs) data.insert(data.end(), {v.x, v.y});
    }
    if (g.has_color) {
        g.off_color = data.size() * 4;
        for (const Color& c : s.colors) data.insert(data.end(), {c.r, c.g, c.b, c.a});
    }
    if (g.skinned) {
        g.off_joints = data.size() * 4;
        // Joints past the last bone slot read the slot after it, which holds the identity.
        for (const auto& j : s.joints) {
            for (int k = 0; k < 4; ++k) {
                const int slot = std::min<int>(j[k], MAX_SKIN_JOINTS);
                data.push_back(static_cast<float>(slot));
                g.joint_slots = std::max(g.joint_slots, slot + 1);
            }
        }
        g.off_weights = data.size() * 4;
        for (const Vec4& w : s.weights) data.insert(data.end(), {w.x, w.y, w.z, w.w});
    }
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * 4), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    size_t total = s.indices.size();
    for (const MeshLod& lod : s.lods) total += lod.indices.size();
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(total * 4), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(s.indices.size() * 4), s.indices.data());
    g.index_count = static_cast<GLsizei>(s.indices.size());
    size_t next = s.indices.size();
    for (const MeshLod& lod : s.lods) {
        if (lod.indices.empty()) continue;
        glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLintptr>(next * 4),
                        static_cast<GLsizeiptr>(lod.indices.size() * 4), lod.indices.data());
        g.lods.push_back({lod.error, static_cast<GLsizei>(next), static_cast<GLsizei>(lod.indices.size())});
        next += lod.indices.size();
    }
    std::sort(g.lods.begin(), g.lods.end(), [](const GpuLod& a, const GpuLod& b) { return a.error < b.error; });
    bind_surface_attribs(g);
    glBindVertexArray(0);

    g.morph_count = std::min(static_cast<int>(s.morphs.size()), MAX_MORPH_TARGETS);
    if (g.morph_count > 0 && n > 0) {
        // The offsets must fit one texture: keep as many targets as its rows allow.
        GLint max_size = 2048;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
        const size_t per_target_rows = (n * 2 + MORPH_ROW - 1) / MORPH_ROW;
        const int fit = static_cast<int>(static_cast<size_t>(std::max(max_size, 1)) /
                                         std::max<size_t>(per_target_rows, 1));
        if (fit < g.morph_count) {
            std::fprintf(stderr, "a surface of %zu vertices keeps %d of its %d morph targets\n", n, fit,
                         g.morph_count);
            g.morph_count = fit;
        }
    }
    if (g.morph_count > 0 && n > 0) {
        // Two texels per vertex and target: position offset, normal offset.
        const size_t texels = static_cast<size_t>(g.morph_count) * n * 2;
        const size_t rows = (texels + MORPH_ROW - 1) / MORPH_ROW;
        std::vector<float> m(rows * MORPH_ROW * 4, 0.0f);
        for (int t = 0; t < g.morph_count; ++t)
            for (size_t v = 0; v < n; ++v) {
                const size_t at = (static_cast<size_t>(t) * n + v) * 2 * 4;
                const Vec3 p = s.morphs[t].positions[v];
                const Vec3 q = v < s.morphs[t].normals.size() ? s.morphs[t].normals[v] : Vec3{};
                m[at] = p.x, m[at + 1] = p.y, m[at + 2] = p.z;
                m[at + 4] = q.x, m[at + 5] = q.y, m[at + 6] = q.z;
            }
        glGenTextures(1, &g.morph_tex);
        bind_for_upload(g.morph_tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, MORPH_ROW, static_cast<GLsizei>(rows), 0, GL_RGBA,
                     GL_FLOAT, m.data());
    }
    return g;
}

// The GPU copy of a CPU object, when `renderer` made it.
bool ours(const std::shared_ptr<GpuResource>& g, const std::shared_ptr<const void>& renderer) {
    return g && g->owned_by(renderer);
}

// Whether a surface can be uploaded as it is: every index names a vertex and every morph
// target has an offset per vertex (an edit not followed by Mesh::changed() may break both).
static bool safe_to_upload(const MeshSurface& s) {
    const size_t n = s.vertex_count();
    for (const MorphTarget& t : s.morphs)
        if (t.positions.size() != n) return false;
    auto sound = [n](const std::vector<uint32_t>& list) {
        if (list.size() % 3) return false;
        for (uint32_t i : list)
            if (i >= n) return false;
        return true;
    };
    if (!sound(s.indices)) return false;
    for (const MeshLod& lod : s.lods)
        if (!sound(lod.indices)) return false;
    return true;
}

GpuMesh* gpu_mesh(const Mesh& mesh, const std::shared_ptr<const void>& renderer) {
    if (!ours(mesh.gpu, renderer) || mesh.gpu_revision != mesh.revision()) {
        auto g = std::make_shared<GpuMesh>();
        g->owner = renderer;
        for (const MeshSurface& s : mesh.surfaces()) {
            if (safe_to_upload(s)) {
                g->surfaces.push_back(upload_surface(s));
                continue;
            }
            MeshSurface sound = s;
            sound.sanitize();
            g->surfaces.push_back(upload_surface(sound));
        }
        mesh.gpu = g;
        mesh.gpu_revision = mesh.revision();
    }
    return static_cast<GpuMesh*>(mesh.gpu.get());
}

// `linear_light`: colour textures are stored as sRGB, so that sampling decodes them.
void upload_texture(const Texture& t, float max_aniso, bool linear_light, const std::shared_ptr<const void>& renderer) {
    const bool srgb = linear_light && t.color;
    const uint64_t settings = (t.mipmaps ? 1 : 0) | (t.linear ? 2 : 0) | (t.repeat ? 4 : 0) | (srgb ? 256 : 0) |
                              (static_cast<uint64_t>(std::clamp(t.anisotropy, 1.0f, 16.0f)) << 3);
    if (!ours(t.gpu, renderer)) t.gpu.reset();
    // A change of encoding needs the texels again.
    const bool fresh = !t.gpu || t.gpu_revision != t.revision() || ((t.gpu_settings ^ settings) & 256);
    if (!fresh && t.gpu_settings == settings) return;
    if (!t.gpu) {
        auto g = std::make_shared<GpuTexture>();
        g->owner = renderer;
        glGenTextures(1, &g->id);
        t.gpu = g;
    }
    bind_for_upload(static_cast<GpuTexture*>(t.gpu.get())->id);
    const Image& img = t.image();
    if (fresh) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (img.empty()) {
            const uint8_t white[4] = {255, 255, 255, 255};
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
        } else {
            const bool grey = img.format() == ImageFormat::L8;
            const GLint internal = grey ? GL_R8 : srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
            const GLenum format = grey ? GL_RED : GL_RGBA;
            glTexImage2D(GL_TEXTURE_2D, 0, internal, img.width(), img.height(), 0, format, GL_UNSIGNED_BYTE,
                         img.data().data());
            if (grey) {
                // Single-channel images read as grey, opaque.
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_RED);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_RED);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
            }
            if (t.mipmaps) upload_mipmaps(img, internal, format, srgb && !grey);
        }
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    }
    const GLint mag = t.linear ? GL_LINEAR : GL_NEAREST;
    const GLint min = t.mipmaps ? (t.linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    const GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    // Anisotropic filtering only goes with filtered, mipmapped textures.
    if (max_aniso > 1.0f)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                        t.linear && t.mipmaps ? std::clamp(t.anisotropy, 1.0f, max_aniso) : 1.0f);
    t.gpu_revision = t.revision();
    t.gpu_settings = settings;
}

// Colours as the game writes them are sRGB; a renderer that lights in linear light decodes them.
float srgb_to_linear(float c) {
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
Color decoded(Color c, bool linear_light) {
    if (!linear_light) return c;
    return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b), c.a};
}


}  // namespace zarvo::gpu
