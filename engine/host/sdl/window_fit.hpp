#pragma once
// Where a new desktop window goes and how large it may be. A window asked for
// larger than the screen's usable area (less the title bar and the frame the
// window manager adds) is shrunk to fit, keeping its shape, so that the title
// bar, and with it the way to move and close the window, stays on screen. It
// never gets smaller than the minimum the game can be played at.
#include "engine/base/geometry.hpp"

namespace engine {

struct WindowBorders {
    int top = 0, left = 0, bottom = 0, right = 0;
};

struct WindowFit {
    static constexpr int kMinWidth = 320;
    static constexpr int kMinHeight = 240;

    int width = 0, height = 0;
    // True when the window had to shrink; then (x, y) is where its client
    // area's top-left corner goes (inside the usable area, below the title bar).
    bool shrunk = false;
    int x = 0, y = 0;

    // `usable` is the display's usable area in screen pixels (panels left out).
    static WindowFit compute(int width, int height, const Rect& usable, const WindowBorders& borders);
};

}  // namespace engine
