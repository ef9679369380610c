/*
 * Turns image files into RGBA pixels and back, and converts between straight and premultiplied
 * alpha. Decoding with inspection hooks a RowInspector into the decoder's row callback, so one
 * pass over the pixels both premultiplies them and gathers their opacity, visible box and block
 * map. The same inspector serves pictures already in memory. Rows must reach it once each, from
 * the top down, before its facts are taken.
 */
#include "engine/image/pixel_image.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <utility>

#include "engine/image/image_codec.hpp"

namespace engine {

// The pixels are handed over as decodeImage gives them; premultiplying is a separate call.
// Decoding into a local keeps `out` unchanged on failure.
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

// Run once per image: a second pass would darken translucent texels again. Rounds to nearest, so
// 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
void premultiplyAlpha(PixelImage& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c)
            image.rgba[i + c] = static_cast<uint8_t>((image.rgba[i + c] * a + 127) / 255);
    }
}

namespace {

// The alpha byte of a texel read as one 32-bit word, on either byte order.
constexpr uint32_t kAlpha = std::endian::native == std::endian::little ? 0xFF000000u : 0x000000FFu;

// Premultiplies rows and gathers their facts, one row at a time.
class RowInspector {
public:
    // The box starts inside out, minimums at the size and maximums at -1, so the first visible
    // texel sets all four sides.
    RowInspector(int width, int height, bool blocks) : w_(width), x0_(width), y0_(height) {
        if (!blocks) return;
        // Rounded up so that a partial block at the edge counts: 10 texels need 3 blocks.
        f_.blocksWide = (width + 3) / 4, f_.blocksHigh = (height + 3) / 4;
        f_.blocks.assign(static_cast<size_t>(f_.blocksWide) * f_.blocksHigh, 0);
    }

    void row(int y, uint8_t* p) {
        uint8_t* blockRow =
            f_.blocks.empty() ? nullptr : &f_.blocks[static_cast<size_t>(y / 4) * f_.blocksWide];
        int first = -1, last = -1;
        int x = 0;
        // Four texels (one block) at a time while they are all opaque or all
        // clear, as most of a picture is; one by one where they are mixed.
        for (; x + 4 <= w_; x += 4, p += 16) {
            uint32_t t[4];
            std::memcpy(t, p, 16);
            // The AND keeps a full alpha byte only if all four alphas are 255; such texels need no
            // premultiplying.
            if ((t[0] & t[1] & t[2] & t[3] & kAlpha) == kAlpha) {
                if (first < 0) first = x;
                last = x + 3;
                if (blockRow) blockRow[x >> 2] = 1;
                continue;
            }
            // The OR has a zero alpha byte only if all four texels are clear. Any colour left in
            // them is zeroed, as premultiplying would do.
            const uint32_t any = t[0] | t[1] | t[2] | t[3];
            if ((any & kAlpha) == 0) {
                opaque_ = false;
                if (any != 0) std::memset(p, 0, 16);
                continue;
            }
            for (int k = 0; k < 4; ++k) texel(x + k, p + 4 * k, blockRow, first, last);
        }
        // The last one to three texels of a width that is not a multiple of 4.
        for (; x < w_; ++x, p += 4) texel(x, p, blockRow, first, last);
        if (first >= 0) {
            x0_ = std::min(x0_, first), x1_ = std::max(x1_, last);
            // y1_ is assigned without a maximum, which is right only while rows come in ascending
            // order.
            y0_ = std::min(y0_, y), y1_ = y;
        }
    }

