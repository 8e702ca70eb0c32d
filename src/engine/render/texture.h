#pragma once
// Textures: an image on the CPU with its sampling settings. The renderer uploads it
// (with mipmaps when asked) on first use and again whenever the image changes.
#include <memory>
#include <string>

#include "engine/render/image.h"
#include "engine/render/mesh.h"  // GpuResource

namespace zarvo {

class Texture {
  public:
    Texture() = default;
    explicit Texture(Image img) : image_(std::move(img)) {}

    // A PNG or JPEG file; null when it can't be read or decoded.
    static std::shared_ptr<Texture> load(const std::string& path);
    static std::shared_ptr<Texture> from_image(Image img) {
        return std::make_shared<Texture>(std::move(img));
    }

    const Image& image() const { return image_; }
    // Editing access: the texture is uploaded again before its next draw (edits through
    // the image's own calls made later are followed too).
    Image& edit_image() {
        ++changes_;
        return image_;
    }
    void set_image(Image img) {
        image_ = std::move(img);
        ++changes_;
    }
    // Moves whenever the pixels may have changed.
    uint64_t revision() const { return (changes_ << 32) + image_.revision(); }
    int width() const { return image_.width(); }
    int height() const { return image_.height(); }

    bool mipmaps = true;
    bool linear = true;       // linear filtering (else nearest)
    bool repeat = true;       // wrap (else clamp to edge)
    float anisotropy = 4.0f;  // 1 turns anisotropic filtering off; clamped to what the GPU offers
    // The texels are colours, written in sRGB as images are: renderers that light in linear
    // light decode them. Data (normals, masks, coverage) sets false and is read as stored.
    // One-channel images are always read as data.
    bool color = true;

    mutable std::shared_ptr<GpuResource> gpu;
    mutable uint64_t gpu_revision = 0;
    mutable uint64_t gpu_settings = 0;

  private:
    Image image_;
    uint64_t changes_ = 0;
};

}  // namespace zarvo
