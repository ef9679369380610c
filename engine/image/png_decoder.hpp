#pragma once
// PNG decoding with libpng straight into the caller's pixels, for the kinds
// the pack is made of: 8-bit RGB and RGBA, interlaced or not. Each row is
// handed on as soon as it is final, while it is still in cache. Other kinds
// (palette, grey, 16-bit, a transparent colour) are left to the general
// decoder, which gives them the conversions it always has.
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.hpp"

namespace engine {

enum class PngDecode { Decoded, Failed, NotMine };

// `bytes` passed the structure check in front of every decoder. On Failed
// `error` says why; `out` is left as it was unless Decoded.
PngDecode decodePng(std::span<const uint8_t> bytes, RgbaImage& out, const RowVisitor& eachRow,
                    std::string& error);

}  // namespace engine
