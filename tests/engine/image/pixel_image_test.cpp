// Premultiplying with what drawing needs to know, in the pass that decodes
// (four texels at a time where it can): the same texels and facts as taking
// every texel on its own.
#include "engine/image/pixel_image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/base/random.hpp"

namespace {

// Texel by texel, the plain way.
engine::ImageFacts oneByOne(engine::PixelImage& image, bool blocks) {
    engine::ImageFacts f;
    const int w = image.width, h = image.height;
    if (blocks) {
        f.blocksWide = (w + 3) / 4, f.blocksHigh = (h + 3) / 4;
        f.blocks.assign(size_t(f.blocksWide) * f.blocksHigh, 0);
    }
    f.opaque = true;
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = image.at(x, y);
            const unsigned a = p[3];
            if (a != 255) f.opaque = false;
            for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * a + 127) / 255);
            if (a == 0) continue;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            if (blocks) f.blocks[size_t(y / 4) * f.blocksWide + x / 4] = 1;
        }
    f.visible = x1 >= 0;
    if (f.visible) f.x0 = x0, f.y0 = y0, f.x1 = x1, f.y1 = y1;
    return f;
}

// Runs of clear, opaque and partly clear texels (colour left in the clear
// ones, as drawing programs leave it), so that groups of four come all
// clear, all opaque and mixed.
engine::PixelImage runs(int w, int h, const std::string& alphas, uint32_t seed) {
    engine::Random random(seed);
    const auto upTo = [&](uint32_t n) { return random.next() % (n + 1); };
    engine::PixelImage img;
    img.width = w, img.height = h;
    img.rgba.resize(size_t(w) * h * 4);
    size_t at = 0;
    for (int i = 0; i < w * h; ++i) {
        if (upTo(5) == 0) at = upTo(uint32_t(alphas.size()) - 1);
        const char kind = alphas[at];
        uint8_t* p = &img.rgba[size_t(i) * 4];
        for (int c = 0; c < 3; ++c) p[c] = uint8_t(upTo(255));
        p[3] = kind == 'o' ? 255 : kind == 'c' ? 0 : uint8_t(1 + upTo(253));
    }
    return img;
}

TEST(PixelImage, PremultiplyAndInspectFindTheSameAsTexelByTexel) {
    struct Case {
        const char* what;
        int w, h;
        std::string alphas;  // o: opaque, c: clear, p: partly clear
    };
    const Case cases[] = {
        {"all opaque", 16, 5, "o"},         {"all clear, colour left in", 12, 4, "c"},
        {"clear and opaque", 33, 17, "oc"}, {"all three", 37, 9, "ocp"},
        {"partly clear only", 8, 8, "p"},   {"narrower than a block", 3, 6, "ocp"},
        {"one texel", 1, 1, "p"},           {"a clear edge round opaque", 7, 7, "occc"},
    };
    for (const Case& c : cases)
        for (const bool blocks : {false, true})
            for (uint32_t seed = 1; seed <= 4; ++seed) {
                SCOPED_TRACE(std::string(c.what) + (blocks ? ", blocks" : "") + ", seed " +
                             std::to_string(seed));
                engine::PixelImage fast = runs(c.w, c.h, c.alphas, seed), plain = fast;
                const engine::ImageFacts got = engine::premultiplyAndInspect(fast, blocks);
                const engine::ImageFacts want = oneByOne(plain, blocks);
                EXPECT_EQ(fast.rgba, plain.rgba);
                EXPECT_EQ(got.opaque, want.opaque);
                EXPECT_EQ(got.visible, want.visible);
                EXPECT_EQ(std::vector<int>({got.x0, got.y0, got.x1, got.y1}),
                          std::vector<int>({want.x0, want.y0, want.x1, want.y1}));
                EXPECT_EQ(got.blocksWide, want.blocksWide);
                EXPECT_EQ(got.blocks, want.blocks);
            }
}

}  // namespace
