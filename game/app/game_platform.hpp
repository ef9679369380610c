#pragma once
// The game's words for its host: its name and title, the services it calls by
// name, what their dialogs say, its icon, its log and the picture it shares.
// The executable adds the system's parts (engine/host/platform.hpp).
#include "engine/host/platform.hpp"

// The services the game calls (GameApplication); the host offers them under these names.
namespace game_services {
inline constexpr const char* kExitDialog = "showExitDialog";
inline constexpr const char* kShareDialog = "ShowShareDailog";
inline constexpr const char* kFullScreenAd = "showFullAd";
inline constexpr const char* kMoreApps = "moreApps";
}  // namespace game_services

engine::Platform gamePlatform();
