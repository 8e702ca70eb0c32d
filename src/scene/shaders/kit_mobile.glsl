// The compact profile's kit shader: every part of a footballer, told apart by role
// (0 plain parts and boots, 4 shirt, 5 shorts, 6 socks, 7 skin, 8 hair cap, 9 eyes,
// 10 the far body in one mesh), lit by one fixed light so it needs no scene light.
render_mode unshaded;
uniform int role = 0;
uniform bool wet = false;
uniform color base_color = color(0.8, 0.8, 0.8, 1.0);
uniform color shorts_color = color(0.1, 0.1, 0.2, 1.0);
uniform color sock_color = color(0.8, 0.8, 0.8, 1.0);
uniform color boot_color = color(0.05, 0.1, 0.2, 1.0);
uniform float tone = 0.5;
uniform color tint = color(0.12, 0.08, 0.05, 1.0);
uniform bool gloves = false;
uniform sampler2D details;
uniform float tile = 1.0;
uniform sampler2D landmarks;
uniform float facial_hair = 0.0;
uniform float groom = 0.5;
uniform float sculpt = 0.5;
uniform float length_m = 0.02;
uniform float width_m = 0.02;
uniform color iris = color(0.3, 0.2, 0.1, 1.0);
uniform float seed = 0.0;

vec3 skin_of(float t) {
    return mix(vec3(0.93, 0.74, 0.62), vec3(0.33, 0.2, 0.13), clamp(t, 0.0, 1.0));
}

void vertex() {
    // The far body picks its colours by height on the figure.
    COLOR = vec4(VERTEX, 1.0);
}

void fragment() {
    vec3 c = base_color.rgb;
    if (role == 7) {
        c = skin_of(tone) * mix(vec3(1.0), tint.rgb * 4.0, facial_hair * 0.15);
    } else if (role == 8) {
        c = tint.rgb * (0.8 + 0.4 * groom);
    } else if (role == 9) {
        c = mix(vec3(0.95), iris.rgb, step(0.5, fract(UV.x * 2.0 + seed)));
    } else if (role == 10) {
        float y = COLOR.y;
        c = y > 1.02 ? base_color.rgb
          : y > 0.62 ? shorts_color.rgb
          : y > 0.12 ? sock_color.rgb : boot_color.rgb;
        if (y > 1.5) c = skin_of(tone);
    }
    if (wet && role != 9) c *= 0.88;
    vec3 n = WORLD_NORMAL;
    ALBEDO = c * (0.6 + 0.4 * max(dot(n, normalize(vec3(-0.4, 0.75, 0.55))), 0.0));
}
