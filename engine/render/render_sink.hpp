#pragma once
// What nodes emit when they are drawn. No GL here: the GLES2 renderer implements
// it with batching; tests implement it to count and inspect draws.
#include <cstdint>
#include <span>

#include "engine/base/color.hpp"
#include "engine/base/geometry.hpp"
#include "engine/render/blend_func.hpp"

namespace engine {

class Texture;

struct Vertex {
    Vec2 pos;       // world points (design frame, or render-target points)
    Vec2 uv;        // 0..1 in the texture
    Color4B color;  // premultiplied: rgb already scaled by alpha
};

// What a sink made of a quad the last time it was drawn, kept by the node that
// draws it: while the quad and its texture's device view stay the same, the
// sink sends what it made then and works nothing out again. The node clears
// it (clear()) whenever its quad changes; the sink checks the rest.
struct QuadMemo {
    // The sink that filled it (0: empty) and the texture's view stamp then.
    uint64_t sink = 0;
    uint64_t stamp = 0;
    // What the sink sends: the device texture, its blend state, and the
    // vertices as they go out; `nothing` when the quad draws nothing.
    uint32_t texture = 0;
    uint32_t blendSrc = 0, blendDst = 0;
    bool blendOn = false;
    bool opaque = false;
    bool nothing = false;
    // Drawn in parts, which the sink works out for each target and clip.
    bool sparse = false;
    // The vertices went out where the caller put them (the sink cut nothing):
    // a quad that only moves can then keep the rest.
    bool positionsAsGiven = false;
    // Set by the caller: the quad moved since, its uvs and colours the same.
    bool moved = false;
    // The recording (a DrawList) that holds it to be played back: a memo is
    // held once per recording, as a quad drawn twice in one frame would be
    // sent the second time where the first went.
    uint64_t listed = 0;
    Vertex vertices[4];
    void clear() { sink = 0, moved = false; }
};

class RenderSink {
public:
    virtual ~RenderSink() = default;
    // Triangles indexed into `vertices`; a quad is 4 vertices (bl, br, tl, tr) and
    // indices {0,1,2, 2,1,3}. `texture` may be null (solid colour).
    virtual void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices) = 0;
    // One quad: v = {bl, br, tl, tr}, as drawTriangles with {0,1,2, 2,1,3}
    // (which sinks may do faster).
    virtual void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]);
    // drawQuad for a quad drawn again and again: `memo` belongs to the caller,
    // who clears it when the quad or blend changes (sinks that keep nothing
    // ignore it).
    virtual void drawKeptQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4], QuadMemo& memo) {
        (void)memo;
        drawQuad(texture, blend, v);
    }
    // Clipping rectangle in world points; nested clips intersect.
    virtual void pushScissor(const Rect& worldRect) = 0;
    virtual void popScissor() = 0;
};

// Discards everything (logic-only runs).
class NullRenderSink : public RenderSink {
public:
    void drawTriangles(const Texture*, BlendFunc, std::span<const Vertex>,
                       std::span<const uint16_t>) override {}
    void pushScissor(const Rect&) override {}
    void popScissor() override {}
};

}  // namespace engine
