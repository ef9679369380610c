/*
 * Shrinks a picture by area averaging: the output size is fixed first, then each output pixel maps
 * back to a rectangle of source pixels whose sums are divided down to one colour and alpha.
 */
#include "engine/image/image_scale.hpp"

#include <algorithm>
#include <cstdint>

namespace engine {

RgbaImage shrinkToFit(const RgbaImage& image, int maxSide) {
    const int longest = std::max(image.width, image.height);
    if (longest <= maxSide || maxSide <= 0) return image;
    RgbaImage out;
    // Neither side drops below one pixel: 1000 x 10 at maxSide 64 gives 64 x 1, since 10 * 64 /
    // 1000 is 0.
    out.width = std::max(1, int(int64_t(image.width) * maxSide / longest));
    out.height = std::max(1, int(int64_t(image.height) * maxSide / longest));
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y) {
        const int y0 = int(int64_t(y) * image.height / out.height);
        // A span ends where the next begins: 5 rows into 2 give rows 0 to 1, then 2 to 4.
        const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * image.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = int(int64_t(x) * image.width / out.width);
            const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * image.width / out.width));
            uint64_t r = 0, g = 0, b = 0, a = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint8_t* p = image.pixels.data() + (size_t(sy) * size_t(image.width) + size_t(x0)) * 4;
                for (int sx = x0; sx < x1; ++sx, p += 4) {
                    r += uint64_t(p[0]) * p[3];
                    g += uint64_t(p[1]) * p[3];
                    b += uint64_t(p[2]) * p[3];
                    a += p[3];
                }
            }
            const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
            uint8_t* q = out.pixels.data() + (size_t(y) * size_t(out.width) + size_t(x)) * 4;
            // Colour divides by the alpha sum, alpha by the pixel count, both rounded: an opaque
            // red 255 beside a clear pixel gives red 255, alpha 128.
            q[0] = a ? uint8_t((r + a / 2) / a) : 0;
            q[1] = a ? uint8_t((g + a / 2) / a) : 0;
            q[2] = a ? uint8_t((b + a / 2) / a) : 0;
            q[3] = uint8_t((a + n / 2) / n);
        }
    }
    return out;
}

}  // namespace engine
