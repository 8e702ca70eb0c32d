/*
 * Turns remote calls and state packets into bytes and back. Each encoder builds a Writer, which
 * starts with the call id, appends the fields in order and hands over its buffer with take(). The
 * decoder checks the id itself and gives the rest to a Reader whose failure flag stays set, so
 * fields are read without checks in between and a single test at the end judges the message.
 * Nothing in the bytes names a field, so write_packet and read_packet, like write_save and
 * read_save, must change together: same order, same types, same cut-off counts.
 */
#include "online/calls.h"

#include <cmath>
#include <cstring>

namespace zarvo::online {
namespace {

class Writer {
  public:
    // Clearing a vector keeps its capacity, so a buffer handed in by encode_state is refilled
    // without a new allocation once it has grown large enough.
    explicit Writer(CallId id, Bytes storage = {}) : out_(std::move(storage)) {
        out_.clear();
        out_.push_back(static_cast<uint8_t>(id));
    }
    void u8(uint8_t v) { out_.push_back(v); }
    // Shifting out bytes, low one first, gives the same result on every host: 0x1234 goes out as
    // 34 12.
    void u16(uint16_t v) {
        out_.push_back(static_cast<uint8_t>(v));
        out_.push_back(static_cast<uint8_t>(v >> 8));
    }
    // The unsigned copy keeps the two's complement bits, so -2 goes out as fe ff ff ff and
    // Reader::i32 casts it back.
    void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void i64(int64_t v) {
        const auto u = static_cast<uint64_t>(v);
        for (int i = 0; i < 8; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Narrowing to binary32 loses precision: 0.1 arrives as about 0.100000001. The value must be
    // finite and within float range, because Reader::real fails the whole message otherwise.
    void real(double v) {
        const float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    void boolean(bool v) { out_.push_back(v ? 1 : 0); }
    void vec2(const WireVec2& v) {
        real(v.x);
        real(v.y);
    }
    // Texts and byte strings longer than their field are cut; the server only sends its
    // own texts, so this never happens in play.
    void text(const std::string& s, size_t max_chars) {
        // A valid text within its field (every one the server sends) goes as it is.
        if (utf8_length(s) <= max_chars) return bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
        // Invalid text lands here too, since utf8_length then returns the largest size_t, which
        // exceeds the limit. Dropping bytes one by one passes through broken endings: with 65
        // two-byte characters and a limit of 64, the first pop leaves half a character (still "too
        // long"), the second leaves 64 whole ones and the loop stops. The empty string counts 0,
        // so it ends at the latest there.
        std::string t = s;
        while (utf8_length(t) > max_chars) t.pop_back();
        while (!t.empty() && utf8_length(t) == static_cast<size_t>(-1)) t.pop_back();
        bytes(reinterpret_cast<const uint8_t*>(t.data()), t.size());
    }
    // The count field has 16 bits, so the data is cut to 65535 bytes first and count and content
    // still agree. Texts stay far below that: the largest limit, 128 characters, is at most 512
    // bytes.
    void bytes(const uint8_t* p, size_t n) {
        if (n > 0xffff) n = 0xffff;
        u16(static_cast<uint16_t>(n));
        out_.insert(out_.end(), p, p + n);
    }
    // Moves the buffer out, so it must be the last call on a Writer.
    Bytes take() { return std::move(out_); }

  private:
    Bytes out_;
};

// Reads fields from borrowed bytes, which must outlive it. After the first failure each read
// returns zero, false or empty and the position stops moving, so callers may read on and check
// once.
class Reader {
  public:
    Reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    // Leftover bytes count as an error as much as missing ones.
    bool at_end() const { return ok_ && at_ == n_; }
    void fail() { ok_ = false; }

    uint8_t u8() {
        if (!need(1)) return 0;
        return p_[at_++];
    }
    uint16_t u16() { return static_cast<uint16_t>(little_endian(2)); }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(little_endian(4))); }
    int64_t i64() { return static_cast<int64_t>(little_endian(8)); }
    double real() {
        const uint32_t u = static_cast<uint32_t>(little_endian(4));
        float f;
        std::memcpy(&f, &u, 4);
        // The bits may spell an infinity or a NaN; those fail here so they don't reach the
        // caller's arithmetic.
        if (!std::isfinite(f)) fail();
        return ok_ ? f : 0.0;
    }
    bool boolean() {
        const uint8_t b = u8();
        if (b > 1) fail();
        return b == 1;
    }
    WireVec2 vec2() {
        WireVec2 v;
        v.x = real();
        v.y = real();
        return v;
    }
    std::string text(size_t max_chars) {
        const uint16_t n = u16();
        // A UTF-8 character takes at most 4 bytes, so a limit of 16 characters allows 64 bytes.
        // This rejects an oversized count before anything is copied; the character count below
        // still decides, as 64 ASCII letters pass here but are 48 too many.
        if (n > max_chars * 4 || !need(n)) {
            fail();
            return {};
        }
        std::string s(reinterpret_cast<const char*>(p_ + at_), n);
        at_ += n;
        const size_t chars = utf8_length(s);
        if (chars == static_cast<size_t>(-1) || chars > max_chars) fail();
        return ok_ ? s : std::string();
    }
    std::vector<uint8_t> bytes(size_t max) {
        const uint16_t n = u16();
        if (n > max || !need(n)) {
            fail();
            return {};
        }
        std::vector<uint8_t> v(p_ + at_, p_ + at_ + n);
        at_ += n;
        return v;
    }

  private:
    // The next `k` bytes (at most 8) as a little-endian number; 0 past the end.
    uint64_t little_endian(size_t k) {
        if (!need(k)) return 0;
        uint64_t u = 0;
        for (size_t i = 0; i < k; ++i) u |= static_cast<uint64_t>(p_[at_ + i]) << (8 * i);
        at_ += k;
        return u;
    }
    bool need(size_t k) {
        // Compares with what is left instead of adding to the position: at_ never passes n_, so
        // the subtraction can't wrap. A failed Reader refuses even a size that would fit.
        if (!ok_ || n_ - at_ < k) {
            ok_ = false;
            return false;
        }
        return true;
    }

    const uint8_t* p_;
    size_t n_;
    size_t at_ = 0;
    bool ok_ = true;
};

// An empty save is the single byte 0; a present one is 29 bytes: the flag, six reals and an int.
void write_save(Writer& w, const std::optional<SaveWire>& s) {
    w.boolean(s.has_value());
    if (!s) return;
    w.real(s->t);
    w.real(s->prep);
    w.real(s->x);
    w.real(s->y);
    w.real(s->side);
    w.real(s->end);
    w.i32(s->result);
}

// If the bytes run out halfway, a record filled up with zeros still comes back; the Reader's flag
// is what marks the message as bad.
std::optional<SaveWire> read_save(Reader& r) {
    if (!r.boolean()) return std::nullopt;
    SaveWire s;
    s.t = r.real();
    s.prep = r.real();
    s.x = r.real();
    s.y = r.real();
    s.side = r.real();
    s.end = r.real();
    s.result = r.i32();
    return s;
}

void write_packet(Writer& w, const StatePacket& p) {
    // Clamps to the range read_packet accepts, so 10 is sent as 21 and 40 as 36. The clamped
    // number is both what is written and what steers the cut-offs below.
    const int count = p.positions < FIRST_OPTIONAL_POSITION ? FIRST_OPTIONAL_POSITION
                      : p.positions > STATE_POSITIONS       ? STATE_POSITIONS
                                                            : p.positions;
    w.u8(static_cast<uint8_t>(count));
    w.bytes(p.players.data(), p.players.size());
    w.vec2(p.ball);
    w.real(p.height);
    w.vec2(p.vel);
    w.i32(p.owner);
    w.i32(p.active[0]);
    w.i32(p.active[1]);
    w.real(p.seconds);
    w.i32(p.half);
    w.i32(p.score[0]);
    w.i32(p.score[1]);
    w.i32(p.pens[0]);
    w.i32(p.pens[1]);
    // Both rows are always sent, so no count precedes them.
    for (const auto& s : p.stats) {
        w.real(s.possession);
        w.i32(s.shots);
        w.i32(s.passes);
        w.i32(s.fouls);
        w.i32(s.cards);
    }
    w.real(p.freeze);
    w.text(p.banner, LABEL_CHARS);
    w.boolean(p.penalty);
    w.i32(p.pen_side);
    w.boolean(p.finished);
    w.real(p.duration);
    w.boolean(p.rainy);
    w.i32(p.sound_seq);
    w.text(p.sound_event, LABEL_CHARS);
    w.real(p.gait);
    // The receiver and both dive directions travel as one group from count 24 on; 21, 22 and 23
    // all end here, and read_packet stops at the same place.
    if (count < 24) return;
    w.i32(p.receiver);
    w.real(p.dive_dir0);
    w.real(p.dive_dir1);
    if (count < 25) return;
    w.i32(p.last);
    if (count < 26) return;
    w.i32(p.goal_team);
    if (count < 27) return;
    // The reader refuses more than 64 rows, so later ones are dropped here. The count byte and the
    // loop must use this same number, or every field after them would shift.
    const size_t falls = p.falls.size() < MAX_FALLS ? p.falls.size() : MAX_FALLS;
    w.u8(static_cast<uint8_t>(falls));
    for (size_t i = 0; i < falls; ++i) {
        w.i32(p.falls[i].index);
        w.real(p.falls[i].down);
        w.i32(p.falls[i].fall);
        w.real(p.falls[i].fall_side);
    }
    if (count < 28) return;
    write_save(w, p.save0);
    if (count < 29) return;
    write_save(w, p.save1);
    if (count < 30) return;
    w.boolean(p.penalty_flight);
    if (count < 31) return;
    w.boolean(p.shootout);
    if (count < 32) return;
    w.real(p.play_on);
    if (count < 33) return;
    w.i32(p.goal_ordinal);
    if (count < 34) return;
    w.boolean(p.booking.has_value());
    if (p.booking) {
        w.i32(p.booking->id);
        w.i32(p.booking->mode);
        w.i32(p.booking->gesture);
        w.real(p.booking->draw);
        w.real(p.booking->span);
        w.real(p.booking->length);
        w.boolean(p.booking->pen);
        w.boolean(p.booking->fake);
    }
    if (count < 35) return;
    w.real(p.interval_left);
    if (count < 36) return;
    w.text(p.restart_type, LABEL_CHARS);
}

// Positions 24 to 36 are grouped the way the counts arrive: a count that cuts a group
// (22, 23, 27 to 30) is read up to the end of what it carries, as it was written.
void read_packet(Reader& r, StatePacket& p) {
    const int count = r.u8();
    // Unlike the writer, nothing is clamped: 20 or 37 fails. So does a missing count byte, which
    // reads as 0.
    if (count < FIRST_OPTIONAL_POSITION || count > STATE_POSITIONS) return r.fail();
    p.positions = count;
    // At most 22 x 2 x 24 = 1056 bytes. The remainder test then refuses a partial row: 48 bytes
    // are two players, 50 are an error.
    p.players = r.bytes(DUEL_PLAYERS * 2 * PLAYER_BYTES);
    if (p.players.size() % PLAYER_BYTES != 0) r.fail();
    p.ball = r.vec2();
    p.height = r.real();
    p.vel = r.vec2();
    p.owner = r.i32();
    p.active[0] = r.i32();
    p.active[1] = r.i32();
    p.seconds = r.real();
    p.half = r.i32();
    p.score[0] = r.i32();
    p.score[1] = r.i32();
    p.pens[0] = r.i32();
    p.pens[1] = r.i32();
    for (auto& s : p.stats) {
        s.possession = r.real();
        s.shots = r.i32();
        s.passes = r.i32();
        s.fouls = r.i32();
        s.cards = r.i32();
    }
    p.freeze = r.real();
    p.banner = r.text(LABEL_CHARS);
    p.penalty = r.boolean();
    p.pen_side = r.i32();
    p.finished = r.boolean();
    p.duration = r.real();
    p.rainy = r.boolean();
    p.sound_seq = r.i32();
    p.sound_event = r.text(LABEL_CHARS);
    p.gait = r.real();
    if (count < 24) return;
    p.receiver = r.i32();
    p.dive_dir0 = r.real();
    p.dive_dir1 = r.real();
    if (count < 25) return;
    p.last = r.i32();
    if (count < 26) return;
    p.goal_team = r.i32();
    if (count < 27) return;
    const size_t falls = r.u8();
    if (falls > MAX_FALLS) return r.fail();
    // Testing ok() ends the loop at the first row that is cut short.
    for (size_t i = 0; i < falls && r.ok(); ++i) {
        FallWire f;
        f.index = r.i32();
        f.down = r.real();
        f.fall = r.i32();
        f.fall_side = r.real();
        // Rows are appended, so the packet must come in with no falls; decode passes a freshly
        // made one. That also gives positions the count leaves out their defaults.
        p.falls.push_back(f);
    }
    if (count < 28) return;
    p.save0 = read_save(r);
    if (count < 29) return;
    p.save1 = read_save(r);
    if (count < 30) return;
    p.penalty_flight = r.boolean();
    if (count < 31) return;
    p.shootout = r.boolean();
    if (count < 32) return;
    p.play_on = r.real();
    if (count < 33) return;
    p.goal_ordinal = r.i32();
    if (count < 34) return;
    // After a failure this reads false, so no booking is stored.
    if (r.boolean()) {
        BookingWire b;
        b.id = r.i32();
        b.mode = r.i32();
        b.gesture = r.i32();
        b.draw = r.real();
        b.span = r.real();
        b.length = r.real();
        b.pen = r.boolean();
        b.fake = r.boolean();
        p.booking = b;
    }
    if (count < 35) return;
    p.interval_left = r.real();
    if (count < 36) return;
    p.restart_type = r.text(LABEL_CHARS);
}

}  // namespace

// Walks the text one character at a time and returns size_t(-1) as soon as it isn't valid UTF-8.
// That value is larger than any limit, so a plain "greater than" test refuses bad text as well.
// Empty text gives 0. Example: c3 b1 has a two-byte lead with payload 3, and (3 << 6) | 0x31 is
// 0xf1, one character.
size_t utf8_length(const std::string& s) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<uint8_t>(s[i]);
        size_t len;
        uint32_t cp;
        if (c < 0x80) {
            len = 1;
            cp = c;
        } else if ((c & 0xe0) == 0xc0) {
            len = 2;
            cp = c & 0x1fu;
        } else if ((c & 0xf0) == 0xe0) {
            len = 3;
            cp = c & 0x0fu;
        } else if ((c & 0xf8) == 0xf0) {
            len = 4;
            cp = c & 0x07u;
        } else {
            // A continuation byte where a character should start, or a lead byte of 0xf8 and
            // above.
            return static_cast<size_t>(-1);
        }
        // Must precede the loop below, which reads up to len - 1 bytes ahead.
        if (i + len > s.size()) return static_cast<size_t>(-1);
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<uint8_t>(s[i + k]);
            if ((d & 0xc0) != 0x80) return static_cast<size_t>(-1);
            cp = (cp << 6) | (d & 0x3fu);
        }
        // Overlong forms, surrogates and values past Unicode are not text.
        static const uint32_t MIN_FOR_LEN[5] = {0, 0, 0x80, 0x800, 0x10000};
        // The table gives the smallest code point that needs each length: c0 af decodes to 0x2f,
        // which is below 0x80 and so should have been one byte.
        if (cp < MIN_FOR_LEN[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff))
            return static_cast<size_t>(-1);
        i += len;
        ++chars;
    }
    return chars;
}

