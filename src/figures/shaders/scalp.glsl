// The hair cap on the scalp: the hair colour over the skin tone, thinning toward the
// hairline (v = 1), with short strands whose length and width give the grain. Beyond
// `lod_end` the cap stands in for the hair cards.
uniform float lod_end = 8.5;
uniform float length_m = 0.014;
uniform float width_m = 0.086;
uniform vec4 groom = vec4(0.0, 0.0, 1.0, 1.0);
uniform vec4 sculpt = vec4(0.0, 0.0, 0.0, 0.0);
uniform bool wet = false;
uniform color tint = color(0.1, 0.08, 0.07, 1.0);
uniform float tone = 0.5;

void vertex() {
    // Longer hair stands a little off the scalp, shaped like the cut.
    VERTEX += NORMAL * (0.25 * length_m + sculpt.w * 0.5);
    VERTEX += vec3(sculpt.x, sculpt.y, sculpt.z) * UV.y * 0.5;
}

void fragment() {
    vec3 skin = mix(vec3(0.24, 0.15, 0.1), vec3(0.86, 0.68, 0.56), clamp(tone, 0.0, 1.0));
    float strands = 0.5 + 0.5 * sin(UV.x * 6.2831 / max(width_m, 0.01) * 4.0 + groom.z + UV.y * 9.0);
    float cover = 1.0 - smoothstep(0.82, 1.0, UV.y) * (1.0 - clamp(length_m * 30.0, 0.0, 0.8));
    float far = smoothstep(lod_end * 0.7, lod_end, VIEW_DEPTH);
    vec3 hair = tint.rgb * (0.8 + 0.3 * strands * (1.0 - far) + groom.x * 4.0);
    ALBEDO = mix(skin, hair, clamp(cover, 0.0, 1.0));
    ROUGHNESS = wet ? 0.45 : 0.9;
}
