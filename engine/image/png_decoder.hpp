#pragma once
// PNG decoding with libpng straight into the caller's pixels, every kind made
// 8-bit RGBA (the conversions SDL2_image gives). Each row is handed on as soon
// as it is final, while it is still in cache. The image data is inflated no
// further than the declared size needs: after the last row, at most a few
// reads' worth more of the compressed stream. Where libpng is not linked (the
// page) the general decoder stands in.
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
