// Hair cards of a cut (and its shells and hairline edges): each card spans one strip of
// `cards`, whose alpha cuts the strands out. Strands swing with `inertia` toward their
// tips (v = 1); `sculpt` shapes and `groom` combs the cut; shells (`layer` 1, 2) stand off
// the cards and thin out; `temples` softens the hairline; `reverse_part` mirrors the parting.
render_mode cull_disabled;
uniform bool reverse_part = false;
uniform sampler2D cards;
uniform vec4 groom = vec4(0.0, 0.0, 1.0, 1.0);
uniform vec4 sculpt = vec4(0.0, 0.0, 0.0, 0.0);
uniform bool wet = false;
uniform int layer = 0;
uniform bool temples = false;
uniform color tint = color(0.1, 0.08, 0.07, 1.0);
uniform vec2 inertia = vec2(0.0, 0.0);

void vertex() {
    float tip = UV.y;
    vec3 shape = vec3(sculpt.x, sculpt.y, sculpt.z);
    if (reverse_part) shape.x = -shape.x;
    VERTEX += shape * tip + NORMAL * (sculpt.w * tip + 0.0035 * float(layer));
    VERTEX.x += (reverse_part ? -groom.x : groom.x) * tip;
    VERTEX.y += groom.y * tip * tip;
    VERTEX.xz += inertia * tip;
    if (wet) VERTEX.y -= 0.003 * tip;
}

void fragment() {
    vec4 c = texture(cards, UV);
    float a = c.a;
    if (layer > 0) a *= 0.75 - 0.2 * float(layer);
    if (temples) a *= smoothstep(0.0, 0.35, UV.y) * 0.8;
    // Cut the strands out (the fragment stage only: the vertex stage sees this body too).
#ifdef FRAGMENT_STAGE
    if (a < 0.45) discard;
#endif
    float sheen = 0.85 + 0.3 * c.r * groom.w;
    ALBEDO = tint.rgb * sheen * (1.0 - 0.1 * float(layer));
    ROUGHNESS = wet ? 0.4 : 0.85;
}
