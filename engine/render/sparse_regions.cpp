#include "engine/render/sparse_regions.hpp"

#include <algorithm>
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

void regionScissors(const std::vector<UvBox>& regions, std::span<const Vertex> quad, const ScissorBox& clip,
                    const TargetView& target, std::vector<ScissorBox>& out) {
    // An axis-aligned quad only: there each part is a rectangle on screen, and
    // parts that share an edge round it to the same pixel.
    float umin = quad[0].uv.x, umax = umin, vmin = quad[0].uv.y, vmax = vmin;
    for (const Vertex& v : quad) {
        umin = std::min(umin, v.uv.x), umax = std::max(umax, v.uv.x);
        vmin = std::min(vmin, v.uv.y), vmax = std::max(vmax, v.uv.y);
    }
    if (!(umax > umin) || !(vmax > vmin)) return;
    const Vertex* corner[2][2] = {};
    for (const Vertex& v : quad) {
        const bool atU1 = v.uv.x == umax, atV1 = v.uv.y == vmax;
        if (!(atU1 || v.uv.x == umin) || !(atV1 || v.uv.y == vmin) || corner[atU1][atV1]) return;
        corner[atU1][atV1] = &v;
    }
    const Vec2 p00 = corner[0][0]->pos, p10 = corner[1][0]->pos, p01 = corner[0][1]->pos,
               p11 = corner[1][1]->pos;
    if (p10.y != p00.y || p01.x != p00.x || p11.x != p10.x || p11.y != p01.y) return;
    // Framebuffer pixels, as pushScissor makes them (the viewport's corner added).
    const float sx = target.pixelWidth / target.points.width;
    const float sy = target.pixelHeight / target.points.height;
    const float ox = static_cast<float>(target.originX), oy = static_cast<float>(target.originY);
    // Half away from zero, as lround; what matters is that a shared edge rounds alike.
    const auto px = [](float v) { return static_cast<int>(v + (v < 0.f ? -0.5f : 0.5f)); };
    const auto xAt = [&](float u) {
        return px(ox + (p00.x + (u - umin) / (umax - umin) * (p10.x - p00.x)) * sx);
    };
    const auto yAt = [&](float v) {
        return px(oy + (p00.y + (v - vmin) / (vmax - vmin) * (p01.y - p00.y)) * sy);
    };
    for (const UvBox& r : regions) {
        const float u0 = std::max(r.u0, umin), u1 = std::min(r.u1, umax);
        const float v0 = std::max(r.v0, vmin), v1 = std::min(r.v1, vmax);
        if (!(u1 > u0) || !(v1 > v0)) continue;
        int x0 = xAt(u0), x1 = xAt(u1), y0 = yAt(v0), y1 = yAt(v1);
        if (x1 < x0) std::swap(x0, x1);
        if (y1 < y0) std::swap(y0, y1);
        if (clip.on) {
            x0 = std::max(x0, clip.x), y0 = std::max(y0, clip.y);
            x1 = std::min(x1, clip.x + clip.w), y1 = std::min(y1, clip.y + clip.h);
        }
        x0 = std::max(x0, target.originX), y0 = std::max(y0, target.originY);
        x1 = std::min(x1, target.originX + target.pixelWidth);
        y1 = std::min(y1, target.originY + target.pixelHeight);
        if (x1 > x0 && y1 > y0) out.push_back(ScissorBox{true, x0, y0, x1 - x0, y1 - y0});
    }
    // Nothing of it on screen: one empty clip keeps the draw from landing anywhere.
    if (out.empty()) out.push_back(ScissorBox{true, 0, 0, 0, 0});
}

const std::vector<ScissorBox>* SparseImage::partsUnder(std::span<const Vertex> quad, const ScissorBox& clip,
                                                       const TargetView& target) {
    // The same quad on the same target as last time (the common case: a
    // still picture): the same parts.
    if (known_ && std::memcmp(quad_, quad.data(), sizeof quad_) == 0 && clip_ == clip && target_ == target)
        return parts_.empty() ? nullptr : &parts_;
    known_ = true;
    std::memcpy(quad_, quad.data(), sizeof quad_);
    clip_ = clip;
    target_ = target;
    parts_.clear();
    regionScissors(regions, quad, clip, target, parts_);
    return parts_.empty() ? nullptr : &parts_;
}

}  // namespace engine
