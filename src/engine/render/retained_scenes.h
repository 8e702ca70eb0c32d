#pragma once
// Loaded resources kept between matches, by packaged path ("assets/player_mobile.glb",
// "assets/grass.png"): glTF models and textures. One map is shared, by reference, by
// the paced loader and the shader warm-up; when it fills and empties is theirs to say.
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "engine/render/gltf_loader.h"
#include "engine/render/texture.h"

namespace zarvo {

using RetainedResource = std::variant<std::shared_ptr<ModelData>, std::shared_ptr<Texture>>;

class RetainedScenes {
  public:
    // Keeps a resource under its path, in place of whatever was kept there; a null one is not kept.
    void put(const std::string& path, std::shared_ptr<ModelData> model);
    void put(const std::string& path, std::shared_ptr<Texture> texture);
    bool has(std::string_view path) const { return items_.find(path) != items_.end(); }
    // The model or texture kept under the path; null when nothing or the other kind is.
    std::shared_ptr<ModelData> model(std::string_view path) const;
    std::shared_ptr<Texture> texture(std::string_view path) const;
    const RetainedResource* find(std::string_view path) const;
    void erase(std::string_view path);
    void clear() { items_.clear(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

  private:
    std::map<std::string, RetainedResource, std::less<>> items_;
};

}  // namespace zarvo
