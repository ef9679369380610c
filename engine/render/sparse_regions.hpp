#pragma once
// The parts of an image that can change a pixel. A large image with wide
// transparent parts is drawn once per part, each clipped to it: the same
// pixels, far fewer blended fragments. Pure arithmetic on an image's facts
// and a quad; the renderer turns the boxes into scissor rectangles.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/base/geometry.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/render_sink.hpp"

namespace engine {

// Uv rectangle (u0, v0, u1, v1) of an image.
struct UvBox {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

// A rectangle of framebuffer pixels (GL's origin, bottom left); off: no clip.
struct ScissorBox {
    bool on = false;
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ScissorBox&) const = default;
};

// Where the design points land in a framebuffer: the viewport's corner and
// size in pixels, and the points it shows.
struct TargetView {
    int pixelWidth = 1, pixelHeight = 1;
    int originX = 0, originY = 0;
    Size points{1, 1};
    bool operator==(const TargetView& o) const {
        return pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight && originX == o.originX &&
               originY == o.originY && points.width == o.points.width && points.height == o.points.height;
    }
};

// Images of at least this many texels are looked at for parts.
constexpr int kSparseArea = 256 * 256;

// The box outside which the image is fully transparent, widened by a texel
// for the filter's reach; empty (u1 <= u0) for an image with nothing visible.
UvBox contentBox(const ImageFacts& facts, int width, int height);

// For a large image with wide empty parts (facts with blocks): the parts that
// can change a pixel, at most kMaxSparseRegions; empty when drawing it whole
// is as good.
constexpr size_t kMaxSparseRegions = 12;
std::vector<UvBox> sparseRegions(const ImageFacts& facts, int width, int height);

// The scissor of each part under `quad` (image uvs) on `target`, within
// `clip`. Nothing when the quad is not axis-aligned (it is then drawn whole);
// one empty box when no part is on screen.
void regionScissors(const std::vector<UvBox>& regions, std::span<const Vertex> quad, const ScissorBox& clip,
                    const TargetView& target, std::vector<ScissorBox>& out);

// regionScissors in two halves, for a quad that moves while its uvs, its size
// and the target stay: what those decide (each part's edges in framebuffer
// pixels from the quad's first corner), then where the corner is. Each edge
// is rounded once, from the corner's place plus the edge's distance, so two
// parts that share an edge round it alike wherever the quad goes.
struct PartPlan {
    struct Edges {
        float x0, y0, x1, y1;  // x0 <= x1, y0 <= y1
    };
    bool whole = false;             // not axis-aligned: no parts
    int corner = 0;                 // the vertex at the uvs' lower ends
    int c10 = 0, c01 = 0, c11 = 0;  // and at their other ends
    Vec2 uv[4];
    float width = 0.f, height = 0.f;  // the quad's, in points, from the corner
    TargetView target;
    std::vector<Edges> edges;  // the parts the quad's uvs reach
    // Whether `quad` on `target` has the plan's shape: the same uvs and
    // target, and the same size to within kSizeSlack of a point.
    bool fits(std::span<const Vertex> quad, const TargetView& target) const;
    static constexpr float kSizeSlack = 1e-3f;
};
void planParts(const std::vector<UvBox>& regions, std::span<const Vertex> quad, const TargetView& target,
               PartPlan& plan);
// The boxes for `quad` (of the plan's shape) within `clip`, as regionScissors,
// into `out`, which has room for one more box than the plan has parts: how
// many there are.
size_t placeParts(const PartPlan& plan, std::span<const Vertex> quad, const ScissorBox& clip,
                  ScissorBox* out);

// A sparse image's parts, and the scissors of each under the quad it was last
// drawn with (a still picture draws the same quad every frame; one that moves
// keeps its plan).
struct SparseImage {
    std::vector<UvBox> regions;
    // Empty when it is drawn whole under this quad.
    std::span<const ScissorBox> partsUnder(std::span<const Vertex> quad, const ScissorBox& clip,
                                           const TargetView& target);

private:
    bool known_ = false;
    Vertex quad_[4];
    ScissorBox clip_{};
    TargetView target_;
    // The first partCount_ are the parts; sized for the plan.
    std::vector<ScissorBox> parts_;
    size_t partCount_ = 0;
    // Made at the first call (known_).
    PartPlan plan_;
};

}  // namespace engine
