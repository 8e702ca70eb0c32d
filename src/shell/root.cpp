/*
 * Brings the run up as room server or client and then drives it. `on_enter` picks the role and
 * `start_client` builds the client's objects in an order where later ones use earlier ones. After
 * that `tick`, `frame`, `input` and `notification` pass the engine's calls on to hooks plugged
 * into the root, mostly chosen by the current screen's name; on a server run they return at once.
 * `apply_settings` carries the career's choices over to graphics, audio and engine, and runs again
 * when something it reads has changed.
 */
#include "shell/root.h"

#include "shell/menus.h"
#include "shell/hud.h"
#include "shell/online_screen.h"

#include <cmath>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <iostream>
#include <memory>

#include "base/utf8.h"
#include "commentary/sound.h"
#include "figures/figure_builder.h"
#include "figures/figure_materials.h"
#include "figures/strips.h"
#include "scene/field.h"
#include "shell/root_flow.h"
#include "shell/studio.h"
#include "shell/ui.h"

namespace zarvo {

// Rows pair by position with `SETTING_NAMES`, and the number stored in `cfg` is the position
// within a row: `apply_settings` takes 1 in row 6 as 30 FPS. Reordering a row changes what saved
// careers mean.
const std::array<std::vector<std::string>, 10> Main::CHOICES = {{
    {"Iniciación", "Aficionado", "Profesional", "Experto", "Leyenda"},
    {"Normal", "Amplia", "Cercana"},
    {"Audio y narración", "Silencio", "Solo efectos"},
    {"Derecha", "Izquierda"},
    {"Normal", "Grande", "Pequeño"},
    {"Normal", "Discreta", "Alta"},
    {"60 FPS", "30 FPS"},
    {"Activada", "Desactivada"},
    {"Visible", "Oculto"},
    {"No", "Al máximo"},
}};

// A server run creates nothing on the disk, not even the per-user folder.
Main::Main(Engine& engine)
    : Main(engine, is_server_run(engine.platform()) ? Files("", "") : Files::for_platform()) {}

// Makes what needs neither career nor interface. The role is settled later, in `on_enter`, so both
// kinds of run pass through here.
Main::Main(Engine& engine, Files files) : Node(NAME), engine_(engine), files_(std::move(files)) {
    const Platform& platform = engine_.platform();
    // The figures read their models, images and shaders from the packaged folder, wherever
    // the game was started from.
    if (!files_.packed_dir().empty()) {
        FigureBuilder::set_asset_root(files_.packed_dir());
        Strips::set_asset_root(files_.packed_dir());
        FigureMaterials::set_folder(files_.packed_dir() + "/assets/shaders");
    }
    // `go` reads ahead a match's files only while this is false.
    paced_loading = platform.is_android();
    auto log_line = [this](const std::string& line) { say(line); };
    loading = std::make_unique<MatchLoader>(
        packed_source(files_), [this] { return engine_.ticks_usec(); }, log_line);
    prefetch = std::make_unique<Prefetch>(packed_source(files_));
    startup = std::make_unique<MatchStart>(
        platform.is_android(), marker_in(files_, MatchStart::MARKER), [this] { return engine_.ticks_msec(); },
        log_line);
}

// Defined here because the header only forward-declares the types behind several `unique_ptr`
// members, and destroying them needs the full types.
Main::~Main() = default;

bool Main::is_server_run(const Platform& platform) {
    return platform.has_arg("--server") || platform.has_feature("dedicated_server");
}

// Each variable is read from the platform once and then kept, with an unset one stored as empty
// and answered as null. The returned pointer stays good because map entries do not move when
// others are added.
const char* Main::env_text(const char* name) {
    auto it = env_.find(name);
    if (it == env_.end()) it = env_.emplace(name, engine_.platform().env(name)).first;
    return it->second ? it->second->c_str() : nullptr;
}

void Main::say(const std::string& line) const {
    if (log) {
        log(line);
    } else {
        std::cout << line << std::endl;
    }
}

void Main::report(const std::string& line) {
    if (!reported_.insert(line).second) return;
    if (log) {
        log(line);
    } else {
        std::cerr << line << std::endl;
    }
}

void Main::on_enter() {
    // Entering the tree again must not add a second network node or build the client twice.
    if (started_) return;
    started_ = true;
    const Platform& platform = engine_.platform();
    // Set before any other object is made, because navigation, input and `apply_settings` all test
    // it.
    dedicated = is_server_run(platform);
    net = add_child(std::make_unique<online::Network>());
    if (!dedicated) {
        start_client();
        return;
    }
    online::ServeOptions options;
    options.loopback_only = platform.has_arg("--test");
    options.env = [this](const char* name) { return env_text(name); };
    options.clock = [this] { return engine_.ticks_msec(); };
    // A non-zero result becomes the program's exit code and asks the engine to quit.
    exit_status = net->serve(options);
    if (exit_status != 0) engine_.quit();
    engine_.set_idle_wait([this](int64_t usec) { net->wait(usec); });
}

void Main::start_client() {
    const Platform& platform = engine_.platform();
    // The store; with "--test" nothing is read or written. Without a per-user data folder
    // the career lives in memory only: it is never written anywhere else, the saves answer
    // false (so no screen claims one), and this is said once, here.
    const bool keep = !platform.has_arg("--test");
    if (keep && files_.user_dir().empty()) {
        const std::string& why = files_.user_problem();
        say("ZarvoClub: no per-user data folder" + (why.empty() ? std::string() : " (" + why + ")") +
            ": playing on without saving the career");
    }
    club = std::make_unique<Club>(files_.user_dir(), keep, nullptr,
                                  [this](std::string_view line) { say(std::string(line)); });
    // `d` and `cfg` point into the club's own data, so replacing `club` would leave both dangling.
    d = &club->data;
    cfg = &d->settings;
    // Must come before `apply_settings`, which forces the LOW level while `startup->recovering` is
    // set.
    startup->restore(*d);
    if (Window* window = engine_.window()) {
        renderer = std::make_unique<Renderer3D>(renderer_options(*window, platform.renderer_kind()));
        // The 3D pass runs while a scene exists; the menus draw over the cleared frame.
        engine_.set_scene_pass([this](const ScenePass& pass) {
            if (field || programs) renderer->render(this, pass.width, pass.height, pass.framebuffer);
        });
    }
    // The match audio node, before the interface.
    AudioSetup sound_setup(files_);
    sound_setup.log_voice = platform.has_arg("--broadcast-log");
    audio_node = add_child(std::make_unique<Audio>(std::move(sound_setup)));
    // Hooks a caller installed before start-up stay.
    if (!audio.play) audio.play = [this](int tone) { audio_node->play(tone); };
    if (!audio.ambient) audio.ambient = [this](bool on) { audio_node->ambient(on); };
    if (!audio.pause_match) audio.pause_match = [this] { audio_node->pause_match(); };
    if (!audio.configure) {
        audio.configure = [this](bool enabled, bool narrate, bool background_voice) {
            audio_node->enabled = enabled;
            audio_node->narrate = narrate;
            audio_node->background_voice = background_voice;
        };
    }
    // The screens built below register themselves with this object, so it has to exist first. Once
    // it is set, the `!ui` guards in `go`, `tap` and `frame` let calls through.
    ui = add_child(std::make_unique<UI>());
    ui->crest = [](int team) { return Strips::badge(team); };
    // The two duel fields stand side by side, x 54 to 624 and 662 to 1225. They start hidden, and
    // `go` shows them on the "online" screen alone.
    host = input_field(54, 285, 570, "IP del servidor", "127.0.0.1", 112);
    code = input_field(662, 285, 563, "Código privado", "", 32);
    editor = input_field(54, 102, 520, "Nombre del club", "", 21);
    editor->on_submit = [this](const std::string& text) { change_name(text); };
    // `tap` asks the handlers in `actions` in the order they were added and stops at the first
    // that takes the id, so the order of these constructions settles who wins a shared id.
    flow = std::make_unique<RootFlow>(*this);
    menus = std::make_unique<Menus>(*this);
    hud = std::make_unique<Hud>(*this);
    studio = std::make_unique<Studio>(*this);
    online_screen = std::make_unique<OnlineScreen>(*this);
    duel();  // the network node's client role, for the duel screen and the duel
    apply_settings();
    home();
    // `quality` is what `apply_settings` has just chosen, so this test cannot move above it. A
    // recovering start skips the warm-up.
    if (platform.is_android() && quality == Graphics::LOW && Graphics::compatibility(platform) &&
        !startup->recovering) {
        programs = std::make_unique<MobileMaterials>(files_.packed_dir());
        programs->console = [this](const std::string& line) { say(line); };
        // The warm-up is handed the loader's `retained`, the same store `apply_settings` empties
        // whenever the profile is not compact.
        programs->begin(this, &loading->retained, "assets/player_mobile.glb", [this] { return engine_.ticks_msec(); });
    }
    if (startup->recovering) toast(PROTECTED_NOTICE);
    // Comes last, since these options navigate, join a duel and apply settings again, which needs
    // everything above.
    developer_options();
}

void Main::on_exit() {
    limit_catchup(false);
    // The scene pass captured this root, so it is removed before the root can go away.
    if (renderer) engine_.set_scene_pass(nullptr);
}

bool Main::compact_profile() const {
    return engine_.platform().is_android() && quality == Graphics::LOW;
}

void Main::apply_settings() {
    if (dedicated || !d) return;
    const Platform& platform = engine_.platform();
    // `compact_profile` below depends on `quality`, so the level is settled first. Recovery
    // overrides the career's choice without changing what is stored.
    quality = startup->recovering ? Graphics::LOW : Graphics::current(double(d->graphics), platform);
    Graphics::configure(viewport(), quality, platform);
    // A scene on show takes the level's picture settings at once.
    if (auto* scene = dynamic_cast<Field*>(field)) scene->set_quality(quality);
    // Choice 0 gives sound with narration, 1 turns sound off, and 2 keeps sound without narration.
    // A `clip` run drops the narration under any choice.
    const int sound = (*cfg)[2];
    const bool compact = compact_profile();
    if (audio.configure) audio.configure(sound != 1, sound == 0 && !clip, compact);
    if (!compact) loading->retained.clear();
    // The compact profile is held to 30 frames even when the player chose 60.
    engine_.set_frame_cap(compact || (*cfg)[6] == 1 ? 30 : 60);
    if (platform.is_android()) engine_.set_scale_mode(compact ? ScaleMode::WHOLE_FRAME : ScaleMode::CANVAS_ONLY);
}

void Main::limit_catchup(bool enabled) {
    // A `saved_step_limit` of 0 means that no cap is in force. Testing it keeps a second enable
    // from saving the capped value as the platform's own, which would then be lost.
    if (enabled && saved_step_limit == 0) {
        saved_step_limit = engine_.max_ticks_per_frame();
        const int rate = engine_.clock().rate();
        const int cap = (rate + 29) / 30 + 1;  // ⌈rate / 30⌉ + 1: 3 at 60 Hz
        // The smaller of the two is taken, so the cap can lower the platform's limit but not raise
        // it.
        engine_.set_max_ticks_per_frame(std::min(saved_step_limit, cap));
    } else if (!enabled && saved_step_limit != 0) {
        engine_.set_max_ticks_per_frame(saved_step_limit);
        saved_step_limit = 0;
    }
}

TextField* Main::input_field(float x, float y, float width, const std::string& placeholder, const std::string& text,
                             int limit) {
    auto field = std::make_unique<TextField>();
    field->rect = Rect{x, y, width, 60};
    field->text_size = 22;
    field->placeholder = placeholder;
    field->set_max_length(limit);
    field->set_text(text);
    field->hide();
    // The interface owns the field; the pointer handed back is a plain reference to it.
    return ui->add_child(std::move(field));
}

void Main::change_name(const std::string& text) {
    size_t a = 0, b = text.size();
    while (a < b && text[a] == ' ') ++a;
    while (b > a && text[b - 1] == ' ') --b;
    const std::string name = text.substr(a, b - a);
    // Length is counted in code points, not bytes: "Ñúñ" passes with 3 although it takes 6 bytes,
    // while "  FC  " trims to 2 and the old name stays.
    if (utf8_length(name) >= 3) {
        d->name = name;
        club->save();
    }
    // The editor closes whether or not the name was accepted. `tap` relies on this when "rename"
    // is pressed with the editor open.
    editor->release_focus();
    editor->hide();
}

void Main::go_online() {
    // The automated duel run has nobody to press "connect" again: a refused or lost duel
    // ends it with an error instead of leaving it on the online screen for good.
    if (engine_.platform().has_arg("--client-test")) {
        std::cerr << "Zarvo FC: --client-test sin duelo: " << net_status << std::endl;
        exit_status = 1;
        engine_.quit();
    }
    go("online");
}

void Main::begin_online(int seat) {
    if (begin) begin("online", seat);
}

void Main::tick(double dt) {
    if (dedicated || !ui) return;
    if (screen_ == "match" && match_tick) {
        // The clock is read only while timing is on. Several fixed ticks may add to `sim_us`
        // before `finish_frame` closes the frame.
        const int64_t t0 = timing ? engine_.ticks_usec() : 0;
        match_tick(dt);
        if (timing) {
            timing->sim_us += engine_.ticks_usec() - t0;
            timing->ticks += 1;
        }
    }
}

void Main::process(double dt) {
    if (dedicated || !ui) return;
    frame(dt);
}

// A frame is a warm-up step, a loading step or the full work of a screen. The first two return
// early, so notices, the cover clock and the match and studio hooks stand still, but both still
// call `run_script` so that a capture script goes on.
void Main::frame(double dt) {
    // The warm-up takes the whole frame, one step each, until it reports completion.
    if (programs) {
        if (programs->draw_next()) programs.reset();
        ui->request_redraw();
        run_script();
        return;
    }
    // Both run ahead of the loading branch, so they are also served while a match loads.
    loading->reap();
    prefetch->poll();
    if (screen_ == "loading") {
        if (load_frame) load_frame();
        ui->request_redraw();
        run_script();
        return;
    }
    if (notice_time > 0) notice_time = std::max(0.0, notice_time - dt);
    if (screen_ == "home") cover_time += dt;
    // `home` sets the count to 3. The first frame takes it to 2 and does nothing, the second to 1
    // and releases the renderer, the third to 0 and trims the heap. The count falls on other
    // screens too, so a step that comes due away from home is skipped.
    if (release_in_ > 0 && --release_in_ <= 1 && screen_ == "home") {
        if (release_in_ == 1) {
            // The desktop compiles a match's programs again in a few milliseconds; the compact
            // profile keeps what its warm-up built.
            if (renderer && !compact_profile()) renderer->release();
        } else {
#ifdef __GLIBC__
            // What the match freed stays in the allocator's arenas until it is trimmed.
            malloc_trim(0);
#endif
        }
    }
    if ((screen_ == "portrait" || screen_ == "kit") && studio_frame) studio_frame(dt);
    if (screen_ == "match" && match_frame) match_frame(dt);
    // The screen is tested again because `match_frame` may have left the match. With `prepare_in`
    // at 2 the upload falls on the second match frame; if there is no scene or renderer at that
    // moment, it is not tried again.
    if (screen_ == "match" && prepare_in > 0 && --prepare_in == 0 && field && renderer) renderer->prepare(field);
    if (clip) clip_time += dt;
    if (clip_frame) clip_frame(dt);  // the demonstration, and the client test's wait for the end
    // Follows the hooks, so the interface refreshes from this frame's state, and precedes
    // `finish_frame`, so its cost is counted.
    ui->refresh();
    if (timing && screen_ == "match") timing->finish_frame(engine_.ticks_usec());
    run_script();
}

bool Main::input(const InputEvent& event) {
    if (dedicated || !ui) return false;
    if (event.type == InputType::MOUSE_MOTION && !event.emulated) ui->mouse = event.pos;
    // Emulated mouse presses are left out, so a touch that also arrives as a mouse press does not
    // tap twice.
    const bool press = event.type == InputType::TOUCH_DOWN ||
                       (event.type == InputType::MOUSE_DOWN && event.button == MOUSE_LEFT && !event.emulated);
    if (press) {
        // A press on a button ends here; one that misses goes on to the match controls.
        const std::string id = ui->hit(event.pos);
        if (!id.empty()) {
            tap(id);
            return true;
        }
    }
    // Key repeats are ignored because `back` pauses a match and resumes it from the pause screen,
    // so a held key would keep flipping between them.
    if (event.type == InputType::KEY_DOWN && !event.repeat && event.key == KEY_ESCAPE) {
        back();
        return true;
    }
    if (controls_input) controls_input(event);
    return false;
}

void Main::notification(Notification what) {
    if (dedicated || !ui) return;
    switch (what) {
        case Notification::BACK_REQUEST:
            back();
            break;
        case Notification::FOCUS_OUT:
            // Releases may not arrive while the window is away, so held keys and fingers are
            // forgotten. An online match is not paused, as in `back`.
            if (clear_inputs) clear_inputs();
            if (screen_ == "match" && mode != "online") tap("pause");
            break;
        case Notification::FOCUS_IN:
            // Time spent in the background is no stall of a paced load.
            loading->resumed();
            break;
    }
}

void Main::developer_options() {
    const Platform& platform = engine_.platform();
    if (platform.has_arg("--client-test")) {
        const char* room = env_text("ZARVO_CODE");
        // An unset code becomes empty text, which then fails the minimum length below.
        const std::string room_code = room ? room : "";
        // The room's port, for a test server on a port of its own; the game's is 7000.
        const char* port_text = env_text("ZARVO_PORT");
        const auto port = online::parse_port(port_text);
        const size_t chars = online::utf8_length(room_code);
        std::string problem;
        // This value marks text that is not UTF-8. As an unsigned number it is the largest there
        // is, so it must be tested first or it would be reported as too long.
        if (chars == static_cast<size_t>(-1))
            problem = ": ZARVO_CODE no es texto UTF-8 válido.";
        else if (chars < online::DuelClient::SHORTEST_CODE)
            problem = " necesita ZARVO_CODE con al menos seis caracteres.";
        else if (chars > online::DuelClient::LONGEST_CODE)
            problem = ": ZARVO_CODE tiene más de " + std::to_string(online::DuelClient::LONGEST_CODE) +
                      " caracteres.";
        else if (port_text && !port)
            problem = ": ZARVO_PORT no es un puerto UDP: " + std::string(port_text);
        // Any problem ends the run with exit code 1 before a screen is opened or a connection
        // tried.
        if (!problem.empty()) {
            std::cerr << "Zarvo FC: --client-test" << problem << std::endl;
            exit_status = 1;
            engine_.quit();
            return;
        }
        go("online");
        // Set before `join`, which is given only the address and the code.
        if (port) duel().port = *port;
        duel().join("127.0.0.1", room_code);
        if (!duel().has_transport()) go_online();  // no transport to wait on: say why and end
    }
    if (platform.has_arg("--clip")) {
        // `apply_settings` already ran at start-up with this still false, hence the second call.
        // From now on `frame` also advances `clip_time`.
        clip = true;
        apply_settings();  // commentary off for the demonstration
    }
    broadcast_log = platform.has_arg("--broadcast-log");
    if (platform.has_arg("--preview")) preview();
    // Acts only together with "--test", under which the career is neither read nor written.
    if (platform.has_arg("--portraits") && platform.has_arg("--test")) portraits();
}

}  // namespace zarvo
