/*
 * Carries mesh vertices to lit, fogged pixels through globals that built-in and user code share.
 * The vertex main fills VERTEX, NORMAL, UV and COLOR, applies morphs, skin and instance data,
 * calls a user vertex() and then projects what the globals hold. The fragment main fills ALBEDO,
 * ALPHA, ROUGHNESS and EMISSION, calls a user fragment() and then lights the result, so a user
 * shader's changes feed the built-in lighting. The prologue must precede user code and the main
 * text, and vertex() and fragment() must be declared before the mains that call them. MAX_LIGHTS
 * has to agree with the C++ constant of that name.
 */
#pragma once
// GLSL bodies of the 3D renderer. Each is compiled with the context's version header,
// then VERTEX_STAGE or FRAGMENT_STAGE and the variant's defines (see renderer3d.cpp).
// Kept to what GLSL 330 and GLSL ES 3.00 both accept.

namespace zarvo::shaders {

// Surfaces: standard and user materials, lit or unshaded, skinned, morphed, instanced,
// with shadows and fog; with DEPTH_ONLY the shadow-map pass.
inline constexpr const char* SCENE_PROLOGUE = R"GLSL(
precision highp sampler2D;
precision highp sampler2DShadow;
#define MAX_LIGHTS 4
#define MAX_MORPHS 40
#define MORPH_ROW 2048
uniform mat4 u_view;
uniform mat4 u_proj;
uniform mat4 u_model;
uniform mat3 u_normal_mat;
uniform float u_time;
uniform vec3 u_camera_pos;

vec3 VERTEX;
vec3 NORMAL;
vec2 UV;
vec4 COLOR;
vec4 INSTANCE_CUSTOM;
float TIME;
vec3 ALBEDO;
float ALPHA;
float ROUGHNESS;
vec3 EMISSION;
vec3 WORLD_POSITION;
vec3 WORLD_NORMAL;
float VIEW_DEPTH;
)GLSL";

// Morph offsets are added before skinning, so they bend with the bones. Each target stores two
// texels a vertex, position then normal: with 1500 vertices, target 1 and vertex 10 give index
// 3020, column 972 of row 1. A bone takes three texels, the rows of its matrix, so joint 2 starts
// at texel 6. shadow_factor needs at least one split; points past the last split or outside their
// tile count as lit, and clamped taps keep the filter's centres inside their own split's tile.
// Roughness 0, 0.5 and 1 give shininess 2048, 64 and 2. Fog leaves ALPHA unchanged.
inline constexpr const char* SCENE_MAIN = R"GLSL(
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_joints;
layout(location = 5) in vec4 a_weights;
layout(location = 6) in vec4 a_inst0;
layout(location = 7) in vec4 a_inst1;
layout(location = 8) in vec4 a_inst2;
layout(location = 9) in vec4 a_inst_color;
layout(location = 10) in vec4 a_inst_custom;
out vec3 v_world;
out vec3 v_normal;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_custom;
out float v_depth;

#ifdef SKINNED
uniform sampler2D u_bones;
mat4 bone(float index) {
    int i = int(index + 0.5) * 3;
    vec4 r0 = texelFetch(u_bones, ivec2(i, 0), 0);
    vec4 r1 = texelFetch(u_bones, ivec2(i + 1, 0), 0);
    vec4 r2 = texelFetch(u_bones, ivec2(i + 2, 0), 0);
    return mat4(vec4(r0.x, r1.x, r2.x, 0.0), vec4(r0.y, r1.y, r2.y, 0.0), vec4(r0.z, r1.z, r2.z, 0.0),
                vec4(r0.w, r1.w, r2.w, 1.0));
}
#endif
#ifdef MORPHS
uniform sampler2D u_morphs;
uniform float u_morph_weights[MAX_MORPHS];
uniform int u_morph_count;
uniform int u_vertex_count;
vec3 morph_texel(int index) { return texelFetch(u_morphs, ivec2(index % MORPH_ROW, index / MORPH_ROW), 0).xyz; }
#endif

