// The player studio: one figure before a dark blue backdrop, the view behind the shell's
// player portrait and kit screens, with the goal-celebration preview.
#include <algorithm>
#include <cmath>

#include "figures/facial_motion.h"
#include "figures/figure_builder.h"
#include "figures/locomotion.h"
#include "scene/field.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// The backdrop's colour depends only on where the point falls on the screen, s with (0, 0)
// the top left corner: a dark blue with a soft glow left of centre and two faint diagonal
// strips of light. The vertex stage hands the clip position to the fragment stage.
constexpr const char* BACKDROP_SHADER = R"GLSL(
render_mode unshaded, fog_disabled, cull_disabled;
uniform bool root_output = false;
void vertex() {
    COLOR = u_proj * u_view * u_model * vec4(VERTEX, 1.0);
}
void fragment() {
    vec2 ndc = COLOR.xy / COLOR.w;
    vec2 s = vec2(0.5 + 0.5 * ndc.x, 0.5 - 0.5 * ndc.y);
    vec2 d = vec2(1.78 * (s.x - 0.33), s.y - 0.45);
    float halo = exp(-5.3 * dot(d, d));
    float strip = 0.42 * exp(-13.0 * abs(d.x + 0.28 + 0.29 * d.y)) + 0.24 * exp(-31.0 * abs(d.x - 0.22 + 0.31 * d.y));
    vec3 c = vec3(0.003, 0.007, 0.014) + vec3(0.017, 0.074, 0.109) * (halo + strip);
    ALBEDO = root_output ? sqrt(c) : c;
}
)GLSL";

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

float wrap_pi(float a) {
    a = std::fmod(a + PI, 2 * PI);
    if (a < 0) a += 2 * PI;
    return a - PI;
}

// The neck's nod of each mood.
constexpr float NOD[5] = {0.0f, -0.061f, 0.061f, -0.103f, 0.14f};

constexpr double PREVIEW_RATE = 0.82;   // preview clock seconds per real second
constexpr double PREVIEW_START = -0.27; // the clock at the tap
constexpr double PREVIEW_END = 2.72;    // the clock at which the preview stops

}  // namespace

float Field::height_scale(const ActorRecord& a) const {
    return a.model ? a.model->scale.y : 1.0f;
}

Vec3 Field::studio_target() const {
    const float k = athletes.empty() ? 1.0f : height_scale(athletes[0]);
    if (studio_fest && fest_time < PREVIEW_END) return {0.68f, 1.44f * k, 3.42f};
    return studio_zoom ? Vec3{0.15f, 1.631f * k, 0.854f} : Vec3{0.227f, 1.556f * k, 1.27f};
}

bool Field::studio(const Match& m, std::string_view kit, int64_t id, int num) {
    sim = &m;
    studio_view = true;
    compact = false;
    camera->make_current();

    sky_env = std::make_shared<Environment>();
    sky_env->background = hex("102337");
    sky_env->ambient = hex("cfdeff");
    sky_env->ambient_energy = 0.276f;
    configure_camera(*sky_env);
    camera->environment = sky_env;

    const bool compatibility = platform_.renderer_kind() == RendererKind::COMPATIBILITY;
    if (!backdrop_shader_) backdrop_shader_ = Shader::from_source(BACKDROP_SHADER, "studio_backdrop");
    auto backdrop_mat = std::make_shared<ShaderMaterial>(backdrop_shader_);
    backdrop_mat->set("root_output", compatibility);
    auto back = std::make_unique<MeshInstance3D>("Backdrop");
    back->mesh = make_mesh(quad_surface({6, 4}, QuadFacing::Z));
    back->position = {0, 1.5f, -1.7f};
    back->cast_shadow = false;
    back->material_override = backdrop_mat;
    add_child(std::move(back));

    struct Lamp {
        float pitch, yaw;
        const char* color;
        float energy;
    };
    constexpr Lamp LAMPS[4] = {
        {-31, -37, "ffebda", 0.95f}, {-18, 139, "bce5ff", 1.02f}, {-12, 35, "d8edff", 0.35f}, {-30, -127, "c9e8ff", 0.46f}};
    constexpr float DEG = PI / 180;
    for (int i = 0; i < 4; ++i) {
        const Lamp& l = LAMPS[i];
        auto light = std::make_unique<DirectionalLight3D>("StudioLight" + std::to_string(i + 1));
        light->set_euler({l.pitch * DEG, l.yaw * DEG, 0});
        light->color = hex(l.color);
        light->energy = l.energy * (compatibility ? 0.76f : 1.0f);
        add_child(std::move(light));
    }

    const bool built = FigureBuilder::actor(host(), hex(kit), 0, num, id, true) && !athletes.empty();
    if (!built && log) log("Field: the studio figure could not be built");
    const float k = athletes.empty() ? 1.0f : height_scale(athletes[0]);
    camera->fov = 29;
    camera->position = {0.227f, 1.556f * k, 1.27f};
    camera->look_at({0.227f, 1.556f * k, 0});
    if (built) athletes[0].root->rotation = Quat::axis_angle({0, 1, 0}, studio_yaw);
    studio_tick(0.01);
    return built;
}

