// How the server reads its environment values, and which addresses a client joins
// without DTLS.
#include "online/network.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace zarvo::online;

TEST(ServerSettings, PortIsAWholeNumberFrom1To65535) {
    const std::pair<const char*, std::optional<uint16_t>> cases[] = {
        {"7000", 7000},          {"1", 1},
        {"65535", 65535},        {"0", std::nullopt},
        {"65536", std::nullopt}, {"", std::nullopt},
        {"-1", std::nullopt},    {"70a", std::nullopt},
        {" 7000", std::nullopt}, {"99999999999999999999", std::nullopt},
        {"7000.0", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_port(text), want) << text;
}

TEST(ServerSettings, HalfSecondsAreAtLeastOneAndOtherwiseTheMatchsOwn) {
    const std::pair<const char*, std::optional<double>> cases[] = {{"90", 90.0},
                                                                   {"2.5", 2.5},
                                                                   {"0", 1.0},
                                                                   {"-4", 1.0},
                                                                   {"0.25", 1.0},
                                                                   {"nan", std::nullopt},
                                                                   {"inf", std::nullopt},
                                                                   {"1e400", std::nullopt},
                                                                   {"", std::nullopt},
                                                                   {"abc", std::nullopt},
                                                                   {"12s", std::nullopt}};
    for (const auto& [text, want] : cases) EXPECT_EQ(parse_half_seconds(text), want) << text;
    EXPECT_EQ(parse_half_seconds(nullptr), std::nullopt);
}

TEST(ServerSettings, ResultsGoToThePerUserDataFolder) {
    std::map<std::string, std::string> env = {{"HOME", "/home/ana"}};
    auto get = [&](const char* k) -> const char* {
        auto it = env.find(k);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(default_results_dir(get), "/home/ana/.local/share/zarvo_fc");
    env["XDG_DATA_HOME"] = "/datos";
    EXPECT_EQ(default_results_dir(get), "/datos/zarvo_fc");
}

TEST(ClientSettings, PrivateAddressesJoinWithoutDtls) {
    for (const char* a : {"192.168.1.20", "10.0.0.5", "172.16.0.1", "172.31.255.1", "127.0.0.1", "localhost"})
        EXPECT_TRUE(private_address(a)) << a;
    for (const char* a : {"172.15.0.1", "172.32.0.1", "127.0.0.2", "example.org", "10.0.0", "192.169.0.1",
                          "LOCALHOST", "010.0.0.1x", ""})
        EXPECT_FALSE(private_address(a)) << a;
}

}  // namespace
