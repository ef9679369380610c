#pragma once
// Replaces a file as a whole or not at all: the bytes go to a temporary file in
// the same folder, every write and the close are checked, and only then is it
// renamed over the old file. A full disk or an unwritable folder leaves the old
// file as it was and no temporary file behind.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// False with `error` set (the system's reason) when any step fails. A path that
// exists but is no regular file (a device, a folder) is refused untouched.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error);

}  // namespace engine
