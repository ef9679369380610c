/*
 * Works on RGBA pixels in memory between the image codec and the device: decoding, converting
 * between straight and premultiplied alpha, measuring what is visible, and encoding. Decoding
 * yields straight alpha; premultiplyAndInspect then converts in place and gathers the facts in the
 * same pass, so it must run just once on an image, or its colours darken twice. The conversions
 * use integers rounded to the nearest value, so a trip there and back can lose a little colour.
 */
#include "engine/render/gl/pixel_image.hpp"

#include <algorithm>
#include <utility>

#include "engine/render/image_codec.hpp"

namespace engine {

// `out` is filled only after a successful decode, so a failure leaves it as it was.
bool decodeImageFile(const std::string& path, PixelImage& out, std::string& error, int maxSide) {
    if (path.empty()) {
        error = "no file";
        return false;
    }
    RgbaImage decoded;
    if (!decodeImage(path, decoded, error, maxSide)) return false;
    out.width = decoded.width;
    out.height = decoded.height;
    out.rgba = std::move(decoded.pixels);
    return true;
}

// Adding 127 before dividing by 255 rounds to nearest: colour 200 at alpha 128 gives (25600 + 127)
// / 255 = 100.
void premultiplyAlpha(PixelImage& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
    }
}

ImageFacts premultiplyAndInspect(PixelImage& image, bool blocks) {
    ImageFacts f;
    const int w = image.width, h = image.height;
    // With no size or too few bytes the pixels stay untouched and the facts keep their defaults.
    if (w <= 0 || h <= 0 || image.rgba.size() < static_cast<size_t>(w) * h * 4) return f;
    if (blocks) {
        // One flag for each 4x4 block, rounded up so that partial blocks at the right and bottom
        // count: a width of 10 gives 3 blocks.
        f.blocksWide = (w + 3) / 4, f.blocksHigh = (h + 3) / 4;
        f.blocks.assign(static_cast<size_t>(f.blocksWide) * f.blocksHigh, 0);
    }
    bool opaque = true;
    // Starts as an inside-out box, so the first visible row sets all sides; x1 still at -1
    // afterwards means nothing was visible.
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y) {
        uint8_t* p = image.at(0, y);
        uint8_t* blockRow = blocks ? &f.blocks[static_cast<size_t>(y / 4) * f.blocksWide] : nullptr;
        int first = -1, last = -1;
        for (int x = 0; x < w; ++x, p += 4) {
            const unsigned a = p[3];
            if (a == 255) {
                last = x;
                if (first < 0) first = x;
                if (blockRow) blockRow[x >> 2] = 1;
                continue;
            }
            opaque = false;
            // Premultiplied, a transparent texel is (0, 0, 0, 0) whatever it held.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
            // Only texels with some alpha reach the box and the block flags, yet a clear one has
            // already made the image not opaque.
            if (a == 0) continue;
            last = x;
            if (first < 0) first = x;
            if (blockRow) blockRow[x >> 2] = 1;
        }
        if (first >= 0) {
            // Both ends are inclusive. Rows come in rising order, so the latest visible row is
            // always y1.
            x0 = std::min(x0, first), x1 = std::max(x1, last);
            y0 = std::min(y0, y), y1 = y;
        }
    }
    f.opaque = opaque;
    f.visible = x1 >= 0;
    if (f.visible) f.x0 = x0, f.y0 = y0, f.x1 = x1, f.y1 = y1;
    return f;
}

void unpremultiplyAlpha(PixelImage& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Alpha 255 needs no change, and alpha 0 holds no colour to recover and would divide by
        // zero.
        if (a == 255 || a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            // Colour 100 at alpha 128 gives (25500 + 64) / 128 = 199, where premultiplying had
            // started from 200. A colour above its alpha would pass 255, hence the clamp.
            const unsigned v = (image.rgba[i + c] * 255u + a / 2) / a;
            image.rgba[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

// An image without pixels counts as not opaque.
bool isFullyOpaque(const PixelImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    return !image.rgba.empty();
}

// Opaque magenta and black squares of 8 pixels, magenta at the top left. A side of zero or less
// becomes 1, so there is always a pixel to upload.
PixelImage checkerImage(int width, int height) {
    PixelImage img;
    img.width = width > 0 ? width : 1;
    img.height = height > 0 ? height : 1;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    constexpr int kSquare = 8;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const bool magenta = ((x / kSquare) + (y / kSquare)) % 2 == 0;
            uint8_t* p = img.at(x, y);
            p[0] = magenta ? 255 : 0;
            p[1] = 0;
            p[2] = magenta ? 255 : 0;
            p[3] = 255;
        }
    }
    return img;
}

bool encodeImageFile(const std::string& path, ImageFormat format, const PixelImage& image,
                     std::string& error) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
        error = "no pixels";
        return false;
    }
    // The `false` marks the pixels as straight alpha, so premultiplied ones must go through
    // unpremultiplyAlpha first.
    return encodeImage(path, image.rgba.data(), image.width, image.height, format, false, 90, error);
}

// For callers that need only success or failure; the error text is discarded.
bool encodeImageFile(const std::string& path, ImageFormat format, const PixelImage& image) {
    std::string error;
    return encodeImageFile(path, format, image, error);
}

}  // namespace engine
