#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "engine/render/quad_trim.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/nine_slice_sprite.hpp"
#include "engine/scene/sprite.hpp"
#include "tests/engine/scene_env.hpp"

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
    // As a render target's texture is: its pixels on the device, rows bottom-up.
    engine::Texture target("rt", 150, 90, false);
    target.flippedV = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto s = c.deviceTexture ? Sprite::createWithTexture(&target) : Sprite::create("fish_1.png");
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
    EXPECT_EQ(sink.calls[0].vertices.size(), 36u);
    EXPECT_EQ(sink.calls[0].indices.size(), 150u);
    float maxShift = 0.f;
    // The sway of each vertex: 3 waves over the 2 s, phase (x + y) / 100 of its grid point.
    const auto sway = [&](size_t i, float time) {
        const float x = float(i % 6) / 5.f * box.size.width, y = float(i / 6) / 5.f * box.size.height;
        return std::sin(2.f * std::numbers::pi_v<float> * 3.f * (time / 2.f) + (x + y) * 0.01f) * 3.f;
    };
    for (size_t i = 0; i < 36; ++i) {
        const Vertex& v = sink.calls[0].vertices[i];
        const float gridX = box.getMinX() + float(i % 6) / 5.f * box.size.width;
        maxShift = std::max(maxShift, std::abs(v.pos.x - gridX));
        EXPECT_NEAR(v.pos.x, gridX + sway(i, 0.3f), 1e-4f);
        EXPECT_FLOAT_EQ(v.pos.y, box.getMinY() + float(i / 6) / 5.f * box.size.height) << "horizontal only";
    }
    EXPECT_GT(maxShift, 1.f);
    EXPECT_EQ(s->boundingBox(), box);
    // The next frame, and a new size: the kept mesh follows both.
    s->setWavesEffect(p, 1.1f);
    s->setTexture("fish_2.png");
    const Rect wider = s->boundingBox();
    CapturingSink next;
    s->visit(next, AffineTransform::identity());
    ASSERT_EQ(next.calls.size(), 1u);
    for (size_t i = 0; i < 36; ++i) {
        const float x = float(i % 6) / 5.f * wider.size.width, y = float(i / 6) / 5.f * wider.size.height;
        const float expected =
            wider.getMinX() + x +
            std::sin(2.f * std::numbers::pi_v<float> * 3.f * (1.1f / 2.f) + (x + y) * 0.01f) * 3.f;
        EXPECT_NEAR(next.calls[0].vertices[i].pos.x, expected, 1e-4f) << i;
    }
}

// A waving sprite keeps its mesh's uvs and colour: a change after a frame
// must reach the next one as on a sprite made afresh.
TEST_F(SpriteDrawTest, AKeptWavesMeshFollowsALookChange) {
    struct Case {
        const char* what;
        std::function<void(Sprite&)> change;
    };
    const Case cases[] = {
        {"opacity", [](Sprite& s) { s.setOpacity(90); }},
        {"colour",
         [](Sprite& s) {
             s.setColor({20, 200, 90});
         }},
        {"flipped", [](Sprite& s) { s.setFlippedY(true); }},
    };
    WavesParams p;
    p.gridX = 3, p.gridY = 2, p.amplitude = 4, p.duration = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto kept = Sprite::create("fish_1.png");
        kept->setWavesEffect(p, 0.2f);
        CapturingSink first;
        kept->visit(first, AffineTransform::identity());
        c.change(*kept);
        kept->setWavesEffect(p, 0.5f);
        auto fresh = Sprite::create("fish_1.png");
        c.change(*fresh);
        fresh->setWavesEffect(p, 0.5f);
        CapturingSink a, b;
        kept->visit(a, AffineTransform::identity());
        fresh->visit(b, AffineTransform::identity());
        ASSERT_EQ(a.calls.size(), 1u);
        ASSERT_EQ(b.calls.size(), 1u);
        ASSERT_EQ(a.calls[0].vertices.size(), b.calls[0].vertices.size());
        for (size_t i = 0; i < a.calls[0].vertices.size(); ++i) {
            EXPECT_EQ(a.calls[0].vertices[i].pos, b.calls[0].vertices[i].pos) << i;
            EXPECT_EQ(a.calls[0].vertices[i].uv, b.calls[0].vertices[i].uv) << i;
            EXPECT_EQ(a.calls[0].vertices[i].color, b.calls[0].vertices[i].color) << i;
        }
    }
}

