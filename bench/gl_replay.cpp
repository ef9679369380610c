/*
 * Records a frame's draws as plain vertices, indices and state, then plays them back with one GL
 * call each. CaptureSink gathers them either from the scene, where clips come from its own scissor
 * stack, or from the renderer as an observer, where texture names and clips are already settled.
 * GlReplay loads the capture into two buffers, settles a texture name for each draw, and can then
 * draw the picture again and again without touching the scene. It needs a current GL context for
 * its whole life, its destructor included.
 */
#include "bench/gl_replay.hpp"

#include <GLES2/gl2.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

#include "engine/image/image_codec.hpp"
#include "engine/image/pixel_image.hpp"
#include "engine/render/gl/sprite_program.hpp"
#include "engine/render/texture.hpp"

namespace tw_bench {

namespace {

GLuint uploadImage(const engine::PixelImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minifying filter wants mipmaps, and none are made here; without this the texture
    // would be incomplete. GLES2 also asks for clamped edges when the sides are not powers of two.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.rgba.data());
    return name;
}

}  // namespace

void CaptureSink::add(CapturedDraw d, std::span<const engine::Vertex> v, std::span<const uint16_t> i) {
    const auto base = uint32_t(vertices.size());
    vertices.insert(vertices.end(), v.begin(), v.end());
    // Each draw counts its indices from its own first vertex, while the capture keeps all vertices
    // together: a second quad after a first of four vertices turns 0, 1, 2, 2, 1, 3 into 4, 5, 6,
    // 6, 5, 7. An index past the draw's own vertices falls back to its first one, so it cannot
    // reach into another draw's.
    for (uint16_t k : i) indices.push_back(base + (k < v.size() ? k : 0));
    draws.push_back(d);
}

void CaptureSink::drawTriangles(const engine::Texture* texture, engine::BlendFunc blend,
                                std::span<const engine::Vertex> v, std::span<const uint16_t> i) {
    // The texture name stays 0, which tells GlReplay::load to find one through textureFor. The
    // first index is read before add() appends, so it marks where this draw begins.
    CapturedDraw d{texture,           0, blend, !clips_.empty(), {0, 0, 0, 0}, uint32_t(indices.size()),
                   uint32_t(i.size())};
    // The innermost clip is enough, since pushScissor has already cut it down to those around it.
    if (d.clipped) std::memcpy(d.clip, clips_.back().data(), sizeof d.clip);
    add(d, v, i);
}

void CaptureSink::deviceDraw(const engine::GlRenderer::DeviceDraw& draw) {
    static constexpr uint16_t kQuad[6] = {0, 1, 2, 2, 1, 3};
    // A draw without indices is one quad, given the same two triangles as any other so that the
    // replay has a single path.
    const std::span<const uint16_t> i =
        draw.indices.empty() ? std::span<const uint16_t>(kQuad) : draw.indices;
    add({draw.image,
         draw.texture,
         draw.blend,
         draw.clip.on,
         {draw.clip.x, draw.clip.y, draw.clip.w, draw.clip.h},
         uint32_t(indices.size()),
         uint32_t(i.size())},
        draw.vertices, i);
}

void CaptureSink::pushScissor(const engine::Rect& r) {
    const auto px = [](float v) { return static_cast<int>(std::lround(v)); };
    // The edges are rounded, not the size, so neighbouring rectangles still meet: at scale 1, 10.4
    // to 20.6 becomes 10 to 21, 11 pixels wide.
    int x0 = px(r.getMinX() * scale_), x1 = px(r.getMaxX() * scale_);
    int y0 = px(r.getMinY() * scale_), y1 = px(r.getMaxY() * scale_);
    if (x1 < x0) std::swap(x0, x1);
    if (y1 < y0) std::swap(y0, y1);
    if (!clips_.empty()) {
        const auto& o = clips_.back();
        x0 = std::max(x0, o[0]), y0 = std::max(y0, o[1]);
        x1 = std::min(x1, o[0] + o[2]), y1 = std::min(y1, o[1] + o[3]);
    }
    // Clips that do not meet come out with their edges crossed: 150 to 200 inside 0 to 100 gives
    // 150 and 100. The width is held at 0, which draws nothing, because glScissor refuses a
    // negative one.
    clips_.push_back({x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)});
}

void CaptureSink::popScissor() {
    if (!clips_.empty()) clips_.pop_back();
}

