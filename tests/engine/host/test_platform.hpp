#pragma once
// Platforms for the host tests. The engine's own tests run on words of their
// own, so a test sees that every name and text comes from the platform; the
// tests that play the real game run on the game's. Both take SDL's audio and
// folders as the executable does (SDL_AUDIODRIVER=dummy keeps them silent).
#include <string>

#include "engine/host/platform.hpp"
#include "engine/host/sdl/sdl_system.hpp"
#include "game/app/game_platform.hpp"

namespace tw_test {

inline engine::Platform enginePlatform(const std::string& builtAssetDir = "") {
    engine::Platform p;
    p.programName = "tw-host-test";
    p.title = "Host Test";
    p.logFileName = "host-test.log";
    p.services = {"exit", "share", "advert", "more"};
    p.dialogs = {"Leave?", "Leave", "Stay", "Picture", "Saved at {path}.", "Show", "Keep"};
    p.sharePicture = "shared.png";
    engine::useSdlSystem(p, builtAssetDir);
    return p;
}

inline engine::Platform gamePlatformOnSdl(const std::string& builtAssetDir) {
    engine::Platform p = gamePlatform();
    engine::useSdlSystem(p, builtAssetDir);
    return p;
}

}  // namespace tw_test
