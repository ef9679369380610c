#pragma once
// Assets by bare file name through search paths (a user's override folder first,
// then the built pack), and the writable directory for the one file the game
// writes.
#include <optional>
#include <set>
#include <string>
#include <vector>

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
};

// Widest and tallest image the game accepts (a tablet screen is well within);
// larger ones are refused before anything is allocated for them.
constexpr int kMaxImageSide = 8192;

// Width and height from a PNG's IHDR chunk; false when the bytes are no PNG or
// a side is 0 or over kMaxImageSide (`why`, when given, says which).
bool readPngSize(const std::string& path, int& width, int& height, std::string* why = nullptr);

}  // namespace engine
