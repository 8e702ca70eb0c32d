/*
 * Turns shader source text into a Shader with plain GLSL code, a parameter list and render flags,
 * and keeps a material's parameter values in the types that shader declares. Shader::from_source
 * copies the source piece by piece, dropping the render_mode line and rewriting the uniform
 * declarations it can read. ShaderLibrary reads shader files and caches the outcome by name.
 * ShaderMaterial takes over the flags when built, then checks values against the parameter list
 * before storing them. Parse errors stay in the shader as text, and unusable values are dropped
 * with a warning or silently.
 */
#include "engine/render/material.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>

namespace zarvo {

namespace {

// Matches the whole name, case included. On failure `out` keeps its old value, so the caller has
// to pick a type itself.
bool parse_type(const std::string& t, ParamType& out) {
    static const std::pair<const char*, ParamType> TYPES[] = {
        {"int", ParamType::INT},     {"float", ParamType::FLOAT}, {"bool", ParamType::BOOL},
        {"vec2", ParamType::VEC2},   {"vec3", ParamType::VEC3},   {"vec4", ParamType::VEC4},
        {"color", ParamType::COLOR}, {"mat3", ParamType::MAT3},   {"sampler2D", ParamType::SAMPLER2D}};
    for (const auto& [name, type] : TYPES)
        if (t == name) {
            out = type;
            return true;
        }
    return false;
}

// GLSL has no colour type, so COLOR is declared as vec4; the difference lives on in
// ShaderParam::type. The last return serves a value outside the enum.
const char* glsl_type(ParamType t) {
    switch (t) {
        case ParamType::INT:
            return "int";
        case ParamType::FLOAT:
            return "float";
        case ParamType::BOOL:
            return "bool";
        case ParamType::VEC2:
            return "vec2";
        case ParamType::VEC3:
            return "vec3";
        case ParamType::VEC4:
        case ParamType::COLOR:
            return "vec4";
        case ParamType::MAT3:
            return "mat3";
        case ParamType::SAMPLER2D:
            return "sampler2D";
    }
    return "float";
}

// Collects the numbers in a default's text in order, without evaluating expressions: "vec3(1, 0.5,
// 0)" gives 1, 0.5, 0.
std::vector<float> numbers_in(const std::string& text) {
    std::vector<float> out;
    const char* p = text.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            const float v = std::strtof(p, &end);
            // strtof leaves `end` at `p` when a lone sign or dot starts no number; the character
            // is then stepped over, so the loop still advances.
            if (end != p) {
                out.push_back(v);
                p = end;
                continue;
            }
        } else if ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z')) {
            // Skip identifiers such as vec3 so that their digits are not read as numbers.
            while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9') ||
                   *p == '_')
                ++p;
            continue;
        }
        ++p;
    }
    return out;
}

// The type of each returned literal picks the variant alternative, so 0, 0.0f and false are not
// interchangeable here. The sampler case returns a typed null pointer for the same reason. A
// colour's zero is opaque black.
ParamValue zero_of(ParamType t) {
    switch (t) {
        case ParamType::INT:
            return 0;
        case ParamType::FLOAT:
            return 0.0f;
        case ParamType::BOOL:
            return false;
        case ParamType::VEC2:
            return Vec2f{};
        case ParamType::VEC3:
            return Vec3{};
        case ParamType::VEC4:
            return Vec4{};
        case ParamType::COLOR:
            return Color{0, 0, 0, 1};
        case ParamType::MAT3:
            return Basis{};
        case ParamType::SAMPLER2D:
            return std::shared_ptr<Texture>();
    }
    return 0.0f;
}

