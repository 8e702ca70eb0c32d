/*
 * Turns the bytes of a glTF model into a ModelData and answers later questions about it: finding
 * nodes, building a skeleton, sampling a channel. load_gltf lets tinygltf parse the bytes with the
 * callbacks below, then copies nodes, meshes, skins, images, materials and animations in that
 * order. Vertex, matrix and key data all pass through one Reader, which checks accessors, converts
 * them to doubles and shares one size budget and one warning list across the model. A parse
 * failure leaves the result without a model, while a bad primitive, attribute or channel costs
 * only itself and a warning or nothing. Each list keeps the file's order and length, so indices
 * taken from the file stay valid.
 */
#include "engine/render/gltf_loader.h"

#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace zarvo {

namespace {

// Decodes an embedded image with our own decoder; a broken image leaves the texture
// out instead of failing the whole model.
bool decode_image(tinygltf::Image* image, const int, std::string*, std::string* warn, int, int,
                  const unsigned char* bytes, int size, void*) {
    // A negative size is clamped to 0 before the cast, because it would otherwise turn into a huge
    // size_t.
    Image decoded;
    if (!decoded.load(bytes, static_cast<size_t>(std::max(size, 0)))) {
        if (warn) *warn += "an embedded image could not be decoded\n";
        return true;
    }
    // Four 8-bit channels whatever the source held: load_gltf later accepts an image only when
    // component is 4 and the data is width * height * 4 bytes long.
    const Image rgba = decoded.converted(ImageFormat::RGBA8);
    image->width = rgba.width();
    image->height = rgba.height();
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    image->image = rgba.data();
    return true;
}

// No file is ever read on the model's behalf: buffers and images must be embedded.
bool refuse_exists(const std::string&, void*) {
    return false;
}
std::string keep_path(const std::string& p, void*) {
    return p;
}
bool refuse_read(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
    if (err) *err += "external file refused: " + path + "\n";
    return false;
}
bool refuse_write(std::string*, const std::string&, const std::vector<unsigned char>&, void*) {
    return false;
}

// Values are copied out with memcpy because p may sit at any byte offset. Normalized integers map
// to 0..1 or -1..1: an unsigned byte 255 gives 1.0, and a signed byte -128 gives about -1.008,
// which the clamp brings back to -1. A float that is NaN or infinite becomes 0, so later code
// starts from finite numbers. Unsigned ints ignore the normalized flag and fit a double exactly.
double component(const uint8_t* p, int type, bool normalized) {
    switch (type) {
        case TINYGLTF_COMPONENT_TYPE_FLOAT: {
            float f;
            std::memcpy(&f, p, 4);
            return std::isfinite(f) ? f : 0.0;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
            return normalized ? p[0] / 255.0 : p[0];
        case TINYGLTF_COMPONENT_TYPE_BYTE: {
            const auto v = static_cast<int8_t>(p[0]);
            return normalized ? std::max(v / 127.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? v / 65535.0 : v;
        }
        case TINYGLTF_COMPONENT_TYPE_SHORT: {
            int16_t v;
            std::memcpy(&v, p, 2);
            return normalized ? std::max(v / 32767.0, -1.0) : v;
        }
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        default:
            return 0.0;
    }
}

// Checked access to the accessors of one parsed model. It holds references to the model and to the
// warning list, so both must outlive it. One instance has to serve the whole load, since the
// budget lives in it and is never refilled.
class Reader {
  public:
    Reader(const tinygltf::Model& m, std::vector<std::string>& warnings) : m_(m), warnings_(warnings) {}

    // Reads an accessor as `count × comps` values, each component converted to double.
    // Any out-of-range view or buffer gives false and no data.
    bool read(int index, std::vector<double>& out, int& comps, size_t& count) {
        // Callers look at out, comps and count only after a true return, and then still compare
        // comps with the shape they need.
        out.clear();
        comps = 0;
        count = 0;
        if (index < 0 || index >= static_cast<int>(m_.accessors.size()))
            return fail("accessor index out of range");
        const tinygltf::Accessor& a = m_.accessors[index];
        comps = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type));
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(a.componentType));
        if (comps <= 0 || csize <= 0) return fail("accessor of unknown type");
        count = a.count;
        // Every read counts against one budget for the whole model, so that neither a huge
        // count nor many primitives reading the same accessor can take memory without bound.
        if (count > budget_ / static_cast<size_t>(comps)) return fail("model data beyond the size limit");
        const size_t sparse_count = a.sparse.isSparse ? static_cast<size_t>(std::max(a.sparse.count, 0)) : 0;
        // Sparse entries replace elements of the accessor, so there can't be more of them than
        // elements. This also bounds the two temporary arrays below by what the budget has already
        // allowed.
        if (a.sparse.isSparse && (a.sparse.count < 0 || sparse_count > count))
            return fail("broken sparse accessor");
        // The budget is spent before the data is read, so an accessor that fails later has still
        // used its share.
        budget_ -= count * comps;
        // Zeros are the starting values: an accessor without a buffer view keeps them, apart from
        // the elements its sparse part overwrites.
        out.assign(count * comps, 0.0);
        if (a.bufferView >= 0 && !read_view(a.bufferView, a.byteOffset, a.componentType, a.normalized, comps,
                                            csize, count, out.data()))
            return false;
        if (a.sparse.isSparse) {
            const auto& sp = a.sparse;
            // Indices are read as doubles like everything else, which loses nothing as a double
            // holds any 32-bit integer exactly.
            std::vector<double> idx(sparse_count), val(sparse_count * comps);
            const int isize =
                tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(sp.indices.componentType));
            if (isize <= 0 ||
                !read_view(sp.indices.bufferView, sp.indices.byteOffset, sp.indices.componentType, false, 1,
                           isize, idx.size(), idx.data()) ||
                !read_view(sp.values.bufferView, sp.values.byteOffset, a.componentType, a.normalized, comps,
                           csize, idx.size(), val.data()))
                return fail("broken sparse accessor");
            for (size_t i = 0; i < idx.size(); ++i) {
                const size_t at = static_cast<size_t>(idx[i]);
                // An index past the end is skipped alone and the other replacements still apply.
                // For a VEC3, index 3 overwrites out[9] to out[11].
                if (at >= count) continue;
                std::copy(val.begin() + static_cast<long>(i * comps),
                          val.begin() + static_cast<long>((i + 1) * comps),
                          out.begin() + static_cast<long>(at * comps));
            }
        }
        return true;
    }

    // Writes out only after the whole read succeeded, so a failed optional attribute leaves the
    // caller's vector as it was. A failing read adds its own warning first and this one after it.
    bool vec3s(int index, std::vector<Vec3>& out) {
        std::vector<double> v;
        int c;
        size_t n;
        if (!read(index, v, c, n) || c != 3) return fail("expected a VEC3 accessor");
        out.resize(n);
        for (size_t i = 0; i < n; ++i)
            out[i] = {static_cast<float>(v[3 * i]), static_cast<float>(v[3 * i + 1]),
                      static_cast<float>(v[3 * i + 2])};
        return true;
    }

    // Always returns false, so a check can record its reason and leave in one statement. read_clip
    // calls it just for the warning.
    bool fail(const char* what) {
        warnings_.emplace_back(what);
        return false;
    }

  private:
    bool read_view(int view, size_t offset, int ctype, bool normalized, int comps, int csize, size_t count,
                   double* out) {
        if (view < 0 || view >= static_cast<int>(m_.bufferViews.size()))
            return fail("buffer view out of range");
        const tinygltf::BufferView& bv = m_.bufferViews[view];
        if (bv.buffer < 0 || bv.buffer >= static_cast<int>(m_.buffers.size()))
            return fail("buffer out of range");
        const std::vector<unsigned char>& data = m_.buffers[bv.buffer].data;
        const size_t elem = static_cast<size_t>(comps) * csize;
        // A stride of 0 means tightly packed elements. Otherwise attributes may be interleaved and
        // the stride is the distance between the starts of two neighbours.
        const size_t stride = bv.byteStride ? bv.byteStride : elem;
        // Leaving here on an empty read keeps count - 1 below from wrapping around.
        if (count == 0) return true;
        if (stride < elem) return fail("buffer view stride smaller than its element");
        const size_t end = offset + stride * (count - 1) + elem;
        if (bv.byteOffset > data.size() || bv.byteLength > data.size() - bv.byteOffset || end > bv.byteLength)
            return fail("accessor reaches past its buffer");
        // Element i, component c sits at i * stride + c * csize from here: with floats and a
        // stride of 32, the second component of element 2 is at byte 64 + 4 = 68.
        const uint8_t* base = data.data() + bv.byteOffset + offset;
        for (size_t i = 0; i < count; ++i)
            for (int c = 0; c < comps; ++c)
                out[i * comps + c] = component(base + i * stride + c * csize, ctype, normalized);
        return true;
    }

    const tinygltf::Model& m_;
    std::vector<std::string>& warnings_;
    size_t budget_ = size_t{1} << 24;  // values (a few hundred thousand vertices with every attribute)
};

