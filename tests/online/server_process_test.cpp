// The `zarvo` program itself in its room-server role: start-up lines and errors, and one
// whole duel against the real process at its real 60 ticks a second.
#include "server_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>

namespace {

using namespace zarvo;
using namespace zarvo::testing;

// Without "--server" the program is the game client; its duel test mode needs a room code
// of 6 to 64 characters of UTF-8 and a port that is a port, and says what is wrong at once
// instead of waiting for a room.
TEST(ServerProcess, AClientTestWithoutAUsableRoomCodeOrPortFailsAtOnce) {
    // SDL's offscreen and dummy drivers let the game client start without a display or sound
    // device, and the two Mesa overrides make its software OpenGL report version 3.3.
    const std::map<std::string, std::string> offscreen = {{"SDL_VIDEODRIVER", "offscreen"},
                                                          {"SDL_AUDIODRIVER", "dummy"},
                                                          {"MESA_GL_VERSION_OVERRIDE", "3.3"},
                                                          {"MESA_GLSL_VERSION_OVERRIDE", "330"}};
    struct Case {
        const char* code;  // null: unset
        const char* port;  // null: unset
        const char* line;
    };
    // 65 characters, one over the limit. It is a named string because the table below keeps its
    // c_str() pointer, which must stay valid through the loop.
    const std::string long_code(65, 'x');
    // The rows with a faulty code leave the port unset, and the port rows use a code that passes,
    // so each run has one thing to complain about. "70o0" holds a letter o: digits at the front
    // don't make it a port.
    const Case cases[] = {
        {nullptr, nullptr, "Zarvo FC: --client-test necesita ZARVO_CODE con al menos seis caracteres.\n"},
        {"abc", nullptr, "Zarvo FC: --client-test necesita ZARVO_CODE con al menos seis caracteres.\n"},
        {"sala-\xff\xfe-uno", nullptr, "Zarvo FC: --client-test: ZARVO_CODE no es texto UTF-8 válido.\n"},
        {long_code.c_str(), nullptr, "Zarvo FC: --client-test: ZARVO_CODE tiene más de 64 caracteres.\n"},
        {"sala-buena", "70o0", "Zarvo FC: --client-test: ZARVO_PORT no es un puerto UDP: 70o0\n"},
        {"sala-buena", "0", "Zarvo FC: --client-test: ZARVO_PORT no es un puerto UDP: 0\n"},
    };
    for (const Case& c : cases) {
        // A fresh copy per row, so a code or port set for one row can't reach the next.
        auto env = offscreen;
        // Moves the per-user data folder to a temporary path, away from the data of whoever runs
        // the tests.
        env["XDG_DATA_HOME"] = temp_folder("zarvo_client_data").string();
        // Leaving the name out of the map is enough to unset it: Process clears the ZARVO_
        // variables in the child before it applies this map, so a value in the test runner's own
        // environment doesn't get through.
        if (c.code) env["ZARVO_CODE"] = c.code;
        if (c.port) env["ZARVO_PORT"] = c.port;
        Process p({"--client-test", "--test"}, env);
        // The game's start-up under a sanitizer on a loaded machine: a guard, not a time.
        EXPECT_EQ(p.wait_exit(60000), 1) << c.line;
        // Read after the exit, when the error file can no longer grow, so one look is enough and
        // no polling is needed.
        EXPECT_NE(p.err().find(c.line), std::string::npos) << p.err();
        EXPECT_EQ(p.out().find("ZARVO_CONNECTED"), std::string::npos);
    }
}

TEST(ServerProcess, BadPortsAndDtlsSetUpsExitWithStatusOne) {
    struct Case {
        std::map<std::string, std::string> env;
        std::string error;
    };
    // A port that was free a moment ago, for the rows about codes and certificates: with a bad
    // port there, the port error could hide the one under test.
    const std::string port = std::to_string(free_port());
    const Case cases[] = {
        {{{"ZARVO_PORT", "abc"}}, "No fue posible abrir UDP abc"},
        {{{"ZARVO_PORT", "0"}}, "No fue posible abrir UDP 0"},
        {{{"ZARVO_PORT", "65536"}}, "No fue posible abrir UDP 65536"},
        {{{"ZARVO_PORT", "-5"}}, "No fue posible abrir UDP -5"},
        {{{"ZARVO_PORT", port}, {"ZARVO_CODE", std::string(65, 'c')}},
         "ZARVO_CODE tiene más de 64 caracteres"},
        {{{"ZARVO_PORT", port}, {"ZARVO_CODE", "sala-\xff-uno"}}, "ZARVO_CODE no es texto UTF-8 válido"},
        {{{"ZARVO_PORT", port},
          {"ZARVO_TLS_CERT", "/nonexistent/cert.pem"},
          {"ZARVO_TLS_KEY", "/nonexistent/k"}},
         "No se pudo habilitar DTLS"},
    };
    for (const Case& c : cases) {
        Process p({"--server", "--test"}, c.env);
        // Status 1 is the program's own refusal. wait_exit gives −1 for a server still running
        // after 5 s or killed by a signal, and 127 would mean that exec failed.
        EXPECT_EQ(p.wait_exit(), 1) << c.error;
        // The added newline makes the message end its line, so "UDP 0" can't be satisfied by a
        // longer port that starts with 0.
        EXPECT_NE(p.err().find(c.error + "\n"), std::string::npos) << p.err();
        EXPECT_EQ(p.out().find("Sala lista"), std::string::npos);
    }
    // A port already taken.
    TestServer holder({{"ZARVO_CODE", "holder-code"}});
    // The holder sits in the test's own process and is destroyed after p, so the port stays taken
    // for the whole run of the child.
    Process p({"--server", "--test"}, {{"ZARVO_PORT", std::to_string(holder.port)}});
    EXPECT_EQ(p.wait_exit(), 1);
    EXPECT_NE(p.err().find("No fue posible abrir UDP " + std::to_string(holder.port)), std::string::npos);
}

TEST(ServerProcess, ShortCodesAreReplacedByAPrintedOne) {
    int port = 0;
    // Five characters are too few for the server, which then makes up a code and goes on, where
    // the client test mode above exits with status 1.
    for (const char* code : {"abcde", ""}) {
        const auto p = start_server({{"ZARVO_CODE", code}}, port);
        ASSERT_TRUE(p);
        // Kept in a named string because the match results point into it. The ready line is
        // already out when start_server returns, so the start-up lines can be read at once.
        const std::string out = p->out();
        std::smatch m;
        ASSERT_TRUE(
            std::regex_search(out, m, std::regex("Zarvo FC · Código temporal de sala: ([0-9a-f]+)\n")));
        EXPECT_EQ(m[1].length(), 10);
        EXPECT_LT(out.find("Código temporal"), out.find("Modo LAN"));
        // stop() returns what SIGTERM led to, even if it had to go on to SIGKILL, so 0 means that
        // the server ended by itself when asked.
        EXPECT_EQ(p->stop(), 0);
    }
    // Eight characters are enough: the code is used as given, and neither it nor a made-up one may
    // show in the output.
    const auto p = start_server({{"ZARVO_CODE", "secreto7"}}, port);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->out().find("secreto7"), std::string::npos);
    EXPECT_EQ(p->out().find("Código temporal"), std::string::npos);
}

