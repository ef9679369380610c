// What the renderer leaves out draws the same picture: large images with wide
// transparent parts go out part by part, each clipped to its part; a canvas is
// shown only over what was drawn into it; the warm-up keeps out of every
// frame; images decoded ahead look as if decoded at their first draw. Each is
// compared pixel for pixel with the same frame drawn the plain way.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/base/log.hpp"
#include "engine/core/background_work.hpp"
#include "engine/core/director.hpp"
#include "engine/render/picture_writer.hpp"
#include "engine/scene/render_texture.hpp"
#include "engine/scene/scene.hpp"
#include "engine/scene/sprite.hpp"
#include "game/activities/colouring/playarea.hpp"
#include "game/app/globals.hpp"
#include "game/kit/setting_pannel.hpp"
#include "tests/engine/render/gl/gl_fixture.hpp"

namespace {

using engine::BlendFunc;
using engine::PixelImage;
using engine::Vec2;

// Counts pixels, not bytes: one that differs in several channels counts once. Pictures of unequal
// size give the sum of both sizes, which can't be 0, so they never pass for the same and the loop
// never reads past the shorter one.
size_t differing(const PixelImage& a, const PixelImage& b) {
    if (a.rgba.size() != b.rgba.size()) return a.rgba.size() + b.rgba.size();
    size_t n = 0;
    for (size_t i = 0; i < a.rgba.size(); i += 4)
        n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2] ||
             a.rgba[i + 3] != b.rgba[i + 3];
    return n;
}

class FillSavings : public tw_test::GlTest {
protected:
    static constexpr int kW = 320, kH = 240;
    // A 512 x 384 picture, transparent but for a soft disc, a thin ring near
    // one corner and a band along the bottom edge: mostly empty, with content
    // at its border too.
    void writeSparse() {
        PixelImage img = solid(512, 384, {0, 0, 0, 0});
        for (int y = 0; y < 384; ++y)
            for (int x = 0; x < 512; ++x) {
                uint8_t* p = img.at(x, y);
                const float d = std::hypot(x - 150.f, y - 120.f), r = std::hypot(x - 420.f, y - 300.f);
                // Alpha falls from 255 at the centre by 5 a pixel, to about 55 just inside the
                // radius of 40, so the disc is see-through towards its rim and then stops at once.
                if (d < 40.f) p[0] = 220, p[1] = 40, p[2] = 40, p[3] = uint8_t(255 - d * 5);
                if (r > 50.f && r < 53.f) p[0] = 10, p[1] = 10, p[2] = 200, p[3] = 160;
                // The last 8 rows, 376 to 383, are opaque over the full width, so content touches
                // three borders of the picture. The ring ends at y = 353 and stays apart from it.
                if (y >= 376) p[0] = 0, p[1] = 150, p[2] = 0, p[3] = 255;
            }
        writePng("sparse.png", img);
        writePng("ground.png", solid(64, 64, {200, 180, 120, 255}));
    }
    // Draws one whole frame and gives back its pixels. The frame has ended on return, so
    // drawCallsLastFrame() read straight after it counts this frame.
    PixelImage frameOf(const std::function<void(engine::RenderSink&)>& draw) {
        begin({float(kW), float(kH)}, kW, kH);
        draw(*renderer_);
        return end();
    }
};

