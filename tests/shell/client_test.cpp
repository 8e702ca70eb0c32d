// A game client's root: its start-up, the screens it moves between, the dispatcher's frame
// and the developer options, on the real root in an offscreen window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "shell/crash_guard.h"
#include "shell/root_flow.h"
#include "shell_fixture.h"

namespace {

using namespace zarvo;
using namespace zarvo::testing;

FixedPlatform desktop(std::vector<std::string> args = {}) {
    FixedPlatform p;
    p.args = std::move(args);
    return p;
}

// Records the ids that reach the dispatcher's later stages and the tones played.
struct Recorder {
    std::vector<std::string> ids;
    std::vector<int> tones;
    void attach(Main& m) {
        m.actions.clear();  // the dispatcher's frame alone: no match or menu id acts
        m.actions.push_back([this](const std::string& id) {
            ids.push_back(id);
            return Main::Taken::NO;
        });
        m.audio.play = [this](int tone) { tones.push_back(tone); };
    }
};

TEST(Client, StartsWithItsChildrenInOrderOnTheCover) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    EXPECT_FALSE(root.dedicated);
    ASSERT_EQ(root.child_count(), 3u);
    EXPECT_EQ(root.child(0)->name(), "Session");
    EXPECT_EQ(root.child(1)->name(), "Audio");
    EXPECT_EQ(root.child(2)->name(), "UI");
    EXPECT_EQ(root.current_screen(), "home");

    // The interface: its tracking layer and controls overlay, hidden, then the three fields.
    UI& ui = run.ui();
    ASSERT_EQ(ui.child_count(), 5u);
    EXPECT_EQ(ui.child(0), ui.tracking);
    EXPECT_EQ(ui.child(1), ui.touch);
    EXPECT_FALSE(ui.tracking->is_visible());
    EXPECT_FALSE(ui.touch->is_visible());
    struct Field {
        TextField* f;
        Rect rect;
        const char* placeholder;
        const char* text;
        int limit;
    };
    const Field fields[] = {{root.host, {54, 285, 570, 60}, "IP del servidor", "127.0.0.1", 112},
                            {root.code, {662, 285, 563, 60}, "Código privado", "", 32},
                            {root.editor, {54, 102, 520, 60}, "Nombre del club", "", 21}};
    for (size_t i = 0; i < 3; ++i) {
        const Field& f = fields[i];
        EXPECT_EQ(ui.child(2 + i), f.f);
        EXPECT_EQ(f.f->rect.x, f.rect.x);
        EXPECT_EQ(f.f->rect.y, f.rect.y);
        EXPECT_EQ(f.f->rect.w, f.rect.w);
        EXPECT_EQ(f.f->rect.h, 60);
        EXPECT_EQ(f.f->text_size, 22);
        EXPECT_EQ(f.f->placeholder, f.placeholder);
        EXPECT_EQ(f.f->text(), f.text);
        EXPECT_EQ(f.f->max_length(), f.limit);
        EXPECT_FALSE(f.f->is_visible());
    }
    // A desktop with the forward renderer: HIGH, capped at 60.
    EXPECT_EQ(root.quality, Graphics::HIGH);
    EXPECT_EQ(run.engine->frame_cap(), 60);
    EXPECT_EQ(root.match->n, 11);
}

