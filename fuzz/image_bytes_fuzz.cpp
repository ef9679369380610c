// Image loading from bytes: the structure checks in front of the decoders and
// the decoders behind them. Besides a crash, a hang (-timeout) or an
// allocation over the budget (-malloc_limit_mb, scripts/fuzz), a finding is a
// decode whose size is not the one its header declares (read apart from the
// decode: PNG's header chunk, libjpeg's reading of the JPEG header) or whose
// pixels do not fill that size.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.hpp"
#include "engine/image/image_header.hpp"
#include "engine/image/jpeg_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    engine::RgbaImage image;
    std::string error;
    // A lower limit than the game's keeps every run quick; the checks are the same.
    constexpr int kLimit = 2048;
    if (!engine::decodeImage(bytes, image, error, kLimit)) return 0;
    if (image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) __builtin_trap();
    int width = 0, height = 0;
    std::string why;
    const bool declared = engine::imageKind(bytes) == engine::ImageKind::Png
                              ? engine::readPngHeader(bytes, 1 << 30, width, height, why)
                              : engine::readJpegHeader(bytes, width, height);
    if (!declared || width != image.width || height != image.height || width > kLimit || height > kLimit)
        __builtin_trap();
    return 0;
}
