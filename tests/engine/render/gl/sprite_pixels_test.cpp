// Scene nodes through the GLES2 renderer: where sprites, bars and render
// textures land, probed pixel by pixel.
#include <gtest/gtest.h>

#include "engine/image/image_codec.hpp"
#include "engine/scene/progress_bar.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"

namespace {

using engine::Vec2;
using tw_test::near;
using tw_test::pixel;
using tw_test::Rgba;

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255},
    kWhite{255, 255, 255, 255}, kBlack{0, 0, 0, 255};

// The 64-pixel scene here is probed with y counting upwards, while the source image is built with
// row 0 at the top. SetUp writes the pictures, a test poses a node, and drawn() returns the frame
// to probe.
class SpritePixels : public tw_test::GlTest {
protected:
    void SetUp() override {
        tw_test::GlTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with a half-built fixture.
        if (HasFatalFailure()) return;
        // 20x20: red top-left, blue top-right, green bottom-left, white bottom-right.
        engine::PixelImage img = solid(20, 20, kWhite);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                // Four different quarters let a probe tell a flip from a turn. The red block in
                // image rows 0 to 9 is the upper one on screen: for a sprite centred at (32, 32)
                // it fills x 22 to 32 and y 32 to 42.
                const Rgba c = y < 10 ? (x < 10 ? kRed : kBlue) : (x < 10 ? kGreen : kWhite);
                uint8_t* p = img.at(x, y);
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = 255;
            }
        // Tests refer to these pictures by bare name in Sprite::create, so both must be written
        // before a test body runs.
        writePng("quads.png", img);
        writePng("white.png", solid(40, 40, kWhite));
    }
    // Renders one node as a whole frame. The identity parent transform makes the node's own
    // position a target coordinate, which is why the probes can be worked out by hand.
    engine::PixelImage drawn(engine::Node& node) {
        begin();
        node.visit(*renderer_, engine::AffineTransform::identity());
        return end();
    }
};

// Probes keep a few pixels away from edges and colour borders, so blending at a seam cannot decide
// a result.
TEST_F(SpritePixels, TransformedSpritesLandWhereExpected) {
    struct Probe {
        int x, y;
        Rgba want;
    };
    struct Case {
        const char* name;
        Vec2 position;
        Vec2 anchor;
        float rotation, scaleX, scaleY;
        bool flipX, flipY;
        std::vector<Probe> probes;
    };
    const Vec2 c{32, 32}, mid{0.5f, 0.5f};
    // With the centre anchor the unscaled sprite covers 22 to 42 on both axes, so (32, 45) is
    // background. Turning 90 clockwise takes an offset (x, y) to (y, -x): red at (-5, 5) from the
    // centre moves to (5, 5), the pixel (37, 37). Scale 2 widens the cover to 12 to 52. Both
    // corner-anchored cases cover 10 to 30, reached from opposite corners.
    const std::vector<Case> cases = {
        {"plain",
         c,
         mid,
         0,
         1,
         1,
         false,
         false,
         {{27, 37, kRed}, {37, 37, kBlue}, {27, 27, kGreen}, {37, 27, kWhite}, {32, 45, kBlack}}},
        {"flipped x", c, mid, 0, 1, 1, true, false, {{27, 37, kBlue}, {37, 37, kRed}, {27, 27, kWhite}}},
        {"flipped y", c, mid, 0, 1, 1, false, true, {{27, 37, kGreen}, {27, 27, kRed}, {37, 27, kBlue}}},
        {"mirrored by scale", c, mid, 0, -1, 1, false, false, {{27, 37, kBlue}, {37, 37, kRed}}},
        {"rotated 90 clockwise",
         c,
         mid,
         90,
         1,
         1,
         false,
         false,
         {{37, 37, kRed}, {37, 27, kBlue}, {27, 27, kWhite}, {27, 37, kGreen}}},
        {"scaled 2",
         c,
         mid,
         0,
         2,
         2,
         false,
         false,
         {{15, 49, kRed}, {49, 49, kBlue}, {49, 15, kWhite}, {32, 54, kBlack}}},
        {"scaled x only", c, mid, 0, 2, 1, false, false, {{15, 37, kRed}, {15, 45, kBlack}}},
        {"anchored bottom-left",
         {10, 10},
         {0, 0},
         0,
         1,
         1,
         false,
         false,
         {{15, 15, kGreen}, {25, 25, kBlue}, {5, 5, kBlack}}},
        {"anchored top-right",
         {30, 30},
         {1, 1},
         0,
         1,
         1,
         false,
         false,
         {{15, 25, kRed}, {25, 15, kWhite}, {35, 35, kBlack}}},
    };
    for (const Case& k : cases) {
        auto s = engine::Sprite::create("quads.png");
        s->setPosition(k.position);
        s->setAnchorPoint(k.anchor);
        s->setRotation(k.rotation);
        s->setScale(k.scaleX, k.scaleY);
        s->setFlippedX(k.flipX);
        s->setFlippedY(k.flipY);
        const auto img = drawn(*s);
        for (const Probe& p : k.probes)
            EXPECT_TRUE(near(pixel(img, p.x, p.y), p.want)) << k.name << " at " << p.x << "," << p.y;
    }
}

