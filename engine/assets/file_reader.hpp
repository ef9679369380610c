#pragma once
// How bytes come off storage: every file the engine reads goes through one of
// these. The disk's is the default; a platform whose assets live inside a
// package hands in its own. Reads may come from worker threads (images decoded
// ahead), so an implementation keeps no state that a read changes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// A file read in pieces as they are needed: music plays from one without
// being read whole, and a script is counted as it comes. One reader at a time
// (the audio thread, for music).
class FileStream {
public:
    virtual ~FileStream() = default;
    // Up to `size` bytes into `into`: how many came, 0 at the end, -1 when the
    // read failed (`error` says why, as the system does).
    virtual int64_t read(void* into, size_t size, std::string& error) = 0;
    // To `offset` bytes from the start; false where the stream cannot (a pipe).
    virtual bool seek(uint64_t offset) = 0;
    // In bytes; none for a stream that has no length (a pipe, a device).
    virtual std::optional<uint64_t> size() const = 0;
};

class FileReader {
public:
    virtual ~FileReader() = default;
    virtual bool isFile(const std::string& path) const = 0;
    // In bytes; none when it cannot be told.
    virtual std::optional<uint64_t> fileSize(const std::string& path) const = 0;
    // The whole file into `out`; a file over `maxBytes` is refused unread.
    // False (with `error`) when it cannot be read.
    virtual bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                      std::string& error) const = 0;
    // Its first `count` bytes, or fewer when the file is shorter.
    virtual bool readHead(const std::string& path, size_t count, std::vector<uint8_t>& out,
                          std::string& error) const = 0;
    // The file to read in pieces, or null with `error` (the system's reason,
    // or that it is a folder). A pipe or a device opens too: what is read
    // from it is counted, not its size.
    virtual std::unique_ptr<FileStream> open(const std::string& path, std::string& error) const = 0;
};

// How a read to the end went.
enum class ReadToEnd { Whole, TooLong, Failed };
// `stream`'s bytes to its end into `out`, counted as they come: past
// `maxBytes` it stops (TooLong); a failed read is Failed, with `error`.
ReadToEnd readToEnd(FileStream& stream, size_t maxBytes, std::vector<uint8_t>& out, std::string& error);

// Plain files on the local disk.
const std::shared_ptr<const FileReader>& diskReader();

}  // namespace engine
