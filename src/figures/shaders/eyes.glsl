// Both eyes: sclera, the iris in `iris` with a pattern seeded by `seed`, the pupil, all
// moved by `gaze`; `spacing` widens the iris a touch on wide-set eyes.
uniform color iris = color(0.3, 0.2, 0.12, 1.0);
uniform float seed = 0.5;
uniform float spacing = 0.0;
uniform vec2 gaze = vec2(0.0, 0.0);

void fragment() {
    vec2 p = UV - vec2(0.5) - vec2(gaze.x, -gaze.y) * 0.25;
    float r = length(p);
    float radius = 0.21 + 0.01 * spacing;
    float angle = atan(p.y, p.x);
    float fibres = 0.8 + 0.2 * sin(angle * 23.0 + seed * 40.0) * sin(angle * 7.0 - seed * 13.0);
    vec3 c = vec3(0.93, 0.91, 0.88) * (1.0 - 0.25 * smoothstep(0.3, 0.5, length(UV - vec2(0.5))));
    c = mix(c, iris.rgb * fibres * (0.7 + 0.6 * r / radius), 1.0 - smoothstep(radius - 0.015, radius, r));
    c = mix(c, vec3(0.02), 1.0 - smoothstep(0.075, 0.09, r));
    ALBEDO = c;
    ROUGHNESS = 0.08;
    EMISSION = vec3(1.0) * (1.0 - smoothstep(0.0, 0.025, length(p - vec2(-0.06, 0.07)))) * 0.6;
}