// A rate of 0 on an axis leaves the bar at full extent there. The quarter cases show it: trimmed
// about the middle as well, the bar would span only 27 to 37 across, and the probe at 40 would
// miss it.
TEST_F(SpritePixels, BarsFillFromTheirMidpointAlongTheirRate) {
    struct Case {
        const char* name;
        Vec2 midpoint, rate;
        float percent;
        int inX, inY, outX, outY;  // bar at 12..52 in both axes
    };
    // The bar is 40 pixels long from 12, so 25 percent ends at 22, between the probes at 15 and
    // 28, and 75 percent ends at 42, between 40 and 48. At 100 percent the outer probe at 55 lies
    // beyond the bar itself.
    const Case cases[] = {
        {"left to right, a quarter", {0, 0.5f}, {1, 0}, 25, 15, 40, 28, 40},
        {"left to right, full", {0, 0.5f}, {1, 0}, 100, 50, 40, 55, 40},
        {"bottom to top, a quarter", {0.5f, 0}, {0, 1}, 25, 40, 15, 40, 28},
        {"bottom to top, three quarters", {0.5f, 0}, {0, 1}, 75, 40, 40, 40, 48},
    };
    for (const Case& k : cases) {
        auto bar = engine::ProgressBar::create(engine::Sprite::create("white.png"));
        bar->setMidpoint(k.midpoint);
        bar->setBarChangeRate(k.rate);
        bar->setPercentage(k.percent);
        bar->setPosition(32, 32);
        const auto img = drawn(*bar);
        EXPECT_TRUE(near(pixel(img, k.inX, k.inY), kWhite)) << k.name;
        EXPECT_TRUE(near(pixel(img, k.outX, k.outY), kBlack)) << k.name;
    }
}

TEST_F(SpritePixels, ARenderTextureShowsWhatWasDrawnIntoItTheRightWayUp) {
    auto canvas = engine::RenderTexture::create(40, 40);
    canvas->clear({0, 0, 1, 1});
    auto brush = engine::Sprite::create("white.png");
    // The 40-pixel picture shrinks to 10, so centred at (5, 35) it fills x 0 to 10 and y 30 to 40
    // of the canvas.
    brush->setScale(0.25f);
    brush->setPosition(5, 35);  // top-left corner of the canvas
    canvas->begin();
    canvas->drawNode(*brush);
    // Drawing into the canvas is closed before drawn() opens the frame that shows it.
    canvas->end();
    canvas->setPosition(32, 32);  // shown centred: canvas covers 12..52
    const auto img = drawn(*canvas);
    // The brush should appear at x 12 to 22, y 42 to 52. A canvas shown upside down would put
    // white at (15, 15), and a mirrored one at (49, 49), so both of those must be blue.
    EXPECT_TRUE(near(pixel(img, 15, 49), kWhite));
    EXPECT_TRUE(near(pixel(img, 15, 15), kBlue));
    EXPECT_TRUE(near(pixel(img, 49, 49), kBlue));
}

TEST_F(SpritePixels, SavedPicturesDecodeWithTheTargetsSizeAndColours) {
    struct Case {
        engine::ImageFormat format;
        const char* file;
        int tolerance;
    };
    // JPEG is lossy and may shift flat colours a little, hence the wider tolerance. PNG gets only
    // a small allowance.
    const Case cases[] = {{engine::ImageFormat::Jpeg, "Image_Save.jpg", 12},
                          {engine::ImageFormat::Png, "pic.png", 2}};
    for (const Case& k : cases) {
        // Unequal sides make a swapped width and height show up in the size checks.
        auto target = renderer_->createRenderTarget(30, 20);
        target->clear({0, 0, 0, 1});
        target->begin();
        // The quad fills the full height of the left half, so the probes at x 5 and x 25 fall well
        // to either side of its edge at 15.
        tw_test::quad(target->sink(), nullptr, {0, 0, 15, 20}, {200, 40, 40, 255});
        target->end();
        const std::string path = (tmp_ / k.file).string();
        std::string error;
        ASSERT_TRUE(target->save(path, k.format, error)) << error;
        engine::RgbaImage back;
        // Fatal, because the size and pixels of an image that failed to decode would mean nothing
        // below.
        ASSERT_TRUE(engine::decodeImage(path, back)) << k.file;
        EXPECT_EQ(back.width, 30);
        EXPECT_EQ(back.height, 20);
        engine::PixelImage img{back.width, back.height, back.pixels};
        // Rows come back top-down: the left half is the quad, the right stays black.
        EXPECT_TRUE(near(pixel(img, 5, 10), {200, 40, 40, 255}, k.tolerance)) << k.file;
        EXPECT_TRUE(near(pixel(img, 25, 10), kBlack, k.tolerance)) << k.file;
    }
}

}  // namespace
