#pragma once
// The career file's byte format: one Value in a small tagged binary encoding.
//
// Layout, little-endian:
//   0  4 bytes  magic "ZFCS"
//   4  u16      format version (1)
//   6  u16      reserved, 0
//   8  u32      payload length in bytes
//  12  u32      CRC-32 (IEEE 802.3) of the payload
//  16  payload  one value
// A value is a tag byte followed by its body:
//   0 null | 1 false | 2 true | 3 integer: i64 | 4 real: f64 bits as u64
//   5 text: u32 byte length, bytes | 6 array: u32 count, values
//   7 dictionary: u32 count, then per entry a key (tag 3 or 5 with its body) and a value
// Decoding is bounded: the payload is at most MAX_PAYLOAD bytes, nesting at most MAX_DEPTH,
// at most MAX_NODES values in all, and no count or length is believed beyond the bytes that remain.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "club/value.h"

namespace zarvo {

struct SaveFile {
    static constexpr char MAGIC[4] = {'Z', 'F', 'C', 'S'};
    static constexpr uint16_t VERSION = 1;
    static constexpr size_t HEADER = 16;
    static constexpr size_t MAX_PAYLOAD = 1u << 20;
    static constexpr int MAX_DEPTH = 24;
    static constexpr size_t MAX_NODES = 100000;

    // The whole file for one value: header and payload.
    static std::string encode(const Value& value);
    // The value of a whole file, or nothing when anything about it is wrong.
    static std::optional<Value> decode(std::string_view bytes);
    static uint32_t crc32(std::string_view bytes);
};

}  // namespace zarvo
