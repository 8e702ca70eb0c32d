// Footballer skin (body surface 5 of the full model). The colour is the dark and the light
// skin map mixed by `tone`; on the head square (UV 0..0.5) the face atlas tile (or the
// hero's portrait, sampled whole) shades it around mid grey, with a share of the partner
// tile for variety. Facial hair is drawn procedurally in head UV (x jaw and cheeks,
// y upper lip, z chin), `stubble` adds the short growth. Gloves cover the hands.
uniform int detail_level = 2;
uniform sampler2D dark_skin;
uniform sampler2D light_skin;
uniform sampler2D micro;
uniform sampler2D scan_normal;
uniform sampler2D surface_map;
uniform bool gloves = false;
uniform bool wet = false;
uniform vec2 surface_tile = vec2(0.0, 0.0);
uniform float tone = 0.5;
uniform bool portrait = false;
uniform sampler2D details;
uniform vec2 tile = vec2(0.0, 0.0);
uniform vec4 landmarks = vec4(0.35, 0.58, 0.74, 6.2);
uniform vec4 second_marks = vec4(0.35, 0.58, 0.74, 6.2);
uniform vec2 second_tile = vec2(0.0, 0.0);
uniform vec4 complexion = vec4(0.35, 0.4, 0.0, 0.5);
uniform vec3 facial_hair = vec3(0.02, 0.03, 0.0);
uniform float stubble = 0.0;
uniform float exertion = 0.0;
uniform vec3 tension = vec3(0.0, 0.0, 0.0);
uniform vec2 grip = vec2(0.0, 0.0);

// A map that is not packaged samples as pure white: stand in with the plain colour.
bool unset(vec3 c) {
    return min(c.r, min(c.g, c.b)) > 0.995;
}

float band(float x, float a, float b, float soft) {
    return smoothstep(a - soft, a + soft, x) * (1.0 - smoothstep(b - soft, b + soft, x));
}

void fragment() {
    vec3 dark = texture(dark_skin, UV).rgb;
    vec3 light = texture(light_skin, UV).rgb;
    if (unset(dark)) dark = vec3(0.23, 0.14, 0.09);
    if (unset(light)) light = vec3(0.87, 0.68, 0.56);
    vec3 base = mix(dark, light, clamp(tone, 0.0, 1.0));
    // Fine relief and pores as a gentle brightness change.
    if (detail_level > 0) {
        vec3 m = texture(micro, UV * 8.0).rgb;
        vec3 s = texture(scan_normal, UV * 3.0).rgb;
        if (!unset(m)) base *= 0.96 + 0.08 * (m.r - 0.5);
        if (!unset(s)) base *= 1.0 + 0.04 * (s.b - 0.5);
    }
    bool head = UV.x < 0.5 && UV.y < 0.5;
    if (head) {
        vec2 h = UV * 2.0;  // 0..1 over the head square
        vec3 shade;
        if (portrait) {
            shade = texture(details, h).rgb;
        } else {
            vec3 own = texture(details, (tile + h) * 0.25).rgb;
            vec3 other = texture(details, (second_tile + h) * 0.25).rgb;
            float share = 0.18 + 0.1 * complexion.y;
            // The partner's features where its landmarks differ from ours.
            float reach = band(h.y, min(landmarks.x, second_marks.x), max(landmarks.z, second_marks.z), 0.05);
            shade = mix(own, other, share * reach);
        }
        if (unset(shade)) shade = vec3(0.5);
        base *= shade * 2.0;
        // The relief tile: green the skin relief around mid grey; red, blue and alpha the
        // facial-hair regions (jaw and cheeks, upper lip, chin).
        vec4 relief = texture(surface_map, (surface_tile + h) * vec2(0.25, 0.5));
        float jaw, lip, chin;
        if (unset(relief.rgb)) {
            float mouth = 0.585;
            jaw = band(h.y, 0.5, 0.8, 0.04) * band(h.x, 0.22, 0.78, 0.04) *
                  (1.0 - band(h.x, 0.44, 0.56, 0.02) * band(h.y, 0.5, 0.6, 0.02));
            lip = band(h.y, mouth - 0.05, mouth - 0.012, 0.01) * band(h.x, 0.42, 0.58, 0.02);
            chin = band(h.y, mouth + 0.03, 0.8, 0.02) * band(h.x, 0.4, 0.6, 0.03);
        } else {
            base *= 0.92 + 0.16 * relief.g;
            jaw = relief.r;
            lip = relief.b;
            chin = relief.a;
        }
        // Complexion: redness on the cheeks and a slight unevenness.
        float cheek = band(h.y, landmarks.y - 0.12, landmarks.y, 0.04) * (1.0 - band(h.x, 0.42, 0.58, 0.03));
        base = mix(base, base * vec3(1.08, 0.94, 0.92), cheek * complexion.x * 0.5 + 0.3 * exertion * cheek);
        base *= 1.0 + complexion.z;
        float hair = max(max(jaw * facial_hair.x, lip * facial_hair.y), chin * facial_hair.z);
        float grain = texture(micro, UV * 40.0).r;
        vec3 beard_color = base * 0.28;
        base = mix(base, beard_color, clamp(hair * (0.55 + 0.45 * grain), 0.0, 1.0));
        base = mix(base, base * 0.78, stubble * max(jaw, chin) * 0.6);
        // Expressions tense the skin around the eyes and mouth.
        base *= 1.0 - 0.04 * tension.y * band(h.y, 0.3, 0.42, 0.03) - 0.03 * tension.z * cheek;
    }
    // Gloves over the hands (their UV square) and the wrists.
    if (gloves && UV.y > 0.5 && UV.y < 0.75 && UV.x < 0.5) {
        base = mix(vec3(0.9, 0.92, 0.95), vec3(0.08, 0.1, 0.14), step(0.5, fract((UV.x) * 4.0)) * 0.6);
    }
    float r = 0.62 - 0.1 * exertion;
    if (wet) {
        base *= 0.9;
        r = 0.3;
    }
    ALBEDO = base;
    ROUGHNESS = r;
}
