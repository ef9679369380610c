/*
 * Boxes a transformed rectangle and inverts a transform, both using the point formula given in the
 * header.
 */
#include "engine/base/affine_transform.hpp"

#include <algorithm>

namespace engine {

// Turning can make any corner the outermost, so all four are mapped. A quarter turn (x' = -y, y' =
// x) takes the box 0,0 sized 2 by 1 to -1,0 sized 1 by 2.
Rect AffineTransform::apply(const Rect& r) const {
    const Vec2 p[4] = {apply(Vec2{r.getMinX(), r.getMinY()}), apply(Vec2{r.getMaxX(), r.getMinY()}),
                       apply(Vec2{r.getMinX(), r.getMaxY()}), apply(Vec2{r.getMaxX(), r.getMaxY()})};
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (const Vec2& q : p) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

AffineTransform AffineTransform::inverse() const {
    const float det = a * d - b * c;
    if (det == 0.f) {
        // A zero-scale node has no inverse; map everything onto its origin.
        return {0.f, 0.f, 0.f, 0.f, 0.f, 0.f};
    }
    const float id = 1.f / det;
    return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
}

}  // namespace engine