TEST(Client, SettingsPickTheLevelSoundAndFrameCap) {
    ShellRun run(android_phone(6LL << 30));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    std::vector<std::array<bool, 3>> sound;
    root.audio.configure = [&](bool e, bool n, bool b) { sound.push_back({e, n, b}); };
    EXPECT_EQ(root.quality, Graphics::MEDIUM);
    EXPECT_EQ(run.engine->frame_cap(), 60);
    (*root.cfg)[2] = 2;  // "Solo efectos"
    root.d->graphics = Graphics::LOW;
    root.apply_settings();
    EXPECT_EQ(run.engine->frame_cap(), 30);  // the compact profile
    EXPECT_EQ(run.engine->scale_mode(), ScaleMode::WHOLE_FRAME);
    EXPECT_EQ(sound.back(), (std::array<bool, 3>{true, false, true}));
    (*root.cfg)[2] = 1;  // "Silencio"
    root.d->graphics = Graphics::HIGH;
    root.apply_settings();
    EXPECT_EQ(run.engine->frame_cap(), 60);
    EXPECT_EQ(run.engine->scale_mode(), ScaleMode::CANVAS_ONLY);
    EXPECT_EQ(sound.back(), (std::array<bool, 3>{false, false, false}));
    (*root.cfg)[6] = 1;  // "30 FPS"
    root.apply_settings();
    EXPECT_EQ(run.engine->frame_cap(), 30);

    // The catch-up limit: 3 while limiting, given back afterwards, also at shutdown.
    const int before = run.engine->max_ticks_per_frame();
    root.limit_catchup(true);
    EXPECT_EQ(run.engine->max_ticks_per_frame(), 3);
    root.limit_catchup(true);
    EXPECT_EQ(root.saved_step_limit, before);
    root.limit_catchup(false);
    EXPECT_EQ(run.engine->max_ticks_per_frame(), before);
    EXPECT_EQ(root.saved_step_limit, 0);
    root.limit_catchup(true);
    run.engine->tree().set_root(nullptr);
    EXPECT_EQ(run.engine->max_ticks_per_frame(), before);
    run.root = nullptr;
}

TEST(Client, ChangeNameTrimsBlanksAndCountsCodePoints) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    const std::string original = root.d->name;
    struct Case {
        const char* typed;
        const char* stored;
    };
    const Case cases[] = {
        {"  ab  ", nullptr},        // two letters with blanks around: ignored
        {"Río", "Río"},             // three code points in four bytes
        {"   Unión Sur  ", "Unión Sur"},
        {"      ", nullptr},
    };
    std::string expect = original;
    for (const Case& c : cases) {
        root.editor->show();
        root.change_name(c.typed);
        if (c.stored) expect = c.stored;
        EXPECT_EQ(root.d->name, expect) << c.typed;
        EXPECT_FALSE(root.editor->is_visible());
    }
}

TEST(Client, BackByScreen) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    Recorder rec;
    rec.attach(root);
    struct Case {
        const char* screen;
        const char* mode;
        const char* lands;  // the screen after back
        const char* tapped; // the id handed on, "" for none
    };
    const Case cases[] = {
        {"match", "quick", "match", "pause"},  {"match", "online", "home", ""},
        {"loading", "quick", "loading", "cancel_load"}, {"pause", "quick", "pause", "resume"},
        {"picker", "quick", "picker", "cancel_pick"},   {"sheet", "quick", "events", ""},
        {"kit", "quick", "sheet", ""},         {"regions", "quick", "picker", ""},
        {"competitions", "quick", "events", ""}, {"lineup", "quick", "pause", ""},
        {"credits", "quick", "settings", ""},  {"portrait", "quick", "club", ""},
        {"result", "quick", "result", "leave"}, {"quick", "quick", "home", ""},
        {"events", "quick", "home", ""},       {"confirm", "quick", "home", ""},
        {"club", "quick", "home", ""},         {"settings", "quick", "home", ""},
        {"online", "quick", "home", ""},       {"practice", "quick", "home", ""},
        {"help", "quick", "home", ""},
    };
    for (const Case& c : cases) {
        root.sheet_back = "events";
        root.mode = c.mode;
        root.go(c.screen);
        rec.ids.clear();
        root.back();
        EXPECT_EQ(root.current_screen(), c.lands) << c.screen << " " << c.mode;
        EXPECT_EQ(rec.ids.empty() ? "" : rec.ids.front(), std::string(c.tapped)) << c.screen;
        EXPECT_FALSE(run.engine->quitting());
    }
    root.home();
    run.key(KEY_ESCAPE);  // Escape is back: on the cover it quits
    EXPECT_TRUE(run.engine->quitting());
}

