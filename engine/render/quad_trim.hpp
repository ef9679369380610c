#pragma once
// A blended quad over an image with wide empty margins changes only the
// pixels over the image's content: cut to that part (plus the filter's reach)
// it draws the same picture with fewer blended fragments. The renderer cuts
// what it is given; sprites cut once and keep the result while nothing moves,
// with the same arithmetic, so both give the very same vertices.
#include <span>

#include "engine/render/render_sink.hpp"
#include "engine/render/texture.hpp"

namespace engine {

// `in` cut to the content box of `view` (Texture::DeviceView::trimmed) into
// `out`. False (out untouched) when there is nothing to cut: the quad is not
// the affine image of a uv rectangle with one colour, or lies within the box.
bool trimQuadToContent(const Texture::DeviceView& view, std::span<const Vertex> in, Vertex (&out)[4]);

// trimQuadToContent in two halves, for a quad that moves while its uvs and
// colour stay: what the uvs decide (where each corner lands within the quad),
// then the positions. The two give the very vertices trimQuadToContent gives.
struct QuadTrimPlan {
    int c00 = 0, c10 = 0, c01 = 0, c11 = 0;  // the corners by uv
    Vec2 uv[4];                              // each vertex's uv after the cut
    float s[4] = {}, t[4] = {};              // and its place along the quad's edges
};
// False when there is nothing to cut, whatever the positions.
bool planQuadTrim(const Texture::DeviceView& view, std::span<const Vertex> in, QuadTrimPlan& plan);
// The cut quad's positions for `pos` (the uncut corners, in the plan's order)
// into `out`, whose uvs and colours the caller set. False (out untouched)
// when the corners are not the affine image of the uv rectangle.
bool placeQuadTrim(const QuadTrimPlan& plan, const Vec2 (&pos)[4], Vertex (&out)[4]);

// True for a quad in the usual {bl, br, tl, tr} layout already inside the
// content box: there is nothing to cut (a quick look before trimQuadToContent).
inline bool quadWithinContent(const Texture::DeviceView& view, std::span<const Vertex> in) {
    if (in.size() != 4) return false;
    const Vec2 a = in[0].uv, d = in[3].uv;
    if (!(in[1].uv.x == d.x && in[2].uv.x == a.x && in[1].uv.y == a.y && in[2].uv.y == d.y)) return false;
    const float u0 = a.x < d.x ? a.x : d.x, u1 = a.x < d.x ? d.x : a.x;
    const float v0 = a.y < d.y ? a.y : d.y, v1 = a.y < d.y ? d.y : a.y;
    return u0 >= view.cu0 && u1 <= view.cu1 && v0 >= view.cv0 && v1 <= view.cv1;
}

}  // namespace engine
