/*
 * Decodes an image file into a shared texture, giving null when loading fails.
 */
#include "engine/render/texture.h"

namespace zarvo {

std::shared_ptr<Texture> Texture::load(const std::string& path) {
    Image img;
    if (!img.load_file(path)) return nullptr;
    return std::make_shared<Texture>(std::move(img));
}

}  // namespace zarvo
