#pragma once
// A small skinned model written as .glb bytes for the tests: a vertical strip 0.5 m
// wide and 2 m tall facing +z, under the node "Armature", skinned to a chain of three
// bones Root (y = 0) → Spine (y = 1) → Head (y = 2). The bottom row follows Root, the
// middle and top rows follow Spine. One morph target "lift" raises the two top vertices
// by 0.5 m. A second mesh "Alt" (the same strip, 1 m wide) binds to the same skin and
// carries the material "Printed", textured with an embedded 2 × 1 PNG (red, then blue).
// Two clips, "Bend" and "Rise", are described where they are built.
#include <stb/stb_image_write.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixture {

struct Bin {
    std::vector<uint8_t> bytes;
    nlohmann::json views = nlohmann::json::array(), accessors = nlohmann::json::array();
    template <class T>
    int add(const std::vector<T>& data, int component, const char* type, size_t count,
            bool vertex_data = true, nlohmann::json extra = nlohmann::json::object()) {
        while (bytes.size() % 4) bytes.push_back(0);
        const size_t offset = bytes.size();
        bytes.resize(offset + data.size() * sizeof(T));
        std::memcpy(bytes.data() + offset, data.data(), data.size() * sizeof(T));
        nlohmann::json view = {
            {"buffer", 0}, {"byteOffset", offset}, {"byteLength", data.size() * sizeof(T)}};
        if (vertex_data) view["target"] = 34962;
        views.push_back(view);
        nlohmann::json acc = {
            {"bufferView", views.size() - 1}, {"componentType", component}, {"count", count}, {"type", type}};
        acc.update(extra);
        accessors.push_back(acc);
        return static_cast<int>(accessors.size() - 1);
    }
};

inline nlohmann::json strip_primitive(Bin& bin, float width, bool with_morph, int material = 0) {
    const float h = width / 2;
    std::vector<float> pos = {-h, 2, 0, h, 2, 0, -h, 1, 0, h, 1, 0, -h, 0, 0, h, 0, 0};
    std::vector<float> nor(18);
    for (int i = 0; i < 6; ++i) nor[i * 3 + 2] = 1;
    std::vector<float> uv = {0, 0, 1, 0, 0, 0.5f, 1, 0.5f, 0, 1, 1, 1};
    std::vector<uint8_t> joints = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::vector<float> weights(24, 0.0f);
    for (int i = 0; i < 6; ++i) weights[i * 4] = 1;
    std::vector<uint16_t> idx = {0, 2, 1, 1, 2, 3, 2, 4, 3, 3, 4, 5};
    nlohmann::json prim = {
        {"attributes",
         {{"POSITION", bin.add(pos, 5126, "VEC3", 6, true, {{"min", {-h, 0, 0}}, {"max", {h, 2, 0}}})},
          {"NORMAL", bin.add(nor, 5126, "VEC3", 6)},
          {"TEXCOORD_0", bin.add(uv, 5126, "VEC2", 6)},
          {"JOINTS_0", bin.add(joints, 5121, "VEC4", 6)},
          {"WEIGHTS_0", bin.add(weights, 5126, "VEC4", 6)}}},
        {"indices", bin.add(idx, 5123, "SCALAR", 12, false)},
        {"material", material}};
    if (with_morph) {
        std::vector<float> delta(18, 0.0f);
        delta[1] = delta[4] = 0.5f;
        prim["targets"] = {{{"POSITION", bin.add(delta, 5126, "VEC3", 6, true,
                                                 {{"min", {0, 0, 0}}, {"max", {0, 0.5f, 0}}})}}};
    }
    return prim;
}

