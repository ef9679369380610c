/*
 * Draws plain, wave-distorted and nine-slice sprites and checks the geometry that comes out. Each
 * test builds one node, visits it with the identity transform, so vertex positions are in the
 * node's parent space, and reads the single call recorded by a CapturingSink. The fixture's
 * context supplies the textures and has to exist before a sprite is created.
 */
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/nine_slice_sprite.hpp"
#include "engine/scene/sprite.hpp"
#include "scene_env.hpp"

namespace engine::test {
namespace {

using SpriteDrawTest = SceneEnv;

// Corners of a drawn quad in {bl, br, tl, tr} order.
struct Corner {
    Vec2 pos, uv;
};

TEST_F(SpriteDrawTest, QuadCarriesTransformUvsAndPremultipliedColour) {
    struct Case {
        const char* what;
        bool flipX, flipY, deviceTexture;
        Vec2 uvBottomLeft, uvTopRight;
    };
    const Case cases[] = {
        {"plain image: v = 0 is the top row", false, false, false, {0, 1}, {1, 0}},
        {"flipped x swaps u", true, false, false, {1, 1}, {0, 0}},
        {"flipped y swaps v", false, true, false, {0, 0}, {1, 1}},
        {"render target texture runs bottom-up", false, false, true, {0, 0}, {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The device texture has the same 150x90 size as the picture, so one set of expected
        // positions serves both kinds of source.
        auto s = c.deviceTexture
                     ? Sprite::createWithTexture(ctx().textures().createDeviceTexture("rt", 150, 90))
                     : Sprite::create("fish_1.png");
        s->setPosition(200, 100);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setColor({255, 128, 0});
        s->setOpacity(128);
        CapturingSink sink;
        s->visit(sink, AffineTransform::identity());
        ASSERT_EQ(sink.calls.size(), 1u);
        const auto& v = sink.calls[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // Anchor in the centre: the 150x90 picture spans 125..275 x 55..145.
        EXPECT_EQ(v[0].pos, Vec2(125, 55));
        EXPECT_EQ(v[3].pos, Vec2(275, 145));
        EXPECT_EQ(v[0].uv, c.uvBottomLeft);
        EXPECT_EQ(v[3].uv, c.uvTopRight);
        // Opacity scales the colour as well as the alpha: 255 * 128 / 255 = 128, and 128 * 128 /
        // 255 = 64.25, stored as 64.
        EXPECT_EQ(v[0].color, (Color4B{128, 64, 0, 128}));
        EXPECT_EQ(sink.calls[0].blend, BlendFunc::premultiplied());
        // The flip mirrors the picture only: the box stays.
        EXPECT_EQ(s->boundingBox(), Rect(125, 55, 150, 90));
    }
}

TEST_F(SpriteDrawTest, WavesDistortTheMeshButNotTheNode) {
    auto s = Sprite::create("fish_1.png");
    s->setPosition(300, 300);
    const Rect box = s->boundingBox();
    WavesParams p;
    p.gridX = 5;
    p.gridY = 5;
    p.amplitude = 3;
    p.duration = 2;
    s->setWavesEffect(p, 0.3f);
    CapturingSink sink;
    s->visit(sink, AffineTransform::identity());
    ASSERT_EQ(sink.calls.size(), 1u);
    // Five cells a side need 6 * 6 = 36 shared vertices, and 25 cells of two triangles give 25 * 6
    // = 150 indices.
    EXPECT_EQ(sink.calls[0].vertices.size(), 36u);
    EXPECT_EQ(sink.calls[0].indices.size(), 150u);
    float maxShift = 0.f;
    for (size_t i = 0; i < 36; ++i) {
        const Vertex& v = sink.calls[0].vertices[i];
        // Vertices run row by row, six to a row: i = 7 is column 1, row 1, a fifth of the width
        // from the left edge.
        const float gridX = box.getMinX() + float(i % 6) / 5.f * box.size.width;
        maxShift = std::max(maxShift, std::abs(v.pos.x - gridX));
        EXPECT_LE(std::abs(v.pos.x - gridX), 3.001f);
        EXPECT_FLOAT_EQ(v.pos.y, box.getMinY() + float(i / 6) / 5.f * box.size.height) << "horizontal only";
    }
    // Without a lower limit an undistorted mesh would pass as well.
    EXPECT_GT(maxShift, 1.f);
    EXPECT_EQ(s->boundingBox(), box);
}

TEST_F(SpriteDrawTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // Setting.png is 84x84; insets leave 10-pixel borders.
    auto n = NineSliceSprite::create("Setting.png", Rect(10, 10, 64, 64));
    EXPECT_EQ(n->getContentSize(), Size(84, 84));
    n->setAnchorPoint({0, 0});
    // The 10-pixel borders leave a middle of 180x10.
    n->setContentSize({200, 30});
    CapturingSink sink;
    n->visit(sink, AffineTransform::identity());
    ASSERT_EQ(sink.calls.size(), 1u);
    const auto& v = sink.calls[0].vertices;
    ASSERT_EQ(v.size(), 16u);
    EXPECT_EQ(sink.calls[0].indices.size(), 54u);
    // Vertex rows run from the top; columns at 0, 10, 190, 200.
    EXPECT_EQ(v[0].pos, Vec2(0, 30));
    EXPECT_EQ(v[1].pos, Vec2(10, 30));
    EXPECT_EQ(v[2].pos, Vec2(190, 30));
    EXPECT_EQ(v[15].pos, Vec2(200, 0));
    // Four vertices to a row make v[5] row 1, column 1: 10 in from the left and 30 - 10 = 20 up.
    // Its uv still divides by the picture's 84 pixels, not by the stretched size.
    EXPECT_EQ(v[5].pos, Vec2(10, 20));
    EXPECT_FLOAT_EQ(v[5].uv.x, 10.f / 84.f);
    EXPECT_FLOAT_EQ(v[5].uv.y, 10.f / 84.f);
}

}  // namespace
}  // namespace engine::test
