/*
 * Brings the game up without a display and steps it for benchmarks that time its frames or read
 * them back. The constructor makes the GL context first, then the renderer and the window
 * framebuffer, then the engine context and the game, and the destructor lets the game and engine
 * go while GL is still there. A failed start leaves the renderer null, which is what ok() tests,
 * so callers must check it before they use the rest.
 */
#include "bench/game_rig.hpp"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/assets/file_utils.hpp"
#include "engine/base/log.hpp"
#include "engine/render/texture_cache.hpp"
#include "game/app/game_application.hpp"

namespace tw_bench {

GameRig::GameRig(bool launch) {
    gl_ = engine::HeadlessGlContext::create(error_);
    if (!gl_) return;
    renderer_ = std::make_unique<engine::GlRenderer>();
    window_ = std::make_unique<engine::GlFramebuffer>(kW, kH);
    if (!renderer_->ok() || !window_->valid()) {
        error_ = "the renderer did not start";
        // A renderer that exists but did not start would pass ok(), so it is dropped here.
        renderer_.reset();
        return;
    }
    context_ = std::make_unique<engine::Context>();
    scope_ = std::make_unique<engine::ContextScope>(*context_);
    context_->log().setEcho(false);
    context_->setRenderDevice(renderer_.get());
    // TW_ASSETS points a build without its own pack at another build's.
    const char* pack = std::getenv("TW_ASSETS");
    context_->files().setSearchPaths({std::string(pack ? pack : TW_ASSET_DIR) + "/"});
    // The process id keeps benchmarks running side by side out of each other's written files.
    const auto tmp = std::filesystem::temp_directory_path() / ("tw_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(tmp);
    tmp_ = tmp.string();
    context_->files().setWritablePath(tmp_ + "/");
    context_->director().setFrameSize({kW, kH});
    if (!launch) return;
    renderer_->warmUp(window_->framebuffer(), kW, kH);
    app_ = std::make_unique<GameApplication>();
    app_->applicationDidFinishLaunching();
}

GameRig::~GameRig() {
    app_.reset();
    // Scenes reach the context while they go: it is still current here.
    context_.reset();
    scope_.reset();
    window_.reset();
    renderer_.reset();
    gl_.reset();
    std::error_code ec;
    // Empty when the constructor gave up early. The error code keeps a failed removal from
    // throwing out of a destructor.
    if (!tmp_.empty()) std::filesystem::remove_all(tmp_, ec);
}

void GameRig::show(const engine::SceneFactory& make, int frames, int drawn) {
    director().replaceScene(make);
    for (int i = 0; i < frames; ++i) {
        // With 150 frames and 3 drawn, frames 0 to 146 only tick and 147 to 149 are drawn; a count
        // above `frames` draws them all.
        if (drawn < 0 || i >= frames - drawn)
            frame();
        else
            director().tick();
    }
}

void GameRig::frame() {
    director().tick();
    draw();
}

void GameRig::frameKept() {
    director().tick();
    director().drawFrame(redraw_.frame());
    redraw_.draw(*renderer_, window_->framebuffer(), kW, kH, director().getWinSize(), {0, 0, kW, kH});
    renderer_->finish();
}

void GameRig::draw() {
    // What the window holds is no longer the last frame drawn kept.
    redraw_.forget();
    renderer_->beginFrame(window_->framebuffer(), kW, kH, director().getWinSize());
    director().drawFrame(*renderer_);
    renderer_->endFrame();
    renderer_->finish();
}

void GameRig::drawObserved(engine::GlRenderer::DrawObserver& observer) {
    const engine::GlRenderer::Options kept = renderer_->options();
    engine::GlRenderer::Options observed = kept;
    observed.observer = &observer;
    renderer_->setOptions(observed);
    draw();
    // Put back so that the renderer does not keep a pointer to an observer that may be gone by the
    // next draw.
    renderer_->setOptions(kept);
}

engine::PixelImage GameRig::readWindow() {
    return renderer_->readPixels(window_->framebuffer(), kW, kH);
}

size_t differingPixels(const engine::PixelImage& a, const engine::PixelImage& b) {
    if (a.width != b.width || a.height != b.height || a.rgba.size() != b.rgba.size())
        return static_cast<size_t>(std::max(a.width * a.height, b.width * b.height));
    size_t n = 0;
    // Four bytes at a time, so a pixel counts once however many of its channels differ.
    for (size_t i = 0; i < a.rgba.size(); i += 4) n += std::memcmp(&a.rgba[i], &b.rgba[i], 4) != 0;
    return n;
}

}  // namespace tw_bench
