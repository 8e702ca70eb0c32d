/*
 * Holds the fragment programs that turn scene colour and depth into the finished picture, each a
 * string carrying both shader stages, selected by VERTEX_STAGE or FRAGMENT_STAGE. Raw occlusion is
 * computed from depth and then smoothed, with 1 meaning open. Far blur reads the linear scene and
 * its depth. The glow steps take what exceeds 1 after exposure and spread it, and the tone map
 * adds that to the scene it has exposed itself, so both need the same exposure value. Clamping,
 * sRGB encoding and colour adjustment follow, and FXAA comes last because it compares the luma of
 * displayed colours.
 */
#pragma once
// GLSL bodies of the passes after the 3D scene (post_chain.cpp). Each draws one
// full-screen triangle; kept to what GLSL 330 and GLSL ES 3.00 both accept.

namespace zarvo::shaders {

// Builds the triangle from gl_VertexID alone, so a draw of three vertices needs no vertex buffer.
// Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), which become the clip positions (-1,-1),
// (3,-1) and (-1,3); the part inside the screen has v_uv running from 0 to 1. One triangle has no
// inner diagonal where edge pixels would be shaded twice. The precision lines stand outside the
// stage test because the fragment bodies use them too. The macro joins the raw string after it by
// literal concatenation, and the newlines keep its preprocessor lines apart.
#define ZARVO_POST_VERTEX                                                 \
    "precision highp float;\n"                                            \
    "precision highp sampler2D;\n"                                        \
    "#ifdef VERTEX_STAGE\n"                                               \
    "out vec2 v_uv;\n"                                                    \
    "void main() {\n"                                                     \
    "    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));\n" \
    "    v_uv = p;\n"                                                     \
    "    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"                  \
    "}\n"                                                                 \
    "#endif\n"

// Ambient occlusion from depth alone: the normal comes from neighbouring depths, and
// sixteen points in the hemisphere above the surface are tested against the depth
// buffer, the pattern turned per pixel.
inline constexpr const char* SSAO = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_depth;
uniform mat4 u_proj;
uniform mat4 u_inv_proj;
uniform vec2 u_texel;
uniform float u_radius;
uniform float u_intensity;
vec3 view_at(vec2 uv) {
    float d = texture(u_depth, uv).r;
    vec4 p = u_inv_proj * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return p.xyz / p.w;
}
void main() {
    float d = texture(u_depth, v_uv).r;
    if (d >= 1.0) {
        frag_color = vec4(1.0);
        return;
    }
    vec3 p = view_at(v_uv);
    // The smaller step on each axis, so that edges do not bend the normal.
    vec3 l = p - view_at(v_uv - vec2(u_texel.x, 0.0));
    vec3 r = view_at(v_uv + vec2(u_texel.x, 0.0)) - p;
    vec3 b = p - view_at(v_uv - vec2(0.0, u_texel.y));
    vec3 t = view_at(v_uv + vec2(0.0, u_texel.y)) - p;
    vec3 dx = abs(l.z) < abs(r.z) ? l : r;
    vec3 dy = abs(b.z) < abs(t.z) ? b : t;
    vec3 n = normalize(cross(dx, dy));
    if (dot(n, p) > 0.0) n = -n;
    // A turn per pixel (interleaved gradient noise) against banding.
    float noise = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    vec3 rv = vec3(cos(noise * 6.2831853), sin(noise * 6.2831853), 0.0);
    vec3 tangent = normalize(rv - n * dot(rv, n) + vec3(1e-4, 0.0, 0.0));
    vec3 bitangent = cross(n, tangent);
    float occluded = 0.0;
    for (int i = 0; i < 16; ++i) {
        float fi = float(i);
        float a = fi * 2.39996323;
        float z = (fi + 0.5) / 16.0;  // height above the surface
        float rr = sqrt(1.0 - z * z);
        float scale = mix(0.15, 1.0, (fi / 16.0) * (fi / 16.0));
        vec3 k = (tangent * cos(a) * rr + bitangent * sin(a) * rr + n * z) * scale * u_radius;
        vec3 s = p + k;
        vec4 c = u_proj * vec4(s, 1.0);
        vec2 suv = c.xy / c.w * 0.5 + 0.5;
        if (suv.x < 0.0 || suv.x > 1.0 || suv.y < 0.0 || suv.y > 1.0) continue;
        float scene_z = view_at(suv).z;
        float range = smoothstep(0.0, 1.0, u_radius / max(abs(p.z - scene_z), 1e-4));
        occluded += (scene_z >= s.z + 0.05 * u_radius ? 1.0 : 0.0) * range;
    }
    float open_share = 1.0 - occluded / 16.0;
    frag_color = vec4(vec3(pow(open_share, u_intensity)), 1.0);
}
#endif
)GLSL";