// The 16 values are column by column: three axes, then the translation at 12 to 14. The fourth
// value of each column is ignored, so the matrix is taken to be affine.
Transform from_matrix(const double* m) {
    Transform t;
    t.basis.x = {static_cast<float>(m[0]), static_cast<float>(m[1]), static_cast<float>(m[2])};
    t.basis.y = {static_cast<float>(m[4]), static_cast<float>(m[5]), static_cast<float>(m[6])};
    t.basis.z = {static_cast<float>(m[8]), static_cast<float>(m[9]), static_cast<float>(m[10])};
    t.origin = {static_cast<float>(m[12]), static_cast<float>(m[13]), static_cast<float>(m[14])};
    return t;
}

// Appends one surface to out, or nothing if the primitive isn't usable. Positions and, where
// given, indices are required; the other attributes are left empty when they can't be read or have
// the wrong number of components. out.morph_names must already be filled, as targets take their
// names from it.
void read_primitive(const tinygltf::Model& m, const tinygltf::Primitive& prim, Reader& r, ModelMesh& out,
                    std::vector<std::string>& warnings) {
    // A mode of -1 is treated like a triangle list.
    if (prim.mode != -1 && prim.mode != TINYGLTF_MODE_TRIANGLES) {
        warnings.emplace_back("a primitive that is not a triangle list was skipped");
        return;
    }
    // Gives the accessor index, or -1 for an absent attribute, which Reader::read would reject
    // with a warning. Optional attributes are therefore tested first, so that their absence stays
    // silent.
    auto attr = [&](const char* name) {
        const auto it = prim.attributes.find(name);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    MeshSurface s;
    if (!r.vec3s(attr("POSITION"), s.positions)) return;
    const size_t n = s.positions.size();
    std::vector<double> v;
    int c;
    size_t count;
    if (attr("NORMAL") >= 0) r.vec3s(attr("NORMAL"), s.normals);
    if (attr("TEXCOORD_0") >= 0 && r.read(attr("TEXCOORD_0"), v, c, count) && c == 2) {
        s.uvs.resize(count);
        for (size_t i = 0; i < count; ++i)
            s.uvs[i] = {static_cast<float>(v[2 * i]), static_cast<float>(v[2 * i + 1])};
    }
    // Colours may come with three or four components; without a fourth, alpha is 1.
    if (attr("COLOR_0") >= 0 && r.read(attr("COLOR_0"), v, c, count) && (c == 3 || c == 4)) {
        s.colors.resize(count);
        for (size_t i = 0; i < count; ++i)
            s.colors[i] = {static_cast<float>(v[c * i]), static_cast<float>(v[c * i + 1]),
                           static_cast<float>(v[c * i + 2]),
                           c == 4 ? static_cast<float>(v[c * i + 3]) : 1.0f};
    }
    // Joints and weights are useful only as a pair of equal length, so if either fails both stay
    // empty.
    if (attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0) {
        std::vector<double> w;
        int cw;
        size_t nw;
        if (r.read(attr("JOINTS_0"), v, c, count) && c == 4 && r.read(attr("WEIGHTS_0"), w, cw, nw) &&
            cw == 4 && nw == count) {
            s.joints.resize(count);
            s.weights.resize(count);
            for (size_t i = 0; i < count; ++i) {
                // These numbers index the skin's slots, not nodes or bones. The clamp keeps the
                // cast to 16 bits within range.
                for (int k = 0; k < 4; ++k)
                    s.joints[i][k] = static_cast<uint16_t>(std::clamp(v[4 * i + k], 0.0, 65535.0));
                Vec4 wt{static_cast<float>(w[4 * i]), static_cast<float>(w[4 * i + 1]),
                        static_cast<float>(w[4 * i + 2]), static_cast<float>(w[4 * i + 3])};
                const float sum = wt.x + wt.y + wt.z + wt.w;
                // Weights are scaled to add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0).
                // With a sum of zero or less the vertex follows its first joint entirely, which
                // avoids dividing by zero.
                s.weights[i] = sum > 0 ? wt * (1.0f / sum) : Vec4{1, 0, 0, 0};
            }
        }
    }
    if (prim.indices >= 0) {
        // Unreadable indices drop the primitive. Falling back to the unindexed case would connect
        // the wrong vertices.
        if (!r.read(prim.indices, v, c, count) || c != 1) return;
        s.indices.resize(count);
        for (size_t i = 0; i < count; ++i)
            s.indices[i] =
                static_cast<uint32_t>(std::clamp(v[i], 0.0, double(std::numeric_limits<uint32_t>::max())));
    } else {
        // Without indices, each run of three vertices is a triangle, so the list is simply 0, 1, 2
        // and so on.
        s.indices.resize(n);
        for (size_t i = 0; i < n; ++i) s.indices[i] = static_cast<uint32_t>(i);
    }
    for (size_t t = 0; t < prim.targets.size(); ++t) {
        if (static_cast<int>(t) >= MAX_MORPH_TARGETS) {
            warnings.emplace_back("morph targets beyond the limit were dropped");
            break;
        }
        MorphTarget mt;
        if (t < out.morph_names.size()) mt.name = out.morph_names[t];
        const auto& target = prim.targets[t];
        const auto pos = target.find("POSITION"), nor = target.find("NORMAL");
        // A target without usable positions still gets a place, with zero offsets. Leaving it out
        // would shift later targets away from their names and weights.
        if (pos == target.end() || !r.vec3s(pos->second, mt.positions)) mt.positions.assign(n, Vec3{});
        if (nor != target.end()) r.vec3s(nor->second, mt.normals);
        s.morphs.push_back(std::move(mt));
    }
    const int mat =
        prim.material >= 0 && prim.material < static_cast<int>(m.materials.size()) ? prim.material : -1;
    s.sanitize();
    // The surface and its material index are pushed together, as surface_materials is matched to
    // surfaces by position. Skipped primitives leave no gap, so a surface's index may be lower
    // than its primitive's.
    out.surfaces.push_back(std::move(s));
    out.surface_materials.push_back(mat);
}

// Builds one clip, channel by channel; a channel that fails a check is left out and the rest go
// on. The clip is added even if no channel is left, so clip indices match the file's animations.
void read_clip(const tinygltf::Animation& src, int node_count, Reader& r, ModelData& model) {
    ModelClip clip;
    clip.name = src.name;
    std::vector<double> in, out;
    int ci, co;
    size_t ni, no;
    for (const tinygltf::AnimationChannel& ch : src.channels) {
        ModelChannel c;
        if (ch.target_path == "translation")
            c.path = ModelChannel::TRANSLATION;
        else if (ch.target_path == "rotation")
            c.path = ModelChannel::ROTATION;
        else if (ch.target_path == "scale")
            c.path = ModelChannel::SCALE;
        else
            continue;  // morph weights are set by the game, not by clips
        if (ch.target_node < 0 || ch.target_node >= node_count || ch.sampler < 0 ||
            ch.sampler >= static_cast<int>(src.samplers.size())) {
            r.fail("an animation channel without a node or sampler was skipped");
            continue;
        }
        const tinygltf::AnimationSampler& sm = src.samplers[ch.sampler];
        const int want = c.path == ModelChannel::ROTATION ? 4 : 3;
        // Rejecting zero keys here is what allows &out[...] and times.back() further down.
        if (!r.read(sm.input, in, ci, ni) || ci != 1 || ni == 0 || !r.read(sm.output, out, co, no) ||
            co != want) {
            r.fail("an animation channel with unreadable keys was skipped");
            continue;
        }
        const bool cubic = sm.interpolation == "CUBICSPLINE";
        // A cubic key stores three values, in-tangent, value and out-tangent, so 5 keys need 15
        // outputs; the other modes need one per key.
        if (no != (cubic ? ni * 3 : ni)) {
            r.fail("an animation channel whose keys and values differ in count was skipped");
            continue;
        }
        c.node = ch.target_node;
        c.step = sm.interpolation == "STEP";
        c.times.resize(ni);
        c.values.resize(ni);
        bool sorted = true;
        for (size_t k = 0; k < ni; ++k) {
            c.times[k] = static_cast<float>(in[k]);
            if (!(c.times[k] >= 0) || (k > 0 && c.times[k] < c.times[k - 1])) sorted = false;
            // For cubic rotation key 2 this starts at (3 * 2 + 1) * 4 = 28, the value between its
            // two tangents.
            const double* v = &out[(cubic ? 3 * k + 1 : k) * want];  // a cubic key's middle value
            c.values[k] = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]),
                           want == 4 ? static_cast<float>(v[3]) : 0.0f};
            if (c.path == ModelChannel::ROTATION) {
                // Normalizing each key keeps the promise that rotation values are unit
                // quaternions, which integer-encoded or rounded data may not meet.
                const Quat q = Quat{c.values[k].x, c.values[k].y, c.values[k].z, c.values[k].w}.normalized();
                c.values[k] = {q.x, q.y, q.z, q.w};
            }
        }
        // sample finds keys by binary search, so times must not decrease. Equal neighbours are
        // allowed. Since the order is known by now, checking the last time covers the earlier ones
        // too.
        if (!sorted || !std::isfinite(c.times.back())) {
            r.fail("an animation channel with unordered key times was skipped");
            continue;
        }
        // The clip lasts as long as its longest channel; channels dropped above don't count
        // towards it.
        clip.length = std::max(clip.length, c.times.back());
        clip.channels.push_back(std::move(c));
    }
    model.clips.push_back(std::move(clip));
}

}  // namespace