// A sprite keeps its quad from frame to frame: every change of what it shows
// must still reach the next frame, which then matches a sprite made afresh.
TEST_F(SpriteDrawTest, AKeptQuadFollowsEveryChangeOfTheSprite) {
    struct Case {
        const char* what;
        std::function<void(Sprite&, Node&)> change;
    };
    const Case cases[] = {
        {"moved", [](Sprite& s, Node&) { s.setPosition(40, 70); }},
        {"its parent moved", [](Sprite&, Node& parent) { parent.setPosition(-15, 20); }},
        {"scaled", [](Sprite& s, Node&) { s.setScale(0.5f, 2.f); }},
        {"rotated", [](Sprite& s, Node&) { s.setRotation(30.f); }},
        {"anchor",
         [](Sprite& s, Node&) {
             s.setAnchorPoint({0.f, 1.f});
         }},
        {"colour",
         [](Sprite& s, Node&) {
             s.setColor({10, 200, 30});
         }},
        {"opacity", [](Sprite& s, Node&) { s.setOpacity(40); }},
        {"flipped x", [](Sprite& s, Node&) { s.setFlippedX(true); }},
        {"flipped y", [](Sprite& s, Node&) { s.setFlippedY(true); }},
        {"another image", [](Sprite& s, Node&) { s.setTexture("fish_2.png"); }},
        {"another size",
         [](Sprite& s, Node&) {
             s.setContentSize({30, 12});
         }},
        {"blend", [](Sprite& s, Node&) { s.setBlendFunc(BlendFunc::additive()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto parent = Node::create();
        auto* s = parent->addChild(Sprite::create("fish_1.png"));
        s->setPosition(100, 100);
        CapturingSink first;
        parent->visit(first, AffineTransform::identity());
        c.change(*s, *parent);
        CapturingSink kept;
        parent->visit(kept, AffineTransform::identity());

        auto freshParent = Node::create();
        auto* fresh = freshParent->addChild(Sprite::create("fish_1.png"));
        fresh->setPosition(100, 100);
        c.change(*fresh, *freshParent);
        CapturingSink made;
        freshParent->visit(made, AffineTransform::identity());
        ASSERT_EQ(kept.calls.size(), 1u);
        ASSERT_EQ(made.calls.size(), 1u);
        EXPECT_EQ(kept.calls[0].texture, made.calls[0].texture);
        EXPECT_EQ(kept.calls[0].blend, made.calls[0].blend);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(kept.calls[0].vertices[i].pos, made.calls[0].vertices[i].pos) << i;
            EXPECT_EQ(kept.calls[0].vertices[i].uv, made.calls[0].vertices[i].uv) << i;
            EXPECT_EQ(kept.calls[0].vertices[i].color, made.calls[0].vertices[i].color) << i;
        }
    }
}

// Once the device knows an image's empty margins, a sprite cuts its quad
// to them as the renderer would (the same function), and follows a new view.
TEST_F(SpriteDrawTest, ASpriteCutsItsQuadToTheContentTheDeviceFound) {
    Texture* t = ctx().textures().getMutable("fish_1.png");
    auto s = Sprite::create("fish_1.png");
    s->setPosition(200, 100);
    CapturingSink whole;
    s->visit(whole, AffineTransform::identity());
    ASSERT_EQ(whole.calls.size(), 1u);
    const std::vector<Vertex> full = whole.calls[0].vertices;

    Texture::DeviceView view;
    view.owner = 7, view.generation = t->generation, view.stamp = 1;
    view.trimmed = true, view.cu0 = 0.25f, view.cv0 = 0.1f, view.cu1 = 0.75f, view.cv1 = 0.6f;
    t->device = view;
    Vertex expected[4];
    ASSERT_TRUE(trimQuadToContent(view, full, expected));
    CapturingSink cut;
    s->visit(cut, AffineTransform::identity());
    ASSERT_EQ(cut.calls.size(), 1u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(cut.calls[0].vertices[i].pos, expected[i].pos) << i;
        EXPECT_EQ(cut.calls[0].vertices[i].uv, expected[i].uv) << i;
    }
    // Erasing blends keep the cut too; a blend where a clear source changes
    // the pixel (additive keeps it; one, zero does not) draws whole.
    s->setBlendFunc({gl_factor::kOne, gl_factor::kZero});
    CapturingSink opaqueBlend;
    s->visit(opaqueBlend, AffineTransform::identity());
    EXPECT_EQ(opaqueBlend.calls[0].vertices[0].pos, full[0].pos);
    s->setBlendFunc(BlendFunc::premultiplied());
    // A view filled again without margins: whole again.
    view.stamp = 2, view.trimmed = false;
    t->device = view;
    CapturingSink again;
    s->visit(again, AffineTransform::identity());
    EXPECT_EQ(again.calls[0].vertices[0].pos, full[0].pos);
    EXPECT_EQ(again.calls[0].vertices[3].uv, full[3].uv);
    // An image replaced since the view was filled: whole, until the device looks again.
    view.stamp = 3, view.trimmed = true;
    t->device = view;
    ++t->generation;
    CapturingSink stale;
    s->visit(stale, AffineTransform::identity());
    EXPECT_EQ(stale.calls[0].vertices[0].pos, full[0].pos);
    t->device = {};
}

TEST_F(SpriteDrawTest, NineSliceKeepsCornersAndStretchesTheMiddle) {
    // Setting.png is 84x84; insets leave 10-pixel borders.
    auto n = NineSliceSprite::create("Setting.png", Rect(10, 10, 64, 64));
    EXPECT_EQ(n->getContentSize(), Size(84, 84));
    n->setAnchorPoint({0, 0});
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
    EXPECT_EQ(v[5].pos, Vec2(10, 20));
    EXPECT_FLOAT_EQ(v[5].uv.x, 10.f / 84.f);
    EXPECT_FLOAT_EQ(v[5].uv.y, 10.f / 84.f);
}

}  // namespace
}  // namespace engine::test
