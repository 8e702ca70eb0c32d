// Fuzz target for the remote-call decoder. Every input must decode without a fault; a
// valid message must survive a second trip through the encoder unchanged, and a valid
// state packet must apply to a duel mirror (or be refused) without touching anything out
// of range. Built for libFuzzer under clang; under CTest a bounded mutation driver
// (fuzz_calls_driver.cpp) runs the same function.
#include "online/calls.h"
#include "online/snapshot.h"

#include <cstdint>
#include <cstdlib>

namespace {

zarvo::Match& mirror() {
    static zarvo::Match m = [] {
        zarvo::Match x;
        x.setup(11, 180, 2, false, 0, true, 1);
        return x;
    }();
    return m;
}

zarvo::online::Bytes reencode(const zarvo::online::Message& m) {
    using namespace zarvo::online;
    switch (*m.call) {
        case CallId::IDENTIFY:
            return encode_identify(m.identify);
        case CallId::ACCEPTED:
            return encode_accepted(m.text);
        case CallId::DECLINE:
            return encode_decline(m.text);
        case CallId::COMMENCE:
            return encode_commence(m.seat);
        case CallId::DIRECTION:
            return encode_direction(m.direction);
        case CallId::ORDER:
            return encode_order(m.order);
        case CallId::SYNC_STATE:
        case CallId::FINAL_STATE:
            return encode_state(*m.call, m.frame, m.state);
    }
    return {};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace zarvo::online;
    const Message m = decode(data, size);
    if (!m.valid) return 0;
    // Valid bytes are canonical: encoding the decoded message gives them back.
    const Bytes again = reencode(m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) std::abort();
    if (m.call == CallId::SYNC_STATE || m.call == CallId::FINAL_STATE) {
        zarvo::Match copy = mirror();
        apply_state(m.state, copy);
    }
    return 0;
}
