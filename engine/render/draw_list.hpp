#pragma once
// What a node tree drew, kept to be drawn again: the textures, blends,
// vertices and clips in the order they came. A picture taken now can then be
// drawn later, or in parts, exactly as it would have been drawn now.
// Textures are held by pointer: images live as long as the texture cache;
// a render target's texture must not change or go before the list is drawn.
#include <cstdint>
#include <vector>

#include "engine/render/render_sink.hpp"

namespace engine {

class DrawList : public RenderSink {
public:
    void drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                       std::span<const uint16_t> indices) override;
    void drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) override;
    void pushScissor(const Rect& worldRect) override;
    void popScissor() override;

    // Everything recorded, into `sink`, in order.
    void replay(RenderSink& sink) const;
    // The same for a band of rows [y0, y1) drawn under a clip to it: the
    // draws that lie wholly above or below it (a point's margin for
    // rounding) are left out, as they could not change a pixel of it.
    void replayRows(RenderSink& sink, float y0, float y1) const;
    bool empty() const { return steps_.empty(); }
    // Whether any draw uses `texture`.
    bool uses(const Texture* texture) const;

private:
    enum class Kind : uint8_t { Triangles, Quad, Push, Pop };
    struct Step {
        Kind kind;
        BlendFunc blend;
        const Texture* texture;
        uint32_t firstVertex, vertexCount;
        uint32_t firstIndex, indexCount;
        Rect clip;
        // The draw's vertices span these heights.
        float minY, maxY;
    };
    void replaySteps(RenderSink& sink, float y0, float y1) const;
    std::vector<Step> steps_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace engine
