// The GLES2 renderer on its own: placement, blending, clips, batching,
// texture upload and placeholders.
#include "engine/render/gl/gl_renderer.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/render/gl/gl_render_target.hpp"
#include "engine/render/texture_cache.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"
#include "tests/fixtures/hostile_files.hpp"

namespace {

using engine::BlendFunc;
using engine::Color4B;
using engine::Rect;
using engine::Size;
using tw_test::near;
using tw_test::pixel;
using tw_test::quad;
using tw_test::Rgba;

constexpr Color4B kRed{255, 0, 0, 255};
constexpr Color4B kBlue{0, 0, 255, 255};

class GlRendererTest : public tw_test::GlTest {};

TEST_F(GlRendererTest, ExactFitStretchesTheDesignFrameToAnyFramebuffer) {
    struct Case {
        Size points;
        int w, h;
        Rect red;        // points
        int inX, inY;    // pixels inside
        int outX, outY;  // pixels outside
    };
    const Case cases[] = {
        {{64, 64}, 64, 64, {0, 0, 32, 32}, 5, 5, 40, 40},
        {{32, 32}, 64, 64, {0, 0, 16, 16}, 30, 30, 34, 34},      // 2x up
        {{128, 64}, 64, 64, {64, 0, 64, 64}, 40, 10, 20, 10},    // squeezed in x only
        {{64, 64}, 128, 32, {0, 32, 64, 32}, 100, 20, 100, 10},  // wide and flat window
    };
    for (const Case& c : cases) {
        begin(c.points, c.w, c.h);
        quad(*renderer_, nullptr, c.red, kRed);
        const auto img = end();
        EXPECT_TRUE(near(pixel(img, c.inX, c.inY), {255, 0, 0, 255})) << c.w << "x" << c.h;
        EXPECT_TRUE(near(pixel(img, c.outX, c.outY), {0, 0, 0, 255})) << c.w << "x" << c.h;
    }
}

TEST_F(GlRendererTest, BlendFunctionsCombineAsTheirFactorsSay) {
    struct Case {
        const char* name;
        BlendFunc blend;
        Color4B over;  // premultiplied, drawn over opaque red
        Rgba want;
    };
    const Case cases[] = {
        {"default, opaque", BlendFunc::premultiplied(), {0, 0, 255, 255}, {0, 0, 255, 255}},
        {"default, half", BlendFunc::premultiplied(), {0, 0, 128, 128}, {127, 0, 128, 255}},
        {"additive", BlendFunc::additive(), {0, 255, 0, 255}, {255, 255, 0, 255}},
        {"erase cuts the paint away", BlendFunc::erase(), {0, 255, 0, 255}, {0, 0, 0, 0}},
        {"a soft eraser edge cuts half", BlendFunc::erase(), {0, 128, 0, 128}, {127, 0, 0, 127}},
    };
    for (const Case& c : cases) {
        // In a render target, so that erased alpha shows.
        auto target = renderer_->createRenderTarget(8, 8);
        target->clear({1, 0, 0, 1});
        target->begin();
        quad(target->sink(), nullptr, {0, 0, 8, 8}, c.over, c.blend);
        target->end();
        // Read the target's own pixels through a frame of its texture.
        const auto img = [&] {
            renderer_->beginFrame(window_->framebuffer(), kW, kH, {8, 8});
            const engine::Vertex v[4] = {{{0, 0}, {0, 0}, {255, 255, 255, 255}},
                                         {{8, 0}, {1, 0}, {255, 255, 255, 255}},
                                         {{0, 8}, {0, 1}, {255, 255, 255, 255}},
                                         {{8, 8}, {1, 1}, {255, 255, 255, 255}}};
            // (ONE, ZERO) copies the target's pixels as they are, alpha included.
            renderer_->drawQuad(target->texture(), {engine::gl_factor::kOne, engine::gl_factor::kZero}, v);
            return end();
        }();
        EXPECT_TRUE(near(pixel(img, 32, 32), c.want, 4)) << c.name;
    }
}

TEST_F(GlRendererTest, NestedClipsIntersectAndFollowTheTargetsPixels) {
    // Design frame of 32 points on 64 pixels: a clip in points covers twice the pixels.
    begin({32, 32}, 64, 64);
    renderer_->pushScissor({0, 0, 16, 32});  // left half
    renderer_->pushScissor({8, 8, 24, 24});  // intersect: x 8..16, y 8..32
    quad(*renderer_, nullptr, {0, 0, 32, 32}, kRed);
    renderer_->popScissor();
    quad(*renderer_, nullptr, {0, 0, 4, 4}, kBlue);  // only the outer clip now
    renderer_->popScissor();
    quad(*renderer_, nullptr, {28, 28, 4, 4}, kBlue);  // no clip
    const auto img = end();
    struct Probe {
        int x, y;
        Rgba want;
    };
    const Probe probes[] = {
        {20, 20, {255, 0, 0, 255}},  // inside both
        {40, 20, {0, 0, 0, 255}},    // right of the outer clip
        {10, 40, {0, 0, 0, 255}},    // left of the inner clip
        {4, 4, {0, 0, 255, 255}},    // blue, inside the outer clip
        {60, 60, {0, 0, 255, 255}},  // unclipped blue
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(pixel(img, p.x, p.y), p.want)) << p.x << "," << p.y;
}

TEST_F(GlRendererTest, ALetterboxViewportDrawsBetweenBlackBarsAndClipsWithinIt) {
    // 32 x 32 points in the middle 64 x 64 pixels of a 128 x 64 framebuffer.
    window_ = std::make_unique<engine::GlFramebuffer>(128, 64);
    renderer_->beginFrame(window_->framebuffer(), {32, 32}, {32, 0, 64, 64});
    quad(*renderer_, nullptr, {0, 0, 32, 32}, kBlue);
    renderer_->pushScissor({0, 0, 16, 32});  // the picture's left half
    quad(*renderer_, nullptr, {0, 0, 32, 32}, kRed);
    renderer_->popScissor();
    const auto img = end();
    struct Probe {
        int x;
        Rgba want;
    };
    const Probe probes[] = {
        {10, {0, 0, 0, 255}},    // left bar
        {40, {255, 0, 0, 255}},  // inside the clip
        {80, {0, 0, 255, 255}},  // the picture's right half
        {120, {0, 0, 0, 255}},   // right bar
    };
    for (const Probe& p : probes) EXPECT_TRUE(near(pixel(img, p.x, 30), p.want)) << p.x;
}

TEST_F(GlRendererTest, ClearingACanvasMidFrameLeavesTheWindowAtItsOwnSize) {
    auto target = renderer_->createRenderTarget(8, 8);
    begin();
    quad(*renderer_, nullptr, {0, 0, 8, 8}, kBlue);
    target->clear({0, 1, 0, 1});
    quad(*renderer_, nullptr, {0, 0, 64, 64}, kRed);
    const auto img = end();
    EXPECT_TRUE(near(pixel(img, 60, 60), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(img, 2, 2), {255, 0, 0, 255}));
}

TEST_F(GlRendererTest, ConsecutiveDrawsWithTheSameStateShareOneCall) {
    engine::TextureCache& cache = context_.textures();
    writePng("a.png", solid(4, 4, {255, 0, 0, 128}));
    writePng("b.png", solid(4, 4, {0, 255, 0, 128}));
    const engine::Texture* a = cache.get("a.png");
    const engine::Texture* b = cache.get("b.png");
    // Too large for an atlas page: a texture of its own.
    writePng("large.png", solid(1100, 2, {0, 0, 255, 128}));
    const engine::Texture* large = cache.get("large.png");
    struct Draw {
        const engine::Texture* tex;
        BlendFunc blend;
        bool clip;
    };
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        int calls;
    };
    const BlendFunc def = BlendFunc::premultiplied(), add = BlendFunc::additive();
    const std::vector<Case> cases = {
        {"same texture and blend", {{a, def, false}, {a, def, false}, {a, def, false}}, 1},
        {"small images alternate in one page", {{a, def, false}, {b, def, false}, {a, def, false}}, 1},
        {"texture changes", {{a, def, false}, {large, def, false}, {a, def, false}}, 3},
        {"blend changes", {{a, def, false}, {a, add, false}, {a, add, false}}, 2},
        {"a clip starts", {{a, def, false}, {a, def, true}, {a, def, true}}, 2},
        {"a clip ends", {{a, def, true}, {a, def, false}}, 2},
        {"untextured quads batch", {{nullptr, def, false}, {nullptr, def, false}}, 1},
    };
    for (const Case& c : cases) {
        begin();
        bool clipped = false;
        for (const Draw& d : c.draws) {
            if (d.clip && !clipped) renderer_->pushScissor({0, 0, 32, 32});
            if (!d.clip && clipped) renderer_->popScissor();
            clipped = d.clip;
            quad(*renderer_, d.tex, {0, 0, 8, 8}, {128, 128, 128, 128}, d.blend);
        }
        if (clipped) renderer_->popScissor();
        end();
        EXPECT_EQ(renderer_->drawCallsLastFrame(), c.calls) << c.name;
    }
}

