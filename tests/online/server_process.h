#pragma once
// The `zarvo` program started as a room server in its own process, its output in files.
#include "duel_harness.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>

namespace zarvo::testing {

inline std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// One run of the program with its own environment, its output in files.
class Process {
  public:
    Process(std::vector<std::string> args, const std::map<std::string, std::string>& env)
        : dir_(temp_folder("zarvo_proc_" + std::to_string(++count_))) {
        std::filesystem::create_directories(dir_);
        const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const char* k : {"ZARVO_PORT", "ZARVO_CODE", "ZARVO_TLS_CERT", "ZARVO_TLS_KEY",
                                  "ZARVO_TEST_SECONDS", "ZARVO_RESULTS"})
                ::unsetenv(k);
            for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
            std::freopen(out.c_str(), "w", stdout);
            std::freopen(err.c_str(), "w", stderr);
            std::vector<char*> argv;
            static std::string exe = ZARVO_EXE;
            argv.push_back(exe.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Process() {
        stop();
        std::filesystem::remove_all(dir_);
    }
    std::string out() const { return slurp(dir_ / "out"); }
    std::string err() const { return slurp(dir_ / "err"); }
    // Waits up to `ms` for the output to hold `text`.
    bool wait_for(const std::string& text, int ms = 5000) const {
        for (int i = 0; i < ms / 10; ++i) {
            if (out().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    // Waits up to `ms` for the program to end by itself; its exit status, or −1.
    int wait_exit(int ms = 5000) {
        for (int i = 0; i < ms / 10 && pid_ > 0; ++i) {
            int st = 0;
            if (::waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status_;
    }
    // Asks a running server to stop with `sig`; its exit status (−1 when killed by it).
    int signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
        return wait_exit(5000);
    }
    // Stops the program: SIGTERM, then SIGKILL when it doesn't end within 5 s.
    int stop() {
        const int status = signal(SIGTERM);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            wait_exit(5000);
        }
        return status;
    }
    pid_t pid() const { return pid_; }
    // CPU time the process has used so far, in seconds (all its threads).
    double cpu_seconds() const {
        // User and system time of the whole process: fields 14 and 15 of its stat line,
        // counted after the command name's closing parenthesis.
        const std::string stat = slurp("/proc/" + std::to_string(pid_) + "/stat");
        const size_t close = stat.rfind(')');
        if (close == std::string::npos) return 0;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i)
            if (i >= 14) ticks += std::stod(field);
        return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }

  private:
    static inline int count_ = 0;
    std::filesystem::path dir_;
    pid_t pid_ = -1;
    int status_ = -1;
};

inline int free_port() {
    // A port the in-process server could open is free for the program right after.
    TestServer probe({{"ZARVO_CODE", "probe-code"}});
    const int p = probe.port;
    return p;
}

// The program serving on a free port, once its ready line is out. Another test may take
// the port between the probe and the start, so a start that finds it busy tries another.
inline std::unique_ptr<Process> start_server(std::map<std::string, std::string> env, int& port,
                                             std::vector<std::string> args = {"--server", "--test"}) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        port = free_port();
        env["ZARVO_PORT"] = std::to_string(port);
        auto p = std::make_unique<Process>(args, env);
        for (int i = 0; i < 500; ++i) {
            if (p->out().find("Sala lista UDP " + std::to_string(port) + "\n") != std::string::npos) return p;
            if (p->wait_exit(10) >= 0) break;
        }
    }
    return nullptr;
}

}  // namespace zarvo::testing
