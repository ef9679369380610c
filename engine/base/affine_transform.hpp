#pragma once
// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
#include "engine/base/geometry.hpp"

namespace engine {

struct AffineTransform {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static constexpr AffineTransform identity() { return {}; }
    constexpr bool operator==(const AffineTransform&) const = default;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    // Axis-aligned box around the transformed rectangle.
    Rect apply(const Rect& r) const;

    // this * other: apply `other` first, then this (this(o(p))).
    AffineTransform concat(const AffineTransform& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    AffineTransform inverse() const;
};

// Returns t1 applied after t2's parent, i.e. the child-to-world transform
// when `child` is the node-to-parent transform and `parent` the parent's
// node-to-world transform.
inline AffineTransform operator*(const AffineTransform& parent, const AffineTransform& child) {
    return parent.concat(child);
}

}  // namespace engine
