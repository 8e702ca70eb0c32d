// The real program, run as a player would run it, from a place of its own: the scripted
// demonstration (a friendly, then a drill, two scenes) with a damaged packaged file or
// without a per-user data folder. Each fault gives one clear console line for the whole
// run, the game plays to its end, and nothing is written outside the data folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every file under a folder, folders left out.
std::vector<std::string> files_in(const fs::path& dir) {
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_directory()) found.push_back(it->path().string());
    return found;
}

// One installation of the game in a fresh temporary folder: the program, hard-linked (the
// game finds its packaged files beside its own file, so a symbolic link would lead it back
// to the build folder) or copied where a link can't be made; every packaged file linked one
// by one, so that a test can take one away or damage it; and an empty folder to start from.
struct Install {
    fs::path root, game, here;

    Install() {
        std::string pattern = (fs::temp_directory_path() / "zarvo_install_XXXXXX").string();
        if (!::mkdtemp(pattern.data())) return;
        root = pattern;
        game = root / "game";
        here = root / "here";
        fs::create_directories(here);
        fs::create_directories(game);
        const fs::path exe(ZARVO_EXE);
        std::error_code ec;
        fs::create_hard_link(exe, game / "zarvo", ec);
        if (ec) fs::copy_file(exe, game / "zarvo", ec);
        const fs::path packed = exe.parent_path();
        for (const char* top : {"assets", "audio", "data", "icon.png", "icon.svg"}) {
            const fs::path from = packed / top;
            if (fs::is_regular_file(from)) fs::create_symlink(from, game / top, ec);
            if (!fs::is_directory(from)) continue;
            fs::create_directories(game / top);
            for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
                const fs::path to = game / top / fs::relative(it->path(), from);
                if (it->is_directory())
                    fs::create_directories(to);
                else
                    fs::create_symlink(it->path(), to, ec);
            }
        }
    }
    ~Install() {
        std::error_code ec;
        if (!root.empty()) fs::remove_all(root, ec);
    }
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;

    bool ok() const { return fs::exists(game / "zarvo") && fs::exists(game / "assets/footballer.glb"); }
    void remove(const std::string& packaged) const { fs::remove(game / packaged); }
    // The packaged file with `extra` appended, a real file in place of the link.
    void damage(const std::string& packaged, const std::string& extra) const {
        const std::string text = slurp(game / packaged);
        fs::remove(game / packaged);
        std::ofstream(game / packaged, std::ios::binary) << text << extra;
    }
};

struct Outcome {
    bool ended = false;  // by itself, before the deadline
    int status = -1;
    std::vector<std::string> lines;  // standard output and error

    size_t count(const std::string& text) const {
        return size_t(std::count_if(lines.begin(), lines.end(),
                                    [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    std::string all() const {
        std::string s;
        for (const std::string& l : lines) s += l + "\n";
        return s;
    }
};

// Runs the program from the installation's empty folder with the environment changed as
// given (a value of nullopt unsets the variable), offscreen and with OpenAL's null device.
Outcome run(const Install& install, const std::vector<std::string>& args,
            const std::map<std::string, std::optional<std::string>>& env) {
    const fs::path out = install.root / "out", err = install.root / "err";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const std::map<std::string, std::optional<std::string>> common = {
            {"SDL_VIDEODRIVER", "offscreen"}, {"MESA_GL_VERSION_OVERRIDE", "3.3"},
            {"MESA_GLSL_VERSION_OVERRIDE", "330"}, {"ALSOFT_DRIVERS", "null"},
            {"ASAN_OPTIONS", "detect_leaks=0"}};
        for (const auto* set : {&common, &env})
            for (const auto& [k, v] : *set) v ? ::setenv(k.c_str(), v->c_str(), 1) : ::unsetenv(k.c_str());
        if (::chdir(install.here.c_str()) != 0) ::_exit(126);
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) ::_exit(126);
        std::string exe = (install.game / "zarvo").string();
        std::vector<char*> argv{exe.data()};
        std::vector<std::string> own = args;
        for (std::string& a : own) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(exe.c_str(), argv.data());
        ::_exit(127);
    }
    Outcome o;
    // A guard against a hang only: the demonstration takes about 17 s, several times that
    // in the sanitizer build on a loaded machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(600);
    int st = 0;
    while (pid > 0) {
        if (::waitpid(pid, &st, WNOHANG) == pid) {
            o.ended = true;
            o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const fs::path& p : {out, err}) {
        std::istringstream text(slurp(p));
        for (std::string line; std::getline(text, line);) o.lines.push_back(line);
    }
    return o;
}

// No more console lines than the faults account for (a flood of them is what this guards).
constexpr size_t FEW = 4;

// A figure shader that doesn't compile and a scene shader that is missing, in a run with
// neither HOME nor XDG_DATA_HOME: one line each, the compiler's log with the file's name
// for the first, and the demonstration plays to its end writing nothing anywhere.
TEST(GameProcess, ABrokenAndAMissingShaderAndNoDataFolderGiveOneLineEach) {
    Install install;
    ASSERT_TRUE(install.ok());
    install.damage("assets/shaders/kit.glsl", "\nthis is not glsl;\n");
    install.remove("assets/shaders/turf.glsl");
    const Outcome o = run(install, {"--clip"}, {{"HOME", std::nullopt}, {"XDG_DATA_HOME", std::nullopt}});
    std::cout << "the run's console:\n" << o.all();
    ASSERT_TRUE(o.ended) << "the demonstration did not end";
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(o.count("kit.glsl"), 1u) << o.all();
    EXPECT_EQ(o.count((install.game / "assets/shaders/kit.glsl").string() + " failed to compile: "), 1u) << o.all();
    EXPECT_EQ(o.count("error"), 1u) << "the compiler's log\n" << o.all();
    EXPECT_EQ(o.count("turf.glsl"), 1u) << o.all();
    EXPECT_EQ(o.count("no per-user data folder"), 1u) << o.all();
    EXPECT_LE(o.lines.size(), FEW) << o.all();
    EXPECT_TRUE(files_in(install.here).empty()) << "written where the game was started";
}

// The footballer model taken away, and an XDG_DATA_HOME in which no folder can be made (a
// file stands where it should go): one line for the model, one for the data folder, and
// nothing written in the start folder, under HOME or beside XDG_DATA_HOME.
TEST(GameProcess, AMissingPlayerModelAndAFolderThatCanNotBeMadeGiveOneLineEach) {
    Install install;
    ASSERT_TRUE(install.ok());
    install.remove("assets/footballer.glb");
    const fs::path home = install.root / "home", data = install.root / "data";
    fs::create_directories(home);
    fs::create_directories(data);
    std::ofstream(data / "blocked") << "a file where the data folder would go";
    const Outcome o = run(install, {"--clip"}, {{"HOME", home.string()}, {"XDG_DATA_HOME", (data / "blocked").string()}});
    std::cout << "the run's console:\n" << o.all();
    ASSERT_TRUE(o.ended) << "the demonstration did not end";
    EXPECT_EQ(o.status, 0) << o.all();
    EXPECT_EQ(o.count("footballer.glb"), 1u) << o.all();
    EXPECT_EQ(o.count("no per-user data folder"), 1u) << o.all();
    EXPECT_LE(o.lines.size(), FEW) << o.all();
    EXPECT_TRUE(files_in(install.here).empty()) << "written where the game was started";
    EXPECT_TRUE(files_in(home).empty()) << "written under HOME";
    EXPECT_EQ(files_in(data).size(), 1u) << "written beside XDG_DATA_HOME";
}

}  // namespace