// Gives a value of type `t` for whatever text stands after the '='. Missing text, text without
// numbers and samplers fall back to zero_of.
ParamValue parse_default(ParamType t, const std::string& text) {
    if (text.empty() || t == ParamType::SAMPLER2D) return zero_of(t);
    // The letters "true" decide; other text, digits included, gives false.
    if (t == ParamType::BOOL) return text.find("true") != std::string::npos;
    std::vector<float> n = numbers_in(text);
    if (n.empty()) return zero_of(t);
    // A single number fills all components, as in GLSL constructors: vec3(0.5) gives 0.5, 0.5,
    // 0.5. A longer list that is still too short is padded with zeros: vec3(1, 2) gives 1, 2, 0.
    auto at = [&](size_t i) { return n.size() == 1 ? n[0] : (i < n.size() ? n[i] : 0.0f); };
    switch (t) {
        case ParamType::INT:
            return static_cast<int>(n[0]);
        case ParamType::FLOAT:
            return n[0];
        case ParamType::VEC2:
            return Vec2f{at(0), at(1)};
        case ParamType::VEC3:
            return Vec3{at(0), at(1), at(2)};
        case ParamType::VEC4:
            return Vec4{at(0), at(1), at(2), at(3)};
        case ParamType::COLOR:
            // Two or three numbers leave alpha at 1. A single number fills alpha too, so vec4(0.5)
            // has alpha 0.5.
            return Color{at(0), at(1), at(2), n.size() >= 4 || n.size() == 1 ? at(3) : 1.0f};
        case ParamType::MAT3:
            // One number goes on the diagonal, as mat3(1.0) does in GLSL, instead of into all nine
            // places.
            if (n.size() == 1) return Basis::from_scale({n[0], n[0], n[0]});
            return Basis{{at(0), at(1), at(2)}, {at(3), at(4), at(5)}, {at(6), at(7), at(8)}};
        default:
            return zero_of(t);
    }
}

// Converts a value to a parameter's type where that is unambiguous.
bool convert(ParamType t, const ParamValue& v, ParamValue& out) {
    // Reads int, float or bool as a float, with true as 1. Returns false for other kinds and
    // leaves `f` alone.
    auto scalar = [&](float& f) {
        if (auto* i = std::get_if<int>(&v))
            f = static_cast<float>(*i);
        else if (auto* x = std::get_if<float>(&v))
            f = *x;
        else if (auto* b = std::get_if<bool>(&v))
            f = *b ? 1.0f : 0.0f;
        else
            return false;
        return true;
    };
    float f = 0;
    switch (t) {
        case ParamType::INT:
            if (!scalar(f)) return false;
            // The cast drops the fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2.
            out = static_cast<int>(f);
            return true;
        case ParamType::FLOAT:
            // NaN and infinity are refused like a value of the wrong kind, so the parameter keeps
            // what it had.
            if (!scalar(f) || !std::isfinite(f)) return false;
            out = f;
            return true;
        case ParamType::BOOL:
            if (!scalar(f)) return false;
            out = f != 0;
            return true;
        case ParamType::VEC2:
            if (!std::holds_alternative<Vec2f>(v)) return false;
            out = v;
            return true;
        case ParamType::VEC3:
            // A colour loses its alpha here. A Vec4 is not accepted for a vec3.
            if (auto* c = std::get_if<Color>(&v))
                out = Vec3{c->r, c->g, c->b};
            else if (std::holds_alternative<Vec3>(v))
                out = v;
            else
                return false;
            return true;
        case ParamType::VEC4:
        case ParamType::COLOR: {
            // Both four-component types pass through `q`. A Vec3 gets 1 as its fourth component,
            // so {1, 0, 0} set on a colour parameter is opaque red.
            Vec4 q;
            if (auto* c = std::get_if<Color>(&v))
                q = {c->r, c->g, c->b, c->a};
            else if (auto* x = std::get_if<Vec4>(&v))
                q = *x;
            else if (auto* y = std::get_if<Vec3>(&v))
                q = {y->x, y->y, y->z, 1};
            else
                return false;
            if (t == ParamType::COLOR)
                out = Color{q.x, q.y, q.z, q.w};
            else
                out = q;
            return true;
        }
        case ParamType::MAT3:
            if (!std::holds_alternative<Basis>(v)) return false;
            out = v;
            return true;
        case ParamType::SAMPLER2D:
            // The test looks at the kind held, not at the pointer, so a null texture is accepted
            // and stored.
            if (!std::holds_alternative<std::shared_ptr<Texture>>(v)) return false;
            out = v;
            return true;
    }
    return false;
}

}  // namespace

