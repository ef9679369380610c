#pragma once
// JPEG decoding with libjpeg-turbo straight into RGBA rows. libjpeg itself
// reads the header (no scan of our own to disagree with it about what is a
// segment), and its size is checked before any pixel memory is asked for; a
// progressive file gets at most kMaxJpegScans scans (each one is a pass over
// the whole image), and the decoder at most kMaxJpegDecoderBytes of memory.
// Where libjpeg is not linked (the page) the general decoder stands in.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.hpp"

namespace engine {

constexpr int kMaxJpegScans = 100;
constexpr size_t kMaxJpegDecoderBytes = size_t(512) << 20;

enum class JpegDecode { Decoded, Failed, NotMine };

// The size libjpeg reads from the header, nothing decoded; false when it
// finds no frame (or libjpeg is not linked).
bool readJpegHeader(std::span<const uint8_t> bytes, int& width, int& height);

// On Failed `error` says why; `out` is left as it was unless Decoded.
JpegDecode decodeJpeg(std::span<const uint8_t> bytes, RgbaImage& out, std::string& error, int maxSide,
                      const RowVisitor& eachRow);

}  // namespace engine
