// The Field's node state, primitive builders, build plan, lawn and last build step.
#include "scene/field.h"

#include <cmath>
#include <cstdio>
#include <span>
#include <utility>

#include "figures/figure_builder.h"
#include "simulation/match.h"

namespace zarvo {

namespace {

// The ball's pattern: near-white with twelve dark round patches around the vertex
// directions of a regular icosahedron (a, below, is the cosine to the nearest one).
constexpr const char* BALL_SHADER = R"GLSL(
void vertex() {
    COLOR = vec4(VERTEX, 1.0);
}
void fragment() {
    vec3 p = abs(normalize(COLOR.xyz));
    const float PHI = 1.618034;
    float a = max(max(p.x + PHI * p.y, p.y + PHI * p.z), p.z + PHI * p.x) / 1.902113;
    ALBEDO = mix(vec3(0.98), vec3(0.005, 0.015, 0.039), smoothstep(0.955, 0.96, a));
    ROUGHNESS = 0.57;
}
)GLSL";

// Rain drops and spray streaks: faint blue-white lines, invisible within 0.85 m of the camera.
constexpr const char* RAIN_SHADER = R"GLSL(
render_mode unshaded, blend_alpha, depth_draw_never, cull_disabled;
void fragment() {
    ALBEDO = vec3(0.71, 0.85, 0.94);
    ALPHA = 0.39 * smoothstep(0.85, 4.8, VIEW_DEPTH) * (1.0 - smoothstep(0.1, 0.5, abs(UV.y - 0.5)));
}
)GLSL";

Color hex(std::string_view c) {
    return Color::hex(c, {1, 0, 1, 1});
}

// The scene as the figure builder and the pose step see it.
class FieldHost final : public FigureHost {
  public:
    // Holds a reference, not a copy, so the getters answer with the Field's state at the moment of
    // the call. The Field owns this host through host_, which keeps the reference valid for as
    // long as the host exists.
    explicit FieldHost(Field& f) : f_(f) {}
    // `sim` is null until the environment task has stored the match, so this must not be called
    // before that task has run.
    const Match& sim() const override { return *f_.sim; }
    bool compact() const override { return f_.compact; }
    bool mobile_match() const override { return f_.mobile_match; }
    int quality() const override { return f_.quality; }
    std::shared_ptr<ModelScene>& player_scene() override { return f_.player_scene; }
    // Where the builder loads the player model from: the packaged path in the scene's folder.
    std::string model_path() const override { return f_.packed_dir() + "/" + f_.model_path(); }
    const std::map<int64_t, AppearancePrefs>& appearances() const override { return f_.appearances; }
    const std::map<int64_t, PlayerRecord>& shirt_players() const override { return f_.shirt_players; }
    std::array<int, 2> variants() const override { return f_.variants; }
    std::map<std::string, std::shared_ptr<Material>>& boot_materials() override { return f_.boot_materials; }
    // The compact profile creates a sun too, only invisible, so testing the pointer alone would
    // not be enough. The pointer test covers calls made before environment().
    bool sun_shadows() const override { return !f_.compact && f_.sun && f_.sun->shadow_enabled; }
    Node3D* joint() override { return &f_; }
    MeshInstance3D* footprint(Node3D* parent, Vec2f size) override { return f_.footprint(parent, size); }
    std::vector<ActorRecord>& athletes() override { return f_.athletes; }
    std::optional<ActorRecord>& referee() override { return f_.referee; }
    double clock() const override { return f_.clock; }
    const Camera3D* camera() const override { return f_.camera; }
    std::shared_ptr<FontLibrary> fonts() const override { return f_.fonts; }

  private:
    Field& f_;
};

}  // namespace

