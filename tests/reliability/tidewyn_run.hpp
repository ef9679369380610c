#pragma once
// Runs the real `tidewyn` executable as a player's machine would: its own
// process, stdout and stderr into one log, optionally with a file-size limit
// (a full disk; the log comes through a pipe, so it is not limited), extra
// environment, or a stop signal sent once a line shows in its log. Waits for it to end (killing it after a
// time limit: a run that hangs fails its test instead of the suite).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tw_test {

namespace fs = std::filesystem;

struct Launch {
    std::vector<std::string> args;  // after the executable
    std::vector<std::string> env;   // NAME=VALUE added
    long fileSizeLimit = 0;         // bytes; 0: none
    int signal = 0;                 // sent once `signalAfter` is in the log
    std::string signalAfter = "host: running scene Main_Screen";
    std::chrono::seconds timeLimit{240};
    bool verbose = true;  // --verbose first (off when `exe` only starts the game, as xvfb-run)
};

struct RunResult {
    int exitCode = -1;  // 128 + N when ended by signal N
    std::string log;
    bool timedOut = false;
    size_t count(const std::string& needle) const {
        size_t n = 0;
        for (size_t at = log.find(needle); at != std::string::npos; at = log.find(needle, at + needle.size()))
            ++n;
        return n;
    }
    // The log's last `bytes` (all of it when shorter), to show with a failure.
    std::string tail(size_t bytes = 6000) const {
        return log.size() > bytes ? log.substr(log.size() - bytes) : log;
    }
};

inline std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void writeAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline RunResult runExecutable(const std::string& exe, const Launch& launch) {
    RunResult result;
    // The cases read the run's whole log, the host's info lines included.
    std::vector<std::string> argv = {exe};
    if (launch.verbose) argv.push_back("--verbose");
    argv.insert(argv.end(), launch.args.begin(), launch.args.end());
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t pid = fork();
    if (pid == 0) {
        // A group of its own: a run that hangs is killed with all it started
        // (xvfb-run's display and the game under it).
        setpgid(0, 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        for (const std::string& e : launch.env) putenv(const_cast<char*>(e.c_str()));
        if (launch.fileSizeLimit > 0) {
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{rlim_t(launch.fileSizeLimit), rlim_t(launch.fileSizeLimit)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> cargv;
        for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    close(out[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    const auto drain = [&] {
        char buf[65536];
        ssize_t n;
        while ((n = read(out[0], buf, sizeof buf)) > 0) result.log.append(buf, size_t(n));
    };
    const auto start = std::chrono::steady_clock::now();
    bool signalled = launch.signal == 0;
    int status = 0;
    while (true) {
        drain();
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) break;
        if (!signalled && result.log.find(launch.signalAfter) != std::string::npos) {
            kill(pid, launch.signal);
            signalled = true;
        }
        if (std::chrono::steady_clock::now() - start > launch.timeLimit) {
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            result.timedOut = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drain();
    close(out[0]);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace tw_test
