// The skin of the mid-detail body: the two skin maps mixed by tone, gloves and a hint of
// facial hair, without the face details of the near skin.
uniform sampler2D dark_skin;
uniform sampler2D light_skin;
uniform bool gloves = false;
uniform bool wet = false;
uniform float tone = 0.5;
uniform vec3 facial_hair = vec3(0.02, 0.03, 0.0);

bool unset(vec3 c) {
    return min(c.r, min(c.g, c.b)) > 0.995;
}

void fragment() {
    vec3 dark = texture(dark_skin, UV).rgb;
    vec3 light = texture(light_skin, UV).rgb;
    if (unset(dark)) dark = vec3(0.23, 0.14, 0.09);
    if (unset(light)) light = vec3(0.87, 0.68, 0.56);
    vec3 base = mix(dark, light, clamp(tone, 0.0, 1.0));
    if (UV.x < 0.5 && UV.y < 0.5) {
        vec2 h = UV * 2.0;
        float lower = smoothstep(0.5, 0.55, h.y) * (1.0 - smoothstep(0.78, 0.82, h.y)) *
                      smoothstep(0.2, 0.26, h.x) * (1.0 - smoothstep(0.74, 0.8, h.x));
        base *= 1.0 - 0.5 * lower * max(facial_hair.x, max(facial_hair.y, facial_hair.z) * 0.6);
    }
    if (gloves && UV.y > 0.5 && UV.y < 0.75 && UV.x < 0.5) base = vec3(0.85, 0.88, 0.92);
    ALBEDO = wet ? base * 0.9 : base;
    ROUGHNESS = wet ? 0.32 : 0.64;
}
