// The compact profile's effects shader: the goal net (0), the soft contact shadow (1) and
// the rain drops and spray streaks (2).
render_mode unshaded, blend_alpha, depth_draw_never, cull_disabled;
uniform int effect = 1;
uniform vec3 strike = vec3(0.0);
uniform vec3 impulse = vec3(0.0);
uniform float seconds = -1.0;
uniform vec3 frame = vec3(1.7, 2.44, 3.66);

void vertex() {
    // The net moves out along "impulse" around "strike" for 1.35 s; its edges stay on the frame.
    if (effect == 0 && seconds >= 0.0) {
        vec3 p = VERTEX;
        vec3 e = vec3(min(p.x, frame.x - p.x), min(p.y, frame.y - p.y), frame.z - abs(p.z));
        float mid = e.x + e.y + e.z - min(e.x, min(e.y, e.z)) - max(e.x, max(e.y, e.z));
        float d = length(p - strike);
        float wave = 1.62 * max(0.0, sin(min(3.14159, 17.0 * seconds))) * exp(-5.8 * seconds) * exp(-d * d * 5.0)
                   + 0.3 * sin(14.0 * d - 20.0 * seconds) * exp(-2.2 * d) * exp(-3.6 * seconds);
        VERTEX = p + impulse * wave * smoothstep(0.0, 0.6, mid) * (1.0 - smoothstep(1.1, 1.35, seconds));
    }
}

void fragment() {
    if (effect == 0) {
        // One square cell of cord per texture unit.
        vec2 cell = abs(fract(UV) - vec2(0.5));
        ALBEDO = vec3(0.93);
        ALPHA = 0.85 * smoothstep(0.38, 0.45, max(cell.x, cell.y));
    } else if (effect == 1) {
        float r = length(UV * 2.0 - vec2(1.0));
        ALBEDO = vec3(0.0);
        ALPHA = 0.5 * (1.0 - smoothstep(0.25, 1.0, r));
    } else {
        ALBEDO = vec3(0.71, 0.85, 0.94);
        ALPHA = 0.45 * smoothstep(0.5, 3.0, VIEW_DEPTH) * (1.0 - smoothstep(0.1, 0.5, abs(UV.y - 0.5)));
    }
}
