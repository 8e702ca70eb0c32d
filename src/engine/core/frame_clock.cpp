#include "engine/core/frame_clock.h"

namespace zarvo {

FixedStep::FixedStep(int rate, int max_steps) : rate_(rate < 1 ? 1 : rate) {
    set_max_steps(max_steps);
}

int FixedStep::advance(int64_t frame_usec) {
    if (frame_usec < 0) frame_usec = 0;
    // A frame of more than an hour is a clock jump, not play time; the limit drops it anyway.
    if (frame_usec > 3'600'000'000LL) frame_usec = 3'600'000'000LL;
    acc_ += frame_usec * rate_;
    int64_t due = acc_ / 1'000'000;
    acc_ -= due * 1'000'000;
    if (due > max_steps_) {
        dropped_ += uint64_t(due - max_steps_);
        due = max_steps_;
    }
    ticks_ += uint64_t(due);
    return int(due);
}

int64_t FramePacer::wait_usec(int64_t now_usec) {
    if (cap_ == 0) {
        next_ = -1;
        return 0;
    }
    const int64_t period = 1'000'000 / cap_;
    if (next_ < 0 || now_usec > next_ + period) next_ = now_usec;  // first frame, or late
    const int64_t wait = next_ > now_usec ? next_ - now_usec : 0;
    next_ += period;
    return wait;
}

}  // namespace zarvo
