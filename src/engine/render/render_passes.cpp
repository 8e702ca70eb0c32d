// The renderer's passes over the draw items: what each draw binds (matrices, bones, morphs,
// a shader material's parameters), the occlusion's depth pass, and the main pass with its
// render state, surface, lights, shadows, occlusion and fog.
#include <algorithm>
#include <variant>

#include "engine/render/renderer3d_internal.h"
#include "engine/render/texture.h"

namespace zarvo {

using namespace gpu;
using namespace render_detail;

namespace {

// A location below zero means the program has no such uniform, which is normal as programs differ
// by their flags. The matrix is passed column by column, hence no transpose.
void set_mat4(GLint loc, const Mat4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}

// Writes the basis vectors one after another as the columns GLSL expects.
void set_mat3(GLint loc, const Basis& b) {
    if (loc < 0) return;
    const float m[9] = {b.x.x, b.x.y, b.x.z, b.y.x, b.y.y, b.y.z, b.z.x, b.z.y, b.z.z};
    glUniformMatrix3fv(loc, 1, GL_FALSE, m);
}

}  // namespace

// Gives the program flags that follow from the geometry alone. The depth pass and the main pass
// both build on them, so a surface is skinned, morphed and instanced alike in both and its depths
// agree.
uint32_t Renderer3D::Internal::geometry_flags(const Item& it) {
    uint32_t f = 0;
    if (it.skin) f |= F_SKINNED;
    // Morph weights come from the mesh node, so a batch, which has none, draws the unmorphed
    // shape. bind_common tests the same condition and must stay in step with this one.
    if (it.gs->morph_tex && it.mesh_node) f |= F_MORPHS;
    if (it.multimesh) {
        f |= F_INSTANCED;
        if (it.multimesh->use_colors) f |= F_INST_COLOR;
        if (it.multimesh->use_custom_data) f |= F_INST_CUSTOM;
    }
    return f;
}

void Renderer3D::Internal::draw_item(const Item& it) {
    // Constant attributes stand in for the arrays a surface lacks.
    if (!it.gs->has_uv) glVertexAttrib4f(2, 0, 0, 0, 1);
    // Applies only while the array is disabled in the vertex array. The value belongs to the
    // context rather than to the vertex array, so it can be set before binding; white leaves the
    // material's colour unchanged when multiplied.
    if (!it.gs->has_color) glVertexAttrib4f(3, 1, 1, 1, 1);
    // Offset in bytes into the 32-bit index buffer: a detail level that starts at index 300 begins
    // at byte 1200.
    const void* first = reinterpret_cast<const void*>(static_cast<size_t>(it.first_index) * 4);
    // The number of instances is taken from the batch and not from the item, whose count is 0
    // outside the view. An off-screen batch can therefore still be drawn by a pass that wants it.
    if (it.multimesh) {
        glBindVertexArray(it.batch_vao);
        glDrawElementsInstanced(GL_TRIANGLES, it.index_count, GL_UNSIGNED_INT, first,
                                static_cast<GLsizei>(it.multimesh->drawn_count()));
    } else {
        glBindVertexArray(it.gs->vao);
        glDrawElements(GL_TRIANGLES, it.index_count, GL_UNSIGNED_INT, first);
    }
}

// Sets what every pass needs, whatever the material. The program must already be in use, because
// glUniform writes to the current one.
void Renderer3D::Internal::bind_common(ShaderProgram& p, const Item& it, const Mat4& v, const Mat4& pr, const Frame& fr) {
    set_mat4(p.uniform("u_view"), v);
    set_mat4(p.uniform("u_proj"), pr);
    set_mat4(p.uniform("u_model"), Mat4::from(it.model));
    // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
    // halves the x part of the normal instead of doubling it.
    set_mat3(p.uniform("u_normal_mat"), it.model.basis.inverse().transposed());
    glUniform1f(p.uniform("u_time"), static_cast<float>(fr.time));
    glUniform3f(p.uniform("u_camera_pos"), fr.cam_pos.x, fr.cam_pos.y, fr.cam_pos.z);
    if (it.skin) {
        // Bones take unit 2 and morphs unit 3; main_pass uses 0 for the albedo and 1 for the
        // shadow map. A new fixed texture needs a unit of its own, clear of these and of the range
        // beginning at FIRST_USER_SAMPLER.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, it.skin->tex);
        glUniform1i(p.uniform("u_bones"), 2);
    }
    if (it.gs->morph_tex && it.mesh_node) {
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, it.gs->morph_tex);
        glUniform1i(p.uniform("u_morphs"), 3);
        // Starts at zero and is sent whole, so weights left by an earlier draw with the same
        // program do not linger. morph_count must not exceed MAX_MORPH_TARGETS.
        float w[MAX_MORPH_TARGETS] = {};
        for (int i = 0; i < it.gs->morph_count; ++i) w[i] = it.mesh_node->morph_weight(i);
        glUniform1fv(p.uniform("u_morph_weights"), MAX_MORPH_TARGETS, w);
        glUniform1i(p.uniform("u_morph_count"), it.gs->morph_count);
        glUniform1i(p.uniform("u_vertex_count"), it.gs->vertex_count);
    }
}

