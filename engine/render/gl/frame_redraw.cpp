/*
 * Chooses for each recorded frame whether to draw nothing, one box or all of it, by comparing it
 * with the list drawn before it in the same place. The caller fills frame(), then calls draw(),
 * which plays the list into the renderer, keeps it in last_ for the next comparison and empties
 * the other list for recording.
 */
#include "engine/render/gl/frame_redraw.hpp"

#include <algorithm>
#include <utility>

namespace engine {

FrameRedraw::Drawn FrameRedraw::draw(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth,
                                     int pixelHeight, Size points, GlRenderer::PixelBox viewport) {
    const Place place{framebuffer, pixelWidth, pixelHeight, points, viewport};
    Drawn drawn = Drawn::Whole;
    Rect area;
    if (known_ && place == place_ && !renderer.warmingUp() && !renderer.options().observer) {
        const DrawList::Change change = frame_.changeFrom(last_, points);
        if (!change.any) {
            drawn = Drawn::Nothing;
        } else if (!change.everywhere) {
            // Only what lands in the frame can show (the viewport clips the rest).
            const float x0 = std::max(change.area.getMinX(), 0.f), y0 = std::max(change.area.getMinY(), 0.f);
            const float x1 = std::min(change.area.getMaxX(), points.width);
            const float y1 = std::min(change.area.getMaxY(), points.height);
            // A change wholly off the frame shows nothing. One that covers the whole frame falls
            // through both tests and stays Whole.
            if (!(x0 < x1 && y0 < y1)) {
                drawn = Drawn::Nothing;
            } else if (x1 - x0 < points.width || y1 - y0 < points.height) {
                drawn = Drawn::Part;
                area = Rect(x0, y0, x1 - x0, y1 - y0);
            }
        }
    }
    switch (drawn) {
        case Drawn::Nothing:
            break;
        case Drawn::Part:
            renderer.beginFramePart(framebuffer, points, viewport, area);
            frame_.replayWithin(renderer, area);
            renderer.endFrame();
            // The renderer was given only the draws near the area, so it gets the full list here,
            // before the swap below moves it away.
            renderer.stillShown(frame_);
            break;
        case Drawn::Whole:
            renderer.beginFrame(framebuffer, points, viewport);
            frame_.replay(renderer);
            renderer.endFrame();
            break;
    }
    known_ = true;
    place_ = place;
    // Done even when nothing was drawn, so last_ is the latest frame. The older list's storage is
    // recorded into next, and clear() must come after the swap, or it would empty the frame just
    // drawn.
    std::swap(frame_, last_);
    frame_.clear();
    return drawn;
}

}  // namespace engine