void Field::studio_tick(double dt) {
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    clock += dt;
    if (studio_fest) {
        fest_time += PREVIEW_RATE * dt;
        joy.time = float(fest_time);
        if (fest_time >= PREVIEW_END) stop_preview();
    }
    Vec3 target = studio_target();
    ActorRecord* a = athletes.empty() || !athletes[0].root ? nullptr : &athletes[0];
    const float k = a ? height_scale(*a) : 1.0f;
    if (studio_fest) target.y = (1.44f + 0.64f * float(preview_jump())) * k;
    camera->position = lerp(camera->position, target, float(1 - std::exp(-7 * dt)));
    if (!a) return;

    const bool cheering = studio_fest && fest_time > 0;
    const int mood = std::clamp(studio_mood, 0, 4);
    a->mood = cheering ? FacialMotion::GOAL : mood;
    a->aim = cheering ? preview_gaze() : Vec2f{0.03f, 0.028f};
    if (a->sk) Locomotion::pose(*a, host(), 0, dt, 0, 0);
    float yaw = a->root->rotation.to_euler().y;
    yaw += wrap_pi(studio_yaw - yaw) * float(1 - std::exp(-6 * dt));
    a->root->rotation = Quat::axis_angle({0, 1, 0}, yaw);
    if (a->sk) {
        const float c = float(clock);
        a->sk->skeleton.set_pose_rotation(
            3, Quat::euler({0.019f * std::cos(1.8f * c) + NOD[mood], -0.07f + 0.09f * std::sin(1.1f * c), -0.018f}));
    }
    if (cheering) preview_layers();
    fit_details(*a);
}

void Field::preview_goal() {
    studio_fest = true;
    fest_time = PREVIEW_START;
    preview_index = preview_index % 8 + 1;
    start_preview_celebration();
    if (!athletes.empty() && athletes[0].expression) athletes[0].expression->previous = -1;
}

void Field::stop_preview() {
    studio_fest = false;
    end_preview_celebration();
    if (!athletes.empty()) athletes[0].mood = std::clamp(studio_mood, 0, 4);
}

// The preview drives the scene's celebration without its match: the scorer is the studio
// figure, on a path of his own, choosing from his own repertoire by the preview number.
void Field::start_preview_celebration() {
    joy.scorer = 0;
    joy.team = 0;
    joy.time = float(PREVIEW_START);
    const int64_t person = athletes.empty() ? 0 : athletes[0].identity;
    const int club = sim ? sim->club_ids[0] : 0;
    joy.select_style(person, club, preview_index);
    joy.huddle_at = 4.0f;
    CelebrationPath own;
    own.rank = -1;
    joy.trajectories = {own};
    joy.buddies.clear();
}

void Field::end_preview_celebration() {
    joy.scorer = -1;
}

double Field::preview_jump() const {
    return joy.jump_height();
}

Vec2f Field::preview_gaze() const {
    return joy.gaze(0);
}

void Field::preview_layers() {
    if (athletes.empty()) return;
    joy.perform(athletes[0], 0, 0);
    joy.embrace(athletes);
}

}  // namespace zarvo
