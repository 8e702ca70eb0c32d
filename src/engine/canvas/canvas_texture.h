#pragma once
// Pictures drawn by the canvas: made from pixels, PNG bytes or a radial gradient.
// A texture keeps its pixels on the CPU and is uploaded at its first draw, so it can be
// made before the window exists (or on the headless server, where it is never drawn).
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "engine/core/frame_capture.h"

namespace zarvo {

class CanvasRenderer;

struct GradientStop {
    float offset;  // 0 at the centre, 1 at the middle of an edge
    Color color;
};

class CanvasTexture {
  public:
    ~CanvasTexture();
    CanvasTexture(const CanvasTexture&) = delete;
    CanvasTexture& operator=(const CanvasTexture&) = delete;

    // Null when the picture is empty.
    static std::shared_ptr<CanvasTexture> from_pixels(Pixels pixels, bool linear = true);
    // PNG (or JPEG) bytes; null when they can't be decoded.
    static std::shared_ptr<CanvasTexture> from_image_data(std::string_view bytes, bool linear = true);
    // A size x size picture whose colour at distance d from the centre (1 at the middle
    // of an edge) follows the stops: the first stop's colour before it, the last one's
    // after it, linear between. Stops are taken in order of offset.
    static std::shared_ptr<CanvasTexture> radial_gradient(int size, std::vector<GradientStop> stops,
                                                          bool linear = true);
    static Pixels radial_gradient_pixels(int size, std::vector<GradientStop> stops);

    int width() const { return pixels_.width; }
    int height() const { return pixels_.height; }
    bool linear() const { return linear_; }
    const Pixels& pixels() const { return pixels_; }

  private:
    friend class CanvasRenderer;
    CanvasTexture(Pixels p, bool linear) : pixels_(std::move(p)), linear_(linear) {}
    Pixels pixels_;
    bool linear_ = true;
    uint32_t gl_name_ = 0;
    std::weak_ptr<void> context_;  // the GL context that owns gl_name_
};

}  // namespace zarvo
