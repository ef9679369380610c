#pragma once

namespace engine {

// The kinds of file pictures are written as.
enum class ImageFormat { Png, Jpeg };

}  // namespace engine
