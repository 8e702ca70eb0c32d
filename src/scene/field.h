#pragma once
// The match scene: one node per match. Pitch and markings, goals, four stands with roofs
// and lamps, lights, sky and fog, rain, the ball, and the broadcast camera that follows
// the match. It is built by a fixed list of steps (the build plan) that the shell runs at
// once (`build`) or hands to its paced loader, and then updated once per rendered frame
// from the public state of the `Match`, which it only reads.
//
// Scene frame: a pitch point (x, y) at height z stands at (x, z, y); y is up, metres.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/color.h"
#include "base/detail_levels.h"
#include "base/math3d.h"
#include "engine/core/platform.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/node3d.h"
#include "engine/render/particles.h"
#include "engine/render/skinned_model.h"
#include "engine/render/texture.h"
#include "figures/celebration.h"
#include "figures/figure_host.h"
#include "figures/official.h"
#include "scene/goal_net.h"
#include "scene/sponsor.h"
#include "scene/load_task.h"
#include "scene/mobile_materials.h"
#include "club/venues.h"

namespace zarvo {

class FontLibrary;
struct Match;
class ReplayMotion;

class Field : public Node3D {
  public:
    // Graphics levels.
    static constexpr int LOW = 0, MEDIUM = 1, HIGH = 2, ULTRA = 3;

    static constexpr std::string_view NAVY = "0b1932";   // hoardings, steps, columns
    static constexpr std::string_view WHITE = "f9fffb";  // goal frames, circles, the ball
    static constexpr std::string_view LIME = "c2fb42";
    static constexpr std::string_view LINES = "e9fbd8";  // straight markings
    static constexpr std::string_view FULL_MODEL = "assets/footballer.glb";
    static constexpr std::string_view MOBILE_MODEL = "assets/player_mobile.glb";
    static constexpr std::string_view GRASS = "assets/grass.png";
    // The pictures of the stand tasks: the crowd, the sponsor boards and the big screen.
    static constexpr std::array<std::string_view, 3> STAND_PICTURES = {"assets/tribuna.png",
                                                                       "assets/teluvia-boards.png",
                                                                       "assets/teluvia-screen.png"};
    // Broadcast camera views.
    static constexpr std::array<std::string_view, 3> VIEWS = {"Normal", "Amplia", "Cercana"};

    // `platform` answers the renderer kind; `packed_dir` holds assets/ (shaders, images, models).
    Field(const Platform& platform, std::string packed_dir);
    ~Field() override;

    // ---- Inputs, written by the shell before the build ----
    int quality = HIGH;         // graphics level 0..3
    bool mobile_match = false;  // the match runs on Android
    std::array<int, 2> variants{0, 0};
    // Person id → the career's appearance choices; person id → the players whose shirts are printed.
    std::map<int64_t, AppearancePrefs> appearances;
    std::map<int64_t, PlayerRecord> shirt_players;
    // The fonts of the figures' back numbers (none: blank labels).
    std::shared_ptr<FontLibrary> fonts;
    // Resources already loaded (the paced loader's retained map), looked up by packaged path
    // before a file is read; may be null.
    const RetainedScenes* retained = nullptr;
    // Written after the build: broadcast camera view 0 "Normal", 1 "Amplia", 2 "Cercana".
    int view = 0;
    // Written every match frame before `update`: seconds of the kick-off intro still to run.
    double intro_distance = 0;

    // ---- Set by the build ----
    const Match* sim = nullptr;
    int venue = 0;
    VenueInfo ground = Venues::info(0);
    std::array<std::string, 2> palette;
    bool compact = false;  // mobile_match and LOW; set by plan

    // ---- Made with the node ----
    Camera3D* camera = nullptr;
    Node3D* pelota = nullptr;  // carries the ball mesh
    std::shared_ptr<Mesh> unit_cube, unit_ball;
    MobileMaterials mobile;
    // The two goal nets and their ripple.
    GoalNet goal_net;
    // The sponsor's boards, balcony bands and big screens; its round_id is set before the build.
    Sponsor sponsor;

    // Shared with the figure builder: the loaded player model (the paced loader may set it
    // first) and one flat material per colour for compact boots and plain parts.
    std::shared_ptr<ModelScene> player_scene;
    std::map<std::string, std::shared_ptr<Material>> boot_materials;