TEST(Client, GoSettlesFieldsSelectionMarkerAndHits) {
    ShellRun run(android_phone());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    int cleared = 0;
    root.clear_inputs = [&] { ++cleared; };
    run.frame();
    EXPECT_FALSE(run.ui().hits.empty());  // the cover's buttons
    for (const char* where : {"online", "club", "online", "settings"}) {
        root.go(where);
        const bool online = std::string(where) == "online";
        EXPECT_EQ(root.host->is_visible(), online) << where;
        EXPECT_EQ(root.code->is_visible(), online) << where;
        EXPECT_FALSE(root.editor->is_visible());
        EXPECT_TRUE(run.ui().hits.empty()) << where;
        run.frame();
    }
    EXPECT_EQ(cleared, 4);
    root.selected = 4;
    root.go("settings");  // the same screen: the selection goes all the same
    EXPECT_EQ(root.selected, -1);

    // The crash guard's marker goes with any screen but "match" and "loading"; the intro too.
    root.startup->arm();
    ASSERT_TRUE(root.files().exists(MatchStart::MARKER));
    root.intro_left = 3;
    root.go("loading");
    EXPECT_TRUE(root.files().exists(MatchStart::MARKER));
    EXPECT_EQ(root.intro_left, 3);
    root.go("pause");
    EXPECT_FALSE(root.files().exists(MatchStart::MARKER));
    EXPECT_EQ(root.intro_left, 0);
}

TEST(Client, AudioFollowsTheScreen) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    std::vector<std::string> calls;
    root.audio.ambient = [&](bool on) { calls.push_back(on ? "ambient on" : "ambient off"); };
    root.audio.pause_match = [&] { calls.push_back("pause"); };
    for (const char* where : {"match", "pause", "lineup", "result", "home"}) root.go(where);
    EXPECT_EQ(calls, (std::vector<std::string>{"ambient on", "pause", "pause", "ambient off", "ambient off"}));
}

TEST(Client, ToastsReplaceEachOtherAndRunOut) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.toast("Mejora completada");
    for (int i = 0; i < 60; ++i) run.frame(0.02);  // 1.2 s
    root.toast("Fichaje completado");
    EXPECT_EQ(root.notice, "Fichaje completado");
    EXPECT_DOUBLE_EQ(root.notice_time, 2.3);
    for (int i = 0; i < 113; ++i) run.frame(0.02);  // 2.26 s: still showing
    EXPECT_GT(root.notice_time, 0);
    for (int i = 0; i < 3; ++i) run.frame(0.02);
    EXPECT_EQ(root.notice_time, 0);
}

TEST(Client, MinutesFollowTheFormat) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    const int expect[3] = {3, 5, 8};
    for (int i = 0; i < 3; ++i) {
        root.time_idx = i;
        root.format = 1;
        EXPECT_EQ(root.minutes(), expect[i]);
        root.format = 0;
        EXPECT_EQ(root.minutes(), 2);
    }
}

