/*
 * Turns a tree of values into one checked block of bytes and back. Encoding writes the tree depth
 * first as tagged values, then puts a 16-byte header with length and checksum in front. Decoding
 * tests the header and the checksum before a bounded reader rebuilds the tree, and it gives either
 * the whole value or nothing. The writing and reading halves must change together, since both
 * spell out the same layout by hand.
 */
#include "club/save_file.h"

#include <array>
#include <cstring>

namespace zarvo {
namespace {

// These numbers are written to the file, so renumbering one makes existing saves unreadable or
// misread. A boolean has no body: its tag is its value.
enum Tag : uint8_t { NUL = 0, FALSE = 1, TRUE = 2, INT = 3, REAL = 4, TEXT = 5, ARRAY = 6, DICT = 7 };

// Builds the table for the reflected CRC-32 at compile time, one entry for each value of a byte,
// so the checksum takes one lookup per byte instead of eight shifts.
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> CRC_TABLE = make_crc_table();

// Integers go out low byte first whatever the machine's own order: 0x0102 is written as 02 01.
void put_u16(std::string& out, uint16_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>(v >> 8);
}
void put_u32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}
void put_u64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The length counts bytes, not characters, and there is no terminator, so text may hold zero
// bytes.
void put_text(std::string& out, const std::string& s) {
    put_u32(out, static_cast<uint32_t>(s.size()));
    out += s;
}

void put_value(std::string& out, const Value& v) {
    if (v.is_null()) {
        out += static_cast<char>(NUL);
    } else if (v.is_bool()) {
        out += static_cast<char>(v.as_bool() ? TRUE : FALSE);
    } else if (v.is_int()) {
        out += static_cast<char>(INT);
        // The cast keeps the two's complement bits, so -1 is written as eight FF bytes and reads
        // back as -1.
        put_u64(out, static_cast<uint64_t>(v.as_int()));
    } else if (v.is_real()) {
        out += static_cast<char>(REAL);
        uint64_t bits;
        const double d = v.as_real();
        // Copying the bits instead of printing digits brings a real back exactly, negative zero
        // included.
        std::memcpy(&bits, &d, sizeof bits);
        put_u64(out, bits);
    } else if (v.is_text()) {
        out += static_cast<char>(TEXT);
        put_text(out, v.as_text());
    } else if (v.is_array()) {
        out += static_cast<char>(ARRAY);
        put_u32(out, static_cast<uint32_t>(v.as_array().size()));
        for (const Value& item : v.as_array()) put_value(out, item);
    } else {
        out += static_cast<char>(DICT);
        put_u32(out, static_cast<uint32_t>(v.as_dict().size()));
        for (const auto& [key, item] : v.as_dict()) {
            // A key carries its own tag, so the integer 7 and the text "7" remain different keys.
            if (const int64_t* i = std::get_if<int64_t>(&key)) {
                out += static_cast<char>(INT);
                put_u64(out, static_cast<uint64_t>(*i));
            } else {
                out += static_cast<char>(TEXT);
                put_text(out, std::get<std::string>(key));
            }
            put_value(out, item);
        }
    }
}

// Reads from a payload that has already passed its length and checksum tests.
class Reader {
  public:
    // Keeps only a view: the bytes must outlive the reader, while the values it builds own their
    // text.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    bool done() const { return pos_ == bytes_.size(); }

