// The compact profile's footballer shader: every part told apart by `role` (0 plain parts
// and boots, 4 shirt, 5 shorts, 6 socks, 7 skin, 8 hair cap, 9 eyes, 10 the far body in
// one mesh whose vertex colour's red channel holds the part id), lit by one fixed light so
// it needs no scene light and no texture lookups beyond the face tile, crest and print.
render_mode unshaded;
uniform int role = 0;
uniform bool wet = false;
uniform color base_color = color(0.8, 0.8, 0.8, 1.0);
uniform color trim = color(0.05, 0.1, 0.2, 1.0);
uniform int design = 0;
uniform bool official_kit = false;
uniform color sleeve_color = color(0.8, 0.8, 0.8, 1.0);
uniform int motif = 0;
uniform sampler2D crest;
uniform int detail_code = 0;
uniform sampler2D print_map;
uniform color ink = color(0.98, 0.98, 0.97, 1.0);
uniform bool printed = false;
uniform color shorts_color = color(0.08, 0.13, 0.2, 1.0);
uniform color sock_color = color(0.8, 0.8, 0.8, 1.0);
uniform color boot_color = color(0.05, 0.1, 0.2, 1.0);
uniform float tone = 0.5;
uniform color tint = color(0.1, 0.08, 0.07, 1.0);
uniform bool gloves = false;
uniform sampler2D details;
uniform vec2 tile = vec2(0.0, 0.0);
uniform vec4 landmarks = vec4(0.35, 0.58, 0.74, 6.2);
uniform vec3 facial_hair = vec3(0.02, 0.03, 0.0);
uniform vec4 groom = vec4(0.0, 0.0, 1.0, 1.0);
uniform vec4 sculpt = vec4(0.0, 0.0, 0.0, 0.0);
uniform float length_m = 0.014;
uniform float width_m = 0.086;
uniform color iris = color(0.3, 0.2, 0.12, 1.0);
uniform float seed = 0.5;
uniform vec3 cloth_motion = vec3(0.0, 0.0, 0.0);
uniform float drive = 0.0;

vec3 skin_of(float t) {
    return mix(vec3(0.27, 0.17, 0.11), vec3(0.9, 0.72, 0.6), clamp(t, 0.0, 1.0));
}

void fragment() {
    vec3 c = base_color.rgb;
    int r = role;
    if (r == 10) {
        // The far body: the part from the vertex colour.
        int part = int(COLOR.r * 8.0);
        if (part == 0) r = 4;
        else if (part == 1) { c = official_kit ? sleeve_color.rgb : base_color.rgb; r = -1; }
        else if (part == 2) { c = shorts_color.rgb; r = -1; }
        else if (part == 3) { c = sock_color.rgb; r = -1; }
        else if (part == 4) { c = boot_color.rgb; r = -1; }
        else if (part == 5) { c = gloves && UV.y > 0.5 && UV.y < 0.75 && UV.x < 0.5 ? vec3(0.88) : skin_of(tone); r = -1; }
        else { c = tint.rgb; r = -1; }
    }
    if (r == 4) {
        bool sleeve = UV.y >= 0.75;
        float bx = UV.x < 0.5 ? UV.x - 0.25 : 0.75 - UV.x;
        float by = 1.45 - 0.8 * UV.y;
        if (official_kit) {
            if (sleeve) c = sleeve_color.rgb;
            float m = 0.0;
            if (motif == 1) m = step(0.5, fract(bx * 8.0 + 0.25));
            else if (motif == 2) m = step(0.5, fract(by * 6.0));
            else if (motif == 3) m = sleeve ? 1.0 : 0.0;
            else if (motif == 4) m = step(0.82, fract(bx * 12.0));
            else if (motif == 5) m = 1.0 - step(0.07, abs(by - 1.1 - 0.9 * bx));
            else if (motif == 6) m = abs(step(0.5, fract(bx * 5.0)) - step(0.5, fract(by * 5.0)));
            else if (motif == 7) m = 1.0 - step(0.05, abs(by - 1.22 + 0.9 * abs(bx)));
            else if (motif == 8) m = sleeve ? 0.0 : 1.0 - step(0.012, abs(abs(bx) - 0.2));
            else if (motif == 9) m = step(0.0, bx);
            else if (motif == 10) m = max(1.0 - step(0.04, abs(bx)), 1.0 - step(0.04, abs(by - 1.15)));
            else if (motif == 11) m = 1.0 - step(0.07, abs(by - 1.18));
            c = mix(c, trim.rgb, m);
            vec2 q = (UV - vec2(0.31, 0.15)) / vec2(0.07, 0.09);
            if (q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0) {
                vec4 k = texture(crest, q);
                c = mix(c, k.rgb, k.a);
            }
        } else if (sleeve && UV.y > 0.93) {
            c = trim.rgb;
        }
        if (printed) {
            vec2 p = (UV - vec2(0.6, 0.08)) / vec2(0.3, 0.42);
            if (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) c = mix(c, ink.rgb, texture(print_map, p).r);
        }
    } else if (r == 5) {
        if (UV.y > 0.92) c = trim.rgb;
    } else if (r == 6) {
        if (UV.y < 0.08) c = trim.rgb;
    } else if (r == 7) {
        c = skin_of(tone);
        if (UV.x < 0.5 && UV.y < 0.5) {
            vec3 shade = texture(details, (tile + UV * 2.0) * 0.25).rgb;
            if (min(shade.r, min(shade.g, shade.b)) < 0.995) c *= shade * 2.0;
            float lower = smoothstep(landmarks.y - 0.04, landmarks.y, UV.y * 2.0);
            c *= 1.0 - 0.45 * lower * max(facial_hair.x, facial_hair.z);
        }
        if (gloves && UV.y > 0.5 && UV.y < 0.75 && UV.x < 0.5) c = vec3(0.88);
    } else if (r == 8) {
        float strands = 0.5 + 0.5 * sin(UV.x * 6.2831 / max(width_m, 0.01) * 4.0 + groom.z);
        c = tint.rgb * (0.85 + 0.25 * strands);
    } else if (r == 9) {
        float d = length(UV - vec2(0.5));
        c = mix(vec3(0.92, 0.9, 0.87), iris.rgb, 1.0 - smoothstep(0.2, 0.215, d));
        c = mix(c, vec3(0.02), 1.0 - smoothstep(0.07, 0.085, d));
    }
    // One fixed light from above and in front.
    float light = 0.55 + 0.45 * clamp(dot(WORLD_NORMAL, normalize(vec3(0.3, 0.8, 0.5))), 0.0, 1.0);
    if (wet && role != 9) c *= 0.88;
    ALBEDO = c * light;
}
