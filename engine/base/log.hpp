#pragma once
// The engine log: printf-style lines to stderr, also kept in memory (bounded)
// so that tests can read what was written.
#include <cstdarg>
#include <deque>
#include <string>

namespace engine {

class Log {
public:
    void write(const std::string& line);
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    size_t count(const std::string& needle) const;
    void clear() { lines_.clear(); }
    void setEcho(bool on) { echo_ = on; }

private:
    std::deque<std::string> lines_;
    bool echo_ = true;
    static constexpr size_t kKeep = 4096;
};

// Where engine::log() writes. The ground floor knows no context: the engine's
// context installs a source that returns the current context's log; until
// then (or in code built without it) lines go to a log of its own.
using LogSource = Log& (*)();
void setLogSource(LogSource source);
Log& currentLog();

// Writes to currentLog(). A trailing newline is dropped.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
