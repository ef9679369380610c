#include "engine/scene/sprite.hpp"

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/core/context.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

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
    setContentSize(texture ? Size(float(texture->width()), float(texture->height())) : Size());
}

const std::string& Sprite::getImageName() const {
    static const std::string kNone;
    return texture_ ? texture_->name() : kNone;
}

namespace {

// The waves grid effect: a (gridX+1) x (gridY+1) mesh over the picture whose
// vertices sway on a sine. Only the drawing moves; the node keeps its geometry.
void drawWaves(RenderSink& sink, const Texture* texture, BlendFunc blend, const AffineTransform& world,
               Size size, const UvRect& uv, Color4B color, const WavesParams& p, float time) {
    const int gx = std::max(1, p.gridX), gy = std::max(1, p.gridY);
    const float duration = p.duration > 0.f ? p.duration : 1.f;
    const float base = 2.f * std::numbers::pi_v<float> * float(p.waves) * (time / duration);
    std::vector<Vertex> verts;
    verts.reserve(size_t(gx + 1) * size_t(gy + 1));
    for (int j = 0; j <= gy; ++j) {
        for (int i = 0; i <= gx; ++i) {
            const float fx = float(i) / float(gx), fy = float(j) / float(gy);
            Vec2 local{fx * size.width, fy * size.height};
            const float sway = std::sin(base + (local.x + local.y) * 0.01f) * p.amplitude;
            if (p.horizontal) local.x += sway;
            if (p.vertical) local.y += sway;
            const Vec2 t{uv.uLeft + (uv.uRight - uv.uLeft) * fx, uv.vBottom + (uv.vTop - uv.vBottom) * fy};
            verts.push_back({world.apply(local), t, color});
        }
    }
    std::vector<uint16_t> idx;
    idx.reserve(size_t(gx) * size_t(gy) * 6);
    for (int j = 0; j < gy; ++j) {
        for (int i = 0; i < gx; ++i) {
            const auto bl = uint16_t(j * (gx + 1) + i), br = uint16_t(bl + 1);
            const auto tl = uint16_t(bl + gx + 1), tr = uint16_t(tl + 1);
            idx.insert(idx.end(), {bl, br, tl, tl, br, tr});
        }
    }
    sink.drawTriangles(texture, blend, verts, idx);
}

}  // namespace

void Sprite::draw(RenderSink& sink, const AffineTransform& world) {
    if (!texture_) return;
    const Size size = getContentSize();
    const UvRect uv = uvFor(texture_, 0.f, 0.f, 1.f, 1.f, flippedX_, flippedY_);
    const Color4B color = premultiplied(getColor(), getOpacity());
    if (const WavesParams* w = wavesEffect()) {
        drawWaves(sink, texture_, blend_, world, size, uv, color, *w, wavesTime());
        return;
    }
    emitQuad(sink, texture_, blend_, world, Rect(0.f, 0.f, size.width, size.height), uv, color);
}

}  // namespace engine
