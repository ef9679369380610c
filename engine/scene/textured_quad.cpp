/*
 * Turns a local rectangle, fractions of a picture and a tint into four world-space vertices for
 * the sink; callers feed emitQuad from uvFor and premultiplied.
 */
#include "engine/scene/textured_quad.hpp"

#include <algorithm>
#include <utility>

namespace engine {

UvRect uvFor(const Texture* texture, float fx0, float fy0, float fx1, float fy1, bool flipX, bool flipY) {
    UvRect uv;
    uv.uLeft = fx0;
    uv.uRight = fx1;
    // Fractions count from the bottom; without flippedV, v runs down from the top, so fy0 = 0.25
    // gives vBottom = 0.75.
    if (texture && texture->flippedV) {
        uv.vBottom = fy0;
        uv.vTop = fy1;
    } else {
        uv.vBottom = 1.f - fy0;
        uv.vTop = 1.f - fy1;
    }
    if (flipX) std::swap(uv.uLeft, uv.uRight);
    if (flipY) std::swap(uv.vBottom, uv.vTop);
    return uv;
}

Color4B premultiplied(Color3B c, uint8_t opacity) {
    // Adding 127 rounds to nearest: 201 at opacity 128 gives (25728 + 127) / 255 = 101, not 100.
    auto mul = [opacity](uint8_t v) { return uint8_t((unsigned(v) * opacity + 127) / 255); };
    return {mul(c.r), mul(c.g), mul(c.b), opacity};
}

Color4B premultiplied(const Color4F& c) {
    auto byte = [](float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    // Alpha is clamped before scaling, channels only after: red 2 at alpha 0.5 still gives 255.
    const float a = std::clamp(c.a, 0.f, 1.f);
    return {byte(c.r * a), byte(c.g * a), byte(c.b * a), byte(a)};
}

void emitQuad(RenderSink& sink, const Texture* texture, BlendFunc blend, const AffineTransform& world,
              const Rect& local, const UvRect& uv, Color4B color) {
    const Vertex v[4] = {
        {world.apply(Vec2{local.getMinX(), local.getMinY()}), {uv.uLeft, uv.vBottom}, color},
        {world.apply(Vec2{local.getMaxX(), local.getMinY()}), {uv.uRight, uv.vBottom}, color},
        {world.apply(Vec2{local.getMinX(), local.getMaxY()}), {uv.uLeft, uv.vTop}, color},
        {world.apply(Vec2{local.getMaxX(), local.getMaxY()}), {uv.uRight, uv.vTop}, color},
    };
    sink.drawQuad(texture, blend, v);
}

}  // namespace engine
