// A soft dark patch on the ground under the ball or a footballer.
render_mode unshaded, blend_alpha, depth_draw_never;

void fragment() {
    float r = length(UV * 2.0 - vec2(1.0));
    ALBEDO = vec3(0.0);
    ALPHA = 0.55 * (1.0 - smoothstep(0.25, 1.0, r));
}
