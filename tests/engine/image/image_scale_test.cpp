/*
 * Checks engine::shrinkToFit on size, with plain images of one colour that must keep it, and on
 * blending, with two pixels of unequal alpha merged into one.
 */
#include "engine/image/image_scale.hpp"

#include <gtest/gtest.h>

namespace {

engine::RgbaImage filled(int w, int h, std::array<uint8_t, 4> rgba) {
    engine::RgbaImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.pixels.insert(image.pixels.end(), rgba.begin(), rgba.end());
    return image;
}

TEST(ShrinkToFit, TheLongerSideComesDownToTheLimitInTheImagesShape) {
    // The shorter side is rounded down but stays at least 1: 300x100 gives 100 * 256 / 300 = 85.3,
    // so 85, while 5000x1 would come to 0.
    const struct {
        int w, h, limit, outW, outH;
    } cases[] = {
        {2048, 2048, 256, 256, 256}, {300, 100, 256, 256, 85}, {100, 3000, 256, 8, 256},
        {100, 100, 256, 100, 100},   {5000, 1, 256, 256, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const engine::RgbaImage out = engine::shrinkToFit(filled(c.w, c.h, {10, 20, 30, 255}), c.limit);
        EXPECT_EQ(out.width, c.outW);
        EXPECT_EQ(out.height, c.outH);
        ASSERT_EQ(out.pixels.size(), size_t(c.outW) * c.outH * 4);
        EXPECT_EQ(out.pixels[0], 10);
        EXPECT_EQ(out.pixels[3], 255);
    }
}

// Clear pixels lend the average no colour: a red pixel beside a clear blue
// one gives a half-clear red, not purple.
TEST(ShrinkToFit, PixelsAreAveragedByTheirAlpha) {
    engine::RgbaImage image;
    image.width = 2;
    image.height = 1;
    image.pixels = {255, 0, 0, 255, 0, 0, 255, 0};
    const engine::RgbaImage out = engine::shrinkToFit(image, 1);
    ASSERT_EQ(out.width, 1);
    // Alpha is the plain mean, 255 / 2 = 127.5 rounded up to 128; red, weighted by alpha, stays
    // 255 * 255 / 255 = 255.
    EXPECT_EQ(out.pixels, (std::vector<uint8_t>{255, 0, 0, 128}));
}

}  // namespace