// A shader material's parameters, in the main pass and (for shaders that move vertices)
// in the shadow pass, so that a shadow follows the surface it belongs to.
void Renderer3D::Internal::bind_params(ShaderProgram& p, const ShaderMaterial& sm) {
    // Units are handed out in the order the parameters are declared, and a sampler the program
    // does not use still takes one. The numbering is therefore the same in every pass.
    int unit = FIRST_USER_SAMPLER;
    for (const ShaderParam& param : sm.shader()->params()) {
        const GLint loc = p.uniform(param.name.c_str());
        const ParamValue v = sm.get(param.name);
        if (param.type == ParamType::SAMPLER2D) {
            const auto* tex = std::get_if<std::shared_ptr<Texture>>(&v);
            glActiveTexture(GL_TEXTURE0 + unit);
            if (tex && *tex) {
                upload_texture(**tex, max_aniso, linear, token);
                // The upload may have selected another texture unit, so the unit is chosen again
                // before binding.
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, static_cast<GpuTexture*>((*tex)->gpu.get())->id);
            } else {
                // A sampler with no texture reads plain white instead of whatever an earlier draw
                // left on the unit.
                glBindTexture(GL_TEXTURE_2D, white_tex);
            }
            if (loc >= 0) glUniform1i(loc, unit);
            ++unit;
            continue;
        }
        // Programs for the depth pass often lack parameters that only affect colour; these are
        // passed over.
        if (loc < 0) continue;
        if (auto* x = std::get_if<int>(&v))
            glUniform1i(loc, *x);
        else if (auto* y = std::get_if<float>(&v))
            glUniform1f(loc, *y);
        else if (auto* b = std::get_if<bool>(&v))
            glUniform1i(loc, *b ? 1 : 0);
        else if (auto* v2 = std::get_if<Vec2f>(&v))
            glUniform2f(loc, v2->x, v2->y);
        else if (auto* v3 = std::get_if<Vec3>(&v))
            glUniform3f(loc, v3->x, v3->y, v3->z);
        else if (auto* v4 = std::get_if<Vec4>(&v))
            glUniform4f(loc, v4->x, v4->y, v4->z, v4->w);
        else if (auto* c = std::get_if<Color>(&v)) {
            // Colour parameters are colours as written; vectors are data.
            const Color k = param.type == ParamType::COLOR ? decoded(*c, linear) : *c;
            glUniform4f(loc, k.r, k.g, k.b, k.a);
        }
        else if (auto* mb = std::get_if<Basis>(&v))
            set_mat3(loc, *mb);
    }
}