TEST_F(GlRendererTest, DecodedImagesArePremultipliedAndKnowWhetherTheyAreOpaque) {
    writePng("opaque.png", solid(4, 4, {0, 255, 0, 255}));
    writePng("half.png", solid(4, 4, {255, 255, 255, 128}));
    const engine::Texture* opaque = context_.textures().get("opaque.png");
    const engine::Texture* half = context_.textures().get("half.png");
    begin({2, 1}, 64, 64);
    quad(*renderer_, opaque, {0, 0, 1, 1}, {255, 255, 255, 255});
    quad(*renderer_, half, {1, 0, 1, 1}, {255, 255, 255, 255});
    const auto img = end();
    EXPECT_TRUE(opaque->opaque);
    EXPECT_FALSE(half->opaque);
    EXPECT_NE(opaque->deviceHandle, 0u);
    EXPECT_TRUE(near(pixel(img, 16, 32), {0, 255, 0, 255}));
    // White at half alpha over black: half grey, no fringe of full white.
    EXPECT_TRUE(near(pixel(img, 48, 32), {128, 128, 128, 255}));
}

TEST_F(GlRendererTest, MissingAndBrokenImagesDrawAsACheckerPlaceholder) {
    std::ofstream(tmp_ / "broken.png") << "this is no png";
    // Its header reads well, so only decoding finds the image data cut short.
    std::ifstream fish(std::string(TW_FIXTURE_DIR) + "/images/fish_1.png", std::ios::binary);
    const tw_test::Bytes cut = tw_test::pngWithBrokenData(
        tw_test::Bytes(std::istreambuf_iterator<char>(fish), std::istreambuf_iterator<char>()), true);
    std::ofstream(tmp_ / "cut_data.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    for (const char* name : {"no_such_image.png", "broken.png", "cut_data.png"}) {
        const engine::Texture* t = context_.textures().get(name);
        begin({64, 64});
        quad(*renderer_, t, {0, 0, 64, 64}, {255, 255, 255, 255});
        const auto img = end();
        // Magenta and black squares of 8 texels on a 64-texel placeholder.
        const Rgba a = pixel(img, 4, 4), b = pixel(img, 12, 4);
        EXPECT_TRUE(near(a, {255, 0, 255, 255}) || near(b, {255, 0, 255, 255})) << name;
        EXPECT_TRUE(near(a, {0, 0, 0, 255}) || near(b, {0, 0, 0, 255})) << name;
    }
    EXPECT_EQ(context_.log().count("renderer: cannot decode image cut_data.png"), 1u);
}

