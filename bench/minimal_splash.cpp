/*
 * Decodes a PNG on the CPU, draws it over a framebuffer with a throwaway program and texture, and
 * reads a framebuffer back as an image. Both entry points need a current GL context. The decode
 * comes before any GL call, so an unreadable picture leaves the GL state as it was. Drawing and
 * reading share no state here: each binds the framebuffer it is given.
 */
#include "bench/minimal_splash.hpp"

#include <GLES2/gl2.h>
#include <png.h>

#include <algorithm>

namespace tw_bench {

namespace {

constexpr const char* kVertex =
    "attribute vec2 p; attribute vec2 t; varying vec2 v; void main() { v = t; gl_Position = vec4(p, 0.0, "
    "1.0); }";
constexpr const char* kFragment =
    "precision mediump float; uniform sampler2D s; varying vec2 v; void main() { gl_FragColor = texture2D(s, "
    "v); }";

GLuint shader(GLenum type, const char* source) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

}  // namespace

bool drawSplash(const std::string& pngPath, uint32_t framebuffer, int w, int h, std::string& error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, pngPath.c_str())) {
        error = "cannot read " + pngPath;
        return false;
    }
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
        error = "cannot decode " + pngPath;
        return false;
    }
    // Rounds to nearest: colour 200 at alpha 127 gives (25400 + 127) / 255 = 100, where plain
    // division would give 99. Alpha 0 turns the colour black.
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const unsigned a = pixels[i + 3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) pixels[i + c] = uint8_t((pixels[i + c] * a + 127) / 255);
    }
    GLuint program = glCreateProgram();
    const GLuint vs = shader(GL_VERTEX_SHADER, kVertex), fs = shader(GL_FRAGMENT_SHADER, kFragment);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so they are bound before it.
    glBindAttribLocation(program, 0, "p");
    glBindAttribLocation(program, 1, "t");
    glLinkProgram(program);
    glUseProgram(program);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GLES2 samples a texture without mipmaps, or with sides not powers of two, only under such a
    // filter and edge clamping.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, GLsizei(png.width), GLsizei(png.height), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, pixels.data());
    // Each corner is x, y, u, v; v is 1 at the bottom because the PNG's top row was uploaded
    // first.
    const float quad[] = {-1, -1, 0, 1, 1, -1, 1, 1, -1, 1, 0, 0, 1, 1, 1, 0};
    // With no buffer bound, the pointers below refer to client memory, so quad must outlive the
    // draw call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, quad);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, quad + 2);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glFinish();
    glDeleteTextures(1, &texture);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    return true;
}

std::vector<uint8_t> readTopDown(uint32_t framebuffer, int w, int h) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const size_t row = size_t(w) * 4;
    // GL returns the bottom row first; at height 768, row 0 trades with row 767. An odd height's
    // middle row stays put.
    for (int y = 0; y < h / 2; ++y)
        std::swap_ranges(rgba.begin() + long(y * row), rgba.begin() + long((y + 1) * row),
                         rgba.begin() + long((h - 1 - y) * row));
    return rgba;
}

}  // namespace tw_bench
