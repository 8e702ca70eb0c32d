// The sponsor's LED surfaces of the full profile. "artwork" stacks four slides one above
// the other; "panels" is how many times the slide repeats across the quad, each copy
// keeping the picture's ratio; "slide" is the slide shown, its fraction the push of the
// next slide up from below (4 is slide 0 again). Drawn bright and unlit as a screen is,
// with a faint grid of LED cells close up. Without its picture the surface is a dark
// switched-off panel.
render_mode unshaded;
uniform sampler2D artwork;
uniform float panels = 1.0;
uniform float slide = 0.0;
uniform bool has_artwork = true;

vec3 slide_texel(float index, vec2 uv) {
    float i = mod(index, 4.0);
    // Keep half a texel off the neighbouring slides.
    float y = clamp(uv.y, 0.003, 0.997);
    return texture(artwork, vec2(uv.x, (i + y) * 0.25)).rgb;
}

void fragment() {
    vec2 raw = vec2(UV.x * max(panels, 1.0), UV.y);
    // LED cells about 8 cm across, seen only up close.
    vec2 cell = abs(fract(raw * vec2(128.0, 12.0)) - vec2(0.5));
    float grid = mix(0.8 + 0.2 * (1.0 - smoothstep(0.3, 0.5, max(cell.x, cell.y))), 1.0,
                     smoothstep(4.0, 12.0, VIEW_DEPTH));
    if (!has_artwork) {
        ALBEDO = vec3(0.018, 0.03, 0.05) * (0.6 + 0.4 * grid);
        return;
    }
    float base = floor(slide);
    float y = UV.y + (slide - base);
    vec3 c = slide_texel(base + floor(y), vec2(fract(raw.x), fract(y)));
    ALBEDO = c * 1.12 * grid;
}