TEST(ServerProcess, StopsCleanlyOnSignalsAndWritesNothingForTheUser) {
    const auto home = temp_folder("zarvo_proc_home");
    // A new server for each signal. HOME and the data folder point into the temporary folder,
    // where a stray file would be seen; the results folder lies beside them and is not checked.
    for (const int sig : {SIGTERM, SIGINT}) {
        int port = 0;
        const auto p = start_server({{"ZARVO_CODE", "senal-code"},
                                     {"ZARVO_RESULTS", (home / "results").string()},
                                     {"XDG_DATA_HOME", (home / "data").string()},
                                     {"HOME", (home / "home").string()}},
                                    port);
        ASSERT_TRUE(p);
        // Some ticks of the room before the stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // A process killed by the signal would give −1 here, so 0 shows that the server handled
        // the signal and exited normally.
        EXPECT_EQ(p->signal(sig), 0) << sig << p->err();
        // With an error code the iterator doesn't throw on a folder that doesn't exist but equals
        // the end iterator, so a folder that was not created counts as empty.
        std::error_code ec;
        for (const char* folder : {"data", "home"})
            EXPECT_TRUE(std::filesystem::recursive_directory_iterator(home / folder, ec) ==
                        std::filesystem::recursive_directory_iterator())
                << folder;
    }
    std::filesystem::remove_all(home);
}