// Smooths the occlusion over 4 × 4 pixels; `u_detail` keeps that share of the raw value.
inline constexpr const char* SSAO_BLUR = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_ao;
uniform vec2 u_texel;
uniform float u_detail;
void main() {
    float sum = 0.0;
    for (int y = -2; y < 2; ++y)
        for (int x = -2; x < 2; ++x) sum += texture(u_ao, v_uv + (vec2(x, y) + 0.5) * u_texel).r;
    float raw = texture(u_ao, v_uv).r;
    frag_color = vec4(vec3(mix(sum / 16.0, raw, clamp(u_detail, 0.0, 1.0))), 1.0);
}
#endif
)GLSL";

// Far blur: a disc of taps whose radius grows from the blur distance over the
// transition; taps nearer than the distance do not bleed into it. Nearer pixels are copied.
inline constexpr const char* FAR_BLUR = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_scene;
uniform sampler2D u_depth;
uniform mat4 u_inv_proj;
uniform vec2 u_texel;
uniform float u_distance;
uniform float u_transition;
uniform float u_radius;  // pixels at the full amount
float depth_at(vec2 uv) {
    float d = texture(u_depth, uv).r;
    vec4 p = u_inv_proj * vec4(uv * 2.0 - 1.0, d * 2.0 - 1.0, 1.0);
    return -p.z / p.w;
}
float blur_at(vec2 uv) {
    float z = depth_at(uv);
    if (z <= u_distance) return 0.0;
    return clamp((z - u_distance) / max(u_transition, 1e-3), 0.0, 1.0);
}
void main() {
    vec4 base = texture(u_scene, v_uv);
    float f = blur_at(v_uv);
    if (f <= 0.0) {
        frag_color = base;
        return;
    }
    vec3 sum = base.rgb;
    float weight = 1.0;
    float radius = f * u_radius;
    for (int i = 0; i < 24; ++i) {
        float fi = float(i);
        float a = fi * 2.39996323;
        float r = sqrt((fi + 0.5) / 24.0) * radius;
        vec2 uv = v_uv + vec2(cos(a), sin(a)) * r * u_texel;
        float w = blur_at(uv);
        sum += texture(u_scene, uv).rgb * w;
        weight += w;
    }
    frag_color = vec4(sum / weight, base.a);
}
#endif
)GLSL";

// Glow, first step: the light above white, averaged down to a quarter of the size.
inline constexpr const char* GLOW_BRIGHT = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_scene;
uniform vec2 u_texel;  // of the scene
uniform float u_exposure;
void main() {
    vec3 sum = vec3(0.0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            vec3 c = texture(u_scene, v_uv + (vec2(x, y) - 0.5) * 2.0 * u_texel).rgb * u_exposure;
            sum += max(c - vec3(1.0), vec3(0.0));
        }
    frag_color = vec4(sum * 0.25, 1.0);
}
#endif
)GLSL";

