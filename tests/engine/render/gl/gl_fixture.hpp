/*
 * Lets tests draw through the real renderer without a screen and check the resulting pixels. SetUp
 * makes the shared context current, then builds the renderer, the framebuffer and a temporary
 * asset folder. A test calls begin(), draws through renderer_, then calls end(), whose image goes
 * to pixel() and near(). Images saved with writePng() land in a folder on context_'s search paths,
 * so the texture cache can load them by name.
 */
#pragma once
// One headless GLES2 context for the whole test run (made on first use), a
// renderer per test and a "window" framebuffer to draw into and probe.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/assets/file_utils.hpp"
#include "engine/core/context.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"
#include "engine/render/texture_cache.hpp"

namespace tw_test {

// The statics of an inline function are shared by all source files that include it. Creation is
// tried once: after a failure each call reports it again and returns null, so callers must check
// the result first.
inline engine::HeadlessGlContext* sharedGl() {
    static std::string error;
    static std::unique_ptr<engine::HeadlessGlContext> gl = engine::HeadlessGlContext::create(error);
    if (!gl) ADD_FAILURE() << "no headless GLES2: " << error;
    return gl.get();
}

struct Rgba {
    int r, g, b, a;
};

// GL counts rows from the bottom while the image stores its top row first: in a 64-pixel-high
// image, y 5 reads row 58.
inline Rgba pixel(const engine::PixelImage& img, int x, int yFromBottom) {
    const uint8_t* p = img.at(x, img.height - 1 - yFromBottom);
    return {p[0], p[1], p[2], p[3]};
}

// The tolerance applies to each channel separately and is inclusive: with 3, 125 matches 128 but
// 124 does not.
inline ::testing::AssertionResult near(Rgba got, Rgba want, int tolerance = 3) {
    const auto off = [&](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b) || off(got.a, want.a))
        return ::testing::AssertionFailure()
               << "got (" << got.r << "," << got.g << "," << got.b << "," << got.a << ") want (" << want.r
               << "," << want.g << "," << want.b << "," << want.a << ")";
    return ::testing::AssertionSuccess();
}

// A fresh context made current, a renderer, and a window of w x h pixels
// showing a design frame of pw x ph points.
class GlTest : public ::testing::Test {
protected:
    static constexpr int kW = 64, kH = 64;

    void SetUp() override {
        ASSERT_NE(sharedGl(), nullptr);
        // Must come before the renderer and framebuffer are made, since GL objects belong to the
        // context current at that moment.
        ASSERT_TRUE(sharedGl()->makeCurrent());
        renderer_ = std::make_unique<engine::GlRenderer>();
        ASSERT_TRUE(renderer_->ok());
        window_ = std::make_unique<engine::GlFramebuffer>(kW, kH);
        ASSERT_TRUE(window_->valid());
        context_.setRenderDevice(renderer_.get());
        tmp_ = std::filesystem::temp_directory_path() /
               ("tw_render_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(tmp_);
        context_.files().setSearchPaths({tmp_.string() + "/", std::string(TW_FIXTURE_DIR) + "/images/"});
        context_.files().setWritablePath(tmp_.string() + "/");
    }
    void TearDown() override {
        // Done while renderer_ still exists: members are destroyed in reverse order, so context_
        // outlives it.
        context_.textures().clear();
        std::error_code ec;
        std::filesystem::remove_all(tmp_, ec);
    }

    // With 32 x 32 points on 64 x 64 pixels, one point covers two pixels each way. A call with
    // another size replaces the framebuffer.
    void begin(engine::Size points = {kW, kH}, int w = kW, int h = kH) {
        if (w != window_->width() || h != window_->height())
            window_ = std::make_unique<engine::GlFramebuffer>(w, h);
        renderer_->beginFrame(window_->framebuffer(), w, h, points);
    }
    engine::PixelImage end() {
        renderer_->endFrame();
        return renderer_->readPixels(window_->framebuffer(), window_->width(), window_->height());
    }
    // Writes a straight-alpha RGBA picture into the test's asset folder.
    void writePng(const std::string& name, const engine::PixelImage& img) {
        ASSERT_TRUE(engine::encodeImageFile((tmp_ / name).string(), engine::ImageFormat::Png, img));
    }
    static engine::PixelImage solid(int w, int h, Rgba c) {
        engine::PixelImage img;
        img.width = w;
        img.height = h;
        img.rgba.resize(static_cast<size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t* p = img.at(x, y);
                p[0] = uint8_t(c.r), p[1] = uint8_t(c.g), p[2] = uint8_t(c.b), p[3] = uint8_t(c.a);
            }
        return img;
    }

    engine::Context context_;
    // Declared after context_ because it is initialised from it.
    engine::ContextScope scope_{context_};
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::GlFramebuffer> window_;
    std::filesystem::path tmp_;
};

// A quad over `r` in points, one colour (premultiplied), uv over the whole image.
inline void quad(engine::RenderSink& sink, const engine::Texture* tex, const engine::Rect& r,
                 engine::Color4B c, engine::BlendFunc blend = engine::BlendFunc::premultiplied()) {
    // Corners go bottom left, bottom right, top left, top right. v is 1 at the lower edge, so the
    // image's first row is drawn at the top.
    const engine::Vertex v[4] = {{{r.getMinX(), r.getMinY()}, {0, 1}, c},
                                 {{r.getMaxX(), r.getMinY()}, {1, 1}, c},
                                 {{r.getMinX(), r.getMaxY()}, {0, 0}, c},
                                 {{r.getMaxX(), r.getMaxY()}, {1, 0}, c}};
    sink.drawQuad(tex, blend, v);
}

}  // namespace tw_test