// An empty token still takes its two count bytes, so both fields are there on a first entry as
// well.
Bytes encode_identify(const Identify& m) {
    Writer w(CallId::IDENTIFY);
    w.text(m.code, CODE_CHARS);
    w.text(m.token, TOKEN_CHARS);
    return w.take();
}

Bytes encode_accepted(const std::string& token) {
    Writer w(CallId::ACCEPTED);
    w.text(token, TOKEN_CHARS);
    return w.take();
}

Bytes encode_decline(const std::string& reason) {
    Writer w(CallId::DECLINE);
    w.text(reason, REASON_CHARS);
    return w.take();
}

// The seat must be 0 or 1; it isn't checked here, but decode refuses anything else.
Bytes encode_commence(int seat) {
    Writer w(CallId::COMMENCE);
    w.i32(seat);
    return w.take();
}

Bytes encode_direction(const Direction& m) {
    Writer w(CallId::DIRECTION);
    w.vec2(m.move);
    w.boolean(m.run);
    w.boolean(m.hold);
    w.boolean(m.press);
    w.boolean(m.keeper);
    return w.take();
}

Bytes encode_order(const Order& m) {
    Writer w(CallId::ORDER);
    w.text(m.key, KEY_CHARS);
    w.real(m.power);
    w.vec2(m.aim);
    return w.take();
}

