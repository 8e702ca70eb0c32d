/*
 * Reads shader source with a few additions to GLSL and keeps the parameter values of materials
 * that use it. Shader::from_source() takes out the render modes, records each uniform with its
 * type and default, and leaves plain GLSL declarations in the code. ShaderLibrary loads such
 * sources by name and caches them. A ShaderMaterial copies its shader's modes, converts values to
 * the declared type in set(), and falls back to the shader's defaults in get().
 */
#include "engine/material.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

namespace zarvo {

namespace {

bool parse_type(const std::string& t, ParamType& out) {
    static const std::pair<const char*, ParamType> TYPES[] = {
        {"int", ParamType::INT},   {"float", ParamType::FLOAT}, {"bool", ParamType::BOOL},
        {"vec2", ParamType::VEC2}, {"vec3", ParamType::VEC3},   {"vec4", ParamType::VEC4},
        {"color", ParamType::COLOR}, {"mat3", ParamType::MAT3}, {"sampler2D", ParamType::SAMPLER2D}};
    for (const auto& [name, type] : TYPES)
        if (t == name) {
            out = type;
            return true;
        }
    return false;
}

// A colour is a vec4 to GLSL; the difference matters only on this side, for defaults and
// conversions.
const char* glsl_type(ParamType t) {
    switch (t) {
        case ParamType::INT: return "int";
        case ParamType::FLOAT: return "float";
        case ParamType::BOOL: return "bool";
        case ParamType::VEC2: return "vec2";
        case ParamType::VEC3: return "vec3";
        case ParamType::VEC4:
        case ParamType::COLOR: return "vec4";
        case ParamType::MAT3: return "mat3";
        case ParamType::SAMPLER2D: return "sampler2D";
    }
    return "float";
}

// Collects the numbers of a default expression in order: "vec3(1.0, -2, .5)" gives 1, -2 and 0.5.
// The 3 of vec3 is passed over with its word, and so is the suffix in "1.0f".
std::vector<float> numbers_in(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // A lone sign or dot parses as nothing and leaves end at p. The step at the bottom of
            // the loop then moves past it, so the scan cannot stall.
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        } else if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
            // Skip identifiers such as vec3 so that their digits are not read as numbers.
            while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') || *p == '_')
                ++p;
            continue;
        }
        ++p;
    }
    return out;
}

// The value of a parameter declared without a usable default. A colour starts as opaque black, and
// a sampler holds a null texture.
ParamValue zero_of(ParamType t) {
    switch (t) {
        case ParamType::INT: return 0;
        case ParamType::FLOAT: return 0.0f;
        case ParamType::BOOL: return false;
        case ParamType::VEC2: return Vec2{};
        case ParamType::VEC3: return Vec3{};
        case ParamType::VEC4: return Vec4{};
        case ParamType::COLOR: return Color{0, 0, 0, 1};
        case ParamType::MAT3: return Basis{};
        case ParamType::SAMPLER2D: return std::shared_ptr<Texture>();
    }
    return 0.0f;
}

ParamValue parse_default(ParamType t, const std::string& text) {
    // A sampler has no literal default, so any text given for one is ignored.
    if (text.empty() || t == ParamType::SAMPLER2D) return zero_of(t);
    if (t == ParamType::BOOL) return text.find("true") != std::string::npos;
    std::vector<float> n = numbers_in(text);
    if (n.empty()) return zero_of(t);
    // One number fills every component, as in GLSL: vec3(0.5) gives 0.5 three times. With two or
    // more, missing ones are 0, so a vec3 parameter with the numbers 1 and 2 becomes (1, 2, 0).
    auto at = [&](size_t i) { return n.size() == 1 ? n[0] : (i < n.size() ? n[i] : 0.0f); };
    switch (t) {
        case ParamType::INT: return static_cast<int>(n[0]);
        case ParamType::FLOAT: return n[0];
        case ParamType::VEC2: return Vec2{at(0), at(1)};
        case ParamType::VEC3: return Vec3{at(0), at(1), at(2)};
        case ParamType::VEC4: return Vec4{at(0), at(1), at(2), at(3)};
        // Alpha is 1 when two or three numbers are given, so a colour written as vec3(1, 0, 0) is
        // opaque. A single number fills alpha too: vec4(0.5) has alpha 0.5.
        case ParamType::COLOR: return Color{at(0), at(1), at(2), n.size() >= 4 || n.size() == 1 ? at(3) : 1.0f};
        case ParamType::MAT3:
            // A single number scales the axes equally, as GLSL's mat3(2.0) fills just the
            // diagonal, so it must not go through at(), which would repeat it nine times.
            if (n.size() == 1) return Basis::from_scale({n[0], n[0], n[0]});
            return Basis{{at(0), at(1), at(2)}, {at(3), at(4), at(5)}, {at(6), at(7), at(8)}};
        default: return zero_of(t);
    }
}