void main() {
    VERTEX = a_position;
    NORMAL = a_normal;
    UV = a_uv;
    COLOR = a_color;
    INSTANCE_CUSTOM = vec4(0.0);
    TIME = u_time;
#ifdef MORPHS
    for (int t = 0; t < MAX_MORPHS; ++t) {
        if (t >= u_morph_count) break;
        float w = u_morph_weights[t];
        if (w == 0.0) continue;
        int index = (t * u_vertex_count + gl_VertexID) * 2;
        VERTEX += w * morph_texel(index);
        NORMAL += w * morph_texel(index + 1);
    }
#endif
#ifdef SKINNED
    mat4 skin = bone(a_joints.x) * a_weights.x + bone(a_joints.y) * a_weights.y + bone(a_joints.z) * a_weights.z +
                bone(a_joints.w) * a_weights.w;
    VERTEX = (skin * vec4(VERTEX, 1.0)).xyz;
    NORMAL = mat3(skin) * NORMAL;
#endif
    mat4 model = u_model;
    mat3 normal_mat = u_normal_mat;
#ifdef INSTANCED
    mat4 inst = mat4(vec4(a_inst0.x, a_inst1.x, a_inst2.x, 0.0), vec4(a_inst0.y, a_inst1.y, a_inst2.y, 0.0),
                     vec4(a_inst0.z, a_inst1.z, a_inst2.z, 0.0), vec4(a_inst0.w, a_inst1.w, a_inst2.w, 1.0));
    model = u_model * inst;
    normal_mat = u_normal_mat * transpose(inverse(mat3(inst)));
#ifdef INST_COLOR
    COLOR *= a_inst_color;
#endif
#ifdef INST_CUSTOM
    INSTANCE_CUSTOM = a_inst_custom;
#endif
#endif
#ifdef USER_VERTEX
    vertex();
#endif
    vec4 world = model * vec4(VERTEX, 1.0);
    vec4 view_pos = u_view * world;
    v_world = world.xyz;
    v_normal = normal_mat * NORMAL;
    v_uv = UV;
    v_color = COLOR;
    v_custom = INSTANCE_CUSTOM;
    v_depth = -view_pos.z;
    gl_Position = u_proj * view_pos;
}
#endif

#ifdef FRAGMENT_STAGE
in vec3 v_world;
in vec3 v_normal;
in vec2 v_uv;
in vec4 v_color;
in vec4 v_custom;
in float v_depth;
layout(location = 0) out vec4 frag_color;

#ifdef DEPTH_ONLY
void main() { frag_color = vec4(1.0); }
#else
uniform vec4 u_albedo;
uniform vec2 u_uv_scale;
uniform sampler2D u_albedo_tex;
uniform float u_roughness;
uniform vec3 u_emission;
uniform vec3 u_ambient;
uniform int u_light_count;
uniform vec3 u_light_dir[MAX_LIGHTS];
uniform vec3 u_light_color[MAX_LIGHTS];
uniform float u_light_specular[MAX_LIGHTS];
uniform vec4 u_fog;
uniform float u_fog_on;
#ifdef SSAO
uniform sampler2D u_ao;
uniform vec2 u_ao_texel;
uniform float u_ao_light;
#endif

#ifdef SHADOWS
uniform sampler2DShadow u_shadow_map;
uniform mat4 u_shadow_mat[2];
uniform float u_shadow_far[2];
uniform vec4 u_shadow_tile[2];
uniform int u_shadow_splits;
uniform int u_shadow_light;
uniform float u_shadow_opacity;
uniform float u_shadow_blur;
uniform float u_shadow_bias;
uniform vec2 u_shadow_texel;