Bytes encode_state(CallId call, int64_t frame, const StatePacket& packet) {
    Bytes out;
    encode_state(call, frame, packet, out);
    return out;
}

// The buffer moves into the Writer and back, which carries its capacity from one call to the next;
// its old content is replaced. The frame must not be negative, or decode rejects the message.
void encode_state(CallId call, int64_t frame, const StatePacket& packet, Bytes& out) {
    Writer w(call, std::move(out));
    w.i64(frame);
    write_packet(w, packet);
    out = w.take();
}

// Returns an invalid Message for empty input, before touching the data, and for an unknown id,
// which also leaves `call` empty. When a body is malformed, the fields may be partly filled, so
// callers must test `valid` before using them.
Message decode(const uint8_t* data, size_t size) {
    Message m;
    if (size == 0) return m;
    const uint8_t id = data[0];
    if (id < static_cast<uint8_t>(CallId::IDENTIFY) || id > static_cast<uint8_t>(CallId::FINAL_STATE))
        return m;
    // Set before the body is read, so the id survives a malformed body.
    m.call = static_cast<CallId>(id);
    Reader r(data + 1, size - 1);
    switch (*m.call) {
        case CallId::IDENTIFY:
            m.identify.code = r.text(CODE_CHARS);
            m.identify.token = r.text(TOKEN_CHARS);
            break;
        case CallId::ACCEPTED:
            m.text = r.text(TOKEN_CHARS);
            break;
        case CallId::DECLINE:
            m.text = r.text(REASON_CHARS);
            break;
        case CallId::COMMENCE:
            m.seat = r.i32();
            if (m.seat != 0 && m.seat != 1) r.fail();
            break;
        case CallId::DIRECTION:
            m.direction.move = r.vec2();
            m.direction.run = r.boolean();
            m.direction.hold = r.boolean();
            m.direction.press = r.boolean();
            m.direction.keeper = r.boolean();
            break;
        case CallId::ORDER:
            m.order.key = r.text(KEY_CHARS);
            m.order.power = r.real();
            m.order.aim = r.vec2();
            break;
        case CallId::SYNC_STATE:
        case CallId::FINAL_STATE:
            m.frame = r.i64();
            if (m.frame < 0) r.fail();
            read_packet(r, m.state);
            break;
    }
    // The one verdict on everything read above: no field failed and no byte is left over.
    m.valid = r.at_end();
    return m;
}

}  // namespace zarvo::online