    // Reads one value and, for arrays and dictionaries, calls itself for the contents. The root
    // has depth 0, and the node count runs over the whole payload, so wide trees are limited as
    // well as deep ones. On failure `out` is untouched, but the position may have moved, so the
    // reader can't be used again.
    bool value(Value& out, int depth) {
        if (depth > SaveFile::MAX_DEPTH || ++nodes_ > SaveFile::MAX_NODES) return false;
        uint8_t tag;
        if (!u8(tag)) return false;
        switch (tag) {
            case NUL:
                out = Value();
                return true;
            case FALSE:
            case TRUE:
                out = Value(tag == TRUE);
                return true;
            case INT: {
                uint64_t v;
                if (!u64(v)) return false;
                out = Value(static_cast<int64_t>(v));
                return true;
            }
            case REAL: {
                uint64_t bits;
                if (!u64(bits)) return false;
                double d;
                std::memcpy(&d, &bits, sizeof d);
                out = Value(d);
                return true;
            }
            case TEXT: {
                std::string s;
                if (!text(s)) return false;
                out = Value(std::move(s));
                return true;
            }
            case ARRAY: {
                uint32_t count;
                // Every element takes at least one byte.
                if (!u32(count) || count > remaining()) return false;
                Array items;
                for (uint32_t i = 0; i < count; ++i) {
                    Value item;
                    if (!value(item, depth + 1)) return false;
                    items.push_back(std::move(item));
                }
                out = Value(std::move(items));
                return true;
            }
            case DICT: {
                uint32_t count;
                // Every entry takes at least a key tag, a key body and a value tag.
                if (!u32(count) || count > remaining() / 3) return false;
                Dict dict;
                for (uint32_t i = 0; i < count; ++i) {
                    uint8_t key_tag;
                    if (!u8(key_tag)) return false;
                    DictKey key;
                    if (key_tag == INT) {
                        uint64_t k;
                        if (!u64(k)) return false;
                        key = static_cast<int64_t>(k);
                    } else if (key_tag == TEXT) {
                        std::string k;
                        if (!text(k)) return false;
                        key = std::move(k);
                    } else {
                        return false;
                    }
                    Value item;
                    if (!value(item, depth + 1)) return false;
                    // A key written twice is a damaged file, not a choice between values.
                    if (!dict.emplace(std::move(key), std::move(item)).second) return false;
                }
                out = Value(std::move(dict));
                return true;
            }
            default:
                return false;
        }
    }

  private:
    // The position never passes the end, so this can't wrap. Sizes are compared with it rather
    // than added to the position, which keeps a huge stored length from overflowing.
    size_t remaining() const { return bytes_.size() - pos_; }

    bool u8(uint8_t& v) {
        if (remaining() < 1) return false;
        v = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    // Each byte goes through uint8_t first, because a signed char of 0x80 or more would smear ones
    // over the higher bits. The bytes 2C 01 00 00 give 300.
    bool u32(uint32_t& v) {
        if (remaining() < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        return true;
    }
    bool u64(uint64_t& v) {
        if (remaining() < 8) return false;
        v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 8;
        return true;
    }
    bool text(std::string& s) {
        uint32_t length;
        // The length is read first, so remaining() already excludes its four bytes. An oversized
        // length is refused before any text is allocated.
        if (!u32(length) || length > remaining()) return false;
        s.assign(bytes_.substr(pos_, length));
        pos_ += length;
        return true;
    }

    std::string_view bytes_;
    size_t pos_ = 0;
    size_t nodes_ = 0;
};

// Does no bounds check: the caller must know that four bytes exist at `at`.
uint32_t read_u32(std::string_view b, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

}  // namespace

// The start value and the final inversion are those of the common CRC-32; empty input gives 0.
uint32_t SaveFile::crc32(std::string_view bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes) c = CRC_TABLE[(c ^ static_cast<uint8_t>(ch)) & 0xffu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string SaveFile::encode(const Value& value) {
    // The payload is built first because the header in front of it needs its size and checksum.
    std::string payload;
    put_value(payload, value);
    std::string out(MAGIC, sizeof MAGIC);
    put_u16(out, VERSION);
    // Two zero bytes that decode insists on, so writing anything else here makes the save
    // unreadable.
    put_u16(out, 0);
    put_u32(out, static_cast<uint32_t>(payload.size()));
    put_u32(out, crc32(payload));
    out += payload;
    return out;
}

// An empty optional means refused bytes; a stored null comes back as an optional holding a null
// value.
std::optional<Value> SaveFile::decode(std::string_view bytes) {
    if (bytes.size() < HEADER || std::memcmp(bytes.data(), MAGIC, sizeof MAGIC) != 0) return std::nullopt;
    const uint16_t version =
        static_cast<uint16_t>(static_cast<uint8_t>(bytes[4]) | (static_cast<uint8_t>(bytes[5]) << 8));
    if (version != VERSION || bytes[6] != 0 || bytes[7] != 0) return std::nullopt;
    const uint32_t length = read_u32(bytes, 8);
    // The size test above keeps the subtraction from wrapping. Equality refuses both cut and
    // extended files: a lone integer has a 9-byte payload, so the file must be exactly 25 bytes.
    if (length > MAX_PAYLOAD || length != bytes.size() - HEADER) return std::nullopt;
    const std::string_view payload = bytes.substr(HEADER);
    if (crc32(payload) != read_u32(bytes, 12)) return std::nullopt;
    Reader reader(payload);
    Value out;
    // Bytes left over after the root value also make the file invalid, even when the checksum
    // matches.
    if (!reader.value(out, 0) || !reader.done()) return std::nullopt;
    return out;
}

}  // namespace zarvo
