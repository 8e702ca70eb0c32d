/*
 * Checks that SaveFile gives back the value it was given and refuses damaged or malformed files. A
 * file is a header, with the payload's length and checksum as little-endian words at bytes 8 and
 * 12, followed by one value coded as a tag byte and its data. sample supplies mixed types for the
 * round trip and the damage test. wrap and u32 build payloads by hand under a correct checksum, so
 * a refusal has to come from reading the payload itself.
 */
#include "club/save_file.h"

#include <gtest/gtest.h>

#include <climits>

namespace zarvo {
namespace {

Value sample() {
    Dict inner;
    // Key 7 holds an integer 1 and key -3 a real 1.0, so a format that loses the type of a number
    // is caught.
    inner[int64_t{7}] = Value(int64_t{1});
    inner[int64_t{-3}] = Value(1.0);
    inner["texto"] = Value("Atlético Río ñ €");
    Array list = {Value(),     Value(true), Value(false),   Value(INT64_MIN), Value(INT64_MAX),
                  Value(-0.5), Value(""),   Value(Array{}), Value(Dict{})};
    Dict root;
    root["v"] = Value(1);
    root["list"] = Value(std::move(list));
    root["inner"] = Value(std::move(inner));
    return Value(std::move(root));
}

// A file around a hand-made payload, with a correct header and checksum.
std::string wrap(const std::string& payload) {
    // Encoding a value supplies the leading header bytes; resize drops its payload, and length and
    // checksum are then written over. A payload of 258 bytes gives 02 01 00 00 at byte 8.
    std::string out = SaveFile::encode(Value());
    out.resize(SaveFile::HEADER);
    const uint32_t length = static_cast<uint32_t>(payload.size());
    const uint32_t crc = SaveFile::crc32(payload);
    for (int i = 0; i < 4; ++i) out[8 + i] = static_cast<char>((length >> (8 * i)) & 0xff);
    for (int i = 0; i < 4; ++i) out[12 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
    return out + payload;
}

std::string u32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

TEST(SaveFile, RoundTripKeepsEveryType) {
    const Value v = sample();
    const std::optional<Value> back = SaveFile::decode(SaveFile::encode(v));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, v);
    const Value* inner = back->find("inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(inner->find(int64_t{7}), nullptr);
    EXPECT_TRUE(inner->find(int64_t{7})->is_int());
    EXPECT_TRUE(inner->find(int64_t{-3})->is_real());
    EXPECT_EQ(inner->find("7"), nullptr);  // integer keys are not text keys
    // Equality tells the two number types apart; without that, the comparison of the whole tree
    // above would miss an integer read back as a real.
    EXPECT_NE(Value(1), Value(1.0));
}

TEST(SaveFile, Crc32) {
    EXPECT_EQ(SaveFile::crc32("123456789"), 0xCBF43926u);
}

TEST(SaveFile, EveryTruncationAndEveryFlippedByteIsRejected) {
    const std::string file = SaveFile::encode(sample());
    for (size_t n = 0; n < file.size(); ++n) EXPECT_FALSE(SaveFile::decode(file.substr(0, n))) << n;
    for (size_t i = 0; i < file.size(); ++i) {
        std::string bad = file;
        bad[i] = static_cast<char>(bad[i] ^ 0x20);
        EXPECT_FALSE(SaveFile::decode(bad)) << i;
    }
    EXPECT_FALSE(SaveFile::decode(file + "x"));
}

TEST(SaveFile, HostilePayloadsWithAValidChecksum) {
    std::string deep;
    // Builds MAX_DEPTH + 2 arrays, each holding the next, around a single 0x00 value.
    for (int i = 0; i <= SaveFile::MAX_DEPTH + 1; ++i) deep += '\x06' + u32(1);
    deep += '\x00';
    std::string many;  // more values than any career holds
    // The count matches the bytes that follow, so this array does not run past the end of the
    // payload.
    many += '\x06' + u32(SaveFile::MAX_NODES + 1);
    many += std::string(SaveFile::MAX_NODES + 1, '\x00');
    const struct {
        const char* what;
        std::string payload;
    } cases[] = {
        {"huge array count", '\x06' + u32(0xFFFFFFFFu)},
        {"array count past the end", '\x06' + u32(3) + '\x00'},
        {"huge dictionary count", '\x07' + u32(0x7FFFFFFFu)},
        {"huge text length", '\x05' + u32(0xFFFFFFF0u) + "abc"},
        {"text length past the end", '\x05' + u32(4) + "abc"},
        {"short integer", std::string("\x03\x01\x02", 3)},
        {"unknown tag", "\x09"},
        {"real as a key", '\x07' + u32(1) + '\x04' + std::string(8, '\0') + '\x00'},
        {"repeated key", '\x07' + u32(2) + '\x05' + u32(1) + "a" + '\x00' + '\x05' + u32(1) + "a" + '\x01'},
        {"two values", std::string("\x00\x00", 2)},
        {"empty payload", ""},
        {"too deep", deep},
        {"too many values", many},
    };
    for (const auto& c : cases) EXPECT_FALSE(SaveFile::decode(wrap(c.payload))) << c.what;
    // The wrapper itself makes good files.
    EXPECT_TRUE(SaveFile::decode(wrap('\x06' + u32(2) + '\x01' + '\x02')));

    // The text is exactly MAX_PAYLOAD long; its tag and count make the payload 5 bytes longer.
    std::string big = wrap('\x05' + u32(SaveFile::MAX_PAYLOAD) + std::string(SaveFile::MAX_PAYLOAD, 'a'));
    EXPECT_FALSE(SaveFile::decode(big)) << "payload over the limit";
    std::string wrong_version = SaveFile::encode(Value(1));
    // The checksum covers the payload alone, so this change leaves it valid.
    wrong_version[4] = 2;
    EXPECT_FALSE(SaveFile::decode(wrong_version));
}

}  // namespace
}  // namespace zarvo
