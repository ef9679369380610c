#include "engine/host/third_party_lines.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/base/log.hpp"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define TW_SANITIZER_REPORTS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
#include <sanitizer/common_interface_defs.h>
#define TW_SANITIZER_REPORTS 1
#endif
#endif

namespace engine {

namespace {

// The process has one stderr: its capture is process-wide too.
struct Capture {
    std::mutex lock;
    std::deque<std::string> waiting;
    size_t overflow = 0;
    int terminal = -1;  // the stderr the process was started with
    int readEnd = -1;
    std::FILE* terminalFile = nullptr;
    std::thread reader;
    bool running = false;
    std::string ownPrefix;
    // Limits, on the engine's thread only.
    std::string last;
    size_t repeats = 0;
    size_t logged = 0;
    bool cutOff = false;
};

Capture& capture() {
    static Capture c;
    return c;
}

void readLines(int fd) {
    std::string pending;
    char buf[4096];
    while (true) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buf, size_t(n));
        for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1))
            ThirdPartyLines::note(pending.substr(0, end));
        // A library that never ends its line still gets logged, in pieces.
        if (pending.size() > 1000) {
            ThirdPartyLines::note(pending);
            pending.clear();
        }
    }
    if (!pending.empty()) ThirdPartyLines::note(pending);
}

}  // namespace

bool ThirdPartyLines::start(const std::string& ownPrefix) {
    Capture& c = capture();
    if (c.running) return true;
    int fds[2];
    if (::pipe(fds) != 0) return false;
    std::fflush(stderr);
    const int terminal = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (terminal < 0 || ::dup2(fds[1], 2) < 0) {
        if (terminal >= 0) ::close(terminal);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    c.terminal = terminal;
    c.readEnd = fds[0];
    c.ownPrefix = ownPrefix;
    c.terminalFile = ::fdopen(::fcntl(terminal, F_DUPFD_CLOEXEC, 3), "w");
    if (c.terminalFile) setLogTerminal(c.terminalFile);
#ifdef TW_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(terminal)));
#endif
    c.reader = std::thread(readLines, c.readEnd);
    c.running = true;
    return true;
}

void ThirdPartyLines::stop() {
    Capture& c = capture();
    if (!c.running) return;
    std::fflush(stderr);
    // The pipe's last writer goes: the reader sees its end.
    ::dup2(c.terminal, 2);
    c.reader.join();
    ::close(c.readEnd);
    setLogTerminal(nullptr);
    if (c.terminalFile) std::fclose(c.terminalFile);
    c.terminalFile = nullptr;
#ifdef TW_SANITIZER_REPORTS
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<intptr_t>(2)));
#endif
    ::close(c.terminal);
    c.running = false;
    // What came after the session's last look, unless the run is over its limit.
    std::lock_guard<std::mutex> hold(c.lock);
    if (!c.cutOff)
        for (const std::string& line : c.waiting) std::fprintf(stderr, "%s\n", line.c_str());
    c.waiting.clear();
}

bool ThirdPartyLines::running() {
    return capture().running;
}

void ThirdPartyLines::note(const std::string& line) {
    Capture& c = capture();
    // The program's own lines for the terminal ("NAME: screenshot saved as
    // ...") go on to it as they were.
    if (!c.ownPrefix.empty() && line.rfind(c.ownPrefix, 0) == 0 && c.terminalFile) {
        std::fprintf(c.terminalFile, "%s\n", line.c_str());
        std::fflush(c.terminalFile);
        return;
    }
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.waiting.size() >= kMaxWaiting) {
        ++c.overflow;
        return;
    }
    c.waiting.push_back(line);
}

void ThirdPartyLines::takeInto(Log& log, bool last) {
    Capture& c = capture();
    std::deque<std::string> lines;
    size_t overflow = 0;
    {
        std::lock_guard<std::mutex> hold(c.lock);
        lines.swap(c.waiting);
        overflow = c.overflow;
        c.overflow = 0;
    }
    // Every line logged counts toward the run's limit, the counts of repeats too.
    const auto emit = [&](const std::string& text) {
        if (c.cutOff) return;
        if (c.logged == kMaxLines) {
            log.write("library: " + std::to_string(kMaxLines) +
                      " lines of the libraries logged this run; the rest are left out");
            c.cutOff = true;
            return;
        }
        ++c.logged;
        log.write("library: " + text);
    };
    const auto flushRepeats = [&] {
        if (c.repeats > 0) emit("(the line before, " + std::to_string(c.repeats) + " more times)");
        c.repeats = 0;
    };
    for (const std::string& line : lines) {
        if (line == c.last) {
            ++c.repeats;
            continue;
        }
        flushRepeats();
        c.last = line;
        emit(line);
    }
    // A repeat still going is counted on into the next frames.
    if (last) flushRepeats();
    if (overflow > 0) emit("(" + std::to_string(overflow) + " lines more in one frame, left out)");
}

}  // namespace engine
