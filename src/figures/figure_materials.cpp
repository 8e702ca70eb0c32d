/*
 * Reads shader source by base name, keeps one shared shader per name and builds new materials on
 * it. Both material makers go through the lookup, which fills a process-wide cache the first time
 * a name is asked for, so the folder should be set before the shaders it is meant to affect are
 * requested.
 */
#include "figures/figure_materials.h"

#include <cstdio>
#include <map>

#include "engine/render/material.h"

namespace zarvo {
namespace {

struct Library {
    std::string folder = "assets/shaders";
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
};

Library& library() {
    static Library l;
    return l;
}

}  // namespace

void FigureMaterials::set_folder(std::string folder) {
    library().folder = std::move(folder);
    // Names looked up before are read again from the new folder; shared pointers handed out
    // earlier keep the old shaders alive.
    library().shaders.clear();
}

std::shared_ptr<Shader> FigureMaterials::shader(std::string_view name) {
    Library& l = library();
    if (const auto it = l.shaders.find(name); it != l.shaders.end()) return it->second;
    const std::string path = l.folder + "/" + std::string(name) + ".glsl";
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[8192];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    std::shared_ptr<Shader> s = Shader::from_source(text, std::string(name), path);
    // Said once here (the library lives for the run); one that fails to compile is named by
    // the renderer.
    if (text.empty()) {
        s->set_error("figure shader " + path + " is missing");
        std::fprintf(stderr, "Figures: %s\n", s->error().c_str());
    } else if (!s->error().empty()) {
        std::fprintf(stderr, "Figures: figure shader %s is unreadable: %s\n", path.c_str(), s->error().c_str());
    }
    // A failed shader is stored too, so later requests get the same object without another file
    // read or log line.
    l.shaders.emplace(std::string(name), s);
    return s;
}

std::shared_ptr<ShaderMaterial> FigureMaterials::make(std::string_view name) {
    return std::make_shared<ShaderMaterial>(shader(name));
}

std::shared_ptr<ShaderMaterial> FigureMaterials::actor(int role) {
    auto m = make("kit_mobile");
    m->set("role", role);
    return m;
}

}  // namespace zarvo