float shadow_factor(vec3 n, vec3 l) {
    if (v_depth > u_shadow_far[u_shadow_splits - 1]) return 1.0;
    int split = (u_shadow_splits > 1 && v_depth > u_shadow_far[0]) ? 1 : 0;
    // Offset along the normal, more on surfaces that face away from the light.
    float slope = 1.0 - clamp(dot(n, l), 0.0, 1.0);
    vec3 p = v_world + n * u_shadow_bias * (0.5 + 2.0 * slope) * (float(split) + 1.0);
    vec4 s = u_shadow_mat[split] * vec4(p, 1.0);
    vec3 c = s.xyz / s.w;
    vec4 tile = u_shadow_tile[split];
    if (c.x < tile.x || c.x > tile.z || c.y < tile.y || c.y > tile.w || c.z > 1.0) return 1.0;
    // Four filtered taps (each a 2 × 2 comparison) spread by the blur radius.
    vec2 d = u_shadow_texel * (0.5 + u_shadow_blur * 0.75);
    float sum = texture(u_shadow_map, vec3(clamp(c.xy + vec2(-d.x, -d.y), tile.xy, tile.zw), c.z));
    sum += texture(u_shadow_map, vec3(clamp(c.xy + vec2(d.x, -d.y), tile.xy, tile.zw), c.z));
    sum += texture(u_shadow_map, vec3(clamp(c.xy + vec2(-d.x, d.y), tile.xy, tile.zw), c.z));
    sum += texture(u_shadow_map, vec3(clamp(c.xy + vec2(d.x, d.y), tile.xy, tile.zw), c.z));
    return mix(1.0, sum * 0.25, u_shadow_opacity);
}
#endif

void main() {
    UV = v_uv;
    COLOR = v_color;
    INSTANCE_CUSTOM = v_custom;
    TIME = u_time;
    WORLD_POSITION = v_world;
    WORLD_NORMAL = normalize(v_normal);
    if (!gl_FrontFacing) WORLD_NORMAL = -WORLD_NORMAL;
    VIEW_DEPTH = v_depth;
    ALBEDO = u_albedo.rgb * COLOR.rgb;
    ALPHA = u_albedo.a * COLOR.a;
#ifdef ALBEDO_TEX
    vec4 tex = texture(u_albedo_tex, UV * u_uv_scale);
    ALBEDO *= tex.rgb;
    ALPHA *= tex.a;
#endif
    ROUGHNESS = u_roughness;
    EMISSION = u_emission;
#ifdef USER_FRAGMENT
    fragment();
#endif
#ifdef UNSHADED
    vec3 color = ALBEDO + EMISSION;
#else
    vec3 n = WORLD_NORMAL;
    vec3 v = normalize(u_camera_pos - v_world);
    float direct_ao = 1.0;
    vec3 ambient = u_ambient;
#ifdef SSAO
    float ao = texture(u_ao, gl_FragCoord.xy * u_ao_texel).r;
    ambient *= ao;
    direct_ao = mix(1.0, ao, u_ao_light);
#endif
    vec3 color = ambient * ALBEDO + EMISSION;
    float shininess = exp2(10.0 * (1.0 - clamp(ROUGHNESS, 0.0, 1.0)) + 1.0);
    // The lights that reach this surface, in order (u_shadow_light is -1 when the shadowed
    // one does not). The shadowed light's share comes once before the loop: a GPU that runs
    // every branch of a loop's body under a mask (a software one) would otherwise sample the
    // map once a light.
#ifdef SHADOWS
    float shadow_lit = 1.0;
    if (u_shadow_light >= 0 && u_shadow_light < u_light_count) {
        vec3 sl = -u_light_dir[u_shadow_light];
        if (max(dot(n, sl), 0.0) > 0.0) shadow_lit = shadow_factor(n, sl);
    }
#endif
    for (int i = 0; i < MAX_LIGHTS; ++i) {
        if (i >= u_light_count) break;
        vec3 l = -u_light_dir[i];
        float ndl = max(dot(n, l), 0.0);
        float lit = 1.0;
#ifdef SHADOWS
        if (i == u_shadow_light) lit = shadow_lit;
#endif
        vec3 h = normalize(l + v);
        float highlight = u_light_specular[i] * pow(max(dot(n, h), 0.0), shininess) * (shininess + 8.0) / 25.13;
        color += u_light_color[i] * ndl * lit * direct_ao * (ALBEDO + vec3(highlight * (1.0 - ROUGHNESS * 0.9)));
    }
#endif
    if (u_fog_on > 0.5) {
        float f = 1.0 - exp(-u_fog.w * length(v_world - u_camera_pos));
        color = mix(color, u_fog.rgb, f);
    }
    frag_color = vec4(color, ALPHA);
}
#endif
#endif
)GLSL";

}  // namespace zarvo::shaders
