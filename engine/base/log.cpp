#include "engine/base/log.hpp"

#include <cstdio>

namespace engine {

namespace {

Log& fallbackLog() {
    static Log log;
    return log;
}

LogSource g_source = &fallbackLog;

}  // namespace

void setLogSource(LogSource source) {
    g_source = source ? source : &fallbackLog;
}

Log& currentLog() {
    return g_source();
}

void Log::write(const std::string& line) {
    if (echo_) std::fprintf(stderr, "%s\n", line.c_str());
    lines_.push_back(line);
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
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string line(buf);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    currentLog().write(line);
}

}  // namespace engine