// Each case is drawn twice, whole (index 0) and with empty regions skipped (index 1). The pixels
// must agree, and the number of draw calls shows whether the image really went out in parts, since
// equal pictures alone would also come from a saving that never took place.
TEST_F(FillSavings, ASparseImageDrawnPartByPartGivesTheWholeDrawsPixels) {
    writeSparse();
    struct Case {
        const char* what;
        float x, y, sx, sy, rotation;
        bool flipX, clip, intoCanvas;
        bool parts;  // drawn in parts at all (axis-aligned)
    };
    const Case cases[] = {
        {"as it is", 160, 120, 0.6f, 0.6f, 0, false, false, false, true},
        {"stretched as the book's frame", 150, 115, 0.6f * 1.25f * 0.85f, 0.62f, 0, false, false, false,
         true},
        {"mirrored", 170, 130, -0.55f, 0.6f, 0, true, false, false, true},
        {"under a clip", 160, 120, 0.7f, 0.7f, 0, false, true, false, true},
        {"into a canvas", 160, 120, 0.6f, 0.6f, 0, false, false, true, true},
        {"turned (drawn whole)", 160, 120, 0.6f, 0.6f, 20, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto ground = engine::Sprite::create("ground.png");
        ground->setPosition(kW / 2.f, kH / 2.f);
        // 64 * 6 = 384 covers the 320 x 240 frame, so the partly clear pixels blend with a known
        // colour everywhere.
        ground->setScale(6.f);
        auto sprite = engine::Sprite::create("sparse.png");
        sprite->setPosition(c.x, c.y);
        sprite->setScale(c.sx, c.sy);
        sprite->setRotation(c.rotation);
        sprite->setFlippedX(c.flipX);
        auto canvas = engine::RenderTexture::create(kW, kH);
        canvas->setPosition(kW / 2.f, kH / 2.f);
        int calls[2] = {};
        PixelImage shot[2];
        for (int skip = 0; skip < 2; ++skip) {
            renderer_->setOptions({.prefetch = true, .skipEmptyRegions = skip == 1});
            // Both passes share the canvas; without the clear, the second would blend over what
            // the first had drawn.
            canvas->clear({0, 0, 0, 0});
            shot[skip] = frameOf([&](engine::RenderSink& sink) {
                ground->visit(sink, engine::AffineTransform::identity());
                if (c.clip) sink.pushScissor(engine::Rect(40, 30, 170, 150));
                if (c.intoCanvas) {
                    canvas->begin();
                    // The ground goes into the canvas as well, so the sprite blends there over
                    // opaque pixels as it does in the frame.
                    canvas->drawNode(*ground);
                    canvas->drawNode(*sprite);
                    canvas->end();
                    canvas->visit(sink, engine::AffineTransform::identity());
                } else {
                    sprite->visit(sink, engine::AffineTransform::identity());
                }
                if (c.clip) sink.popScissor();
            });
            calls[skip] = renderer_->drawCallsLastFrame();
        }
        EXPECT_EQ(differing(shot[0], shot[1]), 0u);
        // The case into a canvas is checked by its pixels alone; its call counts are compared in
        // neither branch.
        if (c.parts && !c.intoCanvas) {
            EXPECT_GT(calls[1], calls[0]) << "drawn in parts";
        } else if (!c.parts) {
            EXPECT_EQ(calls[1], calls[0]) << "drawn whole";
        }
    }
    renderer_->setOptions({});
}

// A sparse image that moves keeps the plan of its parts (each part's edges
// from the quad's corner) and only works out where they land: on every frame,
// a fraction of a pixel and several pixels on, partly off the edge, mirrored
// or under a clip, the pixels of the whole draw.
TEST_F(FillSavings, ASparseImageMovingFrameAfterFrameGivesTheWholeDrawsPixels) {
    writeSparse();
    struct Case {
        const char* what;
        float sx, sy;
        bool clip;
    };
    for (const Case& c : {Case{"as it is", 0.6f, 0.6f, false}, Case{"mirrored", -0.55f, 0.6f, false},
                          Case{"under a clip", 0.7f, 0.7f, true}}) {
        SCOPED_TRACE(c.what);
        // One sprite goes through all eight steps, so the steps after the first can meet a plan
        // made earlier. A new sprite for each step would not try that.
        auto sprite = engine::Sprite::create("sparse.png");
        sprite->setScale(c.sx, c.sy);
        for (int k = 0; k < 8; ++k) {
            SCOPED_TRACE(k);
            // The steps across grow, 3.37 pixels at first and 43.81 at the last, while each goes
            // down by 11.71, so the fraction of a pixel keeps changing. At k = 0 and a scale of
            // 0.6 the image is 307 wide around x = 60 and hangs over the left edge.
            sprite->setPosition(60.f + 3.37f * float(k * k), 150.f - 11.71f * float(k));
            PixelImage shot[2];
            int calls[2] = {};
            // The pass in parts goes first, so at k = 0 it draws the sprite before any whole draw
            // of it.
            for (int skip = 1; skip >= 0; --skip) {
                renderer_->setOptions({.prefetch = true, .skipEmptyRegions = skip == 1});
                shot[skip] = frameOf([&](engine::RenderSink& sink) {
                    if (c.clip) sink.pushScissor(engine::Rect(40, 30, 170, 150));
                    sprite->visit(sink, engine::AffineTransform::identity());
                    if (c.clip) sink.popScissor();
                });
                calls[skip] = renderer_->drawCallsLastFrame();
            }
            EXPECT_EQ(differing(shot[0], shot[1]), 0u);
            EXPECT_GT(calls[1], calls[0]) << "drawn in parts";
        }
    }
    renderer_->setOptions({});
}

// The canvas goes through a run of states, and each is drawn with clipping off and on. The order
// matters: each state builds on the one before, and the last two clears check that the area drawn
// earlier is replaced and then forgotten.
TEST_F(FillSavings, ACanvasShownOnlyWhereItWasDrawnLooksTheSame) {
    writeSparse();
    PixelImage brush = solid(24, 24, {255, 255, 255, 0});
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const float d = std::hypot(x + 0.5f - 12.f, y + 0.5f - 12.f);
            // Alpha is full up to 7.75 from the centre, as (12 - 7.75) * 60 = 255, and fades to 0
            // over the last 4.25, which gives the strokes soft edges.
            if (d < 12.f) brush.at(x, y)[3] = uint8_t(std::min(255.f, (12.f - d) * 60.f));
        }
    writePng("brush.png", brush);
    auto layer = engine::Node::create();
    layer->setContentSize({float(kW), float(kH)});
    layer->setAnchorPoint({0.5f, 0.5f});
    layer->setIgnoreAnchorPointForPosition(true);
    // At 0.85 a canvas texel is narrower than a pixel, so the edges of the drawn area can fall
    // between pixels, where a clip cut too tight would show.
    layer->setScaleX(0.85f);  // the book's squeeze
    auto* ground = layer->addChild(engine::Sprite::create("ground.png"));
    ground->setPosition(kW / 2.f, kH / 2.f);
    ground->setScale(6.f);
    auto* canvas = layer->addChild(engine::RenderTexture::create(kW, kH));
    canvas->setPosition(kW / 2.f, kH / 2.f);
    // The stamp is not a child of the layer; it reaches the picture only through the canvas.
    auto stamp = engine::Sprite::create("brush.png");
    const auto paint = [&](Vec2 from, Vec2 to, BlendFunc blend, engine::Color3B colour) {
        stamp->setBlendFunc(blend);
        stamp->setColor(colour);
        canvas->begin();
        // Both ends are included, so 41 stamps are drawn. From {60, 60} to {200, 90} they lie 3.5
        // apart across and 0.75 up, far less than the brush's 24, and run together into one
        // stroke.
        for (int i = 0; i <= 40; ++i) {
            stamp->setPosition(from + (to - from) * (float(i) / 40.f));
            canvas->drawNode(*stamp);
        }
        canvas->end();
    };
    const auto both = [&](const char* what, int expectCanvasCalls) {
        SCOPED_TRACE(what);
        PixelImage shot[2];
        int calls[2] = {};
        for (int clipped = 0; clipped < 2; ++clipped) {
            canvas->setClipToDrawn(clipped == 1);
            shot[clipped] = frameOf(
                [&](engine::RenderSink& sink) { layer->visit(sink, engine::AffineTransform::identity()); });
            calls[clipped] = renderer_->drawCallsLastFrame();
        }
        EXPECT_EQ(differing(shot[0], shot[1]), 0u);
        // Drawn without the clip, the canvas counts as one call. That one is taken off and the
        // expected number put in: 0 means one call fewer than before, 1 the same count.
        EXPECT_EQ(calls[1], calls[0] - 1 + expectCanvasCalls);
    };
    both("a cleared canvas draws nothing at all", 0);
    paint({60, 60}, {200, 90}, BlendFunc::premultiplied(), {200, 30, 30});
    paint({120, 40}, {130, 200}, BlendFunc::premultiplied(), {30, 30, 200});
    both("strokes", 1);
    // Erasing takes colour away but does not make the canvas count as empty, so it must still be
    // shown with one call.
    paint({100, 50}, {160, 150}, BlendFunc::erase(), {255, 255, 255});
    both("strokes partly erased", 1);
    // A clear to an opaque colour fills every pixel, so a clip to the strokes alone would lose the
    // rest.
    canvas->clear({0.2f, 0.4f, 0.6f, 1.f});
    both("cleared to a colour: shown whole", 1);
    canvas->clear({0, 0, 0, 0});
    both("cleared again", 0);
}

