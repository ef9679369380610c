/*
 * Writes the bytes to a uniquely named file beside the destination, then renames it into place.
 * The name stays registered with TempFiles until the function returns. Once the file exists, a
 * checked step that fails leaves through one lambda, which builds the message from errno before it
 * unlinks the file, so errno must still be that step's own.
 */
#include "engine/assets/atomic_write.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/assets/temp_files.hpp"

namespace engine {

namespace {

std::string reason(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error,
                         Durability durability) {
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = "not a regular file";
        return false;
    }
    // mkstemp replaces the six X's in place, so temp then holds the real name that the unlink and
    // the rename use.
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = reason("cannot create a file there");
        return false;
    }
    // Noted for a signal that ends the run before the rename.
    struct Noted {
        int slot;
        ~Noted() { TempFiles::remove(slot); }
    } noted{TempFiles::add(temp)};
    const auto fail = [&](const char* step) {
        error = reason(step);
        ::unlink(temp.c_str());
        return false;
    };
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the message.
            if (n == 0) errno = ENOSPC;
            const int saved = errno;
            ::close(fd);
            errno = saved;
            return fail("write");
        }
        done += static_cast<size_t>(n);
    }
    // mkstemp makes the file private; the picture is the player's to share.
    ::fchmod(fd, 0644);
    // EINVAL means this descriptor does not support syncing, so it does not count as a failed
    // write.
    if (durability == Durability::Synced && ::fsync(fd) != 0 && errno != EINVAL) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return fail("write");
    }
    if (::close(fd) != 0) return fail("close");
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
    return true;
}

}  // namespace engine