namespace {

bool ident_char(char c) {
    // The cast matters: isalnum is undefined for negative values, which plain char can give for
    // non-ASCII bytes.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The word at `at`, if `at` starts one: the identifier characters from there.
std::string_view word_at(std::string_view s, size_t at) {
    size_t end = at;
    while (end < s.size() && ident_char(s[end])) ++end;
    // `at` may equal the size, which gives an empty word; beyond it substr throws.
    return s.substr(at, end - at);
}

size_t skip_space(std::string_view s, size_t at) {
    while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    // May return the size of the text, so callers compare before they read a character there.
    return at;
}

// Where `keyword` next appears as a whole word at or after `from`, or npos.
size_t find_word(std::string_view s, std::string_view keyword, size_t from) {
    for (size_t at = s.find(keyword, from); at != std::string_view::npos; at = s.find(keyword, at + 1)) {
        // Both neighbours must be outside the identifier set: "uniform" is not found in "uniforms"
        // or "my_uniform". The text's ends count as boundaries.
        const bool starts = at == 0 || !ident_char(s[at - 1]);
        const bool ends = at + keyword.size() >= s.size() || !ident_char(s[at + keyword.size()]);
        if (starts && ends) return at;
    }
    return std::string_view::npos;
}

// Whether the text defines `void <name>()`.
bool defines_function(std::string_view s, std::string_view name) {
    for (size_t at = find_word(s, "void", 0); at != std::string_view::npos;
         at = find_word(s, "void", at + 4)) {
        // The 4 is the length of "void". Space may stand between the tokens, but the parentheses
        // must hold nothing else: "void vertex ( )" matches and "void vertex(void)" does not.
        size_t p = skip_space(s, at + 4);
        if (word_at(s, p) != name) continue;
        p = skip_space(s, p + name.size());
        if (p >= s.size() || s[p] != '(') continue;
        p = skip_space(s, p + 1);
        if (p < s.size() && s[p] == ')') return true;
    }
    return false;
}

}  // namespace

std::shared_ptr<Shader> Shader::from_source(std::string source, std::string name, std::string file) {
    auto s = std::make_shared<Shader>();
    s->name_ = std::move(name);
    s->file_ = std::move(file);
    // A view into `source`, which must therefore stay unmoved and unchanged until parsing ends.
    const std::string_view src = source;
    std::string code;
    // Source before this offset has been dealt with, either copied to `code` or deliberately left
    // out.
    size_t copied = 0;
    // Keeps the first error and lets parsing go on, so a failed shader still gets code, an id and
    // the parameters that could be read.
    auto fail = [&](std::string why) {
        if (s->error_.empty()) s->error_ = std::move(why);
    };
    // render_mode a, b, c;
    if (size_t at = find_word(src, "render_mode", 0); at != std::string_view::npos) {
        const size_t end = src.find(';', at);
        if (end == std::string_view::npos) {
            fail("render_mode without ';'");
        } else {
            // The 11 is the length of "render_mode". The names are split at any non-identifier
            // character, and of two blend modes the later one wins.
            const std::string_view modes = src.substr(at + 11, end - at - 11);
            for (size_t p = 0; p < modes.size();) {
                if (!ident_char(modes[p])) {
                    ++p;
                    continue;
                }
                const std::string_view w = word_at(modes, p);
                p += w.size();
                if (w == "unshaded")
                    s->modes_.unshaded = true;
                else if (w == "cull_disabled")
                    s->modes_.double_sided = true;
                else if (w == "blend_alpha")
                    s->modes_.blend = BlendMode::ALPHA;
                else if (w == "blend_add")
                    s->modes_.blend = BlendMode::ADD;
                else if (w == "depth_draw_never")
                    s->modes_.depth_write = false;
                else if (w == "fog_disabled")
                    s->modes_.fog = false;
                else
                    fail("unknown render mode " + std::string(w));
            }
            // The statement is left out because GLSL does not know it. The uniform scan starts
            // after it, so parameters have to be declared below the render_mode line.
            code.append(src.substr(0, at));
            copied = end + 1;
        }
    }
    // uniform <type> <name> [: <hint>] [= <default>];
    for (size_t at = find_word(src, "uniform", copied), from = copied; at != std::string_view::npos;
         at = find_word(src, "uniform", from)) {
        // Moved past the keyword before anything can fail, so that `continue` finds the next
        // declaration and not this one again.
        from = at + 7;
        size_t p = skip_space(src, at + 7);
        const std::string_view type = word_at(src, p);
        p = skip_space(src, p + type.size());
        const std::string_view pname = word_at(src, p);
        p = skip_space(src, p + pname.size());
        if (p < src.size() && src[p] == ':') {
            p = skip_space(src, p + 1);
            // Skips a one-word hint. A hint with arguments leaves `p` at its '(' and makes the
            // declaration unreadable.
            p = skip_space(src, p + word_at(src, p).size());
        }
        std::string_view def;
        if (p < src.size() && src[p] == '=') {
            const size_t end = src.find(';', p);
            if (end == std::string_view::npos) {
                fail("parameter default without ';'");
                // No ';' is left in the rest of the text, so no later declaration could be
                // complete either.
                break;
            }
            def = src.substr(p + 1, end - p - 1);
            p = end;
        }
        // On failure `copied` stays put, so the declaration's text reaches `code` unchanged.
        // "uniform highp float x;" ends up here, with highp taken as the type and float as the
        // name.
        if (type.empty() || pname.empty() || p >= src.size() || src[p] != ';') {
            fail("unreadable parameter declaration");
            continue;
        }
        ShaderParam param;
        param.name = std::string(pname);
        if (!parse_type(std::string(type), param.type)) {
            fail("unknown parameter type " + std::string(type) + " of " + param.name);
            // Falls back to a valid type so that the default and the rewritten uniform agree; the
            // recorded error marks the shader as failed.
            param.type = ParamType::FLOAT;
        }
        param.default_value = parse_default(param.type, std::string(def));
        // Copies the text since the last declaration, then a bare uniform: "uniform color tint =
        // vec4(1);" becomes "uniform vec4 tint;", with the default held in `param`.
        code.append(src.substr(copied, at - copied));
        code += std::string("uniform ") + glsl_type(param.type) + " " + param.name + ";";
        s->params_.push_back(std::move(param));
        copied = p + 1;
        from = copied;
    }
    code.append(src.substr(std::min(copied, src.size())));
    s->has_vertex_ = defines_function(code, "vertex");
    s->has_fragment_ = defines_function(code, "fragment");
    s->discards_ = find_word(code, "discard", 0) != std::string_view::npos;
    s->code_ = std::move(code);
    // Hashes the rewritten code alone, so shaders that differ just in name, defaults or render
    // modes share an id.
    s->id_ = std::hash<std::string>{}(s->code_);
    return s;
}

// The pointer goes into params_ and lives as long as the shader. Of two parameters with one name,
// the first is found.
const ShaderParam* Shader::find(std::string_view n) const {
    for (const ShaderParam& p : params_)
        if (p.name == n) return &p;
    return nullptr;
}

std::shared_ptr<Shader> ShaderLibrary::get(const std::string& name) {
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    const std::string path = folder_ + "/" + name + ".glsl";
    std::ifstream f(path);
    // The null is cached too, so a file that appears later is not picked up by this library.
    if (!f) return cache_[name] = nullptr;
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return cache_[name] = Shader::from_source(std::move(text), name, path);
}

ShaderMaterial::ShaderMaterial(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
    // Assigns just the Material part, copying the flags. Later changes to this material do not
    // reach the shader, and without a shader the defaults stand.
    if (shader_) static_cast<Material&>(*this) = shader_->modes();
}

void ShaderMaterial::warn(std::string_view name, const char* why) {
    // A shader that failed has been reported once where that was found; its parameters
    // would only repeat it for every material.
    if (!shader_ || !shader_->error().empty()) return;
    // One set covers both reasons, so a name warned about as unknown or mistyped stays quiet from
    // then on.
    if (!warned_.emplace(name).second) return;
    std::fprintf(stderr, "shader %s: %s %.*s\n", shader_ ? shader_->name().c_str() : "(none)", why,
                 static_cast<int>(name.size()), name.data());
}

void ShaderMaterial::set(std::string_view name, ParamValue value) {
    const ShaderParam* p = shader_ ? shader_->find(name) : nullptr;
    if (!p) return warn(name, "has no parameter");
    ParamValue v;
    // Converting before storing keeps values_ in the declared types. A refused value leaves the
    // earlier one in place.
    if (!convert(p->type, value, v)) return warn(name, "got a value of the wrong kind for");
    values_.insert_or_assign(std::string(name), std::move(v));
}

ParamValue ShaderMaterial::get(std::string_view name) const {
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    if (const ShaderParam* p = shader_ ? shader_->find(name) : nullptr) return p->default_value;
    // An unknown name gives a float zero and no warning.
    return 0.0f;
}

// Reads numeric and bool parameters as a float; vectors, matrices and textures give 0.
float ShaderMaterial::get_float(std::string_view name) const {
    const ParamValue v = get(name);
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* i = std::get_if<int>(&v)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0f : 0.0f;
    return 0.0f;
}

}  // namespace zarvo
