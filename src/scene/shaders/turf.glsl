// The lawn of the full profile: the venue's green in mowing bands, the grass picture as
// fine detail, darker and glossier when wet, and the floodlit rim under a roof's lamps.
uniform int mowing_style = 0;
uniform bool wet = false;
uniform color lawn_color = color(0.2, 0.5, 0.2, 1.0);
uniform sampler2D turf_map;
uniform vec2 lamp_wall = vec2(60.0, 40.0);
uniform float lamp_height = 0.0;
uniform int detail_level = 2;

float mow_band(vec2 p) {
    if (mowing_style == 1) return mod(floor(p.x / 5.25 + 40.0) + floor(p.y / 5.25 + 40.0), 2.0);
    if (mowing_style == 2) return mod(floor((p.x + p.y) / 6.5 + 40.0), 2.0);
    if (mowing_style == 3) return mod(floor(length(p) / 4.575), 2.0);
    return mod(floor(p.x / 5.25 + 40.0), 2.0);
}

void fragment() {
    vec2 p = WORLD_POSITION.xz;
    vec3 c = lawn_color.rgb * mix(0.93, 1.07, mow_band(p));
    float grain = dot(texture(turf_map, p * 0.31).rgb, vec3(0.333));
    if (detail_level > 0) grain = mix(grain, dot(texture(turf_map, p * 0.047).rgb, vec3(0.333)), 0.5);
    c *= 0.84 + 0.32 * grain;
    if (lamp_height > 0.0) {
        vec2 to_wall = lamp_wall - abs(p);
        float near_wall = 1.0 - smoothstep(0.0, lamp_height * 2.2, min(to_wall.x, to_wall.y));
        c *= 1.0 + 0.1 * near_wall;
    }
    if (wet) c *= 0.9;
    ALBEDO = c;
    ROUGHNESS = wet ? 0.66 : 0.92;
}
