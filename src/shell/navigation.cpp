// Screens, navigation and notices, and the frame of the menu dispatcher: every change of
// screen goes through `go`; `back` is the one answer to the back key and Escape; `tap` is
// the one place where a button id acts.
#include <algorithm>
#include <array>
#include <string_view>

#include "shell/root.h"
#include "scene/field.h"
#include "shell/match_loader.h"
#include "shell/root_flow.h"
#include "shell/ui.h"

namespace zarvo {

namespace {

constexpr std::array<std::string_view, 11> NAVIGATION = {"home", "club",     "events", "online",  "settings", "quick",
                                                         "practice", "help", "confirm", "lineup", "credits"};

bool shows_field(std::string_view where) {
    static constexpr std::array<std::string_view, 7> SHOWN = {"home",     "match", "pause", "result",
                                                              "portrait", "kit",   "loading"};
    return std::find(SHOWN.begin(), SHOWN.end(), where) != SHOWN.end();
}

}  // namespace

void Main::go(const std::string& where) {
    if (dedicated || !ui) return;
    const bool compact_field = field && field_compact && field_compact();
    limit_catchup(where == "match" && mode != "online" && compact_field);
    if (timing) timing->previous = 0;
    if (where != "match" && where != "loading") {
        startup->disarm();
        intro_left = 0;
    }
    if ((screen_ == "portrait" || screen_ == "kit") && where != screen_ && field) {
        if (drop_field) drop_field();
        field = nullptr;
    }
    if (clear_inputs) clear_inputs();
    selected = -1;
    screen_ = where;
    const bool online = where == "online";
    host->set_visible(online);
    code->set_visible(online);
    editor->hide();
    if (field && show_field) show_field(shows_field(where));
    if (where == "pause" || where == "lineup") {
        if (audio.pause_match) audio.pause_match();
    } else if (audio.ambient) {
        audio.ambient(where == "match");
    }
    // A menu that starts a match built at once: its scene's files are read meanwhile.
    if (!paced_loading && (where == "quick" || where == "practice" || where == "events" || where == "online")) {
        prefetch->start(MatchLoader::resources(std::string(Field::FULL_MODEL), false,
                                               {Field::STAND_PICTURES.begin(), Field::STAND_PICTURES.end()}));
    }
    ui->hits.clear();
    ui->request_redraw();
}

void Main::home() {
    if (dedicated || !ui) return;
    loading->clear();
    prefetch->clear();
    match = std::make_unique<Match>();
    match->setup(11, 180, 2);
    match->rainy = false;
    colors = {club->color_of(0), club->color_of(1)};
    if (field) {
        if (drop_field) drop_field();
        field = nullptr;
    }
    // The last match's recorder, goal clips and half-time show go with it.
    if (flow) flow->interval.reset();
    release_in_ = 3;
    cover_time = 0;
    go("home");
}

void Main::back() {
    if (dedicated || !ui) return;
    const std::string& s = screen_;
    if (s == "home") {
        engine_.quit();
    } else if (s == "match" && mode != "online") {
        tap("pause");
    } else if (s == "loading") {
        tap("cancel_load");
    } else if (s == "pause") {
        tap("resume");
    } else if (s == "picker") {
        tap("cancel_pick");
    } else if (s == "sheet") {
        go(sheet_back);
    } else if (s == "kit") {
        go("sheet");
    } else if (s == "regions") {
        go("picker");
    } else if (s == "competitions") {
        go("events");
    } else if (s == "lineup") {
        go("pause");
    } else if (s == "credits") {
        go("settings");
    } else if (s == "portrait") {
        go("club");
    } else if (s == "result") {
        tap("leave");
    } else {
        if (net->duel) net->duel->close();
        home();
    }
}

void Main::toast(const std::string& text) {
    notice = text;
    notice_time = UI::TOAST_SECONDS;
}

int Main::minutes() const {
    if (format != 1) return 2;
    static constexpr std::array<int, 3> LENGTHS = {3, 5, 8};
    return LENGTHS[size_t(std::clamp(time_idx, 0, 2))];
}

void Main::tap(const std::string& id) {
    if (dedicated || !ui) return;
    // 1. While a match loads only its cancel button acts, silently.
    if (screen_ == "loading") {
        if (id == "cancel_load") {
            for (auto& action : actions) {
                if (action(id) != Taken::NO) break;
            }
        }
        return;
    }
    // 2.
    if (id.empty()) return;
    // 3. The silent match ids.
    if (id == "second_half" || id == "skip_goal" || id == "skip") {
        if (silent_tap) silent_tap(id);
        return;
    }
    // 4. The click, and the notice goes.
    if (audio.play) audio.play(TAP_TONE);
    notice_time = 0;
    // 5. An open name editor commits first; "rename" then only closes it.
    if (editor->is_visible()) {
        change_name(editor->text());
        if (id == "rename") return;
    }
    // 6. Navigation: no save.
    if (std::find(NAVIGATION.begin(), NAVIGATION.end(), id) != NAVIGATION.end()) {
        if (screen_ == "online" && id != "online" && net->duel) net->duel->close();
        if (id == "home") {
            home();
            return;
        }
        if (id == "quick") {
            watch = false;
            format = 1;
            venue = 1;
            weather_idx = 0;
        }
        go(id);
        return;
    }
    // 7 and 8. The families and the fixed ids; an id nobody takes does nothing.
    Taken taken = Taken::NO;
    for (auto& action : actions) {
        taken = action(id);
        if (taken != Taken::NO) break;
    }
    // 9. The career is saved, but not after a match start or an appearance step (they save
    // by themselves where they must) and not where the action says so.
    if (taken == Taken::NO_SAVE) return;
    if (id == "start" || id == "retry" || id == "play_day" || id.starts_with("edit_")) return;
    ++saves;
    club->save();  // a failure is logged by the store and claimed by nobody
}

}  // namespace zarvo