TEST(Client, TapStagesToneAndSaveRule) {
    ShellRun run(desktop());  // a run that saves
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    Recorder rec;
    rec.attach(root);
    const auto career = root.club->career_path();

    // On "loading" only "cancel_load" acts, silently and unsaved.
    root.go("loading");
    for (const char* id : {"club", "zzz", "cancel_load"}) root.tap(id);
    EXPECT_EQ(rec.ids, (std::vector<std::string>{"cancel_load"}));
    EXPECT_TRUE(rec.tones.empty());
    EXPECT_EQ(root.current_screen(), "loading");

    root.go("club");
    rec.ids.clear();
    root.tap("");  // nothing at all
    for (const char* id : {"skip", "skip_goal", "second_half"}) root.tap(id);  // silent
    EXPECT_TRUE(rec.tones.empty());
    EXPECT_EQ(root.saves, 0);

    // A tab: a tone, the notice cleared, the screen changed, no save.
    root.toast("Mejora completada");
    root.tap("settings");
    EXPECT_EQ(rec.tones, std::vector<int>{380});
    EXPECT_EQ(root.notice_time, 0);
    EXPECT_EQ(root.current_screen(), "settings");
    EXPECT_EQ(root.saves, 0);
    EXPECT_FALSE(std::filesystem::exists(career));

    // An id nobody takes is saved after; "start" and an appearance step are not.
    root.tap("zzz");
    EXPECT_EQ(root.saves, 1);
    EXPECT_TRUE(std::filesystem::exists(career));
    root.tap("start");
    root.tap("edit_face_next");
    EXPECT_EQ(root.saves, 1);
    EXPECT_EQ(rec.ids, (std::vector<std::string>{"zzz", "start", "edit_face_next"}));

    // "quick" resets the friendly set-up but not the teams.
    root.watch = true;
    root.format = 0;
    root.venue = 7;
    root.weather_idx = 2;
    root.team_a = 5;
    root.tap("quick");
    EXPECT_FALSE(root.watch);
    EXPECT_EQ(root.format, 1);
    EXPECT_EQ(root.venue, 1);
    EXPECT_EQ(root.weather_idx, 0);
    EXPECT_EQ(root.team_a, 5);

    // An open name editor commits the typed name first; "rename" then only closes it.
    root.editor->set_text("Los Pinos");
    root.editor->show();
    rec.ids.clear();
    root.tap("rename");
    EXPECT_EQ(root.d->name, "Los Pinos");
    EXPECT_FALSE(root.editor->is_visible());
    EXPECT_TRUE(rec.ids.empty());
}

TEST(Client, ATestRunLeavesThePerUserFolderEmpty) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    for (const char* id : {"club", "zzz", "settings", "quick", "home", "events", "confirm"}) {
        root.tap(id);
        run.frame();
    }
    root.editor->show();
    root.change_name("Nuevo Club");
    EXPECT_EQ(root.d->name, "Nuevo Club");  // the taps act
    EXPECT_GT(root.saves, 0);
    EXPECT_TRUE(files_in(run.user.path).empty());
}

TEST(Client, AFailedSaveClaimsNothing) {
    ShellRun run(desktop());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    // A folder stands where the save is written first: it can't be opened for writing.
    std::filesystem::create_directories(root.club->temp_path() / "blocked");
    root.tap("zzz");
    EXPECT_EQ(root.saves, 1);
    EXPECT_FALSE(root.club->save());
    EXPECT_EQ(root.notice_time, 0);  // no toast claims it
    EXPECT_FALSE(run.lines.empty());  // the store says why
}

TEST(Client, AProtectedStartAfterAnInterruptedMatchStart) {
    TempDir user;
    {
        // A phone whose last match start never completed.
        Files files(user.path.string(), packed_dir());
        ASSERT_TRUE(files.write(MatchStart::MARKER, std::string(1, '\1')));
    }
    FixedPlatform phone = android_phone();
    phone.usec = 1000000;
    EngineConfig config;
    config.window.hidden = true;
    Engine engine(phone, config);
    ASSERT_TRUE(engine.ok());
    std::vector<std::string> lines;
    auto main = std::make_unique<Main>(engine, Files(user.path.string(), packed_dir()));
    main->log = [&](const std::string& l) { lines.push_back(l); };
    auto* root = static_cast<Main*>(engine.tree().set_root(std::move(main)));
    EXPECT_TRUE(root->startup->recovering);
    EXPECT_EQ(root->d->match_intro, std::optional<bool>(false));
    EXPECT_EQ(root->quality, Graphics::LOW);
    EXPECT_EQ(root->notice, Main::PROTECTED_NOTICE);
    EXPECT_DOUBLE_EQ(root->notice_time, 2.3);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "ZarvoMatch: interrupted entry, starting directly at low quality"),
              lines.end());
    engine.tree().set_root(nullptr);
}

