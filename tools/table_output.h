#pragma once
// The end of every data-table generator: the generated text goes to the file named on
// the command line, or to standard output without one. Exit status 0 on success.
#include <fstream>
#include <iostream>
#include <string>

namespace zarvo::tools {

inline int write_table(const char* tool, int argc, char** argv, const std::string& text) {
    if (argc < 2) {
        std::cout << text;
        return std::cout.good() ? 0 : 1;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) {
        std::cerr << tool << ": cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}

}  // namespace zarvo::tools
