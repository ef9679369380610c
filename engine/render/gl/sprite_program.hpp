#pragma once

#include <GLES2/gl2.h>

#include <string>

namespace engine {

// Where the sprite program reads each vertex field.
inline constexpr GLuint kSpritePosAttrib = 0, kSpriteUvAttrib = 1, kSpriteColorAttrib = 2;

// Compiles and links the one program every draw goes through (premultiplied
// image times premultiplied vertex colour). 0 with `error` set when the device
// refuses it. A replay of the renderer's draws builds the very same program,
// so that the same arithmetic gives the same pixels.
GLuint buildSpriteProgram(std::string& error);

}  // namespace engine
