#pragma once
// The figure shaders (skin, kit, distant_skin, enamel, mouth, scalp, hair, eyes and the
// compact profile's kit_mobile) and new materials of them. The shaders are read once from
// the packaged shader folder (assets/shaders beside the program by default).
#include <memory>
#include <string>
#include <string_view>

namespace zarvo {

class Shader;
class ShaderMaterial;

struct FigureMaterials {
    // Where the shader files are ("<folder>/<name>.glsl"); resets the loaded shaders.
    static void set_folder(std::string folder);
    // The shader of a base name; a missing or unreadable file gives a shader that draws
    // nothing, with its error naming the file (logged once).
    static std::shared_ptr<Shader> shader(std::string_view name);
    // A new material of a figure shader.
    static std::shared_ptr<ShaderMaterial> make(std::string_view name);
    // A new compact-profile figure material: kit_mobile with "role" = role (0 plain parts
    // and boots, 4 shirt, 5 shorts, 6 socks, 7 skin, 8 hair cap, 9 eyes, 10 far body).
    static std::shared_ptr<ShaderMaterial> actor(int role);
};

}  // namespace zarvo
