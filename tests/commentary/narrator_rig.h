#pragma once
// A packaged folder for the narrator's tests: the build's bank clips, and a small name
// file of our own with a roster table pointing into it.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio_rig.h"

namespace zarvo::testing {

// Clips of 72-byte MP3 frames: any 100 bytes from the start decode.
inline const RosterNameEntry FIXTURE_ROWS[] = {
    {1001, {"UNO", {{{"Uno", 0, 1000}, {}}}, 1}},
    {1002, {"DOS", {{{"Dos", 0, 1000}, {"Dos otra vez", 0, 600}}}, 2}},
    {1003, {"TRES", {{{"Tres", 0, 99}, {}}}, 1}},
    {1004, {"CUATRO", {{{"Cuatro", 0, 100}, {}}}, 1}},
    {1005, {"CINCO", {{{"Cinco", -5, 200}, {}}}, 1}},
    {1006, {"SEIS", {{{"Seis", 900, 200}, {}}}, 1}},
};
inline const RosterNames FIXTURE_NAMES{FIXTURE_ROWS};

// A packed folder whose audio/ links the build's clips and holds the fixture names.bin.
// Made afresh once per process: a folder left by an earlier run under a reused pid may
// link clips of a build that is gone.
inline std::string fixture_packed_dir() {
    namespace fs = std::filesystem;
    static const std::string made = [] {
        const fs::path root = fs::path(::testing::TempDir()) / ("zarvo_narrator_pack_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "audio");
        for (const auto& e : fs::directory_iterator(fs::path(ZARVO_PACKED_DIR) / "audio")) {
            if (e.path().extension() == ".ogg") fs::create_symlink(e.path(), root / "audio" / e.path().filename());
        }
        std::ifstream in(std::string(ZARVO_AUDIO_FIXTURES) + "/tiny.mp3", std::ios::binary);
        std::string bytes(std::istreambuf_iterator<char>(in), {});
        bytes.resize(1000);  // exactly the table's 1000 bytes
        std::ofstream(root / "audio/names.bin", std::ios::binary) << bytes;
        return root.string();
    }();
    return made;
}

inline AudioSetup fixture_setup() {
    AudioSetup s{packed_files(fixture_packed_dir())};
    s.names = &FIXTURE_NAMES;
    return s;
}

}  // namespace zarvo::testing
