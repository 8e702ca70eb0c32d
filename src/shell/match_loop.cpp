// The two loops of the game client: the fixed-rate tick that runs the live match, and
// the per-frame callback that drives what is shown; then the scripted demonstration
// and the automated client test's wait for the end.
#include <algorithm>
#include <cmath>

#include "shell/match_flow.h"

namespace zarvo {

void MatchFlow::tick_match(double dt) {
    if (current_screen() != "match") return;
    const int64_t started = now_us();
    play_tick(dt);
    if (timing) timing->add_tick(now_us() - started);
}

void MatchFlow::play_tick(double dt) {
    if (!match) return;
    const bool online = mode == "online";
    MatchAudio* audio = sound();

    // 1. The intro: nothing advances, records or speaks.
    if (intro_left > 0.0) {
        intro_left = std::max(0.0, intro_left - dt);
        return;
    }
    // 2. Half-time.
    if (sim().interval_left > 0.0 || (interval && interval->active())) {
        if (!online) sim().step(dt);
        if (sim().interval_left > 0.0) {
            if (interval) interval->tick();
        } else {
            last_half = sim().half;
            if (interval) {
                interval->finish();
            } else {
                // Without a show nobody else calls the second half in.
                touch.clear_inputs();
                if (audio) audio->request("half", 3);
            }
        }
        return;
    }
    if (sim().players.empty()) return;

    // 3-4. The local side's command.
    touch.key_move();
    const Command cmd = touch.command();
    sim().commands[static_cast<size_t>(local & 1)] = cmd;

    // 5. The step, or the duel's send; the drills' end rules.
    const int n = sim().n;
    if (online) {
        net_send_cmd(cmd);
    } else {
        sim().step(dt);
        if (mode == "drill" && !sim().finished) {
            if (drill == 0 && sim().done_pass >= 5) sim().end_game();
            if (drill == 1 && sim().score[0] > 0 && sim().freeze < 0.35) sim().end_game();
        }
    }
    // 6. The shooting drill's reset clock.
    if (mode == "drill" && drill == 1 && sim().score[0] == 0) {
        const int striker = n - 1;
        if (sim().owner != striker || sim().players[static_cast<size_t>(striker)].kick > 0.0) shot_clock += dt;
        if (shot_clock > STRIKER_RESET && !sim().finished) place_striker();
    }
    // 7. The half-time show opens.
    if (sim().interval_left > 0.0) {
        if (interval) interval->tick();
        return;
    }
    // 8-11. Recorder, narrator, crowd.
    if (interval) interval->record(dt);
    if (sim().half != last_half) {
        last_half = sim().half;
        if (audio && sim().half == 1) audio->request("half", 3);
        if (audio && sim().half >= 2) audio->request("extra", 3);
    }
    if (audio) audio->action(sim());
    const int goals = sim().score[0] + sim().score[1];
    if (goals > last_goal) {
        last_goal = goals;
        if (audio) audio->crowd_rise();
    }
    // 12. The end.
    if (sim().finished) finish();
}

void MatchFlow::frame(double dt) {
    if (!interface_ready()) return;
    if (warmup_frame()) return;
    reap_loads();
    if (current_screen() == "loading") {
        load_frame();
        redraw();
        return;
    }
    screen_frame(dt);
    if (current_screen() == "match") match_frame(dt);
    if (clip) clip_time += dt;
    script_frame(dt);
    refresh();
    if (timing && current_screen() == "match") timing->finish_frame(now_us());
}

void MatchFlow::match_frame(double dt) {
    if (!match) return;
    const bool show = interval && interval->active();
    const bool replay = interval && interval->quick();

    // 1. Timing and render-scale samples of a compact match.
    if (field && field->compact()) {
        if (timing) {
            timing->begin_frame(now_us());
            if (sim().rainy && field->rain_emitting()) timing->count_rain();
            if (!touch.sticks.empty() && !touch.fingers.empty()) timing->count_multitouch();
        }
        const bool live = intro_left <= 0.0 && !show && !replay && sim().interval_left <= 0.0 && sim().freeze <= 0.0;
        if (live) {
            budget_sample(now_us(), touch.fingers.empty() && touch.sticks.empty());
        } else {
            budget_forget();
        }
    }
    // 2. A stalled intro is skipped.
    if (intro_left > 0.0 && intro_stalled(now_ms())) tap("skip");
    // 3. The scene's intro distance.
    if (field) field->set_intro_distance(intro_left);
    // 4. The opening banner: gone with the first goal or the first half; at most 0.1 s a frame.
    if (intro_left <= 0.0 && opening_ad > 0.0) {
        if (sim().half > 0 || sim().score[0] != 0 || sim().score[1] != 0) {
            opening_ad = 0.0;
        } else {
            opening_ad = std::max(0.0, opening_ad - std::min(std::max(dt, 0.0), 0.1));
        }
    }
    // 5. What the scene shows.
    if (field) {
        if (show) {
            interval->render(dt);
        } else if (intro_left > RUN_IN) {
            field->opening(RUN_IN - intro_left, dt);
        } else if (interval && interval->show_quick(dt)) {
            // the quick goal replay took the frame
        } else {
            field->update(dt);
            if (intro_left > 0.0) {
                field->intro(RUN_IN - intro_left, dt);
            } else if (field->scorer() >= 0) {
                // Without replays there is no net close-up: the goal camera from the start.
                if (interval) {
                    interval->goal_scene();
                } else {
                    field->celebrate();
                }
            } else if (interval && sim().shootout && interval->short_hit()) {
                interval->goal_scene();
            } else {
                if (field->goal_net_active() != 0) field->clear_goal_net();
                if (shooting_view && shot_clock < DRILL_CAMERA) {
                    field->training_camera(sim().n - 1);
                } else if (interval) {
                    interval->record_pose();
                }
            }
        }
        // 6. Android detail switching.
        if (device().is_android()) field->mobile_details();
    }
    // 7. The crash guard's release once the pitch is on screen.
    const bool clock_needed = mode == "quick" || mode == "event";
    if (intro_left <= 0.0 && (!clock_needed || sim().seconds > 0.0)) on_pitch(frames_drawn());
}

void MatchFlow::script_frame(double dt) {
    if (client_test && result_wait >= 0.0) {
        result_wait += dt;
        if (quit_at < 0.0) {
            MatchAudio* audio = sound();
            if (!audio || !audio->live()) quit_at = result_wait + 0.25;
        }
        // Whatever the audio does, the run ends within the grace period.
        if (result_wait >= CLIENT_TEST_GRACE || (quit_at >= 0.0 && result_wait >= quit_at)) {
            result_wait = -1.0;
            quit(0);
        }
    }
    if (!clip) return;
    if (clip_time > 3.2 && !clip_friendly && current_screen() == "home") {
        clip_friendly = true;
        watch = true;
        begin("quick");
        sim().seed_rng.seed(39);
    }
    if (clip_time > 13.45 && !kick_demo) {
        kick_demo = true;
        watch = false;
        drill = 1;
        begin("drill");
    }
    // One scripted shot, in the first frame at or after 14.4 s.
    if (kick_demo && !clip_shot && clip_time >= 14.4 && current_screen() == "match") {
        clip_shot = true;
        sim().action(0, "shoot", 0.62, {1.0, -0.87});
    }
    if (clip_time > 15.95 && !clip_muted) {
        clip_muted = true;
        if (MatchAudio* audio = sound()) {
            audio->set_enabled(false);
            audio->ambient(false);
        }
    }
    if (clip_time > 16.65) {
        clip = false;
        quit(0);
    }
}

}  // namespace zarvo
