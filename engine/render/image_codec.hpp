#pragma once
// Encoding and decoding of RGBA pixels with SDL2_image; no video subsystem is
// needed, so render targets and logic-only runs can both write pictures.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/render_device.hpp"

namespace engine {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // width * height * 4 bytes, rows from the top, straight (not premultiplied) alpha.
    std::vector<uint8_t> pixels;
};

// Writes `rgba` (width * height * 4 bytes, rows from the top) to `path`.
// `premultiplied` pixels are brought back to straight alpha first, as image
// files expect. JPEG drops alpha. The file is complete when this returns;
// false when it could not be written.
bool encodeImage(const std::string& path, const uint8_t* rgba, int width, int height, ImageFormat format,
                 bool premultiplied = false, int jpegQuality = 90);

// Reads any format SDL2_image knows into straight-alpha RGBA; false on failure.
bool decodeImage(const std::string& path, RgbaImage& out);

}  // namespace engine
