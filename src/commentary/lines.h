#pragma once
// The commentary line bank: every key the narrator can be asked for, with the Spanish
// lines spoken under it. Line i of key k is the clip audio/<k><i>.ogg; the clip tool
// speaks this same table at build time, so captions and recordings never drift apart.
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

struct BankEntry {
    std::string key;
    std::vector<std::string> lines;  // never empty; the index is the line index
};

// In bank order.
extern const std::vector<BankEntry> BANK;

// The lines of a key, or null when the bank has no such key.
const std::vector<std::string>* bank_lines(std::string_view key);

}  // namespace zarvo
