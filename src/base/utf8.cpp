/*
 * Decodes and encodes UTF-8 one code point at a time, with the whole-text functions built as loops
 * over utf8_next and utf8_append. Counting, cutting and upper-casing go through UTF-32, so they
 * work on code points rather than bytes. Malformed input is replaced by U+FFFD on the way in and
 * is never reported as an error.
 */
#include "base/utf8.h"

namespace zarvo {

char32_t utf8_next(std::string_view s, size_t& i) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    const unsigned c = p[i];
    int len = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if (c < 0x80) {
        ++i;
        return c;
    } else if ((c & 0xE0) == 0xC0) {
        len = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4, cp = c & 0x07, min = 0x10000;
    } else {
        ++i;
        return 0xFFFD;
    }
    // Tested before the loop, so a sequence cut off by the end of the text reads nothing past it.
    // Example: ñ is C3 B1, which gives 0x03, then (0x03 << 6) | 0x31 = 0xF1.
    bool ok = i + size_t(len) <= n;
    for (int k = 1; ok && k < len; ++k) {
        const unsigned cc = p[i + size_t(k)];
        if ((cc & 0xC0) != 0x80) ok = false;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed too.
    if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        // Only the lead byte is skipped and the next ones are examined afresh: C0 80 gives two
        // U+FFFD, while C3 41 gives U+FFFD and then 'A'.
        ++i;
        return 0xFFFD;
    }
    i += size_t(len);
    return cp;
}

std::u32string utf8_decode(std::string_view s) {
    std::u32string out;
    // Each step consumes at least one byte, so the byte count bounds the number of code points.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) out.push_back(utf8_next(s, i));
    return out;
}

void utf8_append(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string utf8_encode(std::u32string_view cps) {
    std::string out;
    out.reserve(cps.size());
    for (char32_t c : cps) utf8_append(out, c);
    return out;
}

size_t utf8_length(std::string_view text) {
    return utf8_decode(text).size();
}

// Malformed bytes come back as U+FFFD, three bytes each, so the result can be longer in bytes than
// the text.
std::string utf8_prefix(std::string_view text, size_t count) {
    std::u32string cps = utf8_decode(text);
    if (cps.size() > count) cps.resize(count);
    return utf8_encode(cps);
}

std::string upper_es(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : utf8_decode(text)) {
        if (c >= 'a' && c <= 'z') {
            c -= 32;
        } else if (c == 0xDF) {  // ß
            out += "SS";
            continue;
        } else if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {  // à..þ except ÷
            // For example ñ, 0xF1, becomes Ñ, 0xD1. Without the exception ÷ (0xF7) would turn into
            // × (0xD7).
            c -= 32;
        } else if (c == 0xFF) {  // ÿ
            c = 0x178;
        }
        utf8_append(out, c);
    }
    return out;
}

}  // namespace zarvo
