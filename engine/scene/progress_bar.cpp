#include "engine/scene/progress_bar.hpp"

#include <algorithm>

#include "engine/render/texture.hpp"
#include "engine/scene/sprite.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

ProgressBar::ProgressBar() {
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<ProgressBar> ProgressBar::create(std::unique_ptr<Sprite> sprite) {
    auto bar = std::make_unique<ProgressBar>();
    if (sprite) bar->setContentSize(sprite->getContentSize());
    bar->sprite_ = std::move(sprite);
    return bar;
}

void ProgressBar::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.f, 100.f);
}

void ProgressBar::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    if (sprite_) sprite_->setOpacity(o);
}

void ProgressBar::setColor(Color3B c) {
    Node::setColor(c);
    if (sprite_) sprite_->setColor(c);
}

Rect ProgressBar::visibleRect() const {
    // In fractions of the sprite: along an axis with rate 1 the visible span is
    // the percentage long, with rate 0 it is the whole length; the span is
    // centred on the midpoint and pushed back inside [0, 1] where it sticks out.
    const float alpha = percentage_ / 100.f;
    auto span = [alpha](float mid, float rate, float& lo, float& hi) {
        const float half = ((1.f - rate) + alpha * rate) * 0.5f;
        lo = mid - half;
        hi = mid + half;
        if (lo < 0.f) {
            hi -= lo;
            lo = 0.f;
        }
        if (hi > 1.f) {
            lo -= hi - 1.f;
            hi = 1.f;
        }
        lo = std::clamp(lo, 0.f, 1.f);
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, std::clamp(rate_.x, 0.f, 1.f), x0, x1);
    span(midpoint_.y, std::clamp(rate_.y, 0.f, 1.f), y0, y1);
    const Size s = getContentSize();
    return {x0 * s.width, y0 * s.height, (x1 - x0) * s.width, (y1 - y0) * s.height};
}

void ProgressBar::draw(RenderSink& sink, const AffineTransform& world) {
    if (!sprite_ || !sprite_->getTexture()) return;
    const Rect r = visibleRect();
    const Size s = getContentSize();
    if (r.size.width <= 0.f || r.size.height <= 0.f || s.width <= 0.f || s.height <= 0.f) return;
    const float fx0 = r.getMinX() / s.width, fx1 = r.getMaxX() / s.width;
    const float fy0 = r.getMinY() / s.height, fy1 = r.getMaxY() / s.height;
    // A flipped sprite shows the mirrored part of its picture in the same place.
    float u0 = sprite_->isFlippedX() ? 1.f - fx0 : fx0, u1 = sprite_->isFlippedX() ? 1.f - fx1 : fx1;
    float v0 = sprite_->isFlippedY() ? 1.f - fy0 : fy0, v1 = sprite_->isFlippedY() ? 1.f - fy1 : fy1;
    UvRect uv = uvFor(sprite_->getTexture(), u0, v0, u1, v1);
    emitQuad(sink, sprite_->getTexture(), sprite_->getBlendFunc(), world, r, uv,
             premultiplied(sprite_->getColor(), sprite_->getOpacity()));
}

}  // namespace engine
