// The Field's picture settings by graphics level and renderer, and the weather change.
#include <memory>

#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// Accepts null, so callers can pass the result of a failed dynamic cast directly.
void wet(const std::shared_ptr<ShaderMaterial>& m, bool on) {
    if (m) m->set("wet", on);
}

}  // namespace

// Resets every effect, then adds them in steps, returning early where the renderer or the level
// allows no more. Effects left from a higher level are therefore gone after a change down.
void Field::configure_camera(Environment& env) {
    // A second call on the same environment (the level changed) starts from what the
    // scene set, not from the previous level's settings.
    if (configured_ == &env) env.ambient_energy -= ambient_raise_;
    configured_ = &env;
    // Only the compatibility branch raises the light. Remembering the amount lets the next call
    // take it back: 0.5 becomes 0.643, returns to 0.5, and is raised again without adding up.
    ambient_raise_ = 0;
    env.adjustment_enabled = false;
    env.saturation = env.contrast = 1.0f;
    env.glow_enabled = false;
    env.ssao_enabled = false;
    lens.reset();
    if (camera) camera->lens.reset();

    const RendererKind kind = platform_.renderer_kind();
    if (kind == RendererKind::COMPATIBILITY) {
        env.tonemap = ToneMap::LINEAR;
        env.exposure = 1.0f;
        ambient_raise_ = 0.143f;
        env.ambient_energy += ambient_raise_;
        return;
    }
    env.tonemap = ToneMap::ACES;
    env.exposure = 1.06f;
    // Below HIGH only the tone mapping and exposure apply.
    if (quality < HIGH) return;
    const bool ultra = quality >= ULTRA;
    env.adjustment_enabled = true;
    env.saturation = 0.96f;
    env.contrast = 1.035f;
    env.glow_enabled = true;
    env.glow_intensity = ultra ? 0.21f : 0.15f;
    if (kind != RendererKind::FORWARD) return;
    env.ssao_enabled = true;
    env.ssao_radius = 0.36f;
    env.ssao_intensity = 1.5f;
    env.ssao_detail = ultra ? 0.68f : 0.41f;
    env.ssao_light_affect = 0.16f;
    lens = std::make_shared<CameraLens>();
    // Starts switched off; celebrate() turns it on and opening() off again. The camera holds the
    // same object, so a change through either pointer reaches both.
    lens->far_enabled = false;
    lens->far_distance = 3.9f;
    lens->far_transition = 8.0f;
    lens->amount = ultra ? 0.032f : 0.022f;
    if (camera) camera->lens = lens;
}

void Field::set_quality(int level) {
    quality = level < LOW ? LOW : (level > ULTRA ? ULTRA : level);
    if (sky_env) configure_camera(*sky_env);
}

void Field::change_weather() {
    if (!sim) return;
    const bool rainy = sim->rainy;
    // opening() compares this with the match's weather and calls here only when they differ.
    last_rain = rainy;
    if (rain) rain->emitting = rainy;
    if (turf_material) {
        if (auto lawn = std::dynamic_pointer_cast<ShaderMaterial>(turf_material)) {
            lawn->set("wet", rainy);
            // Darkened from grass_base each time, not from the current colour, so repeated rain
            // doesn't make the lawn ever darker.
            lawn->set("lawn_color", rainy ? grass_base.darkened(0.13f) : grass_base);
        }
    }
    if (sky_env) {
        sky_env->fog_enabled = !compact && (rainy || ground.night);
        sky_env->fog_density = rainy ? 0.004f : 0.002f;
    }
    auto dress = [rainy](ActorRecord& a) {
        if (a.distant) wet(std::dynamic_pointer_cast<ShaderMaterial>(a.distant->material_override), rainy);
        wet(a.skin, rainy);
        wet(a.wide_skin, rainy);
        for (const auto& m : a.layers) wet(m, rainy);
        for (const auto& m : a.gear) wet(m, rainy);
    };
    for (ActorRecord& a : athletes) dress(a);
    if (referee) dress(*referee);
}

}  // namespace zarvo
