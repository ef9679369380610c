#pragma once
// Shared by every node that shows a texture: texture coordinates of a picture
// and emitting a rectangle of it through a world transform.
#include "engine/base/affine_transform.hpp"
#include "engine/base/color.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"

namespace engine {

// Texture coordinates of a node-space rectangle's corners: u runs left to right,
// v from the image's top row (decoded images) or from its bottom row
// (device-only textures, Texture::flippedV).
struct UvRect {
    float uLeft = 0.f, uRight = 1.f;
    float vBottom = 1.f, vTop = 0.f;
};

// uv of the part of the picture that covers [fx0, fx1] x [fy0, fy1] of its
// area, in fractions measured from the bottom-left (y up).
UvRect uvFor(const Texture* texture, float fx0, float fy0, float fx1, float fy1, bool flipX = false,
             bool flipY = false);

// Colour * opacity, premultiplied as the vertices carry it.
Color4B premultiplied(Color3B color, uint8_t opacity);
Color4B premultiplied(const Color4F& color);

// One quad covering `local` (node points), carried by `world`.
void emitQuad(RenderSink& sink, const Texture* texture, BlendFunc blend, const AffineTransform& world,
              const Rect& local, const UvRect& uv, Color4B color);

}  // namespace engine
