#pragma once
// Encoding and decoding of RGBA pixels: the pack's PNGs with libpng directly
// where it is linked (png_decoder), the rest with SDL2_image (sdl/); no video
// subsystem is needed, so render targets and logic-only runs can both write
// pictures.
//
// Decoding takes bytes in memory and only PNG and JPEG. Before a decoder sees
// them, image_header checks their structure and declared size, so a hostile
// file is refused in bounded time and before any large allocation.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/file_reader.hpp"
#include "engine/image/image_format.hpp"
#include "engine/image/image_header.hpp"

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, rows from the top, straight (not premultiplied) alpha.
    std::vector<uint8_t> pixels;
};

// Encodes `rgba` (width * height * 4 bytes, rows from the top) into `out`.
// `premultiplied` pixels are brought back to straight alpha first, as image
// files expect. JPEG drops alpha. False (with `error`) when the encoder failed.
bool encodeImage(std::vector<uint8_t>& out, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error);

// Encodes and writes `path` as a whole (writeFileAtomically): on any failure
// the old file stays as it was. The file is complete when this returns.
bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied, int jpegQuality, std::string& error);
inline bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height,
                        ImageFormat format, bool premultiplied = false, int jpegQuality = 90) {
    std::string error;
    return encodeImage(path, rgba, width, height, format, premultiplied, jpegQuality, error);
}

// Sees each row of a decoded image (width x height) once, top row first, as
// soon as it is final: work on the pixels done there finds them still in
// cache. The row is width * 4 bytes and may be changed. Rows seen before a
// decode fails are thrown away with the rest.
using RowVisitor = std::function<void(int width, int height, int y, uint8_t* row)>;

// PNG or JPEG bytes into straight-alpha RGBA. False (with `error`, and `out`
// untouched) for other formats, broken structure or a side over `maxSide`.
bool decodeImage(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error,
                 int maxSide = kMaxImageSide, const RowVisitor& eachRow = {});

// Reads the file (at most kMaxImageFileBytes) through `reader` and decodes it
// as above.
bool decodeImage(const FileReader& reader, const std::string& path, RgbaImage& out, std::string& error,
                 int maxSide = kMaxImageSide, const RowVisitor& eachRow = {});
// The same from the local disk.
bool decodeImage(const std::string& path, RgbaImage& out, std::string& error, int maxSide = kMaxImageSide,
                 const RowVisitor& eachRow = {});
inline bool decodeImage(const std::string& path, RgbaImage& out) {
    std::string error;
    return decodeImage(path, out, error);
}

}  // namespace engine
