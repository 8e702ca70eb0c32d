#pragma once
// The fixed-rate tick and the frame pacing of the main loop, free of any clock so that
// tests can feed them any sequence of frame times.
#include <cstdint>

namespace zarvo {

// Turns real frame times into a whole number of fixed ticks. Time is kept exactly (in
// microseconds times the tick rate), so one real second always gives `rate` ticks, at
// any frame rate. After a stall at most `max_steps` ticks run in one frame and the
// excess is dropped, so a slow frame never makes the next one slower still.
class FixedStep {
  public:
    static constexpr int DEFAULT_RATE = 60;
    static constexpr int DEFAULT_MAX_STEPS = 8;

    explicit FixedStep(int rate = DEFAULT_RATE, int max_steps = DEFAULT_MAX_STEPS);

    // Adds one frame of `frame_usec` microseconds (negative counts as 0) and returns how
    // many ticks to run in this frame.
    int advance(int64_t frame_usec);

    int rate() const { return rate_; }
    double tick_seconds() const { return 1.0 / rate_; }
    // The catch-up limit: ticks run at most in one frame, at least 1.
    int max_steps() const { return max_steps_; }
    void set_max_steps(int n) { max_steps_ = n < 1 ? 1 : n; }
    // How far the time stands into the next tick, in [0, 1).
    double fraction() const { return double(acc_) / 1e6; }
    uint64_t ticks() const { return ticks_; }
    // Ticks dropped by the catch-up limit so far.
    uint64_t dropped() const { return dropped_; }

  private:
    int rate_;
    int max_steps_;
    int64_t acc_ = 0;  // microseconds times rate; one tick is 1e6
    uint64_t ticks_ = 0;
    uint64_t dropped_ = 0;
};

// The frame cap: given when the frame began, how long to wait before the next one.
// Deadlines follow one another by the frame period so the average rate holds; a late
// frame restarts the schedule instead of running several frames back to back.
class FramePacer {
  public:
    // 0 or less: no cap.
    void set_cap(int fps) { cap_ = fps > 0 ? fps : 0; }
    int cap() const { return cap_; }
    // Called once a frame with the monotonic time; returns microseconds to sleep.
    int64_t wait_usec(int64_t now_usec);

  private:
    int cap_ = 0;
    int64_t next_ = -1;
};

}  // namespace zarvo
