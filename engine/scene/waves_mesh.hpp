#pragma once
// The waves grid effect's mesh: a (gridX+1) x (gridY+1) grid over a picture
// whose vertices sway on a sine. Only the drawing moves; the node keeps its
// geometry. The buffers and each vertex's phase are kept from frame to frame:
// a frame costs one sine and one cosine, not one per vertex
// (sin(b + p) = sin b cos p + cos b sin p with the phase's pair at hand).
#include <cstdint>
#include <vector>

#include "engine/actions/actions.hpp"
#include "engine/base/affine_transform.hpp"
#include "engine/render/render_sink.hpp"
#include "engine/scene/textured_quad.hpp"

namespace engine {

class WavesMesh {
public:
    void draw(RenderSink& sink, const Texture* texture, BlendFunc blend, const AffineTransform& world,
              Size size, const UvRect& uv, Color4B color, const WavesParams& p, float time);

private:
    void layOut(int gx, int gy, Size size);

    int gx_ = 0, gy_ = 0;
    Size size_;
    // What the vertices' uvs and colour were last filled from (only their
    // positions move from frame to frame).
    bool filled_ = false;
    UvRect uv_;
    Color4B color_;
    // Per vertex, row by row: the local point and the sine and cosine of its phase.
    std::vector<Vec2> local_;
    std::vector<float> sinPhase_, cosPhase_;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

}  // namespace engine
