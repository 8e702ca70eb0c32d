/*
 * Draws the visible canvas items of a node tree with one GL program and one pair of vertex and
 * index buffers. render() brings the layers' recorded lists up to date, joins them with fresh
 * sprite quads in frame_, records the text fields into lists of their own, and only then uploads
 * the glyph atlas and draws, since recording may still add glyphs. The fields then go through the
 * same frame_ and buffers one by one, each clipped to its rectangle. A change of atlas generation
 * voids recorded glyph coordinates, so recording is repeated when it happens.
 */
#include "engine/canvas/canvas_renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/core/gl_program.h"
#include "engine/canvas/text_field.h"

namespace zarvo {

namespace {
// One body for GLSL 3.30 and GLSL ES 3.00; the version line is added at run time.
const char* VERTEX_BODY = R"(
uniform vec3 u_map;      // canvas to pixels: scale, offset x, offset y
uniform vec2 u_target;   // framebuffer size in pixels
uniform vec2 u_tex_size; // texels of the bound texture
in vec2 a_pos;
in vec2 a_uv;
in vec4 a_color;
out vec2 v_uv;
out vec4 v_color;
void main() {
    vec2 px = u_map.yz + a_pos * u_map.x;
    gl_Position = vec4(px.x / u_target.x * 2.0 - 1.0, 1.0 - px.y / u_target.y * 2.0, 0.0, 1.0);
    v_uv = a_uv / u_tex_size;
    v_color = a_color;
}
)";
const char* FRAGMENT_BODY = R"(
uniform sampler2D u_tex;
uniform int u_alpha_only; // the glyph atlas holds coverage in its red channel
in vec2 v_uv;
in vec4 v_color;
out vec4 o_color;
void main() {
    vec4 t = texture(u_tex, v_uv);
    o_color = u_alpha_only == 1 ? vec4(v_color.rgb, v_color.a * t.r) : v_color * t;
}
)";

}  // namespace