// Members initialise in declaration order: `mobile` stands before packed_dir_ in the class, so it
// reads the string before the move empties it. Swapping the two declarations would break that.
// platform_ is kept as a reference, so the platform must outlive the Field.
Field::Field(const Platform& platform, std::string packed_dir)
    : Node3D("Field"), mobile(packed_dir), platform_(platform), packed_dir_(std::move(packed_dir)) {
    camera = add_child(std::make_unique<Camera3D>("Camera"));
    pelota = add_child(std::make_unique<Node3D>("pelota"));
    unit_cube = make_mesh(box_surface({1, 1, 1}));
    // Radius 0.5 makes the ball 1 m across like the cube, so a node's scale is its size in metres
    // for both meshes.
    unit_ball = make_mesh(sphere_surface(0.5f, 24, 12));
    log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    host_ = std::make_unique<FieldHost>(*this);
}

FigureHost& Field::host() {
    return *host_;
}

// Made on first use and then kept, so the profile is fixed by `compact` at that moment. Call it
// only after plan() has set the flag; the same holds for mat() and footprint_mesh().
std::shared_ptr<Material> Field::contact_material() {
    if (!soft_contact_) {
        if (compact) {
            soft_contact_ = mobile.effect(1);
        } else {
            soft_contact_ = std::make_shared<ShaderMaterial>(mobile.shaders()->get("contact_shadow"));
        }
    }
    return soft_contact_;
}

std::shared_ptr<Mesh> Field::footprint_mesh() {
    if (!footprint_mesh_) {
        MeshSurface s = quad_surface({1, 1}, QuadFacing::Y);
        s.material = contact_material();
        footprint_mesh_ = make_mesh(std::move(s));
    }
    return footprint_mesh_;
}

Field::~Field() = default;

// One material per colour text, shared by every piece that asks for it: changing the returned
// material changes all of them. The key is the text itself, so the same colour in other letter
// case gets a second material.
std::shared_ptr<Material> Field::mat(std::string_view c) {
    if (auto it = mats_.find(c); it != mats_.end()) return it->second;
    std::shared_ptr<Material> m;
    if (compact) {
        m = mobile.world(0, hex(c));
    } else {
        auto s = std::make_shared<StandardMaterial>();
        s->albedo = hex(c);
        s->roughness = 0.8f;
        m = s;
    }
    mats_.emplace(std::string(c), m);
    return m;
}

MeshInstance3D* Field::piece(Node3D* root, Vec3 at, Vec3 size, std::string_view c, bool sphere) {
    auto n = std::make_unique<MeshInstance3D>();
    n->mesh = sphere ? unit_ball : unit_cube;
    n->position = at;
    n->scale = size;
    n->material_override = mat(c);
    return root->add_child(std::move(n));
}

MeshInstance3D* Field::footprint(Node3D* parent, Vec2f size) {
    auto n = std::make_unique<MeshInstance3D>("Footprint");
    n->mesh = footprint_mesh();
    // For a parent at ground level this lies 7 mm above the straight markings, whose boxes are
    // centred at 0.008 and 0.012 high and so end at 0.014.
    n->position = {0, 0.021f, 0};
    // The quad faces up, so the footprint's second extent goes to z and the y scale stays 1.
    n->scale = {size.x, 1, size.y};
    n->cast_shadow = false;
    n->material_override = contact_material();
    return parent->add_child(std::move(n));
}

Node3D* Field::joint(Node3D* root, Vec3 pos) {
    auto n = std::make_unique<Node3D>();
    n->position = pos;
    return root->add_child(std::move(n));
}

std::string Field::model_path() const {
    return std::string(compact ? MOBILE_MODEL : FULL_MODEL);
}

