/*
 * Compiles and links two-stage GL programs with direct GL calls and caches them by key. On a miss,
 * ProgramCache::get() calls ShaderProgram::build(), which runs compile() for each stage and then
 * links. Error text comes back through the string pointer, prefixed with the step that failed, and
 * get() stores and prints it. The null result is cached as well, so a failed key is not compiled
 * again while its entry stays.
 */
#include "engine/shader_program.h"

#include <cstdio>
#include <vector>

namespace zarvo {

namespace {
GLuint compile(GLenum stage, const std::string& text, std::string* error) {
    const GLuint s = glCreateShader(stage);
    const char* src = text.c_str();
    // The null length array tells GL that the text ends at its terminating zero, which c_str()
    // provides.
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so that log.data() is a valid empty string even when the
        // driver reports a log length of 0.
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetShaderInfoLog(s, len, nullptr, log.data());
        if (error) *error = std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + log.data();
        // The log belongs to the shader object, so it has to be read before this delete.
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& header, const std::string& defines,
                                                    const std::string& body, std::string* error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, header + "#define VERTEX_STAGE\n" + defines + body, error);
    if (!vs) return nullptr;
    const GLuint fs =
        compile(GL_FRAGMENT_SHADER, header + "#define FRAGMENT_STAGE\n" + defines + body, error);
    if (!fs) {
        // The vertex stage compiled, but no program holds it yet, so it must be freed here or it
        // would leak.
        glDeleteShader(vs);
        return nullptr;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program,
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(static_cast<size_t>(std::max(len, 1)));
        glGetProgramInfoLog(p, len, nullptr, log.data());
        if (error) *error = std::string("link: ") + log.data();
        glDeleteProgram(p);
        return nullptr;
    }
    std::unique_ptr<ShaderProgram> prog(new ShaderProgram());
    // From here the object owns p, and its destructor deletes it.
    prog->id_ = p;
    return prog;
}

ShaderProgram::~ShaderProgram() {
    if (id_) glDeleteProgram(id_);
}

GLint ShaderProgram::uniform(const char* name) const {
    auto it = locations_.find(name);
    if (it != locations_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    // Stores −1 as well, so names the program does not use are not queried again.
    locations_.emplace(name, loc);
    return loc;
}

// A key whose build failed counts as found, with null in *out; for an unknown key *out is not
// written.
bool ProgramCache::find(const std::string& key, ShaderProgram** out) const {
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
    // Read before the move, which leaves prog null; the map owns the program from then on.
    ShaderProgram* raw = prog.get();
    programs_.emplace(key, std::move(prog));
    return raw;
}

}  // namespace zarvo
