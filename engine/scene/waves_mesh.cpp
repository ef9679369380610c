/*
 * Turns a picture's rectangle into a grid of triangles, shifts the grid points on a sine and hands
 * the result to the sink. The work is split by how often its input changes: points, phases and
 * indices follow the cell counts and size, uvs and colour follow their own arguments, and
 * positions are computed on each draw. A new layout clears filled_, because the resized vertices
 * need their uvs and colour written again.
 */
#include "engine/scene/waves_mesh.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {

// Both counts must be at least 1, which draw ensures, since they are divisors here.
void WavesMesh::layOut(int gx, int gy, Size size) {
    gx_ = gx, gy_ = gy, size_ = size;
    local_.clear(), sinPhase_.clear(), cosPhase_.clear();
    for (int j = 0; j <= gy; ++j)
        for (int i = 0; i <= gx; ++i) {
            const Vec2 local{float(i) / float(gx) * size.width, float(j) / float(gy) * size.height};
            const float phase = (local.x + local.y) * 0.01f;
            local_.push_back(local);
            sinPhase_.push_back(std::sin(phase));
            cosPhase_.push_back(std::cos(phase));
        }
    indices_.clear();
    for (int j = 0; j < gy; ++j)
        for (int i = 0; i < gx; ++i) {
            // With gx = 4, the cell i = 1, j = 1 gets bl = 6, br = 7, tl = 11 and tr = 12, so its
            // triangles 6-7-11 and 11-7-12 share the edge 7-11.
            const auto bl = uint16_t(j * (gx + 1) + i), br = uint16_t(bl + 1);
            const auto tl = uint16_t(bl + gx + 1), tr = uint16_t(tl + 1);
            indices_.insert(indices_.end(), {bl, br, tl, tl, br, tr});
        }
    vertices_.resize(local_.size());
}

void WavesMesh::draw(RenderSink& sink, const Texture* texture, BlendFunc blend, const AffineTransform& world,
                     Size size, const UvRect& uv, Color4B color, const WavesParams& p, float time) {
    const int gx = std::max(1, p.gridX), gy = std::max(1, p.gridY);
    if (gx != gx_ || gy != gy_ || !(size == size_)) layOut(gx, gy, size), filled_ = false;
    if (!filled_ || std::memcmp(&uv, &uv_, sizeof uv) != 0 || !(color == color_)) {
        filled_ = true, uv_ = uv, color_ = color;
        size_t k = 0;
        for (int j = 0; j <= gy; ++j)
            for (int i = 0; i <= gx; ++i, ++k) {
                const float fx = float(i) / float(gx), fy = float(j) / float(gy);
                vertices_[k].uv = {uv.uLeft + (uv.uRight - uv.uLeft) * fx,
                                   uv.vBottom + (uv.vTop - uv.vBottom) * fy};
                vertices_[k].color = color;
            }
    }
    // A duration of zero or less counts as 1, which keeps the division below valid. With 2 waves,
    // time 1 and duration 4, base is pi.
    const float duration = p.duration > 0.f ? p.duration : 1.f;
    const float base = 2.f * std::numbers::pi_v<float> * float(p.waves) * (time / duration);
    const float sinBase = std::sin(base), cosBase = std::cos(base);
    const float sx = p.horizontal ? 1.f : 0.f, sy = p.vertical ? 1.f : 0.f;
    for (size_t k = 0; k < vertices_.size(); ++k) {
        const float sway = (sinBase * cosPhase_[k] + cosBase * sinPhase_[k]) * p.amplitude;
        // Adding zero leaves a coordinate as it was: the same positions as
        // moving only the swaying axes.
        vertices_[k].pos = world.apply(Vec2{local_[k].x + sx * sway, local_[k].y + sy * sway});
    }
    sink.drawTriangles(texture, blend, vertices_, indices_);
}

}  // namespace engine
