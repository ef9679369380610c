#include "engine/scene/nine_slice_sprite.hpp"

#include <algorithm>

#include "engine/core/context.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"
#include "engine/render/texture_cache.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

NineSliceSprite::NineSliceSprite() {
    setAnchorPoint({0.5f, 0.5f});
}

std::unique_ptr<NineSliceSprite> NineSliceSprite::create(const std::string& imageName, Rect capInsets) {
    auto s = std::make_unique<NineSliceSprite>();
    s->texture_ = context().textures().get(imageName);
    const float w = float(s->texture_->width()), h = float(s->texture_->height());
    // Insets outside the picture would give negative slices; keep them inside.
    const float x0 = std::clamp(capInsets.getMinX(), 0.f, w), y0 = std::clamp(capInsets.getMinY(), 0.f, h);
    const float x1 = std::clamp(capInsets.getMaxX(), x0, w), y1 = std::clamp(capInsets.getMaxY(), y0, h);
    s->capInsets_ = Rect(x0, y0, x1 - x0, y1 - y0);
    s->setContentSize({w, h});
    return s;
}

void NineSliceSprite::draw(RenderSink& sink, const AffineTransform& world) {
    if (!texture_) return;
    const float iw = float(texture_->width()), ih = float(texture_->height());
    const Size size = getContentSize();
    // Image pixels: columns from the left, rows from the top.
    const float srcX[4] = {0.f, capInsets_.getMinX(), capInsets_.getMaxX(), iw};
    const float srcY[4] = {0.f, capInsets_.getMinY(), capInsets_.getMaxY(), ih};
    // Corners keep their size; when the node is smaller than both corners
    // together they shrink in proportion instead of overlapping.
    auto edges = [](float full, float lead, float trail, float out[4]) {
        float k = (lead + trail > full && lead + trail > 0.f) ? full / (lead + trail) : 1.f;
        out[0] = 0.f;
        out[1] = lead * k;
        out[2] = full - trail * k;
        out[3] = full;
    };
    float dstX[4], dstTop[4];
    edges(size.width, srcX[1], iw - srcX[2], dstX);
    edges(size.height, srcY[1], ih - srcY[2], dstTop);  // measured from the top

    const Color4B color = premultiplied(getColor(), getOpacity());
    Vertex verts[16];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const Vec2 local{dstX[c], size.height - dstTop[r]};
            const float u = iw > 0.f ? srcX[c] / iw : 0.f;
            const float fromTop = ih > 0.f ? srcY[r] / ih : 0.f;
            const float v = texture_->flippedV ? 1.f - fromTop : fromTop;
            verts[r * 4 + c] = {world.apply(local), {u, v}, color};
        }
    }
    // Rows run top to bottom here, so "bottom" vertices are the next row.
    uint16_t idx[54];
    int n = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const auto tl = uint16_t(r * 4 + c), tr = uint16_t(tl + 1);
            const auto bl = uint16_t(tl + 4), br = uint16_t(bl + 1);
            for (uint16_t i : {bl, br, tl, tl, br, tr}) idx[n++] = i;
        }
    }
    sink.drawTriangles(texture_, BlendFunc::premultiplied(), verts, idx);
}

}  // namespace engine