std::vector<LoadTask> Field::plan(const Match& m, int venue_id, std::array<std::string, 2> colors) {
    // Must come before any task runs, because the materials, shaders and lights of the steps are
    // chosen by this flag and then cached.
    compact = mobile_match && quality == LOW;
    std::vector<LoadTask> tasks;
    const Match* mp = &m;
    // First in the list because it stores sim, ground and palette and creates the lights that
    // later steps rely on. The tasks run after plan() has returned, so they capture the match by
    // pointer and the colours by value.
    tasks.push_back({"environment", [this, mp, venue_id, colors] { environment(*mp, venue_id, colors); }});
    tasks.push_back({"pitch", [this] { pitch(); }});
    for (int d : {-1, 1}) {
        tasks.push_back({"goal_side", [this, d] { goal_side(d); }});
        tasks.push_back({"stand", [this, d] { stand(d, 0); }});
        tasks.push_back({"stand", [this, d] { stand(d, 1); }});
    }
    tasks.push_back({"finish_stadium", [this] { finish_stadium(); }});
    tasks.push_back({"prepare_official", [this] { prepare_official(); }});
    tasks.push_back({"weather", [this] { weather(); }});
    // One task per figure lets a paced loader spread the work. The whole plan has 12 + 2n tasks,
    // two more when compact: with n = 5 that is 22 or 24.
    for (int i = 0; i < 2 * m.n; ++i) tasks.push_back({"add_player", [this, i] { add_player(i); }});
    if (compact) {
        tasks.push_back({"warm_goal", [this] { warm_goal(); }});
        tasks.push_back({"warm_stands", [this] { warm_stands(); }});
    }
    tasks.push_back({"finish_build", [this] { finish_build(); }});
    return tasks;
}

bool Field::build(const Match& m, int venue_id, std::array<std::string, 2> colors) {
    // Compares counts rather than testing for an empty list, so failures recorded before this call
    // do not make it return false.
    const size_t before = failures.size();
    for (LoadTask& t : plan(m, venue_id, std::move(colors))) t.run();
    return failures.size() == before;
}

void Field::fail(const std::string& path, std::string_view why) {
    // The set remembers the paths already reported, so a repeated failure neither lengthens
    // `failures` nor logs again.
    if (!failed_.insert(path).second) return;
    failures.push_back(path);
    if (log) log("Field: could not load " + path + (why.empty() ? "" : ": " + std::string(why)));
}

void Field::fail_model() {
    // The figure builder has said why, once for the run.
    if (failed_.insert(model_path()).second) failures.push_back(model_path());
}

void Field::give_texture(const std::string& path, std::shared_ptr<Texture> t) {
    // A null picture is ignored, which leaves texture() free to try the file itself.
    if (!t) return;
    FigureBuilder::offer_image(path, t);
    // Assignment replaces an earlier entry, even a null one left by a failed read. The move comes
    // last because offer_image needs the pointer first.
    textures_[path] = std::move(t);
}

std::shared_ptr<Texture> Field::texture(std::string_view path) {
    if (retained)
        if (auto kept = retained->texture(path)) return kept;
    // Each picture is read once per scene: the four stands share the crowd and board images.
    if (auto it = textures_.find(path); it != textures_.end()) return it->second;
    auto t = Texture::load(packed_dir_ + "/" + std::string(path));
    if (!t) fail(std::string(path));
    // A failed read is stored as null too, so a missing file is tried only once. Callers must
    // accept null, as lawn() does.
    textures_.emplace(std::string(path), t);
    return t;
}

