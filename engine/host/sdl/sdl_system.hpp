#pragma once
// The system's parts of a Platform where SDL is the system: SDL_mixer plays,
// an installed game's assets sit beside the executable, and SDL knows the
// per-user data folder. The desktop window, the page and the headless runner
// all run on them.
#include <string>

#include "engine/host/platform.hpp"

namespace engine {

// Sets `platform`'s audio engine, its asset folders (beside the executable,
// then `builtAssetDir`, where the build put the pack), its per-user data
// folder (SDL's, named after the platform's program) and the route of SDL's
// own log.
void useSdlSystem(Platform& platform, const std::string& builtAssetDir);

}  // namespace engine
