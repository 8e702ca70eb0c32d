// Runs the decoder's fuzz target over a bounded number of mutations of valid messages
// (flipped, replaced, inserted and removed bytes, cut and doubled tails), drawn from the
// game's own generator with a fixed seed, so every run checks the same inputs.
#include "base/random.h"
#include "online/calls.h"

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace zarvo::online;

std::vector<Bytes> seeds() {
    StatePacket p;
    p.players.assign(DUEL_PLAYERS * PLAYER_BYTES, 0x3c);
    p.banner = "¡GOL!   1  –  0";
    p.falls = {{3, 1.0, 1, -1}};
    p.save0 = SaveWire{};
    p.booking = BookingWire{};
    Direction d;
    d.move = {0.5, 0.5};
    return {encode_identify({"código-1", std::string(48, 'a')}),
            encode_accepted(std::string(48, 'b')),
            encode_decline("La sala está ocupada"),
            encode_commence(1),
            encode_direction(d),
            encode_order({"shoot", 0.5, {1, 0}}),
            encode_state(CallId::SYNC_STATE, 40, p),
            encode_state(CallId::FINAL_STATE, 44, p)};
}

Bytes mutate(const Bytes& in, zarvo::Rng& rng) {
    Bytes b = in;
    const int edits = static_cast<int>(rng.randi_range(1, 4));
    for (int e = 0; e < edits; ++e) {
        const size_t at =
            b.empty() ? 0 : static_cast<size_t>(rng.randi_range(0, static_cast<int64_t>(b.size()) - 1));
        switch (rng.randi_range(0, 5)) {
            case 0:
                if (!b.empty()) b[at] ^= static_cast<uint8_t>(1u << rng.randi_range(0, 7));
                break;
            case 1:
                if (!b.empty()) b[at] = static_cast<uint8_t>(rng.randi_range(0, 255));
                break;
            case 2:
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at),
                         static_cast<uint8_t>(rng.randi_range(0, 255)));
                break;
            case 3:
                if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at));
                break;
            case 4:
                b.resize(at);
                break;
            default: {
                const Bytes tail(b.begin() + static_cast<std::ptrdiff_t>(at), b.end());
                b.insert(b.end(), tail.begin(), tail.end());
                break;
            }
        }
    }
    return b;
}

TEST(FuzzCalls, BoundedMutationsNeverFault) {
    zarvo::Rng rng(20260101);
    const auto base = seeds();
    for (const Bytes& s : base) {
        ASSERT_TRUE(decode(s).valid);
        LLVMFuzzerTestOneInput(s.data(), s.size());
    }
    int valid = 0;
    for (int i = 0; i < 300000; ++i) {
        const Bytes b = mutate(base[static_cast<size_t>(i) % base.size()], rng);
        LLVMFuzzerTestOneInput(b.data(), b.size());
        valid += decode(b).valid;
    }
    // Some mutations still make sense (a changed number, a changed letter): the run
    // reaches past the first checks.
    EXPECT_GT(valid, 100);
}

}  // namespace