    // ---- Made by the build steps ----
    std::vector<ActorRecord> athletes;    // one per match player, in match order
    std::optional<ActorRecord> referee;
    // The goal celebration and the referee's gestures, made with the scene.
    Celebration joy;
    Official official;
    MeshInstance3D* signal_card = nullptr;  // the referee's card prop
    CpuParticles3D* rain = nullptr;
    CpuParticles3D* spray = nullptr;
    MeshInstance3D* ball = nullptr;
    MeshInstance3D* shadow = nullptr;  // the ball's ground shadow
    std::shared_ptr<Material> turf_material;
    Color grass_base;
    bool last_rain = false;
    std::shared_ptr<Environment> sky_env;
    DirectionalLight3D* sun = nullptr;
    DirectionalLight3D* rim = nullptr;
    DirectionalLight3D* key = nullptr;   // night key light
    DirectionalLight3D* fill = nullptr;  // day fill light, on the camera
    struct Roof {
        Node3D* node = nullptr;
        float edge = 0, height = 0;
    };
    std::vector<Roof> roofs;  // compact profile: one per roofed stand
    // The kit colour each match player's figure was built in, by match index.
    std::vector<std::string> kit_colors;

    // ---- Frame state ----
    double clock = 0;
    Vec3 focus;
    Vec2f last_pos;
    int pose_frame = 0;

    // ---- Primitive builders ----
    // The shared plain material of colour c: lit standard material (compact: world kind 0).
    std::shared_ptr<Material> mat(std::string_view c);
    // A box (or sphere) of the shared unit meshes under `root` at `at` with extents `size`.
    MeshInstance3D* piece(Node3D* root, Vec3 at, Vec3 size, std::string_view c, bool sphere = false);
    // A soft contact shadow quad of size.x by size.y at height 0.021 under `parent`.
    MeshInstance3D* footprint(Node3D* parent, Vec2f size);
    // An empty child node of `root` at `pos`.
    Node3D* joint(Node3D* root, Vec3 pos);
    // The player model of the profile: MOBILE_MODEL when compact, else FULL_MODEL.
    std::string model_path() const;
    // The folder that holds assets/.
    const std::string& packed_dir() const { return packed_dir_; }

    // ---- Build ----
    // Sets `compact` and returns the build plan for the set-up Match m (which must outlive
    // the scene), the venue id and the two kit colours.
    std::vector<LoadTask> plan(const Match& m, int venue_id, std::array<std::string, 2> colors);
    // Runs every task of the plan in order. False when a packaged file failed to load:
    // the scene is still built and drawn without it; `failures` names the files.
    bool build(const Match& m, int venue_id, std::array<std::string, 2> colors);
    // Packaged files that failed to load, each logged once (a player model that could not
    // be built into a figure is listed too; the figure builder has logged why, once).
    std::vector<std::string> failures;
    // Where failures are logged (stderr by default).
    std::function<void(const std::string&)> log;

    // Build tasks.
    void environment(const Match& m, int venue_id, std::array<std::string, 2> colors);
    void pitch();
    void lawn(Color turf);
    void goal_side(int d);
    void stand(int d, int j);
    void finish_stadium();
    void prepare_official();
    void weather();
    void add_player(int i);
    void warm_goal();
    void warm_stands();
    void finish_build();
    // finish_build's first steps: the camera home at (0, 19, 16), compact: looking at the centre spot.
    void home_camera();

    // A straight marking: a box of (sx, 0.012, sz) at (x, 0.008, z).
    MeshInstance3D* stripe(float x, float z, float sx, float sz);
    // A circular marking of radius r around (x, z) from angle a to b, of `steps` boxes.
    void arc(float x, float z, float r, float a, float b, int steps = 32);
    // Merges box children of `parent` into instanced batches per material and 22 m section.
    void batch_boxes(Node3D* parent);
    // The kit colour of match player i's figure (keepers get their own colours).
    std::string kit_color(int i) const;
    // Every frame of an Android match, after the camera work: roofs and body detail.
    void mobile_details();

    // The one contact-shadow material, and a 1 m quad carrying it, shared by every footprint.
    std::shared_ptr<Material> contact_material();
    std::shared_ptr<Mesh> footprint_mesh();
    // What the figure builder and the pose step read of this scene.
    FigureHost& host();

    // ---- Frame ----
    // Per-frame presentation of the Match in `sim`; `motion` drives the figures in replays.
    void update(double dt, const ReplayMotion* motion = nullptr);
    // Near-camera details of one figure: the fingers, and outside the compact profile the
    // hand grips and the shirt's shoulder parameters.
    void fit_details(ActorRecord& a);
    // The broadcast camera's distance factor for the format and view.
    float camera_factor() const;
    // The ball's scale for the camera's distance to `focus`.
    float ball_scale() const;

