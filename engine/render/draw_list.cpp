#include "engine/render/draw_list.hpp"

#include <algorithm>

namespace engine {

void DrawList::drawTriangles(const Texture* texture, BlendFunc blend, std::span<const Vertex> vertices,
                             std::span<const uint16_t> indices) {
    steps_.push_back({Kind::Triangles,
                      blend,
                      texture,
                      uint32_t(vertices_.size()),
                      uint32_t(vertices.size()),
                      uint32_t(indices_.size()),
                      uint32_t(indices.size()),
                      {}});
    vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
    indices_.insert(indices_.end(), indices.begin(), indices.end());
}

void DrawList::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    // Kept as a quad: a sink may draw quads its own way.
    steps_.push_back({Kind::Quad, blend, texture, uint32_t(vertices_.size()), 4, 0, 0, {}});
    vertices_.insert(vertices_.end(), std::begin(v), std::end(v));
}

void DrawList::pushScissor(const Rect& worldRect) {
    steps_.push_back({Kind::Push, BlendFunc{}, nullptr, 0, 0, 0, 0, worldRect});
}

void DrawList::popScissor() {
    steps_.push_back({Kind::Pop, BlendFunc{}, nullptr, 0, 0, 0, 0, {}});
}

void DrawList::replay(RenderSink& sink) const {
    for (const Step& s : steps_) {
        switch (s.kind) {
            case Kind::Triangles:
                sink.drawTriangles(s.texture, s.blend,
                                   std::span<const Vertex>(vertices_).subspan(s.firstVertex, s.vertexCount),
                                   std::span<const uint16_t>(indices_).subspan(s.firstIndex, s.indexCount));
                break;
            case Kind::Quad: {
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
