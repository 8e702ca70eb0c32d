// How the server reads its environment values, and which addresses a client joins
// without DTLS.
#include "online/network.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

using namespace zarvo::online;

TEST(ServerSettings, PortIsAWholeNumberFrom1To65535) {
    // The whole text must be digits: a leading space, a sign, a trailing letter or a decimal part
    // refuses it. 65536 would wrap to 0 in 16 bits, and the twenty-digit number is too big even
    // for 64 bits, so both show that the range is checked before narrowing.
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
    // There are three outcomes. A finite number from 1 up is taken as it is, a finite one below 1
    // is raised to 1 (0.25 and −4 both give 1.0), and the rest give no value. NaN compares false
    // with any number, so a lower limit alone would not catch it, and 1e400 is beyond the range of
    // a double.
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
    // Null is what an environment lookup gives for a variable that is not set.
    EXPECT_EQ(parse_half_seconds(nullptr), std::nullopt);
}

// A room code is used as it stands or not at all: one that is not UTF-8 or longer than
// the 64 characters a client can send stops the server with a line, before any port opens.
TEST(ServerSettings, ARoomCodeThatNoClientCouldSendIsRefused) {
    // The second row has 65 characters in 66 bytes, as ñ takes two. The last row is a whole ñ
    // followed by the first byte of another, a sequence cut off in the middle.
    const std::pair<std::string, std::string> cases[] = {
        {std::string(65, 'a'), "ZARVO_CODE tiene más de 64 caracteres\n"},
        {std::string(64, 'a') + "ñ", "ZARVO_CODE tiene más de 64 caracteres\n"},
        {"sala-\xff-uno", "ZARVO_CODE no es texto UTF-8 válido\n"},
        {"\xc3\xb1\xc3", "ZARVO_CODE no es texto UTF-8 válido\n"},
    };
    for (const auto& [code, line] : cases) {
        // The port is a good one, so the code is the only value left to refuse.
        std::map<std::string, std::string> env = {{"ZARVO_CODE", code}, {"ZARVO_PORT", "7000"}};
        std::ostringstream out, err;
        ServeOptions o;
        o.loopback_only = true;
        // Stands in for getenv: null for a missing name, otherwise a pointer into the map, which
        // stays valid as long as that entry isn't changed.
        o.env = [&](const char* k) -> const char* {
            auto it = env.find(k);
            return it == env.end() ? nullptr : it->second.c_str();
        };
        o.out = &out;
        o.err = &err;
        Network n;
        // serve returns here instead of running a room, so a code accepted by mistake could leave
        // the test waiting in this call.
        EXPECT_EQ(n.serve(o), 1) << code;
        EXPECT_EQ(err.str(), line) << code;
        EXPECT_EQ(out.str(), "") << code;  // no generated code in its place
        // The refusal comes before a room exists.
        EXPECT_FALSE(n.room);
    }
}

TEST(ServerSettings, ResultsGoToThePerUserDataFolder) {
    std::map<std::string, std::string> env = {{"HOME", "/home/ana"}};
    // Captures the map by reference, so the entry added below is seen by the second call.
    auto get = [&](const char* k) -> const char* {
        auto it = env.find(k);
        return it == env.end() ? nullptr : it->second.c_str();
    };
    EXPECT_EQ(default_results_dir(get), "/home/ana/.local/share/Zarvo/ZarvoFC");
    // HOME is still set, so this also shows that XDG_DATA_HOME wins over it.
    env["XDG_DATA_HOME"] = "/datos";
    EXPECT_EQ(default_results_dir(get), "/datos/Zarvo/ZarvoFC");
}

TEST(ClientSettings, PrivateAddressesJoinWithoutDtls) {
    for (const char* a : {"192.168.1.20", "10.0.0.5", "172.16.0.1", "172.31.255.1", "127.0.0.1", "localhost"})
        EXPECT_TRUE(private_address(a)) << a;
    for (const char* a : {"172.15.0.1", "172.32.0.1", "127.0.0.2", "example.org", "10.0.0", "192.169.0.1",
                          "LOCALHOST", "010.0.0.1x", ""})
        EXPECT_FALSE(private_address(a)) << a;
}

}  // namespace
