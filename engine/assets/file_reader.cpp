#include "engine/assets/file_reader.hpp"

#include <filesystem>
#include <fstream>

namespace engine {

namespace {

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

    bool read(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
              std::string& error) const override {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in) {
            error = "cannot open";
            return false;
        }
        const std::streamoff size = in.tellg();
        if (size < 0) {
            error = "cannot read";
            return false;
        }
        if (static_cast<size_t>(size) > maxBytes) {
            error = "file is over " + std::to_string(maxBytes >> 20) + " MB";
            return false;
        }
        out.resize(static_cast<size_t>(size));
        in.seekg(0);
        if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size)) {
            out.clear();
            error = "cannot read";
            return false;
        }
        return true;
    }

    bool readHead(const std::string& path, size_t count, std::vector<uint8_t>& out,
                  std::string& error) const override {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            error = "cannot open";
            return false;
        }
        out.resize(count);
        in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
        if (in.bad()) {
            out.clear();
            error = "cannot read";
            return false;
        }
        out.resize(static_cast<size_t>(in.gcount()));
        return true;
    }
};

}  // namespace

const std::shared_ptr<const FileReader>& diskReader() {
    static const std::shared_ptr<const FileReader> reader = std::make_shared<DiskReader>();
    return reader;
}

}  // namespace engine