TEST(ServerProcess, TwoClientsPlayAWholeDuelAgainstTheProgram) {
    int port = 0;
    // The test doesn't create "made/here" itself. The result file can be read at the end only if
    // the program makes the missing folders.
    const auto results = temp_folder("zarvo_proc_results") / "made" / "here";
    const auto started = start_server(
        {{"ZARVO_CODE", "partido-real"}, {"ZARVO_TEST_SECONDS", "1"}, {"ZARVO_RESULTS", results.string()}},
        port);
    // start_server gives null after five failed attempts, so this must stop the test before the
    // pointer is followed.
    ASSERT_TRUE(started);
    Process& server = *started;
    TestPlayer a(port), b(port);
    // The two players push in opposite directions along x, and these commands stay the same for
    // the whole duel.
    a.cmd.move = {1, 0};
    b.cmd.move = {-1, 0};
    a.client.join("127.0.0.1", "partido-real");
    b.client.join("127.0.0.1", "partido-real");
    // Real time: one tick each 1/60 s, at most 45 s.
    bool done = false;
    for (int i = 0; i < 60 * 45 && !done; ++i) {
        a.tick();
        b.tick();
        // Both players must show the result at the same check; the one that gets there first keeps
        // ticking until the other has it too.
        done = a.shell.screen_now == "result" && b.shell.screen_now == "result";
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
    }
    ASSERT_TRUE(done) << server.out();
    // The seats are 0 and 1, so a sum of 1 means one each, whichever client was seated first. Two
    // players in seat 0 would give 0.
    EXPECT_EQ(a.shell.seat + b.shell.seat, 1);
    EXPECT_EQ(a.shell.mirror.score, b.shell.mirror.score);
    // The clients can reach their result screen before the server's line is in its output file, so
    // the test polls for it before matching.
    ASSERT_TRUE(server.wait_for("ZARVO_FINAL "));
    std::smatch m;
    const std::string out = server.out();
    ASSERT_TRUE(std::regex_search(out, m, std::regex("ZARVO_FINAL ([0-9a-f]{24}) \\[(\\d+), (\\d+)\\]\n")));
    EXPECT_EQ(std::stoi(m[2]), a.shell.mirror.score[0]);
    EXPECT_EQ(std::stoi(m[3]), a.shell.mirror.score[1]);
    // About 15 packets a second reached each player over the duel.
    EXPECT_GT(a.applied, 15 * 12);
    // The file is named after the id just printed. There is no further wait, so the test counts on
    // the file being complete once the line is out. If it is missing, slurp gives an empty text
    // and the parser throws.
    const auto j = nlohmann::json::parse(slurp(results / (std::string(m[1]) + ".json")));
    EXPECT_EQ(j["id"], std::string(m[1]));
    EXPECT_EQ(j["score"][1], a.shell.mirror.score[1]);
    EXPECT_EQ(server.stop(), 0);
    // Two steps up from "made/here" lead back to the temporary folder, so the whole tree goes.
    std::filesystem::remove_all(results.parent_path().parent_path());
}

}  // namespace