CanvasRenderer::CanvasRenderer(const std::string& glsl_header, FontLibrary* fonts) : fonts_(fonts) {
    const GLuint p = link_program(glsl_header + VERTEX_BODY, glsl_header + FRAGMENT_BODY,
                                  {"a_pos", "a_uv", "a_color"}, error_);
    // A failed link leaves program_ and the other names at 0: ok() is then false, render() returns
    // early and the destructor deletes nothing.
    if (!p) {
        error_ = "canvas " + error_;
        return;
    }
    program_ = p;
    u_map_ = glGetUniformLocation(p, "u_map");
    u_target_ = glGetUniformLocation(p, "u_target");
    u_tex_size_ = glGetUniformLocation(p, "u_tex_size");
    u_alpha_only_ = glGetUniformLocation(p, "u_alpha_only");
    u_tex_ = glGetUniformLocation(p, "u_tex");

    GLuint names[2];
    glGenVertexArrays(1, &names[0]);
    vao_ = names[0];
    glGenBuffers(2, names);
    vbo_ = names[0];
    ibo_ = names[1];
    // The vertex array keeps the index buffer binding and the attribute layout, which is tied to
    // vbo_ as bound now. flush() therefore restores both by binding vao_ alone, and binds vbo_
    // only to upload into it.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                          reinterpret_cast<void*>(offsetof(CanvasVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(CanvasVertex),
                          reinterpret_cast<void*>(offsetof(CanvasVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(CanvasVertex),
                          reinterpret_cast<void*>(offsetof(CanvasVertex, color)));
    glBindVertexArray(0);
    GLuint tex = 0;
    glGenTextures(1, &tex);
    atlas_tex_ = tex;
}

CanvasRenderer::~CanvasRenderer() {
    alive_.reset();  // textures made by this context stop deleting their names
    if (program_) glDeleteProgram(program_);
    GLuint buffers[2] = {vbo_, ibo_};
    if (vbo_) glDeleteBuffers(2, buffers);
    GLuint vao = vao_;
    if (vao_) glDeleteVertexArrays(1, &vao);
    GLuint tex = atlas_tex_;
    if (atlas_tex_) glDeleteTextures(1, &tex);
}

void CanvasRenderer::record(SceneTree& tree, float pixel_scale) {
    stats_.layers_recorded = 0;
    FontLibrary* fonts = fonts_;
    // Twice at most: should the atlas start over while recording, every layer recorded
    // before that points at glyphs that are gone and records again.
    for (int pass = 0; pass < 2; ++pass) {
        const uint32_t generation = fonts ? fonts->atlas().generation() : 0;
        tree.walk([&](Node* n) {
            auto* item = dynamic_cast<CanvasItem*>(n);
            if (!item) return true;
            if (!item->is_visible()) return false;
            auto* layer = dynamic_cast<CanvasLayer*>(item);
            if (!layer) return true;
            // Besides a request, two changes make a recording stale: a new atlas generation, which
            // voids its glyph texels, and a new scale, since the smoothing fringe is one window
            // pixel wide and so differs in canvas units.
            if (layer->dirty_ || layer->recorded_generation_ != generation ||
                layer->recorded_scale_ != pixel_scale) {
                layer->dirty_ = false;  // a request made while drawing waits for the next frame
                layer->list_.clear();
                Canvas canvas(layer->list_, fonts, pixel_scale);
                layer->draw(canvas);
                layer->recorded_generation_ = fonts ? fonts->atlas().generation() : 0;
                layer->recorded_scale_ = pixel_scale;
                ++layer->draw_count_;
                ++stats_.layers_recorded;
            }
            return true;
        });
        if (!fonts || fonts->atlas().generation() == generation) break;
    }
}

// Copies a list to the end of frame_, shifting its indices by the vertices already there: behind 4
// vertices, index 2 becomes 6. The list's texture references are not copied, so something else has
// to keep those textures alive until flush().
void CanvasRenderer::append(const DrawList& list) {
    const uint32_t vbase = uint32_t(frame_.vertices.size());
    const uint32_t ibase = uint32_t(frame_.indices.size());
    frame_.vertices.insert(frame_.vertices.end(), list.vertices.begin(), list.vertices.end());
    frame_.indices.reserve(frame_.indices.size() + list.indices.size());
    for (uint32_t i : list.indices) frame_.indices.push_back(i + vbase);
    for (const DrawCommand& c : list.commands) {
        // Runs join only when they share a texture and touch in the index buffer, which keeps the
        // drawing order. After an atlas command of 6 indices, a list opening with 12 more atlas
        // indices has its first_index 0 shifted to 6, and the two become one command of 18.
        if (!frame_.commands.empty() && frame_.commands.back().texture == c.texture &&
            frame_.commands.back().first_index + frame_.commands.back().index_count ==
                c.first_index + ibase) {
            frame_.commands.back().index_count += c.index_count;
        } else {
            frame_.commands.push_back({c.texture, c.first_index + ibase, c.index_count});
        }
    }
}

void CanvasRenderer::gather(SceneTree& tree, float pixel_scale) {
    frame_.clear();
    fields_.clear();
    layers_.clear();
    DrawList sprite;
    tree.walk([&](Node* n) {
        auto* item = dynamic_cast<CanvasItem*>(n);
        if (!item) return true;
        if (!item->is_visible()) return false;
        if (auto* layer = dynamic_cast<CanvasLayer*>(item)) {
            layers_.push_back(layer);
            append(layer->list_);
        } else if (auto* s = dynamic_cast<Sprite*>(item)) {
            if (s->texture) {
                sprite.clear();
                Canvas c(sprite, fonts_, pixel_scale);
                c.texture_rect(s->texture, s->bounds(), s->tint);
                append(sprite);
                // The scratch list is cleared for the next sprite, so frame_ itself holds the
                // texture until it is drawn. A layer's textures are held by its own list.
                frame_.textures.push_back(s->texture);
            }
        } else if (auto* f = dynamic_cast<TextField*>(item)) {
            fields_.push_back(f);
        }
        return true;
    });
    stats_.layers_drawn = uint32_t(layers_.size());
}

void CanvasRenderer::upload_atlas() {
    if (!fonts_) {
        if (atlas_resizes_ == ~0u) {
            // Without fonts the atlas is just the white block solid shapes sample.
            GlyphAtlas blank;
            glBindTexture(GL_TEXTURE_2D, atlas_tex_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, blank.width(), blank.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                         blank.data());
            // GL's default minifying filter expects mipmaps; with only level 0 supplied the
            // texture would be incomplete, so the filter has to be set.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            atlas_resizes_ = 0;
        }
        return;
    }
    GlyphAtlas& atlas = fonts_->atlas();
    glBindTexture(GL_TEXTURE_2D, atlas_tex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (atlas.resizes() != atlas_resizes_) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width(), atlas.height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        atlas_resizes_ = atlas.resizes();
    } else if (atlas.dirty_bottom() > atlas.dirty_top()) {
        // Sends only the changed rows, at full width: a dirty range of 10 to 14 uploads 4 rows,
        // starting 10 rows into the data.
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, atlas.dirty_top(), atlas.width(),
                        atlas.dirty_bottom() - atlas.dirty_top(), GL_RED, GL_UNSIGNED_BYTE,
                        atlas.data() + size_t(atlas.dirty_top()) * size_t(atlas.width()));
    }
    atlas.mark_uploaded();
}

void CanvasRenderer::bind_texture(CanvasTexture* t) {
    if (!t) {
        glBindTexture(GL_TEXTURE_2D, atlas_tex_);
        const float h = fonts_ ? float(fonts_->atlas().height()) : float(GlyphAtlas::START_HEIGHT);
        glUniform2f(u_tex_size_, float(GlyphAtlas::WIDTH), h);
        glUniform1i(u_alpha_only_, 1);
        return;
    }
    // A texture is uploaded when first drawn. context_ points weakly at the alive_ of the renderer
    // that made the name: if that is gone or belongs to another renderer, the name is not used and
    // a new one is made from the pixels kept in memory.
    if (!t->gl_name_ || t->context_.lock().get() != alive_.get()) {
        GLuint name = 0;
        glGenTextures(1, &name);
        t->gl_name_ = name;
        t->context_ = alive_;
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels_.rgba.data());
        const GLint filter = t->linear_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, t->gl_name_);
    }
    glUniform2f(u_tex_size_, float(t->width()), float(t->height()));
    glUniform1i(u_alpha_only_, 0);
}