// Glow, second and third steps: a Gaussian along u_dir.
inline constexpr const char* GLOW_BLUR = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_src;
uniform vec2 u_dir;  // one texel along the axis
void main() {
    float w[5];
    w[0] = 0.2270270; w[1] = 0.1945946; w[2] = 0.1216216; w[3] = 0.0540541; w[4] = 0.0162162;
    vec3 sum = texture(u_src, v_uv).rgb * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(u_src, v_uv + u_dir * float(i) * 1.5).rgb * w[i];
        sum += texture(u_src, v_uv - u_dir * float(i) * 1.5).rgb * w[i];
    }
    frag_color = vec4(sum, 1.0);
}
#endif
)GLSL";

// Exposure, glow, tone map (linear or ACES), colour adjustment and the output encoding.
inline constexpr const char* TONEMAP = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_scene;
uniform sampler2D u_glow;
uniform float u_exposure;
uniform int u_aces;
uniform int u_srgb;
uniform float u_glow_intensity;
uniform int u_adjust;
uniform float u_saturation;
uniform float u_contrast;
vec3 aces(vec3 x) {
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 to_srgb(vec3 c) {
    c = clamp(c, 0.0, 1.0);
    return mix(c * 12.92, 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055, step(vec3(0.0031308), c));
}
void main() {
    vec3 c = texture(u_scene, v_uv).rgb * u_exposure;
    if (u_glow_intensity > 0.0) c += texture(u_glow, v_uv).rgb * u_glow_intensity;
    c = u_aces == 1 ? aces(c) : clamp(c, 0.0, 1.0);
    if (u_srgb == 1) c = to_srgb(c);
    if (u_adjust == 1) {
        c = mix(vec3(0.5), c, u_contrast);
        float luma = dot(c, vec3(0.2126, 0.7152, 0.0722));
        c = clamp(mix(vec3(luma), c, u_saturation), 0.0, 1.0);
    }
    frag_color = vec4(c, 1.0);
}
#endif
)GLSL";

// FXAA on the finished picture (its luma), sampled at the picture's own texel size.
inline constexpr const char* FXAA = ZARVO_POST_VERTEX R"GLSL(
#ifdef FRAGMENT_STAGE
in vec2 v_uv;
layout(location = 0) out vec4 frag_color;
uniform sampler2D u_src;
uniform vec2 u_texel;
float luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 nw = texture(u_src, v_uv + vec2(-1.0, -1.0) * u_texel).rgb;
    vec3 ne = texture(u_src, v_uv + vec2(1.0, -1.0) * u_texel).rgb;
    vec3 sw = texture(u_src, v_uv + vec2(-1.0, 1.0) * u_texel).rgb;
    vec3 se = texture(u_src, v_uv + vec2(1.0, 1.0) * u_texel).rgb;
    vec3 m = texture(u_src, v_uv).rgb;
    float lnw = luma(nw), lne = luma(ne), lsw = luma(sw), lse = luma(se), lm = luma(m);
    float lo = min(lm, min(min(lnw, lne), min(lsw, lse)));
    float hi = max(lm, max(max(lnw, lne), max(lsw, lse)));
    vec2 dir = vec2(-((lnw + lne) - (lsw + lse)), (lnw + lsw) - (lne + lse));
    float reduce = max((lnw + lne + lsw + lse) * 0.25 * (1.0 / 8.0), 1.0 / 128.0);
    float rcp = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcp, vec2(-8.0), vec2(8.0)) * u_texel;
    vec3 a = 0.5 * (texture(u_src, v_uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                    texture(u_src, v_uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 b = a * 0.5 + 0.25 * (texture(u_src, v_uv + dir * -0.5).rgb + texture(u_src, v_uv + dir * 0.5).rgb);
    float lb = luma(b);
    frag_color = vec4((lb < lo || lb > hi) ? a : b, 1.0);
}
#endif
)GLSL";

#undef ZARVO_POST_VERTEX

}  // namespace zarvo::shaders