void Field::environment(const Match& m, int venue_id, std::array<std::string, 2> colors) {
    sim = &m;
    venue = venue_id;
    ground = Venues::info(venue_id);
    palette = std::move(colors);
    // The packaged shaders of the profile: a missing one is reported like a missing image.
    const char* full[] = {"turf", "contact_shadow", "net", "teluvia"};
    const char* small[] = {"turf_mobile", "effects_mobile", "kit_mobile"};
    // The two lists differ in length and so in type; turning both into spans gives the conditional
    // one common type.
    for (const char* name : compact ? std::span<const char*>(small) : std::span<const char*>(full)) {
        const std::shared_ptr<Shader> shader = mobile.shaders()->get(name);
        if (!shader || !shader->error().empty())
            fail("assets/shaders/" + std::string(name) + ".glsl", shader ? shader->error() : std::string());
    }
    // unit_ball already has 24 segments around and 12 rings, 1 m across.
    camera->make_current();
    camera->fov = 43;
    camera->far = 230;
    sky_env = std::make_shared<Environment>();
    sky_env->ambient = hex("eef3ff");
    sky_env->ambient_energy = 0.238f;
    // Rain decides the density before night does: a rainy night gets 0.004, a dry night 0.002, a
    // dry day no fog at all.
    sky_env->fog_enabled = !compact && (m.rainy || ground.night);
    sky_env->fog_color = hex("26425b");
    sky_env->fog_density = m.rainy ? 0.004f : 0.002f;
    sky_env->fog_sky_affect = 0.32f;
    camera->environment = sky_env;
    // Runs after the ambient energy is set because it adds to it on the compatibility renderer:
    // 0.238 + 0.143 = 0.381.
    configure_camera(*sky_env);

    const bool compatibility = platform_.renderer_kind() == RendererKind::COMPATIBILITY;
    constexpr float DEG = PI / 180;
    auto light = [&](const char* name, Node3D* parent, float ex, float ey, std::string_view c, float energy) {
        auto l = std::make_unique<DirectionalLight3D>(name);
        l->set_euler({ex * DEG, ey * DEG, 0});
        l->color = hex(c);
        l->energy = energy;
        // Compact lights are created but hidden, so sun and rim are non-null after this step in
        // either profile.
        l->visible = !compact;
        return parent->add_child(std::move(l));
    };
    // Sunset is tested first, so a ground flagged both sunset and night gets the low orange sun.
    sun = ground.sunset ? light("Sun", this, -26, 38, "ffcb91", 0.94f)
                        : light("Sun", this, -48, -34, ground.night ? "e3eeff" : "fff5e6", 0.94f);
    sun->shadow_enabled = quality >= MEDIUM;
    sun->shadow_splits = quality >= HIGH ? 2 : 1;
    sun->shadow_max_distance = 47;
    sun->shadow_opacity = 0.58f;
    sun->shadow_blur = 1.25f;
    rim = light("Rim", this, -32, -124, "9be8ff", ground.night ? 0.73f : 0.49f);
    rim->specular = 0.78f;
    // Key and fill exclude each other and are both absent when compact, so code using either
    // pointer must test it for null.
    if (!compact && ground.night) {
        key = light("NightKey", this, -37, 91, "ffe7cd", compatibility ? 0.58f : 0.69f);
        key->specular = 0.74f;
    }
    if (!compact && !ground.night) {
        // A child of the camera, so its direction turns with the view.
        fill = light("DayFill", camera, -13, 24, "ffecdb", compatibility ? 0.385f : 0.54f);
        fill->specular = 0.16f;
        fill->cull_mask = 2;  // the figures' bodies
    }

    ball = piece(pelota, {}, {0.32f, 0.32f, 0.32f}, WHITE, true);
    if (compact) {
        // Replaces the override on this node only. The material piece() gave it is the shared
        // white one, and editing that would recolour other white pieces.
        ball->material_override = mobile.world(4, hex(WHITE));
    } else {
        if (!ball_shader_) ball_shader_ = Shader::from_source(BALL_SHADER, "ball_pattern");
        ball->material_override = std::make_shared<ShaderMaterial>(ball_shader_);
    }
    if (!compact) {
        shadow = piece(this, {}, {0.38f, 0.012f, 0.38f}, "134632", true);
        shadow->set_name("BallShadow");
        shadow->cast_shadow = false;
        // The flattened blob stands in exactly where the sun casts no shadows, below MEDIUM. In
        // the compact profile `shadow` stays null.
        shadow->visible = quality < MEDIUM;
    }
    camera->position = {0, 19, 16};
    // look_at depends on where the camera stands, so the position is set first.
    camera->look_at({0, 0, 0});
}

void Field::lawn(Color turf) {
    std::shared_ptr<ShaderMaterial> m =
        compact ? mobile.lawn() : std::make_shared<ShaderMaterial>(mobile.shaders()->get("turf"));
    m->set("mowing_style", ground.cut);
    m->set("wet", sim && sim->rainy);
    m->set("lawn_color", turf);
    if (auto t = texture(GRASS)) m->set("turf_map", t);
    if (!compact) {
        // w and h are half extents; without a match they default to those of a 105 by 68 m pitch.
        const float w = sim ? float(sim->w) : 52.5f, h = sim ? float(sim->h) : 34.0f;
        const float rows = float(ground.rows);
        // With the default pitch and 10 rows this gives (58.7, 40.2), and the height below is 10 ×
        // 0.58 + 2.1 = 7.9 m. A ground without a roof passes height 0.
        m->set("lamp_wall", Vec2f{w + rows - 3.8f, h + rows - 3.8f});
        m->set("lamp_height", ground.roof > 0 ? rows * 0.58f + 2.1f : 0.0f);
        m->set("detail_level", quality);
    }
    turf_material = m;
    const float w = sim ? float(sim->w) : 52.5f, h = sim ? float(sim->h) : 34.0f;
    auto n = std::make_unique<MeshInstance3D>("Lawn");
    n->mesh = unit_cube;
    // Half the 0.1 m thickness below zero, so the grass surface lies exactly at y = 0.
    n->position = {0, -0.05f, 0};
    n->scale = {2 * w, 0.1f, 2 * h};
    n->material_override = turf_material;
    add_child(std::move(n));
}