TEST(Client, TheStartUpWarmUpTakesFourFramesWithNoButton) {
    // No warm-up with the mobile renderer. (One window at a time: each engine frees its GL
    // objects in its own context.)
    {
        ShellRun mobile(android_phone(3LL << 30, RendererKind::MOBILE));
        ASSERT_TRUE(mobile.ok());
        EXPECT_FALSE(mobile.root->programs);
    }
    ShellRun run(android_phone(3LL << 30, RendererKind::COMPATIBILITY));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    EXPECT_EQ(root.quality, Graphics::LOW);
    ASSERT_TRUE(root.programs);
    for (int i = 0; i < 3; ++i) {
        run.frame();
        ASSERT_TRUE(root.programs) << i;
        EXPECT_TRUE(run.ui().hits.empty());
        run.click({100, 400});  // where "JUGAR PARTIDO" would be
        EXPECT_EQ(root.current_screen(), "home");
    }
    run.frame();
    EXPECT_FALSE(root.programs);
    const auto line = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& l) {
        return l.rfind("ZarvoGraphics: startup_programs_ms=", 0) == 0;
    });
    EXPECT_NE(line, run.lines.end());
    run.frame();
    EXPECT_FALSE(run.ui().hits.empty());  // the cover, from the frame after
}

TEST(Client, CancellingAPacedLoadReturnsToTheMenuTheMatchCameFrom) {
    // The mobile renderer: no start-up warm-up, the cover at once; paced loading is on.
    ShellRun run(android_phone());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    ASSERT_FALSE(root.programs);
    const std::filesystem::path marker = run.user.path / MatchStart::MARKER;
    auto finger = [&](InputType type, Vec2f at) {
        InputEvent e;
        e.type = type;
        e.pos = at;
        run.engine->inject(e);
    };
    struct Case {
        const char* menu;   // where the match is started from
        const char* start;  // the id that starts it
        bool back_key;      // the back key, else a finger on "Cancelar"
    };
    const Case cases[] = {
        {"quick", "start", false}, {"quick", "start", true}, {"practice", "drill0", true}, {"practice", "drill2", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + (c.back_key ? " back key" : " Cancelar"));
        root.tap(c.menu);
        ASSERT_EQ(root.current_screen(), c.menu);
        root.tap(c.start);
        ASSERT_EQ(root.current_screen(), "loading");
        // Loader frames until a resource is on its way from the loader's thread.
        for (int i = 0; i < 60 && root.loading->pending.empty(); ++i) run.frame();
        EXPECT_FALSE(root.loading->pending.empty());
        EXPECT_TRUE(root.field);
        EXPECT_TRUE(std::filesystem::exists(marker));  // the crash guard is armed while it loads
        if (c.back_key) {
            InputEvent e;
            e.type = InputType::KEY_DOWN;
            e.key = KEY_BACK;
            run.engine->inject(e);
        } else {
            const auto log = run.draw_logged();
            ASSERT_EQ(run.ui().hits.size(), 1u);
            const Hit cancel = run.ui().hits[0];
            EXPECT_EQ(cancel.id, "cancel_load");
            const DrawEntry* text = find_text(log, "Cancelar");
            ASSERT_TRUE(text);
            EXPECT_TRUE(cancel.rect.contains({text->shape[0] + 1, text->shape[1] - 1}));
            const Vec2f at{cancel.rect.x + cancel.rect.w / 2, cancel.rect.y + cancel.rect.h / 2};
            finger(InputType::TOUCH_DOWN, at);
            finger(InputType::TOUCH_UP, at);
        }
        EXPECT_EQ(root.current_screen(), c.menu);
        EXPECT_FALSE(root.loading->active());
        EXPECT_TRUE(root.loading->pending.empty());
        EXPECT_FALSE(root.field);
        EXPECT_FALSE(root.flow->field);
        EXPECT_FALSE(std::filesystem::exists(marker));
        EXPECT_NE(root.notice, MatchFlow::LOAD_FAILED);
        // The abandoned request is collected by the frames that follow; nothing is left.
        for (int i = 0; i < 1000 && !root.loading->detached.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            run.frame();
        }
        EXPECT_TRUE(root.loading->detached.empty());
        run.frame();
        EXPECT_EQ(root.current_screen(), c.menu);
    }
}

