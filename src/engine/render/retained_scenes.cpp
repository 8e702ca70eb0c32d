/*
 * Stores models and textures in one map from path to variant, so a path holds one kind at a time
 * and a typed lookup goes through find() and then checks which kind is there.
 */
#include "engine/render/retained_scenes.h"

namespace zarvo {

void RetainedScenes::put(const std::string& path, std::shared_ptr<ModelData> model) {
    // A null model leaves an earlier entry under this path in place; it does not clear it.
    if (model) items_.insert_or_assign(path, RetainedResource(std::move(model)));
}

void RetainedScenes::put(const std::string& path, std::shared_ptr<Texture> texture) {
    if (texture) items_.insert_or_assign(path, RetainedResource(std::move(texture)));
}

// The pointer leads into the map's own entry, so it dangles once that path is erased or the map is
// cleared.
const RetainedResource* RetainedScenes::find(std::string_view path) const {
    auto it = items_.find(path);
    return it == items_.end() ? nullptr : &it->second;
}

std::shared_ptr<ModelData> RetainedScenes::model(std::string_view path) const {
    const RetainedResource* r = find(path);
    // get_if gives null for a path that holds a texture, so a wrong kind reads as absent and does
    // not throw.
    auto* m = r ? std::get_if<std::shared_ptr<ModelData>>(r) : nullptr;
    return m ? *m : nullptr;
}

std::shared_ptr<Texture> RetainedScenes::texture(std::string_view path) const {
    const RetainedResource* r = find(path);
    auto* t = r ? std::get_if<std::shared_ptr<Texture>>(r) : nullptr;
    return t ? *t : nullptr;
}

void RetainedScenes::erase(std::string_view path) {
    auto it = items_.find(path);
    // Callers that still hold the shared pointer keep the resource alive after this.
    if (it != items_.end()) items_.erase(it);
}

}  // namespace zarvo