GlReplay::GlReplay(const CaptureSink& capture, engine::Size points) : points_(points) {
    const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The capture's indices are 32 bits wide, which GLES2 draws only with this extension.
    if (!ext || !std::strstr(ext, "GL_OES_element_index_uint")) return;
    // The renderer's own program: the same arithmetic gives the same pixels.
    std::string error;
    program_ = engine::buildSpriteProgram(error);
    if (!program_) return;
    uProjection_ = glGetUniformLocation(program_, "u_projection");
    uTexture_ = glGetUniformLocation(program_, "u_texture");
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    engine::PixelImage white;
    white.width = white.height = 1;
    white.rgba = {255, 255, 255, 255};
    // Made before load(), which hands this name to draws that have no texture.
    white_ = uploadImage(white);
    load(capture, GL_STATIC_DRAW);
}

// May be called again with another capture: the buffers and draw list are replaced, while images
// already uploaded are kept for reuse.
void GlReplay::load(const CaptureSink& capture, uint32_t usage) {
    draws_ = capture.draws;
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capture.vertices.size() * sizeof(engine::Vertex)),
                 capture.vertices.data(), usage);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(capture.indices.size() * sizeof(uint32_t)),
                 capture.indices.data(), usage);
    // One name per draw, in the order of draws_. Finding them here keeps look-ups and decoding out
    // of draw(), which gets timed.
    names_.clear();
    for (const CapturedDraw& d : draws_)
        names_.push_back(d.resolvedTexture ? d.resolvedTexture : textureFor(d.texture));
}

GlReplay::~GlReplay() {
    // Only the uploads made here are deleted; names taken from the renderer or from render targets
    // are never put in own_.
    for (const auto& [texture, name] : own_) glDeleteTextures(1, &name);
    if (white_) glDeleteTextures(1, &white_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (ibo_) glDeleteBuffers(1, &ibo_);
    if (program_) glDeleteProgram(program_);
}

uint32_t GlReplay::textureFor(const engine::Texture* texture) {
    if (!texture) return white_;
    // Render targets: their pixels live on the device already.
    if (texture->flippedV) return texture->deviceHandle;
    if (auto it = own_.find(texture); it != own_.end()) return it->second;
    engine::PixelImage image;
    std::string error;
    // A placeholder or a file that does not decode gets the checker image, uploaded as it is; only
    // decoded files have their alpha multiplied in.
    if (texture->isPlaceholder() ||
        !engine::decodeImageFile(texture->path(), image, error, engine::kMaxImageSide)) {
        image = engine::checkerImage(64, 64);
    } else {
        engine::premultiplyAlpha(image);
    }
    return own_[texture] = uploadImage(image);
}

void GlReplay::draw(uint32_t framebuffer, int w, int h) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, w, h);
    // The scissor limits glClear too, so one left on would keep part of the old picture.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program_);
    // Scale and offset from points to clip space: at 1024 points wide, x = 512 gives 512 * 2 /
    // 1024 - 1 = 0, the middle.
    glUniform4f(uProjection_, 2.f / points_.width, 2.f / points_.height, -1.f, -1.f);
    glUniform1i(uTexture_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    for (GLuint a : {engine::kSpritePosAttrib, engine::kSpriteUvAttrib, engine::kSpriteColorAttrib})
        glEnableVertexAttribArray(a);
    // The pointers refer to whichever array buffer is bound at this moment, so vbo_ has to be
    // bound first.
    glVertexAttribPointer(engine::kSpritePosAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex),
                          reinterpret_cast<const void*>(offsetof(engine::Vertex, pos)));
    glVertexAttribPointer(engine::kSpriteUvAttrib, 2, GL_FLOAT, GL_FALSE, sizeof(engine::Vertex),
                          reinterpret_cast<const void*>(offsetof(engine::Vertex, uv)));
    glVertexAttribPointer(engine::kSpriteColorAttrib, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(engine::Vertex),
                          reinterpret_cast<const void*>(offsetof(engine::Vertex, color)));
    glEnable(GL_BLEND);
    for (size_t i = 0; i < draws_.size(); ++i) {
        const CapturedDraw& d = draws_[i];
        glBlendFunc(d.blend.src, d.blend.dst);
        if (d.clipped) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(d.clip[0], d.clip[1], d.clip[2], d.clip[3]);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, names_[i]);
        // With a buffer bound the last argument is an offset in bytes: first index 6 starts at
        // byte 24.
        glDrawElements(GL_TRIANGLES, GLsizei(d.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(uintptr_t(d.firstIndex) * sizeof(uint32_t)));
    }
    glDisable(GL_SCISSOR_TEST);
    // Waits for the device, so a timing around this call covers the drawing and not just its
    // queueing.
    glFinish();
}

}  // namespace tw_bench