void Field::weather() {
    // Clamped because it indexes the RAIN and SPRAY tables.
    const int level = quality < LOW ? LOW : (quality > ULTRA ? ULTRA : quality);
    std::shared_ptr<Material> rain_mat, spray_mat;
    if (compact) {
        // Compact rain and spray share one material, so a parameter set on one shows on both; the
        // full profile has two materials over one shader.
        rain_mat = spray_mat = mobile.effect(2);
    } else {
        if (!rain_shader_) rain_shader_ = Shader::from_source(RAIN_SHADER, "rain_streak");
        rain_mat = std::make_shared<ShaderMaterial>(rain_shader_);
        spray_mat = std::make_shared<ShaderMaterial>(rain_shader_);
    }
    auto r = std::make_unique<CpuParticles3D>("Rain");
    r->amount = compact ? 160 : DetailLevels::RAIN[size_t(level)];
    r->lifetime = 0.82f;
    // Slightly longer than the 0.82 s lifetime, so the full profile starts with a shower already
    // in progress.
    r->preprocess = compact ? 0.0f : 0.85f;
    r->emission_box_extents = compact ? Vec3{23, 0.25f, 17.4f} : Vec3{26, 0.25f, 20};
    r->direction = {-0.17f, -1, 0.02f};
    r->spread = 3.5f;
    r->initial_velocity_min = 15;
    r->initial_velocity_max = 19;
    r->gravity = {0, -5, 0};
    // Drops in flight keep their world position when the emitter moves. The spray does the
    // opposite and travels with its node.
    r->local_coords = false;
    r->mesh = make_mesh(box_surface(compact ? Vec3{0.009f, 0.26f, 0.009f} : Vec3{0.006f, 0.23f, 0.006f}));
    r->material_override = rain_mat;
    r->emitting = sim && sim->rainy;
    // From 11 m up even the slowest drops reach the ground: 15 m/s for 0.82 s plus gravity carries
    // them nearly 14 m.
    r->position = focus + Vec3{1, 11, 0};
    r->set_seed(0x5241494e);
    rain = add_child(std::move(r));

    auto s = std::make_unique<CpuParticles3D>("Spray");
    s->amount = DetailLevels::SPRAY[size_t(level)];
    s->lifetime = 0.54f;
    s->preprocess = 0.55f;
    s->emission_box_extents = {4, 0.6f, 4};
    s->direction = {-0.156f, -1, 0.04f};
    s->spread = 3;
    s->initial_velocity_min = 10.5f;
    s->initial_velocity_max = 13;
    s->gravity = {0, -4, 0};
    s->local_coords = true;
    s->mesh = make_mesh(box_surface({0.0035f, 0.129f, 0.0045f}));
    s->material_override = spray_mat;
    s->emitting = false;
    s->set_seed(0x53505259);
    spray = add_child(std::move(s));
}

void Field::home_camera() {
    camera->position = {0, 19, 16};
    if (compact) {
        camera->look_at({0, 0, 0});
        // The spray is tested because it is null until weather() has run.
        if (spray) spray->emitting = false;
    }
}

void Field::finish_build() {
    home_camera();
    // One short frame after all other steps, so the scene reflects the match state before it is
    // first shown. It needs `sim`, the figures and the particles to exist, which is why this task
    // is last.
    update(0.01);
}

}  // namespace zarvo
