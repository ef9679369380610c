#pragma once
// A window's drawable as the frame loop draws into it: its picture
// (WindowCanvas), the size SDL gives it now, and the screenshots the player
// asked for with a key.
#include <SDL.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/host/frame_loop.hpp"
#include "engine/host/sdl/desktop_input.hpp"
#include "engine/host/sdl/window_canvas.hpp"
#include "engine/render/gl/gl_renderer.hpp"

namespace engine {

class WindowSurface : public FrameSurface {
public:
    // `program` starts what the terminal is told.
    WindowSurface(WindowCanvas& canvas, GlRenderer& renderer, DesktopInput& input, std::string program)
        : canvas_(canvas), renderer_(renderer), input_(input), program_(std::move(program)) {}
    GlRenderer* renderer() override { return renderer_.ok() ? &renderer_ : nullptr; }
    void pixelSize(int& width, int& height) override { framebuffer_ = canvas_.framebuffer(width, height); }
    uint32_t framebuffer() const override { return framebuffer_; }
    bool keepsPixels() const override { return canvas_.keepsPixels(); }
    void pixelsChanged() override { canvas_.changed(); }
    // F12's go into the data folder, and the terminal says where.
    std::vector<std::string> takeShots() override {
        std::vector<std::string> paths;
        for (const auto& name : input_.takePendingShots()) paths.push_back(input_.shotPath(name));
        return paths;
    }
    void shotSaved(const std::string& path, bool player) override {
        if (player) std::fprintf(stderr, "%s: screenshot saved as %s\n", program_.c_str(), path.c_str());
        if (onShot) onShot(path);
    }
    std::function<void(const std::string&)> onShot;

private:
    WindowCanvas& canvas_;
    uint32_t framebuffer_ = 0;
    GlRenderer& renderer_;
    DesktopInput& input_;
    std::string program_;
};

// The window and its GL context, each freed with its owner.
struct SdlWindowHandle {
    SDL_Window* window = nullptr;
    ~SdlWindowHandle() {
        if (window) SDL_DestroyWindow(window);
    }
};
struct SdlGlContextHandle {
    SDL_GLContext context = nullptr;
    ~SdlGlContextHandle() {
        if (context) SDL_GL_DeleteContext(context);
    }
};
// SDL itself, quit last.
struct SdlQuitGuard {
    ~SdlQuitGuard() { SDL_Quit(); }
};

}  // namespace engine
