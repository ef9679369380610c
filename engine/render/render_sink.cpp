/*
 * Supplies the default drawQuad: two triangles sharing the edge between vertices 1 and 2, sent
 * through drawTriangles.
 */
#include "engine/render/render_sink.hpp"

namespace engine {

void RenderSink::drawQuad(const Texture* texture, BlendFunc blend, const Vertex (&v)[4]) {
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(texture, blend, std::span<const Vertex>(v, 4), std::span<const uint16_t>(kQuadIndices, 6));
}

}  // namespace engine
