/*
 * Raises the wanted size to the minimum, then compares it with the room left inside the window
 * borders. A window that fits, or a screen with no room at all, returns with its place unset.
 */
#include "engine/host/sdl/window_fit.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

WindowFit WindowFit::compute(int width, int height, const Rect& usable, const WindowBorders& borders) {
    WindowFit fit;
    fit.width = std::max(width, kMinWidth);
    fit.height = std::max(height, kMinHeight);
    const int roomW = static_cast<int>(usable.size.width) - borders.left - borders.right;
    const int roomH = static_cast<int>(usable.size.height) - borders.top - borders.bottom;
    if (roomW <= 0 || roomH <= 0 || (fit.width <= roomW && fit.height <= roomH)) return fit;
    // The tighter side sets one scale for both. For 1600x1200 in a room of 1200x600 it is 0.5,
    // giving 800x600 and 200 pixels free on the left.
    const double scale =
        std::min(static_cast<double>(roomW) / fit.width, static_cast<double>(roomH) / fit.height);
    fit.width = std::max(kMinWidth, static_cast<int>(std::floor(fit.width * scale)));
    fit.height = std::max(kMinHeight, static_cast<int>(std::floor(fit.height * scale)));
    fit.shrunk = true;
    // Centred in the room left, the title bar's top on the usable area's top at worst.
    fit.x = static_cast<int>(usable.origin.x) + borders.left + std::max(0, (roomW - fit.width) / 2);
    fit.y = static_cast<int>(usable.origin.y) + borders.top + std::max(0, (roomH - fit.height) / 2);
    return fit;
}

}  // namespace engine
