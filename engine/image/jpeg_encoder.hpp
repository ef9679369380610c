#pragma once
// JPEG from RGBA rows in memory, as they are: four bytes a pixel (the fourth
// is left out), top row first or, as a read-back from the device gives them,
// bottom row first. The rows go to the encoder where they lie, with no copy of
// the picture. The bytes are those SDL2_image writes for the same pixels and
// quality (baseline, the library's defaults), which is what encodes them where
// libjpeg-turbo is not at hand.
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// False (with `error`) when the encoder failed.
bool encodeJpeg(const uint8_t* rgba, int width, int height, bool bottomUp, int quality,
                std::vector<uint8_t>& out, std::string& error);

}  // namespace engine
