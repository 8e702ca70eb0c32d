// Teeth: a warm off-white, a little darker toward the back of the mouth.
void fragment() {
    float back = clamp(-WORLD_NORMAL.y * 0.5 + 0.5, 0.0, 1.0);
    ALBEDO = mix(vec3(0.93, 0.9, 0.82), vec3(0.7, 0.66, 0.6), back * 0.4);
    ROUGHNESS = 0.25;
}
