#pragma once
// The game on a headless GLES2 context for benchmarks: a renderer, a 1024x768
// "window" framebuffer, an engine context with the built pack, and the game
// launched into its splash. One rig at a time per thread (it makes its context
// current for its lifetime).
#include <memory>
#include <string>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/core/director.hpp"
#include "engine/host/headless/headless_gl_context.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/frame_redraw.hpp"
#include "engine/render/gl/gl_framebuffer.hpp"
#include "engine/render/gl/gl_renderer.hpp"

class GameApplication;

namespace tw_bench {

class GameRig {
public:
    static constexpr int kW = 1024, kH = 768;

    // `launch` false: GL, renderer and context only, no game.
    explicit GameRig(bool launch = true);
    ~GameRig();
    GameRig(const GameRig&) = delete;
    GameRig& operator=(const GameRig&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    engine::Context& context() { return *context_; }
    engine::Director& director() { return context_->director(); }
    engine::GlRenderer& renderer() { return *renderer_; }
    uint32_t window() const { return window_->framebuffer(); }

    // Replaces the running scene and plays `frames` frames, the last `drawn`
    // of them drawn (all by default), so intro animations are over and every
    // image is uploaded.
    void show(const engine::SceneFactory& make, int frames = 150, int drawn = -1);
    // One game frame: update, draw, finished on the device.
    void frame();
    // Draws the current state again (no update), finished: the same picture
    // every time.
    void draw();
    // draw(), and `observer` told of each of its draws as the device gets them.
    void drawObserved(engine::GlRenderer::DrawObserver& observer);
    // frame() as the hosts draw it (FrameRedraw into the window, which keeps
    // its pixels): only what changed since the last frame drawn so.
    void frameKept();
    engine::PixelImage readWindow();

private:
    std::string error_;
    std::unique_ptr<engine::HeadlessGlContext> gl_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    std::unique_ptr<engine::GlFramebuffer> window_;
    engine::FrameRedraw redraw_;
    std::unique_ptr<engine::Context> context_;
    std::unique_ptr<engine::ContextScope> scope_;
    std::unique_ptr<GameApplication> app_;
    std::string tmp_;
};

// Pixels that differ between two pictures of one size (all of them when the
// sizes differ).
size_t differingPixels(const engine::PixelImage& a, const engine::PixelImage& b);

}  // namespace tw_bench
