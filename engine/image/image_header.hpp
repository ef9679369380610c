#pragma once
// What an image file says about itself before any pixel is decoded: its kind,
// its declared size, and whether its structure holds (every PNG chunk inside
// the file and an end chunk present; a JPEG frame header before the image
// data). A hostile file is refused here in bounded time, before any large
// allocation. The one place PNG and JPEG headers are parsed.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

class FileUtils;

// Widest and tallest image the game accepts (a tablet screen is well within);
// larger ones are refused before anything is allocated for them.
constexpr int kMaxImageSide = 8192;
// Largest image file read at all.
constexpr size_t kMaxImageFileBytes = size_t(64) << 20;

enum class ImageKind { Png, Jpeg, Other };
ImageKind imageKind(std::span<const uint8_t> bytes);

// False (with `error`) when a side is 0 or over `maxSide`.
bool sidesFit(uint32_t width, uint32_t height, int maxSide, std::string& error);

// Width and height from a PNG's signature and header chunk, which `head` (the
// file's first 24 bytes or more) holds; false when it holds no PNG or a side
// does not fit.
bool readPngHeader(std::span<const uint8_t> head, int maxSide, int& width, int& height, std::string& error);

// The whole file's structure, as above.
bool checkPngStructure(std::span<const uint8_t> bytes, int maxSide, std::string& error);
bool checkJpegStructure(std::span<const uint8_t> bytes, int maxSide, std::string& error);

// The size of the PNG at `path` (a full path), from its first bytes only.
bool readPngSize(const FileUtils& files, const std::string& path, int& width, int& height,
                 std::string* why = nullptr);

}  // namespace engine
