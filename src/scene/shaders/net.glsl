// The goal net of the full profile: a fine white mesh of knotted cords, one square cell
// per texture unit. A goal pushes it out around "strike" along "impulse": one bulge that
// follows the ball in, then rings that run out over the net and die away within 1.35 s.
// The edges on the frame ("frame" = depth, bar height, half-width) never move; at rest
// ("seconds" negative) the net hangs still.
render_mode unshaded, blend_alpha, depth_draw_never, cull_disabled;
uniform vec3 strike = vec3(0.0);
uniform vec3 impulse = vec3(0.0);
uniform float seconds = -1.0;
uniform vec3 frame = vec3(1.7, 2.44, 3.66);

void vertex() {
    if (seconds >= 0.0) {
        vec3 p = VERTEX;
        // Distance to the panel's nearest edge: of the three distances to the net's box the
        // smallest is across the panel (zero), the next one runs to its closest edge.
        vec3 e = vec3(min(p.x, frame.x - p.x), min(p.y, frame.y - p.y), frame.z - abs(p.z));
        float lo = min(e.x, min(e.y, e.z));
        float hi = max(e.x, max(e.y, e.z));
        float mid = e.x + e.y + e.z - lo - hi;
        float pin = smoothstep(0.0, 0.55, mid);
        float a = seconds;
        float d = length(p - strike);
        float bulge = 1.62 * max(0.0, sin(min(3.14159, 17.0 * a))) * exp(-5.8 * a) * exp(-d * d * 5.0);
        float rings = 0.34 * sin(15.0 * d - 21.0 * a) * exp(-2.2 * d) * exp(-3.6 * a) * smoothstep(0.0, 0.06, a);
        float fade = 1.0 - smoothstep(1.1, 1.35, a);
        VERTEX = p + impulse * (bulge + rings) * pin * fade;
    }
}

void fragment() {
    vec2 cell = fract(UV + vec2(0.5));
    vec2 to_cord = abs(cell - vec2(0.5));
    float edge = 0.5 - max(to_cord.x, to_cord.y);
    // Cords about a twelfth of a cell wide, softened by how much of a cell a pixel covers
    // at this distance, so that far nets thin into a haze instead of flickering.
    float blur = VIEW_DEPTH * 0.009;
    float cord = 1.0 - smoothstep(0.045, 0.045 + max(blur, 0.02), edge);
    float knot = 1.0 - smoothstep(0.07, 0.11 + blur, length(to_cord - vec2(0.5)));
    float far = smoothstep(0.25, 0.9, blur);
    float a = max(cord, knot);
    ALBEDO = vec3(0.94, 0.96, 0.97);
    ALPHA = mix(0.92 * a, 0.34, far);
}
