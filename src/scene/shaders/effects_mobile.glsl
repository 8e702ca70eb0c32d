// The compact profile's effects shader: the goal net (0), the soft contact shadow (1) and
// the rain drops and spray streaks (2).
render_mode unshaded, blend_alpha, depth_draw_never, cull_disabled;
uniform int effect = 1;
uniform vec3 strike = vec3(0.0);
uniform float impulse = 0.0;
uniform float seconds = 0.0;

void vertex() {
    if (effect == 0 && impulse > 0.0) {
        float d = length(VERTEX - strike);
        VERTEX += NORMAL * impulse * exp(-d * 1.6) * sin(seconds * 18.0) * exp(-seconds * 3.0) * 0.3;
    }
}

void fragment() {
    if (effect == 0) {
        vec2 cell = abs(fract(UV * 48.0) - vec2(0.5));
        float line = 1.0 - smoothstep(0.36, 0.46, min(cell.x, cell.y));
        ALBEDO = vec3(0.93);
        ALPHA = 0.85 * (1.0 - line);
    } else if (effect == 1) {
        float r = length(UV * 2.0 - vec2(1.0));
        ALBEDO = vec3(0.0);
        ALPHA = 0.5 * (1.0 - smoothstep(0.25, 1.0, r));
    } else {
        ALBEDO = vec3(0.71, 0.85, 0.94);
        ALPHA = 0.45 * smoothstep(0.5, 3.0, VIEW_DEPTH) * (1.0 - smoothstep(0.1, 0.5, abs(UV.y - 0.5)));
    }
}
