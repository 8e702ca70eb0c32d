// Footballer kit: shirt (role 4), shorts (5), socks (6). Plain kits follow `design`
// (0 side 0, 1 side 1, 2 the referee) in `base_color` with `trim`; official kits draw one
// of twelve motifs (`motif` 0..11 in "gshrtdcvpmxb" order: plain, stripes, hoops, raglan
// sleeves, pinstripes, sash, checks, chevron, piping, halves, cross, chest band) in the
// accent colour, sleeves in `sleeve_color`, the crest on the left chest and the printed
// surname and number on the back. `cloth` and `threads` give the knit; `cloth_motion`,
// `drive` and `stride` ripple the cloth; wet kits darken and shine.
uniform int detail_level = 2;
uniform int role = 4;
uniform bool wet = false;
uniform color base_color = color(0.8, 0.8, 0.8, 1.0);
uniform color trim = color(0.05, 0.1, 0.2, 1.0);
uniform int design = 0;
uniform sampler2D cloth;
uniform sampler2D threads;
uniform bool official_kit = false;
uniform color sleeve_color = color(0.8, 0.8, 0.8, 1.0);
uniform int motif = 0;
uniform sampler2D crest;
uniform int detail_code = 0;
uniform sampler2D print_map;
uniform color ink = color(0.98, 0.98, 0.97, 1.0);
uniform bool printed = false;
uniform float drive = 0.0;
uniform float stride = 0.0;
uniform vec3 cloth_motion = vec3(0.0, 0.0, 0.0);
uniform vec3 clavicle_left = vec3(0.0, 0.0, 0.0);
uniform vec3 clavicle_right = vec3(0.0, 0.0, 0.0);
uniform mat3 deltoid_left = mat3(0.0);
uniform mat3 deltoid_right = mat3(0.0);
uniform vec2 shoulder_lift = vec2(0.0, 0.0);
uniform color shorts_color = color(0.08, 0.13, 0.2, 1.0);
uniform color sock_color = color(0.8, 0.8, 0.8, 1.0);
uniform color boot_color = color(0.05, 0.1, 0.2, 1.0);
uniform float tone = 0.5;
uniform color tint = color(0.1, 0.08, 0.07, 1.0);
uniform bool gloves = false;

// Body coordinates of a shirt point: x across (the figure's left +), y height in metres.
vec2 body_of(vec2 uv) {
    if (uv.x < 0.5) return vec2(uv.x - 0.25, 1.45 - 0.8 * uv.y);
    return vec2(0.75 - uv.x, 1.45 - 0.8 * uv.y);
}

float motif_mask(int m, vec2 b, bool sleeve, float seed) {
    float stripe = step(0.5, fract(b.x * 8.0 + 0.25));
    if (m == 1) return stripe;
    if (m == 2) return step(0.5, fract(b.y * 6.0));
    if (m == 3) return sleeve ? 1.0 : 0.0;
    if (m == 4) return step(0.82, fract(b.x * 12.0 + seed));
    if (m == 5) return 1.0 - step(0.07, abs(b.y - 1.1 - 0.9 * b.x));
    if (m == 6) return abs(step(0.5, fract(b.x * 5.0)) - step(0.5, fract(b.y * 5.0)));
    if (m == 7) return 1.0 - step(0.05, abs(b.y - 1.22 + 0.9 * abs(b.x)));
    if (m == 8) return sleeve ? 0.0 : 1.0 - step(0.012, abs(abs(b.x) - 0.2));
    if (m == 9) return step(0.0, b.x);
    if (m == 10) return max(1.0 - step(0.04, abs(b.x)), 1.0 - step(0.04, abs(b.y - 1.15)));
    if (m == 11) return 1.0 - step(0.07, abs(b.y - 1.18));
    return 0.0;
}

void vertex() {
    // A soft ripple of the cloth with the body's motion; strongest on the shirt's hem.
    if (role == 4) {
        float hem = clamp((0.75 - UV.y) * 0.0 + UV.y, 0.0, 1.0);
        VERTEX.x += 0.006 * cloth_motion.x * hem;
        VERTEX.z += 0.008 * cloth_motion.y * hem + 0.002 * drive * sin(stride + UV.y * 9.0);
        VERTEX.y += 0.002 * cloth_motion.z * (1.0 - UV.y);
        if (UV.y < 0.75) {
            vec2 b = body_of(UV);
            float shoulder = smoothstep(1.3, 1.42, b.y);
            VERTEX += (b.x > 0.0 ? clavicle_left : clavicle_right) * shoulder * 0.5;
            VERTEX.y += (b.x > 0.0 ? shoulder_lift.x : shoulder_lift.y) * shoulder * 0.01;
        }
    }
}

void fragment() {
    vec3 c = base_color.rgb;
    vec3 accent = trim.rgb;
    bool sleeve = role == 4 && UV.y >= 0.75;
    vec2 b = body_of(UV);
    if (role == 4) {
        if (official_kit) {
            if (sleeve) c = sleeve_color.rgb;
            float m = motif_mask(motif, b, sleeve, float(detail_code % 7) * 0.1);
            c = mix(c, accent, m);
            // Collar and cuffs in the accent colour.
            if (!sleeve && b.y > 1.43) c = accent;
            if (sleeve && UV.y > 0.97) c = accent;
            // The crest on the left chest (the image's right half of the front).
            vec2 q = (UV - vec2(0.31, 0.15)) / vec2(0.07, 0.09);
            if (q.x >= 0.0 && q.x <= 1.0 && q.y >= 0.0 && q.y <= 1.0) {
                vec4 k = texture(crest, q);
                c = mix(c, k.rgb, k.a);
            }
        } else if (design == 0) {
            if (sleeve && UV.y > 0.93) c = accent;
            if (!sleeve && abs(abs(b.x) - 0.23) < 0.012) c = accent;
        } else if (design == 1) {
            if (!sleeve && b.y > 1.32) c = mix(c, accent, 0.85);
            if (sleeve && UV.y > 0.95) c = accent;
        } else {
            if (!sleeve && b.y > 1.41) c = vec3(0.05);
            if (sleeve && UV.y > 0.94) c = vec3(0.05);
            if (!sleeve && abs(abs(b.x) - 0.2) < 0.008) c = vec3(0.05);
        }
        // The print on the back: surname in the upper quarter, number below.
        if (printed) {
            vec2 p = (UV - vec2(0.6, 0.08)) / vec2(0.3, 0.42);
            if (p.x >= 0.0 && p.x <= 1.0 && p.y >= 0.0 && p.y <= 1.0) {
                float a = texture(print_map, p).r;
                c = mix(c, ink.rgb, a);
            }
        }
    } else {
        // Shorts and socks: a stripe at the hem or the top, in the trim colour.
        if (role == 5 && (UV.y > 0.92 || (abs(fract(UV.x * 2.0) - 0.5) > 0.47))) c = accent;
        if (role == 6 && UV.y < 0.08) c = accent;
        if (design == 2 && role == 6 && UV.y < 0.1) c = vec3(0.05);
    }
    if (detail_level > 0) {
        vec3 knit = texture(cloth, UV * 24.0).rgb;
        vec3 t = texture(threads, UV * 6.0).rgb;
        if (min(knit.r, min(knit.g, knit.b)) < 0.995) c *= 0.96 + 0.08 * (knit.r - 0.5);
        if (min(t.r, min(t.g, t.b)) < 0.995) c *= 1.0 + 0.04 * (t.b - 0.5);
    }
    ALBEDO = wet ? c * 0.8 : c;
    ROUGHNESS = wet ? 0.35 : 0.8;
}