TEST_F(GlRendererTest, TexturesNotDrawnForAWhileLeaveTheDevice) {
    writePng("kept.png", solid(2, 2, {1, 2, 3, 255}));
    writePng("dropped.png", solid(2, 2, {3, 2, 1, 255}));
    const engine::Texture* kept = context_.textures().get("kept.png");
    const engine::Texture* dropped = context_.textures().get("dropped.png");
    begin();
    quad(*renderer_, kept, {0, 0, 2, 2}, kRed);
    quad(*renderer_, dropped, {2, 0, 2, 2}, kRed);
    end();
    begin();
    quad(*renderer_, kept, {0, 0, 2, 2}, kRed);
    end();
    EXPECT_EQ(renderer_->releaseUnusedTextures(0), 1u);
    EXPECT_NE(kept->deviceHandle, 0u);
    EXPECT_EQ(dropped->deviceHandle, 0u);
    // Drawn again, it simply uploads again.
    begin({4, 4});
    quad(*renderer_, dropped, {0, 0, 4, 4}, {255, 255, 255, 255});
    const auto img = end();
    EXPECT_NE(dropped->deviceHandle, 0u);
    EXPECT_TRUE(near(pixel(img, 32, 32), {3, 2, 1, 255}));
}

}  // namespace

namespace {

TEST_F(GlRendererTest, NeighboursInAnAtlasPageNeverBleedIntoAScaledUpImage) {
    // Four 2x2 images, packed side by side, each drawn 16 times its size: at
    // every edge linear filtering must read the image's own edge texels.
    const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
    std::vector<const engine::Texture*> textures;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "tile" + std::to_string(i) + ".png";
        writePng(name, solid(2, 2, colours[i]));
        textures.push_back(context_.textures().get(name));
    }
    begin({64, 64});
    for (int i = 0; i < 4; ++i)
        quad(*renderer_, textures[i],
             {static_cast<float>(i % 2) * 32, static_cast<float>(i / 2) * 32, 32, 32}, {255, 255, 255, 255});
    const auto img = end();
    EXPECT_EQ(renderer_->atlasPageCount(), 1u);
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);
    for (int i = 0; i < 4; ++i) {
        const int x0 = (i % 2) * 32, y0 = (i / 2) * 32;
        for (int y : {y0, y0 + 16, y0 + 31})
            for (int x : {x0, x0 + 16, x0 + 31})
                EXPECT_TRUE(near(pixel(img, x, y), colours[i], 0))
                    << "image " << i << " at " << x << "," << y;
    }
}