// Uploads frame_ and draws its commands in order. Uniforms go to the current program, so render()
// must have bound program_ first. It may run several times a frame over the same buffers, because
// GL carries out uploads and draws in the order issued.
void CanvasRenderer::flush(const CanvasMapping& pixels, int w, int h) {
    if (frame_.commands.empty()) return;
    const size_t vbytes = frame_.vertices.size() * sizeof(CanvasVertex);
    const size_t ibytes = frame_.indices.size() * sizeof(uint32_t);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    if (vbytes > vbo_capacity_) {
        // Grows to at least double, so steady growth seldom reallocates: from 1000 bytes, a need
        // of 1200 gives 2000 and a need of 5000 gives 5000.
        vbo_capacity_ = std::max(vbytes, vbo_capacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vbo_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vbytes), frame_.vertices.data());
    if (ibytes > ibo_capacity_) {
        ibo_capacity_ = std::max(ibytes, ibo_capacity_ * 2);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(ibo_capacity_), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, GLsizeiptr(ibytes), frame_.indices.data());
    glUniform3f(u_map_, pixels.scale, pixels.offset.x, pixels.offset.y);
    glUniform2f(u_target_, float(w), float(h));
    // An address no texture has. Starting from null would make a first atlas command look already
    // bound and skip its texture and uniforms.
    CanvasTexture* bound = reinterpret_cast<CanvasTexture*>(~uintptr_t(0));
    for (const DrawCommand& c : frame_.commands) {
        if (c.index_count == 0) continue;
        if (c.texture != bound) {
            bind_texture(c.texture);
            bound = c.texture;
        }
        glDrawElements(GL_TRIANGLES, GLsizei(c.index_count), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(uintptr_t(c.first_index) * sizeof(uint32_t)));
        ++stats_.draw_calls;
    }
    stats_.vertices += uint32_t(frame_.vertices.size());
    glBindVertexArray(0);
}

void CanvasRenderer::render(SceneTree& tree, const CanvasMapping& pixels, int w, int h, int64_t now_ms) {
    stats_.draw_calls = stats_.vertices = 0;
    if (!ok() || w <= 0 || h <= 0) return;
    glViewport(0, 0, w, h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(program_);
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(u_tex_, 0);

    // Text fields record every frame (caret blink); they are few. Record them before
    // the atlas upload so their glyphs travel with this frame's. Should their glyphs
    // start the atlas over, the layers recorded before them point at glyphs that are
    // gone: everything records once more against the fresh atlas.
    std::vector<DrawList> field_lists;
    const Font font = fonts_ && fonts_->loaded() ? fonts_->font(FONT_REGULAR) : Font();
    uint32_t recorded = 0;
    for (int pass = 0; pass < 2; ++pass) {
        record(tree, pixels.scale);
        recorded += stats_.layers_recorded;
        gather(tree, pixels.scale);
        // Taken after record() and before the fields, so it differs below only if a field
        // restarted the atlas. The next pass's record() then finds the layers' generation out of
        // date and records them without a request.
        const uint32_t generation = fonts_ ? fonts_->atlas().generation() : 0;
        field_lists.assign(fields_.size(), DrawList{});
        for (size_t i = 0; i < fields_.size(); ++i) {
            Canvas c(field_lists[i], fonts_, pixels.scale);
            fields_[i]->record(c, font, now_ms);
        }
        if (!fonts_ || fonts_->atlas().generation() == generation) break;
    }
    stats_.layers_recorded = recorded;
    upload_atlas();
    flush(pixels, w, h);

    glEnable(GL_SCISSOR_TEST);
    for (size_t i = 0; i < fields_.size(); ++i) {
        const Rect& r = fields_[i]->rect;
        const Vec2f a = pixels.to_surface({r.x, r.y}), b = pixels.to_surface({r.x + r.w, r.y + r.h});
        // Held to the target before becoming whole pixels: a field far past the
        // window (or at no place at all) must not overflow them.
        auto pixel = [](float v, int limit) { return v > 0 ? int(std::min(v, float(limit))) : 0; };
        // Floor and ceil round outwards so that partly covered pixels stay inside. With w = 1280,
        // a left edge of 10.6 gives 10, a right edge of 5000 gives 1280, and a negative or NaN
        // edge gives 0, as v > 0 fails.
        const int x0 = pixel(std::floor(a.x), w), y0 = pixel(std::floor(a.y), h);
        const int x1 = pixel(std::ceil(b.x), w), y1 = pixel(std::ceil(b.y), h);
        // Scissor boxes count y from the bottom: in a target 720 high, a field from pixel row 100
        // to 140 gets bottom 580 and height 40. A field wholly outside gets an empty box and draws
        // nothing.
        glScissor(x0, h - y1, std::max(0, x1 - x0), std::max(0, y1 - y0));
        frame_.clear();
        append(field_lists[i]);
        flush(pixels, w, h);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glUseProgram(0);
}

}  // namespace zarvo
