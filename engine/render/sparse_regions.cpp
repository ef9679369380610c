#include "engine/render/sparse_regions.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace engine {

namespace {

// Tiles are looked at kTile texels a side first, then coarser.
constexpr int kTile = 32;

}  // namespace

UvBox contentBox(const ImageFacts& facts, int width, int height) {
    if (!facts.visible) return {0, 0, 0, 0};
    // Linear filtering reaches half a texel past the last non-empty one; one
    // full texel keeps rounding on the safe side.
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    return {std::max(0.f, (facts.x0 - 1) / w), std::max(0.f, (facts.y0 - 1) / h),
            std::min(1.f, (facts.x1 + 2) / w), std::min(1.f, (facts.y1 + 2) / h)};
}

std::vector<UvBox> sparseRegions(const ImageFacts& facts, int width, int height) {
    // Tiles of kTile texels that hold a visible texel within two texels of
    // them (the filter's reach, with room for rounding): the 4 x 4 blocks are
    // widened by one block, then looked at tile by tile. Runs of such tiles
    // along a row, and runs equal from row to row, become rectangles; a
    // coarser grid is tried while there are too many of them.
    std::vector<UvBox> regions;
    if (facts.blocks.empty() || !facts.visible) return regions;
    const int bw = facts.blocksWide, bh = facts.blocksHigh;
    // Widened along rows, then down columns: the same as each block marking
    // its eight neighbours.
    std::vector<uint8_t> across(facts.blocks.size()), wide(facts.blocks.size());
    for (int by = 0; by < bh; ++by) {
        const uint8_t* in = &facts.blocks[static_cast<size_t>(by) * bw];
        uint8_t* out = &across[static_cast<size_t>(by) * bw];
        for (int bx = 0; bx < bw; ++bx)
            out[bx] = in[bx] | (bx > 0 ? in[bx - 1] : 0) | (bx + 1 < bw ? in[bx + 1] : 0);
    }
    for (int by = 0; by < bh; ++by) {
        const uint8_t* mid = &across[static_cast<size_t>(by) * bw];
        const uint8_t* up = by > 0 ? mid - bw : mid;
        const uint8_t* down = by + 1 < bh ? mid + bw : mid;
        uint8_t* out = &wide[static_cast<size_t>(by) * bw];
        for (int bx = 0; bx < bw; ++bx) out[bx] = mid[bx] | up[bx] | down[bx];
    }
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    struct Run {
        int x0, x1, y0, y1;  // tiles, exclusive ends
    };
    std::vector<Run> open, done, row, next;
    std::vector<uint8_t> tiles;
    for (int tile = kTile; tile <= 4 * kTile; tile *= 2) {
        const int per = tile / 4;  // blocks per tile side
        const int tw = (bw + per - 1) / per, th = (bh + per - 1) / per;
        // Which tiles hold a widened block, in one pass over the blocks.
        tiles.assign(static_cast<size_t>(tw) * th, 0);
        for (int by = 0; by < bh; ++by) {
            const uint8_t* in = &wide[static_cast<size_t>(by) * bw];
            uint8_t* out = &tiles[static_cast<size_t>(by / per) * tw];
            for (int bx = 0; bx < bw; ++bx) out[bx / per] |= in[bx];
        }
        open.clear(), done.clear();
        long needed = 0;
        for (int ty = 0; ty < th; ++ty) {
            row.clear();
            for (int tx = 0; tx < tw; ++tx) {
                if (!tiles[static_cast<size_t>(ty) * tw + tx]) continue;
                ++needed;
                if (!row.empty() && row.back().x1 == tx)
                    ++row.back().x1;
                else
                    row.push_back({tx, tx + 1, ty, ty + 1});
            }
            next.clear();
            for (Run r : row) {
                auto same = std::find_if(open.begin(), open.end(),
                                         [&](const Run& o) { return o.x0 == r.x0 && o.x1 == r.x1; });
                if (same != open.end()) {
                    r.y0 = same->y0;
                    open.erase(same);
                }
                next.push_back(r);
            }
            done.insert(done.end(), open.begin(), open.end());
            std::swap(open, next);
        }
        done.insert(done.end(), open.begin(), open.end());
        // Worth it only when a good part is left out.
        if (needed * 10 > static_cast<long>(tw) * th * 8) return {};
        if (done.size() > kMaxSparseRegions) continue;
        for (const Run& r : done)
            regions.push_back({std::min(1.f, r.x0 * tile / w), std::min(1.f, r.y0 * tile / h),
                               std::min(1.f, r.x1 * tile / w), std::min(1.f, r.y1 * tile / h)});
        return regions;
    }
    return {};
}

