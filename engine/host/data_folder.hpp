#pragma once
// The folder the game writes into: the share picture and the log file of the
// last run. The player names it with --data-dir; without one it is the
// platform's per-user data folder.
#include <string>

#include "engine/host/platform.hpp"

namespace engine {

// Makes `requested` (created when missing) ready for writing and sets `path`
// to it, absolute and ending in '/'. False with a one-line `error` when it
// cannot be used: the player asked for that folder, so nothing else is put in
// its place. An empty `requested` means the platform's per-user folder; when
// even that cannot be had, the current folder stands in (with a warning in
// the log).
bool prepareDataFolder(const std::string& requested, const Platform& platform, std::string& path,
                       std::string& error);

}  // namespace engine
