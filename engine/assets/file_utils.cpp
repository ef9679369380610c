/*
 * Turns bare file names into paths by trying the search folders in order; both readers build on
 * that lookup and return nullopt when it finds nothing. The PNG check stands apart: it takes a
 * finished path and reads just the start of the file.
 */
#include "engine/assets/file_utils.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/base/log.hpp"

namespace engine {

namespace {

std::string joinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

// ".." is refused anywhere in the name, so "a..b.png" fails too.
bool isBareName(const std::string& name) {
    return !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

void FileUtils::addSearchPath(const std::string& dir, bool front) {
    // The lookup takes the first match, so a folder put in front overrides the others.
    if (front)
        paths_.insert(paths_.begin(), dir);
    else
        paths_.push_back(dir);
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (!isBareName(name)) return "";
    for (const auto& dir : paths_) {
        std::string candidate = joinPath(dir, name);
        // With an error code, a missing or unreadable folder does not throw; the loop moves on to
        // the next one.
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return "";
}

std::optional<std::vector<unsigned char>> FileUtils::readBytes(const std::string& name) const {
    const std::string path = fullPathForFilename(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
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

bool FileUtils::warnOnce(const std::string& name, const std::string& line) {
    // Only `name` is the key: a second, different line for the same name is dropped.
    if (!warned_.insert(name).second) return false;
    log("%s", line.c_str());
    return true;
}

bool readPngSize(const std::string& path, int& width, int& height, std::string* why) {
    // Signature (8 bytes), then the IHDR chunk: length (4), type (4), width and
    // height as big-endian 32-bit numbers.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto refuse = [&](const std::string& reason) {
        if (why) *why = reason;
        return false;
    };
    std::ifstream in(path, std::ios::binary);
    unsigned char head[24];
    // The 24 bytes are 8 + 4 + 4 + 4 + 4, up to the end of the height. A file that cannot be
    // opened fails here as well.
    if (!in.read(reinterpret_cast<char*>(head), sizeof head)) return refuse("too short for a PNG");
    for (int i = 0; i < 8; ++i)
        if (head[i] != kSignature[i]) return refuse("not a PNG");
    if (head[12] != 'I' || head[13] != 'H' || head[14] != 'D' || head[15] != 'R')
        return refuse("no PNG header chunk");
    // Bytes 00 00 04 00 give 4 << 8 = 1024. The casts come first because shifting a promoted int
    // by 24 could reach its sign bit.
    auto be32 = [&](int at) {
        return (uint32_t(head[at]) << 24) | (uint32_t(head[at + 1]) << 16) | (uint32_t(head[at + 2]) << 8) |
               uint32_t(head[at + 3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return refuse("declares an empty image");
    // Compared while unsigned: 0xFFFFFFFF would turn into -1 as an int and pass a signed check.
    if (w > uint32_t(kMaxImageSide) || h > uint32_t(kMaxImageSide))
        return refuse("declares " + std::to_string(w) + "x" + std::to_string(h) + ", over the limit of " +
                      std::to_string(kMaxImageSide) + " a side");
    width = int(w);
    height = int(h);
    return true;
}

}  // namespace engine
