#pragma once
// The engine log: printf-style lines, kept in memory (bounded) so that tests can
// read what was written, echoed to stderr and, when a host opens one, written
// to a log file.
//
// Three levels. Warnings (log()) are what a player or developer must see: a
// missing image, a device that went away, a refused call. Info lines
// (logInfo()) tell what the host did: the window, the scenes it ran, the
// screenshots it wrote. Debug lines (logDebug()) are the game's own traces:
// touch positions, counters, clicked cells. The file gets every line with its
// level; stderr gets warnings only, unless the host asks for more (--verbose),
// so that the terminal a game was started from stays readable.
#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warning };

class Log {
public:
    Log() = default;
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void write(const std::string& line, LogLevel level = LogLevel::Warning);
    const std::deque<std::string>& lines() const { return lines_; }
    bool contains(const std::string& needle) const;
    size_t count(const std::string& needle) const;
    void clear() { lines_.clear(); }
    // stderr off altogether (tests), or on from `level` up (Warning by default).
    void setEcho(bool on) { echo_ = on; }
    void setEchoLevel(LogLevel level) { echoLevel_ = level; }
    LogLevel echoLevel() const { return echoLevel_; }
    // Every later line also goes to this file, appended after `header` (a line
    // that tells the runs apart): two games on one data folder both keep
    // their lines. The file is never followed through a symbolic link, and
    // only a regular file is written; a file grown past kMaxFileBytes is
    // first moved aside to PATH.old. False (`why` says why, nothing written)
    // when it cannot be opened.
    bool openFile(const std::string& path, const std::string& header = "", std::string* why = nullptr);
    void closeFile();
    bool hasFile() const { return file_ != nullptr; }

private:
    std::deque<std::string> lines_;
    bool echo_ = true;
    LogLevel echoLevel_ = LogLevel::Warning;
    std::FILE* file_ = nullptr;
    size_t fileBytes_ = 0;
    static constexpr size_t kKeep = 4096;

public:
    static constexpr size_t kMaxFileBytes = size_t(4) << 20;
    // What one run writes to the file at most: past it, the terminal only.
    static constexpr size_t kMaxRunBytes = size_t(8) << 20;
};

// Where engine::log() writes. The ground floor knows no context: the engine's
// context installs a source that returns the current context's log; until
// then (or in code built without it) lines go to a log of its own.
using LogSource = Log& (*)();
void setLogSource(LogSource source);
Log& currentLog();

// Where every log echoes to instead of stderr (the terminal the process was
// started with, when stderr itself is taken into the log); null: stderr.
void setLogTerminal(std::FILE* terminal);

// Write to currentLog() at their level. A trailing newline is dropped.
void log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logInfo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void logDebug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
