#pragma once
// The executable's command line:
//   PROGRAM [--assets DIR] [--data-dir DIR] [--window WxH] [--fullscreen]
//           [--letterbox] [--headless] [--script FILE] [--record FILE]
//           [--shots DIR] [--seed N] [--max-frames N] [--finish-frames]
//           [--frame-times FILE] [--mute] [--verbose] [--help]
// Values follow their option as the next argument or after '='.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct HostOptions {
    std::string assetOverrideDir;  // searched before the built pack
    std::string dataDir;           // writable directory; "" = the platform's per-user folder
    int windowWidth = 1024;
    int windowHeight = 768;
    bool fullscreen = false;
    // Keep the design frame's shape: centred, with black bars, instead of
    // stretched to the whole window.
    bool letterbox = false;
    bool headless = false;
    std::string scriptFile;
    std::string recordFile;
    std::string shotsDir = ".";
    std::optional<uint32_t> seed;
    // The run stops after this many frames, with exit code 3 (kFrameLimitExit).
    std::optional<uint64_t> maxFrames;
    // Headless: every frame is finished on the GPU before the next one starts.
    // A software rasteriser otherwise skips work that later frames overwrite,
    // so any timing of frames needs it.
    bool finishFrames = false;
    // Each frame's time (its steps, drawing and showing) into this file, and
    // a summary into the log: a measuring aid (engine/host/frame_times.hpp).
    std::string frameTimesFile;
    // The sound and music switches start off, as if the child had switched them off.
    bool mute = false;
    // Debug and info lines on stderr too (they always go to the log file).
    bool verbose = false;
    // What the libraries print on stderr goes into the log (ThirdPartyLines);
    // set by the executable, never in a test's own process.
    bool libraryLinesToLog = false;
};

// A scripted run that is still going after an hour of game time is stuck:
// without --max-frames it stops there.
constexpr uint64_t kScriptFrameCeiling = 60ull * 60 * 60;
constexpr int kFrameLimitExit = 3;
// The frame limit of a run: --max-frames, else the ceiling for a script, else none (0).
uint64_t frameLimit(const HostOptions& options);

enum class ParseOutcome { Run, Help, Error };

// `args` without the program name. On Error, `error` holds one line.
ParseOutcome parseCommandLine(const std::vector<std::string>& args, HostOptions& out, std::string& error);
// The options, for a program of that name that logs into `logFile`.
std::string commandLineHelp(const std::string& program, const std::string& logFile);

}  // namespace engine
