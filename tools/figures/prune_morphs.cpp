// Post-pass over an exported GLB: the exporter writes every morph target densely on every
// primitive, though most targets move only one region (the face, a hand) and are all
// zeros on the other primitives. Each all-zero target accessor is rewritten as an accessor
// without data (zeros by glTF's rule), and the buffer is repacked without the dropped bytes.
//   prune_morphs <in.glb> <out.glb>
#include <tiny_gltf.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

bool no_images(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
    return true;
}

// True when every component of a float accessor stored in a buffer view is zero.
bool all_zero(const tinygltf::Model& m, const tinygltf::Accessor& a) {
    if (a.bufferView < 0 || a.sparse.isSparse || a.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) return false;
    const tinygltf::BufferView& v = m.bufferViews[static_cast<size_t>(a.bufferView)];
    const std::vector<unsigned char>& data = m.buffers[static_cast<size_t>(v.buffer)].data;
    const size_t comps = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
    const size_t stride = v.byteStride ? v.byteStride : comps * 4;
    for (size_t i = 0; i < a.count; ++i)
        for (size_t c = 0; c < comps; ++c) {
            const size_t at = v.byteOffset + a.byteOffset + i * stride + c * 4;
            if (at + 4 > data.size()) return false;
            float f;
            std::memcpy(&f, &data[at], 4);
            if (f != 0.0f) return false;
        }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: prune_morphs <in.glb> <out.glb>\n";
        return 1;
    }
    tinygltf::TinyGLTF io;
    io.SetImageLoader(no_images, nullptr);
    tinygltf::Model m;
    std::string err, warn;
    if (!io.LoadBinaryFromFile(&m, &err, &warn, argv[1])) {
        std::cerr << "prune_morphs: " << argv[1] << ": " << err << "\n";
        return 1;
    }
    if (m.buffers.size() != 1) {
        std::cerr << "prune_morphs: expected one buffer\n";
        return 1;
    }
    size_t pruned = 0, total = 0;
    for (auto& mesh : m.meshes)
        for (auto& prim : mesh.primitives)
            for (auto& target : prim.targets)
                for (auto& [name, index] : target) {
                    ++total;
                    tinygltf::Accessor& a = m.accessors[static_cast<size_t>(index)];
                    if (!all_zero(m, a)) continue;
                    a.bufferView = -1;
                    a.byteOffset = 0;
                    const size_t comps = static_cast<size_t>(tinygltf::GetNumComponentsInType(static_cast<uint32_t>(a.type)));
                    a.minValues.assign(comps, 0.0);
                    a.maxValues.assign(comps, 0.0);
                    ++pruned;
                }
    // Keep the buffer views some accessor (or image) still uses, in their order, packed.
    std::set<int> used;
    for (const auto& a : m.accessors)
        if (a.bufferView >= 0) used.insert(a.bufferView);
    for (const auto& img : m.images)
        if (img.bufferView >= 0) used.insert(img.bufferView);
    std::vector<int> moved(m.bufferViews.size(), -1);
    std::vector<tinygltf::BufferView> views;
    std::vector<unsigned char> packed;
    const std::vector<unsigned char>& old = m.buffers[0].data;
    for (size_t i = 0; i < m.bufferViews.size(); ++i) {
        if (!used.count(static_cast<int>(i))) continue;
        tinygltf::BufferView v = m.bufferViews[i];
        while (packed.size() % 4) packed.push_back(0);
        packed.insert(packed.end(), old.begin() + static_cast<long>(v.byteOffset),
                      old.begin() + static_cast<long>(v.byteOffset + v.byteLength));
        v.byteOffset = packed.size() - v.byteLength;
        moved[i] = static_cast<int>(views.size());
        views.push_back(v);
    }
    for (auto& a : m.accessors)
        if (a.bufferView >= 0) a.bufferView = moved[static_cast<size_t>(a.bufferView)];
    for (auto& img : m.images)
        if (img.bufferView >= 0) img.bufferView = moved[static_cast<size_t>(img.bufferView)];
    m.bufferViews = views;
    m.buffers[0].data = packed;
    if (!io.WriteGltfSceneToFile(&m, argv[2], false, true, false, true)) {
        std::cerr << "prune_morphs: cannot write " << argv[2] << "\n";
        return 1;
    }
    std::printf("prune_morphs: %zu of %zu morph target accessors held only zeros\n", pruned, total);
    return 0;
}