inline std::vector<uint8_t> glb(const nlohmann::json& doc, std::vector<uint8_t> bin) {
    std::string json = doc.dump();
    while (json.size() % 4) json.push_back(' ');
    while (bin.size() % 4) bin.push_back(0);
    std::vector<uint8_t> out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    const uint32_t total =
        12 + 8 + static_cast<uint32_t>(json.size()) + 8 + static_cast<uint32_t>(bin.size());
    u32(0x46546C67);
    u32(2);
    u32(total);
    u32(static_cast<uint32_t>(json.size()));
    u32(0x4E4F534A);
    out.insert(out.end(), json.begin(), json.end());
    u32(static_cast<uint32_t>(bin.size()));
    u32(0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

inline std::vector<uint8_t> skinned_glb() {
    Bin bin;
    const nlohmann::json body = strip_primitive(bin, 0.5f, true);
    const nlohmann::json alt = strip_primitive(bin, 1.0f, false, 1);
    std::vector<uint8_t> png;
    const uint8_t px[8] = {255, 0, 0, 255, 0, 0, 255, 255};
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &png, 2, 1, 4, px, 8);
    bin.add(png, 5121, "SCALAR", png.size(), false);
    const size_t png_view = bin.views.size() - 1;
    bin.accessors.erase(bin.accessors.size() - 1);
    // Inverse binds: each bone's bind pose is a pure lift by its height.
    std::vector<float> ibm;
    for (float y : {0.0f, 1.0f, 2.0f}) {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -y, 0, 1};
        ibm.insert(ibm.end(), m, m + 16);
    }
    const int ibm_acc = bin.add(ibm, 5126, "MAT4", 3, false);
    // Clips: "Bend" turns Spine a quarter turn about z over 1 s; "Rise" lifts Root by 1 m over
    // 2 s, and carries a channel with unordered key times that the loader must leave out.
    const float s45 = 0.70710678f;
    const int t01 = bin.add(std::vector<float>{0, 1}, 5126, "SCALAR", 2, false);
    const int bend = bin.add(std::vector<float>{0, 0, 0, 1, 0, 0, s45, s45}, 5126, "VEC4", 2, false);
    const int t02 = bin.add(std::vector<float>{0, 2}, 5126, "SCALAR", 2, false);
    const int rise = bin.add(std::vector<float>{0, 0, 0, 0, 1, 0}, 5126, "VEC3", 2, false);
    const int t_bad = bin.add(std::vector<float>{1, 0}, 5126, "SCALAR", 2, false);
    const nlohmann::json clips = {
        {{"name", "Bend"},
         {"samplers", {{{"input", t01}, {"output", bend}}}},
         {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}},
        {{"name", "Rise"},
         {"samplers", {{{"input", t02}, {"output", rise}}, {{"input", t_bad}, {"output", rise}}}},
         {"channels",
          {{{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}},
           {{"sampler", 1}, {"target", {{"node", 3}, {"path", "translation"}}}}}}}};
    nlohmann::json doc = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "Armature"}, {"children", {1, 4, 5}}},
          {{"name", "Root"}, {"children", {2}}},
          {{"name", "Spine"}, {"translation", {0, 1, 0}}, {"children", {3}}},
          {{"name", "Head"}, {"translation", {0, 1, 0}}},
          {{"name", "Body"}, {"mesh", 0}, {"skin", 0}},
          {{"name", "Alt"}, {"mesh", 1}, {"skin", 0}}}},
        {"meshes",
         {{{"name", "Body"},
           {"primitives", {body}},
           {"weights", {0.0}},
           {"extras", {{"targetNames", {"lift"}}}}},
          {{"name", "Alt"}, {"primitives", {alt}}}}},
        {"skins", {{{"name", "Rig"}, {"joints", {1, 2, 3}}, {"inverseBindMatrices", ibm_acc}}}},
        {"materials",
         {{{"name", "Plain"},
           {"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}, {"roughnessFactor", 0.8}}}},
          {{"name", "Printed"}, {"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}}}},
        {"animations", clips},
        {"images", {{{"bufferView", png_view}, {"mimeType", "image/png"}}}},
        {"textures", {{{"source", 0}}}},
        {"buffers", {{{"byteLength", 0}}}},
    };
    while (bin.bytes.size() % 4) bin.bytes.push_back(0);
    doc["buffers"][0]["byteLength"] = bin.bytes.size();
    doc["bufferViews"] = bin.views;
    doc["accessors"] = bin.accessors;
    return glb(doc, bin.bytes);
}

}  // namespace fixture
