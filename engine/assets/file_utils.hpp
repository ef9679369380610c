#pragma once
// Assets by bare file name through search paths (a user's override folder first,
// then the built pack), and the writable directory for the one file the game
// writes. Every read goes through the reader (the disk's unless the platform
// gives another).
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/file_reader.hpp"

namespace engine {

class FileUtils {
public:
    void addSearchPath(const std::string& dir, bool front = false);
    void setSearchPaths(std::vector<std::string> dirs) { paths_ = std::move(dirs); }
    const std::vector<std::string>& searchPaths() const { return paths_; }
    // Full path of the first match, or "" when the name is in no search path.
    // Names are never interpreted as paths outside the search folders: a name
    // with "/" or ".." is refused.
    std::string fullPathForFilename(const std::string& name) const;
    bool exists(const std::string& name) const { return !fullPathForFilename(name).empty(); }
    std::optional<std::string> readText(const std::string& name) const;
    std::optional<std::vector<unsigned char>> readBytes(const std::string& name) const;

    void setReader(std::shared_ptr<const FileReader> reader) { reader_ = std::move(reader); }
    // Shared, for reads on worker threads that may outlive a change of reader.
    const std::shared_ptr<const FileReader>& reader() const { return reader_; }
    // A file by its full path (as fullPathForFilename gives it).
    bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& error,
                  size_t maxBytes = SIZE_MAX) const {
        return reader_->read(path, maxBytes, out, error);
    }

    void setWritablePath(const std::string& dir) { writable_ = dir; }
    // With a trailing '/' (or "" when none was set).
    std::string getWritablePath() const;

    // Logs `line` the first time `name` is reported, so a missing or broken
    // asset shows up once however often it is asked for. True when logged.
    bool warnOnce(const std::string& name, const std::string& line);

private:
    std::vector<std::string> paths_;
    std::string writable_;
    std::set<std::string> warned_;
    std::shared_ptr<const FileReader> reader_ = diskReader();
};

}  // namespace engine
