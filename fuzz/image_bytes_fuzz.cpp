// Image loading from bytes: the structure checks in front of the decoders and
// the decoders behind them.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/image_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::RgbaImage image;
    std::string error;
    // A lower limit than the game's keeps every run quick; the checks are the same.
    if (engine::decodeImage(std::span<const uint8_t>(data, size), image, error, 2048) &&
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4)
        __builtin_trap();
    return 0;
}
