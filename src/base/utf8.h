#pragma once
// UTF-8 helpers for the game's Spanish texts.
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

// The code point at byte `i`, moving `i` past it; a malformed byte gives U+FFFD and
// moves by one. `i` must be below the text's size.
char32_t utf8_next(std::string_view text, size_t& i);
// Code points of a UTF-8 text; each malformed byte becomes U+FFFD.
std::u32string utf8_decode(std::string_view text);
void utf8_append(std::string& out, char32_t cp);
std::string utf8_encode(std::u32string_view cps);
// Number of code points.
size_t utf8_length(std::string_view text);
// The first `count` code points of the text.
std::string utf8_prefix(std::string_view text, size_t count);

// Upper case as Spanish writes it: a-z, the accented vowels, ñ, ü, ç and the rest of
// Latin-1 (ß and ÿ as their capitals "SS" and "Ÿ"); everything else unchanged.
std::string upper_es(std::string_view text);

}  // namespace zarvo
