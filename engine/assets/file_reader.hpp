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
};

// Plain files on the local disk.
const std::shared_ptr<const FileReader>& diskReader();

}  // namespace engine
