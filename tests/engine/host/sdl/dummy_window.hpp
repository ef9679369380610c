#pragma once
// What the desktop input tests need of SDL without a display: a hidden window
// on SDL's dummy drivers, and the finger events SDL would send it.
#include <SDL.h>

namespace tw_test {

class DummyWindow {
public:
    DummyWindow() = default;
    DummyWindow(const DummyWindow&) = delete;
    DummyWindow& operator=(const DummyWindow&) = delete;
    ~DummyWindow() { close(); }

    // False when SDL cannot make it (SDL_GetError() says why).
    bool open(const char* title, int width, int height) {
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
        video_ = true;
        window_ = SDL_CreateWindow(title, 0, 0, width, height, SDL_WINDOW_HIDDEN);
        return window_ != nullptr;
    }
    void close() {
        if (window_) SDL_DestroyWindow(window_);
        window_ = nullptr;
        if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }
    SDL_Window* get() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    bool video_ = false;
};

// A finger event at (x, y) in window fractions, as SDL reports a touch screen's.
inline SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID device = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = device;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

}  // namespace tw_test
