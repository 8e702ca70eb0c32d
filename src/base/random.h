#pragma once
// The game's one pseudo-random generator: PCG32 (XSH-RR, 64-bit state, 32-bit output),
// with our own mapping to ranges so that a seed gives the same sequence with every
// compiler and standard library. Every random draw in the game goes through it;
// std::uniform_*_distribution and std::shuffle are never used.
//
// Ranges: randf() and randf_range() include both ends, randi_range() is a closed
// integer range, randf_below_one() is the half-open [0, 1).
#include <cstdint>

namespace zarvo {

class Rng {
  public:
    static constexpr uint64_t DEFAULT_STREAM = 1442695040888963407ULL;

    Rng() { seed(0); }
    explicit Rng(uint64_t s, uint64_t stream = DEFAULT_STREAM) { seed(s, stream); }

    // Restarts the sequence fixed by `s` (and the stream, which picks one of 2^63
    // independent sequences).
    void seed(uint64_t s, uint64_t stream = DEFAULT_STREAM) {
        state_ = 0;
        inc_ = (stream << 1) | 1u;
        next_u32();
        state_ += s;
        next_u32();
    }

    uint32_t next_u32() {
        const uint64_t old = state_;
        state_ = old * 6364136223846793005ULL + inc_;
        const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18) ^ old) >> 27);
        const uint32_t rot = static_cast<uint32_t>(old >> 59);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

    uint64_t next_u64() {
        const uint64_t hi = next_u32();
        return (hi << 32) | next_u32();
    }

    // Uniform real in [0, 1], both ends included. One draw.
    double randf() { return next_u32() * (1.0 / 4294967295.0); }

    // Uniform real in [0, 1). One draw.
    double randf_below_one() { return next_u32() * (1.0 / 4294967296.0); }

    // Uniform real between a and b, both included (a > b is allowed). One draw.
    double randf_range(double a, double b) { return a + (b - a) * randf(); }

    // Uniform integer in [a, b], both included; the ends may come in either order.
    // Unbiased (rejection); usually one draw.
    int64_t randi_range(int64_t a, int64_t b) {
        if (b < a) {
            const int64_t t = a;
            a = b;
            b = t;
        }
        const uint64_t span = static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
        if (span == 0) return a;
        if (span < 0xFFFFFFFFULL) {
            const uint32_t n = static_cast<uint32_t>(span) + 1u;
            const uint32_t limit = static_cast<uint32_t>(-n) % n;  // 2^32 mod n
            uint64_t m;
            do {
                m = static_cast<uint64_t>(next_u32()) * n;
            } while (static_cast<uint32_t>(m) < limit);
            return a + static_cast<int64_t>(m >> 32);
        }
        // Wide spans: 64-bit draws with rejection above the largest multiple.
        const uint64_t n = span + 1;  // wraps to 0 for the full 64-bit range
        if (n == 0) return static_cast<int64_t>(next_u64());
        const uint64_t limit = (0 - n) % n;
        uint64_t x;
        do {
            x = next_u64();
        } while (x < limit);
        return static_cast<int64_t>(static_cast<uint64_t>(a) + x % n);
    }

    // The raw state, for hashing a match or saving and restoring a generator exactly.
    uint64_t state() const { return state_; }
    uint64_t increment() const { return inc_; }
    void restore(uint64_t state, uint64_t increment) {
        state_ = state;
        inc_ = increment | 1u;
    }

    bool operator==(const Rng&) const = default;

  private:
    uint64_t state_ = 0;
    uint64_t inc_ = 1;
};

}  // namespace zarvo
