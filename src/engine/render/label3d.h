#pragma once
// Text in the 3D scene (shirt numbers, captions): DejaVu glyphs from the shared font
// library, laid out at `font_size` pixels and placed at `pixel_size` metres a pixel, in
// the node's xy plane, readable from +z. Lines (split at '\n') are centred on the
// node's origin, each line box `font_size` × `pixel_size` metres high. Unlit, alpha
// blended, no outline. The mesh and its glyph picture are made again only when the
// text, the font size, the pixel size or the font library change; the colour is the
// material's. Put it under a BoneAttachment3D to follow a bone.
#include <memory>
#include <string>

#include "engine/render/material.h"
#include "engine/render/node3d.h"
#include "engine/render/texture.h"

namespace zarvo {

class FontLibrary;

class Label3D : public MeshInstance3D {
  public:
    explicit Label3D(std::string name = "Label");

    // The fonts to draw with (loaded by the game); the label keeps them alive.
    void set_fonts(std::shared_ptr<FontLibrary> fonts);
    void set_text(std::string text);
    void set_font_size(int size);      // pixels, 1..512
    void set_pixel_size(float metres); // metres a pixel, above 0
    void set_color(Color c);
    const std::string& text() const { return text_; }
    int font_size() const { return font_size_; }
    float pixel_size() const { return pixel_size_; }
    Color color() const { return material_->albedo; }

    // Height of one line box in metres (font size × pixel size) and the number of lines.
    float line_height() const { return static_cast<float>(font_size_) * pixel_size_; }
    int line_count() const { return lines_; }
    // How many times the mesh has been made.
    int rebuilds() const { return rebuilds_; }

  private:
    void rebuild();

    std::shared_ptr<FontLibrary> fonts_;
    std::string text_;
    int font_size_ = 32;
    float pixel_size_ = 0.005f;
    int lines_ = 0;
    int rebuilds_ = 0;
    std::shared_ptr<StandardMaterial> material_;
    std::shared_ptr<Texture> glyphs_;
};

}  // namespace zarvo