Vec4 ModelChannel::sample(float t) const {
    // With no keys, the neutral value for the property: no rotation, a scale of one or no
    // movement.
    if (times.empty())
        return path == ROTATION ? Vec4{0, 0, 0, 1} : (path == SCALE ? Vec4{1, 1, 1, 0} : Vec4{});
    // Written with a negation so that a NaN time also lands on the first key instead of reaching
    // the search.
    if (!(t > times.front())) return values.front();
    if (t >= times.back()) return values.back();
    // The first key later than t. The two returns above guarantee one before it and one at k. With
    // times 0, 1, 1, 2 and t = 1, k is 3, so the later of the two equal keys is used, and that
    // makes a jump possible.
    const size_t k = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin());
    const Vec4 a = values[k - 1], b = values[k];
    const float span = times[k] - times[k - 1];
    // A step channel holds the earlier key's value until the next key's time is reached.
    const float f = step || span <= 0 ? 0.0f : (t - times[k - 1]) / span;
    if (path == ROTATION) {
        const Quat q = slerp({a.x, a.y, a.z, a.w}, {b.x, b.y, b.z, b.w}, f);
        return {q.x, q.y, q.z, q.w};
    }
    return a + Vec4{b.x - a.x, b.y - a.y, b.z - a.z, 0} * f;
}

