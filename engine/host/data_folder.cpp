/*
 * Settles on the folder the game writes into and returns it as an absolute path. A folder the
 * player asked for is either used or reported as an error; the platform's own folder is tried the
 * same way, but its failure is only logged and the current folder is taken. Both are created if
 * missing and then probed with a temporary file.
 */
#include "engine/host/data_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/base/log.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

std::string withSlash(std::string dir) {
    // An empty name stays empty, since a slash alone would mean the root folder.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// Absolute, so the share dialog names a place the player can find and the
// viewer never takes the path for one of its options.
std::string absolute(const std::string& dir) {
    std::error_code ec;
    const fs::path p = fs::absolute(dir, ec);
    return withSlash(ec ? dir : p.lexically_normal().string());
}

// A folder can exist and still refuse files (read-only, full, not ours).
bool canWriteIn(const std::string& dir, const std::string& program, std::string& why) {
    // mkstemp replaces the six X in place, so probe then holds the real name that unlink needs.
    std::string probe = withSlash(dir) + "." + program + "-write-test-XXXXXX";
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool usable(const std::string& dir, const std::string& program, std::string& error) {
    std::error_code ec;
    const bool existed = fs::exists(dir, ec);
    if (existed && !fs::is_directory(dir, ec)) {
        error = "cannot use " + dir + " as the data folder: it is not a folder";
        return false;
    }
    if (!existed) {
        fs::create_directories(dir, ec);
        std::error_code again;
        // Judges by the result, not by ec: another process may have made the folder in between.
        if (!fs::is_directory(dir, again)) {
            error = "cannot make the data folder " + dir + " (" + (ec ? ec : again).message() + ")";
            return false;
        }
    }
    std::string why;
    if (!canWriteIn(dir, program, why)) {
        error = "cannot write in the data folder " + dir + " (" + why + ")";
        return false;
    }
    return true;
}

}  // namespace

bool prepareDataFolder(const std::string& requested, const Platform& platform, std::string& path,
                       std::string& error) {
    const std::string& program = platform.programName;
    if (!requested.empty()) {
        if (!usable(requested, program, error)) return false;
        path = absolute(requested);
        return true;
    }
    std::string why;
    std::string dir = platform.userDataFolder ? platform.userDataFolder(why) : "";
    // Gives the log line a reason when the platform supplied none; usable sets its own.
    if (dir.empty() && why.empty()) why = "the platform has none";
    if (dir.empty() || !usable(dir, program, why)) {
        log("host: no per-user data folder (%s); writing into the current folder", why.c_str());
        dir = ".";
    }
    path = absolute(dir);
    return true;
}

}  // namespace engine
