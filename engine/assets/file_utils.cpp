/*
 * Turns a bare asset name into a full path by trying the search folders in order, then reads the
 * file through the shared reader. readText builds on readBytes and readBytes on
 * fullPathForFilename, so the name check and the folder order hold for both. A name that is
 * refused, not found or unreadable gives them an empty optional.
 */
#include "engine/assets/file_utils.hpp"

#include "engine/base/log.hpp"

namespace engine {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// Two dots are refused anywhere in the name, so "a..b.png" fails too.
bool isBareName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// A folder put in front is searched first, so its files win over others of the same name.
void FileUtils::addSearchPath(const std::string& dir, bool front) {
    if (front)
        paths_.insert(paths_.begin(), dir);
    else
        paths_.push_back(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isBareName(name)) return "";
    for (const auto& dir : paths_) {
        std::string candidate = joinPath(dir, name);
        if (reader_->isFile(candidate)) return candidate;
    }
    return "";
}

std::optional<std::vector<unsigned char>> FileUtils::readBytes(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::vector<unsigned char> bytes;
    std::string error;
    if (!readFile(path, bytes, error)) return std::nullopt;
    return bytes;
}

std::optional<std::string> FileUtils::readText(const std::string& name) const {
    auto bytes = readBytes(name);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::string FileUtils::getWritablePath() const {
    if (writable_.empty()) return "";
    if (writable_.back() == '/') return writable_;
    return writable_ + "/";
}

// `name` alone is the key: a different line for the same name is dropped.
bool FileUtils::warnOnce(const std::string& name, const std::string& line) {
    if (!warned_.insert(name).second) return false;
    log("%s", line.c_str());
    return true;
}

}  // namespace engine