    // Call once, since the facts are moved out. With nothing visible the box keeps its empty
    // default, x1 and y1 at -1.
    ImageFacts finish() {
        f_.opaque = opaque_;
        f_.visible = x1_ >= 0;
        if (f_.visible) f_.x0 = x0_, f_.y0 = y0_, f_.x1 = x1_, f_.y1 = y1_;
        return std::move(f_);
    }

private:
    void texel(int x, uint8_t* p, uint8_t* blockRow, int& first, int& last) {
        const unsigned a = p[3];
        if (a != 255) {
            opaque_ = false;
            // Premultiplied, a transparent texel is (0, 0, 0, 0) whatever it held.
            for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>((p[c] * a + 127) / 255);
            // A clear texel touches neither box nor blocks. One of alpha 1 does, even if its
            // colour rounded to 0.
            if (a == 0) return;
        }
        last = x;
        if (first < 0) first = x;
        if (blockRow) blockRow[x >> 2] = 1;
    }

    ImageFacts f_;
    int w_;
    bool opaque_ = true;
    int x0_, x1_ = -1, y0_, y1_ = -1;
};

}  // namespace

ImageFacts premultiplyAndInspect(PixelImage& image, bool blocks) {
    const int w = image.width, h = image.height;
    // Too few pixels for the stated size gives default facts, neither opaque nor visible, and
    // leaves the pixels alone.
    if (w <= 0 || h <= 0 || image.rgba.size() < static_cast<size_t>(w) * h * 4) return {};
    RowInspector inspector(w, h, blocks);
    for (int y = 0; y < h; ++y) inspector.row(y, image.at(0, y));
    return inspector.finish();
}

bool decodeAndInspect(const FileReader& reader, const std::string& path, PixelImage& out, ImageFacts& facts,
                      std::string& error, int maxSide, long blocksFromArea) {
    if (path.empty()) {
        error = "no file";
        return false;
    }
    // Made at the first row, when the decoder knows the size.
    std::optional<RowInspector> inspector;
    const RowVisitor eachRow = [&](int width, int height, int y, uint8_t* row) {
        // With blocksFromArea 65536, a 256 x 256 image gets blocks and a 256 x 255 one does not.
        if (!inspector) inspector.emplace(width, height, static_cast<long>(width) * height >= blocksFromArea);
        inspector->row(y, row);
    };
    RgbaImage decoded;
    if (!decodeImage(reader, path, decoded, error, maxSide, eachRow)) return false;
    // Without rows nothing was premultiplied or inspected, so the picture is refused even though
    // decoding succeeded.
    if (!inspector) {
        error = "decoder gave no rows";
        return false;
    }
    out.width = decoded.width;
    out.height = decoded.height;
    // The PNG and JPEG decoders pass rows lying in the picture's own buffer, so these pixels are
    // already premultiplied.
    out.rgba = std::move(decoded.pixels);
    facts = inspector->finish();
    return true;
}

void unpremultiplyAlpha(PixelImage& image) {
    for (size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
        const unsigned a = image.rgba[i + 3];
        // Opaque texels would not change, and alpha 0 would divide by zero.
        if (a == 255 || a == 0) continue;
        for (int c = 0; c < 3; ++c) {
            // Rounding loses a little: 200 at alpha 128 was stored as 100 and returns as 199. A
            // colour above its alpha would pass 255, hence the clamp.
            const unsigned v = (image.rgba[i + c] * 255u + a / 2) / a;
            image.rgba[i + c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
}

bool isFullyOpaque(const PixelImage& image) {
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        if (image.rgba[i] != 255) return false;
    // An empty image does not count as opaque.
    return !image.rgba.empty();
}

PixelImage checkerImage(int width, int height) {
    PixelImage img;
    img.width = width > 0 ? width : 1;
    img.height = height > 0 ? height : 1;
    img.rgba.resize(static_cast<size_t>(img.width) * img.height * 4);
    constexpr int kSquare = 8;
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            // Square (0, 0) is magenta and its side neighbours are black, as the sum of the square
            // indices turns odd.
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
    // The pixels go out as they lie, so a premultiplied image needs unpremultiplyAlpha first. 90
    // is the quality.
    return encodeImage(path, image.rgba.data(), image.width, image.height, format, false, 90, error);
}

bool encodeImageFile(const std::string& path, ImageFormat format, const PixelImage& image) {
    std::string error;
    return encodeImageFile(path, format, image, error);
}

}  // namespace engine
