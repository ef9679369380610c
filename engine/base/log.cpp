/*
 * Formats printf-style messages into a line and hands it to whichever Log the installed source
 * returns, a process-wide fallback until one is set. Log::write then sends the line up to three
 * ways: to the terminal if its level reaches the echo level, to the file if one is open, and to a
 * bounded list in memory, which contains() and count() search. The file stays open until
 * closeFile(), which openFile(), the destructor and the run's byte limit also call.
 */
#include "engine/base/log.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

namespace {

// Built on first use, so a line logged while other files' globals are still being set up finds a
// ready Log.
Log& fallbackLog() {
    static Log log;
    return log;
}

LogSource g_source = &fallbackLog;
std::FILE* g_terminal = nullptr;

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            break;
    }
    return "warning";
}

void writeFormatted(LogLevel level, const char* fmt, va_list ap) {
    char buf[1024];
    // Cuts a longer message to 1023 characters plus the terminating zero.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    std::string line(buf);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    currentLog().write(line, level);
}

}  // namespace

void setLogTerminal(std::FILE* terminal) {
    g_terminal = terminal;
}

void setLogSource(LogSource source) {
    g_source = source ? source : &fallbackLog;
}

Log& currentLog() {
    return g_source();
}

Log::~Log() {
    closeFile();
}

bool Log::openFile(const std::string& path, const std::string& header, std::string* why) {
    closeFile();
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return fail("a symbolic link");
        if (!S_ISREG(st.st_mode)) return fail("not a regular file");
        if (size_t(st.st_size) > kMaxFileBytes) ::rename(path.c_str(), (path + ".old").c_str());
    }
    // Non-blocking: a FIFO under the log's name must not hold the game up.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd < 0) return fail(errno == ELOOP ? "a symbolic link" : std::strerror(errno));
    // Asked again of the opened descriptor, as the path may have come to name something else since
    // lstat.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    // From here file_ owns fd, and fclose closes both.
    file_ = ::fdopen(fd, "a");
    if (!file_) {
        ::close(fd);
        return fail(std::strerror(errno));
    }
    fileBytes_ = 0;
    if (!header.empty()) {
        std::fprintf(file_, "%s\n", header.c_str());
        std::fflush(file_);
    }
    return true;
}

void Log::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::write(const std::string& line, LogLevel level) {
    if (echo_ && level >= echoLevel_) {
        std::FILE* to = g_terminal ? g_terminal : stderr;
        std::fprintf(to, "%s\n", line.c_str());
        if (to != stderr) std::fflush(to);
    }
    if (file_) {
        // The 9 bytes are the level padded to 7, a space and the newline: a 20-character line
        // counts as 29.
        if (fileBytes_ + line.size() + 9 > kMaxRunBytes) {
            std::fprintf(file_, "warning log: this run wrote %zu MB; its further lines are left out\n",
                         kMaxRunBytes >> 20);
            // With file_ null, later lines skip the file, while echo and memory go on.
            closeFile();
        } else {
            const int n = std::fprintf(file_, "%-7s %s\n", levelName(level), line.c_str());
            fileBytes_ += n > 0 ? size_t(n) : 0;
            // A crash or a kill must not lose what led to it.
            std::fflush(file_);
        }
    }
    lines_.push_back(line);
    if (lines_.size() > kKeep) lines_.pop_front();
}

bool Log::contains(const std::string& needle) const {
    return count(needle) > 0;
}

size_t Log::count(const std::string& needle) const {
    size_t n = 0;
    // Counts lines, not occurrences: a line holding the needle twice adds one, and lines already
    // dropped from memory add none.
    for (const auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

void log(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    writeFormatted(LogLevel::Warning, fmt, ap);
    va_end(ap);
}

void logInfo(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    writeFormatted(LogLevel::Info, fmt, ap);
    va_end(ap);
}

void logDebug(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    writeFormatted(LogLevel::Debug, fmt, ap);
    va_end(ap);
}

}  // namespace engine