void planParts(const std::vector<UvBox>& regions, std::span<const Vertex> quad, const TargetView& target,
               PartPlan& plan) {
    // An axis-aligned quad only: there each part is a rectangle on screen.
    plan.whole = true;
    plan.edges.clear();
    plan.target = target;
    for (int i = 0; i < 4; ++i) plan.uv[i] = quad[size_t(i)].uv;
    float umin = quad[0].uv.x, umax = umin, vmin = quad[0].uv.y, vmax = vmin;
    for (const Vertex& v : quad) {
        umin = std::min(umin, v.uv.x), umax = std::max(umax, v.uv.x);
        vmin = std::min(vmin, v.uv.y), vmax = std::max(vmax, v.uv.y);
    }
    if (!(umax > umin) || !(vmax > vmin)) return;
    int corner[2][2] = {{-1, -1}, {-1, -1}};
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = quad[size_t(i)];
        const bool atU1 = v.uv.x == umax, atV1 = v.uv.y == vmax;
        if (!(atU1 || v.uv.x == umin) || !(atV1 || v.uv.y == vmin) || corner[atU1][atV1] >= 0) return;
        corner[atU1][atV1] = i;
    }
    const Vec2 p00 = quad[size_t(corner[0][0])].pos, p10 = quad[size_t(corner[1][0])].pos,
               p01 = quad[size_t(corner[0][1])].pos, p11 = quad[size_t(corner[1][1])].pos;
    if (p10.y != p00.y || p01.x != p00.x || p11.x != p10.x || p11.y != p01.y) return;
    plan.whole = false;
    plan.corner = corner[0][0];
    plan.c10 = corner[1][0], plan.c01 = corner[0][1], plan.c11 = corner[1][1];
    plan.width = p10.x - p00.x;
    plan.height = p01.y - p00.y;
    // Framebuffer pixels, as pushScissor makes them.
    const float sx = target.pixelWidth / target.points.width;
    const float sy = target.pixelHeight / target.points.height;
    const float du = plan.width * sx / (umax - umin), dv = plan.height * sy / (vmax - vmin);
    for (const UvBox& r : regions) {
        const float u0 = std::max(r.u0, umin), u1 = std::min(r.u1, umax);
        const float v0 = std::max(r.v0, vmin), v1 = std::min(r.v1, vmax);
        if (!(u1 > u0) || !(v1 > v0)) continue;
        const float x0 = (u0 - umin) * du, x1 = (u1 - umin) * du;
        const float y0 = (v0 - vmin) * dv, y1 = (v1 - vmin) * dv;
        plan.edges.push_back({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)});
    }
}

bool PartPlan::fits(std::span<const Vertex> quad, const TargetView& t) const {
    for (int i = 0; i < 4; ++i)
        if (quad[size_t(i)].uv.x != uv[i].x || quad[size_t(i)].uv.y != uv[i].y) return false;
    if (!(t == target)) return false;
    if (whole) return true;
    // The uvs are the plan's, so are the corners they mark.
    const Vec2 p00 = quad[size_t(corner)].pos, p10 = quad[size_t(c10)].pos, p01 = quad[size_t(c01)].pos,
               p11 = quad[size_t(c11)].pos;
    if (p10.y != p00.y || p01.x != p00.x || p11.x != p10.x || p11.y != p01.y) return false;
    return std::abs(p10.x - p00.x - width) <= kSizeSlack && std::abs(p01.y - p00.y - height) <= kSizeSlack;
}

static_assert(offsetof(ScissorBox, h) == offsetof(ScissorBox, x) + 3 * sizeof(int), "x, y, w, h in a row");

