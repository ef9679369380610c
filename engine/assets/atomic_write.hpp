#pragma once
// Replaces a file as a whole or not at all: the bytes go to a temporary file in
// the same folder, every write and the close are checked, and only then is it
// renamed over the old file. A full disk or an unwritable folder leaves the old
// file as it was and no temporary file behind.
#include <cstdint>
#include <span>
#include <string>

namespace engine {

// Whether the bytes are forced onto the disk (fsync) before the rename. Synced:
// after a power cut the file is the new one or the old one. Unsynced: the same
// whole replacement for every reader while the machine runs (the rename is
// atomic either way, and every write and the close are still checked), but a
// power cut soon after may leave it empty: for a file that is rewritten each
// time and read at once (a picture handed on to the share dialog), where the
// sync costs more than the whole rest of the write.
enum class Durability { Synced, Unsynced };

// False with `error` set (the system's reason) when any step fails. A path that
// exists but is no regular file (a device, a folder) is refused untouched.
bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         Durability durability = Durability::Synced);

}  // namespace engine