// Converts a value to a parameter's type where that is unambiguous.
bool convert(ParamType t, const ParamValue& v, ParamValue& out) {
    // Reads an int, float or bool as a float, with true as 1, and returns false for other kinds.
    // The three scalar parameter types share it, so they accept one another's values.
    auto scalar = [&](float& f) {
        if (auto* i = std::get_if<int>(&v)) f = static_cast<float>(*i);
        else if (auto* x = std::get_if<float>(&v)) f = *x;
        else if (auto* b = std::get_if<bool>(&v)) f = *b ? 1.0f : 0.0f;
        else return false;
        return true;
    };
    float f = 0;
    switch (t) {
        case ParamType::INT:
            if (!scalar(f)) return false;
            out = static_cast<int>(f);
            return true;
        case ParamType::FLOAT:
            // NaN and infinity are refused here, so set() keeps the previous value instead of
            // passing them on.
            if (!scalar(f) || !std::isfinite(f)) return false;
            out = f;
            return true;
        case ParamType::BOOL:
            if (!scalar(f)) return false;
            out = f != 0;
            return true;
        case ParamType::VEC2:
            if (!std::holds_alternative<Vec2>(v)) return false;
            out = v;
            return true;
        case ParamType::VEC3:
            // A colour loses its alpha when it is given to a vec3 parameter.
            if (auto* c = std::get_if<Color>(&v)) out = Vec3{c->r, c->g, c->b};
            else if (std::holds_alternative<Vec3>(v)) out = v;
            else return false;
            return true;
        case ParamType::VEC4:
        case ParamType::COLOR: {
            Vec4 q;
            if (auto* c = std::get_if<Color>(&v)) q = {c->r, c->g, c->b, c->a};
            else if (auto* x = std::get_if<Vec4>(&v)) q = *x;
            else if (auto* y = std::get_if<Vec3>(&v)) q = {y->x, y->y, y->z, 1};
            else return false;
            if (t == ParamType::COLOR) out = Color{q.x, q.y, q.z, q.w};
            else out = q;
            return true;
        }
        case ParamType::MAT3:
            if (!std::holds_alternative<Basis>(v)) return false;
            out = v;
            return true;
        case ParamType::SAMPLER2D:
            // Only the kind is checked, so a null texture pointer is accepted and can be used to
            // clear a sampler.
            if (!std::holds_alternative<std::shared_ptr<Texture>>(v)) return false;
            out = v;
            return true;
    }
    return false;
}

}  // namespace

