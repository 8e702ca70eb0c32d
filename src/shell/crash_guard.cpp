/*
 * Ties the marker file to the pending flag: arm sets both, and on_pitch or disarm clears them. The
 * intro watch shares the object but runs on its own field, deadline, which start_intro sets,
 * stalled checks and disarm zeroes.
 */
#include "shell/crash_guard.h"

#include <cmath>

#include "engine/core/files.h"

namespace zarvo {

namespace {

class UserMarker final : public MarkerFile {
  public:
    UserMarker(const Files& files, std::string name) : files_(files), name_(std::move(name)) {}
    bool exists() const override { return files_.exists(name_); }
    bool write(std::string_view bytes) override { return files_.write(name_, bytes, true); }
    bool remove() override { return files_.remove(name_); }

  private:
    // Held by value, so the marker does not depend on the lifetime of the caller's object.
    const Files files_;
    std::string name_;
};

}  // namespace

std::unique_ptr<MarkerFile> marker_in(const Files& files, std::string name) {
    return std::make_unique<UserMarker>(files, std::move(name));
}

MatchStart::MatchStart(bool is_mobile, std::unique_ptr<MarkerFile> marker, Clock clock, Log log)
    : mobile(is_mobile), marker_(std::move(marker)), clock_(std::move(clock)), log_(std::move(log)) {}

void MatchStart::restore(Career& data) {
    recovering = mobile && marker_ && marker_->exists();
    if (!recovering) return;
    data.match_intro = false;
    if (log_) log_("ZarvoMatch: interrupted entry, starting directly at low quality");
}

// The protected start overrides the saved choice. With no choice saved, the intro is off on mobile
// and on elsewhere.
bool MatchStart::cinematic(const Career& data) const {
    if (recovering) return false;
    return data.match_intro.value_or(!mobile);
}

void MatchStart::arm() {
    if (!mobile) return;
    last_frame = -1;
    const char one = 1;
    if (marker_ && marker_->write(std::string_view(&one, 1))) {
        pending = true;
        return;
    }
    // A marker half written (opened, then the write or the flush failed) is no marker: leave
    // none behind, so the next launch is not protected by a start that never was recorded.
    if (marker_ && !pending) marker_->remove();
    if (log_) log_("ZarvoMatch: unable to record match startup");
}

double MatchStart::start_intro(const Career& data, std::string_view kind, bool clip, double opening) {
    if (kind != "quick" && kind != "event") return 0;
    // The demonstration returns before a deadline is set, so stalled does not watch it.
    if (clip) return RUN_IN;
    if (!cinematic(data)) return 0;
    const double length = RUN_IN + opening;
    const int64_t now = clock_ ? clock_() : 0;
    previous_tick = now;
    // An opening of 2.6 s gives a length of 8 s and a deadline 8000 ms from now.
    deadline = now + int64_t(std::llround(length * 1000));
    return length;
}

bool MatchStart::stalled(int64_t now) {
    if (!mobile || deadline == 0) return false;
    // Late means past the deadline or too long since the last check: with a previous tick of 4000,
    // a check at 5250 is a stall even if the deadline is 10000.
    const bool late = now >= deadline || now - previous_tick >= STALL_MS;
    previous_tick = now;
    return late;
}

void MatchStart::on_pitch(int64_t frame) {
    if (!pending) return;
    // The first live frame is the baseline: if it is 100, the marker goes at 103.
    if (last_frame < 0) last_frame = frame;
    if (frame - last_frame >= 3) {
        disarm();
        if (log_) log_("ZarvoMatch: pitch rendered");
    }
}

void MatchStart::disarm() {
    // Cleared ahead of the pending test, so the watch ends even when no marker was recorded.
    deadline = 0;
    if (!pending) return;
    if (!marker_ || !marker_->remove()) {
        if (log_) log_("ZarvoMatch: unable to clear match startup");
    }
    // Cleared even if the removal failed, so on_pitch does not try again every frame.
    pending = false;
}

}  // namespace zarvo
