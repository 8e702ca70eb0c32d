#pragma once
// The crash guard around a match start on Android, `MatchStart`: a one-byte marker file is
// written before every match scene is built and removed once the live pitch has been drawn
// for three frames (or the player leaves for another screen). A marker found at launch
// means the last start never completed: the run enters the protected start (level LOW, no
// intro, no shader warm-up). The same object times the match intro and, on Android, tells
// the frame when an intro overruns or stutters so that it is skipped.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "club/career.h"

namespace zarvo {

class Files;

// The marker file's three operations, so tests can make any of them fail.
class MarkerFile {
  public:
    virtual ~MarkerFile() = default;
    virtual bool exists() const = 0;
    // Writes the whole byte and flushes it to the device; false on any failure.
    virtual bool write(std::string_view bytes) = 0;
    virtual bool remove() = 0;
};

// The marker in the per-user data folder.
std::unique_ptr<MarkerFile> marker_in(const Files& files, std::string name);

class MatchStart {
  public:
    static constexpr const char* MARKER = "zarvo-match.pending";
    static constexpr double RUN_IN = 5.4;       // s of the run-in, after the establishing shot
    static constexpr int64_t STALL_MS = 1250;  // a gap between two checks this long is a stall

    using Clock = std::function<int64_t()>;              // monotonic ms
    using Log = std::function<void(const std::string&)>;  // one console line

    MatchStart(bool mobile, std::unique_ptr<MarkerFile> marker, Clock clock, Log log);

    const bool mobile;
    bool recovering = false;
    bool pending = false;
    int64_t last_frame = -1;
    int64_t deadline = 0;  // ms; 0 = no intro watch
    int64_t previous_tick = 0;

    // At start-up, after the career is loaded: a marker on Android enters the protected start
    // and turns the intro off in the career (saved with the next save).
    void restore(Career& data);
    // Whether matches open with the intro.
    bool cinematic(const Career& data) const;
    // Before every match build (Android only).
    void arm();
    // The intro length of a new match; `clip` is the scripted demonstration, `opening` the
    // establishing shot's length.
    double start_intro(const Career& data, std::string_view kind, bool clip, double opening);
    // Once a frame while the intro runs: true when it should be skipped.
    bool stalled(int64_t now);
    // Once a frame of live play while armed, with the count of frames drawn.
    void on_pitch(int64_t frame);
    // Removes the marker and ends the intro watch.
    void disarm();

  private:
    std::unique_ptr<MarkerFile> marker_;
    Clock clock_;
    Log log_;
};

}  // namespace zarvo
