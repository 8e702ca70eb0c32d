// The lining behind the lips: dark red, darkest in the middle of the opening.
render_mode cull_disabled;
void fragment() {
    float d = length(UV - vec2(0.5)) * 2.0;
    ALBEDO = mix(vec3(0.12, 0.03, 0.03), vec3(0.36, 0.12, 0.1), clamp(d, 0.0, 1.0));
    ROUGHNESS = 0.5;
}
