// A launch as a family gets it: from just before exec to the first frame
// finished, the whole process (its shared libraries loaded, the driver's
// one-time set-up, the game's start), against tw_minimal_first_frame, a
// program of our own that shows the same splash with the least work (EGL,
// a framebuffer, one shader, libpng, one quad). Both are started as processes
// by posix_spawn, interleaved; each reports the wall-clock time of its first
// frame (the game in its log, the minimal program on its output), and the
// figure runs from the clock read before the spawn to that time. What comes
// after (the game's second frame and its exit) is not counted.
//
// Before timing, both first frames are saved (the game by a script's
// screenshot, the minimal program as raw RGBA) and checked pixel for pixel.
//
// /0 runs with the shader cache as it is (warm after the check run), /1 with
// MESA_SHADER_CACHE_DISABLE=true in both children's environment (cold).
//
//   LP_NUM_THREADS=2 taskset -c 8,9 build/release/bench/tw_process_launch_bench
//   (TW_GAME=OTHER_BUILD/app/tidewyn times another build's game)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/interleaved_timing.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int kW = 1024, kH = 768;

std::string packDir() {
    const char* pack = std::getenv("TW_ASSETS");
    return pack ? pack : TW_ASSET_DIR;
}

// TW_GAME points the bench at another build's game (a build before a change).
std::string gameBinary() {
    const char* game = std::getenv("TW_GAME");
    return game ? game : TW_GAME_BINARY;
}

double wallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The time after the last "first frame drawn at " in `text` (a log keeps
// earlier runs above), in seconds since 1970.
std::optional<double> firstFrameStamp(const std::string& text) {
    const std::string key = "first frame drawn at ";
    const size_t at = text.rfind(key);
    if (at == std::string::npos) return std::nullopt;
    return std::strtod(text.c_str() + at + key.size(), nullptr);
}

// Runs `args` with its output in `out`, `cold` adding the shader cache's
// switch to its environment; the wall-clock time just before the spawn, or
// nothing when it could not start or failed.
std::optional<double> run(const std::vector<std::string>& args, const fs::path& out, bool cold) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "MESA_SHADER_CACHE_DISABLE=", 26) != 0) env.emplace_back(*e);
    if (cold) env.emplace_back("MESA_SHADER_CACHE_DISABLE=true");
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const double t0 = wallClock();
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return std::nullopt;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return t0;
}

struct Launcher {
    fs::path dir = fs::temp_directory_path() / ("tw_process_launch_" + std::to_string(::getpid()));
    fs::path data = dir / "data", shots = dir / "shots";
    fs::path quickQuit = dir / "first-frame.txt", shotThenQuit = dir / "first-shot.txt";

    Launcher() {
        fs::create_directories(data);
        std::ofstream(quickQuit) << "at 0.02 quit\n";
        std::ofstream(shotThenQuit) << "at 0 screenshot first\nat 0.02 quit\n";
    }
    ~Launcher() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::vector<std::string> game(const fs::path& script) const {
        return {gameBinary(), "--headless",  "--script", script.string(),
                "--data-dir", data.string(), "--shots",  shots.string()};
    }
    // Seconds from before the spawn to the first frame; 0 on failure.
    double gameLaunch(bool cold, const fs::path& script) const {
        const auto t0 = run(game(script), dir / "game.out", cold);
        const auto t1 = t0 ? firstFrameStamp(fileText(data / "tidewyn.log")) : std::nullopt;
        return t1 ? *t1 - *t0 : 0.0;
    }
    double minimalLaunch(bool cold, const std::string& rgbaFile = {}) const {
        std::vector<std::string> args{TW_MINIMAL_BINARY, packDir()};
        if (!rgbaFile.empty()) args.push_back(rgbaFile);
        const auto t0 = run(args, dir / "minimal.out", cold);
        const auto t1 = t0 ? firstFrameStamp(fileText(dir / "minimal.out")) : std::nullopt;
        return t1 ? *t1 - *t0 : 0.0;
    }
};

// RGBA of a PNG, top row first; empty when it cannot be read.
std::vector<uint8_t> pngPixels(const fs::path& path) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) return {};
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (png.width != kW || png.height != kH || !png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr))
        return {};
    return rgba;
}

// Pixels whose colour differs (the window shows no alpha).
size_t differingColours(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size() || a.empty()) return size_t(kW) * kH;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); i += 4) n += std::memcmp(&a[i], &b[i], 3) != 0;
    return n;
}

void BM_ProcessLaunch(benchmark::State& state) {
    const bool cold = state.range(0) == 1;
    Launcher launcher;
    if (launcher.gameLaunch(cold, launcher.shotThenQuit) <= 0)
        return state.SkipWithError(("the game did not reach its first frame (" + gameBinary() + ")").c_str());
    const std::string rgba = (launcher.dir / "minimal.rgba").string();
    if (launcher.minimalLaunch(cold, rgba) <= 0)
        return state.SkipWithError("the minimal program did not draw (no GLES2 or no pack)");
    const std::vector<uint8_t> game = pngPixels(launcher.shots / "first.png");
    const std::string minimalText = fileText(rgba);
    const std::vector<uint8_t> minimal(minimalText.begin(), minimalText.end());
    if (const size_t differ = differingColours(game, minimal); differ != 0)
        return state.SkipWithError(
            ("the first frames differ in " + std::to_string(differ) + " pixels").c_str());
    bool failed = false;
    const auto checked = [&](double seconds) {
        failed = failed || seconds <= 0;
        return seconds;
    };
    tw_bench::interleave(
        state, [&] { return checked(launcher.gameLaunch(cold, launcher.quickQuit)); },
        [&] { return checked(launcher.minimalLaunch(cold)); });
    if (failed) state.SkipWithError("a launch failed on the way");
}
BENCHMARK(BM_ProcessLaunch)
    ->ArgName("cold")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(21);

}  // namespace

BENCHMARK_MAIN();
