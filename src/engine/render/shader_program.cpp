/*
 * Builds GL programs from one GLSL body and keeps them by key. A ProgramCache::get() that misses
 * passes its header, the defines and the body to ShaderProgram::build(), which hands one source
 * per stage to link_program(). A failed build is stored as null, so one attempt settles a key
 * until clear(). Each program gathers its uniform locations as they are first asked for.
 */
#include "engine/render/shader_program.h"

#include "engine/core/gl_program.h"

#include <cstdio>
#include <vector>

namespace zarvo {

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& header, const std::string& defines,
                                                    const std::string& body, std::string* error) {
    std::string failure;
    // The header leads because GLSL wants #version ahead of other code; the stage macro precedes
    // the defines, so these can test it.
    const GLuint p = link_program(header + "#define VERTEX_STAGE\n" + defines + body,
                                  header + "#define FRAGMENT_STAGE\n" + defines + body, {}, failure);
    if (!p) {
        if (error) *error = failure;
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> prog(new ShaderProgram());
    prog->id_ = p;
    return prog;
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint ShaderProgram::uniform(const char* name) const {
    auto it = locations_.find(std::string_view(name));
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    // A location of −1 is stored too, so an unused name costs a single GL query per program.
    locations_.emplace(name, loc);
    return loc;
}

// True with a null *out means the key was tried and failed; on false *out is left untouched.
bool ProgramCache::find(std::string_view key, ShaderProgram** out) const {
    auto it = programs_.find(key);
    if (it == programs_.end()) return false;
    *out = it->second.get();
    return true;
}

ShaderProgram* ProgramCache::get(const std::string& key, const std::string& defines, const std::string& body,
                                 std::string_view source) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    std::string error;
    auto prog = ShaderProgram::build(header_, defines, body, &error);
    if (!prog) {
        last_error_ = error;
        const std::string_view what = source.empty() ? std::string_view(key) : source;
        if (reported_.emplace(what).second) {
            // The driver's log on the same line, its lines joined.
            std::string log = error;
            while (!log.empty() && (log.back() == '\n' || log.back() == ' ')) log.pop_back();
            // The next search starts inside the " | " just written, which holds no newline: "a\nb"
            // becomes "a | b".
            for (size_t at = 0; (at = log.find('\n', at)) != std::string::npos;) log.replace(at, 1, " | ");
            std::fprintf(stderr, "shader %.*s failed to compile: %s\n", int(what.size()), what.data(), log.c_str());
        }
    }
    // Taken before the move below empties prog; the cache keeps ownership, so the pointer is good
    // until clear().
    ShaderProgram* raw = prog.get();
    programs_.emplace(key, std::move(prog));
    return raw;
}

}  // namespace zarvo
