#pragma once
// The application root, `Main`: the root node of the program's one scene and its only
// entry point. At start it decides the role of the run and makes the top-level objects in
// a fixed order, the network node "Session" first of all. A room-server run makes that node
// alone, asks it to serve and stops there: no store, save file, audio, interface or scene,
// and no display. A client run makes the club store, the crash guard's check, the
// interface with its three text fields, applies the settings and opens the home cover.
//
// For the rest of the run it holds the shared state every screen, loop and control reads:
// the screen, the kind of match, the current `Match`, the menu choices and the notice.
// Navigation (`go`, `home`, `back`, `toast`) and the dispatcher's frame (`tap`) live in
// navigation.cpp; the developer capture modes in developer.cpp.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "club/club.h"
#include "engine/canvas/text_field.h"
#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/node.h"
#include "online/network.h"
#include "scene/mobile_materials.h"
#include "shell/crash_guard.h"
#include "shell/graphics.h"
#include "shell/match_loader.h"
#include "simulation/match.h"

namespace zarvo {

class UI;
class RootFlow;
class Hud;
class Audio;
class Menus;
class Studio;
class Interval;
class OnlineScreen;

// What the shell asks of the match audio node; filled in when that node is made.
struct AudioPort {
    std::function<void(int tone)> play;
    std::function<void(bool on)> ambient;
    std::function<void()> pause_match;
    std::function<void(bool enabled, bool narrate, bool background_voice)> configure;
};

class Main final : public Node, public online::DuelShell {
  public:
    static constexpr const char* NAME = "Main";
    static constexpr std::array<const char*, 10> SETTING_NAMES = {
        "DIFICULTAD", "CÁMARA",   "SONIDO",    "LADO DE LOS BOTONES", "TAMAÑO DE CONTROLES",
        "OPACIDAD",   "LÍMITE DE CUADROS", "VIBRACIÓN", "RADAR", "CARRERA AUTOMÁTICA"};
    static const std::array<std::vector<std::string>, 10> CHOICES;
    static constexpr std::array<const char*, 3> WEATHER = {"Mixto", "Seco", "Lluvia"};
    static constexpr const char* PROTECTED_NOTICE = "Inicio protegido · Entrada directa y calidad baja";
    static constexpr int TAP_TONE = 380;

    // A run on the platform's own folders.
    explicit Main(Engine& engine);
    // A run whose per-user folder and packaged files are `files` (tests, tools).
    Main(Engine& engine, Files files);
    ~Main() override;

    // Whether the run is the room server: "--server" among the user arguments, or a build
    // made for the room server only. Known before the engine exists, since the server's
    // engine is headless.
    static bool is_server_run(const Platform& platform);

    // Start-up, once, when the root enters the tree.
    void on_enter() override;
    // Gives the platform back its catch-up limit.
    void on_exit() override;
    void tick(double dt) override;
    void process(double dt) override;
    bool input(const InputEvent& event) override;
    void notification(Notification what) override;

    // ---- Settings (root.cpp) ----
    // Graphics level, sound, frame cap and window scaling from the career.
    void apply_settings();
    // Caps (or gives back) the fixed ticks the platform may run in one frame.
    void limit_catchup(bool enabled);
    // One hidden single-line text field on the interface.
    TextField* input_field(float x, float y, float width, const std::string& placeholder, const std::string& text,
                           int limit);
    // Commits the club name typed into the editor (3 code points or more after trimming).
    void change_name(const std::string& text);
    // Android at the LOW level.
    bool compact_profile() const;

    // ---- Navigation (navigation.cpp) ----
    void go(const std::string& where);
    void home();
    void back();
    void toast(const std::string& text);
    // Half length in minutes of the friendly as chosen.
    int minutes() const;
    // Performs the action of a button id.
    void tap(const std::string& id);

    // ---- Developer capture modes (developer.cpp) ----
    void preview();
    void portraits();
    // The folder capture pictures go to: "build" beside the game's folder.
    std::string capture_folder() const;

    // DuelShell, for the network node's client role.
    std::string screen() const override { return screen_; }
    void set_status(const std::string& text) override { net_status = text; }
    void go_online() override;
    void begin_online(int seat) override;
    Match& sim() override { return *match; }
    // The network node's client role, given this root as its shell at start-up.
    online::DuelClient& duel() { return net->client(*this); }

    Engine& engine() const { return engine_; }
    const Files& files() const { return files_; }
    const std::string& current_screen() const { return screen_; }

    // Objects owned by the root.
    bool dedicated = false;
    online::Network* net = nullptr;
    std::unique_ptr<Club> club;
    Career* d = nullptr;
    std::array<int, 10>* cfg = nullptr;
    AudioPort audio;
    Audio* audio_node = nullptr;  // the match audio node, a child made before the interface
    UI* ui = nullptr;
    TextField* host = nullptr;
    TextField* code = nullptr;
    TextField* editor = nullptr;
    std::unique_ptr<MatchLoader> loading;
    // The match's main resources, read ahead while a match menu shows (built-at-once starts).
    std::unique_ptr<Prefetch> prefetch;
    std::unique_ptr<MatchStart> startup;
    MatchBudget budget;
    std::unique_ptr<MatchTiming> timing;
    // The 3D view's settings: the renderer's own, set by the graphics level and the
    // dynamic resolution.
    Viewport& viewport() { return renderer ? renderer->viewport : viewport_; }
    // Draws the 3D scene under the interface; none without a window.
    std::unique_ptr<Renderer3D> renderer;
    // The start-up shader warm-up while it runs (the compact profile on the compatibility
    // renderer); no screen is shown meanwhile.
    std::unique_ptr<MobileMaterials> programs;
    std::unique_ptr<Match> match;  // `sim`: the current match, a throwaway one off matches
    Node* field = nullptr;         // the current scene, or none
    // Match frames until a new scene's meshes and textures are all uploaded at once (the
    // second frame of its match, so that the figures' first close-up does not stall).
    int prepare_in = 0;
    Interval* interval = nullptr;  // the current match's replays and half-time show, or none