    // ---- Picture settings and weather ----
    // Depth of field of the camera: made by configure_camera at HIGH and ULTRA on the forward
    // renderer only, its far blur off until a shot switches it (each sets its own distance).
    std::shared_ptr<CameraLens> lens;
    // The camera's picture settings for the graphics level and the renderer: tone map and
    // exposure; compatibility: ambient energy + 0.143 and nothing else; from HIGH colour
    // adjustment and glow; on the forward renderer also ambient occlusion and `lens`.
    // Applying it again (a new level) first undoes what the previous call set.
    void configure_camera(Environment& env);
    // A new graphics level for a built scene: its picture settings follow at once.
    void set_quality(int level);
    // Shows the match's wet flag: rain, the lawn's wet look and colour, fog, and `wet` on
    // every figure material. Runs once per change of the flag (`last_rain`).
    void change_weather();

    // ---- Cinematic cameras (each places `camera` itself, once per rendered frame) ----
    // The establishing shot before the kick-off, `time` from −2.45 up to 0 s.
    void opening(double time, double dt);
    // The kick-off intro after the ordinary update: the close-up of side 0's kick-off taker
    // (0..1.75 s), his run-in with the ball (to 4.61 s) and the hand-over to the broadcast
    // camera (fully there at 5.4 s). A negative `time` shows the establishing shot.
    void intro(double time, double dt);
    // The intro's close-up of figure `a` with the fist gesture, t 0..1.75 s.
    void presentation(ActorRecord& a, double t, double dt);
    // The goal camera orbiting the scorer; nothing when no celebration runs.
    void celebrate();
    // The shooting drill's camera behind player `idx`, swinging toward the ball as it leaves.
    void training_camera(int idx);

    // ---- Player studio (the portrait and kit screens) ----
    float studio_yaw = 0.28f;    // facing the figure turns toward, radians
    int studio_mood = 0;         // facial mood 0..4 shown when no preview cheers
    bool studio_zoom = false;    // close framing
    bool studio_fest = false;    // the goal-celebration preview runs
    int preview_index = 0;       // 0 before the first preview, then the last previewed 1..8
    bool studio_view = false;    // this Field is a studio view (never compact)
    double fest_time = 0;        // the preview's celebration clock, s (starts at −0.27)
    // Builds the studio around the throwaway match `m` (which must outlive the scene): the
    // camera made current, backdrop, ambient and four lights, and figure 0 for person `id`
    // in kit colour `kit` (hex text) with shirt `num`; then one studio_tick of 0.01 s.
    // False when the figure could not be built (logged; the backdrop still shows).
    bool studio(const Match& m, std::string_view kit, int64_t id, int num);
    // One frame of the studio: camera easing, the running preview, mood, idle pose and turn.
    void studio_tick(double dt);
    // Starts the goal-celebration preview with the next of the eight styles.
    void preview_goal();
    // Ends a running preview.
    void stop_preview();
    // The studio camera's framing for the figure's height scale: normal, close or preview.
    Vec3 studio_target() const;
    // The figure's height scale (1 without a figure).
    float height_scale(const ActorRecord& a) const;

    // A packaged image (the retained map's copy first); null, logged once, when it can't be read.
    std::shared_ptr<Texture> texture(std::string_view path);
    // A packaged image read elsewhere (the paced loader), used instead of reading its file;
    // the figures' own pictures are shared with the figure builder.
    void give_texture(const std::string& path, std::shared_ptr<Texture> t);
    // Records and logs once a packaged file that failed to load, with why when known.
    void fail(const std::string& path, std::string_view why = {});
    // Records the player model as failed; the figure builder has logged why.
    void fail_model();

  private:
    void update_figures(double dt, const ReplayMotion* motion);
    static ParamValue default_of(const ShaderMaterial& m, std::string_view name);
    void update_sky();
    // The spray 3.8 m in front of the camera and 3.1 m above it.
    void place_spray();
    void update_ball(const ReplayMotion* motion);
    void update_camera(double dt);

    std::unique_ptr<FigureHost> host_;
    std::shared_ptr<Mesh> footprint_mesh_;
    const Platform& platform_;
    std::string packed_dir_;
    std::map<std::string, std::shared_ptr<Material>, std::less<>> mats_;
    std::shared_ptr<Material> soft_contact_;
    std::set<std::string> failed_;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> textures_;
    std::shared_ptr<Shader> ball_shader_, rain_shader_;
    std::shared_ptr<Material> lamp_material_;
    // The studio preview's link to the celebration: start and end it, the scorer's hop,
    // his eye aim and his body layers of this frame.
    void start_preview_celebration();
    void end_preview_celebration();
    double preview_jump() const;
    Vec2f preview_gaze() const;
    void preview_layers();
    // What configure_camera added to the ambient energy (undone when it runs again).
    float ambient_raise_ = 0;
    Environment* configured_ = nullptr;
    std::shared_ptr<Shader> backdrop_shader_;
};

}  // namespace zarvo
