#include "engine/scene/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/render/quad_trim.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/textured_quad.hpp"
#include "engine/scene/waves_mesh.hpp"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

Sprite::~Sprite() = default;

std::unique_ptr<Sprite> Sprite::create(const std::string& imageName) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(imageName);
    return s;
}

std::unique_ptr<Sprite> Sprite::createWithTexture(const Texture* texture) {
    auto s = std::make_unique<Sprite>();
    s->setTexture(texture);
    return s;
}

void Sprite::setTexture(const std::string& imageName) {
    setTexture(context().textures().get(imageName));
}

void Sprite::setTexture(const Texture* texture) {
    texture_ = texture;
    quadValid_ = false;
    setContentSize(texture ? Size(float(texture->width()), float(texture->height())) : Size());
}

void Sprite::setContentSize(Size s) {
    Node::setContentSize(s);
    quadValid_ = false;
}

void Sprite::setColor(Color3B c) {
    Node::setColor(c);
    quadValid_ = false;
}

void Sprite::setOpacity(uint8_t o) {
    Node::setOpacity(o);
    quadValid_ = false;
}

const std::string& Sprite::getImageName() const {
    static const std::string kNone;
    return texture_ ? texture_->name() : kNone;
}

void Sprite::draw(RenderSink& sink, const AffineTransform& world) {
    if (!texture_) return;
    if (const WavesParams* w = wavesEffect()) {
        if (!waves_) waves_ = std::make_unique<WavesMesh>();
        waves_->draw(sink, texture_, blend_, world, getContentSize(),
                     uvFor(texture_, 0.f, 0.f, 1.f, 1.f, flippedX_, flippedY_),
                     premultiplied(getColor(), getOpacity()), *w, wavesTime());
        return;
    }
    // Most sprites look the same frame after frame: the quad is rebuilt only
    // when something it depends on changed (the setters clear quadValid_, the
    // renderer gives the texture's view a new stamp when it fills it again).
    const Texture::DeviceView& view = texture_->device;
    // The transform compared bit for bit (three words, not six float
    // compares): a zero of the other sign only makes a new quad.
    if (!quadValid_ || view.stamp != quadStamp_ || texture_->generation != quadGeneration_ ||
        std::memcmp(&world, &quadWorld_, sizeof world) != 0) {
        quadValid_ = true;
        memo_.clear();
        quadStamp_ = view.stamp;
        quadGeneration_ = texture_->generation;
        quadWorld_ = world;
        const bool cut = view.owner != 0 && view.generation == texture_->generation && view.trimmed &&
                         blend_.clearSourceKeepsPixel();
        const Size size = getContentSize();
        const UvRect uv = uvFor(texture_, 0.f, 0.f, 1.f, 1.f, flippedX_, flippedY_);
        const Color4B color = premultiplied(getColor(), getOpacity());
        const Rect local(0.f, 0.f, size.width, size.height);
        const Vertex whole[4] = {
            {world.apply(Vec2{local.getMinX(), local.getMinY()}), {uv.uLeft, uv.vBottom}, color},
            {world.apply(Vec2{local.getMaxX(), local.getMinY()}), {uv.uRight, uv.vBottom}, color},
            {world.apply(Vec2{local.getMinX(), local.getMaxY()}), {uv.uLeft, uv.vTop}, color},
            {world.apply(Vec2{local.getMaxX(), local.getMaxY()}), {uv.uRight, uv.vTop}, color},
        };
        // Cut as the renderer would cut it (the same function): it then finds
        // nothing left to cut.
        if (!cut || !trimQuadToContent(view, whole, quad_))
            std::copy(std::begin(whole), std::end(whole), quad_);
    }
    sink.drawKeptQuad(texture_, blend_, quad_, memo_);
}

}  // namespace engine
