// A sprite drawn frame after frame hands the renderer the quad it kept, and
// the renderer sends what it made of it last time (QuadMemo). Whatever changes
// after that must show on the next frame exactly as on a sprite made afresh
// with the change: the same vertices to the device and the same pixels.
#include <cstring>
#include <functional>
#include <vector>

#include "engine/scene/sprite.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"

namespace {

using engine::AffineTransform;
using engine::Node;
using engine::Sprite;
using tw_test::GlTest;

// A soft dot in a wide transparent margin (the renderer cuts quads to it),
// placed at `x0` in a 16x16 picture.
engine::PixelImage dotAt(int x0) {
    engine::PixelImage img;
    img.width = img.height = 16;
    img.rgba.assign(16 * 16 * 4, 0);
    for (int y = 5; y < 10; ++y)
        for (int x = x0; x < x0 + 5; ++x) {
            uint8_t* p = img.at(x, y);
            p[0] = 255, p[1] = uint8_t(40 * (x - x0)), p[2] = 30, p[3] = uint8_t(y == 9 ? 128 : 255);
        }
    return img;
}

// A large picture mostly empty, two dots far apart: drawn part by part.
engine::PixelImage sparse() {
    engine::PixelImage img;
    img.width = img.height = 256;
    img.rgba.assign(256 * 256 * 4, 0);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            for (int at : {10, 200}) {
                uint8_t* p = img.at(at + x, at + y);
                p[0] = 40, p[1] = 220, p[2] = uint8_t(at), p[3] = 255;
            }
    return img;
}

struct Tree {
    std::unique_ptr<Node> root = Node::create();
    Node* parent = nullptr;
    Node* other = nullptr;
    Sprite* sprite = nullptr;
};

Tree makeTree(const char* image) {
    Tree t;
    t.parent = t.root->addChild(Node::create());
    t.other = t.root->addChild(Node::create());
    t.other->setPosition(7, -4);
    t.sprite = t.parent->addChild(Sprite::create(image));
    t.sprite->setPosition(30, 28);
    t.sprite->setScale(1.5f);
    return t;
}

class KeptQuadTest : public GlTest {
protected:
    struct Frame {
        std::vector<engine::Vertex> vertices;
        engine::PixelImage pixels;
    };
    Frame draw(Node& root) {
        begin({64, 64});
        tw_test::quad(*renderer_, nullptr, {0, 0, 64, 64}, {0, 0, 120, 255});
        root.visit(*renderer_, AffineTransform::identity());
        Frame f;
        f.vertices.assign(renderer_->pendingVertices().begin(), renderer_->pendingVertices().end());
        f.pixels = end();
        return f;
    }
};

TEST_F(KeptQuadTest, AChangeAfterADrawShowsOnTheNextFrameAsOnAFreshSprite) {
    writePng("dot.png", dotAt(6));
    writePng("ring.png", dotAt(2));
    writePng("block.png", solid(8, 6, {200, 180, 20, 255}));
    writePng("sparse.png", sparse());
    struct Case {
        const char* what;
        const char* image;
        std::function<void(Tree&)> change;
    };
    const Case cases[] = {
        {"moved", "dot.png", [](Tree& t) { t.sprite->setPosition(20, 40); }},
        {"rotated", "dot.png", [](Tree& t) { t.sprite->setRotation(25); }},
        {"its parent scaled", "dot.png", [](Tree& t) { t.parent->setScale(0.5f, 1.25f); }},
        {"its parent moved", "dot.png", [](Tree& t) { t.parent->setPosition(-6, 9); }},
        {"re-parented", "dot.png", [](Tree& t) { t.other->addChild(t.parent->detachChild(t.sprite)); }},
        {"another texture", "dot.png", [](Tree& t) { t.sprite->setTexture("ring.png"); }},
        {"a texture of another size", "dot.png", [](Tree& t) { t.sprite->setTexture("block.png"); }},
        {"flipped", "dot.png", [](Tree& t) { t.sprite->setFlippedX(true); }},
        {"another blend", "dot.png", [](Tree& t) { t.sprite->setBlendFunc(engine::BlendFunc::additive()); }},
        {"translucent (an opaque image blends again)", "block.png",
         [](Tree& t) { t.sprite->setOpacity(120); }},
        {"a picture drawn in parts, moved", "sparse.png",
         [](Tree& t) {
             t.sprite->setScale(0.25f);
             t.sprite->setPosition(35, 30);
         }},
        {"its image replaced (the content moved within it)", "dot.png",
         [this](Tree&) {
             writePng("dot.png", dotAt(10));
             ++context_.textures().getMutable("dot.png")->generation;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writePng("dot.png", dotAt(6));
        ++context_.textures().getMutable("dot.png")->generation;
        Tree kept = makeTree(c.image);
        draw(*kept.root);
        draw(*kept.root);  // drawn from what was kept
        c.change(kept);
        const Frame after = draw(*kept.root);

        Tree fresh = makeTree(c.image);
        c.change(fresh);
        const Frame made = draw(*fresh.root);

        ASSERT_EQ(after.vertices.size(), made.vertices.size());
        for (size_t i = 0; i < made.vertices.size(); ++i) {
            EXPECT_EQ(after.vertices[i].pos, made.vertices[i].pos) << i;
            EXPECT_EQ(after.vertices[i].uv, made.vertices[i].uv) << i;
            EXPECT_EQ(after.vertices[i].color, made.vertices[i].color) << i;
        }
        EXPECT_EQ(after.pixels.rgba, made.pixels.rgba);
    }
}

// A sprite that moves every frame keeps its look (uvs, colour, cut, parts
// worked out along the quad) and carries only its corners along: each frame
// must still match a sprite made afresh where it now is.
TEST_F(KeptQuadTest, ASpriteMovingFrameAfterFrameMatchesAFreshSpriteOnEachFrame) {
    writePng("dot.png", dotAt(6));
    writePng("block.png", solid(8, 6, {200, 180, 20, 255}));
    writePng("sparse.png", sparse());
    struct Case {
        const char* what;
        const char* image;
        float scale;
        float rotation;
    };
    const Case cases[] = {
        {"cut to its content", "dot.png", 1.5f, 0.f},
        {"cut, turned", "dot.png", 1.5f, 30.f},
        {"opaque", "block.png", 2.f, 0.f},
        {"drawn in parts", "sparse.png", 0.25f, 0.f},
        {"drawn in parts, turned (then drawn whole)", "sparse.png", 0.25f, 10.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tree kept = makeTree(c.image);
        kept.sprite->setScale(c.scale);
        kept.sprite->setRotation(c.rotation);
        draw(*kept.root);
        for (int k = 1; k <= 6; ++k) {
            SCOPED_TRACE(k);
            // Steps of a fraction of a pixel and of several, partly off the edge.
            const engine::Vec2 at{30.f + 3.37f * float(k * k), 28.f - 1.71f * float(k)};
            kept.sprite->setPosition(at);
            const Frame after = draw(*kept.root);
            Tree fresh = makeTree(c.image);
            fresh.sprite->setScale(c.scale);
            fresh.sprite->setRotation(c.rotation);
            fresh.sprite->setPosition(at);
            const Frame made = draw(*fresh.root);
            ASSERT_EQ(after.vertices.size(), made.vertices.size());
            EXPECT_EQ(0, std::memcmp(after.vertices.data(), made.vertices.data(),
                                     made.vertices.size() * sizeof(engine::Vertex)));
            EXPECT_EQ(after.pixels.rgba, made.pixels.rgba);
        }
    }
}

// Benchmarks replay a frame's draws with plain GL as the renderer's observer
// is told of them: each draw in its device form (the texture bound, blending,
// the vertices as uploaded), the warm-up's left out. The drawing is the same
// with or without one, and so is every frame after.
TEST_F(KeptQuadTest, AnObserverIsToldOfEveryDrawAsTheDeviceGetsItAndNothingElseChanges) {
    writePng("dot.png", dotAt(6));
    writePng("block.png", solid(8, 6, {200, 180, 20, 255}));
    writePng("sparse.png", sparse());
    struct Seen : engine::GlRenderer::DrawObserver {
        std::vector<engine::GlRenderer::DeviceDraw> draws;
        std::vector<engine::Vertex> vertices;
        void deviceDraw(const engine::GlRenderer::DeviceDraw& d) override {
            draws.push_back(d);
            vertices.insert(vertices.end(), d.vertices.begin(), d.vertices.end());
        }
    };
    struct Case {
        const char* image;
        bool blendOff;
    };
    const Case cases[] = {{"dot.png", false}, {"block.png", true}, {"sparse.png", false}};
    renderer_->warmUp(window_->framebuffer(), kW, kH);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        Tree tree = makeTree(c.image);
        tree.sprite->setScale(c.image == std::string("sparse.png") ? 0.25f : 1.5f);
        draw(*tree.root);
        const Frame kept = draw(*tree.root);
        Seen seen;
        renderer_->setOptions({.prefetch = true, .skipEmptyRegions = true, .observer = &seen});
        const Frame observed = draw(*tree.root);
        renderer_->setOptions({});
        const Frame after = draw(*tree.root);

        ASSERT_EQ(seen.draws.size(), 2u) << "the background and the sprite";
        EXPECT_EQ(seen.draws[1].image, tree.sprite->getTexture());
        EXPECT_EQ(seen.draws[1].blendOff, c.blendOff);
        EXPECT_TRUE(seen.draws[1].indices.empty()) << "a quad";
        ASSERT_EQ(seen.vertices.size(), kept.vertices.size());
        EXPECT_EQ(0, std::memcmp(seen.vertices.data(), kept.vertices.data(),
                                 kept.vertices.size() * sizeof(engine::Vertex)));
        for (const Frame* f : {&observed, &after}) {
            ASSERT_EQ(f->vertices.size(), kept.vertices.size());
            EXPECT_EQ(0, std::memcmp(f->vertices.data(), kept.vertices.data(),
                                     kept.vertices.size() * sizeof(engine::Vertex)));
            EXPECT_EQ(f->pixels.rgba, kept.pixels.rgba);
        }
    }
}

}  // namespace