size_t placeParts(const PartPlan& plan, std::span<const Vertex> quad, const ScissorBox& clip,
                  ScissorBox* out) {
    if (plan.whole) return 0;
    const TargetView& target = plan.target;
    const float sx = target.pixelWidth / target.points.width;
    const float sy = target.pixelHeight / target.points.height;
    const Vec2 p = quad[size_t(plan.corner)].pos;
    const float tx = static_cast<float>(target.originX) + p.x * sx;
    const float ty = static_cast<float>(target.originY) + p.y * sy;
    // Within the clip and the viewport, as whole pixels: clamping before the
    // rounding is the same as after, and no far-away quad overflows an int.
    int lx = target.originX, ly = target.originY;
    int hx = target.originX + target.pixelWidth, hy = target.originY + target.pixelHeight;
    if (clip.on) {
        lx = std::max(lx, clip.x), ly = std::max(ly, clip.y);
        hx = std::min(hx, clip.x + clip.w), hy = std::min(hy, clip.y + clip.h);
    }
    size_t n = 0;
    if (lx >= 0 && ly >= 0) {
        // Past the clamp no value is negative: a half added, then cut, is
        // lround. The four edges of a part at once; each box is written, and
        // kept when it is not empty.
        using F4 = float __attribute__((vector_size(16)));
        using I4 = int __attribute__((vector_size(16)));
        const F4 at = {tx, ty, tx, ty}, half = {0.5f, 0.5f, 0.5f, 0.5f};
        const F4 lo = {float(lx), float(ly), float(lx), float(ly)};
        const F4 hi = {float(hx), float(hy), float(hx), float(hy)};
        for (const PartPlan::Edges& e : plan.edges) {
            F4 v;
            std::memcpy(&v, &e, sizeof v);
            v += at;
            // A NaN stays as it is, as std::max and std::min leave it.
            v = v < lo ? lo : v;
            v = v > hi ? hi : v;
            const I4 r = __builtin_convertvector(v + half, I4);
            // {x0, y0, x1 - x0, y1 - y0}
            const I4 size = __builtin_shufflevector(r, r, 2, 3, 2, 3) - r;
            const I4 xywh = __builtin_shufflevector(r, size, 0, 1, 4, 5);
            out[n].on = true;
            std::memcpy(reinterpret_cast<char*>(out + n) + offsetof(ScissorBox, x), &xywh, sizeof xywh);
            // Kept when x1 - x0 > 0 and y1 - y0 > 0: both tests at once, as
            // the two lanes of all ones that make up one word.
            const I4 positive = size > 0;
            uint64_t both;
            std::memcpy(&both, &positive, sizeof both);
            n += static_cast<size_t>(both == ~uint64_t{0});
        }
    } else {
        // Half away from zero, as lround.
        const auto px = [](float v) { return static_cast<int>(v + (v < 0.f ? -0.5f : 0.5f)); };
        const auto in = [](float v, int l, int h) { return std::min(std::max(v, float(l)), float(h)); };
        for (const PartPlan::Edges& e : plan.edges) {
            const int x0 = px(in(tx + e.x0, lx, hx)), x1 = px(in(tx + e.x1, lx, hx));
            const int y0 = px(in(ty + e.y0, ly, hy)), y1 = px(in(ty + e.y1, ly, hy));
            if (x1 > x0 && y1 > y0) out[n++] = ScissorBox{true, x0, y0, x1 - x0, y1 - y0};
        }
    }
    // Nothing of it on screen: one empty clip keeps the draw from landing anywhere.
    if (n == 0) out[n++] = ScissorBox{true, 0, 0, 0, 0};
    return n;
}

void regionScissors(const std::vector<UvBox>& regions, std::span<const Vertex> quad, const ScissorBox& clip,
                    const TargetView& target, std::vector<ScissorBox>& out) {
    PartPlan plan;
    planParts(regions, quad, target, plan);
    if (plan.whole) return;
    const size_t at = out.size();
    out.resize(at + plan.edges.size() + 1);
    out.resize(at + placeParts(plan, quad, clip, out.data() + at));
}

std::span<const ScissorBox> SparseImage::partsUnder(std::span<const Vertex> quad, const ScissorBox& clip,
                                                    const TargetView& target) {
    // The same quad on the same target as last time (the common case: a
    // still picture): the same parts.
    if (known_ && std::memcmp(quad_, quad.data(), sizeof quad_) == 0 && clip_ == clip && target_ == target)
        return {parts_.data(), partCount_};
    // A quad that only moved keeps its plan (made at the first call).
    if (!known_ || !plan_.fits(quad, target)) {
        planParts(regions, quad, target, plan_);
        parts_.resize(plan_.edges.size() + 1);
    }
    known_ = true;
    std::memcpy(quad_, quad.data(), sizeof quad_);
    clip_ = clip;
    target_ = target;
    partCount_ = placeParts(plan_, quad, clip, parts_.data());
    return {parts_.data(), partCount_};
}

}  // namespace engine
