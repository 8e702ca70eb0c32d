#pragma once
// GL programs from one GLSL body: the body is compiled twice, once with
// VERTEX_STAGE and once with FRAGMENT_STAGE defined, behind the context's version
// header ("#version 330 core", or "#version 300 es" with precisions), so that every
// shader is the same text on the desktop and on GLES 3.0.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zarvo {

class ShaderProgram {
  public:
    // Null with `error` filled when either stage fails to compile or the link fails.
    static std::unique_ptr<ShaderProgram> build(const std::string& header, const std::string& defines,
                                                const std::string& body, std::string* error);
    ~ShaderProgram();
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    GLuint id() const { return id_; }
    // −1 for a uniform the program does not use (GL ignores writes to −1).
    GLint uniform(const char* name) const;

  private:
    ShaderProgram() = default;
    GLuint id_ = 0;
    // Looked up by the name's characters, so that a lookup never builds a string.
    mutable std::map<std::string, GLint, std::less<>> locations_;
};

// Programs by a key that names the body and its defines; a failure is remembered so
// that a broken shader is not rebuilt every frame.
class ProgramCache {
  public:
    explicit ProgramCache(std::string header) : header_(std::move(header)) {}
    const std::string& header() const { return header_; }
    // The program, or null after a failure (its message in last_error()). `source` names
    // where the body came from (a shader file; the key when empty): a failure is reported
    // on one line of standard error with the compiler's log, once per source, however
    // many variants of it fail.
    ShaderProgram* get(const std::string& key, const std::string& defines, const std::string& body,
                       std::string_view source = {});
    // Whether a key has been built (or has failed) already; its program in *out.
    bool find(std::string_view key, ShaderProgram** out) const;
    const std::string& last_error() const { return last_error_; }
    size_t size() const { return programs_.size(); }
    // Deletes every program (and forgets the failures): they are built again on their next
    // get(). A failure already reported is not reported again.
    void clear() { programs_.clear(); }

  private:
    std::string header_;
    std::map<std::string, std::unique_ptr<ShaderProgram>, std::less<>> programs_;
    std::string last_error_;
    std::set<std::string, std::less<>> reported_;
};

}  // namespace zarvo
