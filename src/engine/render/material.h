#pragma once
// Materials: how a surface is shaded. A StandardMaterial covers plain lit and unlit
// surfaces; a ShaderMaterial runs a shader of our own with named parameters.
//
// A shader's source text holds, besides any helper functions:
//   render_mode unshaded, cull_disabled, blend_alpha, blend_add, depth_draw_never, fog_disabled;
//   uniform <type> <name> [= <default>];   (types int float bool vec2 vec3 vec4 color mat3 sampler2D)
//   void vertex()   { ... }  optional: may change VERTEX, NORMAL (object space), UV, COLOR
//   void fragment() { ... }  optional: writes ALBEDO, ALPHA, ROUGHNESS, EMISSION
// Both functions can read UV, COLOR (vertex or instance colour), INSTANCE_CUSTOM, TIME;
// fragment() also reads WORLD_POSITION, WORLD_NORMAL and VIEW_DEPTH (metres in front of
// the camera). GLSL itself is kept to what both GLSL 330 and GLSL ES 3.00 accept.
// Renderers that light in linear light (Renderer3D::linear_light) decode `color`
// parameters and colour textures from sRGB before the shader sees them; vec3 and vec4
// parameters and data textures (Texture::color false) arrive as set. Shaders work in
// linear light there; the tone-map pass writes sRGB.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/math3d.h"
#include "engine/render/mesh.h"

namespace zarvo {

class Texture;

enum class BlendMode { OPAQUE, ALPHA, ADD };

class Material {
  public:
    virtual ~Material() = default;
    bool unshaded = false;
    bool double_sided = false;
    BlendMode blend = BlendMode::OPAQUE;
    bool depth_write = true;
    bool fog = true;
    // Transparent surfaces of higher priority draw later.
    int render_priority = 0;
    bool transparent() const { return blend != BlendMode::OPAQUE; }
};

class StandardMaterial : public Material {
  public:
    Color albedo;
    std::shared_ptr<Texture> albedo_texture;  // multiplied with albedo
    Vec2f uv_scale{1, 1};
    float roughness = 1.0f;
    Color emission{0, 0, 0, 1};
    float emission_energy = 1.0f;
};

enum class ParamType { INT, FLOAT, BOOL, VEC2, VEC3, VEC4, COLOR, MAT3, SAMPLER2D };
using ParamValue = std::variant<int, float, bool, Vec2f, Vec3, Vec4, Color, Basis, std::shared_ptr<Texture>>;

struct ShaderParam {
    std::string name;
    ParamType type = ParamType::FLOAT;
    ParamValue default_value;
};

class Shader {
  public:
    // Parses the source text; `name` is used in messages, and `file`, the file the text was
    // read from, in the renderer's line when it fails to compile. A shader whose
    // declarations can't be read still exists, with error() telling why, and draws nothing.
    static std::shared_ptr<Shader> from_source(std::string source, std::string name = "", std::string file = "");

    const std::string& name() const { return name_; }
    const std::string& file() const { return file_; }
    // The body the renderer compiles: declarations rewritten to plain GLSL uniforms.
    const std::string& code() const { return code_; }
    const std::string& error() const { return error_; }
    void set_error(std::string e) const { error_ = std::move(e); }
    bool has_vertex() const { return has_vertex_; }
    bool has_fragment() const { return has_fragment_; }
    // Whether the code may discard fragments (the word appears in it), so that the
    // surface's depth is not known before its fragments are shaded.
    bool discards() const { return discards_; }
    const std::vector<ShaderParam>& params() const { return params_; }
    const ShaderParam* find(std::string_view name) const;
    // Render flags from the render_mode line, applied to every new material of the shader.
    const Material& modes() const { return modes_; }
    uint64_t id() const { return id_; }

  private:
    std::string name_, file_, code_;
    mutable std::string error_;
    bool has_vertex_ = false, has_fragment_ = false, discards_ = false;
    std::vector<ShaderParam> params_;
    Material modes_;
    uint64_t id_ = 0;
};

// Shaders by base name from a folder of "<name>.glsl" files, each read once.
class ShaderLibrary {
  public:
    explicit ShaderLibrary(std::string folder) : folder_(std::move(folder)) {}
    // Null when the file is missing; the caller names what it lacks, once.
    std::shared_ptr<Shader> get(const std::string& name);

  private:
    std::string folder_;
    std::map<std::string, std::shared_ptr<Shader>> cache_;
};

class ShaderMaterial : public Material {
  public:
    explicit ShaderMaterial(std::shared_ptr<Shader> shader);
    const std::shared_ptr<Shader>& shader() const { return shader_; }

    // Sets a parameter. Numbers convert between int, float and bool, and colours
    // between Color, Vec3 and Vec4; an unknown name or a value of the wrong kind is
    // ignored with one warning per name. Without a shader, or with a shader that failed
    // (missing, unreadable, not compiling: said where that was found), every value is
    // ignored without a word.
    void set(std::string_view name, ParamValue value);
    // The value set, or the shader's default (zero of its type without one).
    ParamValue get(std::string_view name) const;
    float get_float(std::string_view name) const;
    const std::map<std::string, ParamValue, std::less<>>& values() const { return values_; }
    int warnings() const { return static_cast<int>(warned_.size()); }

  private:
    void warn(std::string_view name, const char* why);
    std::shared_ptr<Shader> shader_;
    std::map<std::string, ParamValue, std::less<>> values_;
    std::set<std::string, std::less<>> warned_;
};

}  // namespace zarvo
