#include "engine/host/sdl/sdl_system.hpp"

#include <SDL.h>

#include <memory>

#include "engine/audio/sdl/sdl_mixer_audio_engine.hpp"

namespace engine {

namespace {

// Where SDL's log goes while it is routed, and where it went before.
struct SdlLogRoute {
    void (*note)(const std::string&) = nullptr;
    SDL_LogOutputFunction saved = nullptr;
    void* savedData = nullptr;
};

void toRoute(void* route, int, SDL_LogPriority priority, const char* message) {
    if (priority >= SDL_LOG_PRIORITY_WARN)
        static_cast<SdlLogRoute*>(route)->note(std::string("SDL: ") + message);
}

void routeSdlLog(SdlLogRoute& route, void (*note)(const std::string&)) {
    if (note && !route.note) {
        // SDL keeps most of its categories' warnings to itself unless asked.
        SDL_LogSetAllPriority(SDL_LOG_PRIORITY_WARN);
        SDL_LogGetOutputFunction(&route.saved, &route.savedData);
        route.note = note;
        SDL_LogSetOutputFunction(toRoute, &route);
    } else if (!note && route.note) {
        SDL_LogSetOutputFunction(route.saved, route.savedData);
        SDL_LogResetPriorities();
        route.note = nullptr;
    }
}

// With a trailing '/'; "" when SDL cannot tell.
std::string executableFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return "";
    const std::string dir = base;
    SDL_free(base);
    return dir;
}

}  // namespace

void useSdlSystem(Platform& platform, const std::string& builtAssetDir) {
    // The first frame does not wait for the sound library and the device.
    platform.makeAudio = [] {
        return std::make_unique<SdlMixerAudioEngine>(SdlMixerAudioEngine::Start::AfterFirstFrame);
    };
    platform.routeLibraryLog = [route = std::make_shared<SdlLogRoute>()](void (*note)(const std::string&)) {
        routeSdlLog(*route, note);
    };
    platform.assetDirs.clear();
    // An installed game's pack, then the build tree's.
    if (const std::string exeDir = executableFolder(); !exeDir.empty()) {
        platform.assetDirs.push_back(exeDir + "../assets");
        platform.assetDirs.push_back(exeDir + "assets");
    }
    platform.assetDirs.push_back(builtAssetDir);
    const std::string name = platform.programName;
    platform.userDataFolder = [name](std::string& why) {
        char* pref = SDL_GetPrefPath(name.c_str(), name.c_str());
        if (!pref) {
            why = SDL_GetError();
            return std::string();
        }
        const std::string dir = pref;
        SDL_free(pref);
        return dir;
    };
}

}  // namespace engine
