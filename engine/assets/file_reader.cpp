/*
 * Reads files from disk, either into memory under a byte limit or through a stream. Both in-memory
 * reads share one bounded loop that opens, checks, reads and closes within the call. Opening a
 * stream instead passes the descriptor to an object that closes it when destroyed. A separate
 * helper drains such a stream, or another implementation of the interface, up to a limit. Failures
 * come back as return values with an error text.
 */
#include "engine/assets/file_reader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

class DiskStream : public FileStream {
public:
    DiskStream(int fd, std::optional<uint64_t> size) : fd_(fd), size_(size) {}
    ~DiskStream() override { ::close(fd_); }
    // Not copyable: the destructor closes the descriptor, and a copy would close it a second time.
    DiskStream(const DiskStream&) = delete;
    DiskStream& operator=(const DiskStream&) = delete;

    // May return fewer bytes than asked for; 0 means the end, so callers loop until they see it. A
    // read interrupted by a signal is retried here.
    int64_t read(void* into, size_t size, std::string& error) override {
        while (true) {
            const ssize_t n = ::read(fd_, into, size);
            if (n >= 0) return n;
            if (errno == EINTR) continue;
            error = std::strerror(errno);
            return -1;
        }
    }
    // Something that cannot seek, such as a pipe, makes lseek return -1, which gives false.
    bool seek(uint64_t offset) override { return ::lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset); }
    std::optional<uint64_t> size() const override { return size_; }

private:
    int fd_;
    std::optional<uint64_t> size_;
};

class DiskReader : public FileReader {
public:
    bool isFile(const std::string& path) const override {
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    }

    std::optional<uint64_t> fileSize(const std::string& path) const override {
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) return std::nullopt;
        return static_cast<uint64_t>(size);
    }

    // Counted as the bytes come, whatever the file's size says (a file in
    // /proc says 0, a stream nothing, a file may grow while it is read); a
    // failed read is the system's reason, never an exception.
    bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
              std::string& error) const override {
        return readUpTo(path, maxBytes, true, out, error);
    }

    bool readHead(const std::string& path, size_t count, std::vector<uint8_t>& out,
                  std::string& error) const override {
        return readUpTo(path, count, false, out, error);
    }

    std::unique_ptr<FileStream> open(const std::string& path, std::string& error) const override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = std::strerror(errno);
            return nullptr;
        }
        struct stat st {};
        std::optional<uint64_t> size;
        if (::fstat(fd, &st) == 0) {
            // Opening a folder read-only succeeds, so it has to be refused here rather than at the
            // first read.
            if (S_ISDIR(st.st_mode)) {
                ::close(fd);
                error = "a folder, not a file";
                return nullptr;
            }
            // A file in /proc says 0 and has more: only a plain file's size is one.
            if (S_ISREG(st.st_mode) && st.st_size > 0) size = uint64_t(st.st_size);
        }
        return std::make_unique<DiskStream>(fd, size);
    }

private:
    // With wholeOrNothing, a file over the limit is an error; without it, reading just stops at
    // the limit. On failure out stays empty, because the bytes are moved into it only at the end.
    static bool readUpTo(const std::string& path, size_t limit, bool wholeOrNothing,
                         std::vector<uint8_t>& out, std::string& error) {
        out.clear();
        // O_NONBLOCK keeps the open from waiting on a pipe that has no writer, so the check below
        // can refuse it.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            error = std::string("cannot open (") + std::strerror(errno) + ")";
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            error = "not a regular file";
            return false;
        }
        if (wholeOrNothing && uint64_t(st.st_size) > limit) {
            ::close(fd);
            error = "file is over " + std::to_string(limit >> 20) + " MB";
            return false;
        }
        std::vector<uint8_t> bytes;
        // One byte past the limit tells a file that grew past it.
        const size_t want = wholeOrNothing && limit < SIZE_MAX ? limit + 1 : limit;
        // The spare byte leaves room for the read that finds the end. With a 10-byte file and a
        // limit of 100, the buffer is 11: one read can bring 10 bytes, and the next returns 0
        // without growing it.
        bytes.resize(std::min<size_t>(want, size_t(st.st_size) + 1));
        size_t got = 0;
        while (got < want) {
            if (got == bytes.size()) bytes.resize(std::min(want, std::max<size_t>(bytes.size() * 2, 65536)));
            const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                const int saved = errno;
                ::close(fd);
                error = std::string("cannot read (") + std::strerror(saved) + ")";
                return false;
            }
            if (n == 0) break;
            got += size_t(n);
        }
        ::close(fd);
        // Reached when the file grew after fstat: with a limit of 100, a 101st byte proves it too
        // long.
        if (wholeOrNothing && got > limit) {
            error = "file is over " + std::to_string(limit >> 20) + " MB";
            return false;
        }
        bytes.resize(got);
        out = std::move(bytes);
        return true;
    }
};

}  // namespace

// Reads one byte past maxBytes to tell a stream that ends exactly there from a longer one. After
// TooLong, out holds maxBytes + 1 bytes; after Failed it is empty.
ReadToEnd readToEnd(FileStream& stream, size_t maxBytes, std::vector<uint8_t>& out, std::string& error) {
    out.clear();
    const size_t want = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    size_t got = 0;
    // For maxBytes 100000 the buffer is 65536 bytes first, then 100001, as doubling is capped at
    // want.
    while (got < want) {
        // Grown as the bytes come: a stream's size, if it says one, may be wrong.
        if (got == out.size()) out.resize(std::min(want, std::max<size_t>(out.size() * 2, 65536)));
        const int64_t n = stream.read(out.data() + got, out.size() - got, error);
        if (n < 0) {
            out.clear();
            return ReadToEnd::Failed;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    out.resize(got);
    return got > maxBytes ? ReadToEnd::TooLong : ReadToEnd::Whole;
}

// Built on the first call and shared by all callers; the reader has no state of its own.
const std::shared_ptr<const FileReader>& diskReader() {
    static const std::shared_ptr<const FileReader> reader = std::make_shared<DiskReader>();
    return reader;
}

}  // namespace engine