// Draws one item's depth with the caller's matrices and reports false, with nothing drawn, when
// its program does not build. Colour mask, depth mask and depth test are left to the caller.
bool Renderer3D::Internal::draw_depth(const Item& it, const Mat4& v, const Mat4& pr, const Frame& fr) {
    uint32_t f = F_DEPTH | geometry_flags(it);
    const Shader* user = user_shader(it.material.get());
    // The material's shader takes part only if it moves vertices. Otherwise null is passed, so
    // surfaces with different materials can share one plain depth program.
    if (user && user->has_vertex()) f |= F_USER_VERTEX;
    ShaderProgram* p = scene_program(*programs, program_index, f, (f & F_USER_VERTEX) ? user : nullptr);
    if (!p) return false;
    glUseProgram(p->id());
    bind_common(*p, it, v, pr, fr);
    if (f & F_USER_VERTEX) bind_params(*p, *static_cast<const ShaderMaterial*>(it.material.get()));
    // Closed meshes write depth from their front faces only, which halves the triangles set up.
    if (it.material && it.material->double_sided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    draw_item(it);
    return true;
}

// Draws the depth the occlusion is computed from, then the raw occlusion itself. It needs the
// opaque list from sort_items; transparent surfaces take no part and so neither occlude nor
// receive occlusion. The result is false when the occlusion program does not build.
bool Renderer3D::Internal::occlusion_start(const Frame& fr, bool float_targets) {
    // One sample a pixel, because the occlusion reads this depth as an ordinary texture.
    post->bind_scene(fr.pic_w, fr.pic_h, float_targets, 1);
    post->bind_depth_prepass();
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Has to come before the clear, since glClear leaves the depth buffer alone while depth writes
    // are off.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Accepting equal depth lets a surface that is drawn a second time at the same depth pass the
    // test against itself.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    // Called with true and then false, it draws each drawable item once at most, because
    // exact_depth sorts it into one of the two.
    auto depth_pass = [&](bool exact) {
        for (const Internal::Item* itp : opaque) {
            const Internal::Item& it = *itp;
            if (!drawable(it.material.get()) || exact_depth(it.material.get()) != exact) continue;
            draw_depth(it, fr.view, fr.proj, fr);
        }
    };
    // First the surfaces whose depth the main pass writes as it is: the main pass starts
    // from it and shades only the fragments in front. The others (discarded fragments,
    // no depth writes) go into the occlusion's own copy, so they hide nothing there.
    depth_pass(true);
    // The copy is made only if some surface needs it; otherwise the occlusion reads the scene's
    // depth directly.
    if (std::any_of(opaque.begin(), opaque.end(),
                    [](const Internal::Item* it) { return !exact_depth(it->material.get()); })) {
        post->split_occlusion_depth();
        depth_pass(false);
    }
    // Colour writes must be back on before the next call, which draws its result into a colour
    // texture.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    return post->occlusion_raw(fr.proj, fr.env.ssao_radius, fr.env.ssao_intensity);
}

// Draws the sorted lists into the bound target. ao_tex only switches occlusion on or off here, 0
// meaning off, so the texture must already be bound to AO_UNIT.
void Renderer3D::Internal::main_pass(const Frame& fr, GLuint ao_tex, RenderStats& stats) {
    const Environment& env = fr.env;
    const bool lin = linear;
    const int pic_w = fr.pic_w, pic_h = fr.pic_h;
    const Shadow& sh = shadow;
    const Color fog_color = decoded(env.fog_color, lin);
    const Color ambient = decoded(env.ambient, lin);

    // Stands in for items without a material and has to live as long as the draws below, which
    // point to it.
    StandardMaterial fallback;
    // Each draw gets the lights that reach it, in their order: the shader loops over those alone.
    float all_dir[MAX_LIGHTS * 3] = {}, all_color[MAX_LIGHTS * 3] = {}, all_spec[MAX_LIGHTS] = {};
    // Decoding and energy are worked out once a frame here, since they do not depend on the item.
    // The arrays are flat, three floats a light, as glUniform3fv expects.
    for (size_t i = 0; i < lights.size(); ++i) {
        const DirectionalLight3D& L = *lights[i].light;
        const Vec3 d = lights[i].dir;
        all_dir[3 * i] = d.x, all_dir[3 * i + 1] = d.y, all_dir[3 * i + 2] = d.z;
        const Color c = decoded(L.color, lin);
        all_color[3 * i] = c.r * L.energy;
        all_color[3 * i + 1] = c.g * L.energy;
        all_color[3 * i + 2] = c.b * L.energy;
        all_spec[i] = L.specular;
    }
    auto draw_pass = [&](const std::vector<const Internal::Item*>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const Internal::Item& it = *list[i];
            // The backdrops (first in the list) go to the GPU before the rest are sent.
            if (i > 0 && list[i - 1]->backdrop && !it.backdrop) glFlush();
            const Material* m = it.material ? it.material.get() : &fallback;
            if (!drawable(m)) continue;
            uint32_t f = geometry_flags(it) | material_flags(m);
            // Unshaded materials skip shadows and occlusion, as they take no light. Transparent
            // ones skip occlusion because they are missing from the depth it was made from: the
            // value at their pixel belongs to the surface behind.
            if (sh.on && !(f & F_UNSHADED)) f |= F_SHADOWS;
            if (ao_tex && !(f & F_UNSHADED) && !m->transparent()) f |= F_SSAO;
            ShaderProgram* p = scene_program(*programs, program_index, f, user_shader(m));
            // An item whose program does not build is left out of both the picture and the
            // statistics, and the rest are still drawn.
            if (!p) continue;
            glUseProgram(p->id());
            bind_common(*p, it, fr.view, fr.proj, fr);
            // Render state.
            if (m->double_sided)
                glDisable(GL_CULL_FACE);
            else
                glEnable(GL_CULL_FACE);
            // Set for each draw, since the previous material may have left it either way; the end
            // of the method turns it back on.
            glDepthMask(m->depth_write ? GL_TRUE : GL_FALSE);
            if (m->blend == BlendMode::OPAQUE) {
                glDisable(GL_BLEND);
            } else {
                glEnable(GL_BLEND);
                // For ordinary blending the alpha channel has its own factors, so that the
                // target's alpha adds up as coverage. Alpha 0.5 over a full 1 gives 0.5 + 0.5 = 1,
                // whereas using the colour factors would give 0.25 + 0.5 = 0.75 and leave the
                // picture partly see-through.
                if (m->blend == BlendMode::ADD)
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                else
                    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            }
            // Surface.
            Color albedo{1, 1, 1, 1};
            // A shader material keeps these neutral values, white, fully rough and without
            // emission; they are sent all the same, so nothing remains from a standard material.
            float roughness = 1;
            Vec3 emission;
            Vec2f uv_scale{1, 1};
            if (auto* s = dynamic_cast<const StandardMaterial*>(m)) {
                albedo = decoded(s->albedo, lin);
                roughness = s->roughness;
                const Color e = decoded(s->emission, lin);
                emission = Vec3{e.r, e.g, e.b} * s->emission_energy;
                uv_scale = s->uv_scale;
                if (s->albedo_texture) {
                    // Uploaded before unit 0 is selected, because the upload may change the active
                    // unit.
                    upload_texture(*s->albedo_texture, max_aniso, lin, token);
                    glActiveTexture(GL_TEXTURE0);
                    glBindTexture(GL_TEXTURE_2D, static_cast<GpuTexture*>(s->albedo_texture->gpu.get())->id);
                    glUniform1i(p->uniform("u_albedo_tex"), 0);
                }
            } else if (auto* sm = dynamic_cast<const ShaderMaterial*>(m)) {
                bind_params(*p, *sm);
            }
            glUniform4f(p->uniform("u_albedo"), albedo.r, albedo.g, albedo.b, albedo.a);
            glUniform2f(p->uniform("u_uv_scale"), uv_scale.x, uv_scale.y);
            glUniform1f(p->uniform("u_roughness"), roughness);
            glUniform3f(p->uniform("u_emission"), emission.x, emission.y, emission.z);
            // Lights.
            if (!(f & F_UNSHADED)) {
                const Color amb = ambient;
                glUniform3f(p->uniform("u_ambient"), amb.r * env.ambient_energy, amb.g * env.ambient_energy,
                            amb.b * env.ambient_energy);
                float light_dir[MAX_LIGHTS * 3] = {}, light_color[MAX_LIGHTS * 3] = {}, light_spec[MAX_LIGHTS] = {};
                int count = 0, shadow_light = -1;
                for (size_t k = 0; k < lights.size(); ++k) {
                    if (!(lights[k].light->cull_mask & it.layers)) continue;
                    // The shadow's index counts all lights, but the shader sees only those kept.
                    // With three lights, the shadow on light 2 and light 1 masked out, the
                    // shader's index is 1. It stays -1 when the shadow's light does not reach this
                    // item.
                    if (static_cast<int>(k) == sh.light) shadow_light = count;
                    std::copy_n(all_dir + 3 * k, 3, light_dir + 3 * count);
                    std::copy_n(all_color + 3 * k, 3, light_color + 3 * count);
                    // The count goes up only for lights that were kept, which leaves no gaps in
                    // the arrays.
                    light_spec[count++] = all_spec[k];
                }
                glUniform1i(p->uniform("u_light_count"), count);
                glUniform3fv(p->uniform("u_light_dir"), MAX_LIGHTS, light_dir);
                glUniform3fv(p->uniform("u_light_color"), MAX_LIGHTS, light_color);
                glUniform1fv(p->uniform("u_light_specular"), MAX_LIGHTS, light_spec);
                if (sh.on) {
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, shadow_tex);
                    glUniform1i(p->uniform("u_shadow_map"), 1);
                    glUniformMatrix4fv(p->uniform("u_shadow_mat"), sh.splits, GL_FALSE, sh.sample[0].m);
                    if (sh.splits > 1)
                        glUniformMatrix4fv(p->uniform("u_shadow_mat[1]"), 1, GL_FALSE, sh.sample[1].m);
                    glUniform1fv(p->uniform("u_shadow_far"), 2, sh.far);
                    const float tiles[8] = {sh.tile[0].x, sh.tile[0].y, sh.tile[0].z, sh.tile[0].w,
                                            sh.tile[1].x, sh.tile[1].y, sh.tile[1].z, sh.tile[1].w};
                    glUniform4fv(p->uniform("u_shadow_tile"), 2, tiles);
                    glUniform1i(p->uniform("u_shadow_splits"), sh.splits);
                    glUniform1i(p->uniform("u_shadow_light"), shadow_light);
                    glUniform1f(p->uniform("u_shadow_opacity"), sh.opacity);
                    glUniform1f(p->uniform("u_shadow_blur"), sh.blur);
                    glUniform1f(p->uniform("u_shadow_bias"), sh.bias);
                    glUniform2f(p->uniform("u_shadow_texel"), sh.texel.x, sh.texel.y);
                }
                if (f & F_SSAO) {
                    glUniform1i(p->uniform("u_ao"), AO_UNIT);
                    // One over the picture's size turns a pixel position into a texture
                    // coordinate. This works although the occlusion texture is half as large,
                    // since coordinates run from 0 to 1 at either size.
                    glUniform2f(p->uniform("u_ao_texel"), 1.0f / static_cast<float>(pic_w),
                                1.0f / static_cast<float>(pic_h));
                    glUniform1f(p->uniform("u_ao_light"), clampf(env.ssao_light_affect, 0, 1));
                }
            }
            // Fog needs both the environment and the material to allow it, and it applies to
            // unshaded materials as well. A negative density is held at 0.
            const bool fog = env.fog_enabled && m->fog;
            glUniform4f(p->uniform("u_fog"), fog_color.r, fog_color.g, fog_color.b, std::max(env.fog_density, 0.0f));
            glUniform1f(p->uniform("u_fog_on"), fog ? 1.0f : 0.0f);
            draw_item(it);
            ++stats.draw_calls;
            stats.instances += it.instances;
            // A batch of 50 instances with 200 triangles each adds 10000 triangles but only one
            // draw call.
            stats.triangles += static_cast<int64_t>(it.triangles) * it.instances;
        }
    };
    draw_pass(opaque);
    // Comes second because transparent surfaces blend with the finished opaque picture and are
    // hidden by its depth.
    draw_pass(transparent);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // A material without depth writes may have been drawn last; left off, the mask would make a
    // later depth clear do nothing.
    glDepthMask(GL_TRUE);
}

}  // namespace zarvo