// Returns a shader even when the source has mistakes. Parsing goes on after an unknown mode or
// type, and error_ holds the last one found.
std::shared_ptr<Shader> Shader::from_source(std::string source, std::string name) {
    auto s = std::make_shared<Shader>();
    s->name_ = std::move(name);
    static const std::regex MODE(R"(render_mode\s+([^;]*);)");
    // Captures type, name and default. In "uniform color tint : hint = vec4(1.0);" they are
    // "color", "tint" and "vec4(1.0)"; the word after the colon is matched but not captured, so it
    // disappears from the code.
    static const std::regex UNIFORM(R"(uniform\s+(\w+)\s+(\w+)\s*(?::\s*\w+\s*)?(?:=\s*([^;]*))?;)");
    static const std::regex WORD(R"(\w+)");
    std::smatch m;
    std::string rest;
    if (std::regex_search(source, m, MODE)) {
        // Copied into a string of its own, because the word iterators below need text that
        // outlives the loop.
        const std::string modes = m[1];
        for (std::sregex_iterator it(modes.begin(), modes.end(), WORD), end; it != end; ++it) {
            const std::string w = it->str();
            if (w == "unshaded") s->modes_.unshaded = true;
            else if (w == "cull_disabled") s->modes_.double_sided = true;
            else if (w == "blend_alpha") s->modes_.blend = BlendMode::ALPHA;
            else if (w == "blend_add") s->modes_.blend = BlendMode::ADD;
            else if (w == "depth_draw_never") s->modes_.depth_write = false;
            else if (w == "fog_disabled") s->modes_.fog = false;
            else s->error_ = "unknown render mode " + w;
        }
        // The statement is cut out because GLSL does not know it. The new text is complete before
        // it is assigned, which matters since the match points into the old source.
        source = m.prefix().str() + m.suffix().str();
    }
    std::string code;
    auto begin = source.cbegin();
    std::smatch u;
    // The source must stay unchanged during this loop, because begin and the matches are iterators
    // into it. Text between declarations is copied over as it stands.
    while (std::regex_search(begin, source.cend(), u, UNIFORM)) {
        code.append(begin, u[0].first);
        ShaderParam p;
        p.name = u[2];
        if (!parse_type(u[1], p.type)) {
            s->error_ = "unknown parameter type " + u[1].str() + " of " + p.name;
            // A parameter of unknown type is kept as a float, so its name can still be found and
            // the declaration remains valid GLSL.
            p.type = ParamType::FLOAT;
        }
        p.default_value = parse_default(p.type, u[3].matched ? u[3].str() : std::string());
        // The declaration is written again without hint or default: "uniform color tint =
        // vec4(1.0);" becomes "uniform vec4 tint;". The default now lives only in params_, so
        // whoever draws has to supply the value.
        code += std::string("uniform ") + glsl_type(p.type) + " " + p.name + ";";
        s->params_.push_back(std::move(p));
        begin = u[0].second;
    }
    code.append(begin, source.cend());
    static const std::regex VERTEX(R"(void\s+vertex\s*\(\s*\))"), FRAGMENT(R"(void\s+fragment\s*\(\s*\))");
    s->has_vertex_ = std::regex_search(code, VERTEX);
    s->has_fragment_ = std::regex_search(code, FRAGMENT);
    s->code_ = std::move(code);
    // Computed from the rewritten code alone; the name, render modes and defaults do not enter
    // into it.
    s->id_ = std::hash<std::string>{}(s->code_);
    return s;
}

// The pointer refers to an element of params_ and is valid no longer than the shader. If a name
// was declared twice, the first declaration is found.
const ShaderParam* Shader::find(std::string_view n) const {
    for (const ShaderParam& p : params_)
        if (p.name == n) return &p;
    return nullptr;
}

std::shared_ptr<Shader> ShaderLibrary::get(const std::string& name) {
    // A cached null counts as a hit, so a missing file is reported once and not looked for again.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    std::ifstream f(folder_ + "/" + name + ".glsl");
    if (!f) {
        std::fprintf(stderr, "shader %s not found in %s\n", name.c_str(), folder_.c_str());
        return cache_[name] = nullptr;
    }
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return cache_[name] = Shader::from_source(std::move(text), name);
}

ShaderMaterial::ShaderMaterial(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Assigns just the Material part of this object, so the render modes are a copy and can be
    // changed per material without touching the shared shader.
    if (shader_) static_cast<Material&>(*this) = shader_->modes();
}

void ShaderMaterial::warn(std::string_view name, const char* why) {
    // One message per name for this material, whatever the reason, so a bad set() repeated each
    // frame does not flood the log.
    if (!warned_.emplace(name).second) return;
    std::fprintf(stderr, "shader %s: %s %.*s\n", shader_ ? shader_->name().c_str() : "(none)", why,
                 static_cast<int>(name.size()), name.data());
}

// A refused value changes nothing: the parameter keeps what was set before, or the shader's
// default. Accepted values are stored already converted, so get() returns the declared type.
void ShaderMaterial::set(std::string_view name, ParamValue value) {
    const ShaderParam* p = shader_ ? shader_->find(name) : nullptr;
    if (!p) return warn(name, "has no parameter");
    ParamValue v;
    if (!convert(p->type, value, v)) return warn(name, "got a value of the wrong kind for");
    values_.insert_or_assign(std::string(name), std::move(v));
}

ParamValue ShaderMaterial::get(std::string_view name) const {
    // A value set on this material comes first, then the shader's default. An unknown name gives
    // 0.0f without a warning.
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    if (const ShaderParam* p = shader_ ? shader_->find(name) : nullptr) return p->default_value;
    return 0.0f;
}

// Ints and bools are widened to float. A vector, colour, matrix or texture gives 0, the same as an
// unknown name.
float ShaderMaterial::get_float(std::string_view name) const {
    const ParamValue v = get(name);
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    return 0.0f;
}

}  // namespace zarvo