TEST_F(GlRendererTest, AtlasPagesGoWhenTheirLastImageDoes) {
    writePng("kept.png", solid(2, 2, {10, 20, 30, 255}));
    writePng("gone.png", solid(2, 2, {30, 20, 10, 255}));
    const engine::Texture* kept = context_.textures().get("kept.png");
    const engine::Texture* gone = context_.textures().get("gone.png");
    begin();
    quad(*renderer_, kept, {0, 0, 2, 2}, {255, 255, 255, 255});
    quad(*renderer_, gone, {2, 0, 2, 2}, {255, 255, 255, 255});
    end();
    begin();
    quad(*renderer_, kept, {0, 0, 2, 2}, {255, 255, 255, 255});
    end();
    EXPECT_EQ(renderer_->releaseUnusedTextures(0), 1u);
    EXPECT_EQ(renderer_->atlasPageCount(), 1u);
    // The freed place is taken again; the page keeps its other image.
    begin({4, 4});
    quad(*renderer_, gone, {0, 0, 2, 4}, {255, 255, 255, 255});
    quad(*renderer_, kept, {2, 0, 2, 4}, {255, 255, 255, 255});
    const auto img = end();
    EXPECT_TRUE(near(pixel(img, 8, 32), {30, 20, 10, 255}));
    EXPECT_TRUE(near(pixel(img, 56, 32), {10, 20, 30, 255}));
    EXPECT_EQ(renderer_->drawCallsLastFrame(), 1);
    context_.textures().clear();
    EXPECT_EQ(renderer_->releaseUnusedTextures(0), 2u);
    EXPECT_EQ(renderer_->atlasPageCount(), 0u);
}

}  // namespace

namespace {

TEST_F(GlRendererTest, QuadsCutToAnImagesContentDrawTheSamePixels) {
    // A small soft dot in a wide transparent margin, drawn rotated and
    // scaled up over a colour: once as a quad (cut to the dot) and once as
    // six vertices (drawn whole). Every pixel must match.
    engine::PixelImage dot = solid(16, 16, {0, 0, 0, 0});
    for (int y = 5; y < 10; ++y)
        for (int x = 6; x < 11; ++x) {
            uint8_t* p = dot.at(x, y);
            p[0] = 255, p[1] = uint8_t(40 * (x - 5)), p[2] = 0, p[3] = uint8_t(x == 6 || y == 9 ? 128 : 255);
        }
    writePng("dot.png", dot);
    const engine::Texture* t = context_.textures().get("dot.png");
    const float c = 0.866f, s = 0.5f;
    const auto at = [&](float u, float v) {
        const float x = (u - 0.5f) * 56, y = (0.5f - v) * 56;
        return engine::Vertex{{32 + c * x - s * y, 32 + s * x + c * y}, {u, v}, {255, 255, 255, 255}};
    };
    const engine::Vertex q[4] = {at(0, 1), at(1, 1), at(0, 0), at(1, 0)};
    const engine::Vertex six[6] = {q[0], q[1], q[2], q[2], q[1], q[3]};
    const uint16_t sixIdx[6] = {0, 1, 2, 3, 4, 5};
    engine::PixelImage shot[2];
    for (int i = 0; i < 2; ++i) {
        begin({64, 64});
        quad(*renderer_, nullptr, {0, 0, 64, 64}, {0, 0, 200, 255});
        if (i == 0)
            renderer_->drawQuad(t, BlendFunc::premultiplied(), q);
        else
            renderer_->drawTriangles(t, BlendFunc::premultiplied(), six, sixIdx);
        shot[i] = end();
    }
    int changed = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const auto d = near(pixel(shot[0], x, y), pixel(shot[1], x, y), 1);
            if (!d && changed++ < 5) ADD_FAILURE() << x << "," << y << ": " << d.message();
        }
    EXPECT_EQ(changed, 0);
    // The dot is there at all.
    EXPECT_FALSE(near(pixel(shot[0], 32, 32), {0, 0, 200, 255}, 10));
}

TEST_F(GlRendererTest, ADrawTooLargeForOneCallIsSkippedAndLoggedOnce) {
    // A node that sends such a draw sends it every frame: one line, not one a frame.
    const std::vector<engine::Vertex> vertices(65536, engine::Vertex{{1, 1}, {0, 0}, {255, 255, 255, 255}});
    const std::vector<uint16_t> indices(3, 0);
    context_.log().clear();
    for (int frame = 0; frame < 3; ++frame) {
        begin({64, 64});
        renderer_->drawTriangles(nullptr, BlendFunc::premultiplied(), vertices, indices);
        const auto img = end();
        EXPECT_TRUE(near(pixel(img, 1, 1), {0, 0, 0, 255})) << "frame " << frame;
    }
    EXPECT_EQ(context_.log().count("a draw of 65536 vertices is too large, skipped"), 1u);
}

}  // namespace
