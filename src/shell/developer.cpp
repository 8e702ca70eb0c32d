// The developer capture modes: "--preview" pictures five screens, "--portraits" every squad
// member in the player studio. Both run as a script of steps, one step at a time: a tap,
// a wait of some frames, then a picture of the last of those frames (or the quit).
#include <filesystem>

#include "shell/root.h"
#include "shell/ui.h"

namespace zarvo {

std::string Main::capture_folder() const {
    std::filesystem::path game(files_.packed_dir().empty() ? "." : files_.packed_dir());
    return (std::filesystem::absolute(game).lexically_normal().parent_path() / "build").string();
}

void Main::preview() {
    for (const char* step : {"home", "quick", "start", "club", "events"}) {
        ScriptStep s;
        s.tap = std::string(step) == "home" ? "" : step;
        s.wait = 12;
        s.capture = std::string(step) + ".png";
        if (s.tap == "start") {
            s.after = [this] {
                // A friendly just after its start: no intro, rain, no kick-off pause.
                intro_left = 0;
                match->rainy = true;
                if (match->pending == "center" || match->pending.empty()) match->freeze = 0;
            };
        }
        script_.push_back(std::move(s));
    }
    ScriptStep quit;
    quit.quit = true;
    script_.push_back(std::move(quit));
}

void Main::portraits() {
    ScriptStep open;
    open.tap = "club";
    script_.push_back(open);
    const size_t count = d->team.size();
    for (size_t i = 0; i < count; ++i) {
        ScriptStep s;
        s.tap = i == 0 ? "portrait" : "next_portrait";
        s.wait = 14;
        s.capture = "retrato-" + std::to_string(i) + ".png";
        script_.push_back(std::move(s));
    }
    ScriptStep close;
    close.tap = "club";
    close.wait = 18;
    close.quit = true;
    script_.push_back(std::move(close));
}

void Main::run_script() {
    if (script_.empty()) return;
    ScriptStep& step = script_.front();
    if (script_wait_ < 0) {
        if (!step.tap.empty()) tap(step.tap);
        if (step.after) step.after();
        script_wait_ = step.wait;
        if (script_wait_ > 0) return;
    } else if (--script_wait_ > 0) {
        return;
    }
    // The wait is over: a picture of this frame once drawn, or the end of the run.
    if (!step.capture.empty()) {
        std::error_code ec;
        const std::string folder = capture_folder();
        std::filesystem::create_directories(folder, ec);
        engine_.capture_next_frame(folder + "/" + step.capture);  // a failed picture is not reported
    }
    if (step.quit) engine_.quit();
    script_.pop_front();
    script_wait_ = -1;
}

}  // namespace zarvo
