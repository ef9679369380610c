#pragma once
// Every texture the renderer makes samples the same way, linear and clamped to
// its edge: one sampler state also means one shader variant per blend pair on a
// software rasteriser, which the start-up warm-up covers.
#include <GLES2/gl2.h>

namespace engine {

// Applies the sampling to the texture bound to GL_TEXTURE_2D.
inline void setTextureSampling() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace engine