// The first node in file order wins when several share the name.
int ModelData::find_node(std::string_view name) const {
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].name == name) return static_cast<int>(i);
    return -1;
}

// Goes down one level per name, starting at the roots. Among siblings with the same name the first
// is taken and the search doesn't return to the others. An empty path gives -1, and a slash at the
// end is ignored.
int ModelData::find_path(std::string_view path) const {
    const std::vector<int>* level = &roots;
    int found = -1;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        found = -1;
        for (int i : *level)
            if (nodes[i].name == part) {
                found = i;
                break;
            }
        if (found < 0) return -1;
        level = &nodes[found].children;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return found;
}

int ModelData::skeleton_parent(int skin) const {
    if (skin < 0 || skin >= static_cast<int>(skins.size())) return -1;
    const ModelSkin& s = skins[skin];
    // The first joint whose parent is not a joint of this skin is a root joint.
    for (int j : s.joints) {
        const int p = nodes[j].parent;
        // A joint at the very top has parent -1, which is never in the joint list, so -1 is
        // returned for it.
        if (std::find(s.joints.begin(), s.joints.end(), p) == s.joints.end()) return p;
    }
    return -1;
}

Skeleton ModelData::make_skeleton(int skin) const {
    Skeleton sk;
    if (skin < 0 || skin >= static_cast<int>(skins.size())) return sk;
    const ModelSkin& s = skins[skin];
    const int place = skeleton_parent(skin);
    struct Entry {
        int parent_bone;
        Transform rest;
    };
    std::vector<Entry> entries;
    for (int j : s.joints) {
        // Fold the transforms of any non-joint nodes between this joint and its parent bone.
        Transform rest = nodes[j].local();
        int p = nodes[j].parent, parent_bone = -1;
        // The walk stops at the skeleton's own parent node, because root bones are expressed in
        // its space. The guard limits it to as many steps as there are nodes.
        for (size_t guard = 0; p >= 0 && p != place && guard < nodes.size(); ++guard) {
            const auto it = std::find(s.joints.begin(), s.joints.end(), p);
            if (it != s.joints.end()) {
                parent_bone = static_cast<int>(it - s.joints.begin());
                break;
            }
            rest = nodes[p].local() * rest;
            p = nodes[p].parent;
        }
        entries.push_back({parent_bone, rest});
    }
    // Joints may come before their parents, so bones are parented once all exist.
    for (size_t i = 0; i < s.joints.size(); ++i) sk.add_bone(nodes[s.joints[i]].name, -1, entries[i].rest);
    for (size_t i = 0; i < s.joints.size(); ++i)
        sk.set_bone_parent(static_cast<int>(i), entries[i].parent_bone);
    return sk;
}

