#pragma once
// The output of a data-table generator, run as a program, and the committed file it
// should match; the tests of each table compare the two.
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace zarvo::testing {

// What `command` prints, or nothing when it can't run or fails.
inline std::optional<std::string> program_output(const char* command) {
    FILE* pipe = popen(command, "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    if (pclose(pipe) != 0) return std::nullopt;
    return out;
}

inline std::string file_bytes(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

}  // namespace zarvo::testing
