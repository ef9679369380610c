#pragma once
// RGBA8 pixels in memory, rows top-down, and their file forms. Decoding
// premultiplies alpha (the renderer's convention); encoding takes straight
// alpha. The file work is the shared image codec's.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/file_reader.hpp"
#include "engine/image/image_format.hpp"

namespace engine {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4, top row first

    uint8_t* at(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// False (image untouched, `error` set) when the file is missing, not an image,
// or wider or taller than `maxSide`. From the local disk.
bool decodeImageFile(const std::string& path, PixelImage& out, std::string& error, int maxSide);
void premultiplyAlpha(PixelImage& image);

// What drawing needs to know of an image's pixels, found in the one pass that
// premultiplies them (straight alpha in, premultiplied out).
struct ImageFacts {
    bool opaque = false;   // every texel fully opaque (and there is one)
    bool visible = false;  // some texel is not fully transparent
    // The box of the texels that are not fully transparent, inclusive,
    // texel x to the right and y down from the top row.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    // With `blocks` asked for: one byte per 4 x 4 texels, row by row
    // (blocksWide per row), nonzero where a texel is not fully transparent.
    int blocksWide = 0, blocksHigh = 0;
    std::vector<uint8_t> blocks;
};
ImageFacts premultiplyAndInspect(PixelImage& image, bool blocks);
// decodeImageFile and premultiplyAndInspect in one: each row is premultiplied
// and looked at as the decoder finishes it. Blocks are gathered for images of
// at least `blocksFromArea` texels.
bool decodeAndInspect(const FileReader& reader, const std::string& path, PixelImage& out, ImageFacts& facts,
                      std::string& error, int maxSide, long blocksFromArea);
void unpremultiplyAlpha(PixelImage& image);
bool isFullyOpaque(const PixelImage& image);
// The stand-in for a missing or broken image: magenta and black squares. It is
// small whatever size the broken file declared; drawing stretches it.
PixelImage checkerImage(int width, int height);
// PNG keeps alpha; JPEG drops it. Finished (file closed) when it returns; the
// old file stays as it was when writing fails (`error` says why).
bool encodeImageFile(const std::string& path, ImageFormat format, const PixelImage& image,
                     std::string& error);
bool encodeImageFile(const std::string& path, ImageFormat format, const PixelImage& image);

}  // namespace engine
