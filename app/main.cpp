// The `tidewyn` executable: reads the command line, puts the game's platform
// together (its words, SDL's audio and folders), picks the desktop or the
// headless host and runs the game in it.
#include <cstdio>
#include <memory>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <string>
#include <vector>

#include "engine/host/command_line.hpp"
#include "engine/host/data_folder.hpp"
#ifndef __EMSCRIPTEN__
#include "engine/host/headless/headless_host.hpp"
#endif
#include "engine/host/sdl/desktop_host.hpp"
#include "engine/host/sdl/sdl_dialogs.hpp"
#include "engine/host/sdl/sdl_system.hpp"
#include "game/app/game_application.hpp"
#include "game/app/game_platform.hpp"

#ifndef TW_DEFAULT_ASSET_DIR
#define TW_DEFAULT_ASSET_DIR ""
#endif

int main(int argc, char** argv) {
    if (engine::SdlDialogs::runDialogProcess(argc, argv) >= 0) return 0;
#if defined(__GLIBC__)
    // Image buffers (a few megabytes each, decoded on worker threads and let
    // go on this one) are mapped and given back on their own: left to its
    // sliding threshold, the allocator would keep them in per-thread heaps,
    // some 15 MB of resident memory that nothing uses.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
    engine::Platform platform = gamePlatform();
    engine::useSdlSystem(platform, TW_DEFAULT_ASSET_DIR);
    const char* program = platform.programName.c_str();
    engine::HostOptions options;
#ifndef __EMSCRIPTEN__
    options.libraryLinesToLog = true;
#endif
    std::string error;
    switch (engine::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        case engine::ParseOutcome::Help:
            std::fputs(engine::commandLineHelp(platform.programName, platform.logFileName).c_str(), stdout);
            return 0;
        case engine::ParseOutcome::Error:
            std::fprintf(stderr, "%s: %s\n", program, error.c_str());
            return 2;
        case engine::ParseOutcome::Run:
            break;
    }
    // A data folder the player named but the game cannot write in is an error
    // like a bad option: writing somewhere else instead would lose the picture.
    if (!engine::prepareDataFolder(options.dataDir, platform, options.dataDir, error)) {
        std::fprintf(stderr, "%s: %s\n", program, error.c_str());
        return 2;
    }
    const GameApplication::Start start =
        options.mute ? GameApplication::Start::SoundsOff : GameApplication::Start::SoundsOn;
    const auto makeGame = [start] { return std::make_unique<GameApplication>(start); };
#ifdef __EMSCRIPTEN__
    // A page has its canvas and nothing else to draw into.
    return engine::DesktopHost::run(platform, options, makeGame);
#else
    return options.headless ? engine::HeadlessHost::run(platform, options, makeGame)
                            : engine::DesktopHost::run(platform, options, makeGame);
#endif
}
