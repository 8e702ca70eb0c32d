#pragma once
// IEEE 754 binary16 ("half precision") for the state packet's player block: 2 bytes a
// value, least significant byte first. Encoding rounds to nearest, ties to even; values
// beyond ±65504 become infinities and NaN stays NaN.
#include <cstdint>
#include <cstring>

namespace zarvo::online {

inline uint16_t half_from_float(float value) {
    uint32_t f;
    std::memcpy(&f, &value, 4);
    const uint32_t sign = (f >> 16) & 0x8000u;
    const uint32_t exp = (f >> 23) & 0xffu;
    uint32_t man = f & 0x7fffffu;
    if (exp == 0xffu) return static_cast<uint16_t>(sign | 0x7c00u | (man ? 0x200u : 0u));
    const int e = static_cast<int>(exp) - 127 + 15;
    if (e >= 31) return static_cast<uint16_t>(sign | 0x7c00u);
    if (e <= 0) {
        if (e < -10) return static_cast<uint16_t>(sign);
        man |= 0x800000u;
        const int shift = 14 - e;
        uint32_t h = man >> shift;
        const uint32_t rem = man & ((1u << shift) - 1u);
        const uint32_t halfway = 1u << (shift - 1);
        if (rem > halfway || (rem == halfway && (h & 1u))) ++h;
        return static_cast<uint16_t>(sign | h);
    }
    uint32_t h = (static_cast<uint32_t>(e) << 10) | (man >> 13);
    const uint32_t rem = man & 0x1fffu;
    if (rem > 0x1000u || (rem == 0x1000u && (h & 1u))) ++h;  // may carry into the exponent: fine
    return static_cast<uint16_t>(sign | h);
}

inline float half_to_float(uint16_t h) {
    const uint32_t sign = (static_cast<uint32_t>(h) & 0x8000u) << 16;
    const uint32_t exp = (h >> 10) & 0x1fu;
    uint32_t man = h & 0x3ffu;
    uint32_t f;
    if (exp == 0) {
        // Zero or subnormal: man × 2^-24, exact in binary32.
        const float v = static_cast<float>(man) * (1.0f / 16777216.0f);
        return sign ? -v : v;
    } else if (exp == 31) {
        f = sign | 0x7f800000u | (man << 13);
    } else {
        f = sign | ((exp + 127 - 15) << 23) | (man << 13);
    }
    float out;
    std::memcpy(&out, &f, 4);
    return out;
}

inline void put_half(uint8_t* at, double value) {
    const uint16_t h = half_from_float(static_cast<float>(value));
    at[0] = static_cast<uint8_t>(h & 0xff);
    at[1] = static_cast<uint8_t>(h >> 8);
}

inline double get_half(const uint8_t* at) {
    return half_to_float(static_cast<uint16_t>(at[0] | (at[1] << 8)));
}

}  // namespace zarvo::online
