#pragma once
// Shrinking a decoded picture, for the one place a large one must be small:
// the window icon (a window system takes what fits in one of its requests).
#include "engine/image/image_codec.hpp"

namespace engine {

// `image` shrunk (in its shape) so that neither side passes `maxSide`, each
// new pixel the average of the source pixels it covers, weighted by their
// alpha so that clear pixels lend no colour. A picture within it comes back
// as it was.
RgbaImage shrinkToFit(const RgbaImage& image, int maxSide);

}  // namespace engine
