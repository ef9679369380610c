#include "engine/render/gl/frame_redraw.hpp"

#include <algorithm>
#include <utility>

namespace engine {

FrameRedraw::Drawn FrameRedraw::draw(GlRenderer& renderer, uint32_t framebuffer, int pixelWidth,
                                     int pixelHeight, Size points, GlRenderer::PixelBox viewport) {
    const auto& v = viewport;
    const bool samePlace = known_ && framebuffer == framebuffer_ && pixelWidth == width_ &&
                           pixelHeight == height_ && points.width == points_.width &&
                           points.height == points_.height && v.x == viewport_.x && v.y == viewport_.y &&
                           v.width == viewport_.width && v.height == viewport_.height;
    Drawn drawn = Drawn::Whole;
    if (samePlace && !renderer.warmingUp() && !renderer.options().observer) {
        const DrawList::Change change = frame_.changeFrom(last_, points);
        if (!change.any) {
            drawn = Drawn::Nothing;
        } else if (!change.everywhere) {
            // Only what lands in the frame can show (the viewport clips the rest).
            const float x0 = std::max(change.area.getMinX(), 0.f), y0 = std::max(change.area.getMinY(), 0.f);
            const float x1 = std::min(change.area.getMaxX(), points.width);
            const float y1 = std::min(change.area.getMaxY(), points.height);
            if (!(x0 < x1 && y0 < y1)) {
                drawn = Drawn::Nothing;
            } else if (x1 - x0 < points.width || y1 - y0 < points.height) {
                drawn = Drawn::Part;
                area_ = Rect(x0, y0, x1 - x0, y1 - y0);
            }
        }
    }
    switch (drawn) {
        case Drawn::Nothing:
            break;
        case Drawn::Part:
            renderer.beginFramePart(framebuffer, points, viewport, area_);
            frame_.replayWithin(renderer, area_);
            renderer.endFrame();
            renderer.stillShown(frame_);
            break;
        case Drawn::Whole:
            renderer.beginFrame(framebuffer, points, viewport);
            frame_.replay(renderer);
            renderer.endFrame();
            break;
    }
    known_ = true;
    framebuffer_ = framebuffer, width_ = pixelWidth, height_ = pixelHeight;
    points_ = points, viewport_ = viewport;
    std::swap(frame_, last_);
    frame_.clear();
    return drawn;
}

}  // namespace engine