// The colouring book of the built pack, painted and partly erased: the
// frame and the shared picture with every saving against both without.
TEST_F(FillSavings, TheColouringBookAndItsSharedPictureStayAsTheyWere) {
    context_.files().setSearchPaths({std::string(TW_ASSET_DIR) + "/"});
    context_.log().setEcho(false);
    context_.director().setFrameSize({1024, 768});
    context_.director().setDesignResolutionSize({1024, 768});
    // isIphone5 is a global that outlives this test, so its value is kept here and put back at the
    // end.
    const bool wide = isIphone5;
    isIphone5 = true;
    iphoneX = 100;
    context_.director().runWithScene(Playarea::scene());
    context_.director().tick();
    // The cast gives null if the scene's first child is not a Playarea; the check after it stops
    // the test before book is used.
    auto* book = dynamic_cast<Playarea*>(context_.director().getRunningScene()->getChildren().at(0));
    ASSERT_NE(book, nullptr);
    const engine::Color3B colours[] = {{200, 40, 40}, {40, 160, 60}, {50, 70, 210}};
    for (int k = 0; k < 3; ++k) {
        book->brush->setColor(colours[k]);
        book->paintSegment({760.f, 250.f + 120.f * k}, {260.f, 210.f + 120.f * k});
    }
    book->brush->setBlendFunc(BlendFunc::erase());
    // The eraser runs from y = 150 to 650 near x = 500 and so crosses all three strokes, which lie
    // there at about y = 229, 349 and 469.
    book->paintSegment({500.f, 150.f}, {520.f, 650.f});
    // Both passes write to this one path, so each reads the file into memory before the next
    // replaces it.
    const std::string picture = context_.files().getWritablePath() + SettingPannel::kPictureName;
    PixelImage shot[2];
    std::vector<char> shared[2];
    for (int saving = 0; saving < 2; ++saving) {
        renderer_->setOptions({.prefetch = true, .skipEmptyRegions = saving == 1});
        book->canvas->setClipToDrawn(saving == 1);
        begin({1024, 768}, 1024, 768);
        context_.director().drawFrame(*renderer_);
        shot[saving] = end();
        // Any action still running on shareItem from the first pass is stopped, so that the second
        // press starts from the same state.
        book->settingPanel->shareItem->stopAllActions();
        book->settingPanel->menuItemFunction(book->settingPanel->shareItem);
        // The file is read only after finishAll(), since a picture still being written could be
        // missing or cut short.
        context_.pictures().finishAll();
        std::ifstream in(picture, std::ios::binary);
        shared[saving].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_EQ(differing(shot[0], shot[1]), 0u);
    // Two failed reads would both be empty and compare equal, so one must be shown to hold
    // something.
    EXPECT_FALSE(shared[0].empty());
    EXPECT_EQ(shared[0], shared[1]) << "the same JPEG, byte for byte";
    isIphone5 = wide;
    // The book's canvas goes while its renderer is still there.
    context_.director().replaceScene(&engine::Scene::create);
    context_.director().tick();
}

TEST_F(FillSavings, TheWarmUpKeepsOutOfEveryFrameAndIsDoneWithinASecond) {
    writeSparse();
    auto sprite = engine::Sprite::create("sparse.png");
    sprite->setPosition(kW / 2.f, kH / 2.f);
    sprite->setScale(0.5f);
    // A second renderer, never warmed up and with a framebuffer of its own, draws the same sprite
    // as the reference for each frame.
    engine::GlRenderer plain;
    engine::GlFramebuffer plainWindow(kW, kH);
    renderer_->warmUp(window_->framebuffer(), kW, kH);
    int frames = 0;
    // The loop ends with the first frame after which the warm-up is done. If it never is, frames
    // reaches 90 and the check below fails instead of the test hanging.
    for (; frames < 90; ++frames) {
        SCOPED_TRACE(frames);
        const PixelImage warm = frameOf(
            [&](engine::RenderSink& sink) { sprite->visit(sink, engine::AffineTransform::identity()); });
        const int warmCalls = renderer_->drawCallsLastFrame();
        plain.beginFrame(plainWindow.framebuffer(), kW, kH, {float(kW), float(kH)});
        sprite->visit(plain, engine::AffineTransform::identity());
        plain.endFrame();
        ASSERT_EQ(differing(warm, plain.readPixels(plainWindow.framebuffer(), kW, kH)), 0u);
        // Equal counts show that the warm-up's own draws are not added to the frame's.
        EXPECT_EQ(warmCalls, plain.drawCallsLastFrame());
        if (!renderer_->warmingUp()) break;
    }
    EXPECT_LT(frames, 60) << "all of it within the splash's first second";
}

TEST_F(FillSavings, ImagesDecodedAheadDrawAsIfDecodedAtTheirFirstDraw) {
    writeSparse();
    PixelImage shot[2];
    for (int ahead = 0; ahead < 2; ++ahead) {
        // What the first pass loaded is dropped from the texture store and the renderer; otherwise
        // the second would reuse it and decode nothing ahead.
        context_.textures().clear();
        renderer_->releaseUnusedTextures(0);
        renderer_->setOptions({.prefetch = ahead == 1, .skipEmptyRegions = true});
        // Asked for as a scene's set-up does; drawn at the next frame.
        auto a = engine::Sprite::create("sparse.png");
        auto b = engine::Sprite::create("ground.png");
        // No file of this name is written, so this covers an image that can't be loaded: it too
        // must look the same either way.
        auto broken = engine::Sprite::create("missing_but_named.png");
        // Background work is finished before the frame starts, so with prefetch on the images are
        // ready by their first draw and the result doesn't hang on timing.
        context_.background().drain();
        a->setPosition(100, 100), b->setPosition(220, 150), broken->setPosition(250, 60);
        shot[ahead] = frameOf([&](engine::RenderSink& sink) {
            // The ground comes first because the sparse image, 512 wide around x = 100, reaches
            // over it; both passes need the same order for the blending to match.
            for (engine::Sprite* s : {b.get(), a.get(), broken.get()})
                s->visit(sink, engine::AffineTransform::identity());
        });
    }
    EXPECT_EQ(differing(shot[0], shot[1]), 0u);
    renderer_->setOptions({});
}

}  // namespace
