#include "engine/render/draw_list.hpp"

#include <algorithm>
#include <limits>

namespace engine {

namespace {

void heights(std::span<const Vertex> vertices, float& minY, float& maxY) {
    const float inf = std::numeric_limits<float>::infinity();
    minY = inf, maxY = -inf;
    for (const Vertex& v : vertices) {
        // Nothing is known of where a NaN lands: such a draw is never left out.
        if (v.pos.y != v.pos.y) {
            minY = -inf, maxY = inf;
            return;
        }
        minY = std::min(minY, v.pos.y), maxY = std::max(maxY, v.pos.y);
    }
}

}  // namespace

void DrawList::drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices) {
    steps_.push_back({Kind::Triangles,
                      blend,
                      texture,
                      uint32_t(vertices_.size()),
                      uint32_t(vertices.size()),
                      uint32_t(indices_.size()),
                      uint32_t(indices.size()),
                      {},
                      0.f,
                      0.f});
    heights(vertices, steps_.back().minY, steps_.back().maxY);
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DrawList::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    // Kept as a quad: a sink may draw quads its own way.
    steps_.push_back({Kind::Quad, blend, texture, uint32_t(vertices_.size()), 4, 0, 0, {}, 0.f, 0.f});
    heights(v, steps_.back().minY, steps_.back().maxY);
    vertices_.insert(vertices_.end(), std::begin(v), std::end(v));
}

void DrawList::pushScissor(const Rect& worldRect) {
    steps_.push_back({Kind::Push, BlendFunc{}, nullptr, 0, 0, 0, 0, worldRect, 0.f, 0.f});
}

void DrawList::popScissor() {
    steps_.push_back({Kind::Pop, BlendFunc{}, nullptr, 0, 0, 0, 0, {}, 0.f, 0.f});
}

void DrawList::replay(RenderSink& sink) const {
    const float all = std::numeric_limits<float>::infinity();
    replaySteps(sink, -all, all);
}

void DrawList::replayRows(RenderSink& sink, float y0, float y1) const {
    constexpr float kMargin = 1.f;
    replaySteps(sink, y0 - kMargin, y1 + kMargin);
}

void DrawList::replaySteps(RenderSink& sink, float y0, float y1) const {
    for (const Step& s : steps_) {
        const bool outside = s.maxY < y0 || s.minY > y1;
        switch (s.kind) {
            case Kind::Triangles:
                if (outside) break;
                sink.drawTriangles(s.texture, s.blend,
                                   std::span<const Vertex>(vertices_).subspan(s.firstVertex, s.vertexCount),
                                   std::span<const uint16_t>(indices_).subspan(s.firstIndex, s.indexCount));
                break;
            case Kind::Quad: {
                if (outside) break;
                const Vertex* v = &vertices_[s.firstVertex];
                const Vertex quad[4] = {v[0], v[1], v[2], v[3]};
                sink.drawQuad(s.texture, s.blend, quad);
                break;
            }
            case Kind::Push:
                sink.pushScissor(s.clip);
                break;
            case Kind::Pop:
                sink.popScissor();
                break;
        }
    }
}

bool DrawList::uses(const Texture* texture) const {
    return std::any_of(steps_.begin(), steps_.end(), [&](const Step& s) {
        return (s.kind == Kind::Triangles || s.kind == Kind::Quad) && s.texture == texture;
    });
}

}  // namespace engine