ModelLoadResult load_gltf(const uint8_t* bytes, size_t size) {
    ModelLoadResult result;
    // At least 4 bytes are needed for the signature comparison below, and the upper limit lets the
    // size fit the unsigned length that tinygltf takes.
    if (!bytes || size < 4 || size > 0x7fffffff) {
        result.error = "empty or oversized model";
        return result;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(decode_image, nullptr);
    loader.SetFsCallbacks({refuse_exists, keep_path, refuse_read, refuse_write, nullptr});
    loader.SetStoreOriginalJSONForExtrasAndExtensions(false);
    tinygltf::Model m;
    std::string err, warn;
    // Binary files start with these four characters; anything else is parsed as JSON text.
    const bool binary = std::memcmp(bytes, "glTF", 4) == 0;
    const bool ok = binary
                        ? loader.LoadBinaryFromMemory(&m, &err, &warn, bytes, static_cast<unsigned>(size), "")
                        : loader.LoadASCIIFromString(&m, &err, &warn, reinterpret_cast<const char*>(bytes),
                                                     static_cast<unsigned>(size), "");
    // Stored before the failure check, so the parser's warnings reach the caller even without a
    // model.
    if (!warn.empty()) result.warnings.push_back(warn);
    if (!ok) {
        result.error = err.empty() ? "the model could not be parsed" : err;
        return result;
    }

    auto model = std::make_shared<ModelData>();
    Reader reader(m, result.warnings);
    const int node_count = static_cast<int>(m.nodes.size());
    model->nodes.resize(m.nodes.size());
    for (int i = 0; i < node_count; ++i) {
        const tinygltf::Node& src = m.nodes[i];
        ModelNode& n = model->nodes[i];
        n.name = src.name;
        // A full matrix takes precedence over separate translation, rotation and scale. It is
        // split into those three, since that is how ModelNode stores its pose.
        if (src.matrix.size() == 16) {
            const Transform t = from_matrix(src.matrix.data());
            n.position = t.origin;
            n.rotation = t.basis.rotation();
            n.scale = t.basis.scale();
            // A negative determinant means the matrix mirrors; the x scale carries that sign.
            if (t.basis.determinant() < 0) n.scale.x = -n.scale.x;
        } else {
            if (src.translation.size() == 3)
                n.position = {static_cast<float>(src.translation[0]), static_cast<float>(src.translation[1]),
                              static_cast<float>(src.translation[2])};
            if (src.rotation.size() == 4)
                n.rotation = Quat{static_cast<float>(src.rotation[0]), static_cast<float>(src.rotation[1]),
                                  static_cast<float>(src.rotation[2]), static_cast<float>(src.rotation[3])}
                                 .normalized();
            if (src.scale.size() == 3)
                n.scale = {static_cast<float>(src.scale[0]), static_cast<float>(src.scale[1]),
                           static_cast<float>(src.scale[2])};
        }
        // References outside the file's lists become -1 here, so later code needs to test only for
        // that.
        n.mesh = src.mesh >= 0 && src.mesh < static_cast<int>(m.meshes.size()) ? src.mesh : -1;
        n.skin = src.skin >= 0 && src.skin < static_cast<int>(m.skins.size()) ? src.skin : -1;
    }
    // Parent links from the children lists; a node claimed twice, or a link that would
    // close a cycle, is ignored.
    for (int i = 0; i < node_count; ++i)
        for (int c : m.nodes[i].children) {
            // The first parent to list a child keeps it.
            if (c < 0 || c >= node_count || c == i || model->nodes[c].parent >= 0) continue;
            bool cycle = false;
            // Walks from the would-be parent up to its root. If node 0 already owns 1 and node 1
            // then lists 0, the walk from 1 meets 0 and the link is dropped.
            for (int a = i, guard = 0; a >= 0 && guard <= node_count; a = model->nodes[a].parent, ++guard)
                if (a == c) cycle = true;
            if (cycle) continue;
            model->nodes[c].parent = i;
            model->nodes[i].children.push_back(c);
        }
    // An unusable default scene falls back to the first one, and a file without scenes uses all
    // parentless nodes as roots.
    const int scene = m.defaultScene >= 0 && m.defaultScene < static_cast<int>(m.scenes.size())
                          ? m.defaultScene
                      : m.scenes.empty() ? -1
                                         : 0;
    if (scene >= 0) {
        // Runs after the parent links are set: a listed node that has a parent is already reached
        // through it and would otherwise appear twice.
        for (int r : m.scenes[scene].nodes)
            if (r >= 0 && r < node_count && model->nodes[r].parent < 0 &&
                std::find(model->roots.begin(), model->roots.end(), r) == model->roots.end())
                model->roots.push_back(r);
    } else {
        for (int i = 0; i < node_count; ++i)
            if (model->nodes[i].parent < 0) model->roots.push_back(i);
    }

    for (const tinygltf::Mesh& src : m.meshes) {
        ModelMesh mesh;
        mesh.name = src.name;
        // Names are gathered before the primitives are read. A non-text entry becomes an empty
        // name rather than being skipped, so the later ones keep their positions.
        if (src.extras.Has("targetNames")) {
            const tinygltf::Value& names = src.extras.Get("targetNames");
            for (size_t i = 0; names.IsArray() && i < names.ArrayLen(); ++i)
                mesh.morph_names.push_back(names.Get(static_cast<int>(i)).IsString()
                                               ? names.Get(static_cast<int>(i)).Get<std::string>()
                                               : std::string());
        }
        for (const tinygltf::Primitive& prim : src.primitives)
            read_primitive(m, prim, reader, mesh, result.warnings);
        size_t targets = 0;
        for (const MeshSurface& s : mesh.surfaces) targets = std::max(targets, s.morphs.size());
        // Names and weights are cut or padded to the largest target count of any surface. With
        // three names and surfaces of 2 and 1 targets, two names remain.
        mesh.morph_names.resize(targets);
        mesh.morph_weights.assign(targets, 0.0f);
        for (size_t i = 0; i < targets && i < src.weights.size(); ++i)
            mesh.morph_weights[i] = static_cast<float>(src.weights[i]);
        model->meshes.push_back(std::move(mesh));
    }

    for (const tinygltf::Skin& src : m.skins) {
        ModelSkin skin;
        skin.name = src.name;
        // Vertices index the file's joint list as it is, so a bad or repeated entry keeps its
        // place: a repeated node shares its bone, a bad one binds nothing.
        std::vector<int> bone_of(m.nodes.size(), -1);
        for (int j : src.joints) {
            if (skin.slots.size() == static_cast<size_t>(MAX_SKIN_JOINTS)) {
                result.warnings.emplace_back("a skin's joints beyond the limit were dropped");
                break;
            }
            // With ten nodes, a joint list of 5, 7, 5, 99 gives joints {5, 7} and slots {0, 1, 0,
            // -1}.
            if (j >= 0 && j < node_count && bone_of[j] < 0) {
                bone_of[j] = static_cast<int>(skin.joints.size());
                skin.joints.push_back(j);
            }
            skin.slots.push_back(j >= 0 && j < node_count ? bone_of[j] : -1);
        }
        // One matrix per slot, not per bone, so a repeated joint can have its own. Slots the file
        // gives no matrix for keep the default Transform.
        skin.inverse_binds.assign(skin.slots.size(), Transform{});
        std::vector<double> v;
        int c;
        size_t count;
        if (src.inverseBindMatrices >= 0 && reader.read(src.inverseBindMatrices, v, c, count) && c == 16) {
            for (size_t i = 0; i < count && i < skin.slots.size(); ++i)
                skin.inverse_binds[i] = from_matrix(&v[16 * i]);
        }
        model->skins.push_back(std::move(skin));
    }

    for (const tinygltf::Image& src : m.images) {
        Image img;
        // An image that couldn't be decoded fails this test and is added empty, so that the
        // indices of later images don't move.
        if (src.width > 0 && src.height > 0 && src.component == 4 &&
            src.image.size() == static_cast<size_t>(src.width) * src.height * 4) {
            img = Image(src.width, src.height, ImageFormat::RGBA8);
            img.data() = src.image;
        }
        model->images.push_back(std::move(img));
    }
    for (const tinygltf::Material& src : m.materials) {
        ModelMaterial mat;
        mat.name = src.name;
        const auto& pbr = src.pbrMetallicRoughness;
        if (pbr.baseColorFactor.size() == 4)
            mat.albedo = {
                static_cast<float>(pbr.baseColorFactor[0]), static_cast<float>(pbr.baseColorFactor[1]),
                static_cast<float>(pbr.baseColorFactor[2]), static_cast<float>(pbr.baseColorFactor[3])};
        const int tex = pbr.baseColorTexture.index;
        // Materials name a texture and the texture names an image, so both steps are
        // range-checked. If either fails, albedo_image stays -1.
        if (tex >= 0 && tex < static_cast<int>(m.textures.size())) {
            const int source = m.textures[tex].source;
            if (source >= 0 && source < static_cast<int>(m.images.size())) mat.albedo_image = source;
        }
        mat.roughness = static_cast<float>(pbr.roughnessFactor);
        mat.metallic = static_cast<float>(pbr.metallicFactor);
        if (src.emissiveFactor.size() == 3)
            mat.emission = {static_cast<float>(src.emissiveFactor[0]),
                            static_cast<float>(src.emissiveFactor[1]),
                            static_cast<float>(src.emissiveFactor[2]), 1};
        mat.double_sided = src.doubleSided;
        mat.blend = src.alphaMode == "BLEND";
        model->materials.push_back(std::move(mat));
    }
    for (const tinygltf::Animation& src : m.animations) read_clip(src, node_count, reader, *model);
    // The model is handed over only when complete, so a null model always means failure.
    result.model = std::move(model);
    return result;
}

ModelLoadResult load_gltf_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        ModelLoadResult r;
        r.error = "cannot open " + path;
        return r;
    }
    // The extra parentheses around the first argument stop this line from being parsed as a
    // function declaration. An empty file gives zero bytes, which load_gltf reports as an error.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return load_gltf(bytes.data(), bytes.size());
}

}  // namespace zarvo
