/*
 * Picks the one current camera of a node tree and maps global points through its view and
 * projection to canvas positions.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/window.h"

namespace zarvo {

void Camera3D::make_current() {
    Node* top = this;
    while (top->parent()) top = top->parent();
    // Clear every other camera in the same tree.
    std::vector<Node*> stack{top};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (auto* c = dynamic_cast<Camera3D*>(n)) c->current_ = false;
        for (size_t i = 0; i < n->child_count(); ++i) stack.push_back(n->child(i));
    }
    // Set after the walk, which clears this camera too.
    current_ = true;
}

Mat4 Camera3D::projection() const {
    const float aspect =
        static_cast<float>(std::max(viewport_width, 1)) / static_cast<float>(std::max(viewport_height, 1));
    if (orthographic) {
        // Half the visible height: size 2 spans -1 to 1 vertically, and about -1.78 to 1.78 across
        // at 1280 × 720.
        const float h = std::max(size, 1e-4f) * 0.5f;
        return Mat4::orthographic(-h * aspect, h * aspect, -h, h, near, std::max(far, near + 1e-3f));
    }
    return Mat4::perspective(clampf(fov, 1.0f, 179.0f) * PI / 180.0f, aspect, std::max(near, 1e-4f),
                             std::max(far, near + 1e-3f));
}

Vec2f Camera3D::project_to_canvas(Vec3 point) const {
    const Vec4 clip = projection() * (view() * Vec4{point.x, point.y, point.z, 1});
    const float w = std::fabs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const float vw = static_cast<float>(std::max(viewport_width, 1)),
                vh = static_cast<float>(std::max(viewport_height, 1));
    // Clip y points up and pixel y down, hence the flip: y / w of 1 lands on row 0, and -1 on the
    // bottom edge.
    const Vec2f px{(clip.x / w * 0.5f + 0.5f) * vw, (0.5f - clip.y / w * 0.5f) * vh};
    return CanvasMapping::fit(vw, vh).to_canvas(px);
}

bool Camera3D::is_behind(Vec3 point) const {
    const Transform g = global_transform();
    // Only the sign matters; a point exactly on the plane gives 0 and does not count as behind.
    return dot(point - g.origin, -g.basis.z) < 0;
}

}  // namespace zarvo
