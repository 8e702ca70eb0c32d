#pragma once
// Building GL programs: the one place that compiles shader stages and links them, for
// the canvas and for the 3D renderer alike.
#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace zarvo {

// Compiles `vertex` and `fragment` and links them into a program; each name in
// `attributes` is bound to its index before linking. Returns 0 on failure, with
// `error` naming the stage ("vertex: ", "fragment: " or "link: ") and the driver's log.
GLuint link_program(const std::string& vertex, const std::string& fragment,
                    const std::vector<std::string>& attributes, std::string& error);

}  // namespace zarvo