TEST(Client, FocusLossPausesAnOfflineMatchOnly) {
    ShellRun run(desktop({"--test"}));
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    Recorder rec;
    rec.attach(root);
    int cleared = 0;
    root.clear_inputs = [&] { ++cleared; };
    for (const char* mode : {"quick", "online"}) {
        root.mode = mode;
        root.go("match");
        rec.ids.clear();
        cleared = 0;
        run.engine->tree().notify(Notification::FOCUS_OUT);
        EXPECT_EQ(cleared, 1) << mode;
        EXPECT_EQ(rec.ids.empty() ? "" : rec.ids.front(), std::string(mode) == "quick" ? "pause" : "") << mode;
    }
}

TEST(Client, TimeInTheBackgroundIsNoStallOfAPacedLoad) {
    ShellRun run(android_phone());
    ASSERT_TRUE(run.ok());
    Main& root = *run.root;
    root.go("loading");
    root.loading->start({false, "assets/footballer.glb", nullptr, {}, {}}, {});
    run.engine->tree().notify(Notification::FOCUS_OUT);
    run.platform.usec += 25000000;  // 25 s away: no frames run
    run.engine->tree().notify(Notification::FOCUS_IN);
    EXPECT_EQ(root.loading->advanced, run.platform.usec / 1000);
    EXPECT_EQ(root.loading->frame_start, run.platform.usec / 1000);
    EXPECT_EQ(root.current_screen(), "loading");  // focus loss does nothing while loading
    root.loading->clear();
}

TEST(Client, DeveloperOptions) {
    // --portraits without --test does nothing.
    {
        ShellRun run(desktop({"--portraits"}));
        ASSERT_TRUE(run.ok());
        for (int i = 0; i < 40; ++i) run.frame();
        EXPECT_FALSE(run.engine->quitting());
        EXPECT_EQ(run.root->current_screen(), "home");
    }
    // --client-test without a room code, or with a short one, fails at once.
    for (const char* room : {"", "abcde"}) {
        FixedPlatform p = desktop({"--client-test"});
        if (*room) p.environment = {{"ZARVO_CODE", room}};
        ShellRun run(p);
        ASSERT_TRUE(run.ok());
        EXPECT_EQ(run.root->exit_status, 1) << room;
        EXPECT_TRUE(run.engine->quitting()) << room;
    }
    // --clip turns commentary off.
    {
        std::vector<bool> narrate;
        ShellRun run(desktop({"--clip", "--test"}), [&](Main& m) {
            m.audio.configure = [&](bool, bool n, bool) { narrate.push_back(n); };
        });
        ASSERT_TRUE(run.ok());
        EXPECT_TRUE(run.root->clip);
        ASSERT_FALSE(narrate.empty());
        EXPECT_FALSE(narrate.back());
    }
}

TEST(Client, PreviewWritesItsFivePicturesAndQuits) {
    // The game's folder is a temporary one, so the pictures land in its sibling "build".
    TempDir place;
    const auto game = place.path / "game";
    std::filesystem::create_directories(game);
    ShellRun run(desktop({"--preview", "--test"}), {}, game.string());
    ASSERT_TRUE(run.ok());
    for (int i = 0; i < 200 && !run.engine->quitting(); ++i) run.frame();
    EXPECT_TRUE(run.engine->quitting());
    EXPECT_EQ(run.root->exit_status, 0);
    for (const char* name : {"home", "quick", "start", "club", "events"}) {
        const auto path = place.path / "build" / (std::string(name) + ".png");
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_TRUE(files_in(run.user.path).empty());
}

}  // namespace