    // Shared state.
    std::string mode = "quick";
    int local = 0;
    int quality = Graphics::HIGH;
    bool paced_loading = false;
    bool watch = false;
    int team_a = 0, team_b = 1;
    int venue = 1;
    int format = 1;
    int time_idx = 0;
    int weather_idx = 0;
    std::array<int, 2> strip_choice = {-1, -1};
    std::array<int, 2> variants = {0, 0};
    std::string picker;
    int region = 0, competition = -1, pick_page = 0;
    int table_page = 0, group_offset = 0;
    int sheet_id = 0;
    std::string sheet_back = "quick";
    int kit_player = 0;
    bool kit_back = false;
    int kit_style = 0;
    bool kit_face = false;
    double kit_yaw = 0.17;
    std::vector<PlayerRecord> kit_roster;
    int portrait_index = 0;
    int selected = -1;
    int drill = 0;
    std::array<std::string, 2> names;
    std::array<std::string, 2> colors;
    std::vector<PlayerRecord> squad, visitors;
    int subs = 0;
    std::vector<int> used;
    std::string summary;
    double intro_left = 0, opening_ad = 0;
    int sponsor_round = -1;
    double cover_time = 0;
    std::string notice;
    double notice_time = 0;
    std::string net_status = "Introduce la dirección del equipo anfitrión.";
    bool clip = false;
    double clip_time = 0;
    bool kick_demo = false;
    double shot_clock = 0;
    bool shooting_view = false;
    int last_goal = 0, last_half = 0;
    int saved_step_limit = 0;
    bool broadcast_log = false;  // "--broadcast-log": the narrator prints each clip it speaks
    int exit_status = 0;         // the program's exit code once it quits
    int saves = 0;               // career saves asked for by the dispatcher
    std::unique_ptr<RootFlow> flow;  // the match flow and the controls (root_flow.h)
    std::unique_ptr<Menus> menus;    // the match menus' screens and ids (menus.h)
    std::unique_ptr<Hud> hud;        // the match HUD and panels (hud.h)
    std::unique_ptr<Studio> studio;  // the kit viewer and the player studio (studio.h)
    std::unique_ptr<OnlineScreen> online_screen;  // the duel screen and its ids (online_screen.h)

    // ---- Hooks the match flow, the menus and the HUD plug into ----
    // Stage 3 of `tap`: the silent match ids; true when the id was taken.
    std::function<bool(const std::string&)> silent_tap;
    // Stages 7 and 8: the families and fixed ids. Each handler answers whether it took the
    // id and, if so, whether the career is saved after it.
    enum class Taken { NO, SAVE, NO_SAVE };
    std::vector<std::function<Taken(const std::string&)>> actions;
    // The fixed tick of the "match" screen (`play_tick`), and its part of the frame.
    std::function<void(double)> match_tick;
    std::function<void(double)> match_frame;
    // The frame of the "loading" screen (`load_frame`) and of the studio screens.
    std::function<void()> load_frame;
    std::function<void(double)> studio_frame;
    // The demonstration script, once a frame with "--clip".
    std::function<void(double)> clip_frame;
    // Pointer and key events no button took (the match controls).
    std::function<void(const InputEvent&)> controls_input;
    // Forgets every pressed finger and stick finger and zeroes the move vector.
    std::function<void()> clear_inputs;
    // Shows or hides the current scene.
    std::function<void(bool)> show_field;
    // Frees the current scene at the end of the frame.
    std::function<void()> drop_field;
    // Whether the current scene is compact.
    std::function<bool()> field_compact;
    // Sets up and starts a match of a kind ("quick", "event", "drill", "online"), for seat s.
    std::function<void(const std::string& kind, int seat)> begin;
    // Console lines of the shell.
    std::function<void(const std::string&)> log;
    // A scene's line about a packaged file it could not use: on the console (standard error
    // without `log`), each line once for the run, however many scenes meet the same fault.
    void report(const std::string& line);

  private:
    void start_client();
    void developer_options();
    void frame(double dt);
    void run_script();
    void say(const std::string& line) const;
    const char* env_text(const char* name);

    Engine& engine_;
    Files files_;
    std::set<std::string> reported_;
    Viewport viewport_;
    bool started_ = false;
    std::string screen_ = "home";
    std::map<std::string, std::optional<std::string>> env_;
    // Frames on the home cover until the renderer lets go of what served the match (at 1)
    // and the heap's free memory goes back to the system (at 0): the finished match's scene
    // is freed at the end of the frame that went home.
    int release_in_ = 0;

    // The developer capture script: one step a frame once its wait is over.
    struct ScriptStep {
        std::string tap;      // id to tap, or ""
        int wait = 0;         // frames to wait before the capture or the quit
        std::string capture;  // picture file name, or ""
        bool quit = false;
        std::function<void()> after;  // runs right after the tap
    };
    std::deque<ScriptStep> script_;
    int script_wait_ = -1;
};

}  // namespace zarvo
