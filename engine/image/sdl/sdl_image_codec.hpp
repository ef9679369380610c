#pragma once
// SDL2_image for what the engine's own codecs leave: PNG kinds other than the
// pack's, JPEG decoding, and encoding where libjpeg-turbo is not at hand (and
// PNG always, whose bytes the screenshots are compared by). No video
// subsystem is needed.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/image/image_codec.hpp"

namespace engine::sdl_image {

// `bytes` passed the structure check; `png` tells which it is.
bool decode(std::span<const uint8_t> bytes, bool png, RgbaImage& out, std::string& error, int maxSide,
            const RowVisitor& eachRow);
// Straight-alpha RGBA, rows from the top.
bool encode(std::vector<uint8_t>& out, uint8_t* rgba, int width, int height, ImageFormat format,
            int jpegQuality, std::string& error);

}  // namespace engine::sdl_image
