// The compact profile's world shader: every static surface, told apart by surface_kind,
// lit by one fixed sky light so that it needs no scene light. A material without a kind
// (the default −1) is the lawn.
render_mode unshaded;
uniform int surface_kind = -1;
uniform color color = color(1.0, 1.0, 1.0, 1.0);
uniform sampler2D artwork;
uniform float panels = 1.0;
uniform float slide = 0.0;
uniform int mowing_style = 0;
uniform bool wet = false;
uniform color lawn_color = color(0.2, 0.5, 0.2, 1.0);
uniform sampler2D turf_map;

float sky_light(vec3 n) {
    return 0.62 + 0.38 * max(dot(n, normalize(vec3(0.37, 0.74, 0.55))), 0.0);
}

void fragment() {
    vec3 n = WORLD_NORMAL;
    if (surface_kind < 0) {
        vec2 p = WORLD_POSITION.xz;
        float band = mowing_style == 1 ? mod(floor(p.x / 5.25 + 40.0) + floor(p.y / 5.25 + 40.0), 2.0)
                   : mowing_style == 2 ? mod(floor((p.x + p.y) / 6.5 + 40.0), 2.0)
                   : mowing_style == 3 ? mod(floor(length(p) / 4.575), 2.0)
                   : mod(floor(p.x / 5.25 + 40.0), 2.0);
        float grain = dot(texture(turf_map, p * 0.31).rgb, vec3(0.333));
        vec3 c = lawn_color.rgb * mix(0.93, 1.07, band) * (0.84 + 0.32 * grain);
        ALBEDO = c * (wet ? 0.9 : 1.0) * sky_light(n);
        return;
    }
    vec3 c = color.rgb;
    if (surface_kind == 2) {
        c *= texture(artwork, vec2(UV.x * panels, UV.y)).rgb;
    } else if (surface_kind == 3) {
        // Sponsor surfaces: four slides stacked in the picture, the current one repeated
        // "panels" times across; the next slide pushes up from below as "slide" rises.
        float base = floor(slide);
        float y = UV.y + (slide - base);
        float index = mod(base + floor(y), 4.0);
        vec2 at = vec2(fract(UV.x * max(panels, 1.0)), (index + clamp(fract(y), 0.003, 0.997)) * 0.25);
        ALBEDO = c * texture(artwork, at).rgb * 1.1;
        return;
    } else if (surface_kind == 5) {
        ALBEDO = c * 1.6;
        return;
    } else if (surface_kind == 6) {
        // Lettering: the pen's first line fills the top quarter of its print, its coverage
        // in the red channel; the board between the letters lets the hoarding show.
        ALBEDO = c * 1.2;
        ALPHA = texture(artwork, vec2(UV.x, UV.y * 0.25)).r;
        return;
    }
    ALBEDO = c * sky_light(n);
}
