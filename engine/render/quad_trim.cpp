/*
 * Cuts a quad to the part of its image that has content, moving uvs and positions together so that
 * the picture stays in place. planQuadTrim looks at uvs and colours alone and records where each
 * vertex lands as fractions s and t along the quad's edges; placeQuadTrim turns those fractions
 * into positions. A plan therefore stays good while only the positions change, and
 * trimQuadToContent runs both halves for a single quad.
 */
#include "engine/render/quad_trim.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

bool planQuadTrim(const Texture::DeviceView& content, std::span<const Vertex> in, QuadTrimPlan& plan) {
    if (in.size() != 4) return false;
    float umin, umax, vmin, vmax;
    if (in[1].uv.x == in[3].uv.x && in[2].uv.x == in[0].uv.x && in[1].uv.y == in[0].uv.y &&
        in[2].uv.y == in[3].uv.y) {
        // The usual {bl, br, tl, tr} layout: two opposite corners hold it all.
        umin = std::min(in[0].uv.x, in[3].uv.x), umax = std::max(in[0].uv.x, in[3].uv.x);
        vmin = std::min(in[0].uv.y, in[3].uv.y), vmax = std::max(in[0].uv.y, in[3].uv.y);
    } else {
        // Any other vertex order, such as one going round the quad, needs all four uvs looked at.
        umin = umax = in[0].uv.x, vmin = vmax = in[0].uv.y;
        for (const Vertex& v : in) {
            umin = std::min(umin, v.uv.x), umax = std::max(umax, v.uv.x);
            vmin = std::min(vmin, v.uv.y), vmax = std::max(vmax, v.uv.y);
        }
    }
    // The quad's uv range intersected with the content box.
    const float a0 = std::max(umin, content.cu0), a1 = std::min(umax, content.cu1);
    const float b0 = std::max(vmin, content.cv0), b1 = std::min(vmax, content.cv1);
    // Already inside: the common case for sprites that cut their own quads.
    if (a0 <= umin && a1 >= umax && b0 <= vmin && b1 >= vmax) return false;
    // Written as negations so that NaN is refused along with an empty range, which would divide by
    // zero below.
    if (!(umax > umin) || !(vmax > vmin)) return false;
    // Each cut vertex keeps its colour as it is; a gradient would have to be interpolated at the
    // new corners.
    for (const Vertex& v : in)
        if (!(v.color == in[0].color)) return false;
    // Corners by uv: the quad must be the affine image of its uv rectangle.
    int corner[2][2] = {{-1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = in[size_t(i)];
        // Exact comparison works because the limits are copies of these very uvs.
        const bool atU0 = v.uv.x == umin, atU1 = v.uv.x == umax, atV0 = v.uv.y == vmin, atV1 = v.uv.y == vmax;
        if (!(atU0 || atU1) || !(atV0 || atV1)) return false;
        int& slot = corner[atU1][atV1];
        // Two vertices on one corner mean another is missing. Past this loop each corner has
        // exactly one vertex, in whatever order or mirroring.
        if (slot >= 0) return false;
        slot = i;
    }
    plan.c00 = corner[0][0], plan.c10 = corner[1][0], plan.c01 = corner[0][1], plan.c11 = corner[1][1];
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = in[size_t(i)];
        const float u = v.uv.x == umin ? a0 : a1, w = v.uv.y == vmin ? b0 : b1;
        plan.uv[i] = {u, w};
        // With uvs from 0.5 to 1 and content from 0.625 to 0.875, the left corners get s = 0.25
        // and the right ones 0.75.
        plan.s[i] = (u - umin) / (umax - umin);
        plan.t[i] = (w - vmin) / (vmax - vmin);
    }
    return true;
}

bool placeQuadTrim(const QuadTrimPlan& plan, const Vec2 (&pos)[4], Vertex (&out)[4]) {
    const Vec2 p00 = pos[plan.c00], p10 = pos[plan.c10], p01 = pos[plan.c01], p11 = pos[plan.c11];
    const Vec2 du{p10.x - p00.x, p10.y - p00.y}, dv{p01.x - p00.x, p01.y - p00.y};
    const float span = std::abs(du.x) + std::abs(du.y) + std::abs(dv.x) + std::abs(dv.y);
    // The fourth corner must complete the parallelogram, or s and t would not describe the quad.
    // The tolerance grows with size: a 100 by 50 quad has a span of 150 and may be off by about
    // 0.015.
    if (std::abs(p11.x - p10.x - dv.x) + std::abs(p11.y - p10.y - dv.y) > 1e-4f * (1.f + span)) return false;
    // The four corners at once: each coordinate is p00 + s du + t dv, summed
    // in that order as one corner at a time would.
    using F4 = float __attribute__((vector_size(16)));
    F4 s, t;
    // Copied because the plan's arrays need not have the 16-byte alignment of a vector.
    std::memcpy(&s, plan.s, sizeof s);
    std::memcpy(&t, plan.t, sizeof t);
    // With p00 = (10, 20), du = (100, 0) and dv = (0, 50), s = 0.25 and t = 0.75 give (35, 57.5).
    const F4 x = p00.x + s * du.x + t * dv.x;
    const F4 y = p00.y + s * du.y + t * dv.y;
    // Indices 0 to 3 pick from x and 4 to 7 from y, giving x0 y0 x1 y1, then x2 y2 x3 y3. The
    // copies below rely on Vec2 being two adjacent floats.
    const F4 xy01 = __builtin_shufflevector(x, y, 0, 4, 1, 5),
             xy23 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
    const auto* at01 = reinterpret_cast<const char*>(&xy01);
    const auto* at23 = reinterpret_cast<const char*>(&xy23);
    std::memcpy(&out[0].pos, at01, sizeof(Vec2));
    std::memcpy(&out[1].pos, at01 + sizeof(Vec2), sizeof(Vec2));
    std::memcpy(&out[2].pos, at23, sizeof(Vec2));
    std::memcpy(&out[3].pos, at23 + sizeof(Vec2), sizeof(Vec2));
    return true;
}

bool trimQuadToContent(const Texture::DeviceView& content, std::span<const Vertex> in, Vertex (&out)[4]) {
    QuadTrimPlan plan;
    if (!planQuadTrim(content, in, plan)) return false;
    const Vec2 pos[4] = {in[0].pos, in[1].pos, in[2].pos, in[3].pos};
    // Built aside, so that `out` stays untouched when the positions are refused. The uncut
    // positions only fill the vertices until placeQuadTrim overwrites them.
    Vertex cut[4];
    for (int i = 0; i < 4; ++i) cut[i] = {pos[i], plan.uv[i], in[size_t(i)].color};
    if (!placeQuadTrim(plan, pos, cut)) return false;
    std::copy(std::begin(cut), std::end(cut), out);
    return true;
}

}  // namespace engine
