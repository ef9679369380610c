#include "engine/scene/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/core/context.hpp"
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
    turnedValid_ = false;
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
    // The transform compared bit for bit (memcmp, not float compares): a
    // zero of the other sign only makes a new quad.
    const bool lookKept = quadValid_ && view.stamp == quadStamp_ && texture_->generation == quadGeneration_;
    if (!lookKept) {
        makeQuad(view, world);
    } else {
        // The linear part first: when it is the same (a sprite that only
        // moves), the corners turned for quadWorld_ hold.
        static_assert(offsetof(AffineTransform, tx) == 4 * sizeof(float));
        const auto* now = reinterpret_cast<const char*>(&world);
        const auto* then = reinterpret_cast<const char*>(&quadWorld_);
        const bool turnKept = std::memcmp(now, then, 4 * sizeof(float)) == 0;
        if (!turnKept ||
            std::memcmp(now + 4 * sizeof(float), then + 4 * sizeof(float), 2 * sizeof(float)) != 0)
            if (!moveQuad(world, turnKept)) makeQuad(view, world);
    }
    sink.drawKeptQuad(texture_, blend_, quad_, memo_);
}

void Sprite::makeQuad(const Texture::DeviceView& view, const AffineTransform& world) {
    quadValid_ = true;
    quadStamp_ = view.stamp;
    quadGeneration_ = texture_->generation;
    quadWorld_ = world;
    memo_.clear();
    const bool cut = view.owner != 0 && view.generation == texture_->generation && view.trimmed &&
                     blend_.clearSourceKeepsPixel();
    const UvRect uv = uvFor(texture_, 0.f, 0.f, 1.f, 1.f, flippedX_, flippedY_);
    const Color4B color = premultiplied(getColor(), getOpacity());
    Vec2 pos[4];
    corners(world, pos);
    const Vertex whole[4] = {
        {pos[0], {uv.uLeft, uv.vBottom}, color},
        {pos[1], {uv.uRight, uv.vBottom}, color},
        {pos[2], {uv.uLeft, uv.vTop}, color},
        {pos[3], {uv.uRight, uv.vTop}, color},
    };
    // Cut as the renderer would cut it (trimQuadToContent's halves): it then
    // finds nothing left to cut.
    trimPlanned_ = cut && planQuadTrim(view, whole, trimPlan_);
    quadCut_ = false;
    if (trimPlanned_) {
        for (int i = 0; i < 4; ++i) quad_[i] = {pos[i], trimPlan_.uv[i], color};
        quadCut_ = placeQuadTrim(trimPlan_, pos, quad_);
    }
    if (!quadCut_) std::copy(std::begin(whole), std::end(whole), quad_);
}

bool Sprite::moveQuad(const AffineTransform& world, bool turnKept) {
    // Cut before and still cut, or never cut: the uvs and colours stay.
    if (trimPlanned_ && !quadCut_) return false;
    Vec2 pos[4];
    if (turnKept)
        placeCorners(world, pos);
    else
        corners(world, pos);
    if (quadCut_) {
        if (!placeQuadTrim(trimPlan_, pos, quad_)) return false;
    } else {
        for (int i = 0; i < 4; ++i) quad_[i].pos = pos[i];
    }
    quadWorld_ = world;
    memo_.moved = true;
    return true;
}

void Sprite::corners(const AffineTransform& world, Vec2 (&pos)[4]) {
    const float linear[4] = {world.a, world.b, world.c, world.d};
    if (!turnedValid_ || std::memcmp(linear, turnedBy_, sizeof linear) != 0) {
        const Size size = getContentSize();
        const Rect local(0.f, 0.f, size.width, size.height);
        const Vec2 at[4] = {{local.getMinX(), local.getMinY()},
                            {local.getMaxX(), local.getMinY()},
                            {local.getMinX(), local.getMaxY()},
                            {local.getMaxX(), local.getMaxY()}};
        // apply() without the translation: (a x + c y) + tx is what it sums.
        for (int i = 0; i < 4; ++i)
            turned_[i] = {world.a * at[i].x + world.c * at[i].y, world.b * at[i].x + world.d * at[i].y};
        std::memcpy(turnedBy_, linear, sizeof linear);
        turnedValid_ = true;
    }
    placeCorners(world, pos);
}

}  // namespace engine
