#include "engine/render/shader_program.h"

#include "engine/core/gl_program.h"

#include <cstdio>
#include <vector>

namespace zarvo {

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& header, const std::string& defines,
                                                    const std::string& body, std::string* error) {
    std::string failure;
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
    locations_.emplace(name, loc);
    return loc;
}

bool ProgramCache::find(std::string_view key, ShaderProgram** out) const {
    auto it = programs_.find(key);
    if (it == programs_.end()) return false;
    *out = it->second.get();
    return true;
}

ShaderProgram* ProgramCache::get(const std::string& key, const std::string& defines,
                                 const std::string& body) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    std::string error;
    auto prog = ShaderProgram::build(header_, defines, body, &error);
    if (!prog) {
        last_error_ = error;
        std::fprintf(stderr, "shader program failed: %s\n", error.c_str());
    }
    ShaderProgram* raw = prog.get();
    programs_.emplace(key, std::move(prog));
    return raw;
}

}  // namespace zarvo
