/*
 * Formats printf-style messages and hands them to whichever Log the source function returns, a
 * local fallback until one is set. log(), logInfo() and logDebug() differ just in level. write()
 * then filters stderr by level, but gives an open file and the lines in memory everything.
 */
#include "engine/base/log.hpp"

namespace engine {

namespace {

Log& fallbackLog() {
    static Log log;
    return log;
}

// Set from a constant, so it is ready before start-up code in other files calls setLogSource() and
// cannot overwrite what that installed.
LogSource g_source = &fallbackLog;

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
    // Longer messages are cut to 1023 characters, as vsnprintf keeps room for the final zero.
    char buf[1024];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    std::string line(buf);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    currentLog().write(line, level);
}

}  // namespace

void setLogSource(LogSource source) {
    g_source = source ? source : &fallbackLog;
}

Log& currentLog() {
    return g_source();
}

Log::~Log() {
    closeFile();
}

bool Log::openFile(const std::string& path) {
    closeFile();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void Log::closeFile() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void Log::write(const std::string& line, LogLevel level) {
    if (echo_ && level >= echoLevel_) std::fprintf(stderr, "%s\n", line.c_str());
    if (file_) {
        std::fprintf(file_, "%-7s %s\n", levelName(level), line.c_str());
        // A crash or a kill must not lose what led to it.
        std::fflush(file_);
    }
    lines_.push_back(line);
    // Past kKeep lines the oldest goes, so contains() and count() search the latest 4096 at most.
    if (lines_.size() > kKeep) lines_.pop_front();
}

bool Log::contains(const std::string& needle) const {
    return count(needle) > 0;
}

size_t Log::count(const std::string& needle) const {
    size_t n = 0;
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
