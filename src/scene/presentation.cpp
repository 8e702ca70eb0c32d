// The Field's frame update: sky and lights, the ball, and the broadcast or penalty camera.
#include <cmath>

#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

}  // namespace

float Field::camera_factor() const {
    static constexpr float VIEW_K[3] = {1.09f, 1.54f, 0.58f};
    const int v = view < 0 ? 0 : (view > 2 ? 2 : view);
    return (sim && sim->n == 5 ? 0.74f : 1.0f) * VIEW_K[v];
}

float Field::ball_scale() const {
    return lerp(0.74f, 1.0f, smoothstep(5, 16, distance(camera->position, focus)));
}

void Field::update(double dt, const ReplayMotion* motion) {
    if (!sim) return;
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    clock += dt;
    pose_frame = (pose_frame + 1) % 3;
    // The figures are placed and posed here once the figure builder has made them.
    update_sky();
    update_ball(motion != nullptr);
    update_camera(dt);
}

void Field::place_spray() {
    if (!spray) return;
    const Vec3 ahead = normalized(-camera->global_transform().basis.z);
    spray->position = camera->position + ahead * 3.8f + Vec3{0, 3.1f, 0};
}

void Field::update_sky() {
    if (rain) rain->position = focus + Vec3{1, 11, 0};
    // Weather changes after the build (a duel's state packet) join here with the weather change.
    if (spray) {
        spray->emitting = sim->rainy && (camera->position.y < 5 || intro_distance > 1);
        if (spray->emitting) place_spray();
    }
    if (sky_env) {
        sky_env->background = ground.night    ? hex("0c2033")
                              : sim->rainy    ? hex("475866")
                              : ground.sunset ? hex("e8a377")
                                              : hex("6c9abe");
    }
    if (sun) sun->energy = (sim->rainy ? 0.68f : 0.94f) * (ground.night ? 0.89f : 1.0f);
    if (rim && ground.night) rim->energy = 0.87f + 0.16f * (1 - smoothstep(2, 9, camera->position.y));
}

void Field::update_ball(bool replay) {
    const int n = sim->n;
    const bool held = sim->owner >= 0 && sim->owner < int(sim->players.size()) && n > 0 &&
                      sim->players[size_t(sim->owner)].save.has_value();
    const float s = held ? 0.708f : ball_scale();
    const Vec2f b{float(sim->ball.x), float(sim->ball.y)};
    pelota->scale = {s, s, s};
    pelota->position = {b.x, float(sim->height) + 0.16f * s - 0.11f, b.y};
    const Vec2f r{b.x - last_pos.x, b.y - last_pos.y};
    if (!replay && std::sqrt(r.x * r.x + r.y * r.y) < 1.8f) {
        const Quat about_x = Quat::axis_angle({1, 0, 0}, r.y / 0.16f);
        const Quat about_z = Quat::axis_angle({0, 0, 1}, -r.x / 0.16f);
        pelota->rotation = (about_z * (about_x * pelota->rotation)).normalized();
    }
    last_pos = b;
    if (shadow) shadow->position = {pelota->position.x, 0.021f, pelota->position.z};
}

void Field::update_camera(double dt) {
    const float w = float(sim->w), h = float(sim->h);
    float k = camera_factor();
    const float bx = float(sim->ball.x), by = float(sim->ball.y);
    Vec3 wanted{bx + clampf(0.12f * float(sim->vel.x), -3, 3), 0, by};
    if (view != 2 && w > 0 && h > 0) {
        const float f = smoothstep(0.43f, 0.86f, std::fabs(bx) / w);
        const float g = smoothstep(0.16f, 0.7f, std::fabs(by) / h);
        const float toward = bx > 0 ? 1.0f : (bx < 0 ? -1.0f : 0.0f);
        wanted.x += toward * f * g * 0.055f * w;
        k *= 1 + 0.1f * f * g;
    }
    wanted.x = clampf(wanted.x, -w + 5, w - 5);
    if (sim->penalty) {
        const float d = float(sim->sign_for(sim->pen_side));
        camera->position = {bx - 8 * d, 4, 0};
        camera->look_at({bx + 6 * d, 1, 0});
        focus = wanted;
        return;
    }
    if (distance(focus, wanted) > 15) {
        focus = wanted;
    } else {
        focus += (wanted - focus) * float(1 - std::exp(-7 * dt));
    }
    const Vec3 offset = view == 2 ? Vec3{0, 12, 19} : Vec3{0, 19, 16};
    camera->position = focus + offset * k;
    camera->look_at(focus);
    intro_distance = 0;
}

}  // namespace zarvo
